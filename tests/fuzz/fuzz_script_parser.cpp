// Automation scripts from anywhere: the parser reports malformed lines and
// never crashes, hangs or throws, whatever the bytes.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "platform/app/script/script_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The first byte's low bit picks a windowed or a headless parse.
  const zv::ParseContext ctx{size > 0 && (data[0] & 1) != 0};
  const zv::ParsedScript parsed = zv::parseScript(text, ctx);
  for (const zv::ScriptCommand& c : parsed.commands) {
    ZV_FUZZ_CHECK(c.line > 0);
    ZV_FUZZ_CHECK(!c.text.empty());
    if (c.op == zv::ScriptOp::Frames) ZV_FUZZ_CHECK(c.count >= 0);
  }
  for (const zv::ScriptError& e : parsed.errors) ZV_FUZZ_CHECK(!e.message.empty());
  std::string why;
  (void)zv::splitScriptLine(text, why);
  return 0;
}
