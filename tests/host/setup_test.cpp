// The company database the setup makes from the demo SQL: refused over an
// existing file, removed again when a statement fails, shared with the
// application server (it reads the demo rights and writes a scheme the
// validator finds),
// and a message catalogue whose texts fit the arguments the system sends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "appserver/server/DmMortek.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {
namespace fs = std::filesystem;

TEST(CompanySetup, MakesANewDatabaseInAPrivateFolder) {
  HostFixture host;
  host.CreateDatabase();
  const std::string file = host.context->config.dataDir + "/DEMO01.sqlite";
  EXPECT_TRUE(fs::is_regular_file(file));
  struct stat st {};
  ASSERT_EQ(stat(host.context->config.dataDir.c_str(), &st), 0);
  // The mask 0777 drops the file type bits from st_mode and leaves the permissions: 0700 lets only
  // the owner into the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The company's rows are for the owner alone, whatever the umask says.
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A count of 0 is enough here, since some tables start empty, as GENES does. The point is that
  // each table exists and can be read.
  for (const char* table : {"ADMMB", "GENES", "KQRPOWER", "CMSMA", "CMSMF", "CMSMS", "CMSMT", "KQRMA", "KQRINTMA", "ACTMA",
                            "ACTMC", "ACTMF", "ACTMG", "ACTMH", "KQRSYSINFO", "KQRMSG", "KQRFILES", "KQRPHRASE"})
    EXPECT_GE(CountRows(file, table), 0) << table;
  EXPECT_EQ(CountRows(file, "ACTMH"), 24);
  EXPECT_EQ(CountRows(file, "GENES"), 0);

  // The unchanged 24 rows afterwards show that the refused call neither emptied the file nor
  // loaded the demo rows a second time.
  EXPECT_THROW(host.CreateDatabase(), Exception) << "the file exists already";
  EXPECT_EQ(CountRows(file, "ACTMH"), 24);
  // The name becomes a file name in the data folder, so a path, a blank, an empty name and a dot
  // are all refused.
  for (const char* name : {"../DEMO02", "DEMO 02", "", "DEMO02.sqlite"})
    EXPECT_THROW(host.CreateDatabase(name), Exception) << name;
}

TEST(CompanySetup, AFailingStatementLeavesNoFile) {
  HostFixture host;
  // The extra statement names a table that does not exist, so creation fails after it has begun.
  // Neither the database nor its -wal companion may remain, or a second try under the same name
  // would meet leftovers.
  EXPECT_THROW(host.CreateDatabase("DEMO02", "INSERT INTO NOSUCH VALUES (1);"), Exception);
  EXPECT_FALSE(fs::exists(host.context->config.dataDir + "/DEMO02.sqlite"));
  EXPECT_FALSE(fs::exists(host.context->config.dataDir + "/DEMO02.sqlite-wal"));
}

// Data goes from one component to the other through the file: the server object inserts a scheme
// into GENES, then the host's validator looks it up by a catalogue statement.
TEST(CompanySetup, TheServerReadsTheDemoRightsAndWritesASchemeTheValidatorFinds) {
  HostFixture host;
  host.CreateDatabase();
  // The section name carries the table and number that Check is called with. Binds puts the three
  // values passed to Check into ?1 to ?3, and Columns fixes the order of the row it hands back.
  host.UseCatalogue(
      "[Validator GENES 01]\n"
      "Statement=SELECT NCONDITION, CREATE_DATE FROM GENES WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3\n"
      "Columns=NCONDITION,CREATE_DATE\n"
      "Binds=p1,p2,p3\n");
  KqMortekInit();
  {
    // The inner braces release the server object before KqMortekFini takes its registration away.
    Variant server(CreateOleObject("MortekS.dmMortek"));
    Variant power =
        CallMethod(server, "GetPower", VarArrayOf({Variant("DEMO01"), Variant("796"), Variant("QOPR52"), Variant("")}));
    EXPECT_EQ(power.GetElement({0}).AsAnsiString(), "Y");
    EXPECT_EQ(power.GetElement({1}).AsAnsiString(), "Y,Y,Y,YYYYYYYY,,");
    // User 801 is the counterpart to 796: the same programme is asked for, but the answer holds N
    // where the other has Y, and its first field is empty.
    Variant none =
        CallMethod(server, "GetPower", VarArrayOf({Variant("DEMO01"), Variant("801"), Variant("QOPR52"), Variant("")}));
    EXPECT_EQ(none.GetElement({1}).AsAnsiString(), ",N,N,NNNNNNNN,,");
    // Elements 0, 1 and 3 (name, user, programme) are the key the validator asks for below, and
    // element 2 is the date it reads back as CREATE_DATE.
    Variant scheme = VarArrayOf({Variant(GB("月底方案")), Variant("796"), Variant("20240531"), Variant("QOPR52"),
                                 Variant("edA,edB"), Variant("1"), Variant(false)});
    // An empty answer means the scheme was written; the lookup below confirms the row.
    EXPECT_EQ(CallMethod(server, "InsertConTable", ByRef(scheme)).AsAnsiString(), "");
  }
  KqMortekFini();
  Variant row;
  EXPECT_TRUE(host.Check("GENES", "01", VarArrayOf({Variant(GB("月底方案")), Variant("796"), Variant("QOPR52")}), row));
  EXPECT_EQ(row.GetElement({0}).AsAnsiString(), GB("月底方案"));
  EXPECT_EQ(row.GetElement({1}).AsAnsiString(), "20240531");
  // Only the creator differs from the lookup that succeeded, so a scheme is found for the user who
  // saved it and not for another.
  EXPECT_FALSE(host.Check("GENES", "01", VarArrayOf({Variant(GB("月底方案")), Variant("801"), Variant("QOPR52")}), row));
  // The server's own tables came in beside the company's.
  EXPECT_EQ(CountRows(host.context->config.dataDir + "/DEMO01.sqlite", "KQRJOB"), 0);
}

