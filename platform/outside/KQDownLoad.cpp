// KQDownLoad.so: refresh of program files from an update folder, unpacked
// with libzip.
#include "platform/outside/KQDownLoad.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Settings.h"
#include "platform/base/Strings.h"

// C linkage keeps the names unmangled and default visibility exports them, so that callers can
// look them up by name.
#define KQDL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Thrown by the helpers with a text meant for the caller. It does not derive from std::exception,
// so a handler for that class alone would miss it.
struct Failure {
  std::string reason;
};

std::string errnoText(int error) { return std::strerror(error); }

// Sole owner of a descriptor, with -1 for none. Ownership moves by construction or release();
// assignment is deleted, and reset() is the way to swap the descriptor held.
class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&&) = delete;
  int get() const { return fd_; }
  // Besides moving, this serves the explicit close of written files: the caller closes the number
  // itself to see the result, and the destructor then has nothing left to close.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

private:
  int fd_;
};

// The caller's buffer must hold KQDL_ERROR_SIZE bytes. A longer reason is cut to leave room for
// the terminator, and a null buffer means the caller wants no text.
void setError(char* errorText, const std::string& reason) {
  if (!errorText) return;
  const size_t n = reason.size() < KQDL_ERROR_SIZE ? reason.size() : KQDL_ERROR_SIZE - 1;
  std::memcpy(errorText, reason.data(), n);
  errorText[n] = '\0';
}

// Returns the full length of the text even when the buffer took less, so a caller can ask with a
// null buffer and come back with length + 1 bytes. With "abcdef" and size 4 it stores "abc" and
// returns 6. A length that does not fit an int gives -1.
int fillBuffer(const std::string& text, char* buffer, int size) {
  if (buffer && size > 0) {
    const size_t n = text.size() < static_cast<size_t>(size) ? text.size() : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size() > 0x7FFFFFFFu ? -1 : static_cast<int>(text.size());
}

// Copied bytewise, because the untyped area from the caller need not be aligned for a 64-bit
// integer.
void putInt64(void* area, long long value) {
  if (!area) return;
  const auto v = static_cast<std::int64_t>(value);
  std::memcpy(area, &v, sizeof v);
}

// ---- paths ---------------------------------------------------------------

std::string nativeOf(const char* pathText, const char* what) {
  if (!pathText || !*pathText) throw Failure{std::string("no ") + what + " was named"};
  // The path is translated once here; later steps use the native form, while messages mostly show
  // the text the caller passed.
  const std::string path = kq::ToNativePath(pathText);
  if (path.empty()) throw Failure{std::string("the ") + what + " " + pathText + " cannot be reached here"};
  return path;
}

// Folds only A to Z, independent of the locale. Other bytes, including those of multibyte
// characters, must match exactly.
bool sameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// An absolute path with every component matched case-blind where the exact
// spelling does not exist.
std::string resolveCaseBlind(const std::string& path, const char* shown) {
  if (path.empty() || path[0] != '/')
    throw Failure{std::string("the remote file ") + shown + " has no absolute folder"};
  std::string resolved;
  // Starts behind the leading slash and resolves one component per round. For "/srv/upd/a.exe" the
  // parts are "srv", "upd" and "a.exe"; after the last one, from is set past the end to stop the
  // loop.
  size_t from = 1;
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    from = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (part.empty()) continue;
    const std::string parent = resolved.empty() ? "/" : resolved;
    std::string exact = resolved + "/" + part;
    struct stat st;
    // An exact match wins without reading the folder. lstat looks at the entry itself, so a link
    // whose target is missing still counts as present.
    if (part == "." || part == ".." || ::lstat(exact.c_str(), &st) == 0) {
      resolved = std::move(exact);
      continue;
    }
    // The closer given to the unique_ptr releases the folder handle on the throwing paths as well.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(parent.c_str()), ::closedir);
    if (!dir) throw Failure{std::string("the remote folder of ") + shown + " cannot be read"};
    std::string match;
    int count = 0;
    while (const dirent* e = ::readdir(dir.get())) {
      if (sameAscii(e->d_name, part)) {
        match = e->d_name;
        ++count;
      }
    }
    if (count == 0) throw Failure{std::string("the remote file ") + shown + " does not exist"};
    // With both "App.exe" and "APP.EXE" present, a request for "app.exe" has no right answer, so
    // it is refused instead of depending on the order readdir happens to use.
    if (count > 1) throw Failure{std::string("the remote name ") + shown + " is ambiguous"};
    resolved += "/" + match;
  }
  return resolved.empty() ? "/" : resolved;
}

