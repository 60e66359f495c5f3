// Linked into every program of the sanitizer build (scripts/sanitize.sh), and
// nowhere else. The GL driver is loaded when a window opens and unloaded when
// it closes, so memory the driver keeps for the process is reported at exit
// from "<unknown module>", which no suppression can name. Loading the
// libraries listed in ZV_KEEP_LOADED (colon-separated paths or names) with
// RTLD_NODELETE before main keeps them mapped until exit: their leaks then
// carry the library's name, and lsan.supp suppresses exactly those.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

struct KeepLoaded {
  KeepLoaded() {
    const char* list = std::getenv("ZV_KEEP_LOADED");
    if (!list) return;
    std::string all = list;
    size_t start = 0;
    while (start <= all.size()) {
      const size_t end = all.find(':', start);
      const std::string lib = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // A library that is not there is left out: the driver found at run time
      // is then simply not kept.
      if (!lib.empty()) dlopen(lib.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
};

const KeepLoaded keepLoaded;

}  // namespace
