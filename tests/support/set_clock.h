#pragma once
// A clock that always reads the time it was given.
#include "number/random.h"

namespace qv::test {

class SetClock : public Clock {
 public:
  explicit SetClock(TimeOfDay time) : time_(time) {}
  TimeOfDay time_of_day() const override { return time_; }

 private:
  TimeOfDay time_;
};

}  // namespace qv::test
