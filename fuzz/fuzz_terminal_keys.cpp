// Arbitrary terminal bytes, cut into reads at arbitrary points with quiet times between some of
// them: the decoder never crashes, every key press comes with its release, and an escape byte
// reaches the program only as the genuine Esc key (scan code 1).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_keys.h"

namespace {

void check(const std::vector<qv::InputRecord>& records) {
  if (records.size() % 2 != 0) std::abort();
  for (std::size_t i = 0; i < records.size(); i += 2) {
    const qv::KeyEventRecord& press = records[i].key;
    qv::KeyEventRecord release = press;
    release.key_down = false;
    if (!press.key_down || !(records[i + 1].key == release)) std::abort();
    if (press.character == 27 && press.scan_code != 1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::TerminalKeyDecoder decoder;
  std::vector<qv::InputRecord> records;
  std::size_t at = 0;
  while (at < size) {
    // Each read starts with one byte: its length in the low 6 bits, a quiet time after it in bit 6.
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x3F, size - at);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), length), records);
    at += length;
    if ((control & 0x40) && decoder.quiet_time_ms() >= 0) decoder.expire(records);
    if (decoder.quiet_time_ms() > qv::paste_quiet_time_ms) std::abort();
  }
  if (decoder.quiet_time_ms() >= 0) decoder.expire(records);
  if (decoder.quiet_time_ms() != -1) std::abort();  // after the quiet time nothing is pending
  check(records);
  return 0;
}
