// Arbitrary terminal bytes, cut into reads at arbitrary points with quiet times between some of
// them: the decoder never crashes, every key press comes with its release, an escape byte
// reaches the program only as the genuine Esc key (scan code 1), no byte becomes more than one
// key, and after the quiet time nothing is pending: the next key is read as that key. Whatever
// the body of a string sequence holds, it gives no key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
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
  std::size_t fed = 0;
  while (at < size) {
    // Each read starts with one byte: its length in the low 6 bits, a quiet time after it in bit 6.
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x3F, size - at);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), length), records);
    at += length;
    fed += length;
    if ((control & 0x40) && decoder.quiet_time_ms() >= 0) decoder.expire(records);
    if (decoder.quiet_time_ms() > qv::paste_quiet_time_ms) std::abort();
  }
  if (decoder.quiet_time_ms() >= 0) decoder.expire(records);
  if (decoder.quiet_time_ms() != -1) std::abort();  // after the quiet time nothing is pending
  check(records);
  // Every key comes from bytes of its own: a byte is a key or part of one, or it is dropped.
  if (records.size() / 2 > fed) std::abort();

  // Whatever came before, a key typed after the quiet time is that key and nothing else.
  records.clear();
  decoder.feed("\x1b[Ax", records);
  if (records.size() != 4 || records[0].key.scan_code != 72 || records[2].key.character != 'x') std::abort();
  if (decoder.quiet_time_ms() != -1) std::abort();

  // The same bytes as the body of an OSC string (less those that end one) give no key at all.
  std::string string_sequence = "\x1b]";
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0x1B && data[i] != 0x07 && data[i] != 0x18 && data[i] != 0x1A) {
      string_sequence += static_cast<char>(data[i]);
    }
  }
  string_sequence += "\x1b\\";
  records.clear();
  decoder.feed(string_sequence, records);
  if (!records.empty() || decoder.quiet_time_ms() != -1) std::abort();
  return 0;
}
