/*
 * Runs main_loop on an in-memory console with keys queued ahead, or added from on_wait callbacks
 * while the loop waits for a key, and a clock set to a fixed time, then compares screen dumps with
 * screens built by pass_screen. A pass shows titles, prompts, a rule, result lines, optional steps
 * and closing lines, then waits for a key: Esc ends the loop with 0, any other key starts another
 * pass, and running out of input mid-pass throws KeyboardClosed. The file also checks the two
 * coefficient conversions and the PassOptions that turn on the steps or report each pass's
 * coefficients.
 */
#include "app/main_loop.h"
#include "app/typed_coefficients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/worked_steps.h"
#include "app/worked_steps_text.h"
#include "input/keys.h"
#include "platform/memory/memory_console.h"
#include "support/extended_values.h"
#include "support/screen.h"
#include "support/set_clock.h"

namespace qv {
namespace {

using test::decimal;
using test::dumped_text;
using test::expected_screen;
using test::press_enter;
using test::press_escape;
using test::press_extended;
using test::screen_dump;
using test::type_line;

// The line drawn above the results and above the closing lines, in every pass.
const std::string rule = "-----------------------------------------";

// What a pass leaves on screen. `colour` is the colour in force when the pass began (7 in the
// first pass, 15 later): it fills the cleared screen and shows the titles, prompts and answers.
// `answers` are the lines typed at the prompts (one answer: the example path); `results` the
// result lines as «header = factors», none for "Non trovo la soluzione"; `steps` the rows of i
// passaggi (after an empty row), as a screen dump shows them (with the colour of the blanks that
// follow their text, where it differs).
std::string pass_screen(int colour, const std::vector<std::string>& answers, const std::vector<std::string>& results,
                        const std::vector<std::string>& steps = {}) {
  // A colour marker opening each row; expected_screen also fills the rows below the pass with it.
  const std::string in_force = "[" + std::to_string(colour) + "]";
  const char* prompts[] = {"parametro a: ", "parametro b: ", "parametro c: "};
  std::vector<std::string> rows{in_force + "Scomposizione del trinomio ax²+bx+c", in_force + "Solo enter crea esempio.",
                                in_force};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // Trailing blanks are cut, so an empty answer or one like "   " leaves the row "parametro a:",
    // as the dump shows it.
    std::string row = prompts[i] + answers[i];
    while (row.back() == ' ') row.pop_back();
    rows.push_back(in_force + row);
  }
  rows.push_back(in_force + rule);
  for (const std::string& line : results) {
    // Splits just after " = ": for "(x²-5x+6) = (x-3)(x-2)" the header is in 15, the factors in
    // 11, then the colour in force again.
    const std::size_t factors = line.find(" = ") + 3;
    rows.push_back("[15]" + line.substr(0, factors) + "[11]" + line.substr(factors) + in_force);
  }
  // With no results, the only result row is one line in 14.
  if (results.empty()) rows.push_back("[14]Non trovo la soluzione" + in_force);
  if (!steps.empty()) rows.push_back(in_force);
  rows.insert(rows.end(), steps.begin(), steps.end());
  // The closing lines are in 15; in the first pass the blanks after them keep 7, so the marker is
  // needed, while in later passes 15 is already in force.
  const std::string after_white = colour == 15 ? "" : in_force;
  rows.push_back("[15]" + rule + after_white);
  rows.push_back("[15]Esc per finire." + after_white);
  return expected_screen(rows, 25, in_force);
}

class MainLoop : public ::testing::Test {
 protected:
  void type_pass(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) type_line(device, answer);
  }
  // Runs on the fixture's console, where keys queued on `device` or added from on_wait are read.
  std::int32_t run() { return main_loop(console, clock); }
  // On a console of its own, `answers` typed and then Esc: the loop runs to its end.
  void run_typed_pass(MemoryConsole& fresh, const std::vector<std::string>& answers) {
    // Esc queued after the answers ends the loop after this one pass.
    Console session{fresh, frame};
    for (const std::string& answer : answers) type_line(fresh, answer);
    press_escape(fresh);
    EXPECT_EQ(main_loop(session, clock), 0);
  }

  MemoryConsole device;
  NoConsoleWindow frame;
  Console console{device, frame};
  // 12:00:00.500 seeds the example that noon_example shows.
  test::SetClock clock{TimeOfDay{12, 0, 0, 500}};
};

struct TypedPass {
  std::vector<std::string> answers;
  std::vector<std::string> results;
};

