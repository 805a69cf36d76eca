/*
 * Checks the scheduling rules of LibStrs: the next run date for a repeat pattern, a date moved
 * relative to a base date, and the rewriting of a request's option values by such rules. Small
 * builders put together the nested Variant arrays and the separated texts these functions read, so
 * the layout of the input is visible in one place. CalcNextRunDate takes a pattern array, while
 * CalcRelativeDate takes its rule as separate texts, and ApplyRelativeDates finds similar rules
 * inside field lists. How failure shows differs between them: empty text, a conversion error, or
 * an empty string in place of the whole array.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/base/Exceptions.h"
#include "runtime/LibStrs.h"
#include "tests/runtime/RuntimeTestSupport.h"

namespace kqr {
namespace {

using kq::VarArrayOf;

// A string, so that it can be joined with literals when the entries below are built.
const AnsiString F(1, kFieldSep);

// The first element of a pattern selects its kind: 0 days, 1 weeks, 2 months, 3 hours. Counts are
// passed as text so that rows can also hand over "x" or the ends of int.
Variant everyDays(const char* n) { return VarArrayOf({Variant(0), Variant(n)}); }
Variant everyWeeks(const char* n, int weekday) {
  return VarArrayOf({Variant(1), VarArrayOf({Variant(n), Variant(weekday)})});
}
// Within the monthly kind a second selector follows: 0 for a fixed day, 1 for a weekday.
Variant monthDay(const char* n, const char* day) {
  return VarArrayOf({Variant(2), VarArrayOf({Variant(0), Variant(n), Variant(day)})});
}
// The occurrence counts from 0, so 0 to 3 mean the first to the fourth such weekday, and 4 means
// the last one, whether the month has four or five.
Variant monthWeekday(const char* n, int occurrence, int weekday) {
  return VarArrayOf(
      {Variant(2), VarArrayOf({Variant(1), Variant(n), Variant(occurrence), Variant(weekday)})});
}
Variant everyHours(double hours) { return VarArrayOf({Variant(3), Variant(hours)}); }

// The values are used as weekday numbers in the patterns, so Sunday must stay 0 and the order must
// not change.
enum { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

// An empty expected text means that there is no next run.
struct NextRunRow {
  const char* start;
  Variant pattern;
  const char* expected;
};

// A daily pattern starts on the start date itself, whatever its count. A weekly one takes the
// first matching weekday on or after the start and then adds N - 1 weeks: from Wednesday the 17th
// the next Tuesday is the 23rd, and N = 2 makes it the 30th.
TEST(Schedule, CalcNextRunDateDaysAndWeeks) {
  // 17 January 2024 is a Wednesday.
  const NextRunRow rows[] = {
      {"20240117", everyDays("3"), "20240117"},
      {"20240117", everyDays("1"), "20240117"},
      {"20240117", everyWeeks("1", Fri), "20240119"},
      {"20240117", everyWeeks("1", Mon), "20240122"},
      {"20240117", everyWeeks("1", Wed), "20240117"},
      {"20240117", everyWeeks("1", Sun), "20240121"},
      {"20240117", everyWeeks("1", Sat), "20240120"},
      {"20240117", everyWeeks("2", Fri), "20240126"},  // plus N - 1 weeks
      {"20240117", everyWeeks("2", Tue), "20240130"},
      {"20240117", everyWeeks("3", Wed), "20240131"},
      {"20241230", everyWeeks("1", Thu), "20250102"},  // over the year's end
      {"20240226", everyWeeks("1", Fri), "20240301"},  // over a leap day
  };
  for (const auto& r : rows) EXPECT_EQ(CalcNextRunDate(r.start, r.pattern), r.expected) << r.start << " " << r.pattern;
}

// The day is first looked for in the start's month, and in the next one if it has passed; N - 1
// months are added after that. From 25 January, day 20 gives 20 February, and N = 2 gives 20
// March. A day the month lacks is lowered to its last day.
TEST(Schedule, CalcNextRunDateDayOfMonth) {
  const NextRunRow rows[] = {
      {"20240117", monthDay("1", "20"), "20240120"},
      {"20240125", monthDay("1", "20"), "20240220"},
      {"20240120", monthDay("1", "20"), "20240120"},
      {"20240131", monthDay("1", "30"), "20240229"},  // February has no 30th
      {"20230131", monthDay("1", "30"), "20230228"},
      {"20240117", monthDay("2", "20"), "20240220"},
      {"20240125", monthDay("2", "20"), "20240320"},
      {"20240117", monthDay("1", "31"), "20240131"},
      {"20240415", monthDay("1", "31"), "20240430"},
      {"20241215", monthDay("1", "5"), "20250105"},
      {"20240117", monthDay("1", "1"), "20240201"},
  };
  for (const auto& r : rows) EXPECT_EQ(CalcNextRunDate(r.start, r.pattern), r.expected) << r.start << " " << r.pattern;
}

// Here the N - 1 months count from the start's month, before the check for a passed date. From 17
// January the first Monday is 5 February both for N = 1, since 1 January has passed, and for N =
// 2, which looks in February at once. This differs from the fixed-day rule above.
TEST(Schedule, CalcNextRunDateWeekdayOfMonth) {
  const NextRunRow rows[] = {
      {"20240117", monthWeekday("1", 0, Mon), "20240205"},  // January's lies before the start
      {"20240117", monthWeekday("1", 4, Fri), "20240126"},
      {"20240117", monthWeekday("1", 2, Wed), "20240117"},  // the third Wednesday is the start
      {"20240117", monthWeekday("1", 3, Wed), "20240124"},  // fourth
      {"20240117", monthWeekday("1", 1, Wed), "20240214"},  // second: 10 January has passed
      {"20240117", monthWeekday("2", 0, Mon), "20240205"},
      {"20240101", monthWeekday("2", 0, Mon), "20240205"},
      {"20240101", monthWeekday("1", 0, Mon), "20240101"},  // 1 January 2024 is a Monday
      {"20240117", monthWeekday("1", 4, Thu), "20240125"},
      {"20240117", monthWeekday("1", 4, Wed), "20240131"},  // the month ends on the weekday
      {"20240201", monthWeekday("1", 4, Thu), "20240229"},  // leap day is the last Thursday
      {"20230201", monthWeekday("1", 4, Tue), "20230228"},
      {"20240117", monthWeekday("1", 3, Sun), "20240128"},
      {"20241231", monthWeekday("1", 0, Sun), "20250105"},
  };
  for (const auto& r : rows) EXPECT_EQ(CalcNextRunDate(r.start, r.pattern), r.expected) << r.start << " " << r.pattern;
}

// Patterns that can't be used give empty text and do not throw, even for a count such as "x". That
// covers the hourly kind, unknown selectors, an occurrence above 4, a Variant that is no array, a
// bad start date and a result beyond the year 9999.
TEST(Schedule, CalcNextRunDateGivesNothing) {
  const NextRunRow rows[] = {
      {"20240117", everyHours(2), ""},
      {"20240117", VarArrayOf({Variant(2), VarArrayOf({Variant(2), Variant("1"), Variant("5")})}), ""},
      {"20240117", VarArrayOf({Variant(4), Variant("1")}), ""},
      {"20240117", monthWeekday("1", 5, Mon), ""},
      {"20240117", everyWeeks("x", Fri), ""},
      {"20240117", Variant(), ""},
      {"20240117", Variant("0"), ""},
      {"20240230", everyDays("1"), ""},
      {"", everyDays("1"), ""},
      {"2024011", everyDays("1"), ""},
      {"99991231", monthDay("2", "1"), ""},
      // Counts at the ends of int land outside the date range, and nothing
      // on the way overflows (the sanitizer build checks that).
      {"20240117", everyWeeks("2147483647", Mon), ""},
      {"20240117", everyWeeks("-2147483648", Mon), ""},
      {"20240117", everyWeeks("1", INT_MAX), ""},
      {"20240117", everyWeeks("1", INT_MIN), ""},
      {"20240117", monthDay("-2147483648", "20"), ""},
      {"20240117", monthDay("2147483647", "5"), ""},
      {"20240117", monthWeekday("-2147483648", 0, Mon), ""},
      {"20240117", monthWeekday("2147483647", 4, Mon), ""},
      {"20240117", monthWeekday("1", 0, INT_MAX), ""},
      {"20240117", monthWeekday("1", 4, INT_MIN), ""},
  };
  for (const auto& r : rows) EXPECT_EQ(CalcNextRunDate(r.start, r.pattern), r.expected) << r.start << " " << r.pattern;
}

// The numbers are kept as text because CalcRelativeDate converts them itself, and some rows hold
// text that it must not try to convert.
struct RuleRow {
  const char* base;
  const char* n1;
  const char* unit;
  const char* mode;
  const char* n2;
  const char* expected;
};

// N1 moves the base by weeks (unit 0) or months (unit 1). Mode 1 then takes the first day of that
// week or month, mode 2 the last, and mode 0 adds N2 days. One week back from 17 January is the
// 10th, and N2 = 2 makes it the 12th. Weeks run from Sunday to Saturday. Results outside the date
// range give empty text.
TEST(Schedule, CalcRelativeDate) {
  const RuleRow rows[] = {
      {"20240117", "1", "0", "1", "0", "20240121"},   // weeks: Sunday of next week
      {"20240117", "1", "0", "2", "0", "20240127"},   // Saturday of next week
      {"20240117", "0", "0", "1", "0", "20240114"},
      {"20240117", "0", "0", "2", "0", "20240120"},
      {"20240117", "-1", "0", "0", "2", "20240112"},
      {"20240117", "2", "0", "0", "-1", "20240130"},
      {"20240117", "-1", "1", "2", "0", "20231231"},  // months: last day
      {"20240117", "0", "1", "1", "0", "20240101"},   // first day
      {"20240117", "1", "1", "0", "-1", "20240216"},
      {"20240131", "1", "1", "0", "0", "20240229"},
      {"20240131", "1", "1", "2", "0", "20240229"},
      {"20230131", "1", "1", "2", "0", "20230228"},
      {"20240117", "1", "1", "9", "0", "20240217"},   // another mode: the shifted date
      {"202401", "-2", "1", "0", "0", "202311"},      // a year-month moves by months
      {"202401", "-2", "0", "1", "5", "202311"},      // whatever the unit and mode
      {"202401", "12", "0", "0", "0", "202501"},
      {"20240117", "1", "0", "1", "junk", "20240121"}, // N2 is not read in this mode
      {"202401", "1", "0", "0", "junk", "202402"},
      {"20240117", "2147483647", "0", "0", "2147483647", ""},
      {"20240117", "-2147483648", "0", "0", "-2147483648", ""},
      {"20240117", "2147483647", "1", "0", "2147483647", ""},
      {"20240117", "-2147483648", "1", "2", "0", ""},
      {"202401", "-2147483648", "1", "0", "0", ""},
      {"20240117", "2147483647", "0", "1", "0", ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(CalcRelativeDate(r.base, r.n1, r.unit, r.mode, r.n2), r.expected)
        << r.base << " " << r.n1 << " " << r.unit << " " << r.mode << " " << r.n2;
}

// Text that is not an integer throws, in contrast to a number that is merely too large, which
// gives empty text. Callers have to be ready for both.
TEST(Schedule, CalcRelativeDatePassesConversionErrorsOn) {
  EXPECT_THROW(CalcRelativeDate("20240117", "x", "0", "0", "0"), kq::EConvertError);
  EXPECT_THROW(CalcRelativeDate("20240117", "1", "0", "0", "y"), kq::EConvertError);
  EXPECT_THROW(CalcRelativeDate("20240117", "", "1", "1", "0"), kq::EConvertError);
  EXPECT_THROW(CalcRelativeDate("202401", "1.5", "1", "0", "0"), kq::EConvertError);
  EXPECT_THROW(WeekBoundaryDate("20240117", "one", "1"), kq::EConvertError);
}

// Mode "1" gives the Sunday of the shifted week and another text, even "x", its Saturday. Two
// weeks before 17 January is 3 January, whose week began on 31 December. An unreadable date gives
// empty text.
TEST(Schedule, WeekBoundaryDate) {
  const std::tuple<const char*, const char*, const char*, const char*> rows[] = {
      {"20240117", "0", "1", "20240114"}, {"20240117", "0", "2", "20240120"},
      {"20240114", "0", "1", "20240114"}, {"20240120", "0", "2", "20240120"},
      {"20240117", "-2", "1", "20231231"}, {"20240229", "1", "2", "20240309"},
      {"20240117", "0", "x", "20240120"}, {"2024011", "0", "1", ""},
  };
  for (const auto& [date, n1, mode, expected] : rows)
    EXPECT_EQ(WeekBoundaryDate(date, n1, mode), expected) << date << " " << n1 << " " << mode;
}

// The request's values (from 1): a date, a range, a year-month, a date.
Variant optionValues() {
  // The bounds start at 1, so the option number in an entry is directly the index of its value.
  Variant values = kq::VarArrayCreate({1, 4});
  values.PutElement({1}, Variant("20240301"));
  // A range is a nested array: a marker, then the begin and the end date. Rules may replace the
  // two dates, but the marker has to stay.
  values.PutElement({2}, VarArrayOf({Variant("\x04"), Variant("20240301"), Variant("20240331")}));
  values.PutElement({3}, Variant("202403"));
  values.PutElement({4}, Variant("20240305"));
  return values;
}

// Element 0 holds the number of entries, and the entries follow from index 1. An empty list gives
// an array with just the count 0.
Variant elementFour(std::initializer_list<AnsiString> entries) {
  Variant e = kq::VarArrayCreate({0, static_cast<int>(entries.size())});
  e.PutElement({0}, Variant(static_cast<int>(entries.size())));
  int i = 1;
  for (const AnsiString& entry : entries) e.PutElement({i++}, Variant(entry));
  return e;
}

// Builds an entry for a single date, marked by the leading "1". The five rule fields sit between
// the name and the kind, and the option number comes last; a null index leaves out that field
// together with its separator.
AnsiString single(const char* on, const char* n1, const char* unit, const char* mode, const char* n2,
                  const char* kind, const char* index) {
  AnsiString e = "1" + F + "edDate" + F + on + F + n1 + F + unit + F + mode + F + n2 + F + kind;
  return index ? e + F + index : e;
}

// An entry for a range, marked by the leading "0". Each of the two rules must come from rule() and
// brings five fields, so the kind and the option number move further back than in a single entry.
AnsiString range(const char* beginRule, const char* endRule, const char* kind, const char* index) {
  return "0" + F + "spDate" + F + beginRule + F + endRule + F + kind + F + index;
}

// The five fields in the order switch, N1, unit, mode, N2; "Y" turns the rule on.
AnsiString rule(const char* on, const char* n1, const char* unit, const char* mode, const char* n2) {
  return AnsiString(on) + F + n1 + F + unit + F + mode + F + n2;
}

// The values go to index 1 and the entries to index 3 of the argument array. The default base is
// Wednesday, 17 January 2024.
Variant apply(const Variant& element4, const char* base = "20240117") {
  return ApplyRelativeDates(VarArrayOf({Variant(), optionValues(), Variant("Y"), element4}), base);
}

// Kind "M" works on the base as a year-month: "202401" moved by -2 gives "202311", although the
// unit field says weeks. The range takes the first and last day of the previous month, December
// 2023.
TEST(Schedule, ApplyRelativeDates) {
  Variant result = apply(elementFour({
      single("Y", "0", "1", "2", "0", "D", "1"),                                  // last day of the month
      range(rule("Y", "-1", "1", "1", "0").c_str(), rule("Y", "-1", "1", "2", "0").c_str(), "D", "2"),
      single("Y", "-2", "0", "0", "0", "M", "3"),                                  // a year-month
      single("N", "5", "1", "1", "0", "D", "4"),                                   // rule off
  }));
  // A failure would return a string, which the indexing below could not use, so the test stops
  // here.
  ASSERT_TRUE(result.IsArray()) << result;
  EXPECT_EQ(kq::VarToStr(result[1]), "20240131");
  EXPECT_EQ(kq::VarToStr(result[2][0]), "\x04");
  EXPECT_EQ(kq::VarToStr(result[2][1]), "20231201");
  EXPECT_EQ(kq::VarToStr(result[2][2]), "20231231");
  EXPECT_EQ(kq::VarToStr(result[3]), "202311");
  EXPECT_EQ(kq::VarToStr(result[4]), "20240305");
}

// A rule that is on but moves by nothing still replaces the stored value, here 20240301, with the
// base date. In a range each end has its own switch, so the begin date changes while the end date
// keeps its value.
TEST(Schedule, ApplyRelativeDatesAllZeroTakesTheBase) {
  Variant result = apply(elementFour({
      single("Y", "0", "0", "0", "0", "D", "1"),
      single("Y", "0", "1", "0", "0", "M", "3"),
      range(rule("Y", "0", "0", "0", "0").c_str(), rule("N", "1", "1", "1", "0").c_str(), "D", "2"),
  }));
  ASSERT_TRUE(result.IsArray());
  EXPECT_EQ(kq::VarToStr(result[1]), "20240117");
  EXPECT_EQ(kq::VarToStr(result[3]), "202401");
  EXPECT_EQ(kq::VarToStr(result[2][1]), "20240117");
  EXPECT_EQ(kq::VarToStr(result[2][2]), "20240331");  // end rule off
  // No entry names option 4, so its value is passed through.
  EXPECT_EQ(result[4], optionValues()[4]);
}

// A count of 0 is a success, not a failure: the values come back unchanged.
TEST(Schedule, ApplyRelativeDatesWithoutEntriesGivesTheValues) {
  Variant result = apply(elementFour({}));
  EXPECT_EQ(result, optionValues());
}

// One bad entry voids the whole result, even if an earlier entry was fine: in the second row
// option 1 is usable but option 9 does not exist. The third row applies a range to option 1, which
// holds a single date. Numbers that can't be read end in the empty string here and do not throw as
// in CalcRelativeDate.
TEST(Schedule, ApplyRelativeDatesFailsWhole) {
  const Variant failing[] = {
      elementFour({single("Y", "1", "1", "1", "0", "D", nullptr)}),        // no option number
      elementFour({single("Y", "1", "1", "1", "0", "D", "1"), single("Y", "1", "1", "1", "0", "D", "9")}),
      elementFour({range(rule("Y", "1", "1", "1", "0").c_str(), rule("N", "0", "0", "0", "0").c_str(), "D", "1")}),
      elementFour({single("Y", "x", "1", "1", "0", "D", "1")}),            // not a number
      elementFour({single("Y", "1", "1", "0", "x", "D", "1")}),
      Variant("nothing"),
  };
  for (const Variant& e : failing) {
    Variant result = apply(e);
    // The type is checked as well as the text, because failure is reported as an empty string and
    // not as an empty Variant.
    EXPECT_EQ(result.Type(), kq::varString) << e;
    EXPECT_EQ(kq::VarToStr(result), "") << e;
  }
}

// The result has to be a separate array, so that a caller can apply the same request again with
// another base date.
TEST(Schedule, ApplyRelativeDatesLeavesItsArgumentAlone) {
  Variant args = VarArrayOf({Variant(), optionValues(), Variant("Y"),
                             elementFour({single("Y", "1", "1", "1", "0", "D", "1")})});
  const Variant before = args;
  Variant result = ApplyRelativeDates(args, "20240117");
  // Shows that a value really was replaced; without this the comparison below would also hold for
  // a call that did nothing.
  EXPECT_EQ(kq::VarToStr(result[1]), "20240201");
  EXPECT_EQ(args, before);
}

} // namespace
} // namespace kqr
