#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/example_generator.h"
#include "app/worked_steps.h"
#include "app/worked_steps_text.h"
#include "support/memory_input.h"
#include "support/set_clock.h"
#include "text/code_page_850.h"

namespace qv {
namespace {

// What a stream received: the text, "[N]" where colour N begins, "[/]" where the stream's own
// colours come back; where it was flushed. A stream told to fail takes nothing from then on.
class RecordingStream : public OutputStream {
 public:
  void write(std::string_view utf8) override {
    if (fails_with) failure_ = fails_with;
    if (!failure_) written += utf8;
  }
  void set_colour(std::int32_t colour) override { written += "[" + std::to_string(colour) + "]"; }
  void default_colour() override { written += "[/]"; }
  void flush() override {
    if (flushes.empty() || flushes.back() != written.size()) flushes.push_back(written.size());
    flushed = written.size();
  }
  std::optional<StreamFailure> failure() const override { return failure_; }

  std::string written;
  std::size_t flushed = 0;
  std::vector<std::size_t> flushes;  // the length written at each flush
  std::optional<StreamFailure> fails_with;

 private:
  std::optional<StreamFailure> failure_;
};

struct Outcome {
  int status;
  std::string output;
  std::string error;
};

const std::string usage_first_line = "uso: quintoravela              il programma interattivo\n";

class CommandLine : public ::testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& arguments, const std::string& input = "") {
    test::MemoryInput in(input);
    return run(arguments, in);
  }
  Outcome run(const std::vector<std::string>& arguments, InputStream& in) {
    RecordingStream output;
    return run(arguments, in, output);
  }
  Outcome run(const std::vector<std::string>& arguments, InputStream& in, RecordingStream& output) {
    RecordingStream error;
    const int status = run_command_line(arguments, {in, output, error}, clock);
    EXPECT_EQ(output.flushed, output.written.size()) << "standard output not flushed at the end";
    EXPECT_EQ(error.flushed, error.written.size()) << "standard error not flushed at the end";
    return {status, output.written, error.written};
  }

  test::SetClock clock{TimeOfDay{9, 30, 15, 250}};
};

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "\"" + argument + "\" ";
  return text;
}

TEST_F(CommandLine, ThreeArgumentsPrintTheResultLinesOfAPass) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {{"1", "-5", "6"}, "[15](x²-5x+6) = [11](x-3)(x-2)[/]\n[15](x²-5x+6) = [11](x-2)(x-3)[/]\n", 0},
      {{"2", "4", "2"}, "[15](2x²+4x+2) = [11]2(x+1)(x+1)[/]\n", 0},
      {{"-2", "10", "-12"}, "[15](-2x²+10x-12) = [11]-2(x-3)(x-2)[/]\n[15](-2x²+10x-12) = [11]-2(x-2)(x-3)[/]\n", 0},
      {{"-1", "1", "2"}, "[15](-x²+1x+2) = [11](-x+2)(x+1)[/]\n[15](-x²+1x+2) = [11](-x-1)(x-2)[/]\n", 0},
      {{"-6", "-5", "-1"}, "[15](-6x²-5x-1) = [11](-3x-1)(2x+1)[/]\n[15](-6x²-5x-1) = [11](-2x-1)(3x+1)[/]\n", 0},
      {{"10", "-1", "-2"}, "[15](10x²-1x-2) = [11](5x+2)(2x-1)[/]\n[15](10x²-1x-2) = [11](2x-1)(5x+2)[/]\n", 0},
      {{"1", "1", "1"}, "[14]Non trovo la soluzione[/]\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.arguments));
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, c.status);
  }
}