// "/a/b" gives "/a"; "/a" gives "/", since cutting at slash 0 would leave an empty path.
std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Tests the write bits of group and others: mode 0664 answers true, 0644 false.
bool writableByOthers(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

// The remote file opened for reading after the trust checks.
Fd openTrustedSource(const char* remoteFile) {
  const std::string path = resolveCaseBlind(nativeOf(remoteFile, "remote file"), remoteFile);
  // O_NOFOLLOW makes the open fail with ELOOP when the last component is a link, which gets a
  // message of its own below.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ELOOP) throw Failure{std::string("the remote file ") + remoteFile + " is a link"};
    throw Failure{std::string("cannot open the remote file ") + remoteFile + ": " + errnoText(errno)};
  }
  struct stat st;
  // Asked of the open descriptor and not of the path, so the answer describes the very file that
  // copyFile will read.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw Failure{std::string("the remote file ") + remoteFile + " is not a file"};
  if (writableByOthers(st.st_mode))
    throw Failure{std::string("the remote file ") + remoteFile + " is writable by others"};
  // Write permission on a folder is enough to swap a file in it, whatever the file's own mode, so
  // the folder has to pass the same test.
  struct stat folder;
  if (::stat(parentOf(path).c_str(), &folder) != 0 || writableByOthers(folder.st_mode))
    throw Failure{std::string("the remote folder of ") + remoteFile + " is writable by others"};
  return fd;
}

// Twelve hex digits from the low 48 bits of one random number, lowest digit first: a value ending
// in 2f starts the text with "f2". The generator is per thread, so it needs no lock.
std::string randomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char digits[] = "0123456789abcdef";
  std::string s(12, '0');
  std::uint64_t v = generator();
  for (char& c : s) {
    c = digits[v & 15u];
    v >>= 4;
  }
  return s;
}

