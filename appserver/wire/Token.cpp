/*
 * Turns a token file into user and secret pairs, and compares secrets. The file is opened once,
 * and its type, owner and mode are checked through that descriptor before the text is read and
 * split into lines. The server's reader calls the plain one and then applies stricter rules to
 * each entry. Refusals are exceptions that name the path, so a list that is returned has at least
 * one entry.
 */
#include "appserver/wire/Token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <sstream>

#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"

namespace kq::wire {

namespace {
constexpr std::size_t kMaxTokenFileBytes = 1024 * 1024;
}

std::vector<TokenEntry> ReadTokenFile(const std::string& path) {
  // Opened first and checked through the descriptor, so the file checked is
  // the file read; O_NOFOLLOW refuses a link in the last step.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // This only chooses the message: the open has already failed, whatever lstat finds.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      throw Exception("the token file " + path + " is a symbolic link; name the file itself");
    throw Exception("cannot read the token file " + path);
  }
  struct FdGuard {
    int fd;
    ~FdGuard() { ::close(fd); }
  } guard{fd};
  struct stat st {};
  // O_NONBLOCK keeps the open from waiting on a FIFO, which this test then refuses.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw Exception("cannot read the token file " + path);
  if (st.st_uid != ::geteuid())
    throw Exception("the token file " + path + " belongs to another user; it must belong to the user the program runs as");
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw Exception("the token file " + path + " may be read by others; make it mode 0600");
  std::string content;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Exception("cannot read the token file " + path);
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    // Tested after each chunk, so content passes the limit by at most one buffer before the throw.
    if (content.size() > kMaxTokenFileBytes) throw Exception("the token file " + path + " is too large");
  }
  std::istringstream in(content);
  std::vector<TokenEntry> entries;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    // The first colon splits the line: "anna:a:b" gives user anna and secret a:b.
    std::size_t colon = line.find(':');
    if (colon == std::string::npos)
      entries.push_back({"", line});
    else
      entries.push_back({Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
  }
  // Only the first entry's secret is checked here; ReadServerTokenFile checks every entry.
  if (entries.empty() || entries.front().secret.empty())
    throw Exception("the token file " + path + " holds no secret");
  return entries;
}

std::vector<TokenEntry> ReadServerTokenFile(const std::string& path) {
  std::vector<TokenEntry> entries = ReadTokenFile(path);
  std::set<std::string> secrets;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TokenEntry& e = entries[i];
    // The number counts entries, so blank lines in the file are not included.
    std::string where = "the token file " + path + ", entry " + std::to_string(i + 1) + ": ";
    if (e.user.empty()) throw Exception(where + "a secret without a user; write USERID:SECRET");
    if (e.secret.empty()) throw Exception(where + "user " + e.user + " has no secret");
    // Which user a greeting is would depend on the order of the lines.
    if (!secrets.insert(e.secret).second) throw Exception(where + "the same secret as an earlier entry");
  }
  return entries;
}

bool SameSecret(const std::string& a, const std::string& b) {
  // Unequal lengths set diff at once because the loop covers only a: "ab" against "abc" meets no
  // differing byte, yet must not match.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

} // namespace kq::wire
