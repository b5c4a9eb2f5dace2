#include "platform/windows/console_window_search.h"

namespace qv {

namespace {

// Blanks appended to the title while the window is searched; no other window carries them.
constexpr std::size_t title_marker_blanks = 13;
// Time for the desktop to show the marked title before it is looked up.
constexpr int title_settle_milliseconds = 200;

}  // namespace

WindowId ConsoleWindowSearch::find_console_window() {
  if (remembered_ != no_window) return remembered_;
  const Text title = desktop_.console_title(console_title_room);
  const Text marked_title = title + Text(title_marker_blanks, ' ');
  desktop_.set_console_title(marked_title);
  desktop_.sleep_milliseconds(title_settle_milliseconds);
  remembered_ = desktop_.find_window_by_title(marked_title);
  desktop_.set_console_title(title);
  return remembered_;
}

}  // namespace qv
