// Any arguments and any standard input, in any pieces: no crash, no undefined behaviour, an exit
// status of 0, 1 or 2, nothing on standard output after a usage error, and standard output that is whole UTF-8
// without a control character but the line feed (escape sequences need a terminal, never here).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "process/start_up.h"
#include "support/memory_input.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

class PlainStream : public qv::OutputStream {
 public:
  void write(std::string_view utf8) override { written.append(utf8); }
  void set_colour(std::int32_t) override {}
  void default_colour() override {}
  void flush() override {}
  std::optional<qv::StreamFailure> failure() const override { return std::nullopt; }
  std::string written;
};

// A fixed clock: --example reseeds from it until b is not 0, so it must be a time that gives such a draw.
class FixedClock : public qv::Clock {
 public:
  qv::TimeOfDay time_of_day() const override { return {9, 30, 15, 250}; }
};

bool is_plain_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    if (length == 1 && (lead < 32 || lead == 127) && lead != '\n') return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

// The first line holds the arguments, separated by NUL bytes; the rest is standard input, read
// in pieces whose size the input's length picks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = (qv::prepare_run_time(), true);
  (void)prepared;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t end = bytes.find('\n');
  const std::string first = bytes.substr(0, end);
  std::vector<std::string> arguments;
  for (std::size_t at = 0; at <= first.size();) {
    const std::size_t next = std::min(first.find('\0', at), first.size());
    arguments.push_back(first.substr(at, next - at));
    at = next + 1;
  }
  qv::test::MemoryInput input(end == std::string::npos ? std::string() : bytes.substr(end + 1), 1 + size % 97);
  PlainStream output;
  PlainStream error;
  const FixedClock clock;
  const int status = qv::run_command_line(arguments, {input, output, error}, clock);
  require(status >= 0 && status <= 2, "exit status");
  require(status != 2 || output.written.empty(), "standard output after a usage error");
  require(is_plain_utf8(output.written), "standard output is not plain UTF-8");
  require(!error.written.empty() || status != 2, "usage error without a message");
  return 0;
}