// The answers as a trace, so a failing pass in a loop can be told apart.
std::string answers_of(const TypedPass& pass) {
  std::string joined;
  for (const std::string& answer : pass.answers) joined += "\"" + answer + "\" ";
  return joined;
}

TEST_F(MainLoop, WorkedExamplesTypedKeyByKey) {
  const TypedPass passes[] = {
      {{"1", "-5", "6"}, {"(x²-5x+6) = (x-3)(x-2)", "(x²-5x+6) = (x-2)(x-3)"}},
      {{"2", "4", "2"}, {"(2x²+4x+2) = 2(x+1)(x+1)"}},
      {{"-2", "10", "-12"}, {"(-2x²+10x-12) = -2(x-3)(x-2)", "(-2x²+10x-12) = -2(x-2)(x-3)"}},
      {{"-1", "1", "2"}, {"(-x²+1x+2) = (-x+2)(x+1)", "(-x²+1x+2) = (-x-1)(x-2)"}},
      {{"-6", "-5", "-1"}, {"(-6x²-5x-1) = (-3x-1)(2x+1)", "(-6x²-5x-1) = (-2x-1)(3x+1)"}},
      {{"10", "-1", "-2"}, {"(10x²-1x-2) = (5x+2)(2x-1)", "(10x²-1x-2) = (2x-1)(5x+2)"}},
      {{"1", "1", "1"}, {}},
  };
  for (const TypedPass& pass : passes) {
    SCOPED_TRACE(answers_of(pass));
    MemoryConsole fresh;
    run_typed_pass(fresh, pass.answers);
    EXPECT_EQ(screen_dump(fresh), pass_screen(7, pass.answers, pass.results));
    // Rows 0-2 hold the titles, 3-5 the prompts, 6 the rule, results from 7, then the rule and
    // "Esc per finire.", so the cursor is on row 9 + n; n is at least 1 because "Non trovo la
    // soluzione" takes a row. Two results put it on row 11.
    EXPECT_EQ(fresh.cursor(), (Coord{0, 9 + static_cast<int>(std::max<std::size_t>(pass.results.size(), 1))}));
    EXPECT_EQ(fresh.text_attribute(), 15);
  }
}

TEST_F(MainLoop, TitlesTheConsoleAndSizesItTo80By25) {
  // A 120×50 console, to show that the loop itself resizes it and sets the title.
  MemoryConsole large(120, 50);
  large.set_title("before");
  run_typed_pass(large, {"1", "1", "1"});
  EXPECT_EQ(large.title(), "Quintoravela");
  EXPECT_EQ(large.columns(), 80);
  EXPECT_EQ(large.rows(), 25);
  EXPECT_EQ(large.window(), (Rect{0, 0, 79, 24}));
  EXPECT_EQ(screen_dump(large), pass_screen(7, {"1", "1", "1"}, {}));
}

TEST_F(MainLoop, ScreenWaitsForTheKeyAndEscKeepsIt) {
  type_pass({"1", "-5", "6"});
  std::string at_the_wait;
  // on_wait runs while the loop waits for the key after the results; the screen is taken there,
  // then Esc is pressed.
  device.on_wait([&](MemoryConsole& console_device) {
    at_the_wait = screen_dump(console_device);
    press_escape(console_device);
  });
  EXPECT_EQ(run(), 0);
  const std::string expected = pass_screen(7, {"1", "-5", "6"}, {"(x²-5x+6) = (x-3)(x-2)", "(x²-5x+6) = (x-2)(x-3)"});
  EXPECT_EQ(at_the_wait, expected);
  // Esc leaves the screen exactly as it was at the wait.
  EXPECT_EQ(screen_dump(device), expected);
}

TEST_F(MainLoop, SecondPassShowsItsTextsInColour15) {
  type_pass({"1", "-5", "6"});
  // Any key but Esc after the first pass starts the second, whose screen replaces the first.
  test::type_char(device, 'n');
  type_pass({"2", "4", "2"});
  press_escape(device);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(screen_dump(device), pass_screen(15, {"2", "4", "2"}, {"(2x²+4x+2) = 2(x+1)(x+1)"}));
}

