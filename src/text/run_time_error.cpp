/*
 * One file-wide code: each record overwrites it, clear resets it, last reads it.
 */
#include "text/run_time_error.h"

namespace qv {

namespace {
int last_error = run_time_error_none;
}

void record_run_time_error(int code) { last_error = code; }
int last_run_time_error() { return last_error; }
void clear_run_time_error() { last_error = run_time_error_none; }

}  // namespace qv
