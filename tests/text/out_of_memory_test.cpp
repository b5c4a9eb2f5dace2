// Text operations that find no memory record run-time error 7 and carry on with their fallback.
// This program replaces the global allocator so that chosen allocations fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "input/input_field.h"
#include "text/run_time_error.h"
#include "number/number_text.h"
#include "text/text.h"

namespace {
int allocations_to_refuse = 0;
}

void* operator new(std::size_t size) {
  if (allocations_to_refuse > 0) {
    --allocations_to_refuse;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace qv {
namespace {

// Longer than any text kept inside the string object itself, so every copy allocates. The
// longest such text is 15 characters in libstdc++ and MSVC's library, 22 in libc++; each case
// checks that its result is longer than that (Text().capacity()) with memory to spare.
const Text long_text = "  a long text, well past the short-string size  ";
const Text long_line = "  a first field well past the short-string size, a second field";
// Its text, " 3.33333333333333E+3999", is as long as a number's text gets.
const Extended long_number = scale_by_ten_power(Extended(1) / 3, 4000);

// Refuses the next `count` allocations while the scope lasts.
class MemoryShortage {
 public:
  explicit MemoryShortage(int count) {
    clear_run_time_error();
    allocations_to_refuse = count;
  }
  ~MemoryShortage() { allocations_to_refuse = 0; }
};

constexpr int every_allocation = 1000;

// The operation's result, with enough memory, is too long to be kept inside the string object.
void expect_result_allocates(Text (*operation)()) {
  const Text result = operation();
  EXPECT_GT(result.size(), Text().capacity()) << "\"" << result << "\" needs no allocation to fail";
}

TEST(OutOfMemory, OperationsWithAnEmptyFallbackGiveTheEmptyText) {
  struct Case {
    const char* name;
    Text (*operation)();
  };
  const Case cases[] = {
      {"concat", [] { return concat(long_text, long_text); }},
      {"replace_all", [] { return replace_all(long_text, "a", "bb"); }},
      {"number_text", [] { return number_text(long_number); }},
      {"first_input_field", [] { return first_input_field(long_line); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_result_allocates(c.operation);
    Text result = "unchanged";
    {
      MemoryShortage shortage(every_allocation);
      result = c.operation();
    }
    EXPECT_EQ(result, "");
    EXPECT_EQ(last_run_time_error(), run_time_error_out_of_memory);
  }
}

TEST(OutOfMemory, PiecesAndTrimsGiveTheirArgumentWhenACopyCanBeHad) {
  struct Case {
    const char* name;
    Text (*operation)();
  };
  const Case cases[] = {
      {"mid_text", [] { return mid_text(long_text, 2, 40); }},
      {"trim_leading_blanks", [] { return trim_leading_blanks(long_text); }},
      {"trim_trailing_blanks", [] { return trim_trailing_blanks(long_text); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_result_allocates(c.operation);
    Text result;
    {
      MemoryShortage shortage(1);  // the piece fails, the copy of the argument succeeds
      result = c.operation();
    }
    EXPECT_EQ(result, long_text);
    EXPECT_EQ(last_run_time_error(), run_time_error_out_of_memory);
    {
      MemoryShortage shortage(every_allocation);
      result = c.operation();
    }
    EXPECT_EQ(result, "");
    EXPECT_EQ(last_run_time_error(), run_time_error_out_of_memory);
  }
}

TEST(OutOfMemory, EnoughMemoryRecordsNothing) {
  clear_run_time_error();
  EXPECT_EQ(trim_leading_blanks(long_text), long_text.substr(2));
  EXPECT_EQ(number_text(Extended(1) / 3), " .333333333333333");
  EXPECT_EQ(number_text(long_number), " 3.33333333333333E+3999");
  EXPECT_EQ(last_run_time_error(), run_time_error_none);
}

}  // namespace
}  // namespace qv
