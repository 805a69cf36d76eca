/*
 * Checks the date texts of LibStrs with tables of input and expected output. One group writes
 * dates in a layout chosen by TDateType and reads them back; the other works on plain eight-digit
 * year-month-day text. Dates travel as doubles that hold whole days, with the time of day in the
 * fraction. A parser answers 0 for text it refuses, and a formatter answers empty text for a date
 * it cannot write. The typed parser is lenient and the eight-digit one strict, so the two must not
 * be swapped for each other.
 */
#include <gtest/gtest.h>

#include "runtime/LibStrs.h"
#include "tests/runtime/RuntimeTestSupport.h"

namespace kqr {
namespace {

using test::ymd;

// dt_YYMMDD and dt_YYYMMDD count years from 1911: 2024 - 1911 = 113 and 2010 - 1911 = 99. The
// first pads to two digits and the second to three, hence "099", while the other layouts pad the
// year to four. The fraction of the date is ignored. A date of 0, one far out of range such as
// 1e9, and a type with no layout all give empty text.
TEST(LibStrsDates, FormatDateByType) {
  struct Row {
    TDateType type;
    AnsiString sep;
    double date;
    AnsiString expected;
  };
  const Row rows[] = {
      {dt_YYYYMMDD, "/", ymd(2024, 3, 5), "2024/03/05"},
      {dt_MMDDYYYY, "/", ymd(2024, 3, 5), "03/05/2024"},
      {dt_DDMMYYYY, "/", ymd(2024, 3, 5), "05/03/2024"},
      {dt_YYMMDD, "/", ymd(2024, 3, 5), "113/03/05"},   // a larger number prints in full
      {dt_YYYMMDD, "/", ymd(2010, 3, 5), "099/03/05"},
      {dt_YYMMDD, "/", ymd(1999, 12, 31), "88/12/31"},
      {dt_YYYYMMDD, "-/", ymd(2024, 3, 5), "2024-03-05"}, // only the first character
      {dt_YYYYMMDD, "", ymd(2024, 3, 5), "20240305"},
      {dt_YYYYMMDD, "/", ymd(5, 1, 2), "0005/01/02"},
      {dt_YYYYMMDD, "/", ymd(2024, 3, 5) + 0.75, "2024/03/05"},
      {dt_YYYYMMDD, "/", 0, ""},
      {dt_NoneCare, "/", ymd(2024, 3, 5), ""},
      {static_cast<TDateType>(6), "/", ymd(2024, 3, 5), ""},
      {dt_YYYYMMDD, "/", 1e9, ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(FormatDateByType(r.type, r.sep, r.date), r.expected) << int(r.type) << " " << r.expected;
}

// The day is dropped and the order of year and month follows the type, so dt_MMDDYYYY and
// dt_DDMMYYYY give the same text. Padding of the short years matches FormatDateByType: 1990 - 1911
// = 79 becomes "79" or "079".
TEST(LibStrsDates, FormatYearMonthByType) {
  const std::tuple<TDateType, double, AnsiString> rows[] = {
      {dt_YYYYMMDD, ymd(2024, 3, 5), "2024/03"}, {dt_MMDDYYYY, ymd(2024, 3, 5), "03/2024"},
      {dt_DDMMYYYY, ymd(2024, 3, 5), "03/2024"}, {dt_YYMMDD, ymd(2024, 3, 5), "113/03"},
      {dt_YYYMMDD, ymd(1990, 3, 5), "079/03"},   {dt_YYMMDD, ymd(1990, 3, 5), "79/03"},
      {dt_NoneCare, ymd(2024, 3, 5), ""},        {dt_YYYYMMDD, 0, ""},
  };
  for (const auto& [type, date, expected] : rows)
    EXPECT_EQ(FormatYearMonthByType(type, "/", date), expected) << int(type);
}

// A day beyond the month's end is carried on: 70 January 2023 is 70 - 31 = 39 February, and 39 -
// 28 gives 11 March. A month beyond 12 is refused instead of carried. Blanks around the parts are
// ignored.
TEST(LibStrsDates, StrToDateByType) {
  struct Row {
    AnsiString text;
    TDateType type;
    AnsiString sep;
    double expected;
  };
  // An expected 0 means the text was refused; it can't be mistaken for a parsed date in these
  // rows.
  const Row rows[] = {
      {"2023/02/30", dt_YYYYMMDD, "/", ymd(2023, 3, 2)},   // the day rolls over
      {"2023/01/70", dt_YYYYMMDD, "/", ymd(2023, 3, 11)},
      {"2023/13/01", dt_YYYYMMDD, "/", 0},
      {"2023/02", dt_YYYYMMDD, "/", 0},
      {"0/1/1", dt_YYYYMMDD, "/", 0},
      {"113/1/1", dt_YYMMDD, "/", ymd(2024, 1, 1)},
      {"113/1/1", dt_YYYMMDD, "/", ymd(2024, 1, 1)},
      {"03/05/2024", dt_MMDDYYYY, "/", ymd(2024, 3, 5)},
      {"05/03/2024", dt_DDMMYYYY, "/", ymd(2024, 3, 5)},
      {" 2024 / 3 / 5 ", dt_YYYYMMDD, "/", ymd(2024, 3, 5)},
      {"2024/3/5/junk", dt_YYYYMMDD, "/", ymd(2024, 3, 5)},  // behind the third separator
      {"2024/x/5", dt_YYYYMMDD, "/", 0},
      {"2024/-3/5", dt_YYYYMMDD, "/", 0},
      {"   ", dt_YYYYMMDD, "/", 0},
      {"2024/3/5", dt_NoneCare, "/", 0},
      {"2024/3/5", static_cast<TDateType>(6), "/", 0},
      {"10000/1/1", dt_YYYYMMDD, "/", 0},
      {"2024--3--5", dt_YYYYMMDD, "--", ymd(2024, 3, 5)},    // the whole separator
      {"2024-3-5", dt_YYYYMMDD, "-/", 0},
      // The parts are 16-bit: 65541 keeps its low bits, 5; 32768 turns negative.
      {"2024/1/65541", dt_YYYYMMDD, "/", ymd(2024, 1, 5)},
      {"2024/1/32768", dt_YYYYMMDD, "/", 0},
      {"2024/65537/1", dt_YYYYMMDD, "/", ymd(2024, 1, 1)},
  };
  for (const auto& r : rows)
    EXPECT_EQ(StrToDateByType(r.text, r.type, r.sep), r.expected) << r.text << " type " << int(r.type);
}

// A separator longer than one character therefore does not survive a round trip, and a caller who
// reads the text back has to pass the first character alone.
TEST(LibStrsDates, SeparatorMismatchBetweenFormatAndParse) {
  // Formatting joins with the first character, parsing cuts at the whole text.
  const AnsiString text = FormatDateByType(dt_YYYYMMDD, "-/", ymd(2024, 3, 5));
  EXPECT_EQ(text, "2024-03-05");
  EXPECT_EQ(StrToDateByType(text, dt_YYYYMMDD, "-/"), 0);
  EXPECT_EQ(StrToDateByType(text, dt_YYYYMMDD, "-"), ymd(2024, 3, 5));
}

// Covers types 1 to 5 in steps of 97 years, which mixes leap and common years without walking
// through each date.
TEST(LibStrsDates, TypedDatesRoundTrip) {
  for (int type = 1; type <= 5; ++type) {
    const TDateType t = static_cast<TDateType>(type);
    // Types 4 and 5 count from 1911, so 1912 is their year 1 and the first one the parser accepts.
    const int firstYear = type >= 4 ? 1912 : 1;
    for (int year = firstYear; year <= 9999; year += 97) {
      for (int month : {1, 2, 7, 12}) {
        // February gets its last day, so leap days are covered; in the other months (year % 28) +
        // 1 varies the day between 1 and 28, which exists in any month.
        const double date = ymd(year, month, month == 2 ? DaysInMonth(year, 2) : (year % 28) + 1);
        const AnsiString text = FormatDateByType(t, "/", date);
        // Whole days are exact in a double, so plain equality is enough here. ASSERT leaves the
        // test at the first mismatch instead of reporting it for many dates.
        ASSERT_EQ(StrToDateByType(text, t, "/"), date) << "type " << type << " " << text;
      }
    }
    // The step of 97 years does not have to land on 9999, so the upper end gets its own check. For
    // types 4 and 5 its year is written as 9999 - 1911 = 8088.
    const double last = ymd(9999, 12, 31);
    EXPECT_EQ(StrToDateByType(FormatDateByType(t, "/", last), t, "/"), last) << type;
  }
  // Before 1912 the years of types 4 and 5 are not above 0: refused.
  for (TDateType t : {dt_YYMMDD, dt_YYYMMDD}) {
    // 1911 gives year 0 and 1900 gives year -11. Formatting still writes them, so text that is not
    // empty is no proof that it can be read back.
    for (double date : {ymd(1911, 6, 1), ymd(1900, 1, 1)}) {
      const AnsiString text = FormatDateByType(t, "/", date);
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(StrToDateByType(text, t, "/"), 0) << text;
    }
  }
  EXPECT_EQ(FormatDateByType(dt_YYMMDD, "/", ymd(1911, 6, 1)), "00/06/01");
  EXPECT_EQ(FormatDateByType(dt_YYMMDD, "/", ymd(1900, 1, 1)), "-11/01/01");
  // Type 0 has no text and parses to nothing.
  EXPECT_EQ(FormatDateByType(dt_NoneCare, "/", ymd(2024, 1, 1)), "");
  EXPECT_EQ(StrToDateByType("2024/01/01", dt_NoneCare, "/"), 0);
}

// Exactly eight digits that name a real date are needed. 29 February 2023 gives 0 here, where
// StrToDateByType would carry the surplus day into March. Years before 1753 are accepted, down to
// year 1.
TEST(LibStrsDates, YMDStrToDate) {
  const std::pair<AnsiString, double> rows[] = {
      {"20240305", ymd(2024, 3, 5)}, {"20230229", 0}, {"20240229", ymd(2024, 2, 29)},
      {"2024035", 0},                {"202403051", 0}, {"", 0},
      {"00000101", 0},               {"20240005", 0},  {"20240300", 0},
      {"2024+3+5", 0},               {"2024 3 5", 0},  {"abcdefgh", 0},
      {"17521231", ymd(1752, 12, 31)}, {"00010101", ymd(1, 1, 1)},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(YMDStrToDate(text), expected) << text;
}

// Empty text counts as valid although YMDStrToDate turns it into 0, so a caller who needs a date
// must test for empty text separately.
TEST(LibStrsDates, IsValidYMDStrInBothGenerations) {
  const std::pair<AnsiString, bool> rows[] = {
      {"", true},           {"20240305", true},  {"99991231", true},  {"17530101", true},
      {"20230229", false},  {"20240229", true},  {"20241301", false}, {"00000101", false},
      // Exactly eight digits: the part reads alone would let these pass.
      {"202403123", false}, {"2024035", false},  {"2024+3+5", false}, {" 2024030", false},
  };
  for (const auto& [text, valid] : rows) EXPECT_EQ(IsValidYMDStr(text), valid) << text;
}

// The current generation also refuses dates before 1 January 1753; the other one accepts them from
// year 1 on. Year 0 fails in both.
TEST(LibStrsDates, IsValidYMDStrRangeTestOnlyInTheCurrentGeneration) {
  EXPECT_EQ(IsValidYMDStr("17521231"), !kIsCurrentGeneration);
  EXPECT_EQ(IsValidYMDStr("16000101"), !kIsCurrentGeneration);
  EXPECT_EQ(IsValidYMDStr("00010101"), !kIsCurrentGeneration);
  EXPECT_FALSE(IsValidYMDStr("00000101"));
}

// The unit is a single letter D, M or Y in either case. Anything that can't be computed gives
// empty text: an unknown unit, an unreadable date, or a result outside years 1 to 9999.
TEST(LibStrsDates, DateAddStr) {
  struct Row {
    // A Variant because its type decides: eight-digit text and a date Variant are accepted, while
    // a plain double or the integer 20240305 is not.
    Variant date;
    AnsiString unit;
    int n;
    AnsiString expected;
  };
  // Month and year steps keep the day when the target month has it and otherwise lower it: 31
  // January 2024 plus one month is 29 February, but 31 December plus one month stays on the 31st.
  const Row rows[] = {
      {Variant("20240131"), "M", 1, "20240229"},
      {Variant("20230131"), "m", 1, "20230228"},
      {Variant("20240315"), "M", -3, "20231215"},
      {Variant("20241231"), "M", 1, "20250131"},
      {Variant("20240115"), "M", -1, "20231215"},
      {Variant("20240115"), "M", -12, "20230115"},
      {Variant("20241231"), "D", 1, "20250101"},
      {Variant("20240301"), "d", -1, "20240229"},
      {Variant(u"20240301"), "D", 0, "20240301"},
      {kq::VarFromDateTime(ymd(2024, 3, 5) + 0.5), "D", 1, "20240306"},
      {Variant("20240229"), "Y", 1, "20250228"},  // lowered to the month's end
      {Variant("20240229"), "y", 4, "20280229"},
      {Variant("20240305"), "Y", -24, "20000305"},
      {Variant("99991231"), "D", 1, ""},
      {Variant("99991201"), "M", 1, ""},
      {Variant("99990101"), "Y", 1, ""},
      {Variant("00010101"), "Y", -1, ""},
      {Variant("00010101"), "M", -1, ""},
      {Variant("00010101"), "D", -1, ""},
      {Variant("20240305"), "W", 1, ""},
      {Variant("20240305"), "", 1, ""},
      {Variant("20240305"), "MM", 1, ""},
      {Variant("2024035"), "D", 1, ""},
      {Variant(""), "D", 1, ""},
      {Variant(ymd(2024, 3, 5)), "D", 1, ""},  // a double is not a date
      {Variant(20240305), "D", 1, ""},
      {Variant(), "D", 1, ""},
      {kq::VarFromDateTime(0), "D", 1, ""},
  };
  for (const auto& r : rows) {
    AnsiString got = DateAddStr(r.date, r.unit, r.n);
    EXPECT_EQ(got, r.expected) << r.date << " " << r.unit << " " << r.n;
    // Results must pass the validity check as well. A new row with a result before 1753 would fail
    // here in the current generation, even if DateAddStr were right.
    EXPECT_TRUE(got.empty() || IsValidYMDStr(got)) << got;
  }
}

} // namespace
} // namespace kqr