// A new file beside `name` in the folder dirFd, opened for writing.
int createTemporary(int dirFd, const std::string& name, mode_t mode, std::string& tempName) {
  // O_EXCL makes an existing name fail instead of being reused. Just that clash is worth another
  // random name; other errors end the loop at once, with errno left for the caller's message.
  for (int attempt = 0; attempt < 16; ++attempt) {
    tempName = "." + name + ".kqnew-" + randomSuffix();
    int fd = ::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  return -1;
}

// write may take fewer bytes than offered, so the rest is offered again. An interrupted call is
// repeated; a result of 0 counts as failure, since repeating it might never end.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// ---- stamps --------------------------------------------------------------

bool readNumber(std::string_view s, size_t& at, int minDigits, int maxDigits, int& value) {
  // Stops at maxDigits and leaves the following digits to the next call, which is how run-together
  // fields are split: "0830" read twice with two digits gives 8 and 30. The position moves on even
  // when too few digits make the result false.
  int digits = 0;
  value = 0;
  while (at < s.size() && digits < maxDigits && s[at] >= '0' && s[at] <= '9') {
    value = value * 10 + (s[at] - '0');
    ++at;
    ++digits;
  }
  return digits >= minDigits;
}

// The stamp forms CompareFileToDown accepts, as a TDateTime.
bool parseStamp(std::string_view text, double& stamp) {
  const std::string s = kq::Trim(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  size_t at = 0;
  // Eight leading digits mark the form without separators; a string of digits alone makes
  // find_first_not_of return npos, which passes the test too. The three date reads below therefore
  // cannot fail and their results are not looked at.
  bool compact = s.size() >= 8 && s.find_first_not_of("0123456789") >= 8;
  if (compact) {
    size_t p = 0;
    readNumber(s, p, 4, 4, y);
    readNumber(s, p, 2, 2, mo);
    readNumber(s, p, 2, 2, d);
    at = p;
    if (at < s.size() && s[at] == ' ') ++at;
    if (at < s.size()) {
      // Hour and minute must come together, two digits each, while seconds may be missing: "0830"
      // is 8:30:00, and "08" alone is refused.
      if (!readNumber(s, at, 2, 2, h) || !readNumber(s, at, 2, 2, mi)) return false;
      if (at < s.size() && !readNumber(s, at, 2, 2, sec)) return false;
    }
  } else {
    if (!readNumber(s, at, 4, 4, y) || at >= s.size()) return false;
    const char sep = s[at];
    if (sep != '-' && sep != '/' && sep != '.') return false;
    ++at;
    // The second separator must repeat the first, so a date mixing '-' and '/' is refused.
    if (!readNumber(s, at, 1, 2, mo) || at >= s.size() || s[at] != sep) return false;
    ++at;
    if (!readNumber(s, at, 1, 2, d)) return false;
    if (at < s.size()) {
      if (s[at] != ' ' && s[at] != 'T') return false;
      while (at < s.size() && (s[at] == ' ' || s[at] == 'T')) ++at;
      // A time needs at least hour and minute; the hour may have one digit, as in "8:30". Seconds
      // and milliseconds are optional and stay 0.
      if (!readNumber(s, at, 1, 2, h) || at >= s.size() || s[at] != ':') return false;
      ++at;
      if (!readNumber(s, at, 2, 2, mi)) return false;
      if (at < s.size() && s[at] == ':') {
        ++at;
        if (!readNumber(s, at, 2, 2, sec)) return false;
        if (at < s.size() && (s[at] == '.' || s[at] == ':')) {
          ++at;
          if (!readNumber(s, at, 1, 3, ms)) return false;
        }
      }
    }
  }
  // Text left over after the last field makes the whole stamp invalid instead of being ignored.
  if (at != s.size()) return false;
  double date = 0, time = 0;
  // The reads above count digits but do not check ranges; values such as month 13 are left to
  // these two calls to turn down.
  if (!kq::TryEncodeDate(y, mo, d, date) || !kq::TryEncodeTime(h, mi, sec, ms, time)) return false;
  stamp = date + time;
  return true;
}

// Stamps are doubles counting days, so equal times reached by different sums can differ in the
// last bits. Comparing whole milliseconds removes that: 0.5 becomes 43200000.
long long millis(double dateTime) { return std::llround(dateTime * kq::MSecsPerDay); }

double fromTimeT(time_t t) {
  struct tm local{};
  localtime_r(&t, &local);
  double date = 0, time = 0;
  kq::TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
  // tm_sec can be 60 in a leap second, which is lowered to 59 to stay an ordinary time of day.
  kq::TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0, time);
  return date + time;
}

// Answers 1 when the local file should be fetched and 0 when it is current; equal times count as
// current. A local file whose age cannot be had gives 1 before the stamp is even read. An
// unreadable stamp is a Failure when strict, otherwise 0.
int compare(const char* modify, const char* localFile, bool strict) {
  if (!localFile || !*localFile) throw Failure{"no local file was named"};
  double local = 0;
  if (!kq::FileAge(localFile, local)) return 1;
  double stamp = 0;
  if (!modify || !parseStamp(modify, stamp)) {
    if (strict) throw Failure{std::string("the stamp '") + (modify ? modify : "") + "' cannot be read"};
    return 0;
  }
  return millis(local) < millis(stamp) ? 1 : 0;
}

// ---- archives ------------------------------------------------------------

struct ZipCloser {
  // The archives are only read, so they are discarded: that frees the handle without trying to
  // write anything back.
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr openArchive(const char* zipFile) {
  const std::string path = nativeOf(zipFile, "archive");
  int code = 0;
  // ZIP_CHECKCONS asks libzip for extra consistency checks and fails the open if they do not hold,
  // so a damaged directory is met here and not halfway through the entries.
  ZipPtr z(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!z) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied into a string before zip_error_fini
    // releases it.
    std::string reason = std::string("cannot open the archive ") + zipFile + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    throw Failure{reason};
  }
  return z;
}

// One archive entry split for unpacking: "a/b/c.txt" becomes folders {a, b} and name "c.txt". The
// index is what unpack() later reopens it by.
struct Entry {
  zip_uint64_t index = 0;
  std::vector<std::string> folders;  // below the target
  std::string name;                  // empty for a folder entry
  zip_uint64_t size = 0;
  bool sizeKnown = false;
  mode_t mode = 0644;
};

// Every entry checked before anything is written.
std::vector<Entry> checkedEntries(zip_t* z) {
  const zip_int64_t count = zip_get_num_entries(z, 0);
  if (count < 0) throw Failure{"the archive cannot be read"};
  const auto& settings = kq::platformSettings();
  if (static_cast<unsigned long long>(count) > settings.unpackMaxEntries)
    throw Failure{"the archive holds " + std::to_string(count) + " entries, more than the " +
                  std::to_string(settings.unpackMaxEntries) + " one archive may unpack"};
  unsigned long long declared = 0;
  std::vector<Entry> entries;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    // The raw form gives the stored bytes without conversion, so the name checked here is byte for
    // byte the one created later.
    const char* raw = zip_get_name(z, index, ZIP_FL_ENC_RAW);
    if (!raw || !*raw) throw Failure{"an archive entry has no name"};
    const std::string name = raw;
    // Leaves by throwing in each case, so the code after a refusal can rely on the condition being
    // met.
    const auto refuse = [&](const char* why) { throw Failure{"archive entry " + name + " " + why}; };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) refuse("cannot be read");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      refuse("is encrypted");
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    Entry e;
    e.index = index;
    // For entries made on Unix the upper 16 bits hold the file mode. Attributes 0x81ED0000 shift
    // down to octal 100755: a regular file with execute bits, hence mode 0755.
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX) {
      const auto unixMode = static_cast<mode_t>(attributes >> 16);
      const mode_t type = unixMode & S_IFMT;
      if (type == S_IFLNK) refuse("is a link");
      // Type 0 means the archive recorded none, and such an entry is treated like an ordinary one.
      if (type != 0 && type != S_IFREG && type != S_IFDIR) refuse("is not a file");
      // Of the stored permissions just the execute bit has an effect; the result is 0755 or 0644,
      // before the umask.
      if (unixMode & 0111) e.mode = 0755;
    }
    if (name[0] == '/' || name[0] == '\\') refuse("has an absolute path");
    std::vector<std::string> parts;
    size_t from = 0;
    // Both slashes separate, so "bin\sub/" yields "bin", "sub" and an empty last part. That empty
    // part marks a folder entry and is dropped; an empty part elsewhere, as in "a//b", is refused
    // below.
    for (;;) {
      const size_t sep = name.find_first_of("/\\", from);
      parts.push_back(name.substr(from, sep == std::string::npos ? std::string::npos : sep - from));
      if (sep == std::string::npos) break;
      from = sep + 1;
    }
    const bool folder = parts.back().empty();
    if (folder) parts.pop_back();
    for (const std::string& part : parts) {
      if (part.empty() || part == "." || part == "..") refuse("leaves the target folder");
      if (part.find(':') != std::string::npos) refuse("has a drive part");
    }
    if (!folder) {
      e.name = parts.back();
      parts.pop_back();
      e.sizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
      e.size = st.size;
      if (e.sizeKnown) {
        // Capped at one above the limit, so a huge declared size cannot wrap the sum round to a
        // small one. With a limit of 100, a size of 5000 adds 101 and still trips the test.
        declared += std::min<unsigned long long>(e.size, settings.unpackMaxBytes + 1);
        if (declared > settings.unpackMaxBytes)
          throw Failure{"the archive unpacks to more than " + std::to_string(settings.unpackMaxBytes) + " bytes"};
      }
    }
    e.folders = std::move(parts);
    entries.push_back(std::move(e));
  }
  return entries;
}

