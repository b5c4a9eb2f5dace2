#include "platform/system_clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace qv {

#ifdef _WIN32

TimeOfDay SystemClock::time_of_day() const {
  // No critical-error boxes during the call. The floating-point unit's state needs no saving:
  // no result of the program depends on it.
  const UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  SetErrorMode(previous_mode);
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

#else

TimeOfDay SystemClock::time_of_day() const {
  timespec now{};
  tm local{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local) == nullptr) return {};
  // A leap second shows as the last millisecond of the day's range.
  if (local.tm_sec > 59) return {local.tm_hour, local.tm_min, 59, 999};
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

#endif

}  // namespace qv
