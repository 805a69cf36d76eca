// The host object, the counter and the validator: each member with its
// argument order and the shape of its answer.
#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

// Calls the host's members by name, as an Automation client does, and checks the Variant type of
// an answer besides its value, since callers take both as given. The calls start at the host
// object, which hands out the counter and the validator. Settings come from the context's
// configuration and rows from DEMO01, to which the fixture adds one file entry. A miss is answered
// with Empty, an empty text or false, while a malformed request raises an error.
class HostMembers : public ::testing::Test {
protected:
  void SetUp() override {
    host.CreateDatabase("DEMO01",
                        "INSERT INTO KQRFILES (NAME, MODIFY, PATH) VALUES "
                        "('qopr52s.dll', '2024-01-31 10:00', '\\SRV\\S_PKG\\QOPR52S.DLL');");
  }
  HostFixture host;
};

TEST_F(HostMembers, VersionAndProductAreIntegersFromTheConfiguration) {
  // Two different numbers, so that a mix-up of the two members shows. VersionType is called as a
  // method, ProductID is read as a property.
  host.context->config.versionType = 7;
  host.context->config.productId = 5;
  Variant version = CallMethod(host.Host(), "VersionType");
  Variant product = GetProperty(host.Host(), "ProductID");
  EXPECT_EQ(version.Type(), varInteger);
  EXPECT_EQ(version.AsInteger(), 7);
  EXPECT_EQ(product.Type(), varInteger);
  EXPECT_EQ(product.AsInteger(), 5);
}

TEST_F(HostMembers, HandsOutItsThreeObjects) {
  for (const char* member : {"Com_Counter", "Com_Validator", "Com_F2Window"}) {
    Variant object = CallMethod(host.Host(), member);
    ASSERT_TRUE(object.IsDispatch()) << member;
    // Identity matters because the fixture asks the host anew on each Validator() call: a property
    // set through one call has to be there in the next.
    EXPECT_EQ(object, CallMethod(host.Host(), member)) << member << " is one object";
  }
  EXPECT_NO_THROW(CallMethod(host.Counter(), "GetSysInfo", Variant("DEMO01")));
  // QueryData belongs to the validator. A name the object does not have fails as EOleSysError,
  // whereas arguments that a member refuses fail below as EOleError.
  EXPECT_THROW(CallMethod(host.Counter(), "QueryData"), EOleSysError);
}

TEST_F(HostMembers, GetMessageAnswersTheCatalogueTextWithItsPlaceholders) {
  struct Case {
    const char* letter;
    const char* number;
    std::string text;
  };
  // The %s marks stay in the text for the caller to fill. A number without a text answers letter
  // and number joined by a semicolon, so the user still sees which message was meant.
  const std::vector<Case> cases = {
      {"E", "000038", GB("启动参数不完整")},
      {"I", "000004", GB("报表作业已提交, 作业编号: %s")},
      {"W", "000002", GB("%s的个数不符: 应为%s个, 实为%s个")},
      {"E", "999999", "E;999999"},
  };
  for (const Case& c : cases) {
    Variant text = CallMethod(host.Host(), "GetMessage", Variant(c.letter), Variant(c.number));
    EXPECT_EQ(text.Type(), varOleStr) << c.number;
    EXPECT_EQ(text.AsAnsiString(), c.text) << c.number;
  }
}

TEST_F(HostMembers, GetFileListAnswersTheFileInformationText) {
  Variant info = CallMethod(host.Host(), "GetFileList", VarArrayOf({Variant("qopr52s.dll")}));
  EXPECT_EQ(info.Type(), varOleStr);
  EXPECT_EQ(info.AsAnsiString(), "<Modify>2024-01-31 10:00</Modify><Path>\\SRV\\S_PKG\\QOPR52S.DLL</Path>");
  EXPECT_EQ(CallMethod(host.Host(), "GetFileList", VarArrayOf({Variant("qopr99s.dll")})).AsAnsiString(), "");
}