// The folders an unpack made, so a failed one leaves none behind. Each is
// its path below the target; they are removed deepest first, and only when
// empty.
class MadeFolders {
public:
  // Keeps a reference to the base descriptor, which therefore has to outlive this object.
  explicit MadeFolders(const Fd& base) : base_(base) {}
  ~MadeFolders() {
    // A parent is recorded before its children, so walking backwards meets the deepest folders
    // first.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      std::vector<std::string> parent(it->begin(), it->end() - 1);
      try {
        // Opens the parent without creating anything. A Failure is swallowed for that folder,
        // because an exception must not leave a destructor and the remaining folders still need
        // their turn.
        Fd folder = openFolders(parent, false);
        ::unlinkat(folder.get(), it->back().c_str(), AT_REMOVEDIR);
      } catch (const Failure&) {
      }
    }
  }
  // Forgetting the list is what makes the folders permanent: the destructor then finds nothing to
  // remove.
  void keep() { made_.clear(); }

  // The folder below the target for the parts, made when missing (unless
  // create is false); a link or a file in the way is refused.
  Fd openFolders(const std::vector<std::string>& parts, bool create = true) {
    // Works on a duplicate, because the walk closes each descriptor as it steps down and the base
    // must stay open for later calls. With no parts the duplicate itself is the result.
    Fd current(::dup(base_.get()));
    if (current.get() < 0) throw Failure{"cannot use the target folder: " + errnoText(errno)};
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      int fd = ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT && create) {
        // Recorded only when this call made the folder. EEXIST means that someone else created it
        // in between: it is used, but is not ours to remove.
        if (::mkdirat(current.get(), part.c_str(), 0755) == 0)
          made_.emplace_back(parts.begin(), parts.begin() + static_cast<long>(i) + 1);
        else if (errno != EEXIST)
          throw Failure{"cannot create the folder " + part + ": " + errnoText(errno)};
        fd = ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
      if (fd < 0) throw Failure{"the folder " + part + " cannot be used: " + errnoText(errno)};
      current.reset(fd);
    }
    return current;
  }

