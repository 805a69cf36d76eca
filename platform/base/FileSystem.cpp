/*
 * Maps Windows-style file names onto a Unix file tree and runs the file operations on the result.
 * ToNativePath settles the form of a name (drive, slashes, current folder), and FindNativePath
 * then looks for an existing entry whose last part differs only in case. An empty native path
 * means the name has no place here, and callers report failure instead of passing it on. The temp
 * folder is made on demand, with its owner and mode checked, and "C:\Temp" leads into it.
 */
#include "platform/base/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/base/Settings.h"

namespace kq {
namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool hasDrive(std::string_view p) { return p.size() >= 2 && isAsciiLetter(p[0]) && p[1] == ':'; }

// Index of the last folder separator or of the drive colon; npos when none.
size_t lastDelimiter(std::string_view p) {
  // The test decrements i, so index 0 is still visited and the unsigned index never wraps inside
  // the body. A colon counts only at index 1 after a letter: "C:a.txt" gives 1, "ab:c" gives npos.
  for (size_t i = p.size(); i-- > 0;) {
    if (isSep(p[i])) return i;
    if (i == 1 && hasDrive(p)) return i;
  }
  return std::string_view::npos;
}

std::string slashes(std::string_view p) {
  std::string out(p);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// A lone "/" stays, so the root doesn't become an empty path; "/a//" gives "/a".
std::string stripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// "C:\Temp" followed by the end or a separator; `rest` is what follows.
bool isTempAlias(std::string_view p, std::string_view& rest) {
  if (p.size() < 7 || !SameText(p.substr(0, 2), "C:") || !isSep(p[2]) ||
      !SameText(p.substr(3, 4), "Temp"))
    return false;
  // Without this test "C:\Temporary" would pass as the alias. "c:/temp/a.txt" leaves "/a.txt" in
  // rest, the bare folder leaves it empty.
  if (p.size() > 7 && !isSep(p[7])) return false;
  rest = p.substr(7);
  return true;
}

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as present
// and DeleteFile can remove it. FileExists follows the link and answers false.
bool lexists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool statOf(std::string_view name, struct stat& st) {
  std::string p = FindNativePath(name);
  return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// A negative fd means there is nothing to close: open failed, or AppendTextLine has already closed
// it.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Adds the zone offset in force at that moment, so the result is local time. 21600 seconds at
// offset 0 give 25569.25, which is 1970-01-01 06:00. If localtime_r fails the result is 0.
double toDateTime(long long seconds, long nanoseconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return 0;
  double localSeconds = static_cast<double>(seconds + local.tm_gmtoff) +
                        static_cast<double>(nanoseconds) / 1e9;
  return 25569.0 + localSeconds / 86400.0;  // 25569 = 1970-01-01
}

// A configured root wins, then an absolute XDG_RUNTIME_DIR, then /tmp. The user id keeps users
// apart where they may share the parent folder. Root "/data/t/" and id 1000 give
// "/data/t/kqr-1000".
std::string privateTempLocation() {
  const PlatformSettings& s = platformSettings();
  std::string uid = std::to_string(::geteuid());
  if (!s.tempRoot.empty()) return stripTrailingSlashes(s.tempRoot) + "/kqr-" + uid;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return stripTrailingSlashes(runtime) + "/kqr";
  return "/tmp/kqr-" + uid;
}

// The folder must be a real folder of ours that nobody else can reach:
// the system puts predictable names there.
bool makePrivateFolder(const std::string& dir) {
  // mkdir creates one level only, so the configured root has to exist first. An error here is
  // dropped because mkdir then fails in turn.
  if (!platformSettings().tempRoot.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(platformSettings().tempRoot, ec);
  }
  bool created = ::mkdir(dir.c_str(), 0700) == 0;
  if (!created && errno != EEXIST) return false;
  // Owner and mode are read through this descriptor, so they belong to the folder opened here even
  // if the name changes meanwhile. O_NOFOLLOW refuses a symbolic link in the last part.
  FdCloser fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (fd.fd < 0) return false;
  // The umask may have taken bits out of mkdir's mode, so a new folder is set to 0700. A folder
  // found in place is not altered: 0755 & 077 leaves 055, and the call fails.
  if (created && ::fchmod(fd.fd, 0700) != 0) return false;
  struct stat st;
  if (::fstat(fd.fd, &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

AnsiString ToNativePath(std::string_view path) {
  if (path.empty()) return {};
  if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) return {};  // UNC
  if (hasDrive(path)) {
    std::string_view rest;
    if (!isTempAlias(path, rest)) return {};
    std::string temp = GetTempPath();
    if (temp.empty()) return {};
    // GetTempPath ends in "/" and rest is empty or starts with a separator, so one slash has to
    // go: "/tmp/kqr-1000/" and "\a.txt" give "/tmp/kqr-1000/a.txt".
    temp.pop_back();
    return temp + slashes(rest);
  }
  std::string p = slashes(path);
  if (p[0] == '/') return p;
  std::string cwd = GetCurrentDir();
  if (cwd.empty()) return {};
  return (cwd == "/" ? cwd : cwd + "/") + p;
}

// An exact hit wins; otherwise the parent folder is scanned for the last part without regard to
// case. The folders above must be spelled as on disk. With no match the exact path comes back, so
// AppendTextLine creates the file under the name it was given.
AnsiString FindNativePath(std::string_view path) {
  std::string exact = ToNativePath(path);
  if (exact.empty() || lexists(exact)) return exact;
  size_t end = exact.size();
  while (end > 1 && exact[end - 1] == '/') --end;
  size_t slash = exact.rfind('/', end - 1);
  if (slash == std::string::npos) return exact;
  std::string last = exact.substr(slash + 1, end - slash - 1);
  if (last.empty() || last == "." || last == "..") return exact;
  std::string parent = slash == 0 ? "/" : exact.substr(0, slash);
  DirHandle dir(::opendir(parent.c_str()));
  if (!dir) return exact;
  std::string best;
  while (const dirent* e = ::readdir(dir.get())) {
    std::string_view name(e->d_name);
    // readdir promises no order, so the bytewise smallest match is taken: with "Log.txt" and
    // "log.txt" present, "LOG.TXT" gives "Log.txt".
    if (AnsiSameText(name, last) && (best.empty() || name < best)) best = name;
  }
  if (best.empty()) return exact;
  return exact.substr(0, slash + 1) + best + exact.substr(end);
}

bool FileExists(std::string_view fileName) {
  struct stat st;
  return statOf(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view dir) {
  struct stat st;
  return statOf(dir, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(std::string_view dir) {
  // Finds a folder whose last part differs only in case, so no second one is created beside it.
  if (DirectoryExists(dir)) return true;
  std::string p = ToNativePath(ExcludeTrailingBackslash(dir));
  if (p.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(stripTrailingSlashes(p), ec);
  return !ec && std::filesystem::is_directory(p, ec);
}

bool CreateDir(std::string_view dir) {
  std::string p = ToNativePath(dir);
  return !p.empty() && ::mkdir(stripTrailingSlashes(p).c_str(), 0777) == 0;
}

bool DeleteFile(std::string_view fileName) {
  std::string p = FindNativePath(fileName);
  return !p.empty() && ::unlink(p.c_str()) == 0;
}

bool RenameFile(std::string_view oldName, std::string_view newName) {
  std::string from = FindNativePath(oldName);
  // The new name isn't matched to an existing entry, so its case is kept and "a.txt" can become
  // "A.txt".
  std::string to = ToNativePath(newName);
  if (from.empty() || to.empty() || !lexists(from)) return false;
  // The kernel tests for the target and moves in one step. An existing target gives EEXIST, which
  // returns false below without trying the fallback.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE.
  return !lexists(to) && std::rename(from.c_str(), to.c_str()) == 0;
}

AnsiString ExtractFilePath(std::string_view fileName) {
  size_t i = lastDelimiter(fileName);
  return i == std::string_view::npos ? AnsiString() : AnsiString(fileName.substr(0, i + 1));
}

AnsiString ExtractFileName(std::string_view fileName) {
  size_t i = lastDelimiter(fileName);
  return AnsiString(i == std::string_view::npos ? fileName : fileName.substr(i + 1));
}

AnsiString ExtractFileExt(std::string_view fileName) {
  // The folder part is cut off first, so a dot in a folder name is no extension: "a.b\c" gives an
  // empty one.
  std::string_view name = fileName.substr(ExtractFilePath(fileName).size());
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? AnsiString() : AnsiString(name.substr(dot));
}

// The new extension is appended as it stands and must bring its own dot. "a.b\c.txt" keeps 9 - 4 =
// 5 characters, and ".bak" makes it "a.b\c.bak".
AnsiString ChangeFileExt(std::string_view fileName, std::string_view ext) {
  size_t keep = fileName.size() - ExtractFileExt(fileName).size();
  return AnsiString(fileName.substr(0, keep)) + AnsiString(ext);
}

AnsiString IncludeTrailingBackslash(std::string_view path) {
  if (!path.empty() && isSep(path.back())) return AnsiString(path);
  return AnsiString(path) + "\\";
}

AnsiString ExcludeTrailingBackslash(std::string_view path) {
  if (!path.empty() && isSep(path.back())) path.remove_suffix(1);
  return AnsiString(path);
}

// The folder is made or checked again on every call. The result ends in "/" or is empty, and
// ToNativePath relies on that when it drops the last character.
AnsiString GetTempPath() {
  std::string dir = privateTempLocation();
  return makePrivateFolder(dir) ? dir + "/" : AnsiString();
}

AnsiString GetCurrentDir() {
  // The configured folder takes the place of the process's own, so relative names can be
  // redirected without a chdir.
  const std::string& set = platformSettings().currentDir;
  if (!set.empty()) return stripTrailingSlashes(set);
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  return ec ? AnsiString() : stripTrailingSlashes(cwd);
}

bool AppendTextLine(std::string_view fileName, std::string_view line) {
  std::string p = FindNativePath(fileName);
  if (p.empty()) return false;
  FdCloser fd{::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)};
  if (fd.fd < 0) return false;
  std::string buffer;
  buffer.reserve(line.size() + sLineBreak.size());
  buffer.append(line).append(sLineBreak);
  // One write: concurrent writers' lines never interleave inside a line.
  ssize_t written = ::write(fd.fd, buffer.data(), buffer.size());
  // Closed by hand because close can report a late write error. Setting fd to -1 then keeps the
  // destructor from closing the number twice. A short write also counts as failure.
  int closed = ::close(fd.fd);
  fd.fd = -1;
  return written == static_cast<ssize_t>(buffer.size()) && closed == 0;
}

bool CreatePrivateFile(std::string_view nativePath) {
  std::string p(nativePath);
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) return ::close(fd) == 0;
  struct stat st;
  return errno == EEXIST && ::lstat(p.c_str(), &st) == 0;
}

bool ReadFileBytes(std::string_view fileName, std::string& bytes) {
  std::string p = FindNativePath(fileName);
  if (p.empty()) return false;
  FdCloser fd{::open(p.c_str(), O_RDONLY | O_CLOEXEC)};
  if (fd.fd < 0) return false;
  struct stat st;
  // Opening a folder for reading succeeds on Linux, so it has to be turned away here.
  if (::fstat(fd.fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // Collected apart from the caller's string, which stays unchanged when a read fails midway.
  std::string out;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  bytes = std::move(out);
  return true;
}

bool GetFileTimes(std::string_view fileName, FileTimes& times) {
  std::string p = FindNativePath(fileName);
  if (p.empty()) return false;
  struct statx sx;
  if (::statx(AT_FDCWD, p.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  if (S_ISDIR(sx.stx_mode)) return false;
  auto at = [](const statx_timestamp& ts) { return toDateTime(ts.tv_sec, ts.tv_nsec); };
  times.modified = at(sx.stx_mtime);
  times.accessed = at(sx.stx_atime);
  // Not every file system records a creation time; the mask tells whether it was filled in. The
  // modified time stands in, so it must be set before this line.
  times.created = (sx.stx_mask & STATX_BTIME) ? at(sx.stx_btime) : times.modified;
  return true;
}

bool FileAge(std::string_view fileName, double& modified) {
  FileTimes t;
  if (!GetFileTimes(fileName, t)) return false;
  modified = t.modified;
  return true;
}

long long FileSize(std::string_view fileName) {
  struct stat st;
  if (!statOf(fileName, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // On Windows "*.*" also means names without a dot, such as "README".
  if (mask == "*.*") mask = "*";
  std::string n = AnsiUpperCase(name);
  std::string m = AnsiUpperCase(mask);
  // Greedy match with one back-track point: the last '*' seen.
  size_t ni = 0, mi = 0, star = std::string::npos, resume = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
      ++ni;
      ++mi;
    } else if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      resume = ni;
    } else if (star != std::string::npos) {
      mi = star + 1;
      // On a mismatch the last '*' takes one more character and matching restarts behind it. For
      // "a.b.txt" and "*.txt" the dot at 1 matches, 'b' fails, and resume moves on to 3, where
      // ".txt" fits.
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  return mi == m.size();
}

std::vector<TSearchRec> FindFiles(std::string_view pattern, bool withDirectories) {
  std::vector<TSearchRec> found;
  std::string folderText = ExtractFilePath(pattern);
  std::string mask = ExtractFileName(pattern);
  if (mask.empty()) return found;
  std::string folder = folderText.empty() ? GetCurrentDir() : FindNativePath(folderText);
  if (folder.empty()) return found;
  folder = stripTrailingSlashes(folder);
  DirHandle dir(::opendir(folder.c_str()));
  if (!dir) return found;
  std::string prefix = folder == "/" ? folder : folder + "/";
  while (const dirent* e = ::readdir(dir.get())) {
    std::string_view name(e->d_name);
    if (name == "." || name == ".." || !MatchesMask(name, mask)) continue;
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder. An entry that can't be read,
    // such as a dangling link, is left out.
    if (::stat((prefix + e->d_name).c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    if (isDir && !withDirectories) continue;
    TSearchRec rec;
    rec.Name = AnsiString(name);
    rec.Size = isDir ? 0 : static_cast<long long>(st.st_size);
    rec.Time = toDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    rec.Directory = isDir;
    found.push_back(std::move(rec));
  }
  // Sorting by name makes the result independent of the order in which the folder lists its
  // entries.
  std::sort(found.begin(), found.end(),
            [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
  return found;
}

} // namespace kq