// Each argument counts as a line typed at its prompt: first field, number text, rounding ties to
// even, the 64-bit rule for A and B and the 32-bit rule for C.
TEST_F(CommandLine, ArgumentsAreReadAsTypedLines) {
  struct Case {
    std::vector<std::string> typed;
    std::vector<std::string> plain;
  };
  const Case cases[] = {
      {{"2.5", "3.5", "2.5"}, {"2", "4", "2"}},
      {{"0.6", "-5.5", "6.5"}, {"1", "-6", "6"}},
      {{"1,5", "\"-5\"x", "  6  "}, {"1", "-5", "6"}},
      {{"&H1", "-.5e1", "6abc"}, {"1", "-5", "6"}},
      {{"1", "4294967297", "2"}, {"1", "1", "2"}},
      {{"4294967297", "-3000000000", "7"}, {"1", "1294967296", "7"}},
      {{"1", "-3", "3000000000"}, {"1", "-3", "-2147483648"}},
      {{"1", "2", "-1e30"}, {"1", "2", "-2147483648"}},
      // The first 18 significant digits, the rest as zeros; 0 from 2^63 on (A and B).
      {{"9223372036854775807", "1", "0"}, {"-8", "1", "0"}},
      {{"1", "18446744073709551617", "2"}, {"1", "0", "2"}},
      {{"1", "-3", "20000000000000000001"}, {"1", "-3", "-2147483648"}},
      // The exponent stops at 9999 before the point's place counts: 10^8, as the manual says.
      {{"0." + std::string(9990, '0') + "1E10000", "1", "0"}, {"100000000", "1", "0"}},
      // Radix literals: 16, 32 or 64 bits by their digits and suffix.
      {{"&H8000", "1", "0"}, {"-32768", "1", "0"}},
      {{"&H8000&", "1", "0"}, {"32768", "1", "0"}},
      {{"&HFFFF%", "&HFFFFFFFF", "0"}, {"-1", "-1", "0"}},
      {{"&H0FFFF", "&o17", "&B101"}, {"65535", "15", "5"}},
      {{"1", "&HFFFFFFFF&&", "&HFFFFFFFF&&"}, {"1", "-1", "-2147483648"}},
      {{"1", "&HFFFFFFFFFFFFFFFF?", "1"}, {"1", "0", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.typed));
    const Outcome typed = run(c.typed);
    const Outcome plain = run(c.plain);
    EXPECT_EQ(typed.output, plain.output);
    EXPECT_EQ(typed.status, plain.status);
    EXPECT_NE(typed.output, "");
  }
}

TEST_F(CommandLine, HelpAndVersion) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind(usage_first_line, 0), 0u) << help.output;
  EXPECT_NE(help.output.find("quintoravela --example"), std::string::npos);
  EXPECT_NE(help.output.find("Stato d'uscita"), std::string::npos);
  EXPECT_NE(help.output.find("3 se la scrittura"), std::string::npos);
  EXPECT_NE(help.output.find("4 se la lettura"), std::string::npos);
  EXPECT_EQ(help.error, "");

  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("quintoravela ") + QV_VERSION + "\n");
  EXPECT_EQ(version.error, "");
}

TEST_F(CommandLine, UsageErrorsSayWhatIsWrongThenTheUsageAndPrintNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--colour"}, "quintoravela: opzione sconosciuta: --colour"},
      {{"-h"}, "quintoravela: opzione sconosciuta: -h"},
      {{"1", "-x", "2"}, "quintoravela: opzione sconosciuta: -x"},
      {{"-\x1b[2J"}, "quintoravela: opzione sconosciuta: -?[2J"},
      // C1 controls in UTF-8 (CSI, OSC, ST), a lone 8-bit CSI and other bytes that are no UTF-8
      // act on a terminal too; characters that are no control stay.
      {{"-\xc2\x9b" "2J\xc2\x9d" "0;PWNED\xc2\x9c"}, "quintoravela: opzione sconosciuta: -?2J?0;PWNED?"},
      {{"-\x9b" "2J\x7f"}, "quintoravela: opzione sconosciuta: -?2J?"},
      {{"-\xc0\xaf\xed\xa0\x80\xe2\x82"}, "quintoravela: opzione sconosciuta: -???????"},
      {{"-\xc2\xa0\u00e0\u20ac\U0001F600"}, "quintoravela: opzione sconosciuta: -\xc2\xa0\u00e0\u20ac\U0001F600"},
      {{"--help", "1"}, "quintoravela: l'opzione --help va data da sola"},
      {{"1", "2", "--version"}, "quintoravela: l'opzione --version va data da sola"},
      {{"-", "-"}, "quintoravela: l'opzione - va data da sola"},
      {{"1"}, "quintoravela: servono tre coefficienti A B C, ricevuti 1"},
      {{"1", "2"}, "quintoravela: servono tre coefficienti A B C, ricevuti 2"},
      {{"1", "2", "3", "4"}, "quintoravela: servono tre coefficienti A B C, ricevuti 4"},
      {{"0", "1", "2"}, "quintoravela: il coefficiente A vale 0; per un esempio a caso: quintoravela --example"},
      {{"abc", "1", "2"}, "quintoravela: il coefficiente A vale 0; per un esempio a caso: quintoravela --example"},
      {{"-0.5", "1", "2"}, "quintoravela: il coefficiente A vale 0; per un esempio a caso: quintoravela --example"},
      {{"4294967296", "1", "2"}, "quintoravela: il coefficiente A vale 0; per un esempio a caso: quintoravela --example"},
      {{"18446744073709551617", "1", "2"}, "quintoravela: il coefficiente A vale 0; per un esempio a caso: quintoravela --example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.arguments));
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error.substr(0, result.error.find('\n') + 1), c.message + "\n");
    EXPECT_EQ(result.error.find(usage_first_line), c.message.size() + 1);
  }
}