TEST_F(MainLoop, EveryKeyButEscStartsANewPass) {
  struct Case {
    const char* name;
    std::uint8_t character;
    std::uint16_t scan_code;
    std::uint32_t modifiers;
  };
  const Case cases[] = {
      {"F1", 0, scan_f1, 0},
      {"arrow down", 0, scan_down, modifier_enhanced_key},
      {"Enter", 13, scan_enter, 0},
      {"Ctrl+C", 3, 46, modifier_left_ctrl},
      {"Alt+X", 'x', 45, modifier_left_alt},
      {"space", ' ', 57, 0},
  };
  // Keys with character 0 (F1, arrows) and control keys like Ctrl+C also start a new pass; only
  // Esc ends the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole fresh;
    for (const char* answer : {"1", "1", "1"}) type_line(fresh, answer);
    fresh.push_key(c.character, c.scan_code, c.modifiers);
    run_typed_pass(fresh, {"1", "2", "1"});
    EXPECT_EQ(screen_dump(fresh), pass_screen(15, {"1", "2", "1"}, {"(x²+2x+1) = (x+1)(x+1)"}));
  }
}

// At 12:00:00.500 the generator is seeded with 43200.5 and draws p = -2, q = -4, r = -6, s = 6:
// a = r·p = 12, b = r·q + s·p = 12, c = s·q = -24, that is 12·(x+2)·(x-1).
const std::vector<std::string> noon_example = {"(12x²+12x-24) = 12(x+2)(x-1)", "(12x²+12x-24) = 12(x-1)(x+2)"};

TEST_F(MainLoop, EnterAloneDrawsAnExampleWithoutAskingForBAndC) {
  // Enter at the first prompt shows only that prompt, with an empty answer, before the example's
  // results.
  press_enter(device);
  press_escape(device);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(screen_dump(device), pass_screen(7, {""}, noon_example));
}

// With the clock frozen at 00:01:57 the first attempt's b is 0; the example came from the next
// state, where it once spun forever and Esc never came.
TEST_F(MainLoop, EnterAloneOnAFrozenClockDrawsTheNextStatesExample) {
  // A clock of its own, passed in place of the fixture's clock.
  const test::SetClock frozen{TimeOfDay{0, 1, 57, 0}};
  press_enter(device);
  press_escape(device);
  EXPECT_EQ(main_loop(console, frozen), 0);
  EXPECT_EQ(screen_dump(device),
            pass_screen(7, {""}, {"(-81x²+135x-56) = (-9x+8)(9x-7)", "(-81x²+135x-56) = (-9x+7)(9x-8)"}));
}

TEST_F(MainLoop, AnythingThatRoundsToZeroAtTheFirstPromptDrawsAnExample) {
  // Each text reads as 0: "0.4" and "-0.5" round to 0, "0,7" and ",5" stop at the comma,
  // 4294967296 keeps low 32 bits of 0, and text that is not a number gives 0.
  for (const char* typed : {"0", "0.4", "-0.5", "abc", "0,7", "4294967296", "   ", ",5"}) {
    SCOPED_TRACE(std::string("a typed as \"") + typed + "\"");
    MemoryConsole fresh;
    run_typed_pass(fresh, {typed});
    EXPECT_EQ(screen_dump(fresh), pass_screen(7, {typed}, noon_example));
  }
}

TEST_F(MainLoop, TypedCoefficientsAreRoundedAndReduced) {
  // a and b keep the low 32 bits (4294967297 gives 1, 3000000000 gives 3000000000 - 2^32 =
  // -1294967296); c out of range becomes -2147483648; halves round to even, so 2.5 gives 2 and 3.5
  // gives 4; "1,5" reads as 1.
  const TypedPass passes[] = {
      {{"0.6", "-5", "6"}, {"(x²-5x+6) = (x-3)(x-2)", "(x²-5x+6) = (x-2)(x-3)"}},
      {{"1,5", "-5", "6"}, {"(x²-5x+6) = (x-3)(x-2)", "(x²-5x+6) = (x-2)(x-3)"}},
      {{"4294967297", "-5", "6"}, {"(x²-5x+6) = (x-3)(x-2)", "(x²-5x+6) = (x-2)(x-3)"}},
      {{"2.5", "4", "2"}, {"(2x²+4x+2) = 2(x+1)(x+1)"}},
      {{"1", "3.5", "4"}, {"(x²+4x+4) = (x+2)(x+2)"}},
      {{"1", "-2.5", "1"}, {"(x²-2x+1) = (x-1)(x-1)"}},
      {{"1", "3", "2.5"}, {"(x²+3x+2) = (x+2)(x+1)", "(x²+3x+2) = (x+1)(x+2)"}},
      {{"1", "3000000000", "1294967295"},
       {"(x²-1294967296x+1294967295) = (x-1294967295)(x-1)", "(x²-1294967296x+1294967295) = (x-1)(x-1294967295)"}},
      {{"1", "-3000000000", "1294967295"},
       {"(x²+1294967296x+1294967295) = (x+1294967295)(x+1)", "(x²+1294967296x+1294967295) = (x+1)(x+1294967295)"}},
      {{"1", "2147483647", "3000000000"},
       {"(x²+2147483647x-2147483648) = (x+2147483648)(x-1)", "(x²+2147483647x-2147483648) = (x-1)(x+2147483648)"}},
      {{"1", "2147483647", "-3000000000"},
       {"(x²+2147483647x-2147483648) = (x+2147483648)(x-1)", "(x²+2147483647x-2147483648) = (x-1)(x+2147483648)"}},
  };
  for (const TypedPass& pass : passes) {
    SCOPED_TRACE(answers_of(pass));
    MemoryConsole fresh;
    run_typed_pass(fresh, pass.answers);
    EXPECT_EQ(screen_dump(fresh), pass_screen(7, pass.answers, pass.results));
  }
}

