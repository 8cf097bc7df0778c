// Moments as the tests write them down: calendar fields, packed DOS dates and
// instants on the system clock.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>

#include "time/dos_date.h"
#include "time/moment.h"
#include "time/stamp.h"

namespace velmaron::testing {

// Year 0 stands for a time of day without a date.
struct Moment {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

TStamp StampOf(const Moment& m);

TDosDate Dos(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The DOS date that shows a local reading, whatever zone it is read in.
TDosDate DosOf(std::chrono::local_seconds reading);

std::time_t TimeTOf(std::chrono::sys_seconds instant);

// A clock that always shows noon of that day, in UTC.
std::function<TMoment()> ClockAt(int year, int month, int day);

}  // namespace velmaron::testing
