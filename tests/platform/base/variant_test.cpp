/*
 * Pins down how Variant stores, copies, resizes and converts values. The array tests build arrays,
 * change them through PutElement and VarArrayRedim, and read them back to check bounds, contents
 * and independence of copies. The conversion tests run tables of source, target kind and result
 * through VarAsType, with one table for successes and one for errors. Errors are turned into
 * comparable values by RaisedBy, so class name and message are both part of what is checked. Text
 * results depend on the fixture's code page and, for dates, on the process format settings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Variant.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

const AnsiString kGbZhongWen = "\xD6\xD0\xCE\xC4";  // 中文 in code page 936

// The defaulted equality and the stream operator below let EXPECT_EQ compare two errors and print
// both sides when they differ.
struct Raised {
  std::string className;
  std::string message;
  bool operator==(const Raised&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Raised& r) {
  return out << r.className << ": " << r.message;
}

// Turns an error into a value. An action that raises nothing gives a marker that matches no
// expected error, so a missing exception fails the comparison. Exceptions not derived from
// Exception pass through to the test framework.
Raised RaisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message()};
  }
  return {"(nothing raised)", ""};
}

TEST(VariantArray, GbBytesPutIntoAnElementAreWidenedWithTheAnsiCodePage) {
  struct Case {
    unsigned acp;
    WideString expected;
  };
  // The same four bytes are two characters in both code pages, but different ones: U+4E2D U+6587
  // under 936, U+7B22 U+6045 under 950. The second round would fail if the widening used a fixed
  // code page.
  for (const Case& c : {Case{936, u"\u4E2D\u6587"}, Case{950, u"\u7B22\u6045"}}) {
    SCOPED_TRACE(c.acp);
    test::PlatformFixture fixture;
    fixture.setCodePage(c.acp);
    Variant scalar(kGbZhongWen);
    EXPECT_EQ(VarType(scalar), varString);  // only array elements are widened

    // The bounds come in low and high pairs, so this is one dimension with indexes 1 and 2, not an
    // array of two numbers.
    Variant a = VarArrayCreate({1, 2});
    a.PutElement({1}, kGbZhongWen);
    a.PutElement({2}, Variant(u"x"));
    EXPECT_EQ(a[1], Variant(c.expected));
    EXPECT_EQ(VarType(a[1]), varOleStr);
    // Narrowing with the same code page gives the bytes back.
    EXPECT_EQ(a[1].AsAnsiString(), kGbZhongWen);

    // Covers the other way into an array: a plain char pointer and a Variant inside a nested array
    // must both come out widened, as with PutElement.
    Variant of = VarArrayOf({kGbZhongWen.c_str(), VarArrayOf({Variant(kGbZhongWen)})});
    EXPECT_EQ(of[0], Variant(c.expected));
    EXPECT_EQ(of[1][0], Variant(c.expected));
  }
}

TEST(VariantArray, NestedArraysCopyIndependently) {
  Variant original = VarArrayOf({1, VarArrayOf({"inner", 2}), "top"});
  Variant copy = original;

  // The inner array is taken out as a Variant of its own, so the edits below reach copy when it is
  // put back with PutElement.
  Variant inner = copy[1];
  inner.PutElement({0}, "changed");
  // The second argument is the new high bound, not a count: 0..1 becomes 0..4, which is five
  // elements.
  VarArrayRedim(inner, 4);
  copy.PutElement({1}, inner);
  copy.PutElement({2}, 3.5);
  VarArrayRedim(copy, 5);

  // The original must show none of the edits, neither in its elements nor in the bounds of its
  // nested array.
  EXPECT_EQ(original, VarArrayOf({1, VarArrayOf({"inner", 2}), "top"}));
  EXPECT_EQ(VarArrayHighBound(original, 1), 2);
  EXPECT_EQ(VarArrayHighBound(original[1], 1), 1);
  // The narrow literal was widened when it was put in, so the expected text has to be an OLE
  // string; a narrow one would be a different kind.
  EXPECT_EQ(copy[1][0], Variant(u"changed"));
  EXPECT_EQ(VarArrayHighBound(copy[1], 1), 4);
  EXPECT_EQ(copy[2], Variant(3.5));
  EXPECT_TRUE(VarIsEmpty(copy[5]));

  // An array put into itself holds its earlier state, not a cycle.
  Variant self = VarArrayOf({1, 2});
  self.PutElement({0}, self);
  EXPECT_EQ(self[0], VarArrayOf({1, 2}));
  EXPECT_EQ(self[1], Variant(2));
}

TEST(VariantArray, TwoDimensionsGrowInTheLastKeepingTheContents) {
  // The server list's pattern: [0..1, 0..n], one column per entry.
  Variant list = VarArrayCreate({0, 1, 0, 0});
  const std::vector<std::pair<std::string, int>> entries = {{"alpha", 211}, {"", 212}, {"gamma", 213}};
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    // Column 0 exists from the creation, so growth starts with the second entry. Passing i as the
    // high bound adds one column: i = 1 turns 0..0 into 0..1.
    if (i > 0) VarArrayRedim(list, i);
    list.PutElement({0, i}, entries[static_cast<size_t>(i)].first);
    list.PutElement({1, i}, entries[static_cast<size_t>(i)].second);
  }
  EXPECT_EQ(VarArrayDimCount(list), 2);
  EXPECT_EQ(VarArrayLowBound(list, 1), 0);
  EXPECT_EQ(VarArrayHighBound(list, 1), 1);
  EXPECT_EQ(VarArrayHighBound(list, 2), 2);
  for (int i = 0; i < 3; ++i) {
    // The elements hold wide text, so the expected value is widened too. Copying char by char is
    // enough because the names are ASCII.
    EXPECT_EQ(list.GetElement({0, i}), Variant(WideString(entries[static_cast<size_t>(i)].first.begin(),
                                                          entries[static_cast<size_t>(i)].first.end())));
    EXPECT_EQ(list.GetElement({1, i}), Variant(entries[static_cast<size_t>(i)].second));
  }

  // Bounds that do not start at 0, and a shrink.
  Variant grid = VarArrayCreate({1, 3, 5, 6});
  // Each value encodes its own position, so a cell moved by a resize shows up: row 3, column 5
  // holds 3 * 10 + 5 = 35.
  for (int r = 1; r <= 3; ++r)
    for (int c = 5; c <= 6; ++c) grid.PutElement({r, c}, r * 10 + c);
  VarArrayRedim(grid, 8);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 5; c <= 6; ++c) EXPECT_EQ(grid.GetElement({r, c}), Variant(r * 10 + c));
    for (int c = 7; c <= 8; ++c) EXPECT_TRUE(VarIsEmpty(grid.GetElement({r, c})));
  }
  // Shrinks columns 5..8 to column 5 alone. What was kept stays readable, and column 6, valid a
  // moment ago, now raises.
  VarArrayRedim(grid, 5);
  EXPECT_EQ(VarArrayHighBound(grid, 2), 5);
  EXPECT_EQ(grid.GetElement({3, 5}), Variant(35));
  EXPECT_EQ(RaisedBy([&] { grid.GetElement({3, 6}); }),
            (Raised{"EVariantError", "Variant array index out of bounds"}));
}

TEST(VariantArray, BoundsDimensionsAndMisuse) {
  // Three low and high pairs: 0..1, -1..0 and 2..3. A low bound may be negative.
  Variant cube = VarArrayCreate({0, 1, -1, 0, 2, 3});
  EXPECT_EQ(VarType(cube), varArray | varVariant);
  EXPECT_EQ(VarArrayDimCount(cube), 3);
  EXPECT_EQ(VarArrayLowBound(cube, 2), -1);
  EXPECT_EQ(VarArrayHighBound(cube, 3), 3);
  cube.PutElement({1, -1, 3}, true);
  // The resize touches the last dimension, 2..3 to 2..4, and the element set before it must
  // survive at the same indexes.
  VarArrayRedim(cube, 4);
  EXPECT_EQ(cube.GetElement({1, -1, 3}), Variant(true));
  EXPECT_EQ(VarArrayDimCount(Variant(5)), 0);
  // An array without elements has the high bound -1, so a loop from 0 to the high bound runs zero
  // times.
  EXPECT_EQ(VarArrayHighBound(VarArrayOf({}), 1), -1);

  const Raised bounds{"EVariantError", "Variant array index out of bounds"};
  const Raised notArray{"EVariantError", "Variant is not an array"};
  const Raised create{"EVariantError", "Error creating variant array"};
  Variant scalar(7);
  // These four share one error: an index past 0..1, two indexes for three dimensions, 1 in the
  // dimension -1..0, and a question about a fourth dimension.
  EXPECT_EQ(RaisedBy([&] { cube.GetElement({2, 0, 2}); }), bounds);
  EXPECT_EQ(RaisedBy([&] { cube.GetElement({0, 0}); }), bounds);
  EXPECT_EQ(RaisedBy([&] { cube.PutElement({0, 1, 2}, 1); }), bounds);
  EXPECT_EQ(RaisedBy([&] { VarArrayLowBound(cube, 4); }), bounds);
  EXPECT_EQ(RaisedBy([&] { scalar[0]; }), notArray);
  EXPECT_EQ(RaisedBy([&] { scalar.PutElement({0}, 1); }), notArray);
  EXPECT_EQ(RaisedBy([&] { VarArrayRedim(scalar, 3); }), notArray);
  // Creation fails for an odd number of bounds, for a high bound of -2 under a low bound of 0, and
  // for varInteger as the element kind.
  EXPECT_EQ(RaisedBy([&] { VarArrayCreate({0, 1, 2}); }), create);
  EXPECT_EQ(RaisedBy([&] { VarArrayCreate({0, -2}); }), create);
  EXPECT_EQ(RaisedBy([&] { VarArrayCreate({0, 1}, varInteger); }), create);
}

// One row of the success table. The expected Variant carries the kind of the result as well as its
// value.
struct Conversion {
  const char* name;
  Variant from;
  TVarType to;
  Variant expected;
};

TEST(VariantConversion, Succeeds) {
  test::PlatformFixture fixture;
  ScopedFormatSettings formats;
  // The date rows rely on these two formats. 45000.25 is a quarter of a day after midnight and
  // gives "2023/03/15 06:00:00"; a date at midnight leaves the time out.
  processFormatSettings().SetShortDateFormat("yyyy/mm/dd");
  processFormatSettings().SetLongTimeFormat("hh:nn:ss");
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4. Currency is held as an integer
  // scaled by 10000, so 25000 is 2.5 and gives 2, -35000 is -3.5 and gives -4, and 1.23456 is
  // stored as 12346. True becomes the number -1, not 1. Text becomes a boolean either as true or
  // false in any letter case or as a number, where non-zero means true.
  const Conversion table[] = {
      {"empty to integer", Variant(), varInteger, 0},
      {"empty to string", Variant(), varString, ""},
      {"empty to OLE string", Variant(), varOleStr, u""},
      {"empty to boolean", Variant(), varBoolean, false},
      {"empty to double", Variant(), varDouble, 0.0},
      {"null stays null", Null(), varNull, Null()},
      {"null to empty", Null(), varEmpty, Variant()},
      {"smallint to integer", Variant(short(-7)), varInteger, -7},
      {"integer to smallint", 300, varSmallint, Variant(short(300))},
      {"byte to integer", Variant(static_cast<unsigned char>(200)), varInteger, 200},
      {"integer to byte", 255, varByte, Variant(static_cast<unsigned char>(255))},
      {"integer to int64", -5, varInt64, -5LL},
      {"int64 to double", 5000000000LL, varDouble, 5e9},
      {"integer to double", 5, varDouble, 5.0},
      {"integer to string", -42, varString, "-42"},
      {"int64 to string", 5000000000LL, varString, "5000000000"},
      {"zero to boolean", 0, varBoolean, false},
      {"non-zero to boolean", -3, varBoolean, true},
      {"double rounds half to even (down)", 2.5, varInteger, 2},
      {"double rounds half to even (up)", 3.5, varInteger, 4},
      {"negative double rounds half to even", -2.5, varInteger, -2},
      {"double rounds to nearest", 2.6, varInt64, 3LL},
      {"double to string", 1.5, varString, "1.5"},
      {"small double to string", 0.1, varString, "0.1"},
      {"large double to string", 1e20, varString, "1E20"},
      {"single to double", 1.5f, varDouble, 1.5},
      {"double to single", 0.25, varSingle, 0.25f},
      {"currency to string", VarFromCurrency(12.5), varString, "12.5"},
      {"currency keeps four decimals", VarFromCurrencyScaled(125001), varString, "12.5001"},
      {"negative currency to string", VarFromCurrencyScaled(-1), varString, "-0.0001"},
      {"currency to double", VarFromCurrencyScaled(125000), varDouble, 12.5},
      {"currency rounds half to even", VarFromCurrencyScaled(25000), varInteger, 2},
      {"currency rounds half to even (up)", VarFromCurrencyScaled(-35000), varInteger, -4},
      {"double to currency rounds to four decimals", 1.23456, varCurrency,
       VarFromCurrencyScaled(12346)},
      {"integer to currency", 3, varCurrency, VarFromCurrencyScaled(30000)},
      {"date to double", VarFromDateTime(45000.25), varDouble, 45000.25},
      {"double to date", 45000.5, varDate, VarFromDateTime(45000.5)},
      {"date to integer", VarFromDateTime(45000.25), varInteger, 45000},
      {"date to string", VarFromDateTime(45000.25), varString, "2023/03/15 06:00:00"},
      {"midnight date to string", VarFromDateTime(45000), varString, "2023/03/15"},
      {"midnight date to OLE string", VarFromDateTime(45000), varOleStr, u"2023/03/15"},
      {"string to date", "2023/03/15", varDate, VarFromDateTime(45000)},
      {"empty to date", Variant(), varDate, VarFromDateTime(0)},
      {"true to integer", true, varInteger, -1},
      {"false to integer", false, varInteger, 0},
      {"true to double", true, varDouble, -1.0},
      {"true to string", true, varString, "True"},
      {"false to string", false, varString, "False"},
      {"true to OLE string", true, varOleStr, u"True"},
      {"string TRUE to boolean", "TRUE", varBoolean, true},
      {"string FaLsE to boolean", "FaLsE", varBoolean, false},
      {"OLE string true to boolean", u"true", varBoolean, true},
      {"string 0 to boolean", "0", varBoolean, false},
      {"string 2.5 to boolean", "2.5", varBoolean, true},
      {"string to integer", "42", varInteger, 42},
      {"string with blanks to integer", " 42 ", varInteger, 42},
      {"string to int64", "-9000000000", varInt64, -9000000000LL},
      {"string to double", "-2.5", varDouble, -2.5},
      {"OLE string to integer", u"12", varInteger, 12},
      {"string to smallint", "-300", varSmallint, Variant(short(-300))},
      {"8-bit string widened", kGbZhongWen, varOleStr, u"\u4E2D\u6587"},
      {"OLE string narrowed", u"\u4E2D\u6587", varString, kGbZhongWen},
      {"same kind is a copy", VarArrayOf({1}), varArray | varVariant, VarArrayOf({1})},
      {"anything to variant", 7, varVariant, 7},
  };
  for (const Conversion& row : table) {
    SCOPED_TRACE(row.name);
    Variant result = VarAsType(row.from, row.to);
    EXPECT_EQ(result, row.expected);
    // The kind is taken from the expected value, not from row.to, because varVariant is a target
    // that leaves the source kind alone: 7 stays an integer.
    EXPECT_EQ(VarType(result), row.expected.Type());
  }
}

struct FailedConversion {
  const char* name;
  Variant from;
  TVarType to;
  Raised raised;
};

TEST(VariantConversion, RaisesWhenStrict) {
  test::PlatformFixture fixture;
  const Raised cast{"EVariantError", "Invalid variant type conversion"};
  // Builds the common start of the message, which with() completes: "'abc' is not a valid " plus
  // "integer value". The Raised is passed by value, so the appended text stays in the returned
  // copy.
  auto convert = [](const char* text) {
    return Raised{"EConvertError", std::string("'") + text + "' is not a valid "};
  };
  auto with = [](Raised r, const char* what) {
    r.message += what;
    return r;
  };
  // Two error classes are kept apart. A kind that cannot be converted, or a number out of range,
  // is an EVariantError; text that cannot be read as the target is an EConvertError quoting that
  // text. So 5000000000 to integer fails the first way as an int64, while the text "3000000000"
  // fails the second way. Null raises here where an empty Variant gives 0 or an empty text.
  const FailedConversion table[] = {
      {"null to integer", Null(), varInteger, cast},
      {"null to int64", Null(), varInt64, cast},
      {"null to double", Null(), varDouble, cast},
      {"null to boolean", Null(), varBoolean, cast},
      {"null to string", Null(), varString, cast},
      {"null to OLE string", Null(), varOleStr, cast},
      {"null to date", Null(), varDate, cast},
      {"null to currency", Null(), varCurrency, cast},
      {"array to integer", VarArrayOf({1}), varInteger, cast},
      {"array to string", VarArrayOf({1}), varString, cast},
      {"int64 beyond integer", 5000000000LL, varInteger, cast},
      {"integer beyond smallint", 70000, varSmallint, cast},
      {"integer beyond byte", 256, varByte, cast},
      {"negative to byte", -1, varByte, cast},
      {"double beyond int64", 1e19, varInt64, cast},
      {"double beyond single", 1e39, varSingle, cast},
      {"double beyond currency", 1e16, varCurrency, cast},
      {"no such kind", 1, TVarType{0x0E}, cast},
      {"letters to integer", "abc", varInteger, with(convert("abc"), "integer value")},
      {"decimal to integer", "12.5", varInteger, with(convert("12.5"), "integer value")},
      {"empty text to integer", "", varInteger, with(convert(""), "integer value")},
      {"text beyond integer", "3000000000", varInteger, with(convert("3000000000"), "integer value")},
      {"hex to integer", "$10", varInt64, with(convert("$10"), "integer value")},
      {"OLE letters to integer", u"x1", varInteger, with(convert("x1"), "integer value")},
      {"letters to double", "abc", varDouble, with(convert("abc"), "floating point value")},
      {"letters to currency", "abc", varCurrency, with(convert("abc"), "floating point value")},
      {"word to boolean", "yes", varBoolean, with(convert("yes"), "boolean value")},
      {"letters to date", "abc", varDate, with(convert("abc"), "date")},
  };
  for (const FailedConversion& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RaisedBy([&] { VarAsType(row.from, row.to); }), row.raised);
  }
  // The accessors must refuse Null with the same error as VarAsType, not return a default.
  EXPECT_EQ(RaisedBy([] { Null().AsInteger(); }), cast);
  EXPECT_EQ(RaisedBy([] { Null().AsAnsiString(); }), cast);
  EXPECT_EQ(RaisedBy([] { Variant(3).AsDispatch(); }), cast);
}

TEST(VariantConversion, VarToStrIsLenientOnlyForNull) {
  test::PlatformFixture fixture;
  // VarAsType raises when Null is converted to a string; VarToStr gives an empty text instead. An
  // array still raises, as the last check shows.
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_EQ(VarToStr(Variant()), "");
  EXPECT_EQ(VarToStr(Variant(12)), "12");
  // The expected bytes are those of code page 936, so this relies on the fixture starting with
  // that code page.
  EXPECT_EQ(VarToStr(Variant(u"\u4E2D\u6587")), kGbZhongWen);
  EXPECT_EQ(RaisedBy([] { VarToStr(VarArrayOf({1})); }),
            (Raised{"EVariantError", "Invalid variant type conversion"}));
}

TEST(VariantConversion, AccessorsAndKinds) {
  test::PlatformFixture fixture;
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  // AsCurrency returns the scaled integer, not the amount: 1.5 * 10000 = 15000.
  EXPECT_EQ(VarFromCurrency(1.5).AsCurrency(), 15000);
  EXPECT_EQ(Variant(45000.75).AsDateTime(), 45000.75);
  EXPECT_EQ(Variant(kGbZhongWen).AsWideString(), u"\u4E2D\u6587");
  // An empty Variant yields a null pointer, whereas an integer raises in the strict test above.
  EXPECT_EQ(Variant().AsDispatch(), nullptr);
  // A date is a kind of its own, not a double.
  EXPECT_EQ(VarType(VarFromDateTime(45000)), varDate);
  EXPECT_NE(VarFromDateTime(45000), Variant(45000.0));
  // Texts of the two string kinds are different kinds.
  EXPECT_NE(Variant("a"), Variant(u"a"));
  EXPECT_EQ(Variant("a"), Variant(AnsiString("a")));
  EXPECT_TRUE(VarIsNull(Null()));
  EXPECT_TRUE(VarIsEmpty(Unassigned()));
  EXPECT_FALSE(VarIsEmpty(Null()));
  EXPECT_TRUE(VarIsArray(VarArrayOf({})));
}

} // namespace
} // namespace kq
