/*
 * Runs the whole program through run_program on a MemoryConsole, a NoConsoleWindow and a clock
 * fixed at 12:00:00.500, with keys queued ahead. The tests check the exit code, the final screen,
 * the title, the text attribute, the cursor shape and the run-time state seen at the first key
 * wait. The floating-point tests load the x87 control word directly where GCC-style assembly on
 * x86 allows it, and compare results that would change with the rounding mode or precision.
 */
#include "process/start_up.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/memory/memory_console.h"
#include "text/run_time_error.h"
#include "support/screen.h"
#include "support/set_clock.h"
#include "number/extended.h"
#include "number/random.h"

namespace qv {
namespace {

using test::expected_screen;
using test::press_escape;
using test::screen_dump;
using test::type_line;

class RunProgram : public ::testing::Test {
 protected:
  // Each test queues its keys on device before calling run, since the program reads them as it
  // goes.
  int run() { return run_program(device, frame, clock); }

  MemoryConsole device;
  NoConsoleWindow frame;
  test::SetClock clock{TimeOfDay{12, 0, 0, 500}};
};

const std::string rule = "-----------------------------------------";

TEST_F(RunProgram, EscAtTheFirstKeyWaitEndsWithExitCodeZeroAndKeepsTheScreen) {
  // One line each for parameters a, b and c, then Escape at the next key wait.
  type_line(device, "1");
  type_line(device, "1");
  type_line(device, "1");
  press_escape(device);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(screen_dump(device), expected_screen({
                                     "[7]Scomposizione del trinomio ax²+bx+c",
                                     "[7]Solo enter crea esempio.",
                                     "[7]",
                                     "[7]parametro a: 1",
                                     "[7]parametro b: 1",
                                     "[7]parametro c: 1",
                                     "[7]" + rule,
                                     "[14]Non trovo la soluzione[7]",
                                     "[15]" + rule + "[7]",
                                     "[15]Esc per finire.[7]",
                                 }));
  // The attribute of the last line written, 15, is still set when the program ends.
  EXPECT_EQ(device.text_attribute(), 15);
  EXPECT_EQ(device.title(), "Quintoravela");
}

TEST_F(RunProgram, KeyboardGoneEndsWithExitCode255) {
  // No keys are queued, so the first wait, at the prompt for a, finds the keyboard gone.
  EXPECT_EQ(run(), exit_code_keyboard_gone);
  EXPECT_EQ(exit_code_keyboard_gone, 255);
  EXPECT_EQ(screen_dump(device), expected_screen({
                                     "[7]Scomposizione del trinomio ax²+bx+c",
                                     "[7]Solo enter crea esempio.",
                                     "[7]",
                                     "[7]parametro a:",
                                 }));
}

TEST_F(RunProgram, StartsFromAFreshRunTimeState) {
  // The random state and run-time error are set to other values beforehand, so the values seen at
  // the first wait show that run_program resets them.
  seed_random(12345);
  record_run_time_error(run_time_error_out_of_memory);
  std::uint32_t state_at_first_wait = 0;
  int error_at_first_wait = -1;
  device.on_wait([&](MemoryConsole&) {
    state_at_first_wait = random_state();
    error_at_first_wait = last_run_time_error();
  });
  EXPECT_EQ(run(), exit_code_keyboard_gone);
  EXPECT_EQ(state_at_first_wait, 0xFFFFFFFFu);
  EXPECT_EQ(error_at_first_wait, run_time_error_none);
}

TEST_F(RunProgram, UnreadableCursorShapeBecomesSizeTenVisible) {
  device.set_cursor_shape(CursorShape{40, false});
  // An unreadable shape is replaced by size 10, visible, and that is what the device holds at the
  // end.
  device.set_cursor_shape_readable(false);
  EXPECT_EQ(run(), exit_code_keyboard_gone);
  EXPECT_EQ(device.shape(), (CursorShape{10, true}));
}

TEST_F(RunProgram, HiddenCursorShowsOnlyWhileALineIsTyped) {
  device.set_cursor_shape(CursorShape{40, false});
  type_line(device, "1");
  bool visible_at_the_prompt = false;
  // The callback runs at each key wait; the last one, at the prompt for b, leaves its value.
  device.on_wait([&](MemoryConsole& console_device) { visible_at_the_prompt = console_device.shape().visible; });
  EXPECT_EQ(run(), exit_code_keyboard_gone);
  EXPECT_TRUE(visible_at_the_prompt);  // waiting for b
  // The hidden shape from before the run is back when the program ends.
  EXPECT_EQ(device.shape(), (CursorShape{40, false}));
}

// A few results that depend on the rounding mode and the precision, were they done by the FPU.
std::string sensitive_results() {
  const Extended third = Extended(1) / 3;
  // 5 / 2 = 2.5 is an exact tie, so the rounding mode alone decides the integer.
  const Extended tie = round_to_integral(Extended(5) / 2);
  const Extended product = Extended(0xFFFFFFFFFFFFFFFFu) * 3;
  return std::to_string(third.significand()) + " " + std::to_string(truncate_to_int64(tie)) + " " +
         std::to_string(product.significand()) + " " + std::to_string(nearest_single_bits(third));
}

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
std::uint16_t x87_control_word() {
  std::uint16_t word = 0;
  // fnstcw stores the x87 control word into memory, where it can be read.
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void load_x87_control_word(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

TEST(FloatingPointMode, MasksEveryExceptionAndRoundsToNearestInExtendedPrecision) {
  load_x87_control_word(0x0B7F);  // round upwards, 64-bit significand
  load_floating_point_mode();
  // Bit 6 is reserved and reads back as set; the others are the masks, precision and rounding.
  EXPECT_EQ(x87_control_word() & 0x1F3F, 0x133F);
  // 0x037F is the usual x87 default, put back so that later tests do not run under the mode set
  // here.
  load_x87_control_word(0x037F);
}

TEST(FloatingPointMode, NoControlWordChangesAResult) {
  const std::string results = sensitive_results();
  for (std::uint16_t word : {0x0F7F, 0x077F, 0x007F, 0x0B7F}) {  // towards zero, down, single precision, up
    SCOPED_TRACE(word);
    load_x87_control_word(word);
    const std::string under_that_word = sensitive_results();
    // The default word is restored before the comparison, so a failure does not leave the odd mode
    // in place.
    load_x87_control_word(0x037F);
    EXPECT_EQ(under_that_word, results);
  }
}
#endif

TEST(FloatingPointMode, ResultsRoundToNearestWithTiesToEven) {
  load_floating_point_mode();
  // The tie 2.5 rounds to 2 because ties go to the even integer.
  EXPECT_EQ(sensitive_results(), "12297829382473034411 2 13835058055282163711 1051372203");
}

}  // namespace
}  // namespace qv
