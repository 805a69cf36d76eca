/*
 * Calls the exported procedures of KQDownLoad.so through dlopen and dlsym and checks stamp
 * comparison, download, unpacking and listing against real files. The fixture opens the library
 * once for the suite, while each test gets its own PlatformFixture folder and its own error,
 * progress and byte-count fields for the library to write to. The download and unzip helpers clear
 * the error text before a call, so a reason found there belongs to that call. The tests of refused
 * or failed unpacking look at the result, a fragment of the reason, and the old files, which must
 * still hold their old content.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/Settings.h"
#include "platform/outside/KQDownLoad.h"
#include "tests/outside/ZipWriter.h"
#include "tests/support/Fixture.h"

namespace {

namespace fs = std::filesystem;
using kq::test::writeZip;
using kq::test::ZipEntry;

// Gives an empty string for a file that cannot be opened, so a missing file shows up as a mismatch
// with the expected text and not as an error of its own.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Files and folders as a trusted update folder has them, whatever the umask.
void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The unnamed stream closes at the end of this statement, so the bytes are on file before the
  // mode is set and before a caller stamps the time.
  std::ofstream(file, std::ios::binary) << text;
  // Files get 0644 and their direct folder 0755. Folders further up keep the mode they were
  // created with.
  const auto readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read;
  fs::permissions(file, readable);
  // Each call resets the folder's mode, so a test that wants a looser folder must change it after
  // its last writeText there.
  fs::permissions(file.parent_path(), readable | fs::perms::owner_exec | fs::perms::group_exec |
                                          fs::perms::others_exec);
}

// Sets a file's modification time to a local date and time.
void touchLocal(const fs::path& file, int y, int mo, int d, int h, int mi, int s) {
  // tm counts years from 1900 and months from 0: 2024-01-31 becomes year 124, month 0, day 31.
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // A negative value lets mktime work out whether daylight saving time holds on that date; 0 would
  // shift summer times by an hour in zones that have it.
  t.tm_isdst = -1;
  // The first element is the access time, the second the modification time. Nanoseconds are 0, so
  // tests can rely on a difference of exactly one second.
  const timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  // A failed assertion leaves only this helper; the calling test goes on with the file's old time.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The library handle is shared by the suite; everything else is a member and starts anew for each
// test, because gtest builds a new fixture object each time.
class KQDownLoad : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // RTLD_NOW resolves all symbols at once, so an unresolved function fails here with a dlerror
    // text and not in the middle of a test.
    handle = ::dlopen(KQ_OUTSIDE_DIR "/KQDownLoad.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
  }
  template <class Fn>
  static Fn proc(const char* name) {
    // The cast is unchecked: Fn must be the type the library's header declares for that name. An
    // unknown name gives a null pointer, which would crash when called.
    return reinterpret_cast<Fn>(::dlsym(handle, name));
  }

  // Resets all three outputs first, so the progress and byte count a test reads cannot come from
  // an earlier call. Answers the library's own result, 1 for success and 0 for refusal in these
  // tests.
  int download(const std::string& remote, const fs::path& local) {
    std::memset(error, 0, sizeof error);
    progress = 0;
    bytes = 0;
    return proc<KQDownLoadFileExFn>("KQDownLoadFileEx")(0, "", "ORNX", "60", remote.c_str(),
                                                       local.c_str(), &progress, error, &bytes, 0);
  }
  // Clears the error text but not bytes, so after a refusal bytes may still hold an earlier count.
  // The tests read it only after a successful unpack.
  int unzip(const fs::path& zip, const fs::path& target) {
    std::memset(error, 0, sizeof error);
    return proc<KQUnZipFilesOrDirFn>("UnZipFilesOrDir")(zip.c_str(), target.c_str(), error, &bytes);
  }

  static void* handle;
  kq::test::PlatformFixture platform;
  // Initialised from platform and therefore declared after it; members are built in the order of
  // declaration.
  fs::path root = platform.root();
  char error[KQDL_ERROR_SIZE] = {};
  std::int32_t progress = 0;
  std::int64_t bytes = 0;
};
void* KQDownLoad::handle = nullptr;

TEST_F(KQDownLoad, CompareFileToDownAsksForNewerStampsAndMissingFiles) {
  const fs::path local = root / "QOPR52S.so";
  writeText(local, "old");
  touchLocal(local, 2024, 1, 31, 10, 0, 30);
  // The local file is stamped 10:00:30. A stamp without seconds counts from the start of its
  // minute, so 10:00 is older and answers 0 while 10:01 answers 1; a date alone counts from
  // midnight, so 20240131 is older too. Empty text, words and impossible dates or hours answer 0,
  // which means no download.
  struct Row {
    const char* modify;
    int expected;
  } rows[] = {
      {"2024-01-31 10:01", 1},     {"2024-01-31 10:00", 0},    {"2024/01/31 10:00:31", 1},
      {"2024.01.31 10:00:30", 0},  {"20240131100031", 1},      {"20240131", 0},
      {"2024-02-01", 1},           {" 2024-2-1 ", 1},          {"", 0},
      {"yesterday", 0},            {"2024-02-30 10:00", 0},    {"2024-01-31 25:00", 0},
  };
  const auto compare = proc<KQCompareFileToDownFn>("CompareFileToDown");
  for (const Row& r : rows) EXPECT_EQ(compare(r.modify, local.c_str()), r.expected) << r.modify;
  // A missing file is always replaced, and the file name is matched case-blind.
  EXPECT_EQ(compare("", (root / "missing.so").c_str()), 1);
  EXPECT_EQ(compare("2024-01-31 10:01", (root / "qopr52s.so").c_str()), 1);
  // The answer 0 proves that the differently cased name was found: a file taken for missing would
  // answer 1 whatever the stamp.
  EXPECT_EQ(compare("2024-01-31 10:00", (root / "qopr52s.so").c_str()), 0);

  char text[KQDL_ERROR_SIZE] = {};
  // The Ex variant tells an unreadable stamp from an old one: it answers -1 and fills the text,
  // where the plain procedure above answers 0 for the same word.
  const auto strict = proc<KQCompareFileToDownExFn>("CompareFileToDownEx");
  EXPECT_EQ(strict("yesterday", local.c_str(), text), -1);
  EXPECT_STREQ(text, "the stamp 'yesterday' cannot be read");
  EXPECT_EQ(strict("2024-01-31 10:01", local.c_str(), text), 1);
}

TEST_F(KQDownLoad, DownloadCopiesFromAMixedCaseFolderNamedInLowerCase) {
  const fs::path source = root / "Update" / "S_PKG" / "QOPR52S.dll.zip";
  writeText(source, "packed bytes");
  const fs::path local = platform.privateTempDir() / "QOPR52S.DLL.zip";
  fs::create_directories(local.parent_path());
  // Longer or shorter old content must vanish completely; the comparison below is with the whole
  // file, so appending or a partial overwrite would show.
  writeText(local, "stale");

  std::string remote = (root / "update" / "s_pkg" / "qopr52s.dll.zip").string();
  // This lowers the whole path, root included, so folders as well as the file must be matched
  // case-blind. The inner cast is needed because tolower is undefined for negative char values.
  for (char& c : remote) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(download(remote, local), 1) << error;
  EXPECT_EQ(readAll(local), "packed bytes");
  EXPECT_EQ(progress, 100);
  // "packed bytes" has 12 characters, and the count is that of the copied file.
  EXPECT_EQ(bytes, 12);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(local.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(KQDownLoad, DownloadRefusesSourcesOthersCouldHavePlaced) {
  const fs::path folder = root / "upd";
  const fs::path local = root / "local.zip";
  writeText(folder / "a.zip", "a");
  writeText(folder / "b.zip", "b");
  // Differs from a.zip only in case. The name a.Zip asked for below equals neither exactly but
  // fits both when case is ignored, so there is no single file to choose.
  writeText(folder / "A.ZIP", "A");
  // The link leads to an ordinary file in the same folder, so what is refused is the link itself
  // and not the thing it points to.
  fs::create_symlink(folder / "a.zip", folder / "link.zip");
  writeText(root / "open" / "c.zip", "c");
  // Set after c.zip was written, because writeText would put the folder back to 0755. The folder
  // is now 0770 while c.zip stays 0644, so the group's right to write in the folder is the only
  // ground for refusal.
  fs::permissions(root / "open", fs::perms::owner_all | fs::perms::group_all);
  fs::permissions(folder / "b.zip", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);

  // Each reason is a fragment of the expected message, so the wording around it can change without
  // breaking the row.
  struct Row {
    fs::path remote;
    const char* reason;
  } rows[] = {
      {folder / "b.zip", "is writable by others"},
      {folder / "link.zip", "is a link"},
      {root / "open" / "c.zip", "folder of"},
      {folder / "missing.zip", "does not exist"},
      {folder / "a.Zip", "is ambiguous"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(download(r.remote.string(), local), 0) << r.remote;
    EXPECT_NE(std::string(error).find(r.reason), std::string::npos) << r.remote << ": " << error;
    // The local file never existed, so a refusal must not leave even an empty one behind.
    EXPECT_FALSE(fs::exists(local)) << r.remote;
  }
  // A drive path gets a reason of its own, different from that of a file that does not exist.
  EXPECT_EQ(download("C:\\Update\\a.zip", local), 0);
  EXPECT_NE(std::string(error).find("cannot be reached here"), std::string::npos) << error;
  EXPECT_EQ(download("update\\a.zip", local), 0);  // a relative folder is no update folder
}

TEST_F(KQDownLoad, UnzipReplacesTheTargetsAndKeepsOtherFiles) {
  const fs::path target = root / "S_PKG";
  writeText(target / "QOPR52S.so", "old library");
  writeText(target / "Other.so", "untouched");
  const fs::path zip = root / "new.zip";
  // The last name uses a backslash and must still land in the folder res made by the entry before
  // it.
  writeZip(zip, {{"QOPR52S.so", "new library"}, {"res/", ""}, {"res\\Lang.Lng", "<R/>"}});

  ASSERT_EQ(unzip(zip, target), 1) << error;
  EXPECT_EQ(readAll(target / "QOPR52S.so"), "new library");
  EXPECT_EQ(readAll(target / "res" / "Lang.Lng"), "<R/>");
  EXPECT_EQ(readAll(target / "Other.so"), "untouched");
  // "new library" has 11 bytes and "<R/>" has 4; the folder entry adds nothing, which makes 15.
  EXPECT_EQ(bytes, 15);
  int files = 0;
  // Counts through subfolders, a regular file adding 1: QOPR52S.so, Other.so and res/Lang.Lng make
  // 3.
  for (const auto& e : fs::recursive_directory_iterator(target)) files += e.is_regular_file();
  EXPECT_EQ(files, 3);  // no temporary file left behind
}

TEST_F(KQDownLoad, UnsafeArchivesAreRefusedBeforeAnythingIsWritten) {
  // The target lies one level below app so that an entry climbing out of it, such as ../evil.so,
  // would land in app, where the test can look for it.
  const fs::path target = root / "app" / "S_PKG";
  writeText(target / "QOPR52S.so", "old library");
  // A good entry for QOPR52S.so comes first in each archive. If entries were put in place one by
  // one, the old library would be gone by the time the bad entry was reached. The true in the last
  // row makes that entry a link whose content is its destination.
  struct Row {
    const char* name;
    std::vector<ZipEntry> entries;
    const char* reason;
  } rows[] = {
      {"parent path", {{"QOPR52S.so", "new"}, {"../evil.so", "x"}}, "leaves the target folder"},
      {"deep parent path", {{"QOPR52S.so", "new"}, {"sub/../../evil.so", "x"}}, "leaves the target folder"},
      {"backslash parent path", {{"QOPR52S.so", "new"}, {"..\\evil.so", "x"}}, "leaves the target folder"},
      {"absolute path", {{"QOPR52S.so", "new"}, {"/tmp/evil.so", "x"}}, "absolute path"},
      {"drive path", {{"QOPR52S.so", "new"}, {"C:evil.so", "x"}}, "drive part"},
      {"link entry", {{"QOPR52S.so", "new"}, {"evil.so", "/etc/passwd", true}}, "is a link"},
  };
  for (const Row& r : rows) {
    const fs::path zip = root / "bad.zip";
    writeZip(zip, r.entries);
    EXPECT_EQ(unzip(zip, target), 0) << r.name;
    EXPECT_NE(std::string(error).find(r.reason), std::string::npos) << r.name << ": " << error;
    EXPECT_EQ(readAll(target / "QOPR52S.so"), "old library") << r.name;
    // Looks both where a climbing path would end up and in the target itself, where a path
    // stripped of its bad part would put the file.
    EXPECT_FALSE(fs::exists(root / "app" / "evil.so")) << r.name;
    EXPECT_FALSE(fs::exists(target / "evil.so")) << r.name;
  }
}

TEST_F(KQDownLoad, AFailedUnpackLeavesTheOldFiles) {
  const fs::path target = root / "S_PKG";
  writeText(target / "QOPR52S.so", "old library");
  writeText(target / "Second.so", "old second");

  // A damaged archive: a byte inside the second entry's data is changed,
  // so only that entry fails its check, after the first was written.
  std::string noise(4000, '\0');
  std::uint32_t state = 12345;
  // Takes the highest byte of the state, since the low bits of such a generator repeat after short
  // periods. The fixed start value makes the same noise in each run.
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  const fs::path zip = root / "damaged.zip";
  // Noise hardly compresses, so these 4000 bytes make up nearly all of the archive and the byte at
  // half its size falls inside them. The short first entry stays intact.
  writeZip(zip, {{"Second.so", "new second"}, {"QOPR52S.so", noise}});
  {
    // The inner block closes the stream, so the change is written out before the archive is
    // unpacked.
    std::fstream f(zip, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(fs::file_size(zip) / 2));
    const char c = static_cast<char>(f.peek());
    // peek may have moved the underlying file position, and a file stream needs a seek between
    // reading and writing anyway, so the same place is sought again.
    f.seekp(static_cast<std::streamoff>(fs::file_size(zip) / 2));
    // An exclusive or with a nonzero value changes the byte whatever it was.
    f.put(static_cast<char>(c ^ 0x5A));
  }
  EXPECT_EQ(unzip(zip, target), 0);
  EXPECT_NE(std::string(error).find("QOPR52S.so"), std::string::npos) << error;
  EXPECT_EQ(readAll(target / "QOPR52S.so"), "old library");
  // Second.so passed its own check and still keeps its old content: one bad entry holds back the
  // whole archive.
  EXPECT_EQ(readAll(target / "Second.so"), "old second");

  // A link in the target where an entry's folder would be.
  fs::create_directories(root / "outside");
  fs::create_symlink(root / "outside", target / "res");
  writeZip(zip, {{"QOPR52S.so", "new"}, {"res/x.so", "x"}});
  EXPECT_EQ(unzip(zip, target), 0);
  // Following the link would have written outside the target although the entry's name looks
  // harmless.
  EXPECT_FALSE(fs::exists(root / "outside" / "x.so"));
  EXPECT_EQ(readAll(target / "QOPR52S.so"), "old library");

  EXPECT_EQ(unzip(root / "missing.zip", target), 0);
  EXPECT_NE(std::string(error).find("cannot open the archive"), std::string::npos) << error;
  int files = 0;
  // The link res leads to a folder and is not counted, so 2 means the two old files and no
  // temporary ones.
  for (const auto& e : fs::directory_iterator(target)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(KQDownLoad, AFailureAtTheCommitPutsEveryOldFileBack) {
  const fs::path target = root / "S_PKG";
  writeText(target / "QOPR52S.so", "old library");
  // The file x is written, then the folder entry x/ takes its name: the
  // commit fails after QOPR52S.so was ready to be replaced.
  const fs::path zip = root / "clash.zip";
  // The order matters: x must come before x/, so that the file is already waiting when the folder
  // of the same name is made.
  writeZip(zip, {{"QOPR52S.so", "new library"}, {"res/", ""}, {"res/Lang.Lng", "<R/>"}, {"x", "file"}, {"x/", ""}});
  EXPECT_EQ(unzip(zip, target), 0);
  EXPECT_NE(std::string(error).find("x would replace a folder"), std::string::npos) << error;
  EXPECT_EQ(readAll(target / "QOPR52S.so"), "old library");
  // Nothing of the archive stays: no new folder, no temporary file.
  std::vector<std::string> left;
  // Walks subfolders and lists folders as well as files, so a leftover res would appear here even
  // if it were empty.
  for (const auto& e : fs::recursive_directory_iterator(target)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"QOPR52S.so"});
}

TEST_F(KQDownLoad, AnArchiveBeyondTheCapsIsRefused) {
  const fs::path target = root / "S_PKG";
  writeText(target / "QOPR52S.so", "old library");
  const fs::path zip = root / "big.zip";
  // Three entries of 11, 10 and 10 bytes, 31 in all. The caps below are set just under these
  // figures: 2 entries, then 30 bytes.
  writeZip(zip, {{"QOPR52S.so", "new library"}, {"A.so", "0123456789"}, {"B.so", "0123456789"}});
  {
    // Lives until the end of its block. The second block needs the entry cap gone, and the last
    // unzip needs both gone to succeed with the same archive.
    kq::ScopedSettings caps;
    caps->unpackMaxEntries = 2;
    EXPECT_EQ(unzip(zip, target), 0);
    EXPECT_NE(std::string(error).find("3 entries"), std::string::npos) << error;
  }
  {
    kq::ScopedSettings caps;
    caps->unpackMaxBytes = 30;
    EXPECT_EQ(unzip(zip, target), 0);
    EXPECT_NE(std::string(error).find("more than 30 bytes"), std::string::npos) << error;
  }
  EXPECT_EQ(readAll(target / "QOPR52S.so"), "old library");
  EXPECT_FALSE(fs::exists(target / "A.so"));
  ASSERT_EQ(unzip(zip, target), 1) << error;
  EXPECT_EQ(bytes, 31);
}

TEST_F(KQDownLoad, AnEntryHoldingMoreThanItDeclaresStopsWhileWritten) {
  const fs::path target = root / "S_PKG";
  writeText(target / "QOPR52S.so", "old library");
  const fs::path zip = root / "liar.zip";
  // The archive holds 100000 bytes but will declare 10. With a cap of 1000 the declared size
  // passes, so the refusal has to come from counting the bytes as they are unpacked.
  const std::string content(100000, 'x');
  writeZip(zip, {{"QOPR52S.so", content}});
  // Both headers now say 10 bytes: the local one (uncompressed size at 22)
  // and the central one (at 24).
  std::string bytesOfZip = readAll(zip);
  // Overwrites four bytes at a fixed distance from the first header with that signature, which is
  // enough for an archive of one entry. The value 10 is stored lowest byte first, and the length
  // stays the same, so the other offsets in the archive remain right.
  auto patch = [&](const std::string& signature, size_t offset) {
    size_t at = bytesOfZip.find(signature);
    ASSERT_NE(at, std::string::npos);
    const char ten[4] = {10, 0, 0, 0};
    bytesOfZip.replace(at + offset, 4, ten, 4);
  };
  patch(std::string("PK\x03\x04", 4), 22);
  patch(std::string("PK\x01\x02", 4), 24);
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytesOfZip;
  kq::ScopedSettings caps;
  caps->unpackMaxBytes = 1000;  // what the archive declares fits
  EXPECT_EQ(unzip(zip, target), 0);
  EXPECT_NE(std::string(error).find("QOPR52S.so is damaged"), std::string::npos) << error;
  EXPECT_EQ(readAll(target / "QOPR52S.so"), "old library");
}

TEST_F(KQDownLoad, ListsOfArchivesAndFolders) {
  const fs::path zip = root / "list.zip";
  writeZip(zip, {{"a.so", "12345"}, {"b&c.txt", ""}});
  char buffer[256];
  const auto list = proc<KQUnZipFilesListFn>("UnZipFilesList");
  // Each name is followed by a carriage return and line feed: 4 + 2 for a.so and 7 + 2 for b&c.txt
  // make 15. The closing NUL is not counted.
  EXPECT_EQ(list(zip.c_str(), buffer, sizeof buffer), 15);
  EXPECT_STREQ(buffer, "a.so\r\nb&c.txt\r\n");
  EXPECT_EQ(list(zip.c_str(), buffer, 5), 15);  // cut, with the full length answered
  // Of the 5 bytes offered, 4 carry text and the last holds the NUL, so a cut list is still a
  // proper string.
  EXPECT_STREQ(buffer, "a.so");
  EXPECT_EQ(list((root / "none.zip").c_str(), buffer, sizeof buffer), -1);

  const auto xml = proc<KQUnZipFilesXMLFn>("UnZipFilesXML");
  ASSERT_GT(xml(zip.c_str(), buffer, sizeof buffer), 0);
  const std::string text = buffer;
  // Stops short of the Modify value, which the test does not fix.
  EXPECT_TRUE(text.starts_with("<Files><File Name=\"a.so\" Size=\"5\" Modify=\"")) << text;
  EXPECT_NE(text.find("<File Name=\"b&amp;c.txt\" Size=\"0\""), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\"/></Files>")) << text;

  writeText(root / "dir" / "b.so", "");
  // Written after b.so but expected before it, so the list must be sorted by name and not follow
  // the order of creation. The folder sub is left out: two names of 4 + 2 characters give 12.
  writeText(root / "dir" / "a.so", "");
  fs::create_directories(root / "dir" / "sub");
  const auto files = proc<KQGetFileListFn>("GetFileList");
  EXPECT_EQ(files((root / "dir").c_str(), buffer, sizeof buffer), 12);
  EXPECT_STREQ(buffer, "a.so\r\nb.so\r\n");
  EXPECT_EQ(files((root / "nodir").c_str(), buffer, sizeof buffer), -1);
}

TEST_F(KQDownLoad, NeedDownLoadComparesBothFiles) {
  const fs::path remote = root / "Remote" / "a.so";
  const fs::path local = root / "a.so";
  writeText(remote, "r");
  touchLocal(remote, 2024, 3, 1, 12, 0, 0);
  const auto need = proc<KQNeedDownLoadFn>("NeedDownLoad");
  EXPECT_EQ(need((root / "remote" / "A.SO").c_str(), local.c_str()), 1);  // no local file
  writeText(local, "l");
  // One second older than the remote file is enough to ask for a download; the equal time below is
  // not.
  touchLocal(local, 2024, 3, 1, 11, 59, 59);
  EXPECT_EQ(need(remote.c_str(), local.c_str()), 1);
  touchLocal(local, 2024, 3, 1, 12, 0, 0);
  EXPECT_EQ(need(remote.c_str(), local.c_str()), 0);
  // With no remote file there is nothing to fetch, so the answer is 0 and not an error.
  EXPECT_EQ(need((root / "Remote" / "b.so").c_str(), local.c_str()), 0);
}

} // namespace
