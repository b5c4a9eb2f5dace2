// Entry point in a web page: the program in the page's console, built to WebAssembly.
#include <emscripten.h>

#include "platform/system_clock.h"
#include "platform/web/web_console.h"
#include "process/start_up.h"

// The page keeps the last screen and offers to start again.
EM_JS(void, page_ended, (int exit_code), { Module.page.ended(exit_code); });

int main() {
  qv::WebConsole console;
  const qv::SystemClock clock;
  qv::NoConsoleWindow window_frame;
  const int exit_code = qv::run_program(console, window_frame, clock);
  console.present();
  page_ended(exit_code);
  // The page has the exit status. Once the program has been suspended, main's return reaches no
  // caller and ends nothing more; exit() would end it by throwing the status out of the page's
  // last resumed wait, an uncaught exception in some browsers.
  return exit_code;
}
