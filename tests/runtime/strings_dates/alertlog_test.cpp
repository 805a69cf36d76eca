/*
 * Checks where alert log files go, how their lines look and what the writers answer on failure,
 * then how passwords are turned into their stored form and back. The AlertLog fixture fixes the
 * clock and points the registry at a client folder; tests that need another base folder rewrite
 * the registry before calling a writer. ExceptionLog builds on it with fixed date formats and a
 * reader that strips the time stamps. Most password tests need no fixture, but the one for an
 * unreadable stored form uses ExceptionLog, because that failure leaves an entry in the same log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "runtime/LibStrs.h"
#include "runtime/strings_dates/RuntimeConfig.h"
#include "runtime/strings_dates/TalmorayU.h"
#include "tests/runtime/RuntimeTestSupport.h"

namespace kqr {
namespace {

namespace fs = std::filesystem;
using test::corvaneKey;
using test::readLines;

// 5 March 2024, 13:04:05.067.
double fixedNow() { return kq::EncodeDate(2024, 3, 5) + kq::EncodeTime(13, 4, 5, 67); }

// GoogleTest builds a new fixture object for each test, so the clock, registry text and format
// settings are set up again each time. Tests can therefore change separators or rewrite the
// registry at will.
class AlertLog : public ::testing::Test {
protected:
  void SetUp() override {
    fx.setClock(fixedNow());
    fx.writeRegistry(corvaneKey("ClientPath=" + fx.clientDir().string() + "\n"));
  }
  fs::path clientLog(const std::string& name) const { return fx.clientDir() / "Log" / name; }

  kq::test::PlatformFixture fx;
  kq::ScopedFormatSettings formats{kq::TFormatSettings{}};
};

TEST_F(AlertLog, FileNamesByPeriodAndName) {
  // Only the capitals "M" and "Y" shorten the stamp. Small letters, unknown letters and an empty
  // period fall back to the full day, so "m" gives 20240305 and not 202403.
  const std::pair<const char*, const char*> periods[] = {
      {"D", "20240305"}, {"M", "202403"}, {"Y", "2024"}, {"d", "20240305"}, {"m", "20240305"},
      {"x", "20240305"}, {"", "20240305"},
  };
  for (const auto& [period, stamp] : periods) {
    // Several periods give the same file name, so a leftover from the last round could satisfy the
    // check. Removing the folder also makes WriteLog create it again.
    fs::remove_all(fx.clientDir() / "Log");
    ASSERT_TRUE(WriteLog("libstrs", "hello", period)) << period;
    EXPECT_TRUE(fs::is_regular_file(clientLog(std::string("Alert_libstrs_") + stamp + ".log"))) << period;
    EXPECT_EQ(std::distance(fs::directory_iterator(fx.clientDir() / "Log"), fs::directory_iterator()), 1);
  }
  // A name with a dot gets no extension.
  ASSERT_TRUE(WriteLog("my.txt", "hello", "M"));
  EXPECT_TRUE(fs::is_regular_file(clientLog("Alert_my.txt_202403")));
}

TEST_F(AlertLog, FileNameKeepsTheBaseAsFound) {
  // The base is joined as it stands: its own final backslash plus the one of "\Log" gives two, and
  // a base with forward slashes still gets backslashes after it.
  EXPECT_EQ(AlertLogFileName("C:\\KQR\\", "libstrs", "D", fixedNow()),
            "C:\\KQR\\\\Log\\Alert_libstrs_20240305.log");
  EXPECT_EQ(AlertLogFileName("/srv/c", "a.b", "Y", fixedNow()), "/srv/c\\Log\\Alert_a.b_2024");
}

TEST_F(AlertLog, LinesAreAppendedWithTheTimeStamp) {
  // Two calls give three lines: the second call appends, and the line break inside its text is
  // written through, so "line" carries no stamp.
  ASSERT_TRUE(WriteLog("libstrs", "first", "D"));
  ASSERT_TRUE(WriteLog("libstrs", "second\r\nline", "D"));
  EXPECT_EQ(readLines(clientLog("Alert_libstrs_20240305.log")),
            (std::vector<std::string>{"[2024/03/05 13:04:05:067] first",
                                      "[2024/03/05 13:04:05:067] second", "line"}));
}

TEST_F(AlertLog, TimeStampUsesTheSeparatorSettings) {
  // The separators replace every slash and colon of the stamp, including the one before the
  // milliseconds, which keep three digits: 13.04.05.067.
  kq::processFormatSettings().SetDateSeparator('-');
  kq::processFormatSettings().SetTimeSeparator('.');
  ASSERT_TRUE(WriteLog("libstrs", "x", "D"));
  EXPECT_EQ(readLines(clientLog("Alert_libstrs_20240305.log")),
            std::vector<std::string>{"[2024-03-05 13.04.05.067] x"});
}

TEST_F(AlertLog, ServerPathWhenClientPathIsEmpty) {
  // This replaces the registry text of SetUp. An empty ClientPath counts as not set, and
  // ServerPath is returned with its final backslash kept.
  fx.writeRegistry(corvaneKey("ClientPath=\nServerPath=" + fx.serverDir().string() + "\\\n"));
  EXPECT_EQ(GetCorvaneClientPath(), fx.serverDir().string() + "\\");
  ASSERT_TRUE(WriteLog("libstrs", "x", "D"));
  // The doubled separator of base + "\Log" is accepted.
  EXPECT_TRUE(fs::is_regular_file(fx.serverDir() / "Log" / "Alert_libstrs_20240305.log"));
}

TEST_F(AlertLog, WithoutTheKeyWriteLogUsesTheProgramFolder) {
  // The ClientPath under a different key is a decoy: it must not be picked up, so the path reads
  // as empty.
  fx.writeRegistry("[HKEY_LOCAL_MACHINE\\Software\\Other]\nClientPath=/nowhere\n");
  EXPECT_EQ(GetCorvaneClientPath(), "");
  ASSERT_TRUE(WriteLog("libstrs", "x", "D"));
  EXPECT_TRUE(fs::is_regular_file(fx.exeDir() / "Log" / "Alert_libstrs_20240305.log"));
}

TEST_F(AlertLog, WithoutTheKeyWriteAlertLogUsesTheTemporaryFolder) {
  fx.writeRegistry("");
  const AnsiString temp = kq::GetTempPath();
  // Stops the test here, since an empty temp path would turn the file check below into one
  // relative to the working directory.
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(GetPlatformDir(), temp);
  // Without the key the two writers part: WriteLog goes to the program folder, WriteAlertLog to
  // the folder GetPlatformDir gives.
  ASSERT_TRUE(WriteAlertLog("x"));
  EXPECT_TRUE(fs::is_regular_file(fs::path(temp) / "Log" / "Alert_Talmoray_20240305.log"));
}

TEST_F(AlertLog, GetPlatformDirPrefersTheRegistry) {
  EXPECT_EQ(GetPlatformDir(), fx.clientDir().string());
  // Here ClientPath is absent, not empty as in the earlier test, and the server path is still
  // taken.
  fx.writeRegistry(corvaneKey("ServerPath=D:\\Server\\\n"));
  EXPECT_EQ(GetPlatformDir(), "D:\\Server\\");
}

TEST_F(AlertLog, GetPlatformDirFallsBackToCTemp) {
  // A temporary root we cannot make a private folder under.
  fx.writeRegistry("");
  fx.writeFile("blocker", "x");
  // The temporary root is a regular file, so no folder can be created below it.
  fx.settings().tempRoot = (fx.root() / "blocker").string();
  EXPECT_EQ(GetPlatformDir(), "C:\\Temp");
  EXPECT_FALSE(WriteAlertLog("x"));
}

TEST_F(AlertLog, WritersAnswerFalseWhenTheFolderCannotBeMade) {
  // A regular file already holds the name Log, so the folder cannot be created. The writers must
  // report that as false, not as an exception.
  fx.writeFile("client/Log", "a file where the folder must be");
  EXPECT_FALSE(WriteLog("libstrs", "x", "D"));
  EXPECT_FALSE(WriteAlertLog("x"));
}

TEST_F(AlertLog, WritersAnswerFalseWhenTheFileCannotBeOpened) {
  // Here the Log folder exists and directories occupy the file names, so the failure comes only
  // when the file is opened. Both are needed because the two writers use different names.
  fs::create_directories(clientLog("Alert_libstrs_20240305.log"));
  fs::create_directories(clientLog("Alert_Talmoray_20240305.log"));
  EXPECT_FALSE(WriteLog("libstrs", "x", "D"));
  EXPECT_FALSE(WriteAlertLog("x"));
}

TEST_F(AlertLog, DriveLetterFolderNamesNothing) {
  fx.writeRegistry(corvaneKey("ClientPath=C:\\KQR\\Client\\\n"));
  EXPECT_FALSE(WriteLog("libstrs", "x", "D"));
}

TEST_F(AlertLog, WriteAlertLogLine) {
  // WriteAlertLog takes its stamp from these two formats, so it ends at the seconds, while the
  // stamp of WriteLog also has milliseconds.
  kq::processFormatSettings().SetShortDateFormat("yyyy/mm/dd");
  kq::processFormatSettings().SetLongTimeFormat("hh:nn:ss");
  ASSERT_TRUE(WriteAlertLog("text"));
  EXPECT_EQ(readLines(clientLog("Alert_Talmoray_20240305.log")),
            std::vector<std::string>{"[2024/03/05 13:04:05] text"});
}

// ---- LogException ---------------------------------------------------------

class ExceptionLog : public AlertLog {
protected:
  void SetUp() override {
    // The base part must run first, as it sets the clock and registry. The formats below have to
    // match the prefix that lines() strips.
    AlertLog::SetUp();
    kq::processFormatSettings().SetShortDateFormat("yyyy/mm/dd");
    kq::processFormatSettings().SetLongTimeFormat("hh:nn:ss");
  }
  // The lines without their "[stamp] " prefix; a generic entry spans two.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const std::string prefix = "[2024/03/05 13:04:05] ";
    // A line without the stamp is marked and not dropped, so the comparison also shows which lines
    // began an entry.
    for (const std::string& line : readLines(clientLog("Alert_Talmoray_20240305.log")))
      out.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "(continued) " + line);
    return out;
  }
  const std::string dashes = std::string(34, '-');
  const std::string info = kq::GB("讯息信息:");
};

TEST_F(ExceptionLog, EachExceptionClass) {
  struct Row {
    std::unique_ptr<kq::Exception> error;
    std::vector<std::string> details;
  };
  std::vector<Row> rows;
  // Entries are numbered from 01 in their given order and counted at the end. The percent sign
  // must come out as written, not be read as a format.
  rows.push_back({std::make_unique<kq::EDBEngineError>(
                      "db", std::vector<kq::DBErrorEntry>{{11, "first"}, {2, "second 100%"}}),
                  {"EDBEngineError Error 01: Code: 11, Message: first",
                   "EDBEngineError Error 02: Code: 2, Message: second 100%", "ErrorMessage Count: 2"}});
  // With no entries there is no detail line, only the count of 0.
  rows.push_back({std::make_unique<kq::EDBEngineError>("db", std::vector<kq::DBErrorEntry>{}),
                  {"ErrorMessage Count: 0"}});
  rows.push_back({std::make_unique<kq::EWin32Error>("access denied", 5),
                  {"EWin32Error Error 01: Code: 5, Message: access denied", "ErrorMessage Count: 1"}});
  rows.push_back({std::make_unique<kq::EInOutError>("file not found", 2),
                  {"EInOutError Error 01: Code: 2, Message: file not found", "ErrorMessage Count: 1"}});
  // A class without a form of its own is logged by class name and message in one entry of two
  // lines, so the second has no stamp.
  rows.push_back({std::make_unique<kq::EConvertError>("'x' is %s not 100%"),
                  {"Exception is EConvertError", "(continued) Message 01: 'x' is %s not 100%",
                   "ErrorMessage Count: 1"}});
  rows.push_back({std::make_unique<kq::Exception>("plain"),
                  {"Exception is Exception", "(continued) Message 01: plain", "ErrorMessage Count: 1"}});
  for (const Row& r : rows) {
    // Writers append, so without this each row would also read the entries of the rows before it.
    fs::remove_all(fx.clientDir() / "Log");
    LogException(r.error.get(), "Unit.Proc", "check it");
    std::vector<std::string> expected{dashes + " on Unit.Proc " + dashes, info};
    expected.insert(expected.end(), r.details.begin(), r.details.end());
    expected.push_back("Programer Message: check it");
    EXPECT_EQ(lines(), expected) << r.error->ClassName();
  }
}

TEST_F(ExceptionLog, BannerOnlyWithoutExceptionAndLocation) {
  // A location of blanks counts as none, which joins the two runs of 34 dashes into one of 68. An
  // empty note adds no line, while a given one keeps its spaces.
  LogException(nullptr, "  ", "");
  EXPECT_EQ(lines(), std::vector<std::string>{std::string(68, '-')});
  fs::remove_all(fx.clientDir() / "Log");
  LogException(nullptr, "", "  note ");
  EXPECT_EQ(lines(), (std::vector<std::string>{std::string(68, '-'), "Programer Message:   note "}));
}

TEST_F(ExceptionLog, NothingEscapesWhenTheLogCannotBeWritten) {
  fx.writeFile("client/Log", "blocker");
  kq::EConvertError error("x");
  EXPECT_NO_THROW(LogException(&error, "here", "note"));
}

// ---- stored passwords -----------------------------------------------------

bool isLowerHex(const AnsiString& s) {
  // The pattern must match the whole string in pairs, so an odd length fails. It accepts an empty
  // string, which is why the empty password test also checks that the form is not empty.
  return std::regex_match(s, std::regex("([0-9a-f][0-9a-f])*"));
}

TEST(SqlSa, RoundTrips) {
  // The last entry gives its length because a zero byte would otherwise end the text. Each byte
  // becomes two digits, so "sa" is stored as four.
  const AnsiString passwords[] = {"sa", "p@ss w0rd", "x", kq::GB("密码"), "a-long-password-past-the-key-length",
                                  AnsiString("\x00\xff", 2)};
  for (const AnsiString& clear : passwords) {
    const AnsiString stored = EncodeSQLSa(clear);
    EXPECT_EQ(stored.size(), clear.size() * 2) << clear;
    EXPECT_TRUE(isLowerHex(stored)) << stored;
    EXPECT_EQ(DecodeSQLSa(stored), clear);
    EXPECT_EQ(DecodeSQLSa(kq::UpperCase(stored)), clear);
    EXPECT_EQ(DecodeSQLSa(stored + "7"), clear);  // a last odd digit is ignored
  }
}

TEST(SqlSa, DependsOnThePosition) {
  const AnsiString stored = EncodeSQLSa("aaaa");
  // Equal letters at neighbouring positions must give different pairs, so a repeated letter does
  // not show as a repeated pair.
  EXPECT_NE(stored.substr(0, 2), stored.substr(2, 2));
  EXPECT_NE(stored.substr(2, 2), stored.substr(4, 2));
}

TEST(SqlSa, EmptyPasswordHasAStoredFormOfItsOwn) {
  const AnsiString stored = EncodeSQLSa("");
  EXPECT_FALSE(stored.empty());
  EXPECT_TRUE(isLowerHex(stored));
  EXPECT_EQ(DecodeSQLSa(stored), "");
  EXPECT_EQ(DecodeSQLSa(""), "");
  // A lone digit makes no full pair and is ignored, leaving an empty password, not an error.
  EXPECT_EQ(DecodeSQLSa("7"), "");
}

// Server INI files written with the built-in key must stay readable.
TEST(SqlSa, BuiltInKeyReadsStoredFiles) {
  ScopedRuntimeConfig config(RuntimeConfig{RuntimeConfig::BuiltInScrambleKey()});
  // Fixed literals catch a change made to encoding and decoding alike, which a round trip would
  // not notice. Capital digits are read, but small ones are written.
  EXPECT_EQ(DecodeSQLSa("2713"), "sa");
  EXPECT_EQ(DecodeSQLSa("071752562A1645"), "Secret1");
  EXPECT_EQ(EncodeSQLSa("Secret1"), "071752562a1645");
}

TEST(SqlSa, TheKeyIsTheSetting) {
  // The lambda ends the scope of the built-in key before the other key is installed, so the two
  // configurations do not overlap.
  const AnsiString builtIn = [] {
    ScopedRuntimeConfig config(RuntimeConfig{RuntimeConfig::BuiltInScrambleKey()});
    return EncodeSQLSa("secret");
  }();
  ScopedRuntimeConfig config(RuntimeConfig{"another key"});
  const AnsiString stored = EncodeSQLSa("secret");
  EXPECT_NE(stored, builtIn);
  EXPECT_EQ(DecodeSQLSa(stored), "secret");
  // A form made with another key decodes to some other text, so the key in force must be the one
  // that wrote it.
  EXPECT_NE(DecodeSQLSa(builtIn), "secret");
}

TEST_F(ExceptionLog, UnreadableStoredFormGivesTheMarkerAndAReport) {
  // "ab" fills the first four digits, so "zz" starts at position 5, as the logged message says.
  // The valid pairs around it must not yield a partial password.
  const AnsiString stored = EncodeSQLSa("ab") + "zz" + EncodeSQLSa("cd");
  EXPECT_EQ(DecodeSQLSa(stored), kSaErrorMarker);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         dashes + " on " + EncodeSQLSa("DecodeSQLSa") + " " + dashes, info,
                         "Exception is EConvertError",
                         "(continued) Message 01: Invalid hexadecimal pair at position 5",
                         "ErrorMessage Count: 1", "Programer Message: " + kq::GB("解析 Sa 时发生错误!")}));
  // Neither the stored form nor a piece of it reaches the log.
  const std::string log = test::readBytes(clientLog("Alert_Talmoray_20240305.log"));
  EXPECT_EQ(log.find(stored), std::string::npos);
  EXPECT_EQ(log.find("zz"), std::string::npos);
}

} // namespace
} // namespace kqr
