/*
 * Gives the process one scratch folder, made at the first call of WorkDir, and writes inputs into
 * it, replacing a file of the same name.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kq::fuzz {

const std::string& WorkDir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kqfuzz-XXXXXX";
    // mkdtemp fills in the X characters in place, so pattern holds the real path from here on.
    if (!::mkdtemp(pattern.data())) std::abort();
    // Removed when the process ends normally; a crash leaves it for a look.
    static struct Remover {
      std::string path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{pattern};
    return pattern;
  }();
  return dir;
}

std::string WriteWorkFile(const std::string& name, std::string_view bytes) {
  std::string path = WorkDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

} // namespace kq::fuzz
