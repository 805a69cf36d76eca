/*
 * Runs path translation, file and folder calls, file search and the private temp folder against a
 * real directory tree on disk. Tests that touch the disk build a fixture first and derive their
 * expected paths from it, so their tables hold no fixed location. They mostly hand backslash texts
 * to the functions under test and check the outcome through std::filesystem or plain streams,
 * which keeps the check independent of the translation. The current folder and temp root are
 * settings reached through the fixture, and the functions pick them up without being passed them.
 * The path-part and mask tables work on strings alone and need no fixture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/DateTime.h"
#include "platform/base/FileSystem.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {
namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened gives an empty
// string, which still fails here because every caller expects some text.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits, so a result
// equal to 0700 also shows that none of the special bits is set. A failed stat is recorded as a
// test failure and the zeroed struct then yields 0.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// An empty result means the text has no place on this system: other drives, network names, and C:
// paths outside C:\Temp. Callers must treat it as a failure and not as the current folder.
TEST(Paths, TranslationOfPathTexts) {
  test::PlatformFixture fx;
  const std::string client = fx.clientDir().string();
  const std::string temp = fx.privateTempDir().string();
  const std::string root = fx.root().string();
  struct Row {
    std::string text, native;
  };
  // Each backslash becomes one slash and doubled separators are not merged, so client\\Log turns
  // into client//Log. Relative texts are put under the current folder, which is the fixture root
  // here. Temp must be a whole component: C:\Temporary shares its first letters but is refused,
  // and so is C:Temp, which lacks the separator.
  const Row rows[] = {
      {client + "\\Log", client + "/Log"},
      {client + "\\\\Log\\Alert_x.log", client + "//Log/Alert_x.log"},
      {"/usr/share/doc", "/usr/share/doc"},
      {"\\usr\\share", "/usr/share"},
      {"sub\\a.txt", root + "/sub/a.txt"},
      {"C:\\Temp", temp},
      {"c:\\TEMP\\", temp + "/"},
      {"C:/Temp/Log\\a.log", temp + "/Log/a.log"},
      {"C:\\Temporary\\a", ""},
      {"C:Temp", ""},
      {"D:\\data\\a.txt", ""},
      {"c:\\", ""},
      {"\\\\server\\share\\a.txt", ""},
      {"//server/share", ""},
      {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(ToNativePath(row.text), row.native) << row.text;
}

// Backslash, slash and colon all end the path part, so C:file.txt splits into C: and file.txt. The
// path part keeps its last separator, and in each row path plus name gives back the full text.
TEST(Paths, PathTextParts) {
  struct Row {
    const char* text;
    const char* path;
    const char* name;
    const char* ext;
  };
  // The extension starts at the last dot of the name and includes it. The dot in dir.v2\readme
  // belongs to the folder and gives no extension, while a closing dot, as in "name.", is an
  // extension of its own.
  const Row rows[] = {
      {"C:\\Corvane\\Client\\CorvaneC.ini", "C:\\Corvane\\Client\\", "CorvaneC.ini", ".ini"},
      {"/opt/kqr/QOPR52C.so", "/opt/kqr/", "QOPR52C.so", ".so"},
      {"C:file.txt", "C:", "file.txt", ".txt"},
      {"dir.v2\\readme", "dir.v2\\", "readme", ""},
      {"archive.tar.gz", "", "archive.tar.gz", ".gz"},
      {"name.", "", "name.", "."},
      {"folder\\", "folder\\", "", ""},
      {"", "", "", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ExtractFilePath(row.text), row.path) << row.text;
    EXPECT_EQ(ExtractFileName(row.text), row.name) << row.text;
    EXPECT_EQ(ExtractFileExt(row.text), row.ext) << row.text;
  }
  // An existing extension is replaced, a missing one is appended, and an empty new one just cuts:
  // x.tar.gz loses .gz and keeps .tar. Dots in folder names stay untouched.
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\QOPR52C.dll", ".so"), "C:\\a.b\\QOPR52C.so");
  EXPECT_EQ(ChangeFileExt("a.b\\noext", ".Lng"), "a.b\\noext.Lng");
  EXPECT_EQ(ChangeFileExt("x.tar.gz", ""), "x.tar");

  // A closing slash counts as a separator already present, but what gets added is a backslash,
  // even to empty text. Excluding takes off one separator only, so a doubled one leaves a single
  // one behind.
  EXPECT_EQ(IncludeTrailingBackslash("C:\\Temp"), "C:\\Temp\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\Temp\\"), "C:\\Temp\\");
  EXPECT_EQ(IncludeTrailingBackslash("/run/kqr/"), "/run/kqr/");
  EXPECT_EQ(IncludeTrailingBackslash(""), "\\");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\Temp\\\\"), "C:\\Temp\\");
  EXPECT_EQ(ExcludeTrailingBackslash("/run/kqr/"), "/run/kqr");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\Temp"), "C:\\Temp");
}

TEST(Paths, LogFolderUnderTheClientFolder) {
  test::PlatformFixture fx;
  // The base folder as configured, with or without its own backslash.
  for (std::string base : {fx.clientDir().string(), fx.clientDir().string() + "\\"}) {
    // With the second base this gives a doubled backslash. That round also calls ForceDirectories
    // on a folder that already exists, which has to count as success.
    std::string folder = base + "\\Log";
    ASSERT_TRUE(ForceDirectories(folder)) << folder;
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_TRUE(AppendTextLine(folder + "\\Alert_libstrs_20240131.log", "[one] first"));
  }
  // Two equal lines show that both spellings reached the same file and that the second round
  // appended to it.
  EXPECT_EQ(slurp(fx.clientDir() / "Log" / "Alert_libstrs_20240131.log"),
            "[one] first\r\n[one] first\r\n");
}

// CR LF is added after the text whatever it holds. A line break inside the text is copied
// unchanged, and an empty text still writes a bare CR LF, hence the two pairs at the end.
TEST(Paths, AppendTextLineCreatesThenAppends) {
  test::PlatformFixture fx;
  std::string file = fx.clientDir().string() + "\\a.log";
  EXPECT_TRUE(AppendTextLine(file, "first"));
  EXPECT_TRUE(AppendTextLine(file, "second\r\nspans two"));
  EXPECT_TRUE(AppendTextLine(file, ""));
  EXPECT_EQ(slurp(fx.clientDir() / "a.log"), "first\r\nsecond\r\nspans two\r\n\r\n");
}

// Paths without a native counterpart are reported through false or -1 and not by an exception, so
// callers need no special case for them.
TEST(Paths, DriveLettersAndUncNamesFailLikeAMissingFolder) {
  test::PlatformFixture fx;
  for (const char* path : {"D:\\Corvane\\Log", "\\\\server\\share\\Log", "C:\\Program Files\\Log"}) {
    std::string file = std::string(path) + "\\a.log";
    EXPECT_FALSE(ForceDirectories(path)) << path;
    EXPECT_FALSE(CreateDir(path)) << path;
    EXPECT_FALSE(DirectoryExists(path)) << path;
    EXPECT_FALSE(FileExists(file)) << path;
    EXPECT_FALSE(AppendTextLine(file, "x")) << path;
    std::string bytes;
    EXPECT_FALSE(ReadFileBytes(file, bytes)) << path;
    // -1 marks the failure because 0 is the valid size of an empty file.
    EXPECT_EQ(FileSize(file), -1) << path;
  }
}

TEST(Paths, CTempLandsInThePrivateFolder) {
  test::PlatformFixture fx;
  // The private folder does not exist when the fixture starts, so this call has to produce it as
  // well as Log below it. The write that follows uses c:\temp to show that the prefix is matched
  // case-blind.
  ASSERT_TRUE(ForceDirectories("C:\\Temp\\Log"));
  EXPECT_TRUE(AppendTextLine("c:\\temp\\Log\\Alert_Talmoray_20240131.log", "line"));
  EXPECT_EQ(slurp(fx.privateTempDir() / "Log" / "Alert_Talmoray_20240131.log"), "line\r\n");
  EXPECT_TRUE(DirectoryExists("C:\\Temp\\"));
}

// These refusals come from the kind of entry found and not from permission bits, so they also hold
// when the tests run as root.
TEST(Paths, FailuresThatHoldForEveryUser) {
  test::PlatformFixture fx;
  const std::string file = fx.writeFile("client/plain.txt", "abc").string();
  const std::string folder = fx.clientDir().string();
  // A file where a folder must be.
  EXPECT_FALSE(ForceDirectories(file + "\\Log"));
  EXPECT_FALSE(ForceDirectories(file));
  EXPECT_FALSE(CreateDir(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(AppendTextLine(file + "\\a.log", "x"));
  // A folder where a file must be.
  EXPECT_FALSE(FileExists(folder));
  EXPECT_FALSE(AppendTextLine(folder, "x"));
  std::string bytes;
  EXPECT_FALSE(ReadFileBytes(folder, bytes));
  EXPECT_FALSE(DeleteFile(folder));
  EXPECT_EQ(FileSize(folder), -1);
  double age = 0;
  EXPECT_FALSE(FileAge(folder, age));
  // None of the refused calls may leave a trace: the folder survives DeleteFile and the file keeps
  // its three bytes.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(slurp(file), "abc");
}

TEST(Paths, CaseBlindMatchOfTheLastComponent) {
  test::PlatformFixture fx;
  fx.writeFile("client/corvanec.INI", "[a]\r\n");
  // The two names differ only in case, so this test needs a case-sensitive file system.
  fx.writeFile("client/Exact.txt", "upper");
  fx.writeFile("client/exact.txt", "lower");
  const std::string client = fx.clientDir().string();
  EXPECT_TRUE(FileExists(client + "\\CorvaneC.ini"));
  EXPECT_EQ(FindNativePath(client + "\\CorvaneC.ini"), client + "/corvanec.INI");
  // An exact match is preferred over a case-blind one. EXACT.TXT fits both files equally, and the
  // expected answer is Exact.txt, which is also first in byte order.
  EXPECT_EQ(FindNativePath(client + "\\exact.txt"), client + "/exact.txt");
  EXPECT_EQ(FindNativePath(client + "\\EXACT.TXT"), client + "/Exact.txt");
  // A folder too, and a trailing separator stays.
  EXPECT_EQ(FindNativePath(fx.root().string() + "\\CLIENT\\"), client + "/");
  EXPECT_TRUE(DirectoryExists(fx.root().string() + "\\Client"));
  // Only the last component.
  EXPECT_FALSE(FileExists(fx.root().string() + "\\CLIENT\\corvanec.INI"));
  // No match: the exact translation.
  EXPECT_EQ(FindNativePath(client + "\\Missing.ini"), client + "/Missing.ini");
}

TEST(Paths, CurrentFolderIsTheSetting) {
  test::PlatformFixture fx;
  EXPECT_EQ(GetCurrentDir(), fx.root().string());
  // The current folder is this setting and not the working directory of the process. A trailing
  // slash in it is dropped when it is read back.
  fx.settings().currentDir = fx.clientDir().string() + "/";
  EXPECT_EQ(GetCurrentDir(), fx.clientDir().string());
  fx.writeFile("client/here.txt", "x");
  EXPECT_TRUE(FileExists("here.txt"));
  EXPECT_TRUE(FileExists("HERE.TXT"));
}

// Each step depends on the files left by the one before, so the order of the calls matters.
TEST(Paths, DeleteAndRename) {
  test::PlatformFixture fx;
  const std::string dir = fx.clientDir().string() + "\\";
  fx.writeFile("client/a.txt", "a");
  fx.writeFile("client/b.txt", "b");
  EXPECT_FALSE(RenameFile(dir + "a.txt", dir + "b.txt"));  // the target exists
  // A plain POSIX rename would have replaced b.txt without complaint, so its content is checked as
  // well as the result.
  EXPECT_EQ(slurp(fx.clientDir() / "b.txt"), "b");
  // The source is found case-blind, while the new name is used as written.
  EXPECT_TRUE(RenameFile(dir + "A.TXT", dir + "c.txt"));
  EXPECT_FALSE(FileExists(dir + "a.txt"));
  EXPECT_EQ(slurp(fx.clientDir() / "c.txt"), "a");
  EXPECT_FALSE(RenameFile(dir + "missing.txt", dir + "d.txt"));
  EXPECT_TRUE(DeleteFile(dir + "C.txt"));
  EXPECT_FALSE(FileExists(dir + "c.txt"));
  EXPECT_FALSE(DeleteFile(dir + "c.txt"));
  EXPECT_TRUE(CreateDir(dir + "new"));
  // CreateDir reports an existing folder as a failure, unlike ForceDirectories.
  EXPECT_FALSE(CreateDir(dir + "new"));
  EXPECT_FALSE(CreateDir(dir + "x\\y"));  // one level only
  EXPECT_TRUE(ForceDirectories(dir + "x\\y\\z"));
  EXPECT_TRUE(fs::is_directory(fx.clientDir() / "x" / "y" / "z"));
}

TEST(Paths, FileTimesAndSize) {
  test::PlatformFixture fx;
  auto file = fx.writeFile("client/m.dll", std::string(1234, 'x'));
  const std::time_t stamp = 1706745599;  // 2024-01-31 23:59:59 UTC
  // utimensat takes the access time first and the modification time second. They lie an hour and
  // half a second apart, so mixing them up would be noticed.
  struct timespec times[2] = {{stamp - 3600, 0}, {stamp, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  // File times are reported in local time, so the expected value goes through localtime_r and the
  // test does not depend on the machine's zone.
  std::tm local{};
  ASSERT_TRUE(::localtime_r(&stamp, &local));
  // Times are doubles counted in days, with the time of day as the fraction. The final 500 is
  // milliseconds and matches the 500000000 nanoseconds set above.
  double expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                    EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 500);
  std::string text = fx.clientDir().string() + "\\M.DLL";
  double age = 0;
  ASSERT_TRUE(FileAge(text, age));
  // A tolerance of 1e-8 days is about 0.86 milliseconds, tight enough to notice a lost half
  // second.
  EXPECT_NEAR(age, expected, 1e-8);
  FileTimes t;
  ASSERT_TRUE(GetFileTimes(text, t));
  EXPECT_NEAR(t.modified, expected, 1e-8);
  // The access time is one hour earlier, 1/24 of a day, and has no half second, which is 500 of
  // the 86400000 milliseconds in a day.
  EXPECT_NEAR(t.accessed, expected - 1.0 / 24 - 500.0 / 86400000, 1e-8);
  // utimensat cannot set a creation time, so there is no exact value to compare with.
  EXPECT_GT(t.created, 0);
  EXPECT_EQ(FileSize(text), 1234);
  EXPECT_FALSE(FileAge(text + ".missing", age));
  EXPECT_EQ(FileSize(text + ".missing"), -1);
}

TEST(Paths, FindFilesMatchesTheMaskCaseBlind) {
  test::PlatformFixture fx;
  for (const char* name : {"A.Lng", "b.lng", "c.LNGX", "d.txt", "noext", "TFRMQOPR52.LNG"})
    fx.writeFile(std::string("client/CHS/") + name, "12345");
  // A folder whose name fits the mask, to show that folders are listed only on request.
  fs::create_directories(fx.clientDir() / "CHS" / "sub.lng");
  const std::string dir = fx.clientDir().string() + "\\CHS\\";
  struct Row {
    std::string pattern;
    bool withDirectories;
    std::vector<std::string> names;
  };
  const Row rows[] = {
      {dir + "*.Lng", false, {"A.Lng", "TFRMQOPR52.LNG", "b.lng"}},
      {dir + "*.LNG", true, {"A.Lng", "TFRMQOPR52.LNG", "b.lng", "sub.lng"}},
      {dir + "*.*", false, {"A.Lng", "TFRMQOPR52.LNG", "b.lng", "c.LNGX", "d.txt", "noext"}},
      {dir + "?.txt", false, {"d.txt"}},
      {dir + "tfrm*52.lng", false, {"TFRMQOPR52.LNG"}},
      {fx.clientDir().string() + "\\chs\\b.LNG", false, {"b.lng"}},
      {dir + "*.xml", false, {}},
      {dir, false, {}},
      {"D:\\CHS\\*.Lng", false, {}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> names;
    for (const auto& rec : FindFiles(row.pattern, row.withDirectories)) {
      names.push_back(rec.Name);
      // The size of a folder depends on the file system, so only files are held to the five bytes
      // written above.
      if (!rec.Directory) {
        EXPECT_EQ(rec.Size, 5) << rec.Name;
      }
      EXPECT_GT(rec.Time, 0) << rec.Name;
    }
    EXPECT_EQ(names, row.names) << row.pattern;
  }
}

TEST(Paths, MaskMatching) {
  struct Row {
    const char* name;
    const char* mask;
    bool matches;
  };
  // A star covers any run of characters, even none, and a question mark exactly one. The row abcbc
  // with a*bc needs backtracking: taking the first bc leaves two characters over, so the star has
  // to grow until bc falls at the end. *.* is special and accepts a name without a dot.
  const Row rows[] = {
      {"a.lng", "*.LNG", true},     {"a.lngx", "*.lng", false}, {"abc", "a*c", true},
      {"ac", "a*c", true},          {"abcbc", "a*bc", true},    {"ab", "a?", true},
      {"a", "a?", false},           {"noext", "*.*", true},     {"x", "*", true},
      {"", "*", true},              {"abc", "ABD", false},      {"aXbXc", "a*b*c", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(MatchesMask(row.name, row.mask), row.matches) << row.name << " " << row.mask;
}

TEST(TempFolder, PrivateFolderIsMadeWithMode0700) {
  test::PlatformFixture fx;
  EXPECT_FALSE(fs::exists(fx.privateTempDir()));
  // The first call makes the folder. The result ends in a slash, so a file name can be added
  // directly.
  EXPECT_EQ(GetTempPath(), fx.privateTempDir().string() + "/");
  EXPECT_EQ(modeOf(fx.privateTempDir()), 0700u);
  EXPECT_EQ(GetTempPath(), fx.privateTempDir().string() + "/");  // found again
  // A temp root that does not exist yet is made.
  fx.settings().tempRoot = (fx.root() / "deep" / "root").string();
  // The folder name carries the effective user id, so users sharing one temp root get separate
  // folders: id 1000 gives kqr-1000.
  EXPECT_EQ(GetTempPath(), (fx.root() / "deep" / "root").string() + "/kqr-" +
                               std::to_string(::geteuid()) + "/");
}

TEST(TempFolder, ReachableOrForeignFoldersAreRefused) {
  // make is a plain function pointer, so the lambdas below cannot capture and receive the path as
  // their argument.
  struct Row {
    const char* what;
    void (*make)(const fs::path&);
  };
  const Row rows[] = {
      {"group-writable", [](const fs::path& p) {
         // The mode is set in a second step because the umask could strip bits while the folder is
         // being created.
         fs::create_directory(p);
         fs::permissions(p, fs::perms(0770));
       }},
      {"readable by others", [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms(0704));
       }},
      {"world-writable", [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms(0777));
       }},
      {"a symbolic link to a private folder", [](const fs::path& p) {
         // The target has the right mode, so the link itself is the only reason left for a
         // refusal.
         fs::create_directory(p.string() + ".real");
         fs::permissions(p.string() + ".real", fs::perms(0700));
         fs::create_directory_symlink(p.string() + ".real", p);
       }},
      {"a file", [](const fs::path& p) { std::ofstream(p) << "x"; }},
  };
  for (const auto& row : rows) {
    // A new fixture for each row, since the previous row left its entry at the private path.
    test::PlatformFixture fx;
    row.make(fx.privateTempDir());
    // The refusal travels on: no temp path means no translation of C:\Temp, and so no write there.
    EXPECT_EQ(GetTempPath(), "") << row.what;
    EXPECT_EQ(ToNativePath("C:\\Temp\\a.log"), "") << row.what;
    EXPECT_FALSE(AppendTextLine("C:\\Temp\\a.log", "x")) << row.what;
  }
}

TEST(TempFolder, AFolderOfAnotherOwnerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a folder owned by someone else";
  test::PlatformFixture fx;
  fs::create_directory(fx.privateTempDir());
  // With the right mode in place, the owner is the only thing that differs from an accepted
  // folder.
  fs::permissions(fx.privateTempDir(), fs::perms(0700));
  ASSERT_EQ(::chown(fx.privateTempDir().c_str(), 65534, 65534), 0);
  EXPECT_EQ(GetTempPath(), "");
}

} // namespace
} // namespace kq
