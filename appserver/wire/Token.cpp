#include "appserver/wire/Token.h"

#include <sys/stat.h>

#include <fstream>

#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"

namespace kq::wire {

std::vector<TokenEntry> ReadTokenFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw Exception("cannot read the token file " + path);
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw Exception("the token file " + path + " may be read by others; make it mode 0600");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("cannot read the token file " + path);
  std::vector<TokenEntry> entries;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos)
      entries.push_back({"", line});
    else
      entries.push_back({Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
  }
  if (entries.empty() || entries.front().secret.empty())
    throw Exception("the token file " + path + " holds no secret");
  return entries;
}

bool SameSecret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

} // namespace kq::wire