private:
  const Fd& base_;
  // In order of creation, which the destructor depends on.
  std::vector<std::vector<std::string>> made_;
};

// Unpacked files wait under temporary names beside their targets; only
// their folder's path is kept, not a descriptor per file.
struct Pending {
  std::vector<std::string> folders;
  std::string tempName;
  std::string name;
  std::string backupName;  // the replaced file while the commit runs
};

// Holds the unpacked files until commit() gives them their names. If that does not happen, the
// destructor unlinks the temporary files; it reaches their folders through folders_, which must
// therefore outlive this object.
class PendingFiles {
public:
  explicit PendingFiles(MadeFolders& folders) : folders_(folders) {}
  ~PendingFiles() {
    for (const Pending& p : files_) {
      try {
        Fd folder = folders_.openFolders(p.folders, false);
        ::unlinkat(folder.get(), p.tempName.c_str(), 0);
      } catch (const Failure&) {
      }
    }
  }
  // Must follow directly on the creation of the temporary file, so that a failure while filling it
  // still gets it removed.
  void add(Pending p) { files_.push_back(std::move(p)); }

  // All or nothing: the files in the way are moved aside first, then the
  // new ones take their names; a failure at any step puts every old file
  // back and removes every new one.
  void commit() {
    // Both counters advance only after a step has succeeded, so in the handler placed is exactly
    // the number of new files that already carry their final names.
    size_t asideCount = 0, placed = 0;
    try {
      for (; asideCount < files_.size(); ++asideCount) {
        Pending& p = files_[asideCount];
        Fd folder = folders_.openFolders(p.folders, false);
        struct stat st;
        // ENOENT means nothing is in the way: backupName stays empty, which tells the later steps
        // that there is no old file to restore or delete.
        if (::fstatat(folder.get(), p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
          if (errno != ENOENT) throw Failure{"cannot replace " + p.name + ": " + errnoText(errno)};
          continue;
        }
        if (S_ISDIR(st.st_mode)) throw Failure{"archive entry " + p.name + " would replace a folder"};
        std::string backup = "." + p.name + ".kqold-" + randomSuffix();
        if (::renameat(folder.get(), p.name.c_str(), folder.get(), backup.c_str()) != 0)
          throw Failure{"cannot replace " + p.name + ": " + errnoText(errno)};
        // Set only after the rename worked, since rollBack() takes a name here as proof that the
        // old file was moved.
        p.backupName = std::move(backup);
      }
      for (; placed < files_.size(); ++placed) {
        const Pending& p = files_[placed];
        Fd folder = folders_.openFolders(p.folders, false);
        if (::renameat(folder.get(), p.tempName.c_str(), folder.get(), p.name.c_str()) != 0)
          throw Failure{"cannot replace " + p.name + ": " + errnoText(errno)};
      }
    } catch (const Failure&) {
      rollBack(placed);
      throw;
    }
    // By now the new files are in place, so an old one that cannot be deleted is left behind and
    // does not turn the commit into a failure.
    for (const Pending& p : files_) {
      if (p.backupName.empty()) continue;
      try {
        Fd folder = folders_.openFolders(p.folders, false);
        ::unlinkat(folder.get(), p.backupName.c_str(), 0);
      } catch (const Failure&) {
      }
    }
    // The temporary names no longer exist; emptying both lists keeps the destructors from undoing
    // the finished work.
    files_.clear();
    folders_.keep();
  }

private:
  // The first `placed` new files go back to their temporary names (the
  // destructor removes them), the old ones moved aside to their names.
  void rollBack(size_t placed) {
    for (size_t i = 0; i < files_.size(); ++i) {
      const Pending& p = files_[i];
      // Neither placed nor moved aside, so there is nothing to undo. With three files, placed = 1
      // and backups for the first and third, the first is swapped back, the second skipped and the
      // third gets its old file again.
      if (i >= placed && p.backupName.empty()) continue;
      try {
        Fd folder = folders_.openFolders(p.folders, false);
        // The new file has to leave the name first. In the other order the restored old file would
        // be moved to the temporary name, and the destructor would delete it.
        if (i < placed) ::renameat(folder.get(), p.name.c_str(), folder.get(), p.tempName.c_str());
        if (!p.backupName.empty()) ::renameat(folder.get(), p.backupName.c_str(), folder.get(), p.name.c_str());
      } catch (const Failure&) {
      }
    }
  }

  MadeFolders& folders_;
  std::vector<Pending> files_;
};

// Returns the number of bytes unpacked. The entry list is checked before the target folder is
// created, so a refused archive leaves no trace there; the data then goes to temporary files, and
// commit() at the end makes them visible.
long long unpack(const char* zipFile, const char* targetDir) {
  ZipPtr z = openArchive(zipFile);
  const std::vector<Entry> entries = checkedEntries(z.get());
  const unsigned long long maxBytes = kq::platformSettings().unpackMaxBytes;

  const std::string target = nativeOf(targetDir, "target folder");
  if (!kq::ForceDirectories(target)) throw Failure{std::string("cannot create the folder ") + targetDir};
  Fd base(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (base.get() < 0) throw Failure{std::string("cannot open the folder ") + targetDir};

  // The order of these declarations matters: destruction runs backwards, so the temporary files go
  // first, then the folders, which can be removed only when empty, and the base descriptor last.
  MadeFolders folders(base);
  PendingFiles pending(folders);
  unsigned long long total = 0;
  std::vector<char> chunk(65536);
  for (const Entry& e : entries) {
    Fd folder = folders.openFolders(e.folders);
    // A folder entry is finished once openFolders has made its path.
    if (e.name.empty()) continue;
    struct stat existing;
    // Found here, before the entry's data is read. commit() looks again, since the folder's
    // contents can change in the meantime.
    if (::fstatat(folder.get(), e.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(existing.st_mode))
      throw Failure{"archive entry " + e.name + " would replace a folder"};
    std::string tempName;
    // Created in the final folder itself, so the later rename stays within that folder and needs
    // no copying.
    Fd out(createTemporary(folder.get(), e.name, e.mode, tempName));
    if (out.get() < 0) throw Failure{"cannot create a file for " + e.name + ": " + errnoText(errno)};
    pending.add({e.folders, tempName, e.name, {}});

    zip_file_t* in = zip_fopen_index(z.get(), e.index, 0);
    if (!in) throw Failure{"cannot read archive entry " + e.name + ": " + zip_strerror(z.get())};
    zip_uint64_t written = 0;
    for (;;) {
      const zip_int64_t n = zip_fread(in, chunk.data(), chunk.size());
      if (n < 0) {
        const std::string reason = "cannot read archive entry " + e.name + ": " + zip_file_strerror(in);
        zip_fclose(in);
        throw Failure{reason};
      }
      if (n == 0) break;
      // An entry that holds more than it declares stops here, not after it
      // filled the disk.
      written += static_cast<zip_uint64_t>(n);
      // Tested before the chunk is written. This also covers entries without a known size, which
      // checkedEntries could not add to its sum.
      if ((e.sizeKnown && written > e.size) || total + written > maxBytes) {
        zip_fclose(in);
        if (e.sizeKnown && written > e.size) throw Failure{"archive entry " + e.name + " is damaged"};
        throw Failure{"the archive unpacks to more than " + std::to_string(maxBytes) + " bytes"};
      }
      if (!writeAll(out.get(), chunk.data(), static_cast<size_t>(n))) {
        zip_fclose(in);
        throw Failure{"cannot write " + e.name + ": " + errnoText(errno)};
      }
    }
    if (zip_fclose(in) != 0) throw Failure{"archive entry " + e.name + " is damaged"};
    // Catches the opposite case, an entry that ends early: declared as 500 bytes, but delivering
    // 480.
    if (e.sizeKnown && written != e.size) throw Failure{"archive entry " + e.name + " is damaged"};
    // Some write errors are reported only at close, so the result is checked here; the destructor
    // would ignore it.
    if (::close(out.release()) != 0) throw Failure{"cannot write " + e.name};
    total += written;
  }
  pending.commit();
  return static_cast<long long>(total);
}

// Copies through a temporary file beside the target and returns the byte count. The old local file
// stays untouched until the final rename, so a failed copy does not harm it.
long long copyFile(const char* remoteFile, const char* localFile) {
  Fd in = openTrustedSource(remoteFile);
  const std::string local = nativeOf(localFile, "local file");
  const std::string folder = parentOf(local);
  const std::string name = local.substr(local.rfind('/') + 1);
  // Empty when the path ends in a slash.
  if (name.empty()) throw Failure{std::string("the local file ") + localFile + " names a folder"};
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) throw Failure{std::string("cannot open the folder of ") + localFile};
  std::string tempName;
  // The rename keeps this mode, so the finished file is open to its owner alone, whatever mode the
  // replaced file had.
  Fd out(createTemporary(dir.get(), name, 0600, tempName));
  if (out.get() < 0) throw Failure{std::string("cannot create ") + localFile + ": " + errnoText(errno)};
  // Deletes the temporary file on the throwing paths. It borrows the descriptor and the name, so
  // it must be declared after both, to be destroyed before them.
  struct Remove {
    int dir;
    const std::string& name;
    bool armed = true;
    ~Remove() {
      if (armed) ::unlinkat(dir, name.c_str(), 0);
    }
  } remove{dir.get(), tempName};

  std::vector<char> chunk(65536);
  long long total = 0;
  for (;;) {
    const ssize_t n = ::read(in.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure{std::string("cannot read the remote file ") + remoteFile + ": " + errnoText(errno)};
    if (n == 0) break;
    if (!writeAll(out.get(), chunk.data(), static_cast<size_t>(n)))
      throw Failure{std::string("cannot write ") + localFile + ": " + errnoText(errno)};
    total += n;
  }
  if (::close(out.release()) != 0) throw Failure{std::string("cannot write ") + localFile};
  // Replaces an existing file in one step: a reader opening the name finds either the old file or
  // the complete new one.
  if (::renameat(dir.get(), tempName.c_str(), dir.get(), name.c_str()) != 0)
    throw Failure{std::string("cannot replace ") + localFile + ": " + errnoText(errno)};
  // After the rename the temporary name is gone, so the cleanup is switched off.
  remove.armed = false;
  return total;
}

// Works character by character into a new string, so the '&' of an inserted entity is not escaped
// again. Bytes other than the five special characters pass unchanged.
std::string xmlEscaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: out += c;
    }
  }
  return out;
}