TEST_F(HostMembers, CallHelpOpensThePageOfTheHelpIdAndAnswersNothing) {
  host.context->config.helpDir = (host.platform.root() / "help").string();
  // The page's path is made from the request: the help folder, then QOP as folder, then 12520000
  // with ".html".
  auto page = host.platform.writeFile("help/QOP/12520000.html", "<html></html>");
  EXPECT_TRUE(CallMethod(host.Host(), "CallHelp", VarArrayOf({Variant("QOP"), Variant("12520000")})).IsEmpty());
  ASSERT_EQ(host.platform.opened().size(), 1u);
  EXPECT_EQ(host.platform.opened()[0].verb, "open");
  EXPECT_EQ(host.platform.opened()[0].target, page.string());

  CallMethod(host.Host(), "CallHelp", VarArrayOf({Variant("QOP"), Variant("12990000")}));
  EXPECT_EQ(host.platform.opened().size(), 1u) << "no page, nothing opened";
  // Both parts end up in a path, so one that would climb out of the help folder is refused, as is
  // a request without the page number. The count after the loop shows that nothing was opened on
  // the way.
  for (const Variant& bad : {VarArrayOf({Variant(".."), Variant("12520000")}),
                             VarArrayOf({Variant("QOP"), Variant("../../etc/x")}), VarArrayOf({Variant("QOP")})})
    EXPECT_THROW(CallMethod(host.Host(), "CallHelp", bad), EOleError) << bad;
  EXPECT_EQ(host.platform.opened().size(), 1u);
}

TEST_F(HostMembers, GetSysInfoAnswersNamesInRowZeroAndValuesInRowOne) {
  Variant company("DEMO01");
  // By reference here, by value in HandsOutItsThreeObjects; the member takes both.
  Variant info = CallMethod(host.Counter(), "GetSysInfo", ByRef(company));
  ASSERT_EQ(VarArrayDimCount(info), 2);
  EXPECT_EQ(VarArrayLowBound(info, 1), 0);
  EXPECT_EQ(VarArrayHighBound(info, 1), 1);
  EXPECT_EQ(VarArrayLowBound(info, 2), 0);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i <= VarArrayHighBound(info, 2); ++i)
    pairs.emplace_back(info.GetElement({0, i}).AsAnsiString(), info.GetElement({1, i}).AsAnsiString());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Sys001", "1"}, {"Sys002", "/"}, {"KQR002", GB("演示公司")}, {"SYS026", "1"}, {"SYS181", "Y"}};
  // The order counts as well as the pairs: five settings make columns 0 to 4.
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(info.GetElement({1, 2}).Type(), varOleStr);

  Variant other("OTHER");
  // An unknown company answers Empty and not an array without columns, so a caller must test for
  // an array before asking for its bounds.
  EXPECT_TRUE(CallMethod(host.Counter(), "GetSysInfo", ByRef(other)).IsEmpty());
}

TEST_F(HostMembers, ValidatorTakesItsPropertiesAndAnswersARow) {
  // The literal is split because "\x03B" would be read as a single hex escape that swallows the B.
  Variant product(5), limits("A\x03" "B");
  SetProperty(host.Validator(), "ProductID", ByRef(product));
  SetProperty(host.Validator(), "BaseLimited", ByRef(limits));
  EXPECT_EQ(GetProperty(host.Validator(), "ProductID").AsInteger(), 5);
  EXPECT_EQ(GetProperty(host.Validator(), "BaseLimited").AsAnsiString(), "A\x03" "B");

  // Both member names must behave alike, on a hit and on a miss.
  for (const char* member : {"QueryData", "CheckValue"}) {
    Variant row;
    EXPECT_TRUE(host.Check("ADMMB", "01", VarArrayOf({Variant("QOPR52")}), row, "DEMO01", member)) << member;
    ASSERT_TRUE(row.IsArray()) << member;
    EXPECT_EQ(VarArrayDimCount(row), 1);
    EXPECT_EQ(VarArrayLowBound(row, 1), 0);
    EXPECT_EQ(VarArrayHighBound(row, 1), 7);
    EXPECT_EQ(row.GetElement({0}).AsAnsiString(), GB("日记帐打印"));
    EXPECT_EQ(row.GetElement({4}).AsAnsiString(), "N");
    EXPECT_EQ(row.GetElement({7}).AsAnsiString(), "Journal Print");

    // The old value shows that a miss resets the caller's row to Empty instead of leaving it
    // alone.
    Variant missing("stale");
    EXPECT_FALSE(host.Check("ADMMB", "01", VarArrayOf({Variant("QOPR99")}), missing, "DEMO01", member));
    EXPECT_TRUE(missing.IsEmpty());
    // A table code the catalogue does not list counts as not found, not as an error.
    Variant unknown("stale");
    EXPECT_FALSE(host.Check("XXXMB", "01", VarArrayOf({Variant("QOPR52")}), unknown, "DEMO01", member));
    EXPECT_TRUE(unknown.IsEmpty());
  }
  Variant row;
  // A database name with a path in it is an error, not a miss, though the same key is found in
  // DEMO01.
  EXPECT_THROW(host.Check("ADMMB", "01", VarArrayOf({Variant("QOPR52")}), row, "../DEMO01"), EOleError);
}

} // namespace
} // namespace kq::test
