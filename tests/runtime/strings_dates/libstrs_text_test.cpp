/*
 * Checks the text helpers of LibStrs: splitting text into fields, replacing, button captions,
 * packing a list into one string, and small Variant and number conversions. Splitting and
 * replacing respect the double-byte characters of the active code page, so tests that depend on it
 * create a PlatformFixture first. Most cases are rows of input and expected output, and many pin
 * what happens on empty or odd input. The last two tests are built only from generation 9 on.
 */
#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "runtime/LibStrs.h"
#include "runtime/strings_dates/TalmorayU.h"
#include "tests/runtime/RuntimeTestSupport.h"

namespace kqr {
namespace {

// A string and not a char, so that "x" + F joins text; adding a char to a literal would move its
// pointer instead.
const AnsiString F(1, kFieldSep);

struct FieldRow {
  AnsiString text;
  AnsiString sep;
  int n;
  AnsiString expected;
};

// Fields count from 1. An index outside the text gives empty text, just as an empty field does, so
// only CountDelimitedFields can tell the two apart. With an empty separator the whole text is
// field 1.
TEST(LibStrsFields, GetDelimitedField) {
  const AnsiString xyz = "x" + F + "y" + F + "z";
  const FieldRow rows[] = {
      {xyz, F, 1, "x"},
      {xyz, F, 2, "y"},
      {xyz, F, 3, "z"},
      {xyz, F, 4, ""},
      {xyz, F, 0, ""},
      {xyz, F, -1, ""},
      {"x" + F, F, 1, "x"},
      {"x" + F, F, 2, ""},
      {"x" + F, F, 3, ""},
      {F + "x", F, 1, ""},
      {F + "x", F, 2, "x"},
      {"", F, 1, ""},
      {"a" + F + F + "c", F, 2, ""},
      {"a" + F + F + "c", F, 3, "c"},
      {"a,b", ",", 2, "b"},
      {"ab::cd::ef", "::", 2, "cd"},
      {"ab", "", 1, "ab"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(GetDelimitedField(r.text, r.sep, r.n), r.expected) << r.text << " #" << r.n;
}

// The count is the number of separators plus one, so "a,b," has three fields, the last one empty.
// Empty text is the exception with 0.
TEST(LibStrsFields, CountDelimitedFields) {
  const std::pair<AnsiString, int> rows[] = {
      {"", 0}, {"a", 1}, {"a,b,", 3}, {",", 2}, {"a,b", 2}, {"a;b", 1},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(CountDelimitedFields(text, ","), expected) << text;
  EXPECT_EQ(CountDelimitedFields("x" + F + "y", F), 2);
  EXPECT_EQ(CountDelimitedFields("ab", ""), 1);
}

// The token is returned and the argument is shortened to what follows the separator. Both "abc"
// and "a;" leave nothing behind, so a loop that runs until the text is empty never sees a trailing
// empty field.
TEST(LibStrsFields, CutFirstToken) {
  struct Row {
    AnsiString text, sep, token, rest;
  };
  const Row rows[] = {
      {"abc", ";", "abc", ""},
      {"a;b;c", ";", "a", "b;c"},
      {";b", ";", "", "b"},
      {"a;", ";", "a", ""},
      {"2024//01", "//", "2024", "01"},
      {"", ";", "", ""},
      {"abc", "", "abc", ""},
  };
  for (const auto& r : rows) {
    // A copy, because the call changes its argument and the row is still needed for the messages.
    AnsiString text = r.text;
    EXPECT_EQ(CutFirstToken(text, r.sep), r.token) << r.text;
    EXPECT_EQ(text, r.rest) << r.text;
  }
}

// 亅 is 81 7C in GBK: its trail byte is "|", which must not split the field.
TEST(LibStrsFields, SeparatorNeverMatchesATrailByte) {
  // The checks up to setCodePage rely on the double-byte code page the fixture starts with.
  kq::test::PlatformFixture fx;
  const AnsiString text = "\x81\x7c|x";
  EXPECT_EQ(GetDelimitedField(text, "|", 1), "\x81\x7c");
  EXPECT_EQ(GetDelimitedField(text, "|", 2), "x");
  EXPECT_EQ(CountDelimitedFields(text, "|"), 2);
  AnsiString rest = text;
  EXPECT_EQ(CutFirstToken(rest, "|"), "\x81\x7c");
  EXPECT_EQ(ReplaceAllStr(text, "|", "", false), "\x81\x7c" "x");

  // A code page without double-byte characters splits at every "|".
  fx.setCodePage(1252);
  // The same bytes now fall into "\x81", an empty field and "x", which makes three fields.
  EXPECT_EQ(GetDelimitedField(text, "|", 1), "\x81");
  EXPECT_EQ(CountDelimitedFields(text, "|"), 3);
}

// Restarting means that a replacement can form a new match with the text before it: "aaab" becomes
// "aab", then "ab", then "b". Where the new text holds the old one there is no second look, or "a"
// to "ba" would never end. Trimming removes control characters as well as blanks.
TEST(LibStrsText, ReplaceAllStr) {
  struct Row {
    AnsiString text, oldText, newText;
    bool trim;
    AnsiString expected;
  };
  const Row rows[] = {
      {"aaab", "ab", "b", false, "b"},           // the search restarts at the start
      {"Abc", "abc", "ABC", false, "Abc"},       // equal ignoring case: nothing at all
      {"abcabc", "b", "", false, "acac"},
      {"a;b;c;", ";", "", false, "abc"},
      {"line\r\nnext\r\n", "\r\n", "", false, "linenext"},
      {"abc", "", "x", false, "abc"},            // an empty search text changes nothing
      {"a", "a", "ba", false, "ba"},             // the replacement holds the searched text
      {"aXa", "a", "aa", false, "aaXaa"},
      {"aab", "ab", "bbaa", false, "abbaa"},     // would grow without end if rescanned
      {"ab", "ab", "cd", false, "cd"},
      {"  x y \t", "y", "z", true, "x z"},
      {"\x01 ab \x1f", "zz", "q", true, "ab"},
      {"  ab  ", "ab", "AB", true, "ab"},        // trimmed even when nothing is replaced
  };
  for (const auto& r : rows)
    EXPECT_EQ(ReplaceAllStr(r.text, r.oldText, r.newText, r.trim), r.expected)
        << r.text << " / " << r.oldText << " -> " << r.newText;
}

// A month outside 1 to 12 gives 0. The century rows cover the leap rule: 1900 is a common year,
// 2000 a leap year.
TEST(LibStrsText, DaysInMonth) {
  const std::tuple<int, int, int> rows[] = {
      {1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 2, 28}, {2024, 1, 31}, {2024, 4, 30},
      {2024, 12, 31}, {2024, 13, 0}, {2024, 0, 0},
  };
  for (const auto& [y, m, days] : rows) EXPECT_EQ(DaysInMonth(y, m), days) << y << "-" << m;
}

// Names are matched with their exact case, and a name without a caption comes back unchanged.
TEST(LibStrsText, ButtonCaptions) {
  const std::pair<const char*, const char*> rows[] = {
      {"Yes", "是(&Y)"},      {"No", "否(&N)"},        {"OK", "确定"},        {"Cancel", "取消"},
      {"Abort", "中断(&A)"},  {"Retry", "重试(&R)"},   {"Ignore", "忽略(&I)"}, {"All", "全部(&A)"},
      {"NoToAll", "全否(&o)"}, {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
  };
  // The captions are UTF-8 here, while the function returns bytes of code page 936, so the
  // expected text is converted first.
  for (const auto& [name, caption] : rows)
    EXPECT_EQ(GetLocalButtonCaption(name), kq::Utf8ToBytes(936, caption)) << name;
  // Spelled out in bytes, so that this check does not lean on the conversion used above.
  EXPECT_EQ(GetLocalButtonCaption("Yes"), "\xca\xc7(&Y)");
  EXPECT_EQ(GetLocalButtonCaption("yes"), "yes");
  EXPECT_EQ(GetLocalButtonCaption("Close"), "Close");
}

// Compares the text exactly: blanks are not trimmed, and neither the host name nor other loopback
// addresses count.
TEST(LibStrsText, IsLocalHostIP) {
  EXPECT_TRUE(IsLocalHostIP("127.0.0.1"));
  for (const char* other : {" 127.0.0.1", "127.0.0.1 ", "localhost", "127.1", "127.0.0.2", ""})
    EXPECT_FALSE(IsLocalHostIP(other)) << other;
}

// Element 0 holds the number of values that follow. The result is the prefix, the count and the
// values, each closed by \x03, as wide text.
TEST(LibStrsText, PackListToStr) {
  kq::test::PlatformFixture fx;
  Variant list = kq::VarArrayCreate({0, 2});
  list.PutElement({0}, Variant(2));
  list.PutElement({1}, Variant("a1"));
  list.PutElement({2}, Variant(kq::GB("中")));
  // The literal is cut after each \x03 because a hex escape takes in all hex digits that follow:
  // "\x032" would be one character.
  EXPECT_EQ(PackListToStr("P", list), u"P\x03" u"2\x03" u"a1\x03" u"中\x03");

  Variant none = kq::VarArrayOf({Variant(0)});
  EXPECT_EQ(PackListToStr("P", none), u"P\x03" u"0\x03");
  // A negative count is written as it stands, but no values follow it, so "x" is missing from the
  // result. The empty prefix still gets its closing mark.
  Variant negative = kq::VarArrayOf({Variant(-1), Variant("x")});
  EXPECT_EQ(PackListToStr("", negative), u"\x03-1\x03");
}

// Zero and empty text are values, not missing ones.
TEST(LibStrsText, VariantHelpers) {
  EXPECT_TRUE(VarIsEmptyOrNull(Variant()));
  EXPECT_TRUE(VarIsEmptyOrNull(kq::Null()));
  EXPECT_FALSE(VarIsEmptyOrNull(Variant(0)));
  EXPECT_FALSE(VarIsEmptyOrNull(Variant("")));
  EXPECT_EQ(IfVar(true, Variant(1), Variant("b")), Variant(1));
  EXPECT_EQ(IfVar(false, Variant(1), Variant("b")), Variant("b"));
  EXPECT_EQ(IIF(true, Variant(1), Variant("b")), Variant(1));
  EXPECT_EQ(IIF(false, Variant(1), kq::Null()), kq::Null());
}

#if KQ_GEN >= 9
// The whole text must be a finite number with a point as decimal sign. Trailing letters, thousands
// separators, "inf" and "nan" give the fallback, which differs from the parsed value in the rows
// that parse.
TEST(LibStrsText, StrToFloatDefVal) {
  const std::tuple<const char*, double, double> rows[] = {
      {"1,5", 7, 7}, {"2.5", 7, 2.5}, {"-2.5e2", 0, -250}, {"1e3", 0, 1000}, {"", 7, 7},
      {"abc", 7, 7}, {"2.5x", 7, 7}, {"inf", 7, 7}, {"nan", 7, 7}, {"1,000.5", 7, 7},
  };
  for (const auto& [text, fallback, expected] : rows)
    EXPECT_DOUBLE_EQ(StrToFloatDefVal(text, fallback), expected) << text;
}

TEST(LibStrsText, GetLongTempPathIsThePrivateFolder) {
  kq::test::PlatformFixture fx;
  const AnsiString temp = GetLongTempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '/');
  // rfind limited to position 0 is a prefix test: the folder must lie below the fixture's root.
  EXPECT_EQ(temp.rfind(fx.tempRoot().string(), 0), 0u) << temp;
  // The mask leaves just the read, write and execute bits, which must belong to the owner alone.
  EXPECT_EQ(std::filesystem::status(temp).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}
#endif

} // namespace
} // namespace kqr
