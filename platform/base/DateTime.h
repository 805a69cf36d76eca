#pragma once
// Dates and times as the platform keeps them. A TDateTime counts days since
// 1899-12-30 with the time of day as the fraction. For a negative value the
// integer part is the day and the fraction's absolute value the time, so
// -1.25 is 1899-12-29 06:00. Years run from 1 to 9999 (proleptic Gregorian).
#include <array>
#include <mutex>
#include <string_view>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = HoursPerDay * 60;
inline constexpr int SecsPerDay = MinsPerDay * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;
// Days from 0001-01-01 (day 1) to 1899-12-30 (TDateTime 0).
inline constexpr int DateDelta = 693594;
inline constexpr TDateTime MinDateTime = -693593.0; // 0001-01-01
inline constexpr TDateTime MaxDateTime = 2958465.0; // 9999-12-31

KQ_API bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1 to 12.
KQ_API int DaysInAMonth(int year, int month);

// Year 1-9999, month 1-12, an existing day. EncodeDate raises EConvertError.
KQ_API bool TryEncodeDate(int year, int month, int day, TDateTime& date);
KQ_API TDateTime EncodeDate(int year, int month, int day);
// Hour 0-23, minute and second 0-59, millisecond 0-999.
KQ_API bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
KQ_API TDateTime EncodeTime(int hour, int min, int sec, int msec);
// The value is rounded to the millisecond first, so 0.9999999999 is the next
// day at 00:00:00.000. A value outside 0001-01-01..9999-12-31 decodes to
// 0/0/0 (the time is still decoded).
KQ_API void DecodeDate(TDateTime date, int& year, int& month, int& day);
KQ_API void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec);
// 1 = Sunday .. 7 = Saturday; 0 outside the date range.
KQ_API int DayOfWeek(TDateTime date);
// Moves by whole months, lowering the day to the target month's last day;
// the time of day is kept. Raises EConvertError outside the date range.
KQ_API TDateTime IncMonth(TDateTime date, int months = 1);

// The clock: PlatformSettings::clock when set, else the system's local time.
KQ_API TDateTime Now();
KQ_API TDateTime Date();
KQ_API TDateTime Time();

// The separators are single bytes, as the platform's are. The names are
// the English ones: plain ASCII reads the same in every ANSI code page.
struct KQ_API TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  AnsiString ShortDateFormat = "yyyy/m/d";
  AnsiString LongTimeFormat = "h:nn:ss";
  // Format's %m: CurrencyFormat 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $";
  // NegCurrFormat 0 to 15 as the platform numbers them, from 0 "($1)".
  AnsiString CurrencyString = "$";
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;
  std::array<AnsiString, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<AnsiString, 12> LongMonthNames = {"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
  // Sunday first.
  std::array<AnsiString, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<AnsiString, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
  AnsiString TimeAMString = "AM";
  AnsiString TimePMString = "PM";
};

// The process-wide format settings. The system changes them for good in the
// middle of a session while other threads format, so every read takes one
// consistent snapshot.
class KQ_API ProcessFormatSettings {
public:
  TFormatSettings Snapshot() const;
  void Assign(const TFormatSettings& settings);
  char DateSeparator() const;
  char TimeSeparator() const;
  char DecimalSeparator() const;
  AnsiString ShortDateFormat() const;
  AnsiString LongTimeFormat() const;
  void SetDateSeparator(char separator);
  void SetTimeSeparator(char separator);
  void SetDecimalSeparator(char separator);
  void SetShortDateFormat(std::string_view format);
  void SetLongTimeFormat(std::string_view format);

private:
  mutable std::mutex mutex_;
  TFormatSettings values_;
};

KQ_API ProcessFormatSettings& processFormatSettings();

// Restores the process format settings on scope exit (tests, hosts).
class KQ_API ScopedFormatSettings {
public:
  ScopedFormatSettings();
  explicit ScopedFormatSettings(const TFormatSettings& replacement);
  ~ScopedFormatSettings();
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
  TFormatSettings saved_;
};

// The user locale's date separator (PlatformSettings::localeDateSeparator),
// "/" when it is empty.
KQ_API AnsiString LocaleDateSeparator();

// Tokens, without regard to case: y/yy (two-digit year), yyy.. (four
// digits), m/mm (month; minutes right after an h token, where literal text
// other than blanks may lie between), mmm (ShortMonthNames), mmmm..
// (LongMonthNames), d/dd, ddd (ShortDayNames), dddd (LongDayNames), ddddd..
// (ShortDateFormat), h/hh, n/nn, s/ss, z (milliseconds), zz.. (three
// digits), c (ShortDateFormat, then " " and LongTimeFormat unless the time
// is exactly midnight to the second), am/pm and a/p (the letters as the
// format writes them) and ampm (TimeAMString or TimePMString). An h runs on
// the 12-hour clock when an am/pm token came before it or is the next 'a'
// outside quotes before another h. One letter is unpadded, more give two
// digits. "/" and ":" are the date and time separators; text in '...' or
// "..." is copied as it stands, as is every other byte (a double-byte
// character is never read as a token). An empty format is "c".
KQ_API AnsiString FormatDateTime(std::string_view format, TDateTime value);
KQ_API AnsiString FormatDateTime(std::string_view format, TDateTime value,
                                 const TFormatSettings& settings);
// As the "c" format: the time is left out at midnight.
KQ_API AnsiString DateTimeToStr(TDateTime value);
KQ_API AnsiString DateToStr(TDateTime value);
KQ_API AnsiString TimeToStr(TDateTime value);
// Reads day, month and year in the order ShortDateFormat gives them,
// separated by DateSeparator (blanks around the numbers and the separators
// allowed). A year of one or two digits is taken within 50 years of the
// current year; a date of two numbers (month and day, or day and month when
// the format puts the day first) is in the current year.
// StrToDate raises EConvertError.
KQ_API bool TryStrToDate(std::string_view text, TDateTime& date);
KQ_API TDateTime StrToDate(std::string_view text);

} // namespace kq