TEST_F(MainLoop, ZeroTypedForBOrCStillEndsThePass) {
  // b or c of 0, or an answer like "x" or an empty one, still ends in a pass waiting for a key;
  // each is followed by 'n'.
  for (const auto& answers : {std::vector<std::string>{"1", "0", "0"}, {"1", "0", "-4"}, {"1", "5", "0"}, {"3", "x", ""}}) {
    type_pass(answers);
    test::type_char(device, 'n');
  }
  type_pass({"1", "1", "1"});
  press_escape(device);
  EXPECT_EQ(run(), 0);
  // Only the last of the five passes stays on screen, in colour 15.
  EXPECT_EQ(screen_dump(device), pass_screen(15, {"1", "1", "1"}, {}));
}

TEST_F(MainLoop, KeysTypedAheadAreTakenInOrderByTheNextReader) {
  type_line(device, "1");
  type_line(device, "-5");
  // Keys queued before the search runs are not thrown away: Enter ends the c prompt and Esc is
  // taken by the key wait after the results.
  test::type_text(device, "6\r\x1b");  // Enter and Esc typed before the search has run
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(device.queued_input(), 1u);  // Esc's release
  EXPECT_EQ(screen_dump(device), pass_screen(7, {"1", "-5", "6"}, {"(x²-5x+6) = (x-3)(x-2)", "(x²-5x+6) = (x-2)(x-3)"}));
}

TEST_F(MainLoop, KeyboardGoneLeavesTheLoop) {
  type_line(device, "1");
  // With only a typed, the b prompt finds no keys and the exception leaves main_loop.
  EXPECT_THROW(run(), KeyboardClosed);
}

TEST(CoefficientConversion, RoundsTiesToEvenThenReducesToThirtyTwoBits) {
  struct Case {
    Extended typed;
    std::int32_t from_64_bits, from_32_bits;
  };
  // The first column keeps the low 32 bits of the value rounded to even (-2147483649 gives
  // 2147483647, 2147483647.5 gives -2147483648); the second gives -2147483648 for anything outside
  // the 32-bit range. Values beyond 64 bits, infinities and NaN give 0 in the first.
  const Case cases[] = {
      {decimal("0.4"), 0, 0},
      {decimal("-0.5"), 0, 0},
      {decimal("0.5"), 0, 0},
      {decimal("0.6"), 1, 1},
      {decimal("1.5"), 2, 2},
      {decimal("2.5"), 2, 2},
      {decimal("3.5"), 4, 4},
      {decimal("-2.5"), -2, -2},
      {decimal("-3.5"), -4, -4},
      {2147483647, 2147483647, 2147483647},
      {decimal("2147483647.5"), -2147483648, -2147483648},
      {-2147483648LL, -2147483648, -2147483648},
      {decimal("-2147483648.5"), -2147483648, -2147483648},
      {-2147483649LL, 2147483647, -2147483648},
      {4294967296LL, 0, -2147483648},
      {4294967297LL, 1, -2147483648},
      {3000000000LL, -1294967296, -2147483648},
      {-3000000000LL, 1294967296, -2147483648},
      {-4294967295LL, 1, -2147483648},
      {std::numeric_limits<std::int64_t>::max(), -1, -2147483648},
      {test::times_power_of_two(1, 63), 0, -2147483648},
      {std::numeric_limits<std::int64_t>::min(), 0, -2147483648},
      {decimal("1e19"), 0, -2147483648},
      {decimal("-1e19"), 0, -2147483648},
      {test::largest, 0, -2147483648},
      {test::infinity, 0, -2147483648},
      {-test::infinity, 0, -2147483648},
      {test::quiet_nan, 0, -2147483648},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed " + fields_text(c.typed));
    EXPECT_EQ(coefficient_keeping_low_32_bits(c.typed), c.from_64_bits);
    EXPECT_EQ(coefficient_saturating_to_minimum(c.typed), c.from_32_bits);
  }
}