// The parser, the usage and the dispatch are built from the one table: every row is listed in
// the usage with its help, is known to the parser wherever it stands, and runs, or is a switch
// that goes with A B C and with the options that take switches, and alone asks for the
// interactive program.
TEST_F(CommandLine, EveryOptionOfTheTableIsListedKnownAndRun) {
  const Outcome help = run({"--help"});
  ASSERT_FALSE(command_line_options().empty());
  for (const CommandLineOption& option : command_line_options()) {
    const std::string name(option.name);
    SCOPED_TRACE(name);
    const std::string line = "quintoravela " + name + std::string(13 - name.size(), ' ') + std::string(option.help) + "\n";
    EXPECT_NE(help.output.find(line), std::string::npos) << help.output;
    EXPECT_EQ(option.run == nullptr, option.turns_on != nullptr) << "a row runs, or is a switch";
    if (option.turns_on != nullptr) {
      PassOptions turned_on;
      turned_on.*(option.turns_on) = true;
      const std::optional<PassOptions> interactive = interactive_options({name});
      ASSERT_TRUE(interactive.has_value());
      EXPECT_EQ((*interactive).*(option.turns_on), true);
      EXPECT_EQ(run({name, "1", "-5", "6"}).status, exit_success);
      EXPECT_EQ(run({"1", "1", "1", name}).status, exit_not_factored);
      for (const CommandLineOption& other : command_line_options()) {
        if (other.run == nullptr) continue;
        const Outcome with = run({std::string(other.name), name}, "2 4 2\n");
        EXPECT_EQ(with.status == exit_usage_error, !other.takes_switches) << other.name;
      }
      continue;
    }
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{name, "1"}, {"1", "2", name}}) {
      EXPECT_EQ(run(arguments).error.rfind("quintoravela: l'opzione " + name + " va data da sola\n", 0), 0u);
    }
    const Outcome alone = run({name}, "2 4 2\n");
    EXPECT_NE(alone.status, exit_usage_error);
    EXPECT_NE(alone.output, "");
    EXPECT_FALSE(interactive_options({name}).has_value());
  }
}

// No arguments, or switches alone, start the interactive program; anything else is for the
// command line.
TEST(InteractiveOptions, NoArgumentsOrSwitchesAloneStartTheInteractiveProgram) {
  ASSERT_TRUE(interactive_options({}).has_value());
  EXPECT_FALSE(interactive_options({})->show_steps);
  ASSERT_TRUE(interactive_options({"--passi"}).has_value());
  EXPECT_TRUE(interactive_options({"--passi"})->show_steps);
  EXPECT_TRUE(interactive_options({"--passi", "--passi"}).has_value());
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"1", "-5", "6"}, {"--passi", "1"}, {"--passi", "-"}, {"--example", "--passi"}, {"--help"}, {"--pass"},
           {"-passi"}, {""}}) {
    SCOPED_TRACE(joined(arguments));
    EXPECT_FALSE(interactive_options(arguments).has_value());
  }
}