// Local time, like fromTimeT. The text has 19 characters for a four-digit year and fits the buffer
// with its terminator.
std::string stampText(time_t t) {
  struct tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Keeps exceptions from crossing the C interface: a failure becomes its text in errorText and the
// result 0. A body must therefore return something other than 0 if its success is to be told from
// a failure.
template <class F>
int guarded(char* errorText, F&& body) {
  try {
    return body();
  } catch (const Failure& f) {
    setError(errorText, f.reason);
  } catch (const std::exception& e) {
    setError(errorText, e.what());
  } catch (...) {
    setError(errorText, "the operation failed");
  }
  return 0;
}

} // namespace

// A failure and a file that is current both give 0 here; CompareFileToDownEx is the variant that
// tells them apart.
KQDL_EXPORT int CompareFileToDown(const char* modify, const char* localFile) {
  return guarded(nullptr, [&] { return compare(modify, localFile, false); });
}

// Does not use guarded(), because 0 is a proper answer here; failures return -1 with the reason in
// errorText.
KQDL_EXPORT int CompareFileToDownEx(const char* modify, const char* localFile, char* errorText) {
  try {
    return compare(modify, localFile, true);
  } catch (const Failure& f) {
    setError(errorText, f.reason);
  } catch (...) {
    setError(errorText, "the comparison failed");
  }
  return -1;
}

