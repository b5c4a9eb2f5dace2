#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_screen.h"
#include "process/standard_streams.h"

namespace qv {

namespace {

// A file descriptor, written in large pieces; colours as SGR foreground codes.
class DescriptorStream final : public OutputStream {
 public:
  DescriptorStream(int descriptor, bool colours) : descriptor_(descriptor), colours_(colours) {}
  ~DescriptorStream() override { flush(); }

  void write(std::string_view utf8) override {
    pending_ += utf8;
    if (pending_.size() >= 1 << 16) flush();
  }
  void set_colour(std::int32_t colour) override {
    if (!colours_ || colour == colour_) return;
    pending_ += "\x1b[" + std::to_string(sgr_foreground(colour)) + "m";
    colour_ = colour;
  }
  void default_colour() override {
    if (colour_ < 0) return;
    pending_ += "\x1b[0m";
    colour_ = -1;
  }
  void flush() override {
    std::size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t written = ::write(descriptor_, pending_.data() + done, pending_.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;  // a closed or full device: what is left is lost, as with any tool
      done += static_cast<std::size_t>(written);
    }
    pending_.clear();
  }

 private:
  int descriptor_;
  bool colours_;
  std::int32_t colour_ = -1;
  std::string pending_;
};

}  // namespace

int run_command_line_program(int argc, char** argv) {
  DescriptorStream output(STDOUT_FILENO, colours_wanted(isatty(STDOUT_FILENO) != 0, std::getenv("NO_COLOR")));
  DescriptorStream error(STDERR_FILENO, false);
  return run_command_line_on(argc, argv, output, error);
}

}  // namespace qv
