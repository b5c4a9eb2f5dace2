#pragma once
// An in-memory console that also notes every row write, for checks on how output is cut into runs.
#include <vector>

#include "platform/memory/memory_console.h"

namespace qv::test {

class RecordingConsole : public MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;

  struct RowWrite {
    Coord at;
    int count;
  };

  void write_row(Coord at, const Cell* cells, int count) override {
    row_writes_.push_back({at, count});
    MemoryConsole::write_row(at, cells, count);
  }
  const std::vector<RowWrite>& row_writes() const { return row_writes_; }
  void forget_row_writes() { row_writes_.clear(); }

 private:
  std::vector<RowWrite> row_writes_;
};

}  // namespace qv::test
