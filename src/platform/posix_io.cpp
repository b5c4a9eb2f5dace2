#include "platform/posix_io.h"

#include <unistd.h>
#ifdef QV_SELECT_WAITS
#include <sys/select.h>
#else
#include <poll.h>
#endif

#include <algorithm>
#include <cerrno>
#include <vector>

namespace qv {

int wait_for(std::span<const int> readers, int writer, int timeout_ms) {
#ifdef QV_SELECT_WAITS
  // macOS's poll() does not take terminal devices (it reports POLLNVAL on /dev/tty); select() does.
  bool fits = writer < FD_SETSIZE;
  for (const int reader : readers) fits = fits && reader < FD_SETSIZE;
  if (fits) {
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    int highest = -1;
    for (const int reader : readers) {
      if (reader < 0) continue;
      FD_SET(reader, &readable);
      highest = std::max(highest, reader);
    }
    if (writer >= 0) {
      FD_SET(writer, &writable);
      highest = std::max(highest, writer);
    }
    timeval timeout{timeout_ms / 1000, static_cast<decltype(timeval::tv_usec)>((timeout_ms % 1000) * 1000)};
    return select(highest + 1, &readable, &writable, nullptr, timeout_ms < 0 ? nullptr : &timeout);
  }
  // A descriptor past select()'s sets is an error here, never a poll(): on a terminal that would
  // report POLLNVAL at once, every time, and the wait would spin.
  errno = EINVAL;
  return -1;
#else
  // One entry per reader and one for the writer; a signal handler's wait (no reader) and the
  // device's few readers fit on the stack, where no allocation can happen inside a handler.
  pollfd on_stack[readers_without_allocation + 1] = {};
  std::vector<pollfd> allocated;
  pollfd* ready = on_stack;
  if (readers.size() > readers_without_allocation) {
    allocated.resize(readers.size() + 1);
    ready = allocated.data();
  }
  nfds_t count = 0;
  for (const int reader : readers) {
    if (reader >= 0) ready[count++] = {reader, POLLIN, 0};
  }
  if (writer >= 0) ready[count++] = {writer, POLLOUT, 0};
  return poll(ready, count, timeout_ms);
#endif
}

bool write_fully(int descriptor, const char* bytes, std::size_t count, int patience_ms) {
  while (count > 0) {
    // Small pieces, each after the descriptor says it takes bytes, never block a patient write for long.
    if (patience_ms >= 0 && wait_for({}, descriptor, patience_ms) <= 0) return false;
    const std::size_t piece = patience_ms >= 0 ? std::min<std::size_t>(count, 256) : count;
    const ssize_t written = write(descriptor, bytes, piece);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      if (patience_ms < 0 && wait_for({}, descriptor, -1) < 0 && errno != EINTR) return false;
    } else if (written < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace qv