// I passaggi after the results: the title and the step names in 15, the rest in 7, and colour 15
// in force again for the closing lines and the next pass.
TEST_F(MainLoop, StepsFollowTheResultLinesWhenAsked) {
  type_pass({"1", "1", "1"});
  press_escape(device);
  // PassOptions{true} sets show_steps, so the steps follow the results in this pass.
  EXPECT_EQ(main_loop(console, clock, PassOptions{true}), 0);
  EXPECT_EQ(screen_dump(device),
            pass_screen(7, {"1", "1", "1"}, {},
                        {"[15]I passaggi per x²+x+1[7]",
                         "[15]1) Raccoglimento totale:[7] MCD(1, 1, 1) = 1, non c'\\x8A niente da raccogliere.",
                         "[15]2) a = 1:[7] cerco m, n con somma S = 1 e prodotto P = 1.",
                         "[7]   P > 0: concordi; S > 0: tutti e due positivi.",
                         "[7]   Coppie con prodotto 1: 1+1 = 2 no.",
                         "[7]   Nessuna coppia ha somma 1: non ci sono fattori con coefficienti interi.",
                         "[15]3) Controllo con Delta:[7] Delta = 1-4 = -3 < 0: nessuna radice reale, il trinomio",
                         "[7]   \\x8A irriducibile.",
                         "[15]4)[7] Per questo il programma scrive \\xAENon trovo la soluzione\\xAF."}));
  // Rows 0-7 hold the pass up to "Non trovo la soluzione", 8 is empty, 9-17 hold the nine step
  // rows, 18 the rule and 19 "Esc per finire.", so the cursor is on row 20.
  EXPECT_EQ(device.cursor(), (Coord{0, 20}));
  EXPECT_EQ(device.text_attribute(), 15);
}

// A screen dump's rows without their colour markers.
std::vector<std::string> texts_of(const std::string& dump) {
  // Starts with one row; the dump's final newline opens an empty row, which is dropped at the end.
  std::vector<std::string> rows(1);
  for (std::size_t at = 0; at < dump.size(); ++at) {
    if (dump[at] == '\n') {
      rows.emplace_back();
    } else if (dump[at] == '[' && dump[at + 1] != '[') {
      at = dump.find(']', at);
    } else {
      rows.back() += dump[at];
      if (dump[at] == '[') ++at;
    }
  }
  rows.pop_back();
  return rows;
}

// A line of i passaggi as wide as the screen takes one row, with no empty row after it; a pass
// longer than the screen scrolls it, as result lines do, and ends with the rule line and "Esc
// per finire." above the cursor's empty bottom row.
TEST_F(MainLoop, StepsAsWideAsTheScreenTakeOneRowAndLongOnesScroll) {
  const TypedPass cases[] = {
      {{"-6", "-5", "-1"}, {"(-6x²-5x-1) = (-3x-1)(2x+1)", "(-6x²-5x-1) = (-2x-1)(3x+1)"}},
      {{"2147441940", "92681", "-2147441940"},
       {"(2147441940x²+92681x-2147441940) = (46340x+46341)(46341x-46340)",
        "(2147441940x²+92681x-2147441940) = (46341x-46340)(46340x+46341)"}},
  };
  for (const TypedPass& c : cases) {
    SCOPED_TRACE(c.answers[0]);
    // The steps wrapped to 80 columns, the width main_loop gives the console.
    const std::vector<Text> lines = worked_steps_lines(
        worked_steps(std::stoi(c.answers[0]), std::stoi(c.answers[1]), std::stoi(c.answers[2])), 80);
    // Without a line exactly 80 wide this case would not test the no-empty-row rule.
    ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Text& line) { return line.size() == 80; }));
    MemoryConsole fresh;
    Console session{fresh, frame};
    for (const std::string& answer : c.answers) type_line(fresh, answer);
    press_escape(fresh);
    EXPECT_EQ(main_loop(session, clock, PassOptions{true}), 0);

    std::vector<std::string> pass{"Scomposizione del trinomio ax²+bx+c", "Solo enter crea esempio.", ""};
    const char* prompts[] = {"parametro a: ", "parametro b: ", "parametro c: "};
    for (std::size_t i = 0; i < 3; ++i) pass.push_back(prompts[i] + c.answers[i]);
    pass.push_back(rule);
    pass.insert(pass.end(), c.results.begin(), c.results.end());
    pass.emplace_back();
    for (const Text& line : lines) pass.push_back(dumped_text(line));
    pass.push_back(rule);
    pass.push_back("Esc per finire.");
    pass.emplace_back();  // the cursor's row
    // Rows beyond 25 scroll off the top: a pass of 30 rows loses its first 5 and leaves the cursor
    // on row 24.
    const std::size_t scrolled = pass.size() > 25 ? pass.size() - 25 : 0;
    std::vector<std::string> expected(pass.begin() + static_cast<std::ptrdiff_t>(scrolled), pass.end());
    expected.resize(25);
    EXPECT_EQ(texts_of(screen_dump(fresh)), expected);
    EXPECT_EQ(fresh.cursor(), (Coord{0, static_cast<int>(pass.size() - scrolled) - 1}));
  }
}

