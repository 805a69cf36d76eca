// Texts cross as the platform carries them: the database's bytes (here
// Big5, code page 950) go out as OLE strings widened with the client's ANSI
// code page, and what the client sends narrows back to the same bytes,
// whether that code page is 936 or 950.
#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

// Traditional texts; 許 and 功 have "\" as their trail byte in Big5.
constexpr const char* kBig5Rows = R"sql(
INSERT INTO ADMMB (MB001, MB002, MB006, MB009) VALUES ('QOPR53', '許功蓋日記帳', 'Y', 'Journal');
INSERT INTO KQRMSG (LETTER, NUMBER, TEXT) VALUES ('E', '900001', '功能%s不可使用');
INSERT INTO KQRSYSINFO (COMPANY, NAME, VALUE) VALUES ('TW01', 'KQR002', '臺灣園區');
INSERT INTO $$ACTMA (MA001, MA002, MA023) VALUES ('1003', '零用金許可', '1');
INSERT INTO KQRPHRASE (USERID, SEQ, PHRASE) VALUES ('TW', 0, '請於月底前覆核');
)sql";

class Big5Database : public ::testing::TestWithParam<unsigned> {
protected:
  void SetUp() override {
    host.platform.setCodePage(GetParam());
    host.CreateDatabase("TW01", kBig5Rows, 950);
  }
  static std::string Big5(const char* utf8) { return Utf8ToBytes(950, utf8); }
  HostFixture host;
};

TEST_P(Big5Database, AnswersCarryTheDatabaseBytes) {
  Variant row;
  ASSERT_TRUE(host.Check("ADMMB", "01", VarArrayOf({Variant("QOPR53")}), row, "TW01"));
  EXPECT_EQ(row.GetElement({0}).Type(), varOleStr);
  EXPECT_EQ(row.GetElement({0}).AsAnsiString(), Big5("許功蓋日記帳"));

  Variant message = CallMethod(host.Host(), "GetMessage", Variant("E"), Variant("900001"));
  EXPECT_EQ(message.Type(), varOleStr);
  EXPECT_EQ(message.AsAnsiString(), Big5("功能%s不可使用"));

  Variant company("TW01");
  Variant info = CallMethod(host.Counter(), "GetSysInfo", ByRef(company));
  ASSERT_EQ(VarArrayHighBound(info, 2), 0);
  EXPECT_EQ(info.GetElement({1, 0}).AsAnsiString(), Big5("臺灣園區"));

  host.UseScript("GetPhrase pick 1\n");
  Variant user("TW"), db("TW01");
  EXPECT_EQ(CallMethod(host.Lookup(), "GetPhrase", ByRef(user), ByRef(db), Variant(0)).AsAnsiString(),
            Big5("請於月底前覆核"));
}

TEST_P(Big5Database, ValuesSentNarrowBackToTheDatabaseBytes) {
  // As the plug-in sends it: the bytes put into an array element, widened.
  Variant byName = VarArrayOf({Variant("SELECT MA001, MA002 FROM $$ACTMA WHERE MA002 = ?1"), Variant("MA001,MA002"),
                               VarArrayOf({Variant(Big5("零用金許可"))}), Variant("N")});
  EXPECT_EQ(byName.GetElement({2}).GetElement({0}).Type(), varOleStr);
  Variant rows = host.SimpleSql(byName, "TW01");
  EXPECT_EQ(RowTexts(rows), (std::vector<std::vector<std::string>>{{"1003", Big5("零用金許可")}}));

  Variant row;
  EXPECT_TRUE(host.Check("ADMMB", "01", VarArrayOf({Variant("QOPR53")}), row, "TW01"));
  EXPECT_FALSE(host.Check("ADMMB", "01", VarArrayOf({Variant(Big5("許"))}), row, "TW01"));
}

INSTANTIATE_TEST_SUITE_P(ClientCodePages, Big5Database, ::testing::Values(936u, 950u),
                         [](const auto& p) { return "Acp" + std::to_string(p.param); });

} // namespace
} // namespace kq::test
