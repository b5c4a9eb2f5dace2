#pragma once
// The silent record of run-time faults: failing operations note a code and carry on with their
// fallback result. Nothing in the program reads it; tests do.

namespace qv {

enum : int {
  run_time_error_none = 0,
  run_time_error_out_of_range = 5,   // an argument or size out of range
  run_time_error_out_of_memory = 7,
};

void record_run_time_error(int code);
int last_run_time_error();
void clear_run_time_error();

}  // namespace qv
