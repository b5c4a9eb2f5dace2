#pragma once
// The machine's local time of day, the clock that seeds the example generator.
#include "number/random.h"

namespace qv {

class SystemClock : public Clock {
 public:
  TimeOfDay time_of_day() const override;
};

}  // namespace qv
