/*
 * Checks how variants and plain strings are converted between 8-bit text in a requested code page
 * and wide text, and what happens when the fixture's ANSI code page differs from the requested
 * one. Most tests build a tree, convert it for 936 and compare the result with the original or
 * with known characters. The current code page matters from the moment a string enters an array,
 * so a test must set it before building its input. Failures are observed through a log file whose
 * name and time stamp depend on the clock set up beforehand.
 */
#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "runtime/LibStrs.h"
#include "tests/runtime/RuntimeTestSupport.h"

namespace kqr {
namespace {

using kq::VarArrayOf;
using test::corvaneKey;

const AnsiString& zhongwen() { return kq::GB("中文"); }  // D6D0 CEC4: valid Big5 bytes too

class Widening : public ::testing::Test {
protected:
  // The clock gives the date in the log file's name, and ClientPath names the folder under which
  // logLines looks for it; change one of these and logLines must follow.
  void SetUp() override {
    fx.setClock(kq::EncodeDate(2024, 3, 5));
    fx.writeRegistry(corvaneKey("ClientPath=" + fx.clientDir().string() + "\n"));
  }
  // Reads the file afresh on each call, so within one test the lines add up.
  std::vector<std::string> logLines() const {
    return test::readLines(fx.clientDir() / "Log" / "Alert_libstrs_20240305.log");
  }
  // A request-like tree: strings, numbers, a date, a Boolean, Empty and Null
  // at every level of five nested 1-D arrays.
  static Variant nestedTree(const AnsiString& text) {
    // The innermost array is [text, 7]. Each round then wraps the tree so far as element 1 and
    // puts a marked string in element 0. The outermost array therefore carries "#3", and a
    // depth-first walk meets #3, #2, #1, #0 and last the bare text: five strings.
    Variant inner = VarArrayOf({Variant(text), Variant(7)});
    for (int level = 0; level < 4; ++level)
      inner = VarArrayOf({Variant(text + "#" + kq::IntToStr(level)), inner, Variant(level),
                          kq::VarFromDateTime(45000.5), Variant(true), Variant(), kq::Null(),
                          Variant(2.5)});
    return inner;
  }
  // Every OLE string of the tree, depth first.
  static void strings(const Variant& v, std::vector<WideString>& out) {
    // Walks dimension 1 only, which is enough for the 1-D arrays of nestedTree. A string held as
    // varString would not be collected.
    if (v.IsArray()) {
      for (int i = kq::VarArrayLowBound(v, 1); i <= kq::VarArrayHighBound(v, 1); ++i) strings(v[i], out);
    } else if (v.Type() == kq::varOleStr) {
      out.push_back(v.AsWideString());
    }
  }
  static std::vector<WideString> strings(const Variant& v) {
    std::vector<WideString> out;
    strings(v, out);
    return out;
  }
  // The tree with its strings replaced and everything else kept.
  static bool sameShape(const Variant& a, const Variant& b) {
    if (a.IsArray() != b.IsArray()) return false;
    // A string only has to face another string, whatever its text; any other value must be equal.
    if (!a.IsArray()) return a.Type() == kq::varOleStr ? b.Type() == kq::varOleStr : a == b;
    if (kq::VarArrayHighBound(a, 1) != kq::VarArrayHighBound(b, 1)) return false;
    // Starts at 0 and compares only upper bounds, so it suits arrays made by VarArrayOf, not ones
    // with another lower bound.
    for (int i = 0; i <= kq::VarArrayHighBound(a, 1); ++i)
      if (!sameShape(a[i], b[i])) return false;
    return true;
  }

  kq::test::PlatformFixture fx;
  kq::ScopedFormatSettings formats{kq::TFormatSettings{}};
};

TEST_F(Widening, SameCodePageKeepsEveryString) {
  const Variant tree = nestedTree(zhongwen());
  const Variant widened = VarAnsiToWideCP(tree, 936);
  EXPECT_EQ(widened, tree);
  // The first two characters are compared because four of the strings end in a "#n" mark.
  for (const WideString& s : strings(widened)) EXPECT_EQ(s.substr(0, 2), u"中文");
  EXPECT_EQ(strings(widened).size(), 5u);

  // Outside an array the value is still 8-bit, so here the conversion has to change its type as
  // well.
  const Variant scalar = VarAnsiToWideCP(Variant(zhongwen()), 936);
  EXPECT_EQ(scalar.Type(), kq::varOleStr);
  EXPECT_EQ(scalar.AsWideString(), u"中文");
  EXPECT_EQ(VarWideToAnsiCP(tree, 936), tree);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(Widening, GbBytesUnderBig5AreReadAgainAsGb) {
  fx.setCodePage(950);
  const Variant tree = nestedTree(zhongwen());
  // On the way into the arrays the GB bytes were widened as Big5.
  for (const WideString& s : strings(tree)) EXPECT_NE(s.substr(0, 2), u"中文");

  const Variant widened = VarAnsiToWideCP(tree, 936);
  // Plain equality would fail here, since the strings are meant to differ from the misread ones.
  EXPECT_TRUE(sameShape(widened, tree));
  const auto texts = strings(widened);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], u"中文#3");
  EXPECT_EQ(texts[1], u"中文#2");
  EXPECT_EQ(texts[3], u"中文#0");
  EXPECT_EQ(texts[4], u"中文");

