// The catalogue is data: the shipped entries answer the rows the
// framework reads, and a malformed section is refused when it is loaded.
#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

using host::Catalogue;

// Tests the catalogue at three depths. The first goes end to end, from an added program row
// through the validator's CheckValue to the texts of the answer. The second passes written files
// straight to Catalogue::Load and needs no database. The third builds an entry in memory and
// resolves its binds against the values of a call. No state passes between the tests.
TEST(ShippedCatalogue, ProgramInformationAndDirectQueryLock) {
  HostFixture host;
  host.CreateDatabase("DEMO01",
                      "INSERT INTO ADMMB (MB001, MB002, MB006, MB009, MB010) "
                      "VALUES ('QOPR60', '科目余额表', 'Y', 'Balances', 'Y');");
  const Catalogue& shipped = host.context->GetCatalogue();
  // The two lookups differ in case on purpose: object and code are matched without regard to it.
  ASSERT_NE(shipped.Find("validator", "admmb", "01"), nullptr);
  ASSERT_NE(shipped.Find("Validator", "ADMMB", "11"), nullptr);

  struct Case {
    const char* kind;
    const char* program;
    std::vector<std::string> expected;
  };
  // Kind 11 puts the program code first and ends with the flag that kind 01 has at index 4, so the
  // two rows of a program must agree: N for QOPR52, Y for QOPR60.
  const std::vector<Case> cases = {
      {"01", "QOPR52",
       {GB("日记帐打印"), "R", "ACT", "QOPR52S", "N", "QOP", "870401-0.00.00", "Journal Print"}},
      {"01", "QOPR60", {GB("科目余额表"), "", "", "", "Y", "", "", "Balances"}},
      {"11", "QOPR52", {"QOPR52", GB("日记帐打印"), "R", "N"}},
      {"11", "QOPR60", {"QOPR60", GB("科目余额表"), "", "Y"}},
  };
  for (const Case& c : cases) {
    Variant row;
    ASSERT_TRUE(host.Check("ADMMB", c.kind, VarArrayOf({Variant(c.program)}), row)) << c.kind << c.program;
    std::vector<std::string> texts;
    // VarToStr gives "" for Null as well, so columns the added row leaves out compare as empty
    // texts.
    for (int i = 0; i <= VarArrayHighBound(row, 1); ++i) texts.push_back(VarToStr(row.GetElement({i})));
    EXPECT_EQ(texts, c.expected) << c.kind << " " << c.program;
  }
}

TEST(CatalogueFile, RefusesMalformedSections) {
  kq::test::PlatformFixture platform;
  const char* good = "Statement=SELECT 1 AS A\nColumns=A\n";
  struct Case {
    const char* why;  // what the refusal says
    std::string text;
  };
  // Call values count from p1, which is why p0 is refused. The last case shows that headings
  // differing just in case and spacing are the same section.
  const std::vector<Case> cases = {
      {"names an object, a table code and a query number", std::string("[Validator ADMMB]\n") + good},
      {"the object is Validator or Lookup", std::string("[Counter ADMMB 01]\n") + good},
      {"no Statement", "[Lookup CMSMF 01]\nColumns=A\n"},
      {"no Columns", "[Lookup CMSMF 01]\nStatement=SELECT 1 AS A\n"},
      {"unknown bind source password", std::string("[Lookup CMSMF 01]\n") + good + "Binds=p1,password\n"},
      {"unknown bind source p0", std::string("[Lookup CMSMF 01]\n") + good + "Binds=p0\n"},
      {"unknown bind source p$A", std::string("[Lookup CMSMF 01]\n") + good + "Binds=p$A\n"},
      {"listed twice", std::string("[Lookup CMSMF 01]\n") + good + "[lookup  cmsmf   01]\n" + good},
  };
  for (const Case& c : cases) {
    auto file = platform.writeFile("bad.ini", c.text);
    try {
      Catalogue::Load(file.string());
      ADD_FAILURE() << c.why << ": loaded";
    } catch (const Exception& e) {
      // The reason has to match too; a refusal for some other fault fails the case.
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(Catalogue::Load((platform.root() / "missing.ini").string()), Exception);
  // Comment lines are skipped, blanks around a bind source are trimmed (" extra " becomes
  // "extra"), and the order of the list is kept.
  auto file = platform.writeFile("good.ini", std::string("; a comment\n[Lookup CMSMF 01]\n") + good +
                                                 "Binds=p2, extra ,company,database,user\n");
  Catalogue c = Catalogue::Load(file.string());
  ASSERT_EQ(c.Entries().size(), 1u);
  EXPECT_EQ(c.Entries()[0].binds, (std::vector<std::string>{"p2", "extra", "company", "database", "user"}));
}

TEST(CatalogueBinds, TakeTheirValuesFromTheCall) {
  host::CatalogueEntry e;
  e.binds = {"p1", "p3", "extra", "company", "database", "user", "p2"};
  host::BindSources s;
  s.extra = "text";
  s.company = "C1";
  s.database = "D1";
  s.user = "U1";
  auto texts = [](const std::vector<Variant>& values) {
    std::vector<std::string> out;
    // Null is spelled out because VarToStr would make it look like an empty text.
    for (const Variant& v : values) out.push_back(v.IsNull() ? "<null>" : VarToStr(v));
    return out;
  };
  s.params = VarArrayOf({Variant("a"), Variant("b")});
  EXPECT_EQ(texts(Catalogue::BindValues(e, s)),
            (std::vector<std::string>{"a", "<null>", "text", "C1", "D1", "U1", "b"}));
  // A value that is no array counts as p1 alone, so p2 and p3 are Null.
  s.params = Variant("only");
  EXPECT_EQ(texts(Catalogue::BindValues(e, s)),
            (std::vector<std::string>{"only", "<null>", "text", "C1", "D1", "U1", "<null>"}));
  s.params = Variant();
  EXPECT_EQ(texts(Catalogue::BindValues(e, s))[0], "<null>");
}

} // namespace
} // namespace kq::test