// The lines of i passaggi as the command line prints them, without their colours: UTF-8 lines
// of at most 80 characters, and an empty line.
std::string plain_steps(std::int32_t a, std::int32_t b, std::int32_t c) {
  std::string text;
  for (const Text& line : worked_steps_lines(worked_steps(a, b, c), 80)) text += cp850_to_utf8(line) + "\n";
  return text + "\n";
}

std::string without_colours(std::string text) {
  for (const char* marker : {"[15]", "[11]", "[14]", "[/]"}) {
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
      text.erase(at, std::string_view(marker).size());
    }
  }
  return text;
}

// --passi, before or after the coefficients: i passaggi, an empty line, then the very result
// lines and exit status of the same trinomial without it. The title and the step names in 15,
// the rest in the stream's own colours.
TEST_F(CommandLine, PassiPrintsTheStepsThenTheSameResultLines) {
  const Outcome none = run({"--passi", "1", "1", "1"});
  EXPECT_EQ(none.status, exit_not_factored);
  EXPECT_EQ(none.error, "");
  EXPECT_EQ(none.output,
            "[15]I passaggi per x²+x+1[/]\n"
            "[15]1) Raccoglimento totale:[/] MCD(1, 1, 1) = 1, non c'è niente da raccogliere.\n"
            "[15]2) a = 1:[/] cerco m, n con somma S = 1 e prodotto P = 1.\n"
            "   P > 0: concordi; S > 0: tutti e due positivi.\n"
            "   Coppie con prodotto 1: 1+1 = 2 no.\n"
            "   Nessuna coppia ha somma 1: non ci sono fattori con coefficienti interi.\n"
            "[15]3) Controllo con Delta:[/] Delta = 1-4 = -3 < 0: nessuna radice reale, il trinomio\n"
            "   è irriducibile.\n"
            "[15]4)[/] Per questo il programma scrive «Non trovo la soluzione».\n"
            "\n"
            "[14]Non trovo la soluzione[/]\n");

  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> with_passi;
    std::int32_t a, b, c;
  };
  const Case cases[] = {
      {{"6", "5", "1"}, {"--passi", "6", "5", "1"}, 6, 5, 1},
      {{"1", "-5", "6"}, {"1", "-5", "6", "--passi"}, 1, -5, 6},
      {{"-6", "-5", "-1"}, {"-6", "--passi", "-5", "-1"}, -6, -5, -1},
      {{"2.5", "3.5", "2.5"}, {"--passi", "2.5", "3.5", "2.5"}, 2, 4, 2},
      {{"1", "2", "3"}, {"--passi", "--passi", "1", "2", "3"}, 1, 2, 3},
      {{"-2147483648", "2147483647", "0"}, {"--passi", "-2147483648", "2147483647", "0"}, -2147483647 - 1, 2147483647, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.with_passi));
    const Outcome without = run(c.arguments);
    const Outcome with = run(c.with_passi);
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.error, "");
    const std::string steps = plain_steps(c.a, c.b, c.c);
    EXPECT_EQ(without_colours(with.output), steps + without_colours(without.output));
    EXPECT_EQ(with.output.substr(with.output.size() - without.output.size()), without.output);
  }
}

// With "-", each trinomial's steps come before its result lines; a line that gives no
// trinomial has no steps, only its message on standard error, as without --passi.
TEST_F(CommandLine, PassiWithStandardInputPrintsTheStepsOfEachLine) {
  const std::string input = "6 5 1\n1 2\n\n1 1 1\n0 1 2\n-6 -5 -1";
  const Outcome without = run({"-"}, input);
  const Outcome with = run({"-", "--passi"}, input);
  EXPECT_EQ(with.status, exit_not_factored);
  EXPECT_EQ(with.status, without.status);
  EXPECT_EQ(with.error, without.error);
  EXPECT_EQ(without_colours(with.output),
            plain_steps(6, 5, 1) + "(6x²+5x+1) = (3x+1)(2x+1)\n(6x²+5x+1) = (2x+1)(3x+1)\n\n" +
            plain_steps(1, 1, 1) + "Non trovo la soluzione\n\n" +
            plain_steps(-6, -5, -1) + "(-6x²-5x-1) = (-3x-1)(2x+1)\n(-6x²-5x-1) = (-2x-1)(3x+1)\n\n");
}

