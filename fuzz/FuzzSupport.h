#pragma once
// What the fuzz targets share: the input as text, a file of the process's
// own to put it in, and a settings scope for the platform.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kq::fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A private folder for this process, made once; its path ends without "/".
const std::string& WorkDir();
// Writes bytes to WorkDir()/name and answers the path.
std::string WriteWorkFile(const std::string& name, std::string_view bytes);

// Splits the input at the first NUL: the part before and the rest.
inline std::string_view Take(std::string_view& rest) {
  std::size_t nul = rest.find('\0');
  std::string_view head = rest.substr(0, nul);
  rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  return head;
}

} // namespace kq::fuzz