// Whoever holds the options may change them between passes: the next pass shows what they say.
TEST_F(MainLoop, OptionsChangedBetweenPassesTakeEffectAtTheNextPass) {
  // Passed to main_loop and changed from on_wait between passes; the test expects the next pass to
  // show the change.
  PassOptions options;
  type_pass({"1", "1", "1"});
  int waits = 0;
  device.on_wait([&](MemoryConsole& console_device) {
    if (++waits == 1) {
      EXPECT_EQ(screen_dump(console_device), pass_screen(7, {"1", "1", "1"}, {}));
      options.show_steps = true;
      test::type_char(console_device, 'n');
      type_line(console_device, "1");
      type_line(console_device, "-5");
      type_line(console_device, "6");
    } else if (waits == 2) {
      press_escape(console_device);
    }
  });
  EXPECT_EQ(main_loop(console, clock, options), 0);
  const std::vector<std::string> shown = texts_of(screen_dump(device));
  // The second pass has two results on rows 7 and 8, so row 9 is empty and the steps' title is on
  // row 10.
  EXPECT_EQ(shown.at(9), "");
  EXPECT_EQ(shown.at(10), "I passaggi per x²-5x+6");
}

// A client that shows the steps elsewhere (the page's panel) hears of each pass once its results
// are on the screen, with the coefficients as the pass read them: reduced, or the example's.
std::vector<std::vector<std::int32_t>> passes_heard;

TEST_F(MainLoop, ResultsShownHearsEachPassOnceWithItsCoefficientsBeforeTheKeyWait) {
  passes_heard.clear();
  PassOptions options;
  // A lambda without captures, so it records into the file-level passes_heard, which is cleared
  // before each run.
  options.results_shown = [](std::int32_t a, std::int32_t b, std::int32_t c) { passes_heard.push_back({a, b, c}); };
  type_pass({"6", "5", "1"});
  int waits = 0;
  device.on_wait([&](MemoryConsole& console_device) {
    ++waits;
    // The count of passes heard equals the count of waits, so each pass is reported before its key
    // wait and only once.
    ASSERT_EQ(passes_heard.size(), static_cast<std::size_t>(waits)) << "heard before the key wait, once a pass";
    if (waits == 1) {
      test::type_char(console_device, 'n');
      type_line(console_device, "4294967297");  // the low 32 bits: 1
      type_line(console_device, "-5");
      type_line(console_device, "6.5");  // rounded to even: 6
    } else if (waits == 2) {
      test::type_char(console_device, 'n');
      press_enter(console_device);  // the example
    } else {
      press_escape(console_device);
    }
  });
  EXPECT_EQ(main_loop(console, clock, options), 0);
  ASSERT_EQ(passes_heard.size(), 3U);
  EXPECT_EQ(passes_heard[0], (std::vector<std::int32_t>{6, 5, 1}));
  EXPECT_EQ(passes_heard[1], (std::vector<std::int32_t>{1, -5, 6}));
  // The example's coefficients depend on the clock; only a is checked, and it must not be the 0
  // that Enter alone gives.
  EXPECT_NE(passes_heard[2][0], 0) << "the example's a, not the 0 typed";
}

}  // namespace
}  // namespace qv
