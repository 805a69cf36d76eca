/*
 * Checks conversion between code page bytes, UTF-16 and UTF-8 with tables of inputs and exact
 * outputs. Most conversions name their code page, while the ANSI calls take it from a process
 * setting that the platform fixture changes. Input that cannot be converted becomes a question
 * mark, and an unknown code page gives an empty result. Further tests cover reading Big5 bytes as
 * 936 without loss, the cache behind GB literals, and use from several threads at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/CodePage.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// Writes bytes as pairs of digits with blanks between, 0xCA 0xC7 as "CA C7", so that a failed
// comparison is readable whatever the terminal's encoding. The cast to unsigned matters: where
// char is signed, a byte from 0x80 up would give a negative index into digits.
std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Four digits for each UTF-16 unit, highest first: U+662F gives "662F". A character outside the
// basic plane shows as two groups, its surrogates.
std::string hex(std::u16string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char16_t u : text) {
    if (!out.empty()) out += ' ';
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 15];
  }
  return out;
}

struct ToWideRow {
  unsigned codePage;
  std::string bytes;
  std::u16string wide;
};

TEST(CodePage, BytesToUtf16AsWindowsReadsThem) {
  // How much input one '?' uses up is the delicate part. After a lead byte with an impossible
  // trail, only the lead is consumed: 0x81 and a blank give '?' and then the blank. A well-formed
  // pair without a character, such as A3 C0 in 950, is consumed whole and gives a single '?'.
  const ToWideRow rows[] = {
      {936, "\xCA\xC7(&Y)", u"\u662F(&Y)"},
      {936, "\x80", u"\u20AC"},                       // euro sign, single byte
      {936, "\xFF", u"\uF8F5"},
      {936, "\xAA\xA1", u"\uE000"},                   // user-defined area AAA1-AFFE
      {936, "\xA2\xAB", u"\uE766"},                   // user-defined cells of row 2
      {936, "\xD7\xFA", u"\uE810"},
      {936, "\xFE\xFE", u"\uE4C5"},
      {936, "\x81\x40", u"\u4E02"},
      {936, "A\x81", u"A?"},                          // truncated
      {936, "\x81 B", u"? B"},                        // invalid trail is read again
      {936, "\x81\x7F", u"?\x7F"},
      {936, "\x81\x30\x81\x30", u"?0?0"},             // GB18030 four-byte form is not 936
      {950, "\xA4\x40\xAC\x4F", u"\u4E00\u662F"},
      {950, "\xA3\xE1", u"\u20AC"},
      {950, "\xF9\xFE", u"\u2593"},
      {950, "\x80", u"\u0080"},
      {950, "\xA3\xC0", u"?"},                        // unassigned pair
      {950, "\xA1\x7F", u"?\x7F"},
      {950, "x\xA4", u"x?"},
      {1252, "\x80\x9F\xE9", u"\u20AC\u0178\u00E9"},
      {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
      {437, "\x1A\x1C\x7F", u"\x1A\x1C\x7F"},        // ASCII, not IBM's control layout
      {437, "\x80\xE1\xFF", u"\u00C7\u00DF\u00A0"},
      {437, "\xE6\xE5\xE7", u"\u00B5\u03C3\u03C4"},  // 0xE6 is the micro sign
      {936, "", u""},
      {12345, "abc", u""},                            // unknown code page
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.codePage) + ": " + hex(row.bytes));
    EXPECT_EQ(hex(MultiByteToWide(row.codePage, row.bytes)), hex(row.wide));
  }
}

struct ToBytesRow {
  unsigned codePage;
  std::u16string wide;
  std::string bytes;
};

TEST(CodePage, Utf16ToBytesGivesQuestionMarkForWhatIsMissing) {
  const ToBytesRow rows[] = {
      {936, u"\u662F(&Y)", "\xCA\xC7(&Y)"},
      {936, u"\u20AC\u00E9", "\x80\xA8\xA6"},
      {936, u"\uE000\uE766\uE810", "\xAA\xA1\xA2\xAB\xD7\xFA"},
      {936, u"a\u0E01b", "a?b"},                      // Thai letter
      {936, u"\U0001F600", "?"},                      // one '?' for the pair
      {936, std::u16string{u'\xD800', u'x'}, "?x"},   // unpaired surrogate
      {950, u"\u4E00\u662F", "\xA4\x40\xAC\x4F"},
      {950, u"\u4EEC", "?"},                          // simplified only
      {1252, u"\u20AC\u0081\u00E9", "\x80\x81\xE9"},
      {1252, u"\u0101", "?"},                         // no best fit
      {437, u"\u00C7\u00A0\x1A\x7F", "\x80\xFF\x1A\x7F"},
      {437, u"\u20AC\U0001F600", "??"},
      {437, u"\u00B5\u03C3", "\xE6\xE5"},
      {437, u"\u03BC", "?"},  // the Greek mu has no place of its own
      {12345, u"abc", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.codePage) + ": " + hex(row.wide));
    EXPECT_EQ(hex(WideToMultiByte(row.codePage, row.wide)), hex(row.bytes));
  }
}

// Big5 bytes read on a 936 system must come back unchanged when written again, even though the
// characters in between are the wrong ones. The loops try 89 lead bytes with 157 trail bytes,
// 13973 pairs.
TEST(CodePage, EveryBig5PairSurvivesAReadAs936) {
  std::vector<std::string> broken;
  for (int lead = 0xA1; lead <= 0xF9; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      // Big5 trail bytes lie in 0x40-0x7E and 0xA1-0xFE; the gap between them is skipped.
      if (trail > 0x7E && trail < 0xA1) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string wide = MultiByteToWide(CP_GBK, pair);
      // Exactly one unit is required, so a pair that fell apart into two characters counts as
      // broken even if its bytes would survive.
      if (wide.size() != 1 || WideToMultiByte(CP_GBK, wide) != pair) broken.push_back(hex(pair));
    }
  }
  // The message is built only when the check fails, and then broken has a first element.
  EXPECT_TRUE(broken.empty()) << broken.size() << " pairs, first " << broken.front();
}

TEST(CodePage, LeadBytesPerCodePage) {
  struct Row {
    unsigned codePage;
    unsigned char byte;
    bool lead;
  };
  // In 936 the byte 0x80 is the euro sign by itself, so lead bytes start at 0x81. The pages 1252
  // and 437 have single bytes only.
  const Row rows[] = {
      {936, 0x80, false}, {936, 0x81, true},  {936, 0xFE, true},  {936, 0xFF, false},
      {936, 0x7C, false}, {950, 0x81, true},  {950, 0xA4, true},  {950, 0xFF, false},
      {1252, 0x81, false}, {1252, 0xE9, false}, {437, 0xB0, false}, {437, 0x81, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(IsLeadByte(row.codePage, row.byte), row.lead) << row.codePage << " " << int{row.byte};
}

TEST(CodePage, AnsiCallsFollowTheSetting) {
  test::PlatformFixture fixture;
  const std::string bytes = "\xA4\x40";
  const unsigned pages[] = {936, 950, 1252, 437};
  for (unsigned page : pages) {
    SCOPED_TRACE(page);
    fixture.setCodePage(page);
    EXPECT_EQ(GetACP(), page);
    EXPECT_EQ(AnsiToWide(bytes), MultiByteToWide(page, bytes));
    EXPECT_EQ(MultiByteToWide(CP_ACP, bytes), MultiByteToWide(page, bytes));
    EXPECT_EQ(WideToAnsi(u"\u4E00\u20AC"), WideToMultiByte(page, u"\u4E00\u20AC"));
    EXPECT_EQ(IsLeadByte(CP_ACP, 0xA4), page == 936 || page == 950);
  }
  // The sample bytes decode differently in the two double-byte pages, so the loop above would
  // notice if the setting were ignored.
  EXPECT_NE(MultiByteToWide(936, bytes), MultiByteToWide(950, bytes));
  EXPECT_TRUE(IsKnownCodePage(437));
  // 65001 is the Windows number for UTF-8, which is served by the Utf8 functions and not by the
  // code page tables.
  EXPECT_FALSE(IsKnownCodePage(65001));
}

TEST(CodePage, Utf8Helpers) {
  EXPECT_EQ(Utf8ToWide("\xE6\x98\xAF\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u662F\u20AC\U0001F600");
  // The literal is split because a hex escape runs on over hex digits and would swallow the 'b'.
  // The cut three-byte sequence at the end gives one '?', not one for each byte.
  EXPECT_EQ(Utf8ToWide("a\xFF" "b\xE6\x98"), u"a?b?");
  EXPECT_EQ(WideToUtf8(u"\u662F\U0001F600"), "\xE6\x98\xAF\xF0\x9F\x98\x80");
  EXPECT_EQ(WideToUtf8(std::u16string{u'a', u'\xDC00'}), "a?");
  EXPECT_EQ(BytesToUtf8(CP_GBK, "\xCA\xC7\x80"), "\xE6\x98\xAF\xE2\x82\xAC");
  EXPECT_EQ(BytesToUtf8(CP_BIG5, "\xA4\x40"), "\xE4\xB8\x80");
  EXPECT_EQ(Utf8ToBytes(CP_BIG5, "\xE4\xB8\x80"), "\xA4\x40");
  // The accented e exists in Latin-1 as 0xE9; the Chinese character does not and becomes '?'.
  EXPECT_EQ(Utf8ToBytes(CP_LATIN1, "\xC3\xA9\xE6\x98\xAF"), "\xE9?");
}

TEST(CodePage, GbLiteralIs936WhateverTheSetting) {
  test::PlatformFixture fixture;
  fixture.setCodePage(950);
  const AnsiString& first = GB("是(&Y)");
  EXPECT_EQ(hex(first), "CA C7 28 26 59 29");
  fixture.setCodePage(1252);
  const std::string sameText = "是(&Y)";
  // The same text at another address yields the same object, so results are kept by content and
  // not by pointer. The reference taken under 950 is also still good after the change to 1252.
  EXPECT_EQ(&GB(sameText.c_str()), &first);
  EXPECT_EQ(GB(""), "");
}

TEST(CodePage, ConversionsFromManyThreads) {
  const std::string gbText = "\xCA\xC7\x80\xAA\xA1";
  const std::u16string wide = MultiByteToWide(CP_GBK, gbText);
  std::vector<std::string> literals;
  // With 200 rounds over 50 texts, each thread meets each text four times, so both the first
  // conversion and later lookups run in competition with other threads.
  for (int i = 0; i < 50; ++i) literals.push_back("是" + std::to_string(i));

  // One counter for each thread, so the threads share no counter and need no lock.
  std::vector<int> failures(8, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < failures.size(); ++t) {
    // The index is copied because the loop variable moves on; the rest is captured by reference
    // and has to live until the joins.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        if (MultiByteToWide(CP_GBK, gbText) != wide) ++failures[t];
        if (WideToMultiByte(CP_GBK, wide) != gbText) ++failures[t];
        if (MultiByteToWide(CP_BIG5, "\xA4\x40") != u"\u4E00") ++failures[t];
        const std::string& literal = literals[static_cast<size_t>(round) % literals.size()];
        // The Chinese character takes three bytes in UTF-8 and two in 936, so the expected text
        // swaps the first three bytes and keeps the number.
        if (GB(literal.c_str()) != "\xCA\xC7" + literal.substr(3)) ++failures[t];
      }
    });
  }
  // The counters may be read only after the joins.
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

} // namespace
} // namespace kq
