#pragma once
// Date steps the runtime's units share (private to runtime/).
#include "platform/base/DateTime.h"
#include "platform/base/Strings.h"

namespace kqr::dates {

inline bool TryEncode(int year, int month, int day, double& date) {
  return kq::TryEncodeDate(year, month, day, date);
}

// False outside 0001-01-01..9999-12-31.
inline bool Decode(double date, int& year, int& month, int& day) {
  kq::DecodeDate(date, year, month, day);
  return year != 0;
}

// "yyyymmdd" of a date inside the range.
inline kq::AnsiString YMD(double date) { return kq::FormatDateTime("yyyymmdd", date); }

// 1 Sunday .. 7 Saturday.
inline int WeekDay(double date) { return kq::DayOfWeek(date); }

} // namespace kqr::dates
