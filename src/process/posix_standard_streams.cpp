#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix_io.h"
#include "process/standard_streams.h"

namespace qv {

namespace {

StreamFailure failure_of(int error_number) { return {error_number == EPIPE, std::strerror(error_number)}; }

// Waits until the descriptor gives or takes more: a descriptor in non-blocking mode answers
// EAGAIN when it is only busy, which is no failure. The wait shared with the terminal device
// serves, so that a terminal is never given to poll() where waits use select() (macOS).
void wait_until_readable(int descriptor) {
  while (wait_for({&descriptor, 1}, -1, -1) < 0 && errno == EINTR) {
  }
}
void wait_until_writable(int descriptor) {
  while (wait_for({}, descriptor, -1) < 0 && errno == EINTR) {
  }
}

// Standard input as its descriptor gives it.
class DescriptorInput final : public InputStream {
 public:
  explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}

  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(descriptor_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_until_readable(descriptor_);
      } else if (errno != EINTR) {
        failure_ = failure_of(errno);
        return 0;
      }
    }
  }
  bool ready() override {
    // A closed or broken descriptor is "ready" too: the read that follows says what is wrong.
    return wait_for({&descriptor_, 1}, -1, 0) != 0;
  }
  std::optional<StreamFailure> failure() const override { return failure_; }

 private:
  int descriptor_;
  std::optional<StreamFailure> failure_;
};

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
    while (done < pending_.size() && !failure_) {
      const ssize_t written = ::write(descriptor_, pending_.data() + done, pending_.size() - done);
      if (written > 0) {
        done += static_cast<std::size_t>(written);
      } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        wait_until_writable(descriptor_);
      } else if (written == 0 || errno != EINTR) {
        failure_ = failure_of(written == 0 ? EIO : errno);
      }
    }
    pending_.clear();
  }
  std::optional<StreamFailure> failure() const override { return failure_; }

 private:
  int descriptor_;
  bool colours_;
  std::int32_t colour_ = -1;
  std::string pending_;
  std::optional<StreamFailure> failure_;
};

}  // namespace

int run_command_line_program(int argc, char** argv) {
  DescriptorInput input(STDIN_FILENO);
  const bool colours = colours_wanted(isatty(STDOUT_FILENO) != 0, std::getenv("NO_COLOR"), std::getenv("TERM"));
  DescriptorStream output(STDOUT_FILENO, colours);
  DescriptorStream error(STDERR_FILENO, false);
  return run_command_line_on(argc, argv, {input, output, error});
}

}  // namespace qv