TEST_F(CommandLine, PassiWithExamplePrintsTheStepsOfTheDrawnTrinomial) {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  generate_example(a, b, c, clock);
  const Outcome example = run({"--example"});
  const Outcome with = run({"--passi", "--example"});
  EXPECT_EQ(with.status, exit_success);
  EXPECT_EQ(with.error, "");
  EXPECT_EQ(without_colours(with.output), plain_steps(a, b, c) + without_colours(example.output));
  EXPECT_EQ(run({"--example", "--passi"}).output, with.output);
}

// --passi changes no usage error: an A that reads as 0, a count other than three, an option
// that is given alone; and it does not stand for a coefficient.
TEST_F(CommandLine, PassiKeepsTheUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--passi", "0", "1", "2"}, "quintoravela: il coefficiente A vale 0; per un esempio a caso: quintoravela --example"},
      {{"--passi", "1", "2"}, "quintoravela: servono tre coefficienti A B C, ricevuti 2"},
      {{"1", "--passi", "2", "3", "4"}, "quintoravela: servono tre coefficienti A B C, ricevuti 4"},
      {{"--passi", "--help"}, "quintoravela: l'opzione --help va data da sola"},
      {{"--version", "--passi"}, "quintoravela: l'opzione --version va data da sola"},
      {{"--passi", "-", "1"}, "quintoravela: l'opzione - va data da sola"},
      {{"--passi", "--example", "-"}, "quintoravela: l'opzione --example va data da sola"},
      {{"--passi", "--nope"}, "quintoravela: opzione sconosciuta: --nope"},
      {{"--passi"}, "quintoravela: servono tre coefficienti A B C, ricevuti 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.arguments));
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.status, exit_usage_error);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error.substr(0, result.error.find('\n') + 1), c.message + "\n");
  }
}

