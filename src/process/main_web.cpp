// Entry point in a web page: the program in the page's console, built to WebAssembly.
#include <emscripten.h>

#include <cstdlib>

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
  // A return from main after the program has been suspended would be lost.
  std::exit(exit_code);
}