KQDL_EXPORT int KQDownLoadFileEx(int mode, const char* server, const char* vendor,
                                 const char* timeout, const char* remoteFile,
                                 const char* localFile, int32_t* progress, char* errorText,
                                 void* bytes, unsigned char flags) {
  return guarded(errorText, [&] {
    // Progress and byte count are set only after the copy succeeded, so on failure both keep what
    // the caller had in them.
    const long long total = copyFile(remoteFile, localFile);
    if (progress) *progress = 100;
    putInt64(bytes, total);
    return 1;
  });
}

KQDL_EXPORT int UnZipFilesOrDir(const char* zipFile, const char* targetDir, char* errorText,
                                void* bytes) {
  return guarded(errorText, [&] {
    // unpack() runs before putInt64 is entered, so bytes is left alone when it throws.
    putInt64(bytes, unpack(zipFile, targetDir));
    return 1;
  });
}

// Answers 1 when the remote file is newer or the age of the local one cannot be had. A remote file
// that is missing, ambiguous or not a regular file gives 0, so nothing is fetched.
KQDL_EXPORT int NeedDownLoad(const char* remoteFile, const char* localFile) {
  return guarded(nullptr, [&] {
    const std::string remote = resolveCaseBlind(nativeOf(remoteFile, "remote file"), remoteFile);
    struct stat st;
    if (::stat(remote.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    double local = 0;
    if (!localFile || !kq::FileAge(localFile, local)) return 1;
    return millis(local) < millis(fromTimeT(st.st_mtime)) ? 1 : 0;
  });
}

// Lists the stored names, each followed by CR LF. The result is the length needed, so a value of
// size or more means the list was cut; -1 means the archive could not be opened.
KQDL_EXPORT int UnZipFilesList(const char* zipFile, char* buffer, int size) {
  try {
    ZipPtr z = openArchive(zipFile);
    std::string text;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
      text += name ? name : "";
      text += "\r\n";
    }
    return fillBuffer(text, buffer, size);
  } catch (...) {
    return -1;
  }
}

KQDL_EXPORT int UnZipFilesXML(const char* zipFile, char* buffer, int size) {
  try {
    ZipPtr z = openArchive(zipFile);
    std::string text = "<Files>";
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      // One unreadable entry fails the whole call, so a caller does not take a partial list for
      // the full one.
      if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0) return -1;
      text += "<File Name=\"" + xmlEscaped(st.name ? st.name : "") + "\" Size=\"" +
              std::to_string(st.size) + "\" Modify=\"" + stampText(st.mtime) + "\"/>";
    }
    text += "</Files>";
    return fillBuffer(text, buffer, size);
  } catch (...) {
    return -1;
  }
}