  // Narrowing gives the GB bytes back (held widened as Big5 again).
  const Variant narrowed = VarWideToAnsiCP(widened, 936);
  EXPECT_EQ(narrowed, tree);
  // Four steps through element 1 lead to the innermost array, whose element 0 is the unmarked
  // text. AsAnsiString narrows it with 950, which undoes the Big5 widening and yields the GB
  // bytes.
  EXPECT_EQ(narrowed[1][1][1][1][0].AsAnsiString(), zhongwen());
}

TEST_F(Widening, ScalarsUnderBig5) {
  fx.setCodePage(950);
  const Variant fromBytes = VarAnsiToWideCP(Variant(zhongwen()), 936);
  EXPECT_EQ(fromBytes.Type(), kq::varOleStr);
  EXPECT_EQ(fromBytes.AsWideString(), u"中文");
  // This string is already wide but was misread as Big5, so it must go back to bytes before 936
  // can be applied.
  const Variant fromWide = VarAnsiToWideCP(Variant(kq::AnsiToWide(zhongwen())), 936);
  EXPECT_EQ(fromWide.AsWideString(), u"中文");

  const Variant narrowed = VarWideToAnsiCP(Variant(u"中文"), 936);
  // A scalar comes back as a real 8-bit string, unlike an array element, which is held wide.
  EXPECT_EQ(narrowed.Type(), kq::varString);
  EXPECT_EQ(narrowed.AsAnsiString(), zhongwen());
  // An 8-bit string is widened with the ANSI code page before it is encoded.
  EXPECT_EQ(VarWideToAnsiCP(Variant(kq::WideToAnsi(u"中文")), 936).AsAnsiString(), zhongwen());
}

TEST_F(Widening, Big5CannotCarryEveryGbCharacter) {
  fx.setCodePage(950);
  // Full-width A (GB A3C1) is no Big5 character: it is lost on the way in.
  const Variant tree = VarArrayOf({Variant(kq::GB("Ａ中"))});
  // The loss happens while the array is built, before the conversion runs, so no later step can
  // bring the character back.
  const WideString widened = VarAnsiToWideCP(tree, 936)[0].AsWideString();
  EXPECT_NE(widened, u"Ａ中");
  EXPECT_EQ(widened.find(u'Ａ'), WideString::npos);
}

TEST_F(Widening, TwoDimensionsOneLevelThreeNotAtAll) {
  fx.setCodePage(950);
  // The bounds come in pairs: the first dimension runs 0 to 1, the second 1 to 2. The walk must
  // respect a lower bound other than 0.
  Variant grid = kq::VarArrayCreate({0, 1, 1, 2});
  grid.PutElement({0, 1}, Variant(zhongwen()));
  grid.PutElement({1, 2}, Variant(zhongwen()));
  grid.PutElement({0, 2}, VarArrayOf({Variant(zhongwen())}));
  grid.PutElement({1, 1}, Variant(12));
  const Variant widened = VarAnsiToWideCP(grid, 936);
  EXPECT_EQ(widened.GetElement({0, 1}).AsWideString(), u"中文");
  EXPECT_EQ(widened.GetElement({1, 2}).AsWideString(), u"中文");
  EXPECT_EQ(widened.GetElement({0, 2}), grid.GetElement({0, 2}));  // not entered
  EXPECT_EQ(widened.GetElement({1, 1}), Variant(12));
  // The nested array was left alone both ways, so the whole grid comes back equal.
  EXPECT_EQ(VarWideToAnsiCP(widened, 936), grid);

  // A 2-D array nested in a 1-D one is converted, its own nested arrays not.
  const Variant outer = VarAnsiToWideCP(VarArrayOf({grid}), 936);
  EXPECT_EQ(outer[0].GetElement({0, 1}).AsWideString(), u"中文");
  EXPECT_EQ(outer[0].GetElement({0, 2}), grid.GetElement({0, 2}));

  Variant cube = kq::VarArrayCreate({0, 1, 0, 1, 0, 1});
  cube.PutElement({1, 0, 1}, Variant(zhongwen()));
  // With three dimensions the array is returned as it is, its string still in the Big5 reading.
  EXPECT_EQ(VarAnsiToWideCP(cube, 936), cube);
  EXPECT_EQ(VarWideToAnsiCP(cube, 936), cube);
}

TEST_F(Widening, OtherKindsStayAsTheyAre) {
  fx.setCodePage(950);
  const Variant values[] = {Variant(), kq::Null(), Variant(5), Variant(2.5), Variant(true),
                            kq::VarFromDateTime(45000.25), kq::VarFromCurrency(1.5), Variant(7LL)};
  for (const Variant& v : values) {
    EXPECT_EQ(VarAnsiToWideCP(v, 936), v) << v;
    EXPECT_EQ(VarWideToAnsiCP(v, 936), v) << v;
    // The same value is tried one and two levels deep, to show that the walk does not alter it
    // either.
    EXPECT_EQ(VarAnsiToWideCP(VarArrayOf({v, VarArrayOf({v})}), 936), VarArrayOf({v, VarArrayOf({v})}));
  }
}

TEST_F(Widening, EmptyStringAndNulCutting) {
  const Variant empty = VarAnsiToWideCP(Variant(""), 936);
  // An empty string stays a string; it must not turn into Empty or Null.
  EXPECT_EQ(empty.Type(), kq::varOleStr);
  EXPECT_EQ(empty.AsWideString(), u"");
  EXPECT_EQ(VarWideToAnsiCP(Variant(u""), 936), Variant(""));

  // The explicit length keeps the NUL and "cd" in the input. Without it the literal would end at
  // the NUL and the cut to "ab" would prove nothing.
  const AnsiString withNul("ab\0cd", 5);
  EXPECT_EQ(AnsiToWideCP(withNul, 936), u"ab");
  EXPECT_EQ(WideToAnsiCP(WideString(u"ab\0cd", 5), 936), "ab");
  EXPECT_EQ(VarAnsiToWideCP(VarArrayOf({Variant(withNul)}), 936)[0].AsWideString(), u"ab");
  EXPECT_EQ(VarWideToAnsiCP(Variant(WideString(u"ab\0cd", 5)), 936).AsAnsiString(), "ab");
}

TEST_F(Widening, StringConversions) {
  EXPECT_EQ(AnsiToWideCP(zhongwen(), 936), u"中文");
  EXPECT_EQ(WideToAnsiCP(u"中文", 936), zhongwen());
  EXPECT_EQ(WideToAnsiCP(u"x\u0E01y", 936), "x?y");     // no such character in 936
  EXPECT_EQ(AnsiToWideCP("", 936), u"");
  EXPECT_EQ(WideToAnsiCP(u"", 936), "");
  // A code page that cannot be read takes the ANSI code page instead.
  fx.setCodePage(950);
  // The expected value is computed while 950 is current, so it is the Big5 reading of the GB
  // bytes.
  EXPECT_EQ(AnsiToWideCP(zhongwen(), 12345), kq::AnsiToWide(zhongwen()));
  EXPECT_EQ(WideToAnsiCP(u"中", 12345), kq::WideToAnsi(u"中"));
}

TEST_F(Widening, FailureGivesTheUnconvertedTreeAndOneLogLine) {
  fx.setCodePage(950);
  const Variant tree = nestedTree(zhongwen());
  int calls = 0;
  // Stands in for the conversion of one string. Two strings succeed before the third raises, so a
  // half-converted tree would show up in the comparison below.
  auto failOnThird = [&](const WideString& text, unsigned) {
    if (++calls == 3) throw kq::EVariantError("Invalid variant operation");
    return Variant(text + u"!");
  };
  EXPECT_EQ(VarAnsiToWideCP(tree, 936, failOnThird), tree);
  // The walk stops at the error; the two remaining strings are not tried.
  EXPECT_EQ(calls, 3);
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  // The time stamp takes 26 characters: 24 up to the milliseconds with the opening bracket, then
  // the closing bracket and a blank.
  EXPECT_EQ(lines[0].substr(26), "LINE[115] Invalid variant operation");

  // Without the reset the counter would already be past 3 and the callback would not raise again.
  calls = 0;
  EXPECT_EQ(VarWideToAnsiCP(tree, 936, failOnThird), tree);
  lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(26), "LINE[2735] Invalid variant operation");
  EXPECT_EQ(lines[1].substr(0, 26), "[2024/03/05 00:00:00:000] ");
}

TEST_F(Widening, TheCallersTreeIsNeverChanged) {
  fx.setCodePage(950);
  const Variant tree = nestedTree(zhongwen());
  Variant mine = tree;
  Variant widened = VarAnsiToWideCP(mine, 936);
  EXPECT_EQ(mine, tree);
  // Proves that the conversion did something; under 936 the result would equal the input and the
  // check on mine would say nothing.
  EXPECT_NE(widened, tree);
  Variant narrowed = VarWideToAnsiCP(widened, 936);
  EXPECT_NE(widened, tree);
  EXPECT_EQ(narrowed, tree);
}

TEST_F(Widening, ArraySteps) {
  // A value that is no array is handed back unchanged by the array step.
  EXPECT_EQ(VarAnsiToWideArray(Variant("x"), 936), Variant("x"));  // nothing to walk
  fx.setCodePage(950);
  EXPECT_EQ(VarAnsiToWideArray(VarArrayOf({Variant(zhongwen())}), 936)[0].AsWideString(), u"中文");
  EXPECT_EQ(VarWideToAnsiArray(VarArrayOf({Variant(u"中文")}), 936)[0].AsAnsiString(), zhongwen());
}

} // namespace
} // namespace kqr
