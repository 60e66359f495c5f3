/*
 * Converts clips to 16-bit PCM WAV bytes and back, holding the whole file in memory both ways.
 * Writing builds a fixed header and the samples in a vector before the output file is opened.
 * Reading loads every byte, walks the chunks to find the format and the sample data, and only then
 * decodes. Both directions scale by 32767 and report failure through an optional text pointer.
 */
#include "platform/audio/wav_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace zv {

namespace {

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xff);
  b.push_back(v >> 8);
}
// Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool writeWav(const std::filesystem::path& file, const AudioClip& clip, std::string* why) {
  const uint32_t frames = static_cast<uint32_t>(clip.frames());
  std::vector<uint8_t> b;
  b.reserve(44 + frames * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte tag and length, so the 44 header bytes count as 36.
  put32(b, 36 + frames * 2);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, static_cast<uint32_t>(clip.sampleRate()));
  put32(b, static_cast<uint32_t>(clip.sampleRate()) * 2);
  put16(b, 2);
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, frames * 2);
  for (float s : clip.samples()) {
    // Clamping alone would let NaN through to lround, so non-finite samples become silence.
    const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return fail(why, "cannot write " + file.string());
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!out) return fail(why, "cannot write " + file.string());
  return true;
}

AudioClipRef readWav(const std::filesystem::path& file, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    fail(why, "cannot read " + file.string());
    return nullptr;
  }
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    fail(why, "not a WAV file");
    return nullptr;
  }
  int channels = 0, rate = 0, bits = 0, format = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // Chunks are walked with every length checked against what was read.
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = get32(&b[at + 4]);
    const size_t body = at + 8;
    // The loop condition keeps body within the buffer, so this subtraction cannot wrap, whereas
    // adding a huge size to an offset could.
    if (size > b.size() - body) {
      fail(why, "truncated chunk");
      return nullptr;
    }
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
      format = get16(&b[body]);
      channels = get16(&b[body + 2]);
      rate = static_cast<int>(get32(&b[body + 4]));
      bits = get16(&b[body + 14]);
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      data = &b[body];
      dataSize = size;
    }
    // Chunks are padded to an even length: a 5-byte body starting at 20 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  // A missing fmt chunk is refused here too, since the fields then keep their zeros.
  if (format != 1 || bits != 16 || channels < 1 || rate <= 0 || !data) {
    fail(why, "only 16-bit PCM WAV files are read");
    return nullptr;
  }
  const size_t frameBytes = static_cast<size_t>(channels) * 2;
  // Division drops an incomplete last frame: 10 bytes of stereo, at 4 per frame, give 2 samples.
  std::vector<float> samples(dataSize / frameBytes);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(get16(data + i * frameBytes)) / 32767.0f;
  return makeClip(file.stem().string(), std::move(samples), rate);
}

}  // namespace zv
