/*
 * Checks how TIniFile reads sections, keys and typed values, using one sample text full of edge
 * cases. Most tests write that text into a new fixture and open it by name, and then look up the
 * same lines as strings, numbers, booleans or whole sections. The last two tests are about finding
 * the file: names that lead to no readable file give defaults, and the others follow the same path
 * rules as the file functions.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/IniFile.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// The order of the lines matters. The section test reads the first and third keys by position, and
// the duplicates uicodepage and [client setting] have to come after the entries they repeat. The
// first section uses CR LF and the later ones LF alone, so both endings are covered. The bytes in
// GB are above 0x7F and must come back unchanged.
const char* const kIni =
    "Orphan=before any section\r\n"
    "; a comment\r\n"
    "[Client Setting]\r\n"
    "UICodePage=950\r\n"
    "  DBCodePage  =  936  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mixed=\"x'\r\n"
    "OneQuote=\"\r\n"
    "Inner=a \"b\" c\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    "Equals=a=b=c\r\n"
    ";Commented=yes\r\n"
    "   ; indented comment=1\r\n"
    "NoEquals\r\n"
    "uicodepage=437\r\n"
    "Path=C_PKG\\,D_PKG\\\r\n"
    "GB=\xD6\xD0\xCE\xC4\r\n"
    "Number= -12 \r\n"
    "NotNumber=12x\r\n"
    "Hex=0x10\r\n"
    "Dollar=$1F\r\n"
    "UpperHex=0X1f\r\n"
    "NegativeHex=-$10\r\n"
    "BareHex=0x\r\n"
    "QuotedBlanks=' 12 '\r\n"
    "True=1\r\n"
    "False=0\r\n"
    "Word=yes\r\n"
    "\r\n"
    "[ DBPasswordCtrl ]\n"
    "ComputerName=  HOST  \n"
    "ServerPort=211\n"
    "[client setting]\n"
    "Late=ignored\n"
    "[Empty Section]\n";

TEST(IniFile, ProfileRules) {
  test::PlatformFixture fx;
  TIniFile ini(fx.writeFile("client/CorvaneC.ini", kIni).string());
  struct Row {
    const char* section;
    const char* key;
    const char* expected;
  };
  // The text <default> does not occur in the sample, so it tells an absent key from one that is
  // present but empty. Blanks are trimmed before quotes are removed, which is why those inside
  // Quoted survive. Quotes go only as a matching pair at both ends: Mixed starts and ends with
  // different ones, OneQuote is a single character, and both stay whole. Keys ahead of the first
  // header belong to no section, not even to one with an empty name.
  const Row rows[] = {
      {"Client Setting", "UICodePage", "950"},       // first match wins
      {"CLIENT SETTING", "uicodepage", "950"},       // names case-blind
      {"Client Setting", "DBCodePage", "936"},       // trimmed
      {"Client Setting", "Quoted", "  spaced  "},    // one pair of quotes removed
      {"Client Setting", "Single", "x"},
      {"Client Setting", "Mixed", "\"x'"},
      {"Client Setting", "OneQuote", "\""},
      {"Client Setting", "Inner", "a \"b\" c"},
      {"Client Setting", "Empty", ""},               // present and empty
      {"Client Setting", "Blank", ""},
      {"Client Setting", "Absent", "<default>"},     // absent
      {"Client Setting", "Equals", "a=b=c"},
      {"Client Setting", ";Commented", "<default>"},
      {"Client Setting", "NoEquals", "<default>"},
      {"Client Setting", "Path", "C_PKG\\,D_PKG\\"},  // no escapes, no lists
      {"Client Setting", "GB", "\xD6\xD0\xCE\xC4"},   // bytes as they are
      {"Client Setting", "Late", "<default>"},       // the first section wins
      {"DBPasswordCtrl", "ComputerName", "HOST"},    // LF only; trimmed name
      {"dbpasswordctrl", "SERVERPORT", "211"},
      {"Missing", "UICodePage", "<default>"},
      {"", "Orphan", "<default>"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ini.ReadString(row.section, row.key, "<default>"), row.expected)
        << row.section << "/" << row.key;
}

TEST(IniFile, IntegersAndBooleans) {
  test::PlatformFixture fx;
  TIniFile ini(fx.writeFile("client/CorvaneC.ini", kIni).string());
  struct Row {
    const char* key;
    int fallback;
    int expected;
  };
  // Hexadecimal as StrToInt reads it; the blanks the quotes keep are not
  // trimmed away.
  const Row rows[] = {
      {"UICodePage", 0, 950}, {"Number", 0, -12},     {"NotNumber", 7, 7},
      {"Hex", 7, 16},         {"Dollar", 7, 31},      {"UpperHex", 7, 31},
      {"NegativeHex", 7, -16}, {"BareHex", 7, 7},     {"QuotedBlanks", 7, 7},
      {"Empty", 7, 7},        {"Absent", -1, -1},     {"Word", 3, 3},
  };
  // Text that is not a number as a whole gives the fallback, so 12x yields 7 and not 12, and 0x
  // without digits yields 7 too. The sign comes before the hexadecimal prefix: -$10 is -16.
  for (const auto& row : rows)
    EXPECT_EQ(ini.ReadInteger("Client Setting", row.key, row.fallback), row.expected) << row.key;
  // The default is the opposite of the expected answer, so these two can pass only if the value
  // was really read.
  EXPECT_TRUE(ini.ReadBool("Client Setting", "True", false));
  EXPECT_FALSE(ini.ReadBool("Client Setting", "False", true));
  // Word holds yes, which is not a number, so the default decides, as it does in ReadInteger.
  EXPECT_TRUE(ini.ReadBool("Client Setting", "Word", true));
  EXPECT_FALSE(ini.ReadBool("Client Setting", "Word", false));
  EXPECT_TRUE(ini.ReadBool("Client Setting", "Absent", true));
  EXPECT_FALSE(ini.ReadBool("Missing", "True", false));
}

TEST(IniFile, SectionsAndTheirLines) {
  test::PlatformFixture fx;
  TIniFile ini(fx.writeFile("client/CorvaneC.ini", kIni).string());
  // Names keep the spelling and order of the file, without the blanks inside the brackets. The
  // second [client setting] differs only in case and is not listed again.
  EXPECT_EQ(ini.ReadSections(),
            (std::vector<AnsiString>{"Client Setting", "DBPasswordCtrl", "Empty Section"}));
  EXPECT_TRUE(ini.SectionExists("client setting"));
  // A section without keys does not exist for SectionExists; its header
  // is still there.
  EXPECT_FALSE(ini.SectionExists("EMPTY SECTION"));
  EXPECT_TRUE(ini.SectionHeaderExists("EMPTY SECTION"));
  EXPECT_TRUE(ini.SectionHeaderExists("client setting"));
  EXPECT_FALSE(ini.SectionHeaderExists("Missing"));
  EXPECT_FALSE(ini.SectionExists("Missing"));
  // A key with nothing after its equals sign still exists.
  EXPECT_TRUE(ini.ValueExists("Client Setting", "empty"));
  EXPECT_FALSE(ini.ValueExists("Client Setting", "Absent"));
  EXPECT_FALSE(ini.ValueExists("Empty Section", "Empty"));
  EXPECT_EQ(ini.ReadSection("dbpasswordctrl"),
            (std::vector<AnsiString>{"ComputerName", "ServerPort"}));
  // Lines are rebuilt from name and trimmed value and are not copied from the file, so the blanks
  // around HOST are gone.
  EXPECT_EQ(ini.ReadSectionValues("DBPasswordCtrl"),
            (std::vector<AnsiString>{"ComputerName=HOST", "ServerPort=211"}));
  // A repeated key is listed again, with the value of its first line.
  auto lines = ini.ReadSectionValues("Client Setting");
  // Stops the test here if the list is too short, since the indexes below would run past its end.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "UICodePage=950");
  EXPECT_EQ(lines[2], "Quoted=  spaced  ");
  // std::count compares case-sensitively, so the two spellings are counted apart. The second line
  // holds 437 in the file but is listed with 950, because values are looked up by name and the
  // first match wins.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "UICodePage=950"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "uicodepage=950"), 1);
  EXPECT_TRUE(ini.ReadSection("Empty Section").empty());
  EXPECT_TRUE(ini.ReadSectionValues("Missing").empty());
}

TEST(IniFile, MissingFileGivesDefaults) {
  test::PlatformFixture fx;
  // Three names that lead to no readable file: one that is missing, one on a drive without a
  // native path, and one that is a folder. Construction must succeed for each of them.
  for (std::string name : {fx.clientDir().string() + "\\CorvaneC.ini", std::string("D:\\CorvaneC.ini"),
                           fx.clientDir().string()}) {
    TIniFile ini(name);
    // The name is kept as it was given and not as its native translation.
    EXPECT_EQ(ini.FileName(), name);
    EXPECT_EQ(ini.ReadString("Client Setting", "UICodePage", "936"), "936") << name;
    EXPECT_EQ(ini.ReadInteger("Client Setting", "Port", 211), 211) << name;
    EXPECT_FALSE(ini.SectionExists("Client Setting")) << name;
    EXPECT_TRUE(ini.ReadSections().empty()) << name;
  }
}

TEST(IniFile, FileNameFollowsThePathRules) {
  test::PlatformFixture fx;
  fx.writeFile("client/corvanec.INI", "[Client Setting]\nUICodePage=950\n");
  fx.writeFile("client/Profile/tester/CorvaneC.ini", "[Client Setting]\nUICodePage=437\n");
  const std::string client = fx.clientDir().string() + "\\";
  // The two files differ only in the value, so 950 or 437 tells which one was opened. This name
  // matches corvanec.INI case-blind.
  EXPECT_EQ(TIniFile(client + "CorvaneC.ini").ReadString("Client Setting", "UICodePage", ""), "950");
  EXPECT_EQ(TIniFile(client + "Profile\\tester\\CorvaneC.ini")
                .ReadString("Client Setting", "UICodePage", ""),
            "437");
  // Relative names are taken from the current folder.
  fx.settings().currentDir = fx.clientDir().string();
  // The case-blind match works for relative names too, once the current folder has been put in
  // front.
  EXPECT_EQ(TIniFile("CORVANEC.ini").ReadString("Client Setting", "UICodePage", ""), "950");
}

} // namespace
} // namespace kq
