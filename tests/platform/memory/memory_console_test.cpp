/*
 * Tests an in-memory console, a grid of cells with a cursor, a window, a title and a queue of key
 * records, through its public calls only. Global operator new is replaced so that every allocation
 * in the program bumps a counter, letting a test take the count before and after a burst of work
 * and require the difference to be zero. The tests cover row writes with clipping, scrolling,
 * fills, cursor and window limits, clamped sizes, the title and the input queue with its wait
 * hook.
 */
#include "platform/memory/memory_console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation of this test program is counted, so a test can tell that a device keeps
// nothing of the work it does.
namespace {
// Atomic, so increments from any thread are counted without a data race.
std::atomic<long> allocations{0};
}

// A zero-byte request is turned into a one-byte malloc, so it still yields a usable pointer
// instead of falling through to the bad_alloc throw.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// The array form goes through the counted scalar form, so new[] allocations are counted too.
void* operator new[](std::size_t size) { return operator new(size); }
// Every delete form, sized ones included, hands memory back to free, matching the malloc in
// operator new.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace qv {
namespace {

// A space cell; the default attribute 7 is the one that unwritten cells are seen to have in the
// fill test.
Cell blank(std::uint8_t attribute = 7) { return Cell{' ', attribute}; }

TEST(MemoryConsole, WriteRowClipsAtTheRowEnd) {
  MemoryConsole console(4, 2);
  const Cell cells[] = {{'a', 1}, {'b', 2}, {'c', 3}};
  // Three cells from column 2 of a 4-column row: 'a' and 'b' land in columns 2 and 3, and 'c' is
  // dropped rather than wrapped onto row 1.
  console.write_row({2, 0}, cells, 3);
  EXPECT_EQ(console.row_text(0), "  ab");
  EXPECT_EQ(console.row_text(1), "");
  EXPECT_EQ(console.cell(3, 0), (Cell{'b', 2}));
}

// A long run of a program writes millions of rows: the console holds its cells and nothing more.
TEST(MemoryConsole, RowWritesAllocateNothing) {
  MemoryConsole console(80, 25);
  const Cell cells[] = {{'a', 7}, {'b', 15}, {'c', 11}};
  // Taken after the console is built, so only the allocations of the writes themselves are
  // counted.
  const long before = allocations.load();
  // The positions cycle over every column and row; the last pass, i = 99999, lands at (99999 % 80,
  // 99999 % 25) = (79, 24).
  for (int i = 0; i < 100000; ++i) console.write_row({i % 80, i % 25}, cells, 3);
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(console.cell(79, 24), (Cell{'a', 7}));
}

TEST(MemoryConsole, ScrollMovesRowsUpAndFillsTheBottomRow) {
  MemoryConsole console(3, 3);
  const Cell row[] = {{'x', 7}, {'y', 7}, {'z', 7}};
  console.write_row({0, 0}, row, 3);
  console.write_row({0, 2}, row, 3);
  ASSERT_TRUE(console.set_cursor_position({1, 1}));
  // Row 0 ("xyz") is dropped, blank row 1 becomes row 0, row 2 moves up to row 1, and the new
  // bottom row takes the given fill cell; the cursor does not move.
  console.scroll_up(blank(15));
  EXPECT_EQ(console.row_text(0), "");
  EXPECT_EQ(console.row_text(1), "xyz");
  EXPECT_EQ(console.cell(0, 2), blank(15));
  EXPECT_EQ(console.cursor(), (Coord{1, 1}));
}

TEST(MemoryConsole, FillsRunRowAfterRowAndStopAtTheBufferEnd) {
  MemoryConsole console(3, 2);
  // Starting at (1, 0) of a 3 x 2 buffer, only 5 cells remain, so 95 of the 100 are dropped.
  console.fill_characters('#', 100, {1, 0});
  EXPECT_EQ(console.row_text(0), " ##");
  EXPECT_EQ(console.row_text(1), "###");
  // Two attributes from (2, 0): the last cell of row 0, then a wrap to (0, 1).
  console.fill_attributes(12, 2, {2, 0});
  EXPECT_EQ(console.cell(1, 0).attribute, 7);
  EXPECT_EQ(console.cell(2, 0).attribute, 12);
  EXPECT_EQ(console.cell(0, 1).attribute, 12);
  EXPECT_EQ(console.cell(1, 1).attribute, 7);
}

TEST(MemoryConsole, CursorOutsideTheBufferIsRefused) {
  MemoryConsole console(80, 25);
  EXPECT_FALSE(console.set_cursor_position({80, 0}));
  EXPECT_FALSE(console.set_cursor_position({0, -1}));
  EXPECT_TRUE(console.set_cursor_position({79, 24}));
  EXPECT_EQ(console.cursor(), (Coord{79, 24}));
}

TEST(MemoryConsole, BufferCannotShrinkBelowTheWindow) {
  MemoryConsole console(120, 50);
  // Refused while the 120 x 50 window is larger than 80 x 25.
  EXPECT_FALSE(console.set_buffer_size(80, 25));
  EXPECT_FALSE(console.set_window({0, 0, 120, 49}));  // one column past the buffer
  ASSERT_TRUE(console.set_window({0, 0, 79, 24}));
  ASSERT_TRUE(console.set_buffer_size(80, 25));
  BufferInfo info;
  ASSERT_TRUE(console.buffer_info(info));
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.rows, 25);
  EXPECT_EQ(info.window, (Rect{0, 0, 79, 24}));
}

