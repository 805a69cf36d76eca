/*
 * Checks date and time values held as a double: whole days counted from 1899-12-30, with the time
 * of day as the fraction. The tests cover encoding and decoding, month arithmetic, formatting by
 * pattern, and parsing dates in the order of the short date format. Formatting takes either a
 * settings object passed in or the formats shared by the whole process, so tests that change the
 * shared ones hold a ScopedFormatSettings that puts them back. Tests that depend on the clock or
 * the code page set them through the platform fixture.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <array>
#include <atomic>
#include <thread>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// 2024-01-17 09:05:07.045, a Wednesday.
const TDateTime kStamp = 45308.0 + (((9 * 60 + 5) * 60 + 7) * 1000 + 45) / 86400000.0;

// Fixes the separators and formats that the expected texts depend on. The other fields keep their
// defaults, and the test of month and day names relies on those being English.
TFormatSettings plainSettings() {
  TFormatSettings s;
  s.DateSeparator = '/';
  s.TimeSeparator = ':';
  s.DecimalSeparator = '.';
  s.ShortDateFormat = "YYYY/MM/DD";
  s.LongTimeFormat = "hh:nn:ss";
  return s;
}

// The serial is the number of days since 1899-12-30, negative before it. Weekdays run from 1 for
// Sunday to 7 for Saturday, so serial 0, a Saturday, has 7.
struct DateRow {
  int year, month, day;
  double serial;
  int dayOfWeek;
};

TEST(DateTime, EncodeDecodeAndDayOfWeek) {
  // The first and last rows are the two ends of the supported range.
  const DateRow rows[] = {
      {1, 1, 1, -693593, 2},      {1600, 3, 1, -109511, 4}, {1752, 12, 31, -53689, 1},
      {1899, 12, 30, 0, 7},       {1900, 3, 1, 61, 5},      {1970, 1, 1, 25569, 5},
      {2000, 2, 29, 36585, 3},    {2024, 1, 17, 45308, 4},  {9999, 12, 31, 2958465, 6},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.serial);
    // Starts at a value that no row expects, so a call that returns true without storing a result
    // is caught.
    TDateTime d = -1;
    ASSERT_TRUE(TryEncodeDate(r.year, r.month, r.day, d));
    EXPECT_EQ(d, r.serial);
    EXPECT_EQ(EncodeDate(r.year, r.month, r.day), r.serial);
    int y = 0, m = 0, dd = 0;
    DecodeDate(r.serial, y, m, dd);
    EXPECT_EQ(y, r.year);
    EXPECT_EQ(m, r.month);
    EXPECT_EQ(dd, r.day);
    EXPECT_EQ(DayOfWeek(r.serial), r.dayOfWeek);
  }
}

// Walks all 3652059 days and checks each against its predecessor, so an error at any month or year
// boundary shows, not just at sampled dates.
TEST(DateTime, EveryDayOfTheRangeRoundTrips) {
  // Day 0 is a made-up predecessor that lets 0001-01-01 pass as the next day.
  int prevYear = 1, prevMonth = 1, prevDay = 0;
  for (int serial = -693593; serial <= 2958465; ++serial) {
    int y = 0, m = 0, d = 0;
    DecodeDate(serial, y, m, d);
    // Each day follows the one before it in the calendar.
    const bool nextDay = y == prevYear && m == prevMonth && d == prevDay + 1;
    // Leans on DaysInAMonth for the length: after 2024-02-29 comes 03-01, while after 2023-02-28
    // it comes a day earlier. December cannot match here, as there is no month 13, and is left to
    // nextYear.
    const bool nextMonth = y == prevYear && m == prevMonth + 1 && d == 1 &&
                           prevDay == DaysInAMonth(prevYear, prevMonth);
    const bool nextYear = y == prevYear + 1 && m == 1 && d == 1 && prevMonth == 12 && prevDay == 31;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << serial;
    ASSERT_EQ(EncodeDate(y, m, d), serial);
    // The first day is left out because the day before it is out of range. DayOfWeek gives 0
    // there, which would lead to 0 % 7 + 1 = 1 and not to the 2 of that Monday.
    if (serial > -693593) {
      // The remainder wraps the week: Saturday 7 gives 7 % 7 + 1 = 1, Sunday.
      ASSERT_EQ(DayOfWeek(serial), DayOfWeek(serial - 1) % 7 + 1) << serial;
    }
    prevYear = y, prevMonth = m, prevDay = d;
  }
  EXPECT_EQ(prevYear, 9999);
}

TEST(DateTime, InvalidDatesAreRefused) {
  // Values just outside a limit are mixed with days that are missing from one month or year: 1900
  // divides by 100 but not by 400, so it has no 29 February.
  const int rows[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},   {10000, 1, 1}, {-1, 1, 1},
                         {2024, 0, 1},  {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}, {2024, 1, 32}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r[0] << "-" << r[1] << "-" << r[2]);
    // A refused date must leave the caller's variable as it was.
    TDateTime d = 123;
    EXPECT_FALSE(TryEncodeDate(r[0], r[1], r[2], d));
    EXPECT_EQ(d, 123);
    try {
      EncodeDate(r[0], r[1], r[2]);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  // A month outside 1 to 12 has length 0 and raises no exception, so callers have to expect a
  // zero.
  const int rows[][3] = {{1900, 2, 28}, {2000, 2, 29}, {2023, 2, 28}, {2024, 2, 29}, {2024, 1, 31},
                         {2024, 4, 30}, {2024, 12, 31}, {2024, 13, 0}, {2024, 0, 0}};
  for (const auto& r : rows) EXPECT_EQ(DaysInAMonth(r[0], r[1]), r[2]) << r[0] << "-" << r[1];
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(1600));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
}

TEST(DateTime, EncodeAndDecodeTime) {
  const int good[][4] = {{0, 0, 0, 0}, {9, 5, 7, 45}, {12, 0, 0, 0}, {23, 59, 59, 999}};
  for (const auto& r : good) {
    TDateTime t = -1;
    ASSERT_TRUE(TryEncodeTime(r[0], r[1], r[2], r[3], t));
    EXPECT_EQ(t, EncodeTime(r[0], r[1], r[2], r[3]));
    EXPECT_GE(t, 0);
    EXPECT_LT(t, 1);
    int h = -1, n = -1, s = -1, ms = -1;
    // A whole day is added to show that DecodeTime looks at the fraction alone. The large number
    // costs the fraction some low bits, and rounding to the millisecond makes up for that.
    DecodeTime(45308 + t, h, n, s, ms);
    EXPECT_EQ(h, r[0]);
    EXPECT_EQ(n, r[1]);
    EXPECT_EQ(s, r[2]);
    EXPECT_EQ(ms, r[3]);
  }
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  // Each row breaks one field, either one past its largest value or below zero.
  const int bad[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& r : bad) {
    TDateTime t = 7;
    EXPECT_FALSE(TryEncodeTime(r[0], r[1], r[2], r[3], t));
    EXPECT_EQ(t, 7);
    EXPECT_THROW(EncodeTime(r[0], r[1], r[2], r[3]), EConvertError);
  }
}

// The weekday is 0 where the value lies outside the date range.
struct DecodeRow {
  double value;
  const char* text; // yyyy-mm-dd hh:nn:ss.zzz
  int dayOfWeek;
};

// For negative values the fraction does not count backwards: -1.25 is day -1, 1899-12-29, and then
// 0.25 of a day forward, 06:00. It follows that -0.25 and 0.25 mean the same moment. Rounding
// comes first, so -1.9999999999 becomes -2 and lands on 1899-12-28 at midnight. Out of range the
// date is lost but the time is still decoded.
TEST(DateTime, NegativeAndRoundedValuesDecodeAsThePlatformDoes) {
  // The integer part is the day, the fraction's size the time; the value is
  // rounded to the millisecond before it is split.
  const DecodeRow rows[] = {
      {-1.25, "1899-12-29 06:00:00.000", 6},
      {-0.25, "1899-12-30 06:00:00.000", 7},
      {-0.75, "1899-12-30 18:00:00.000", 7},
      {-2.5, "1899-12-28 12:00:00.000", 5},
      {-1.9999999999, "1899-12-28 00:00:00.000", 5},
      {-693593.5, "0001-01-01 12:00:00.000", 2},
      {1.75, "1899-12-31 18:00:00.000", 1},
      {0.9999999999, "1899-12-31 00:00:00.000", 1},
      {45308.9999999999, "2024-01-18 00:00:00.000", 5},
      {2958465.999, "9999-12-31 23:58:33.600", 6},
      // Outside the date range the date is 0/0/0.
      {-693594, "0000-00-00 00:00:00.000", 0},
      {2958466.25, "0000-00-00 06:00:00.000", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", r.value, plainSettings()), r.text);
    EXPECT_EQ(DayOfWeek(r.value), r.dayOfWeek);
  }
  int y = -1, m = -1, d = -1, h = -1, n = -1, s = -1, ms = -1;
  // Calls the two decoders directly, since the rows above reach them at most through the
  // formatter.
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ((std::array{y, m, d, h, n, s, ms}), (std::array{1899, 12, 29, 6, 0, 0, 0}));
}

struct IncRow {
  double value;
  int months;
  const char* text;
};

// A day that the target month lacks becomes its last day: 2024-03-31 less 13 months is 2023-02-28.
// The clamp is not undone later, so adding a month and taking it off again need not return to the
// start.
TEST(DateTime, IncMonthKeepsTheTimeAndClampsTheDay) {
  const IncRow rows[] = {
      {45322.5, 1, "2024-02-29 12:00"},               // 2024-01-31 noon
      {EncodeDate(2024, 3, 31), -13, "2023-02-28 00:00"},
      {EncodeDate(2024, 2, 29), 12, "2025-02-28 00:00"},
      {EncodeDate(2023, 12, 15) + 0.75, 1, "2024-01-15 18:00"},
      {EncodeDate(2024, 1, 15), -1, "2023-12-15 00:00"},
      {EncodeDate(2024, 1, 31), 0, "2024-01-31 00:00"},
      {-1.25, 1, "1900-01-29 06:00"},
      {EncodeDate(1899, 10, 31) - 0.25, 1, "1899-11-30 06:00"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", IncMonth(r.value, r.months), plainSettings()),
              r.text);
  }
  // The day crosses zero here, from -1 to 30, so the sign of the fraction has to turn with it.
  // Plainly adding 31 days to -1.25 would give 29.75, which is the wrong day and 18:00 in place of
  // 06:00.
  EXPECT_EQ(IncMonth(-1.25, 1), 30.25);
  // Leaving the years 1 to 9999 in either direction raises the error of the date encoder's kind
  // and does not clamp.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
  EXPECT_THROW(IncMonth(EncodeDate(1, 1, 31), -1), EConvertError);
}

struct FormatRow {
  const char* format;
  const char* expected;
};

TEST(DateTime, FormatDateTimeTokens) {
  // The stamp has month 01 and minute 05, so the output shows how an mm was read. In
  // "YYYYMMDDHHMMSS" the first MM follows the day and gives 01, the second follows the hour and
  // gives 05. Letter case makes no difference to number tokens, and a quote that is not closed
  // runs to the end of the format.
  const FormatRow rows[] = {
      {"YYYYMMDDHHMMSS", "20240117090507"},
      {"HHNNSSZZZ", "090507045"},
      {"YYYY/MM/DD hh:nn:ss:zzz", "2024/01/17 09:05:07:045"},
      {"yyyymmddhhnnsszzz", "20240117090507045"},
      {"YYYYMM", "202401"},
      {"y|yy|yyy|yyyy", "24|24|2024|2024"},
      {"m|mm|d|dd|h|hh|n|nn|s|ss|z|zz|zzz", "1|01|17|17|9|09|5|05|7|07|45|045|045"},
      // m right after h is the minute, across literal text but not a blank
      // or another token.
      {"hh:mm", "09:05"},
      {"h:m", "9:5"},
      {"Hh:mM", "09:05"},
      {"hh'a'mm", "09a05"},
      {"hh\"x\"mm", "09x05"},
      {"hh-mm", "09-05"},
      {"hh mm", "09 01"},
      {"hhddmm", "091701"},
      {"hh:ss:mm", "09:07:01"},
      {"hh:mm:mm", "09:05:01"},
      {"mm hh mm", "01 09 01"},
      {"hhmmm", "0905"},
      {"'lit/:' \"q:/\"", "lit/: q:/"},
      {"''", ""},
      {"yyyy'open", "2024open"},
      {"c", "2024/01/17 09:05:07"},
      {"[yyyy]", "[2024]"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(FormatDateTime(r.format, kStamp, plainSettings()), r.expected) << r.format;
  // The year is padded to four digits, so year 1 reads 0001.
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd", EncodeDate(1, 2, 3), plainSettings()), "0001/02/03");
}

TEST(DateTime, ChangedSeparatorsShowInFormattedStamps) {
  // Installs the plain settings for the whole process and puts the earlier ones back at the end of
  // the scope, also when a check leaves the test early.
  ScopedFormatSettings restore(plainSettings());
  processFormatSettings().SetDateSeparator('-');
  processFormatSettings().SetTimeSeparator('.');
  // The '/' and ':' in a format stand for the current separators and are not copied, so the ':'
  // before zzz also turns into a dot.
  EXPECT_EQ(FormatDateTime("YYYY/MM/DD hh:nn:ss:zzz", kStamp), "2024-01-17 09.05.07.045");
  // Separators inside quotes are text.
  EXPECT_EQ(FormatDateTime("YYYY'/'MM", kStamp), "2024/01");
  EXPECT_EQ(DateToStr(kStamp), "2024-01-17");
  EXPECT_EQ(TimeToStr(kStamp), "09.05.07");
}

TEST(DateTime, DefaultDateTimeTextsFollowTheProcessFormats) {
  ScopedFormatSettings restore(plainSettings());
  processFormatSettings().SetShortDateFormat("d/m/yyyy");
  processFormatSettings().SetLongTimeFormat("h:nn:ss");
  // The default text is the short date, a blank and the long time, and the formats are looked up
  // on each call: the change of the date format below shows in the very next text.
  EXPECT_EQ(DateTimeToStr(kStamp), "17/1/2024 9:05:07");
  EXPECT_EQ(DateToStr(kStamp), "17/1/2024");
  EXPECT_EQ(TimeToStr(kStamp), "9:05:07");
  // The short date format is changed for the rest of the process this way.
  processFormatSettings().SetShortDateFormat("YYYY/MM/DD");
  EXPECT_EQ(processFormatSettings().ShortDateFormat(), "YYYY/MM/DD");
  EXPECT_EQ(DateTimeToStr(kStamp), "2024/01/17 9:05:07");
}

TEST(DateTime, TheDefaultTextLeavesOutAMidnightTime) {
  ScopedFormatSettings restore(plainSettings());
  processFormatSettings().SetLongTimeFormat("h:nn:ss");
  struct Row {
    TDateTime value;
    const char* text;
  };
  // One millisecond as a fraction of a day, for placing values just beside midnight.
  const double ms = 1.0 / MSecsPerDay;
  // The time is left out when hour, minute and second are all zero after rounding. So 5 ms past
  // midnight shows just the date, one second past shows 0:00:01, and 0.4 ms before midnight
  // already counts as the next day.
  const Row rows[] = {
      {45308, "2024/01/17"},
      {45308 + 5 * ms, "2024/01/17"},  // milliseconds are not shown, so not counted
      {45308 + 1000 * ms, "2024/01/17 0:00:01"},
      {45308.5, "2024/01/17 12:00:00"},
      {45309 - 0.4 * ms, "2024/01/18"},  // rounds to the next midnight
      {0, "1899/12/30"},
      {0.25, "1899/12/30 6:00:00"},
      {-1.25, "1899/12/29 6:00:00"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(DateTimeToStr(r.value), r.text);
    // The "c" token and an empty format both have to give the same text as DateTimeToStr.
    EXPECT_EQ(FormatDateTime("c", r.value), r.text);
    EXPECT_EQ(FormatDateTime("", r.value), r.text);
  }
  // Inside a longer format the blank goes with the time.
  EXPECT_EQ(FormatDateTime("[c]", 45308), "[2024/01/17]");
  EXPECT_EQ(FormatDateTime("[c]", 45308.5), "[2024/01/17 12:00:00]");
}

TEST(DateTime, NamesAndTheTwelveHourClock) {
  // Unusual words for morning and evening show which tokens use the settings: ampm does, while
  // am/pm and a/p copy letters from the format itself.
  TFormatSettings settings = plainSettings();
  settings.TimeAMString = "morning";
  settings.TimePMString = "evening";
  const TDateTime evening = 45308 + 18.5 / 24;   // Wednesday 18:30
  const TDateTime midnight = 45310 + 5.0 / 1440;  // Friday 00:05
  struct Row {
    const char* format;
    TDateTime value;
    const char* expected;
  };
  // An am/pm token switches the hour to the twelve-hour clock, so an hour written before it
  // depends on looking ahead: 18:30 gives 6 with the token and 18 without. Hour 0 becomes 12, as
  // in "12:05 morning". Inside quotes the letters are plain text and switch nothing.
  const Row rows[] = {
      {"mmm|mmmm|MMMMM|ddd|dddd|DDDD", kStamp, "Jan|January|January|Wed|Wednesday|Wednesday"},
      {"ddddd|dddddd", kStamp, "2024/01/17|2024/01/17"},
      {"d mmm yyyy", 45627, "1 Dec 2024"},
      {"dddd", 45627, "Sunday"},
      {"dddd", 45633, "Saturday"},
      {"h:nn am/pm", evening, "6:30 pm"},
      {"h:nn AM/PM", kStamp, "9:05 AM"},
      {"h:nn Am/pM", evening, "6:30 pM"},  // the letters as written
      {"hh:nn a/p", evening, "06:30 p"},
      {"hh:nn A/P", kStamp, "09:05 A"},
      {"h:nn ampm", evening, "6:30 evening"},
      {"h:nn AMPM", midnight, "12:05 morning"},
      {"h:nn", evening, "18:30"},
      {"h \"x\" am/pm", evening, "6 x pm"},  // quotes are skipped looking ahead
      {"am/pm h", evening, "pm 6"},           // an am/pm before the hour counts
      {"h a am/pm", evening, "18 a pm"},      // only the next 'a' is looked at
      {"h 'am/pm'", evening, "18 am/pm"},
      {"h:nn am/pm hh", midnight, "12:05 am 12"},
      {"hh am/pm mm", kStamp, "09 am 01"},     // a month after am/pm
      {"h a", evening, "18 a"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(FormatDateTime(r.format, r.value, settings), r.expected) << r.format;
  // A 'ddddd' inside the short date format ends there.
  settings.ShortDateFormat = "yyyy ddddd";
  // The inner token yields nothing and ends the text after "2024 ". Expanding it again would never
  // come to an end, because the format contains itself.
  EXPECT_EQ(FormatDateTime("ddddd", kStamp, settings), "2024 ");
  // Outside the date range there are no names.
  EXPECT_EQ(FormatDateTime("[mmm|dddd]", 1e7, settings), "[|]");
}

TEST(DateTime, ScopedFormatSettingsRestore) {
  const TFormatSettings before = processFormatSettings().Snapshot();
  {
    ScopedFormatSettings restore;
    // Picks a separator that differs from the present one, so that the check inside the block
    // cannot fail by coincidence.
    processFormatSettings().SetDateSeparator(before.DateSeparator == '-' ? '.' : '-');
    processFormatSettings().SetShortDateFormat("dd.mm.yy");
    EXPECT_NE(processFormatSettings().DateSeparator(), before.DateSeparator);
  }
  // The inner block has ended here, and with it the object that restores the settings.
  EXPECT_EQ(processFormatSettings().DateSeparator(), before.DateSeparator);
  EXPECT_EQ(processFormatSettings().ShortDateFormat(), before.ShortDateFormat);
}

TEST(DateTime, DoubleByteCharactersAreNeverTokens) {
  test::PlatformFixture fixture;
  // 0x81 0x64 is one character in code page 936; its trail byte is a 'd'.
  const std::string format = "yyyy\x81\x64mm";
  fixture.setCodePage(936);
  // With 936 the two bytes are copied as a pair and mm after them is the month. The expected text
  // is split so that "01" is not taken into the hex escape.
  EXPECT_EQ(FormatDateTime(format, kStamp, plainSettings()), "2024\x81\x64" "01");
  fixture.setCodePage(1252);
  // With 1252 the same bytes are two characters: 0x81 is copied, and the 'd' becomes the day, 17,
  // in front of the month, 01.
  EXPECT_EQ(FormatDateTime(format, kStamp, plainSettings()), "2024\x81" "1701");
}

// The text is parsed with this format and separator; the year decides which branch of the loop a
// row takes.
struct ParseRow {
  const char* shortDateFormat;
  char separator;
  const char* text;
  int year, month, day; // 0 = refused
};

TEST(DateTime, StrToDateReadsInTheShortDateOrder) {
  test::PlatformFixture fixture;
  // The window of a hundred years starts 50 years before the current one, so with 2024 the year 74
  // means 1974 and 73 means 2073. The fixed clock also supplies the year for texts with two
  // numbers.
  fixture.setClock(EncodeDate(2024, 6, 1)); // two-digit years fall in 1974..2073
  // The order of the y, m and d letters in the format decides which number is which, and letters
  // inside quotes do not count. Under d/m/yyyy the text "2024/1/17" would have day 2024 and is
  // refused. One separator may follow three numbers, but not two. Blanks are allowed around
  // numbers and separators but cannot stand in for a separator.
  const ParseRow rows[] = {
      {"YYYY/MM/DD", '/', "2024/01/17", 2024, 1, 17},
      {"YYYY/MM/DD", '/', " 2024/1/7 ", 2024, 1, 7},
      {"YYYY/MM/DD", '/', "2024/ 1/7", 2024, 1, 7},
      {"YYYY/MM/DD", '/', "2024/01/17/", 2024, 1, 17},
      // Blanks around the separators too.
      {"YYYY/MM/DD", '/', "2024 / 1 / 7", 2024, 1, 7},
      {"YYYY/MM/DD", '/', " 2024 /1\t/7 / ", 2024, 1, 7},
      // Two numbers: month and day (day first when the format has it so) in
      // the current year.
      {"YYYY/MM/DD", '/', "1/7", 2024, 1, 7},
      {"mm/dd/yy", '/', "1/17", 2024, 1, 17},
      {"d/m/yyyy", '/', "17/1", 2024, 1, 17},
      {"d/m/yyyy", '/', " 29 / 2 ", 2024, 2, 29},
      {"mm/dd/yy", '/', "17/1", 0, 0, 0},
      {"YYYY/MM/DD", '/', "1/7/", 0, 0, 0},
      {"YYYY/MM/DD", '/', "1 7", 0, 0, 0},
      {"YYYY/MM/DD", '/', "/1/7", 0, 0, 0},
      {"YYYY/MM/DD", '/', "0001/01/01", 1, 1, 1},
      {"YYYY/MM/DD", '-', "2024-01-17", 2024, 1, 17},
      {"d/m/yyyy", '/', "17/1/2024", 2024, 1, 17},
      {"mm/dd/yy", '/', "1/17/2024", 2024, 1, 17},
      {"mm/dd/yy", '/', "1/17/24", 2024, 1, 17},
      {"mm/dd/yy", '/', "1/17/74", 1974, 1, 17},
      {"mm/dd/yy", '/', "1/17/73", 2073, 1, 17},
      {"'day' dd/mm/yyyy", '/', "17/01/2024", 2024, 1, 17},
      {"YYYY/MM/DD", '/', "2024/02/30", 0, 0, 0},
      {"YYYY/MM/DD", '/', "2024-01-17", 0, 0, 0},
      {"YYYY/MM/DD", '/', "2024/01/17 10:00", 0, 0, 0},
      {"YYYY/MM/DD", '/', "2024//17", 0, 0, 0},
      {"YYYY/MM/DD", '/', "+2024/1/1", 0, 0, 0},
      {"YYYY/MM/DD", '/', "2024/1", 0, 0, 0},
      {"YYYY/MM/DD", '/', "99999/1/1", 0, 0, 0},
      {"YYYY/MM/DD", '/', "", 0, 0, 0},
      {"d/m/yyyy", '/', "2024/1/17", 0, 0, 0},
  };
  ScopedFormatSettings restore(plainSettings());
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.shortDateFormat << " [" << r.text << "]");
    processFormatSettings().SetShortDateFormat(r.shortDateFormat);
    processFormatSettings().SetDateSeparator(r.separator);
    TDateTime d = -5;
    if (r.year == 0) {
      EXPECT_FALSE(TryStrToDate(r.text, d));
      try {
        StrToDate(r.text);
        ADD_FAILURE() << "no exception";
      } catch (const EConvertError& e) {
        // The message quotes the text as it was given.
        EXPECT_EQ(e.Message(), "'" + std::string(r.text) + "' is not a valid date");
      }
    } else {
      ASSERT_TRUE(TryStrToDate(r.text, d));
      EXPECT_EQ(d, EncodeDate(r.year, r.month, r.day));
      EXPECT_EQ(StrToDate(r.text), d);
    }
  }
}

// The year is written with four digits, so year 1 comes back from "0001" as year 1 and is not
// moved into the two-digit window.
TEST(DateTime, ShortDateTextsReadBack) {
  ScopedFormatSettings restore(plainSettings());
  processFormatSettings().SetDateSeparator('.');
  for (const char* format : {"YYYY/MM/DD", "d/m/yyyy", "m/d/yyyy"}) {
    processFormatSettings().SetShortDateFormat(format);
    for (TDateTime d : {-693593.0, -53689.0, 0.0, 45308.0, 2958465.0}) {
      // Noon lies away from zero on both sides: for day -53689 it is -53689.5. Adding 0.5 to a
      // negative day would give the day after it, and the text read back would not match.
      const TDateTime noon = d < 0 ? d - 0.5 : d + 0.5;
      EXPECT_EQ(StrToDate(DateToStr(noon)), d) << format << " " << DateToStr(noon);
    }
  }
}

TEST(DateTime, ClockSeam) {
  test::PlatformFixture fixture;
  fixture.setClock(kStamp);
  EXPECT_EQ(Now(), kStamp);
  EXPECT_EQ(Date(), 45308);
  // Compared as text, because the fraction left after taking off the day can differ from the exact
  // one in its last bits; formatting rounds to the millisecond.
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", Time(), plainSettings()), "09:05:07.045");
  EXPECT_LT(Time(), 1);
}

// An independent reading of the local time from the C library. tm counts years from 1900 and
// months from 0, and a leap second, 60, is lowered to 59 because EncodeTime refuses it.
// Milliseconds are dropped.
TDateTime localNow() {
  time_t t = time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0);
}

TEST(DateTime, WithoutASetClockNowIsTheLocalTime) {
  test::PlatformFixture fixture;
  const TDateTime before = localNow();
  const TDateTime now = Now();
  const TDateTime after = localNow();
  const double second = 1.0 / SecsPerDay;
  EXPECT_GE(now, before - second);
  // localNow cuts off the milliseconds, so now can lie almost a second past after even when all is
  // well; the bound is wider than that.
  EXPECT_LE(now, after + 2 * second);
}

TEST(DateTime, LocaleDateSeparatorComesFromTheSettings) {
  test::PlatformFixture fixture;
  fixture.settings().localeDateSeparator = ".";
  EXPECT_EQ(LocaleDateSeparator(), ".");
  fixture.settings().localeDateSeparator = "";
  // An empty setting falls back to the slash, so callers do not get an empty separator.
  EXPECT_EQ(LocaleDateSeparator(), "/");
}

TEST(DateTime, ReadersSeeOneConsistentSetOfFormats) {
  ScopedFormatSettings restore(plainSettings());
  // The two sets differ in both separator and order, so each has its own text for the same day. A
  // reader that caught one field from each would print 2024-01-17 or 17/01/2024.
  TFormatSettings a = plainSettings();
  TFormatSettings b = plainSettings();
  b.DateSeparator = '-';
  b.ShortDateFormat = "dd/mm/yyyy";
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // Assign replaces the whole set in one call; setting the fields one by one would let a reader
    // in between them.
    for (int i = 0; i < 20000; ++i) processFormatSettings().Assign(i % 2 ? a : b);
    stop = true;
  });
  int mixed = 0;
  int reads = 0;
  // Reads for as long as the writer runs and at least 1000 times, so the test still reads if the
  // writer is done early. A read before the first Assign is fine too, as the plain settings give
  // the first of the two texts.
  while (!stop || reads < 1000) {
    const AnsiString text = DateToStr(45308);
    if (text != "2024/01/17" && text != "17-01-2024") ++mixed;
    ++reads;
  }
  // The join has to come before the end of the scope: destroying a thread that is still joinable
  // ends the program, and the writer uses the local variables.
  writer.join();
  EXPECT_EQ(mixed, 0);
}

} // namespace
} // namespace kq
