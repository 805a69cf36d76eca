// Reading the ends of a range: date texts by type and separator, and
// decimal texts by value.
#include <gtest/gtest.h>

#include "controls/SelectValues.h"
#include "platform/base/DateTime.h"

namespace kqr {
namespace {

double Day(int y, int m, int d) { return kq::EncodeDate(y, m, d); }

TEST(DateTextValue, ReadsByTypeAndSeparator) {
  struct Row {
    const char* text;
    TDateType type;
    const char* sign;
    double value;
  };
  const Row rows[] = {
      {"2004/05/17", dt_YYYYMMDD, "/", Day(2004, 5, 17)},
      {" 2004/05 ", dt_YYYYMMDD, "/", Day(2004, 5, 1)},  // the day completed as 01
      {"05/2004", dt_MMDDYYYY, "/", Day(2004, 5, 1)},
      {"12/31/2004", dt_MMDDYYYY, "/", Day(2004, 12, 31)},
      {"05/2004", dt_DDMMYYYY, "/", Day(2004, 5, 1)},
      {"17/05/2004", dt_DDMMYYYY, "/", Day(2004, 5, 17)},
      {"93/01/15", dt_YYMMDD, "/", Day(2004, 1, 15)},
      {"093/01", dt_YYYMMDD, "/", Day(2004, 1, 1)},
      {"2004-05-17", dt_YYYYMMDD, "-", Day(2004, 5, 17)},
      {"2004.05.17", dt_YYYYMMDD, "/", 0},       // no separator
      {"2004/05/17/1", dt_YYYYMMDD, "/", 0},     // three separators
      {"2004/13/01", dt_YYYYMMDD, "/", 0},       // no such month
      {"2004/02/30", dt_YYYYMMDD, "/", 0},
      {"2004/-1/01", dt_YYYYMMDD, "/", 0},       // -1 reads as no number
      {"2004/ab/01", dt_YYYYMMDD, "/", 0},
      {"2004/05/17", dt_NoneCare, "/", 0},
      {"", dt_YYYYMMDD, "/", 0},
      {"    /  /  ", dt_YYYYMMDD, "/", 0},      // the blank text of the mask
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(DateTextValue(r.text, r.type, r.sign, "    /  /  "), r.value);
  }
}

TEST(CompareDecimalTexts, ComparesSignedValues) {
  struct Row {
    const char* a;
    const char* b;
    int sign;
  };
  const Row rows[] = {
      {"-0.5", "0", -1}, {"0.5", "-1", 1},   {"1.10", "1.1", 0}, {"1.05", "1.5", -1}, {"10", "9.99", 1},
      {"-2", "-10", 1},  {"007", "7.000", 0}, {"-0", "0", 0},    {"abc", "0", 0},     {"abc", "-1", 1},
      {" 3.5 ", "3.4", 1}, {".5", "0.4", 1},  {"1.", "1", 0},    {"1.2.3", "5", -1},  {"+4", "4", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
    int c = CompareDecimalTexts(r.a, r.b);
    EXPECT_EQ((c > 0) - (c < 0), r.sign);
  }
}

} // namespace
} // namespace kqr
