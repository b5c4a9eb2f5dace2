#pragma once
// The console device in a web page (WebAssembly): an in-memory console whose state the page's
// #screen shows as text whenever the program waits for a key, and whose input records come from
// the page's key presses, pastes and on-screen keyboard. The waits suspend the program until the
// page has a key, so a waiting page uses no processor time.
#include "platform/memory/memory_console.h"
#include "platform/web/page_screen.h"

namespace qv {

class WebConsole final : public MemoryConsole {
 public:
  WebConsole();

  // Shows the console's current state in the page.
  void present();

  void fill_characters(std::uint8_t character, int count, Coord from) override;
  bool peek_input(InputRecord& record) override;
  bool wait_for_input() override;

 private:
  // Moves the page's queued presses into the input queue, until one gives a key or none is left.
  void take_page_keys();

  PageScreen screen_;
};

}  // namespace qv