TEST(MemoryConsole, LargestWindowLimitsTheWindow) {
  MemoryConsole console(80, 300);
  console.set_largest_window(80, 40);
  // Rows 0 to 40 are 41 rows, one more than the largest window allows.
  EXPECT_FALSE(console.set_window({0, 0, 79, 40}));
  EXPECT_TRUE(console.set_window({0, 0, 79, 39}));
}

TEST(MemoryConsole, SidesStayWithinAConsolesLimits) {
  const struct {
    int columns, rows, kept_columns, kept_rows;
  } cases[] = {{0, -3, 1, 1}, {70000, 2, 32767, 2}, {80, 25, 80, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    MemoryConsole console(c.columns, c.rows);
    EXPECT_EQ(console.columns(), c.kept_columns);
    EXPECT_EQ(console.rows(), c.kept_rows);
    EXPECT_EQ(console.window(), (Rect{0, 0, c.kept_columns - 1, c.kept_rows - 1}));
  }
}

TEST(MemoryConsole, TitleStopsAtTheFirstNul) {
  MemoryConsole console;
  // The length of 13 includes the NUL and the characters after it.
  console.set_title(Text("Quinto\0ravela", 13));
  EXPECT_EQ(console.title(), "Quinto");
}

TEST(MemoryConsole, InputQueueKeepsOrderAndWaitAsksTheHookOnlyWhenEmpty) {
  MemoryConsole console;
  // One push is seen as two records, the press and then its release.
  console.push_key('a', 30);
  int hook_calls = 0;
  console.on_wait([&](MemoryConsole& self) {
    ++hook_calls;
    // Only the first call queues a key; later calls add nothing, so the queue stays empty after
    // 'b'.
    if (hook_calls == 1) self.push_key('b', 48, 0, false);
  });
  InputRecord record;
  ASSERT_TRUE(console.wait_for_input());
  EXPECT_EQ(hook_calls, 0);
  ASSERT_TRUE(console.peek_input(record));
  EXPECT_EQ(record.key.character, 'a');
  EXPECT_TRUE(record.key.key_down);
  ASSERT_TRUE(console.remove_input());
  ASSERT_TRUE(console.peek_input(record));
  EXPECT_FALSE(record.key.key_down);  // the release of 'a'
  ASSERT_TRUE(console.remove_input());
  EXPECT_TRUE(console.wait_for_input());  // the hook queues 'b'
  ASSERT_TRUE(console.peek_input(record));
  EXPECT_EQ(record.key.character, 'b');
  ASSERT_TRUE(console.remove_input());
  EXPECT_FALSE(console.wait_for_input());  // nothing more can arrive
  EXPECT_FALSE(console.remove_input());
}

}  // namespace
}  // namespace qv
