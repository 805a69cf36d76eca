#pragma once
// Writes small zip archives for the unpack tests, including entries an
// archive must never be allowed to unpack (links, paths leaving the target).
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kq::test {

struct ZipEntry {
  std::string name;     // as stored; ends with "/" for a folder
  std::string content;  // for a link: its target
  bool link = false;
};

inline void writeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  int code = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) throw std::runtime_error("zip_open");
  for (const ZipEntry& e : entries) {
    zip_int64_t index = -1;
    const bool folder = !e.name.empty() && e.name.back() == '/';
    if (folder) {
      index = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // libzip frees the copy when it writes the archive.
      void* copy = nullptr;
      if (!e.content.empty()) {
        copy = std::malloc(e.content.size());
        std::memcpy(copy, e.content.data(), e.content.size());
      }
      zip_source_t* source = zip_source_buffer(z, copy, e.content.size(), copy ? 1 : 0);
      index = zip_file_add(z, e.name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
    }
    if (index < 0) throw std::runtime_error("zip_file_add " + e.name);
    const zip_uint32_t mode = e.link ? (S_IFLNK | 0777) : folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip_close");
}

} // namespace kq::test
