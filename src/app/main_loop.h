#pragma once
// The interactive program: passes of three prompts and their results until Esc.
#include <cstdint>

#include "console/console.h"
#include "number/random.h"

namespace qv {

// What a pass shows besides its result lines; the command line's switches set the same.
struct PassOptions {
  // I passaggi: the textbook method behind the results, after them.
  bool show_steps = false;
  // Called once a pass has shown its results (and steps), with the coefficients as read, before
  // its key wait: a client that shows the steps elsewhere (the page's panel) computes them from these.
  void (*results_shown)(std::int32_t a, std::int32_t b, std::int32_t c) = nullptr;
};

// Passes until Esc at the end of a pass; returns 0. Each pass reads `options` when it shows its
// results, so whoever holds them (a control of the page) may change them between passes.
std::int32_t main_loop(Console& console, const Clock& clock, const PassOptions& options = {});

}  // namespace qv