TEST_F(CommandLine, NegativeCoefficientsAreNotOptions) {
  const Outcome result = run({"-6", "-5", "-1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, "");
  EXPECT_NE(result.output, "");
}

TEST_F(CommandLine, ExampleFactorsTheTrinomialEnterAloneDraws) {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  generate_example(a, b, c, clock);
  const Outcome drawn = run({std::to_string(a), std::to_string(b), std::to_string(c)});
  const Outcome example = run({"--example"});
  EXPECT_EQ(example.status, 0);
  EXPECT_EQ(example.error, "");
  EXPECT_EQ(example.output, drawn.output);
  EXPECT_NE(example.output.find(" = "), std::string::npos);
}

// 00:01:57 on a clock that does not move: the first attempt's b is 0, and --example once spun
// forever there.
TEST_F(CommandLine, ExampleOnAFrozenClockEnds) {
  clock = test::SetClock{TimeOfDay{0, 1, 57, 0}};
  const Outcome example = run({"--example"});
  EXPECT_EQ(example.status, 0);
  EXPECT_EQ(example.output, "[15](-81x²+135x-56) = [11](-9x+8)(9x-7)[/]\n[15](-81x²+135x-56) = [11](-9x+7)(9x-8)[/]\n");
}

TEST_F(CommandLine, StandardInputGivesOneTrinomialPerLine) {
  const std::string input =
      "1 -5 6\n"
      "1 2\n"            // two fields
      "\n"               // blank lines are passed over
      " \t \n"
      "1\t1   1\r\n"     // tabs, runs of blanks, a CR LF line end
      "0 1 2\n"          // A reads as 0
      "1 2 3 4\n"
      "2.5,9 3.5 2.5";   // typed-line rules; no line end at the end
  const Outcome result = run({"-"}, input);
  EXPECT_EQ(result.output,
            "[15](x²-5x+6) = [11](x-3)(x-2)[/]\n[15](x²-5x+6) = [11](x-2)(x-3)[/]\n\n"
            "[14]Non trovo la soluzione[/]\n\n"
            "[15](2x²+4x+2) = [11]2(x+1)(x+1)[/]\n\n");
  EXPECT_EQ(result.error,
            "quintoravela: riga 2: servono tre campi A B C, trovati 2\n"
            "quintoravela: riga 6: il coefficiente A vale 0\n"
            "quintoravela: riga 7: servono tre campi A B C, trovati 4\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(CommandLine, StandardInputStatusFollowsEveryLine) {
  struct Case {
    std::string input;
    int status;
  };
  const Case cases[] = {
      {"", 0},
      {"1 -5 6\n2 4 2\n", 0},
      {"1 -5 6\n1 1 1\n", 1},
      {"1 -5 6\nx\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(run({"-"}, c.input).status, c.status);
  }
}

TEST_F(CommandLine, StandardInputLineTooLongIsNamedAndPassedOver) {
  const std::string long_line = "1 -5 " + std::string(10000, '6');
  const Outcome result = run({"-"}, long_line + "\n2 4 2\n");
  EXPECT_EQ(result.error, "quintoravela: riga 1: troppo lunga\n");
  EXPECT_EQ(result.output, "[15](2x²+4x+2) = [11]2(x+1)(x+1)[/]\n\n");
  EXPECT_EQ(result.status, 1);

  const std::string longest = "1 -5 " + std::string(10000 - 5 - 1, '0') + "6";
  EXPECT_EQ(run({"-"}, longest + "\n").error, "");
}

// Typing keeps the first 10000 characters of a line; so does an argument, however long.
TEST_F(CommandLine, ArgumentKeepsTheFirst10000CharactersAsTypingWould) {
  const std::string twelve_typed_as_one = std::string(9999, '0') + "12";
  EXPECT_EQ(run({twelve_typed_as_one, "-5", "6"}).output, run({"1", "-5", "6"}).output);
  const std::string twelve = std::string(9998, '0') + "12";
  EXPECT_EQ(run({twelve, "-5", "6"}).output, run({"12", "-5", "6"}).output);
  EXPECT_EQ(run({"1", "-5", "6," + std::string(100000, 'x')}).output, run({"1", "-5", "6"}).output);
}

// Lines of standard input hold at most 10000 characters, however many bytes those take.
TEST_F(CommandLine, StandardInputLineCapCountsCharactersNotBytes) {
  std::string accents;
  for (int i = 0; i < 9993; ++i) accents += "\u00e0";
  const std::string longest = "1 -5 6," + accents;  // 10000 characters, 19993 bytes
  const Outcome fits = run({"-"}, longest + "\n");
  EXPECT_EQ(fits.error, "");
  EXPECT_EQ(fits.output, run({"-"}, "1 -5 6\n").output);
  const Outcome too_long = run({"-"}, longest + "\u00e0\r\n2 4 2\n");
  EXPECT_EQ(too_long.error, "quintoravela: riga 1: troppo lunga\n");
  EXPECT_EQ(too_long.output, "[15](2x²+4x+2) = [11]2(x+1)(x+1)[/]\n\n");
}

// However standard input comes in pieces, the lines are the same; lines that span pieces and
// lines far too long included.
TEST_F(CommandLine, StandardInputLinesAreTheSameInAnyPieces) {
  const std::string input = "1 -5 6\r\n\n1 1 1\n" + std::string(50000, ' ') + "x\n-6 -5 -1\r\n" +
                            std::string(60000, '7') + "\n2 4 2";
  const Outcome whole = run({"-"}, input);
  EXPECT_EQ(whole.error, "quintoravela: riga 4: troppo lunga\nquintoravela: riga 6: troppo lunga\n");
  for (const std::size_t piece : {1, 2, 3, 5, 8, 4096}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    test::MemoryInput in(input, piece);
    const Outcome pieces = run({"-"}, in);
    EXPECT_EQ(pieces.output, whole.output);
    EXPECT_EQ(pieces.error, whole.error);
    EXPECT_EQ(pieces.status, whole.status);
  }
}

// The system's words for a failure reach the terminal through standard error: no control of
// theirs acts on it.
TEST_F(CommandLine, FailureCausesLoseTheirControls) {
  test::MemoryInput in("1 -5 6\n");
  in.fail_at_end("Input/output error\x1b]0;x\x07\xc2\x9b");
  EXPECT_EQ(run({"-"}, in).error, "quintoravela: errore di lettura dallo standard input: Input/output error?]0;x??\n");
  RecordingStream output;
  output.fails_with = StreamFailure{false, "No space\r\n"};
  EXPECT_EQ(run({"1", "-5", "6"}, in, output).error, "quintoravela: errore di scrittura sullo standard output: No space??\n");
}

// A file saved as UTF-8 "with BOM": the mark before the first line is passed over, in whatever
// pieces it comes. Only there: later, the same bytes are part of a field.
TEST_F(CommandLine, ByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  const std::string bom = "\xEF\xBB\xBF";
  const Outcome plain = run({"-"}, "1 -5 6\r\n2 4 2\r\n");
  for (const std::size_t piece : {1, 2, 4096}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    test::MemoryInput in(bom + "1 -5 6\r\n2 4 2\r\n", piece);
    const Outcome marked = run({"-"}, in);
    EXPECT_EQ(marked.output, plain.output);
    EXPECT_EQ(marked.error, "");
    EXPECT_EQ(marked.status, 0);
  }
  EXPECT_EQ(run({"-"}, bom + "\n" + "2 4 2\n").error, "");
  EXPECT_EQ(run({"-"}, bom + "  1\t-5 6\n").output, run({"-"}, "1 -5 6\n").output);
  EXPECT_EQ(run({"-"}, "2 4 2\n" + bom + "2 4 2\n").error, "quintoravela: riga 2: il coefficiente A vale 0\n");
}

// Lines of blanks are passed over, also those longer than a line may be; a line that has more
// than blanks beyond the kept part is too long.
TEST_F(CommandLine, LongLinesOfBlanksArePassedOver) {
  const std::string blanks(10001, ' ');
  const std::string long_blanks = std::string(30000, ' ') + std::string(30000, '\t') + "  ";
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {blanks, ""},
      {blanks + "\r", ""},
      {long_blanks, ""},
      {long_blanks + "\r", ""},
      {long_blanks + "x", "quintoravela: riga 1: troppo lunga\n"},
      {long_blanks + "\r ", "quintoravela: riga 1: troppo lunga\n"},
      {long_blanks + "\r\r", "quintoravela: riga 1: troppo lunga\n"},
      {"x" + long_blanks, "quintoravela: riga 1: troppo lunga\n"},
      {blanks + "7", "quintoravela: riga 1: troppo lunga\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("a line of " + std::to_string(c.line.size()) + " bytes ending in " + std::to_string(c.line.back()));
    for (const std::size_t piece : {std::size_t{7}, std::size_t{65536}}) {
      test::MemoryInput in(c.line + "\n2 4 2\n", piece);
      const Outcome result = run({"-"}, in);
      EXPECT_EQ(result.error, c.error);
      EXPECT_EQ(result.output, "[15](2x²+4x+2) = [11]2(x+1)(x+1)[/]\n\n");
    }
  }
}

// Output goes out when the input has nothing more ready: a co-process that sends a line and
// waits gets its answer, a file's lines are answered in one write.
TEST_F(CommandLine, StandardInputAnswersAreFlushedWhenTheInputHasNothingMoreReady) {
  const std::string two_lines = "2 4 2\n1 1 1\n";
  const std::string first_answer = "[15](2x²+4x+2) = [11]2(x+1)(x+1)[/]\n\n";
  const std::string second_answer = "[14]Non trovo la soluzione[/]\n\n";

  test::MemoryInput co_process(two_lines, 6, false);
  RecordingStream output;
  run({"-"}, co_process, output);
  EXPECT_EQ(output.written, first_answer + second_answer);
  EXPECT_EQ(output.flushes, (std::vector<std::size_t>{0, first_answer.size(), output.written.size()}));

  test::MemoryInput file(two_lines, 6, true);
  RecordingStream file_output;
  run({"-"}, file, file_output);
  EXPECT_EQ(file_output.flushes, (std::vector<std::size_t>{file_output.written.size()}));
}

// A failed write ends the command with status 3 and the cause on standard error, whatever it
// was printing; a reader that has gone ends it without a word.
TEST_F(CommandLine, FailedWriteEndsWithStatus3AndItsCause) {
  const std::vector<std::vector<std::string>> commands = {
      {"1", "-5", "6"}, {"1", "1", "1"}, {"--help"}, {"--version"}, {"--example"}, {"-"},
      {"--passi", "1", "-5", "6"}, {"--passi", "1", "1", "1"}, {"--passi", "--example"}, {"--passi", "-"}};
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(joined(arguments));
    for (const bool reader_gone : {false, true}) {
      test::MemoryInput in("1 -5 6\n");
      RecordingStream output;
      output.fails_with = StreamFailure{reader_gone, "No space left on device"};
      const Outcome result = run(arguments, in, output);
      EXPECT_EQ(result.status, 3);
      EXPECT_EQ(result.error,
                reader_gone ? "" : "quintoravela: errore di scrittura sullo standard output: No space left on device\n");
    }
  }
}

TEST_F(CommandLine, StandardInputStopsAtOnceWhenWritingFails) {
  std::string many_lines;
  for (int i = 0; i < 100000; ++i) many_lines += "1 -5 6\n";
  test::MemoryInput in(many_lines, 4096);
  RecordingStream output;
  output.fails_with = StreamFailure{true, "Broken pipe"};
  EXPECT_EQ(run({"-"}, in, output).status, 3);
  EXPECT_EQ(in.reads(), 1);
}

// A failed read ends the command with status 4 and the cause, after the answers to every line
// read before it; text after the last line end is no line.
TEST_F(CommandLine, FailedReadEndsWithStatus4AfterTheLinesBeforeIt) {
  for (const std::string& input : {std::string(), std::string("1 -5 6\n2 4 2\n"), std::string("1 -5 6\n2 4 2\n1 1")}) {
    SCOPED_TRACE(input);
    test::MemoryInput in(input, 5);
    in.fail_at_end("Input/output error");
    const Outcome result = run({"-"}, in);
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.output, input.empty() ? "" : run({"-"}, "1 -5 6\n2 4 2\n").output);
    EXPECT_EQ(result.error, "quintoravela: errore di lettura dallo standard input: Input/output error\n");
  }
  // A write failure as well: the write error is the one reported.
  test::MemoryInput in("1 -5 6\n");
  in.fail_at_end("Input/output error");
  RecordingStream output;
  output.fails_with = StreamFailure{false, "No space left on device"};
  const Outcome result = run({"-"}, in, output);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.error, "quintoravela: errore di scrittura sullo standard output: No space left on device\n");
}

TEST(Colours, OnlyOnATerminalWithoutNoColorThatIsNotDumb) {
  EXPECT_TRUE(colours_wanted(true, nullptr, nullptr));
  EXPECT_TRUE(colours_wanted(true, "", "xterm-256color"));
  EXPECT_FALSE(colours_wanted(true, "1", "xterm-256color"));
  EXPECT_FALSE(colours_wanted(false, nullptr, "xterm-256color"));
  EXPECT_FALSE(colours_wanted(false, "1", nullptr));
  // An editor's shell buffer or a log that shows escape sequences as they are.
  EXPECT_FALSE(colours_wanted(true, nullptr, "dumb"));
  EXPECT_FALSE(colours_wanted(true, "", "dumb"));
  EXPECT_TRUE(colours_wanted(true, nullptr, "dumb-but-not-quite"));
  EXPECT_TRUE(colours_wanted(true, nullptr, ""));
}

}  // namespace
}  // namespace qv
