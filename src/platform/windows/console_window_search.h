#pragma once
// Finding the desktop window that shows the console: the console's title is marked with blanks
// for a moment and the window is looked up by that unique title.
#include <cstddef>
#include <cstdint>

#include "text/text.h"

namespace qv {

// A desktop window as the platform names it; no_window when there is none.
using WindowId = std::uintptr_t;
constexpr WindowId no_window = 0;

// The few desktop services the search needs.
class WindowSearchDesktop {
 public:
  virtual ~WindowSearchDesktop() = default;
  // The console's title, at most `room` characters of it.
  virtual Text console_title(std::size_t room) = 0;
  virtual void set_console_title(const Text& title) = 0;
  virtual void sleep_milliseconds(int milliseconds) = 0;
  // The top-level window whose title is exactly `title`, or no_window.
  virtual WindowId find_window_by_title(const Text& title) = 0;
};

// The longest title the search reads back.
constexpr std::size_t console_title_room = 231;

class ConsoleWindowSearch {
 public:
  explicit ConsoleWindowSearch(WindowSearchDesktop& desktop) : desktop_(desktop) {}

  // The console's window, found once and then remembered; no_window (not remembered) when the
  // search finds nothing.
  WindowId find_console_window();

 private:
  WindowSearchDesktop& desktop_;
  WindowId remembered_ = no_window;
};

}  // namespace qv
