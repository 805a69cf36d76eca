/*
 * Pins down the string helpers with tables of input and expected result: cutting, searching,
 * trimming, case, comparison, and conversion between numbers and text. Positions are byte
 * positions that start at 1, and 0 means not found. Several functions depend on process-wide
 * state, the ANSI code page or the decimal separator, so the tests set it before the calls. The
 * tables stress the edges: empty text, limits of the number types, and double-byte characters
 * whose second byte looks like an ASCII character.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

TEST(Strings, CopyClamps) {
  struct Row {
    long index, count;
    const char* expected;
  };
  // An index below 1 is moved to 1 and the count stays whole: (-2, 4) gives "abcd", not a shorter
  // piece. A count past the end is cut, and a negative one gives empty text. The LONG_MAX and
  // LONG_MIN rows catch index and count being added without regard to overflow.
  const Row rows[] = {
      {1, 3, "abc"},   {0, 3, "abc"},     {-2, 4, "abcd"},      {5, 100, "ef"},
      {6, 1, "f"},     {7, 1, ""},        {2, -1, ""},          {2, 0, ""},
      {1, LONG_MAX, "abcdef"},            {LONG_MIN, 2, "ab"},  {LONG_MAX, 1, ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Copy("abcdef", row.index, row.count), row.expected) << row.index << "," << row.count;
  EXPECT_EQ(Copy("", 1, 1), "");
}

TEST(Strings, PosNeverFindsTheEmptyText) {
  struct Row {
    const char* sub;
    const char* s;
    int offset;
    int expected;
  };
  // The result counts from the start of the text, not from the offset: "a" in "aba" from 2 is
  // found at 3. An offset below 1 finds nothing, in contrast to Copy, which moves such an index to
  // 1.
  const Row rows[] = {
      {"", "abc", 1, 0},  {"", "", 1, 0},      {"c", "abc", 1, 3},  {"x", "abc", 1, 0},
      {"abcd", "abc", 1, 0}, {"a", "aba", 2, 3}, {"a", "aba", 3, 3}, {"a", "aba", 4, 0},
      {"a", "aba", 0, 0}, {"b", "aba", -1, 0}, {"", "abc", 2, 0},   {"ba", "abab", 3, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.sub) + " in " + row.s + " from " + std::to_string(row.offset));
    EXPECT_EQ(PosEx(row.sub, row.s, row.offset), row.expected);
    // Pos has no offset and must agree with PosEx from 1, so only those rows apply to it.
    if (row.offset == 1) {
      EXPECT_EQ(Pos(row.sub, row.s), row.expected);
    }
  }
}

TEST(Strings, TrimStripsControlBytesAndBlanks) {
  // The NUL is appended as a character because a string literal passed without its length would
  // end there. Bytes up to 0x20 are stripped, NUL included; 0x7F is above that and stays.
  const std::string text = std::string("\x01\t\r\n ", 5) + '\0' + "x \xA1\xA1y\x7F \x1F";
  EXPECT_EQ(Trim(text), "x \xA1\xA1y\x7F");
  EXPECT_EQ(TrimLeft(text), "x \xA1\xA1y\x7F \x1F");
  // Only the final blank and 0x1F go, which are two bytes.
  EXPECT_EQ(TrimRight(text), text.substr(0, text.size() - 2));
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim("\xA1\xA1"), "\xA1\xA1");  // the full-width space is not a blank byte
}

TEST(Strings, CaseMappingTouchesAsciiLettersOnly) {
  test::PlatformFixture fixture;
  struct Row {
    unsigned acp;
    std::string in, upper, lower;
  };
  // Whether a letter changes depends on the byte before it: under 936, 0x81 is a lead byte and
  // claims the following 0x61, while under 1252 the same 0x61 is an 'a' and becomes 0x41.
  const Row rows[] = {
      // A GB character whose trail byte is 'a' or 'A' is left alone.
      {936, "a\x81\x61z\x81\x41", "A\x81\x61Z\x81\x41", "a\x81\x61z\x81\x41"},
      {950, "b\xA4\x61\xA4\x5A", "B\xA4\x61\xA4\x5A", "b\xA4\x61\xA4\x5A"},
      // Without lead bytes those are plain letters; bytes >= 0x80 never change.
      {1252, "a\x81\x61z\xE9", "A\x81\x41Z\xE9", "a\x81\x61z\xE9"},
      {437, "Q\x81\x41", "Q\x81\x41", "q\x81\x61"},
      // A lead byte at the end takes nothing with it.
      {936, "ab\x81", "AB\x81", "ab\x81"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.acp);
    fixture.setCodePage(row.acp);
    EXPECT_EQ(UpperCase(row.in), row.upper);
    EXPECT_EQ(LowerCase(row.in), row.lower);
  }
}

TEST(Strings, AnsiCaseFollowsTheAnsiCodePage) {
  test::PlatformFixture fixture;
  struct Row {
    unsigned acp;
    std::string in, upper, lower;
  };
  const Row rows[] = {
      // e with acute, y with diaeresis (its capital is 0x9F), s/oe/z with caron.
      {1252, "\xE9t\xE9", "\xC9T\xC9", "\xE9t\xE9"},
      {1252, "\xC9\xFF\x9F", "\xC9\x9F\x9F", "\xE9\xFF\xFF"},
      {1252, "\x9A\x9C\x9E", "\x8A\x8C\x8E", "\x9A\x9C\x9E"},
      // Sharp s, micro sign (its capital lies outside the page), times, 0x81.
      {1252, "\xDF\xB5\xD7\x81", "\xDF\xB5\xD7\x81", "\xDF\xB5\xD7\x81"},
      // The same letters at their 437 places: e acute 0x82/0x90, u umlaut
      // 0x81/0x9A, n tilde 0xA4/0xA5; the micro sign 0xE6 stays.
      {437, "\x82\x81\xA4\xE6x", "\x90\x9A\xA5\xE6X", "\x82\x81\xA4\xE6x"},
      {437, "\x90\x9A\xA5", "\x90\x9A\xA5", "\x82\x81\xA4"},
      // Double-byte pages: ASCII only; a full-width letter (A3E1) and a trail
      // byte that is an ASCII letter (8161) never change.
      {936, "a\xA3\xE1\x81\x61Z", "A\xA3\xE1\x81\x61Z", "a\xA3\xE1\x81\x61z"},
      {950, "b\xA4\x61\xA2\xCF", "B\xA4\x61\xA2\xCF", "b\xA4\x61\xA2\xCF"},
      {936, "\xE9", "\xE9", "\xE9"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in + " @" + std::to_string(row.acp));
    fixture.setCodePage(row.acp);
    EXPECT_EQ(AnsiUpperCase(row.in), row.upper);
    EXPECT_EQ(AnsiLowerCase(row.in), row.lower);
    // Upper and lower forms must count as the same text, also where the mapping left the bytes
    // alone.
    EXPECT_TRUE(AnsiSameText(row.upper, row.lower));
  }
  fixture.setCodePage(1252);
  EXPECT_TRUE(AnsiSameText("Caf\xE9", "CAF\xC9"));
  // SameText folds ASCII letters only, so E9 and C9 remain different even under 1252.
  EXPECT_FALSE(SameText("Caf\xE9", "CAF\xC9"));
  fixture.setCodePage(936);
  EXPECT_FALSE(AnsiSameText("\xA3\xE1", "\xA3\xC1"));
}

// Reduces a comparison to -1, 0 or 1, so the tests rely on the sign of CompareText and not on its
// size. It compares instead of subtracting and cannot overflow.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(Strings, CompareTextAndSameText) {
  test::PlatformFixture fixture;
  struct Row {
    unsigned acp;
    std::string a, b;
    int order;
  };
  const Row rows[] = {
      {936, "Abc", "aBC", 0},
      {936, "abc", "ABD", -1},
      {936, "abcd", "abc", 1},
      {936, "b", "A", 1},
      {936, "", "", 0},
      {936, "\xB0", "a", 1},           // bytes compare unsigned
      {936, "[", "a", 1},              // 'a' compares as 'A' (0x41 < 0x5B)
      {936, "x\x81\x61", "X\x81\x41", 1},  // different GB characters
      {1252, "x\x81\x61", "X\x81\x41", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.a + " / " + row.b + " @" + std::to_string(row.acp));
    fixture.setCodePage(row.acp);
    EXPECT_EQ(sign(CompareText(row.a, row.b)), row.order);
    // Swapping the arguments must turn the sign around, which catches an order that is not
    // symmetric.
    EXPECT_EQ(sign(CompareText(row.b, row.a)), -row.order);
    EXPECT_EQ(SameText(row.a, row.b), row.order == 0);
    EXPECT_EQ(AnsiSameText(row.a, row.b), row.order == 0);
  }
}

TEST(Strings, AnsiPosNeverMatchesOnATrailByte) {
  test::PlatformFixture fixture;
  struct Row {
    unsigned acp;
    std::string sub, s;
    int expected;
  };
  // The result is a byte position even in double-byte text: in CA C7 'a' 'b' the 'b' is at 4. That
  // literal is written in two pieces because 'a' and 'b' are hexadecimal digits and would
  // otherwise be read as part of the \xC7 escape.
  const Row rows[] = {
      {936, "|", "\x81\x7C|", 3},        // GB character with trail byte '|'
      {950, "|", "\xA1\x7C|", 3},        // Big5 likewise
      {950, "\\", "\xB3\x5C", 0},        // trail byte '\'
      {1252, "|", "\x81\x7C|", 2},
      {936, "|A", "\x81\x7C\x41", 0},
      {936, "\xC7\xCA", "\xCA\xC7\xCA\xC7", 0},  // would straddle two characters
      {936, "\xCA\xC7", "a\xCA\xC7", 2},
      {936, "b", "\xCA\xC7" "ab", 4},
      {936, "", "abc", 0},
      {936, "abcd", "abc", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sub + " in " + row.s + " @" + std::to_string(row.acp));
    fixture.setCodePage(row.acp);
    EXPECT_EQ(AnsiPos(row.sub, row.s), row.expected);
  }
  fixture.setCodePage(936);
  EXPECT_EQ(Pos("|", "\x81\x7C|"), 2);  // the byte search does not know characters
}

TEST(Strings, StrToIntReadsDecimalAndHexadecimal) {
  struct Row {
    const char* text;
    bool ok;
    int value;
  };
  // Decimal numbers must fit the signed 32-bit range, while hexadecimal ones may fill 32 bits and
  // are then read as signed, so $FFFFFFFF is -1 and $100000000 is refused. Blanks may stand before
  // the number, but not after it or between sign and digits.
  const Row rows[] = {
      {"12", true, 12},
      {" 12", true, 12},
      {"\t42", true, 42},
      {"12 ", false, 0},  // nothing may follow the number
      {" 12 ", false, 0},
      {"\t42\r\n", false, 0},
      {"+7", true, 7},
      {"-0", true, 0},
      {"007", true, 7},
      {"-2147483648", true, INT_MIN},
      {"2147483647", true, INT_MAX},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"-$FF", true, -255},
      {" $1F", true, 31},
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"x1F", true, 31},
      {"$7FFFFFFF", true, INT_MAX},
      {"$80000000", true, INT_MIN},  // hexadecimal uses all 32 bits
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"$G", false, 0},
      {"$ 1", false, 0},
      {"$FF ", false, 0},
      {"%101", false, 0},
      {"&17", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"-", false, 0},
      {"+-1", false, 0},
      {"- 1", false, 0},
      {"1 2", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"\xA3\xB1", false, 0},  // full-width digit one in GB
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    int value = 0;
    EXPECT_EQ(TryStrToInt(row.text, value), row.ok);
    // No row expects -99, so getting it back shows that the default was used.
    EXPECT_EQ(StrToIntDef(row.text, -99), row.ok ? row.value : -99);
    if (row.ok) {
      EXPECT_EQ(value, row.value);
      EXPECT_EQ(StrToInt(row.text), row.value);
    } else {
      EXPECT_THROW(StrToInt(row.text), EConvertError);
    }
  }
}

// Stricter than StrToInt: signs, blanks and prefixes are refused, so "+1" converts to a number but
// is not made of digits. Empty text is refused too.
TEST(Strings, IsDigitsTakesDecimalDigitsOnly) {
  for (const char* yes : {"0", "20240517", "007"}) EXPECT_TRUE(IsDigits(yes)) << yes;
  for (const char* no : {"", " 1", "1 ", "-1", "+1", "$1F", "x1", "0x1", "1.0", "\xA3\xB1"})
    EXPECT_FALSE(IsDigits(no)) << no;
}

TEST(Strings, StrToInt64Limits) {
  long long v = 0;
  EXPECT_TRUE(TryStrToInt64("9223372036854775807", v));
  EXPECT_EQ(v, LLONG_MAX);
  EXPECT_TRUE(TryStrToInt64(" -9223372036854775808", v));
  EXPECT_EQ(v, LLONG_MIN);
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", v));
  EXPECT_FALSE(TryStrToInt64("-9223372036854775809", v));
  EXPECT_TRUE(TryStrToInt64("$FFFFFFFF", v));
  // The same text gives -1 in 32 bits, but here the upper half is zero and the value stays
  // positive. It takes sixteen F digits to reach -1.
  EXPECT_EQ(v, 0xFFFFFFFFLL);
  EXPECT_TRUE(TryStrToInt64("$FFFFFFFFFFFFFFFF", v));
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(TryStrToInt64("$8000000000000000", v));
  EXPECT_EQ(v, LLONG_MIN);
  EXPECT_FALSE(TryStrToInt64("$10000000000000000", v));
  EXPECT_FALSE(TryStrToInt64("1 ", v));
  // The smallest value has no positive counterpart in 64 bits, so negating it before writing the
  // digits would overflow.
  EXPECT_EQ(IntToStr(LLONG_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToStr(-5), "-5");
}

TEST(Strings, FloatParsingHasNoInfinityOrNan) {
  struct Row {
    const char* text;
    bool ok;
    double value;
  };
  // Blanks after the number are accepted here, unlike with integers. Digits may be missing on one
  // side of the point but not on both. Too small a value, 1e-400, becomes 0, while too large a
  // one, 1e400, is refused rather than turned into infinity.
  const Row rows[] = {
      {"2.5", true, 2.5},     {"-1.5e3", true, -1500},  {"+1", true, 1},
      {".5", true, 0.5},      {"5.", true, 5},          {"1E-2", true, 0.01},
      {" 2.5 ", true, 2.5},   {"1e+2", true, 100},      {"1e-400", true, 0},
      {"1,5", false, 0},      {"inf", false, 0},        {"-inf", false, 0},
      {"infinity", false, 0}, {"nan", false, 0},        {"1e", false, 0},
      {"1e+", false, 0},      {"", false, 0},           {".", false, 0},
      {"e3", false, 0},       {"0x10", false, 0},       {"1e400", false, 0},
      {"1.5abc", false, 0},   {"--1", false, 0},        {"1 000", false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // No accepted row expects -1, so an output left untouched would be noticed.
    double value = -1;
    EXPECT_EQ(TryStrToFloat(row.text, value), row.ok);
    if (row.ok) {
      EXPECT_DOUBLE_EQ(value, row.value);
      EXPECT_DOUBLE_EQ(StrToFloat(row.text), row.value);
    } else {
      EXPECT_THROW(StrToFloat(row.text), EConvertError);
    }
  }
}

TEST(Strings, FloatToStrUsesFifteenDigits) {
  struct Row {
    double value;
    const char* text;
  };
  // The number is rounded to fifteen digits first and the notation is chosen afterwards.
  // 999999999999999.4 rounds to fifteen nines and stays plain; 999999999999999.9 rounds up to 1E15
  // and needs an exponent. At the lower end 0.0001 is still plain and 0.00001 becomes 1E-5.
  // Negative zero loses its sign.
  const Row rows[] = {
      {2.5, "2.5"},
      {100, "100"},
      {0, "0"},
      {-0.0, "0"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {0.000099999, "9.9999E-5"},
      {0.00012345, "0.00012345"},
      {0.000099999999999999999, "0.0001"},  // rounds up to plain notation
      {999999999999999.4, "999999999999999"},
      {999999999999999.9, "1E15"},
      {-1.5e-7, "-1.5E-7"},
      {1.0 / 3, "0.333333333333333"},
      {0.1 + 0.2, "0.3"},
      {1e100, "1E100"},
      {-12.75, "-12.75"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FloatToStr(row.value), row.text) << row.value;
    // Format with %g must give the same text as FloatToStr, so a change to one has to be made in
    // both.
    EXPECT_EQ(Format("%g", {row.value}), row.text) << row.value;
  }
}

TEST(Strings, FloatTextsUseTheDecimalSeparator) {
  // Must stand before the separator is changed, since it puts the process-wide format settings
  // back when the test ends; otherwise the comma would leak into later tests.
  ScopedFormatSettings restore;
  processFormatSettings().SetDecimalSeparator(',');
  struct Row {
    const char* text;
    bool ok;
    double value;
  };
  // With a comma as separator the point is no longer accepted as an alternative, and a blank
  // between thousands is still refused.
  const Row rows[] = {
      {"1,5", true, 1.5},   {" -2,25e1 ", true, -22.5}, {",5", true, 0.5}, {"7", true, 7},
      {"1.5", false, 0},    {"1,5,0", false, 0},        {"1 000,5", false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    double value = -1;
    EXPECT_EQ(TryStrToFloat(row.text, value), row.ok);
    if (row.ok) EXPECT_DOUBLE_EQ(StrToFloat(row.text), row.value);
    else EXPECT_THROW(StrToFloat(row.text), EConvertError);
  }
  EXPECT_EQ(FloatToStr(-1.5), "-1,5");
  EXPECT_EQ(FloatToStr(1.25e-7), "1,25E-7");
  // Explicit settings ignore the process ones.
  double value = 0;
  // A default TFormatSettings uses the point, so the two texts swap roles: "1.5" is read and "1,5"
  // is refused while the process still uses the comma.
  EXPECT_TRUE(TryStrToFloat("1.5", value, TFormatSettings{}));
  EXPECT_DOUBLE_EQ(value, 1.5);
  EXPECT_FALSE(TryStrToFloat("1,5", value, TFormatSettings{}));
}

} // namespace
} // namespace kq
