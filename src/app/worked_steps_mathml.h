#pragma once
// I passaggi for the page's panel: an HTML fragment in UTF-8, one <p> per paragraph, every
// formula in MathML Core (math, mrow, mi, mn, mo, msup, msub, mfrac, msqrt), where Δ, √,
// fractions and the squares are typeset. The program's own result lines stand in <samp>.
#include <string>

#include "app/worked_steps.h"

namespace qv {

// The fragment, every text in it escaped for HTML.
std::string worked_steps_mathml(const WorkedSteps& steps);

}  // namespace qv
