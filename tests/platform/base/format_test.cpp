/*
 * Checks Format with tables of format text, arguments and expected output, and checks the exact
 * message raised for bad input. Separators and currency rules are process-wide settings, so tests
 * whose output depends on them install known values through ScopedFormatSettings before the first
 * call. Integer and string tests need no such step. Most tables go through one helper that names
 * the failing format, while the error and currency tests run their own loops because they compare
 * more than one text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"

namespace kq {
namespace {

// The C++ type of each argument is part of the test: 5, 5.0 and "5" become different kinds, and
// Format refuses a kind that does not fit the specifier. The error table leaves expected empty,
// because its message is built from the format itself.
struct Row {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

// Only the decimal separator is set. The other fields keep their defaults, on which the money rows
// rely: comma for thousands, a leading $, two decimals, and parentheses for negative amounts.
TFormatSettings pointSettings() {
  TFormatSettings s;
  s.DecimalSeparator = '.';
  return s;
}

void expectRows(const std::vector<Row>& rows) {
  for (const auto& r : rows) EXPECT_EQ(Format(r.format, r.args), r.expected) << r.format;
}

TEST(Format, Integers) {
  // Held in 64 bits so that %x prints 16 digits, whereas a plain int -1 prints eight.
  const std::int64_t minus1 = -1;
  // Precision is the least number of digits and does not count the sign: -5 under %5.3d becomes
  // -005 and is then padded to five places. Values narrower than 32 bits are widened first, so a
  // 16-bit -1 prints FFFFFFFF. A star takes its number from the arguments ahead of the value, so
  // 6, 4, 42 gives 0042 in six places. A negative star width pads on the left here, unlike C's
  // printf.
  expectRows({
      {"%d|%5d|%-5d|%.3d|%5.3d|%-6.3d|", {-5, -5, -5, -5, -5, -5}, "-5|   -5|-5   |-005| -005|-005  |"},
      {"%.0d|%.1d|%.3d|%d", {0, 0, 12345, 7}, "0|0|12345|7"},
      {"%u|%x|%X|%.4x|%8x|%x", {-1, -1, 255, 255, 255, 0}, "4294967295|FFFFFFFF|FF|00FF|      FF|0"},
      {"%x|%u|%d", {minus1, minus1, minus1}, "FFFFFFFFFFFFFFFF|18446744073709551615|-1"},
      {"%d|%d|%x",
       {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::min()},
       "9223372036854775807|-9223372036854775808|8000000000000000"},
      {"%d|%x|%d|%x", {std::uint32_t{0xFFFFFFFFu}, std::uint32_t{0xFFFFFFFFu}, std::int16_t{-1},
                       std::int16_t{-1}},
       "4294967295|FFFFFFFF|-1|FFFFFFFF"},
      {"%*d|%-*d|%.*d|%*.*d", {6, 42, 6, 42, 4, 42, 6, 4, 42}, "    42|42    |0042|  0042"},
      {"%*d|", {-6, 42}, "    42|"},
  });
}

TEST(Format, StringsAndIndexes) {
  const AnsiString owned = "own";
  // For strings the precision cuts the text. An index moves the running position, and the next
  // plain specifier goes on from there: in "%1:s %0:s %s" the last one follows index 0 and takes
  // argument 1, giving "b a b". A percent sign accepts a width but uses up no argument.
  expectRows({
      {"%s|%5s|%-5s|%.2s|%5.2s|%.9s", {"abc", "abc", "abc", "abc", "abc", "abc"},
       "abc|  abc|abc  |ab|   ab|abc"},
      {"%s %s %s", {owned, std::string_view("view"), 'c'}, "own view c"},
      {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
      {"%0:s %0:s", {"a"}, "a a"},
      {"%2:s-%0:d", {7, "x", "y"}, "y-7"},
      {"%%|%5%|100%%", {}, "%|    %|100%"},
      {"no specifiers", {}, "no specifiers"},
      {"", {}, ""},
  });
}

// Argument text is never scanned for specifiers, so user text may hold percent signs.
TEST(Format, PercentInsideAnArgumentIsCopiedAsItStands) {
  EXPECT_EQ(Format("[%s]", {"100%d %s %"}), "[100%d %s %]");
  EXPECT_EQ(Format("%s%s", {"%", "%%"}), "%%%");
}

TEST(Format, Doubles) {
  ScopedFormatSettings restore(pointSettings());
  const double inf = std::numeric_limits<double>::infinity();
  // 2.675 is stored slightly below its written value, but its 15 digits read 2.675, so it rounds
  // to 2.68. A negative value that rounds to zero loses its sign. For %e the precision counts all
  // significant digits, so 9.99 under %.2e carries to 1.0E+001. %g rounds before it picks a form:
  // 99.9 under %.2g becomes 100, which needs more than two digits, and prints as 1E2.
  expectRows({
      {"%f|%.0f|%.3f|%8.2f|%-8.2f|", {1.005, 2.5, -1.0005, 3.14159, 3.14159},
       "1.01|3|-1.001|    3.14|3.14    |"},
      // Halves round away from zero on the value's 15 significant digits.
      {"%.2f|%.2f|%.1f|%.0f|%.0f|%.0f", {2.675, 1.125, 0.05, 0.5, 1.5, -2.5},
       "2.68|1.13|0.1|1|2|-3"},
      {"%.2f|%.0f|%f|%.3f|%.2f|%.1f", {-0.001, -0.4, -0.0, 0.0006, 9.995, 0.95},
       "0.00|0|0.00|0.001|10.00|1.0"},
      {"%10.4f|%.10f|%f", {1.0 / 3, 1.0 / 3, 1e20}, "    0.3333|0.3333333333|100000000000000000000.00"},
      {"%e|%.3e|%.2e|%e|%e", {1234.5, 1234.5, 9.99, -1e-300, 0.0},
       "1.23450000000000E+003|1.23E+003|1.0E+001|-1.00000000000000E-300|0.00000000000000E+000"},
      {"%g|%g|%g|%g|%g|%g|%.3g|%g",
       {1.5, 100.0, 1e20, 1e-5, 123456789012345678.0, 0.1, 1234.5, 0.0001},
       "1.5|100|1E20|1E-5|1.23456789012346E17|0.1|1.23E3|0.0001"},
      // Scientific below 1E-4, as FloatToStr.
      {"%g|%g|%g|%.3g", {0.000099999, 0.00012345, -0.00001, 0.000099999},
       "9.9999E-5|0.00012345|-1E-5|0.0001"},
      {"%g|%g|%g|%g|%.2g|%.2g", {1e15, 1e14, 1e-6, 99999999999999.9, 99.9, 0.000123},
       "1E15|100000000000000|1E-6|99999999999999.9|1E2|0.00012"},
      {"%g|%g|%g|%g", {-1.5, 12345678.0, 0.0, 2.5f}, "-1.5|12345678|0|2.5"},
      {"%f|%f|%6g|%e", {std::nan(""), inf, -inf, inf}, "NAN|INF|  -INF|INF"},
  });
}

TEST(Format, NumbersAndMoney) {
  ScopedFormatSettings restore(pointSettings());
  // Grouping is applied after rounding, so 999.995 carries to 1,000.00 and gains a separator. NaN
  // and infinity are printed bare, without currency text or parentheses.
  expectRows({
      {"%n|%n|%n|%n|%n", {1234567.891, -1234567.891, 999.995, 0.0, -0.001},
       "1,234,567.89|-1,234,567.89|1,000.00|0.00|0.00"},
      {"%.0n|%.3n|%12.1n|%-10n|", {1234.5, 12.0, 1234567.0, 1.0},
       "1,235|12.000| 1,234,567.0|1.00      |"},
      {"%n|%n", {100.0, 1e20}, "100.00|100,000,000,000,000,000,000.00"},
      {"%m|%m|%.0m|%.3m|%10m", {1234.5, -1234.5, 2.5, 1.0, 12.0},
       "$1,234.50|($1,234.50)|$3|$1.000|    $12.00"},
      {"%n|%m", {std::nan(""), -std::numeric_limits<double>::infinity()}, "NAN|-INF"},
  });
  // Integers and numeric strings are not converted for the floating specifiers.
  EXPECT_THROW(Format("%n", {5}), EConvertError);
  EXPECT_THROW(Format("%m", {"5"}), EConvertError);
}

TEST(Format, MoneyFollowsTheCurrencySettings) {
  TFormatSettings s = pointSettings();
  s.CurrencyString = "EUR";
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '.';
  // Applies to %m without a precision. %n does not follow it and still prints two decimals at the
  // end of this test.
  s.CurrencyDecimals = 1;
  struct Case {
    int positiveFormat, negativeFormat;
    const char* positive;
    const char* negative;
  };
  // Each number picks a layout of sign, currency text and blank. There are four positive layouts
  // and sixteen negative ones, so the positive column stays at 0 once all four have been seen.
  const Case cases[] = {
      {0, 0, "EUR1.234,5", "(EUR1.234,5)"},   {1, 1, "1.234,5EUR", "-EUR1.234,5"},
      {2, 2, "EUR 1.234,5", "EUR-1.234,5"},   {3, 3, "1.234,5 EUR", "EUR1.234,5-"},
      {0, 4, "EUR1.234,5", "(1.234,5EUR)"},   {0, 5, "EUR1.234,5", "-1.234,5EUR"},
      {0, 6, "EUR1.234,5", "1.234,5-EUR"},    {0, 7, "EUR1.234,5", "1.234,5EUR-"},
      {0, 8, "EUR1.234,5", "-1.234,5 EUR"},   {0, 9, "EUR1.234,5", "-EUR 1.234,5"},
      {0, 10, "EUR1.234,5", "1.234,5 EUR-"},  {0, 11, "EUR1.234,5", "EUR 1.234,5-"},
      {0, 12, "EUR1.234,5", "EUR -1.234,5"},  {0, 13, "EUR1.234,5", "1.234,5- EUR"},
      {0, 14, "EUR1.234,5", "(EUR 1.234,5)"}, {0, 15, "EUR1.234,5", "(1.234,5 EUR)"},
  };
  for (const auto& c : cases) {
    s.CurrencyFormat = c.positiveFormat;
    s.NegCurrFormat = c.negativeFormat;
    // Built after s has been changed, so that the layouts of this round are the ones installed.
    ScopedFormatSettings restore(s);
    EXPECT_EQ(Format("%m", {1234.5}), c.positive) << c.positiveFormat;
    EXPECT_EQ(Format("%m", {-1234.5}), c.negative) << c.negativeFormat;
  }
  s.ThousandSeparator = '\0';  // none
  ScopedFormatSettings restore(s);
  EXPECT_EQ(Format("%n", {1234567.5}), "1234567,50");
}

TEST(Format, DoublesUseTheProcessDecimalSeparator) {
  ScopedFormatSettings restore(pointSettings());
  // Changed in the process settings and not passed to Format, so the calls must look the separator
  // up. 1E20 has no fraction and shows none.
  processFormatSettings().SetDecimalSeparator(',');
  EXPECT_EQ(Format("%.2f %.3e %g %g", {1.5, 1234.5, 0.25, 1e20}), "1,50 1,23E+003 0,25 1E20");
}

TEST(Format, MissingWrongOrMalformedArgumentsRaise) {
  // In "%2:s %s" the index uses the third argument, so the plain specifier after it would need a
  // fourth. Huge widths are refused both when written out and when given through a star.
  const std::vector<Row> rows = {
      {"%d %d", {1}, ""},        {"%s", {}, ""},           {"%d", {"5"}, ""},
      {"%s", {5}, ""},           {"%f", {5}, ""},          {"%d", {1.5}, ""},
      {"%x", {"ff"}, ""},        {"%e", {"1"}, ""},        {"%2:s %s", {"a", "b", "c"}, ""},
      {"%3:d", {1, 2}, ""},      {"%", {}, ""},            {"abc%", {1}, ""},
      {"%z", {1}, ""},           {"%*d", {"x", 1}, ""},    {"%.*f", {1.5, 2.0}, ""},
      {"%-", {"a"}, ""},         {"%5", {"a"}, ""},        {"%:s", {"a"}, ""},
      {"%+d", {1}, ""},          {"%s %-s %5", {"a", "b"}, ""},
      {"%99999999d", {1}, ""},   {"%*d", {1000000000, 1}, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.format);
    // Caught by hand because the message is compared too. It quotes the whole format and not just
    // the specifier that failed.
    try {
      Format(r.format, r.args);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Format '" + std::string(r.format) + "' invalid or incompatible with argument");
    }
  }
}

// Both ways of passing arguments must give the same text. The last format asks for a fourth
// argument where three exist, so it raises.
TEST(Format, InitializerListAndVectorAgree) {
  ScopedFormatSettings restore(pointSettings());
  const std::vector<FormatArg> args = {"E;000016", 3, 0.5};
  EXPECT_EQ(Format("%s;%.2d;%.1f", args), "E;000016;03;0.5");
  EXPECT_EQ(Format("%s;%.2d;%.1f", {"E;000016", 3, 0.5}), "E;000016;03;0.5");
  EXPECT_THROW(Format("%s;%.2d;%.1f;%s", args), EConvertError);
}

} // namespace
} // namespace kq
