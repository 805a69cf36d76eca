/*
 * Checks the converter on plain values: how the system, interface and database code pages choose a
 * UI and a DB mode, what each mode does to each kind of value, and where errors end up. A test
 * sets the code pages and the library path before it creates a converter, because creation reads
 * the pages and loads the library when a mode is not 0. A marking double shows the direction as
 * "@B" or "@G" where only the path matters; the outside library is used where the bytes count. The
 * fixture's fixed clock makes the alert log's name and time stamps predictable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Variant.h"
#include "runtime/codepage/CodeConverter.h"
#include "runtime/codepage/TranslatorU.h"
#include "tests/runtime/OutsideLibraryTestSupport.h"

namespace kqr {
namespace {

using kq::Null;
using kq::Unassigned;
using kq::VarArrayCreate;
using kq::VarArrayOf;
using test::big5;
using test::fakeDir;
using test::gb;

class CodeConversion : public ::testing::Test {
protected:
  void SetUp() override {
    // Must match the date in logLines and the stamps the log test compares: 20240305 and
    // 13:04:05:067.
    fx.setClock(test::fixedNow());
    fx.writeCorvaneRegistry();
  }

  // The client INI with the code pages, on a system of the ANSI code page.
  void configure(unsigned system, const char* ui, const char* db) {
    // The system page is a platform setting, while the other two come from the INI. A test may
    // call this again; converters created afterwards follow the new pages.
    fx.setCodePage(system);
    fx.writeFile("client/CorvaneC.ini", std::string("[CodePage]\r\nUICodePage=") + ui +
                                            "\r\nDBCodePage=" + db + "\r\n");
  }
  // Replaces the whole path, so a library missing from this folder is not found in another one.
  void useLibrary(const std::string& dir) { fx.settings().libraryPath = {dir}; }
  std::vector<std::string> logLines() const {
    return test::readLines(fx.clientDir() / "Log" / "Alert_CodeConverter_20240305.log");
  }

  kq::test::PlatformFixture fx;
  kq::ScopedFormatSettings formats{kq::TFormatSettings{}};
};

TEST_F(CodeConversion, TranslatorReportsAMissingLibraryOrProcedure) {
  useLibrary(fakeDir("missing"));
  try {
    // The constructor itself loads the library, so the exception leaves no translator behind.
    TTranslator t;
    FAIL() << "loaded";
  } catch (const kq::Exception& e) {
    // The message names the DLL on this platform too, although the file loaded is Kqlanguage.so.
    EXPECT_EQ(e.Message(), "Load Library Kqlanguage.dll Error!");
  }

  // This library can be loaded but lacks a procedure the translator needs, so the second message
  // appears instead of the first.
  useLibrary(fakeDir("kql-half"));
  try {
    TTranslator t;
    FAIL() << "loaded";
  } catch (const kq::Exception& e) {
    EXPECT_EQ(e.Message(), "Get Library Procedure Address Error!");
  }
  // The failed creation freed the library again.
  EXPECT_FALSE(test::isLoaded(fakeDir("kql-half") + "/Kqlanguage.so"));
}

TEST_F(CodeConversion, TranslatorExistsWhenEitherModeConverts) {
  // An interface page of 950 gives UI mode 2; 936 gives 0 on a 936 system and 4 on a 950 one. The
  // DB mode compares interface and database: 0 when equal, 2 for Big5 over GB, 1 for GB over Big5.
  // The last row shows that UI mode 4 alone is enough for a translator.
  struct Row {
    unsigned system;
    const char* ui;
    const char* db;
    int uiMode;
    int dbMode;
    bool translator;
  } rows[] = {
      {936, "936", "936", 0, 0, false},
      {936, "950", "936", 2, 2, true},
      {936, "936", "950", 0, 1, true},  // a GB interface over a Big5 database
      {950, "936", "950", 4, 1, true},
      {950, "950", "950", 2, 0, true},  // built-in texts are GB on any system
      {950, "936", "936", 4, 0, true},
  };
  useLibrary(fakeDir("kql-marks"));
  for (const Row& r : rows) {
    configure(r.system, r.ui, r.db);
    const TCodeConverter c;
    EXPECT_EQ(c.UIConvertMode(), r.uiMode) << r.ui << "/" << r.db;
    EXPECT_EQ(c.DBConvertMode(), r.dbMode) << r.ui << "/" << r.db;
    EXPECT_EQ(c.Translator() != nullptr, r.translator) << r.ui << "/" << r.db;
    EXPECT_EQ(c.SystemCodePage(), std::to_string(r.system));
    EXPECT_EQ(c.DesignType(), dtClient);
  }
}

TEST_F(CodeConversion, WithoutConversionTheLibraryIsNeverTouched) {
  configure(936, "936", "936");
  // With no library to find, a load would throw, so creating the converter at all proves that none
  // was tried.
  useLibrary(fakeDir("missing"));
  const TCodeConverter c;
  const Variant values = VarArrayOf({Variant(gb("现金")), Variant(12)});
  // In mode 0 the array comes back as it is, the number 12 still a number.
  EXPECT_EQ(c.ConvertUIToDB(values), values);
  EXPECT_EQ(c.ConvertToUI(Variant(gb("现金"))), Variant(gb("现金")));
  EXPECT_EQ(c.GBToBig5(gb("现金")), gb("现金"));

  // Only the interface page changes; UI mode 2 now needs the library, and the same empty path
  // makes creation fail.
  configure(936, "950", "936");
  try {
    const TCodeConverter failing;
    FAIL() << "created without its library";
  } catch (const kq::Exception& e) {
    EXPECT_EQ(e.Message(), "Load Library Kqlanguage.dll Error!");
  }
}

TEST_F(CodeConversion, ConvertVariantByModeAndKind) {
  configure(936, "950", "936");
  useLibrary(fakeDir("kql-marks"));
  const TCodeConverter c;
  const Variant array1 = VarArrayOf({Variant("text"), Unassigned(), Variant(3)});
  // Bounds come in pairs of low and high, so this is a 2 by 2 array, and the six bounds further
  // down make one of 1 by 1 by 2.
  Variant array2 = VarArrayCreate({0, 1, 0, 1});
  array2.PutElement({0, 0}, Variant("a"));
  array2.PutElement({0, 1}, Unassigned());
  array2.PutElement({1, 0}, Null());
  array2.PutElement({1, 1}, Variant(3));
  Variant array3 = VarArrayCreate({0, 0, 0, 0, 0, 1});
  array3.PutElement({0, 0, 1}, Variant("deep"));
  const Variant nested = VarArrayOf({Variant("x"), VarArrayOf({Variant("y"), Variant(1)})});

  // Only modes 1 and 2 convert; the others return the input with its type. A single value comes
  // back as a plain string, but array elements come back as wide strings, hence the u literals. In
  // one dimension an Empty element turns into an empty text.
  struct Row {
    const char* name;
    int mode;
    Variant in;
    Variant expected;
  } rows[] = {
      {"text towards Big5", 2, Variant("abc"), Variant("abc@B")},
      {"text towards GB", 1, Variant("abc"), Variant("abc@G")},
      {"mode 0 copies", 0, Variant("abc"), Variant("abc")},
      {"mode 3 copies", 3, Variant("abc"), Variant("abc")},
      {"mode 4 copies", 4, Variant("abc"), Variant("abc")},
      {"mode 5 copies", 5, Variant(12), Variant(12)},
      {"a number becomes its text", 2, Variant(12), Variant("12@B")},
      {"a Boolean becomes its text", 1, Variant(true), Variant("True@G")},
      {"Empty stays", 2, Unassigned(), Unassigned()},
      {"Null stays", 2, Null(), Null()},
      {"one dimension: strings, Empty too", 2, array1,
       VarArrayOf({Variant(u"text@B"), Variant(u""), Variant(u"3@B")})},
      {"one dimension, mode 4: unchanged", 4, array1, array1},
      {"nested arrays", 1, nested, VarArrayOf({Variant(u"x@G"), VarArrayOf({Variant(u"y@G"), Variant(u"1@G")})})},
      {"three dimensions: unchanged", 2, array3, array3},
  };
  // The mode is passed in directly, so one converter covers all rows whatever its own modes are.
  for (const Row& r : rows)
    EXPECT_EQ(c.ConvertVariant(static_cast<std::uint8_t>(r.mode), r.in), r.expected) << r.name;

  // Two dimensions keep Empty and Null; numbers come back as text.
  const Variant two = c.ConvertVariant(2, array2);
  EXPECT_EQ(two.GetElement({0, 0}), Variant(u"a@B"));
  EXPECT_TRUE(two.GetElement({0, 1}).IsEmpty());
  EXPECT_TRUE(two.GetElement({1, 0}).IsNull());
  EXPECT_EQ(two.GetElement({1, 1}), Variant(u"3@B"));
  // The input is never changed.
  EXPECT_EQ(array2.GetElement({1, 1}), Variant(3));
}

TEST_F(CodeConversion, WrappersFollowTheirModes) {
  // The UI mode is the direction towards the screen and the DB mode the one from database to
  // interface; ConvertFromUI and ConvertUIToDB run them backwards. In row two, DB mode 1 gives
  // "@G" on the way in and "@B" on the way out, while UI mode 0 copies.
  struct Row {
    unsigned system;
    const char* ui;
    const char* db;
    const char* toUI;
    const char* fromUI;
    const char* dbToUI;
    const char* uiToDB;
  } rows[] = {
      {936, "950", "936", "x@B", "x@G", "x@B", "x@G"},
      {936, "936", "950", "x", "x", "x@G", "x@B"},
      {950, "936", "950", "x", "x", "x@G", "x@B"},
      {950, "936", "936", "x", "x", "x", "x"},
  };
  useLibrary(fakeDir("kql-marks"));
  for (const Row& r : rows) {
    configure(r.system, r.ui, r.db);
    const TCodeConverter c;
    const Variant x("x");
    EXPECT_EQ(c.ConvertToUI(x), Variant(r.toUI)) << r.ui << "/" << r.db;
    EXPECT_EQ(c.ConvertFromUI(x), Variant(r.fromUI)) << r.ui << "/" << r.db;
    EXPECT_EQ(c.ConvertDBToUI(x), Variant(r.dbToUI)) << r.ui << "/" << r.db;
    EXPECT_EQ(c.ConvertUIToDB(x), Variant(r.uiToDB)) << r.ui << "/" << r.db;
  }
}

TEST_F(CodeConversion, ANullElementKeepsTheWholeValueUnconvertedAndIsLogged) {
  configure(936, "950", "936");
  useLibrary(fakeDir("kql-marks"));
  const TCodeConverter c;
  const Variant withNull = VarArrayOf({Variant("a"), Null(), Variant("b")});

  // One Null rejects the whole array: "a" does not come back as "a@G" although it stands before
  // the Null.
  EXPECT_EQ(c.ConvertUIToDB(withNull), withNull);
  EXPECT_EQ(c.ConvertFromUI(withNull), withNull);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("[2024/03/05 13:04:05:067] ConvertUIToDB: EVariantError: ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("; the value stays unconverted")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("[2024/03/05 13:04:05:067] ConvertFromUI: ")) << lines[1];

  // Towards the screen the error reaches the caller.
  EXPECT_THROW(c.ConvertDBToUI(withNull), kq::EVariantError);
  EXPECT_THROW(c.ConvertToUI(withNull), kq::EVariantError);
  // So does a failure of the library itself.
  EXPECT_EQ(c.ConvertUIToDB(Variant("FAIL")), Variant("FAIL"));
  try {
    c.ConvertToUI(Variant("FAIL"));
    FAIL() << "converted";
  } catch (const kq::Exception& e) {
    EXPECT_EQ(e.Message(), "Library procedure GBtoBIG5 failed!");
  }
  // Two lines come from the arrays with a Null and one from the "FAIL" text; the calls that threw
  // wrote nothing.
  EXPECT_EQ(logLines().size(), 3u);
}

TEST_F(CodeConversion, EmptyTextsNeverReachTheLibrary) {
  configure(936, "950", "936");
  useLibrary(fakeDir("kql-marks"));
  // The call counter is a variable inside the library, so the library is held loaded and the test
  // and the converter share one counter.
  const test::HeldLibrary library(fakeDir("kql-marks") + "/Kqlanguage.so");
  const auto calls = library.proc<int (*)()>("FakeKqlanguageCalls");
  const TCodeConverter c;
  // Read after the converter exists, so that only the calls below are counted.
  const int before = calls();
  EXPECT_EQ(c.Big5ToGB(""), "");
  EXPECT_EQ(c.GBToBig5(""), "");
  EXPECT_EQ(calls(), before);
  EXPECT_EQ(c.Big5ToGB("a"), "a@G");
  EXPECT_EQ(c.GBToBig5("a"), "a@B");
  EXPECT_EQ(calls(), before + 2);
}

TEST_F(CodeConversion, GBInterfaceWithABig5DatabaseConvertsRequests) {
  configure(936, "936", "950");
  useLibrary(test::outsideDir());
  const TCodeConverter c;
  // The texts need more than a character table: 头发 must become 頭髮, and 乾坤 must keep its 乾. The
  // second character of 镕堃 has no Big5 code and comes out as a question mark.
  const Variant request = VarArrayOf({Variant(gb("现金日记账")), Variant(gb("乾坤")),
                                      Variant(gb("头发")), Variant(gb("镕堃")), Variant(12)});
  const Variant sent = c.ConvertUIToDB(request);
  ASSERT_TRUE(sent.IsArray());
  // The first entry spells out the ten Big5 bytes, two for each of the five characters.
  const std::string expected[] = {"\xB2\x7B\xAA\xF7\xA4\xE9\xB0\x4F\xBD\xE3", big5("乾坤"),
                                  big5("頭髮"), big5("鎔") + "?", "12"};
  for (int i = 0; i < 5; ++i) {
    // Array elements are OLE strings; narrowed as code page 936 they give
    // back the Big5 bytes exactly.
    EXPECT_EQ(sent[i].Type(), kq::varOleStr) << i;
    EXPECT_EQ(sent[i].AsAnsiString(), expected[i]) << i;
  }
  // A single value is a plain string of Big5 bytes; read back it is GB.
  EXPECT_EQ(c.ConvertUIToDB(Variant(gb("现金日记账"))), Variant(expected[0]));
  EXPECT_EQ(c.ConvertDBToUI(Variant(expected[0])), Variant(gb("现金日记账")));
  EXPECT_EQ(c.ConvertToUI(Variant(gb("现金"))), Variant(gb("现金")));  // UI mode 0
}

TEST_F(CodeConversion, NumbersBecomeTextOnlyWhenConverted) {
  useLibrary(test::outsideDir());
  configure(936, "950", "936");
  // A temporary converter per check picks up the pages just configured. DB mode 2 turns 12 into
  // the text "12", which the mapping leaves alone.
  EXPECT_EQ(TCodeConverter().ConvertUIToDB(Variant(12)), Variant("12"));
  configure(936, "936", "936");
  EXPECT_EQ(TCodeConverter().ConvertUIToDB(Variant(12)), Variant(12));
}

} // namespace
} // namespace kqr
