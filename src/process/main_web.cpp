// Entry point in a web page: the program in the page's console, built to WebAssembly.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/worked_steps.h"
#include "app/worked_steps_mathml.h"
#include "app/worked_steps_text.h"
#include "platform/system_clock.h"
#include "platform/web/web_console.h"
#include "process/start_up.h"
#include "text/code_page_850.h"

namespace {

// The page keeps the last screen and offers to start again.
EM_JS(void, page_ended, (int exit_code), { Module.page.ended(exit_code); });

// Whether the page's switch "Mostra i passaggi" is on.
EM_JS(int, page_shows_steps, (), { return Module.page.showsSteps() ? 1 : 0; });

// The steps for the page's panel: their first line as text and the whole typeset (HTML and MathML).
EM_JS(void, page_set_steps, (const char* title, const char* fragment), {
  Module.page.setSteps(UTF8ToString(title), UTF8ToString(fragment));
});

// The page's switch sets show_steps between passes (page_show_steps below).
qv::PassOptions pass_options;

struct Coefficients {
  std::int32_t a, b, c;
};
// The last pass's coefficients, once a pass has shown its results.
std::optional<Coefficients> last_pass;

// The panel's steps come from the same model as the console's lines.
void hand_steps_to_page(const Coefficients& pass) {
  const qv::WorkedSteps steps = qv::worked_steps(pass.a, pass.b, pass.c);
  const std::vector<qv::Text> lines = qv::worked_steps_lines(steps, 80);
  const std::string title = lines.empty() ? std::string() : qv::cp850_to_utf8(lines.front());
  page_set_steps(title.c_str(), qv::worked_steps_mathml(steps).c_str());
}

void results_shown(std::int32_t a, std::int32_t b, std::int32_t c) {
  last_pass = Coefficients{a, b, c};
  if (pass_options.show_steps) hand_steps_to_page(*last_pass);
}

}  // namespace

// The switch turned: the console shows the steps from the next results on; the panel gets the last
// pass's steps at once.
extern "C" EMSCRIPTEN_KEEPALIVE void page_show_steps(int on) {
  const bool was_on = pass_options.show_steps;
  pass_options.show_steps = on != 0;
  if (pass_options.show_steps && !was_on && last_pass) hand_steps_to_page(*last_pass);
}

int main() {
  qv::WebConsole console;
  const qv::SystemClock clock;
  qv::NoConsoleWindow window_frame;
  pass_options.show_steps = page_shows_steps() != 0;
  pass_options.results_shown = results_shown;
  const int exit_code = qv::run_program(console, window_frame, clock, pass_options);
  console.present();
  page_ended(exit_code);
  // The page has the exit status. Once the program has been suspended, main's return reaches no
  // caller and ends nothing more; exit() would end it by throwing the status out of the page's
  // last resumed wait, an uncaught exception in some browsers.
  return exit_code;
}
