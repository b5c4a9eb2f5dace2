#pragma once
// Standard input held in memory: handed over in pieces of a chosen size, as a file (always
// ready) or as a co-process that sends one piece at a time (never ready before a read), and
// ending at its end or with a read error.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "app/command_line.h"

namespace qv::test {

class MemoryInput : public InputStream {
 public:
  explicit MemoryInput(std::string text, std::size_t piece = 1 << 16, bool ready = true)
      : text_(std::move(text)), piece_(piece), ready_(ready) {}

  // After the text, reading fails for this cause instead of ending.
  void fail_at_end(std::string cause) { failing_cause_ = std::move(cause); }

  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, text_.size() - handed_over_});
    if (count == 0 && failing_cause_) failure_ = StreamFailure{false, *failing_cause_};
    std::memcpy(buffer, text_.data() + handed_over_, count);
    handed_over_ += count;
    ++reads_;
    return count;
  }
  bool ready() override { return ready_; }
  std::optional<StreamFailure> failure() const override { return failure_; }

  std::size_t handed_over() const { return handed_over_; }
  int reads() const { return reads_; }

 private:
  std::string text_;
  std::size_t piece_;
  bool ready_;
  std::optional<std::string> failing_cause_;
  std::optional<StreamFailure> failure_;
  std::size_t handed_over_ = 0;
  int reads_ = 0;
};

}  // namespace qv::test
