#pragma once
// How long a typed line may be: a fact of the keyboard's lines that the command line shares, kept
// apart from the line editor so that knowing it needs no console.
#include <cstddef>

namespace qv {

// The most characters a typed line holds; the command line holds its input lines to the same.
constexpr std::size_t longest_typed_line = 10000;

}  // namespace qv
