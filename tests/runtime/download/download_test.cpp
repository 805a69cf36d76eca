/*
 * Exercises the refresh of a local library from an update folder, from small text helpers up to
 * the whole run. A refresh passes through a registry gate, a comparison, a download and an unpack,
 * and a stage can end it early. A common fixture fixes the clock and supplies registry, settings
 * and log folder. One derived fixture drives a scripted library, whose answers the test sets and
 * whose recorded calls it reads back; the other uses the real library and judges by the bytes left
 * on disk. Clock, gate and library path have to be set before the unit is called.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/vcl/UserDriver.h"
#include "runtime/download/KQDownLoadNewFileU.h"
#include "tests/outside/ZipWriter.h"
#include "tests/runtime/OutsideLibraryTestSupport.h"

namespace kqr {
namespace {

namespace fs = std::filesystem;
using test::DialogRecorder;
using test::fakeDir;
using test::HeldLibrary;

// Ends in a newline so that a value line can be appended directly to the section header.
constexpr const char* kGate = "[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\n";

// Sets access and modification time to noon, local time. The ASSERT leaves only this helper, so
// after a failure the caller still runs on, with the test marked as failed.
void setModified(const fs::path& file, int y, int mo, int d) {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so 2024, 1, 1 is stored as 124, 0, 1.
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  // A negative value lets mktime work out daylight saving for the date; 0 would claim standard
  // time and could shift the result by an hour.
  t.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

class DownLoad : public ::testing::Test {
protected:
  // Log file names and line stamps are compared as literal text, 20240305 and 13:04:05:067, which
  // holds only under this fixed clock.
  void SetUp() override { fx.setClock(test::fixedNow()); }
  void openGate(const std::string& value = "1") { fx.writeRegistry(std::string(kGate) + "GoAhead=" + value + "\n"); }
  void useLibrary(const std::string& dir) { fx.settings().libraryPath = {dir}; }
  // Reads the daily log alone; lines written with the monthly or yearly kind land in other files.
  std::vector<std::string> logLines() const {
    return test::readLines(fx.exeDir() / "Log" / "Alert_KQDownLoadNewFileU_20240305.log");
  }

  kq::test::PlatformFixture fx;
  // Declared after fx, so it is destroyed before fx.
  kq::ScopedFormatSettings formats{kq::TFormatSettings{}};
};

// The scripted download library, held loaded so its script survives the
// loads the unit makes.
class ScriptedDownLoad : public DownLoad {
protected:
  // The library check is a fatal assertion: when it fails in SetUp, the test body is skipped and
  // script() never looks up a function in a library that did not load.
  void SetUp() override {
    DownLoad::SetUp();
    openGate();
    useLibrary(fakeDir("kqdl-scripted"));
    ASSERT_TRUE(library);
  }
  // The two failure counts say how many calls fail before one succeeds: with (1, 1, 0) the first
  // download fails and the second works. Setting a script must also clear the recorded calls,
  // since the gate test scripts each row anew and expects one comparison in both of its open rows.
  void script(int compare, int failedDownloads, int failedUnzips) {
    library.proc<void (*)(int, int, int)>("FakeScript")(compare, failedDownloads, failedUnzips);
  }
  // Splits the library's record into lines. Text after the last newline would be dropped, so each
  // record has to end with one.
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::string all = library.proc<const char* (*)()>("FakeCalls")();
    // Erasing up to at + 1 removes the line together with its newline, so the next search starts
    // at the following record.
    for (size_t at; (at = all.find('\n')) != std::string::npos; all.erase(0, at + 1)) lines.push_back(all.substr(0, at));
    return lines;
  }
  // Matches by prefix, as the arguments follow the kind on the same line; each match adds true,
  // that is 1.
  size_t count(const char* kind) const {
    size_t n = 0;
    for (const std::string& c : calls()) n += c.starts_with(kind);
    return n;
  }

  // Initialised during construction, hence already loaded, or failed, when SetUp checks it.
  HeldLibrary library{fakeDir("kqdl-scripted") + "/KQDownLoad.so"};
  const std::string local = "/opt/kqr/S_PKG/QOPR52S.DLL";
};

TEST(DownLoadText, FileInformationInBothForms) {
  // The two fields are found independently: the third row mixes both notations, and in the fourth
  // a missing end marker empties modify while path is still read.
  struct Row {
    const char* info;
    const char* modify;
    const char* path;
  } rows[] = {
      {"<Modify>2024-01-31 10:00</Modify><Path>\\SRV\\S_PKG\\QOPR52S.DLL</Path>", "2024-01-31 10:00",
       "\\SRV\\S_PKG\\QOPR52S.DLL"},
      {"Modify = '2024-01-31 10:00' Path = '\\SRV\\S_PKG\\QOPR52S.DLL'", "2024-01-31 10:00",
       "\\SRV\\S_PKG\\QOPR52S.DLL"},
      {"<Modify>1</Modify> Path = 'X:\\P\\a.dll'", "1", "X:\\P\\a.dll"},
      {"<Modify>2024-01-31 10:00<Path>\\SRV\\</Path>", "", "\\SRV\\"},  // closing marker missing
      {"<modify>2024</modify>Modify='2024'", "", ""},                 // markers as written only
      {"nothing here", "", ""},
      {"<Path></Path>", "", ""},
  };
  for (const Row& r : rows) {
    // Starting from "x" proves that a field that is not found is cleared, rather than left with
    // its former value.
    AnsiString modify = "x", path = "x";
    ReadFileInfo(r.info, modify, path);
    EXPECT_EQ(modify, r.modify) << r.info;
    EXPECT_EQ(path, r.path) << r.info;
  }
}

// The remote name is trimmed, lower-cased and joined with a backslash, even after forward slashes:
// "  /Srv/Upd  " and Q.so give /srv/upd\q.so.zip. Either kind of slash ends the folder part of the
// local name.
TEST(DownLoadText, DerivedNames) {
  EXPECT_EQ(RemotePackedFile("\\SRV\\S_PKG\\", "C:\\App\\S_PKG\\QOPR52S.DLL"), "\\srv\\s_pkg\\qopr52s.dll.zip");
  EXPECT_EQ(RemotePackedFile("", "C:\\App\\S_PKG\\QOPR52S.DLL"), "qopr52s.dll.zip");
  EXPECT_EQ(RemotePackedFile("  /Srv/Upd  ", "/opt/App/Q.so"), "/srv/upd\\q.so.zip");

  // A blank folder stays empty instead of turning into a lone backslash. Only a backslash counts
  // as already closed, so "/a/" gains one.
  const std::pair<const char*, const char*> dirs[] = {
      {"", ""}, {"  ", ""}, {" C:\\A ", "C:\\A\\"}, {"C:\\A\\", "C:\\A\\"}, {"/a/", "/a/\\"}};
  for (const auto& [in, out] : dirs) EXPECT_EQ(NormalizeDir(in), out) << in;

  // CutString moves the part before the first delimiter into head and leaves the remainder in s:
  // "a;b;c" becomes "a" and "b;c". Without a delimiter head takes everything and s ends up empty.
  struct Cut {
    const char* s;
    const char* delim;
    const char* head;
    const char* rest;
  } cuts[] = {{"a;b;c", ";", "a", "b;c"}, {"abc", ";", "abc", ""}, {"a<>b", "<>", "a", "b"}, {"", ";", "", ""},
              {";a", ";", "", "a"}};
  for (const Cut& c : cuts) {
    AnsiString s = c.s, head = "x";
    CutString(s, c.delim, head);
    EXPECT_EQ(head, c.head) << c.s;
    EXPECT_EQ(s, c.rest) << c.s;
  }
}

// Unlike the remote name, the local packed name keeps its upper and lower case.
TEST_F(DownLoad, LocalPackedFileIsInThePrivateTemporaryFolder) {
  EXPECT_EQ(LocalPackedFile("C:\\App\\S_PKG\\QOPR52S.DLL"), (fx.privateTempDir() / "QOPR52S.DLL.zip").string());
}

TEST_F(DownLoad, AlertLogLinesGoUnderTheHostProgramsFolder) {
  EXPECT_TRUE(AppendAlertLog("KQDownLoadNewFileU", "first", "D"));
  // An unknown kind such as "x" falls back to the daily file, so both lines are found in one log.
  EXPECT_TRUE(AppendAlertLog("KQDownLoadNewFileU", "second", "x"));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"[2024/03/05 13:04:05:067] first",
                                                  "[2024/03/05 13:04:05:067] second"}));
  // The kind sets how much of the date enters the name: M gives 202403 and Y gives 2024.
  EXPECT_TRUE(AppendAlertLog("Other", "m", "M"));
  EXPECT_TRUE(fs::exists(fx.exeDir() / "Log" / "Alert_Other_202403.log"));
  // A name that already has an extension gets no .log at the end.
  EXPECT_TRUE(AppendAlertLog("a.txt", "y", "Y"));
  EXPECT_TRUE(fs::exists(fx.exeDir() / "Log" / "Alert_a.txt_2024"));
  // A folder that cannot be made: the line is dropped.
  fx.settings().executableDir = "/proc/kqr-none";
  EXPECT_FALSE(AppendAlertLog("KQDownLoadNewFileU", "lost", "D"));
}

// A closed gate is no failure: the call returns true, leaves error untouched and never reaches the
// library. The value opens the gate when it is 1 after trimming. A missing key is logged, whereas
// a missing or different value closes the gate silently.
TEST_F(ScriptedDownLoad, TheUpgradeGate) {
  struct Row {
    const char* registry;
    bool open;
    bool logged;
  } rows[] = {
      {"", false, true},
      {"[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\nGoAhead=yes\n", false, false},
      {"[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\nGoAhead=0\n", false, false},
      {"[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\nOther=1\n", false, false},
      {"[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\nGoAhead=\" 1 \"\n", true, false},
      {"[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\nGoAhead=1\n", true, false},
  };
  for (const Row& r : rows) {
    // Clears the log so that each row sees only its own lines.
    fs::remove_all(fx.exeDir() / "Log");
    fx.writeRegistry(r.registry);
    script(1, 0, 0);
    EXPECT_EQ(IsUpgradeAllowed(), r.open) << r.registry;
    AnsiString error = "unchanged";
    EXPECT_TRUE(DownLoadNewFile("2024-01-31 10:00", "\\SRV\\", local, error, true)) << r.registry;
    EXPECT_EQ(error, "unchanged");
    EXPECT_EQ(count("compare"), r.open ? 1u : 0u) << r.registry;
    if (r.logged) {
      // Two equal lines, because IsUpgradeAllowed and DownLoadNewFile each read the gate once.
      EXPECT_EQ(logLines(), std::vector<std::string>(
                                2, "[2024/03/05 13:04:05:067] Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH"));
    } else {
      EXPECT_FALSE(fs::exists(fx.exeDir() / "Log")) << r.registry;
    }
  }
}

TEST_F(ScriptedDownLoad, ACurrentFileIsLeftAlone) {
  // A comparison result of 0 means the file is current, so the run ends in success after that
  // single call.
  script(0, 0, 0);
  AnsiString error;
  EXPECT_TRUE(DownLoadNewFileByInfo("<Modify>2024-01-31 10:00</Modify><Path>\\SRV\\S_PKG\\QOPR52S.DLL</Path>",
                                    local, error, true));
  EXPECT_EQ(calls(), std::vector<std::string>{"compare 2024-01-31 10:00 | " + local});
}

TEST_F(ScriptedDownLoad, ARefreshDownloadsAndUnpacks) {
  script(1, 0, 0);
  AnsiString error;
  DialogRecorder dialogs;
  EXPECT_TRUE(DownLoadNewFileByInfo("<Modify>2024-01-31 10:00</Modify><Path>\\SRV\\S_PKG\\QOPR52S.DLL</Path>",
                                    local, error, true));
  const std::string packed = (fx.privateTempDir() / "QOPR52S.DLL.zip").string();
  // Pins order and arguments: the packed file is fetched to the private temporary folder, then
  // unpacked into the folder of the local file, passed with its trailing slash.
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "compare 2024-01-31 10:00 | " + local,
                         "download 0 '' ORNX 60 \\srv\\s_pkg\\qopr52s.dll.zip | " + packed + " 0 0",
                         "unzip " + packed + " | /opt/kqr/S_PKG/",
                     }));
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(fs::exists(fx.exeDir() / "Log"));
}

TEST_F(ScriptedDownLoad, RetryThreeTimesThenAbort) {
  // 100 failures outlast the four attempts, so only the Abort answer can end the loop.
  script(1, 100, 0);
  DialogRecorder dialogs({kqr::modal::mrRetry, kqr::modal::mrRetry, kqr::modal::mrRetry, kqr::modal::mrAbort});
  AnsiString error;
  EXPECT_FALSE(DownLoadNewFile("m", "\\SRV\\", local, error, true));
  EXPECT_EQ(count("download"), 4u);
  EXPECT_EQ(count("unzip"), 0u);
  // The number at the end of the library's message counts the attempts, so 4 shows that error
  // holds the latest failure and not the first.
  const std::string expected = "DownLoad new file[" + local + "] failed. net down 4";
  EXPECT_EQ(error, expected);
  ASSERT_EQ(dialogs.shown().size(), 4u);
  EXPECT_EQ(dialogs.shown()[0].text, "DownLoad new file[" + local + "] failed. net down 1");
  EXPECT_EQ(dialogs.shown()[3].text, expected);
  EXPECT_EQ(dialogs.shown()[3].type, mtError);
  EXPECT_EQ(dialogs.shown()[3].buttons, (TMsgDlgButtons{mbAbort, mbRetry}));
  // Three retried failures leave no trace in the log; just the final one is written.
  EXPECT_EQ(logLines(), std::vector<std::string>{"[2024/03/05 13:04:05:067] " + expected});
}

TEST_F(ScriptedDownLoad, ByDefaultTheRetryQuestionIsTheModelsMessageDialog) {
  script(1, 1, 0);
  // No DialogRecorder is installed here, so the question reaches the modal driver.
  kq::TScriptedModalDriver user;
  user.Answer(kq::mrRetry);
  AnsiString error;
  EXPECT_TRUE(DownLoadNewFile("m", "\\SRV\\", local, error, true));
  EXPECT_EQ(count("download"), 2u);
  ASSERT_EQ(user.Shown().size(), 1u);
  const kq::TModalRecord& shown = user.Shown()[0];
  EXPECT_TRUE(shown.IsMessageDialog);
  EXPECT_EQ(shown.DlgType, kq::mtError);
  EXPECT_EQ(shown.Message, "DownLoad new file[" + local + "] failed. net down 1");
  EXPECT_EQ(shown.Buttons, (std::vector<AnsiString>{"&Abort", "&Retry"}));
  // A question nobody answers is a failure, never a wait.
  script(1, 1, 0);
  // The only scripted answer was used up above, so error now carries the driver's message instead
  // of the download failure.
  EXPECT_FALSE(DownLoadNewFile("m", "\\SRV\\", local, error, true));
  EXPECT_TRUE(error.starts_with("No script acts on the modal form")) << error;
}

TEST_F(ScriptedDownLoad, RetryThatSucceedsGoesOnToUnpack) {
  // One failure in each stage: the first download fails, the second succeeds, then the unpack
  // fails and is aborted. That makes two questions, one per stage.
  script(1, 1, 1);
  DialogRecorder dialogs({kqr::modal::mrRetry, kqr::modal::mrAbort});
  AnsiString error;
  EXPECT_FALSE(DownLoadNewFile("m", "\\SRV\\", local, error, true));
  EXPECT_EQ(count("download"), 2u);
  EXPECT_EQ(count("unzip"), 1u);
  EXPECT_EQ(error, "Unzip new file[" + local + "] failed. disk full 1");
  ASSERT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(ScriptedDownLoad, WithoutDialogsTheFirstFailureDecides) {
  script(1, 1, 0);
  // A Retry answer is ready on purpose: if the unit asked despite the false argument, a second
  // download would show up in the count.
  DialogRecorder dialogs({kqr::modal::mrRetry});
  AnsiString error;
  EXPECT_FALSE(DownLoadNewFile("m", "\\SRV\\", local, error, false));
  EXPECT_EQ(count("download"), 1u);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(error, "DownLoad new file[" + local + "] failed. net down 1");
}

TEST_F(ScriptedDownLoad, ANetworkFileIsNeverReplaced) {
  script(1, 0, 0);
  DialogRecorder dialogs;
  AnsiString error;
  // Two leading backslashes make this a network path. It is refused with an error and a log line
  // but without a question, although dialogs are allowed.
  const std::string share = "\\\\SRV\\share\\S_PKG\\QOPR52S.DLL";
  EXPECT_FALSE(DownLoadNewFile("m", "\\SRV\\", share, error, true));
  EXPECT_EQ(error, "Net File can't update![" + share + "]");
  EXPECT_EQ(count("download"), 0u);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(logLines(), std::vector<std::string>{"[2024/03/05 13:04:05:067] " + error});
}

// Built on the plain fixture, so no scripted library is held loaded. Both folders must give the
// same error, which names the comparison function.
TEST_F(DownLoad, OpenGateWithoutTheLibraryRefusesTheFile) {
  openGate();
  for (const char* dir : {"missing", "kqdl-nocompare"}) {
    fs::remove_all(fx.exeDir() / "Log");
    useLibrary(fakeDir(dir));
    AnsiString error;
    EXPECT_FALSE(DownLoadNewFile("m", "\\SRV\\", "/opt/kqr/Q.so", error, true)) << dir;
    EXPECT_EQ(error, "function KqDownLoad.CompareFileToDown not found!") << dir;
    EXPECT_EQ(logLines(), std::vector<std::string>{"[2024/03/05 13:04:05:067] " + error}) << dir;
  }
}

// With the real library: the update folder as the host names it, reached
// through the lower-cased name.
class RealDownLoad : public DownLoad {
protected:
  void SetUp() override {
    DownLoad::SetUp();
    openGate();
    useLibrary(test::outsideDir());
    // The write has to come before the date change, as writing would set the modification time
    // anew. The target then dates from 1 January, older than the 5 March given in info().
    test::writeTrusted(target, "old library");
    setModified(target, 2024, 1, 1);
  }
  // May be called again within a test: an existing folder is accepted, and the archive keeps the
  // same name.
  void publish(const std::vector<kq::test::ZipEntry>& entries) {
    const fs::path zip = update / "QOPR52S.so.zip";
    fs::create_directories(update);
    kq::test::writeZip(zip, entries);
    test::trust(zip);
  }
  // Names the library itself, without .zip; the unit adds that ending.
  std::string info() const {
    return "<Modify>2024-03-05 12:00</Modify><Path>" + (update / "QOPR52S.so").string() + "</Path>";
  }

  // The initialisers use fx, which is ready because base class members are constructed first.
  fs::path update = fx.root() / "Update" / "S_PKG";
  fs::path target = fx.exeDir() / "S_PKG" / "QOPR52S.so";
};

TEST_F(RealDownLoad, RefreshFromAMixedCaseUpdateFolder) {
  publish({{"QOPR52S.so", "new library"}});
  AnsiString error;
  ASSERT_TRUE(DownLoadNewFileByInfo(info(), target.string(), error, false)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(test::readBytes(target), "new library");
  // The packed file stays in the private temporary folder.
  EXPECT_TRUE(fs::exists(fx.privateTempDir() / "QOPR52S.so.zip"));
  // Current now: a second call downloads nothing and succeeds.
  fs::remove(fx.privateTempDir() / "QOPR52S.so.zip");
  ASSERT_TRUE(DownLoadNewFileByInfo(info(), target.string(), error, false)) << error;
  EXPECT_FALSE(fs::exists(fx.privateTempDir() / "QOPR52S.so.zip"));
}

// Each archive puts a good QOPR52S.so before the bad entry. As the target must still hold the old
// bytes, one bad entry has to reject the whole archive and not merely be skipped.
TEST_F(RealDownLoad, UnsafeArchivesReplaceNothing) {
  struct Row {
    const char* name;
    std::vector<kq::test::ZipEntry> entries;
    const char* reason;
  } rows[] = {
      {"path traversal", {{"QOPR52S.so", "new"}, {"../../evil.so", "x"}}, "leaves the target folder"},
      {"link entry", {{"QOPR52S.so", "new"}, {"evil.so", "/etc/passwd", true}}, "is a link"},
  };
  for (const Row& r : rows) {
    publish(r.entries);
    AnsiString error;
    EXPECT_FALSE(DownLoadNewFileByInfo(info(), target.string(), error, false)) << r.name;
    EXPECT_TRUE(error.starts_with("Unzip new file[" + target.string() + "] failed. archive entry ")) << error;
    EXPECT_NE(error.find(r.reason), std::string::npos) << error;
    EXPECT_EQ(test::readBytes(target), "old library") << r.name;
    EXPECT_FALSE(fs::exists(fx.root() / "evil.so")) << r.name;
    EXPECT_FALSE(fs::exists(target.parent_path() / "evil.so")) << r.name;
  }
  // The log is not cleared between rows, so two lines mean one per refused archive.
  EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(RealDownLoad, AnUpdateFolderOthersMayWriteIsRefused) {
  publish({{"QOPR52S.so", "new library"}});
  // Adds the one permission to a setup that otherwise matches the successful refresh, so the
  // refusal can be traced to it. The error comes from the download stage, before any unpacking.
  fs::permissions(update, fs::perms::others_write, fs::perm_options::add);
  AnsiString error;
  EXPECT_FALSE(DownLoadNewFileByInfo(info(), target.string(), error, false));
  EXPECT_TRUE(error.starts_with("DownLoad new file[" + target.string() + "] failed. ")) << error;
  EXPECT_NE(error.find("writable by others"), std::string::npos) << error;
  EXPECT_EQ(test::readBytes(target), "old library");
}

} // namespace
} // namespace kqr
