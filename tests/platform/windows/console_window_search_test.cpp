/*
 * Tests how ConsoleWindowSearch finds the console's own window through a scripted fake desktop
 * that records every call as a line of text. A search reads the console title with room for 231
 * characters and sets it with trailing spaces added. It then pauses 200 ms, looks up a window by
 * that marked title and puts the plain title back. A found window is remembered for later calls; a
 * window that is not found is searched for again each time.
 */
#include "platform/windows/console_window_search.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qv {
namespace {

// A desktop whose console window shows the console's title, next to other windows whose titles
// stay as they are; it logs every call.
class FakeDesktop : public WindowSearchDesktop {
 public:
  // What console_title hands back, cut to the room asked for; set_console_title replaces it, so
  // after a search it must equal what was read.
  Text title = "Quintoravela";
  WindowId console_window = no_window;  // no_window: the console has no window to find
  std::map<Text, WindowId> other_windows;
  std::vector<std::string> calls;

  // Returns at most room characters, so a longer title comes back cut short, as a fixed-size
  // buffer would leave it.
  Text console_title(std::size_t room) override {
    calls.push_back("get " + std::to_string(room));
    return title.substr(0, room);
  }
  void set_console_title(const Text& new_title) override {
    calls.push_back("set [" + new_title + "]");
    title = new_title;
  }
  void sleep_milliseconds(int milliseconds) override { calls.push_back("sleep " + std::to_string(milliseconds)); }
  WindowId find_window_by_title(const Text& wanted) override {
    calls.push_back("find [" + wanted + "]");
    // The console window answers only to the title it shows at this moment, so it is found only
    // while the marked title is set; other windows answer to their fixed titles.
    if (console_window != no_window && wanted == title) return console_window;
    const auto other = other_windows.find(wanted);
    return other == other_windows.end() ? no_window : other->second;
  }
};

// The five calls of one whole search, in the order the search must make them.
const std::vector<std::string> one_search = {
    "get 231",
    "set [Quintoravela             ]",
    "sleep 200",
    "find [Quintoravela             ]",
    "set [Quintoravela]",
};

TEST(ConsoleWindowSearch, FindsTheWindowByTheMarkedTitleRestoresTheTitleAndRemembersIt) {
  FakeDesktop desktop;
  desktop.console_window = 42;
  // Window 7 shares the plain title, so a search by that title could return it; only the marked
  // title picks out 42.
  desktop.other_windows["Quintoravela"] = 7;  // another window with the same plain title
  ConsoleWindowSearch search(desktop);

  EXPECT_EQ(search.find_console_window(), 42u);
  EXPECT_EQ(desktop.calls, one_search);
  EXPECT_EQ(desktop.title, "Quintoravela");

  // If the search ran again it would now report 43, so still getting 42 proves the first answer
  // was kept.
  desktop.console_window = 43;  // a second search would see this one
  EXPECT_EQ(search.find_console_window(), 42u);
  EXPECT_EQ(desktop.calls, one_search) << "a remembered window needs no second search";
}

TEST(ConsoleWindowSearch, AWindowNotFoundIsSearchedAgainNextTime) {
  FakeDesktop desktop;
  ConsoleWindowSearch search(desktop);

  // With no console window, both calls search and neither result is kept, so the calls log holds
  // one_search twice.
  EXPECT_EQ(search.find_console_window(), no_window);
  EXPECT_EQ(search.find_console_window(), no_window);
  std::vector<std::string> two_searches = one_search;
  two_searches.insert(two_searches.end(), one_search.begin(), one_search.end());
  EXPECT_EQ(desktop.calls, two_searches);
  EXPECT_EQ(desktop.title, "Quintoravela");

  desktop.console_window = 42;
  EXPECT_EQ(search.find_console_window(), 42u);
}

TEST(ConsoleWindowSearch, ReadsAtMostTheTitleRoomAndPutsBackWhatItRead) {
  struct Case {
    std::size_t length;
    std::size_t restored_length;
  };
  // Worked cases: a 232- or 400-character title is read as its first 231 characters, marked, then
  // restored as just those 231. A 0-character title is marked as spaces alone and restored empty.
  const Case cases[] = {{0, 0}, {230, 230}, {231, 231}, {232, 231}, {400, 231}};
  for (const Case& c : cases) {
    SCOPED_TRACE("title of " + std::to_string(c.length) + " characters");
    FakeDesktop desktop;
    desktop.console_window = 42;
    Text title;
    // The letters cycle a to z, so a title cut at a different place would not match.
    for (std::size_t i = 0; i < c.length; ++i) title += static_cast<char>('a' + i % 26);
    desktop.title = title;
    ConsoleWindowSearch search(desktop);

    EXPECT_EQ(search.find_console_window(), 42u);
    ASSERT_EQ(desktop.calls.size(), 5u);
    EXPECT_EQ(desktop.calls[3], "find [" + title.substr(0, c.restored_length) + "             ]");
    EXPECT_EQ(desktop.title, title.substr(0, c.restored_length));
  }
}

}  // namespace
}  // namespace qv
