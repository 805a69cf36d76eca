#pragma once
// Small helpers the runtime tests share.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"
#include "tests/support/Fixture.h"

namespace kqr::test {

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The file split at CR LF (the platform's line end); no trailing empty line.
inline std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::string bytes = readBytes(file);
  size_t from = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", from)) {
    lines.push_back(bytes.substr(from, at - from));
    from = at + 2;
  }
  if (from < bytes.size()) lines.push_back(bytes.substr(from));
  return lines;
}

inline double ymd(int y, int m, int d) { return kq::EncodeDate(y, m, d); }

// The registry key of the platform with the given values ("name=value" lines).
inline std::string corvaneKey(const std::string& values) {
  return "[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\n" + values;
}

} // namespace kqr::test