KQDL_EXPORT int GetFileList(const char* folder, char* buffer, int size) {
  try {
    // A missing folder gives -1, which keeps it apart from a folder with nothing to list, where
    // the length is 0.
    if (!folder || !kq::DirectoryExists(folder)) return -1;
    std::string text;
    for (const kq::TSearchRec& r : kq::FindFiles(kq::IncludeTrailingBackslash(folder) + "*"))
      text += r.Name + "\r\n";
    return fillBuffer(text, buffer, size);
  } catch (...) {
    return -1;
  }
}

// The exports keep the signatures callers look them up with.
static_assert(std::is_same_v<decltype(&CompareFileToDown), KQCompareFileToDownFn>);
static_assert(std::is_same_v<decltype(&CompareFileToDownEx), KQCompareFileToDownExFn>);
static_assert(std::is_same_v<decltype(&KQDownLoadFileEx), KQDownLoadFileExFn>);
static_assert(std::is_same_v<decltype(&UnZipFilesOrDir), KQUnZipFilesOrDirFn>);
static_assert(std::is_same_v<decltype(&NeedDownLoad), KQNeedDownLoadFn>);
static_assert(std::is_same_v<decltype(&UnZipFilesList), KQUnZipFilesListFn>);
static_assert(std::is_same_v<decltype(&UnZipFilesXML), KQUnZipFilesXMLFn>);
static_assert(std::is_same_v<decltype(&GetFileList), KQGetFileListFn>);