TEST(DemoMessages, EachTextTakesTheArgumentsTheSystemSends) {
  HostFixture host;
  host.CreateDatabase();
  // The argument count is the number of %s the text must hold. Code that sends a message with more
  // or fewer arguments needs its row here and its text changed together.
  struct Code {
    const char* letter;
    const char* number;
    int arguments;
  };
  const std::vector<Code> codes = {
      {"W", "000002", 3}, {"W", "000003", 3}, {"I", "000003", 1}, {"I", "000005", 1}, {"W", "000004", 1},
      {"E", "000001", 1}, {"I", "000004", 1}, {"E", "000005", 1}, {"E", "000013", 1}, {"E", "000030", 1},
      {"E", "100082", 1}, {"E", "100006", 1}, {"E", "100110", 1}, {"E", "200474", 1}, {"E", "200704", 1},
      {"E", "200705", 1}, {"R", "200235", 0}, {"E", "000006", 0}, {"W", "000014", 0}, {"E", "000015", 0},
      {"E", "000016", 0}, {"E", "000036", 0}, {"E", "000037", 0}, {"E", "000038", 0}, {"I", "000008", 0},
      {"I", "000009", 0}, {"I", "000010", 0}, {"I", "000011", 0}, {"R", "100235", 0}, {"R", "100236", 0},
  };
  for (const Code& c : codes) {
    std::string text = CallMethod(host.Host(), "GetMessage", Variant(c.letter), Variant(c.number)).AsAnsiString();
    // A text equal to letter;number, such as W;000002, is the sign that the catalogue has no entry
    // for the code.
    EXPECT_NE(text, std::string(c.letter) + ";" + c.number) << "missing";
    int placeholders = 0, percents = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') continue;
      // Percent signs are counted apart from %s, and the two counts must agree. A stray % or a %d
      // raises only this one. In "%%s" the loop counts 2 percents but 1 placeholder, so that fails
      // as well.
      ++percents;
      if (i + 1 < text.size() && text[i + 1] == 's') ++placeholders;
    }
    EXPECT_EQ(placeholders, c.arguments) << c.letter << ";" << c.number;
    EXPECT_EQ(percents, placeholders) << c.letter << ";" << c.number;
  }
  // An unknown footer id is told with R;100235, a sign-off id with
  // R;100236: each names its own.
  auto text = [&](const char* number) {
    return CallMethod(host.Host(), "GetMessage", Variant("R"), Variant(number)).AsAnsiString();
  };
  // Each text must hold its own word and lack the other's, so two swapped texts fail as surely as
  // a missing one.
  EXPECT_NE(text("100235").find(GB("页脚")), std::string::npos);
  EXPECT_EQ(text("100235").find(GB("签核")), std::string::npos);
  EXPECT_NE(text("100236").find(GB("签核")), std::string::npos);
  EXPECT_EQ(text("100236").find(GB("页脚")), std::string::npos);
}

} // namespace
} // namespace kq::test
