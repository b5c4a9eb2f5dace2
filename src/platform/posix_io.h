#pragma once
// Waits and writes on POSIX descriptors, and the SGR colour codes, shared by the terminal device
// and the command line's standard streams.
#include <cstddef>
#include <span>

namespace qv {

// Waits until one of `readers` has bytes (or its end), or `writer` takes bytes, or the timeout
// (-1: none) passes; a negative descriptor is passed over. Returns the count of ready
// descriptors, 0 on timeout, -1 on an error. Where waits use select() (QV_SELECT_WAITS, as on
// macOS) a descriptor from FD_SETSIZE on is the error EINVAL. Async-signal-safe with at most
// `readers_without_allocation` readers.
int wait_for(std::span<const int> readers, int writer, int timeout_ms);
constexpr std::size_t readers_without_allocation = 4;

// Async-signal-safe: writes everything, waiting for the descriptor to take it; with patience
// (milliseconds, -1 for none) it gives up when one wait takes longer. False when the bytes did
// not all go.
bool write_fully(int descriptor, const char* bytes, std::size_t count, int patience_ms);

// Console colour (bit 0 blue, 1 green, 2 red, 3 bright) → SGR code: 30-37 / 90-97 for the
// foreground, 40-47 / 100-107 for the background.
constexpr int ansi_colour(int colour) { return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2); }
constexpr int sgr_foreground(int colour) { return (colour & 8 ? 90 : 30) + ansi_colour(colour); }
constexpr int sgr_background(int colour) { return (colour & 8 ? 100 : 40) + ansi_colour(colour); }

}  // namespace qv
