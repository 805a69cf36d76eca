// The archive unpacker: any bytes as an archive, listed and unpacked into
// a folder of its own.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Settings.h"
#include "platform/outside/KQDownLoad.h"

namespace {

// Loads the library once for the whole process. RTLD_NOW resolves its undefined functions at
// loading, so a missing one ends the run here with the loader's message. The handle is never
// closed, which keeps the three function pointers valid.
struct Library {
  Library() : handle(::dlopen(KQ_OUTSIDE_DIR "/KQDownLoad.so", RTLD_NOW | RTLD_LOCAL)) {
    if (!handle) {
      std::fprintf(stderr, "%s\n", ::dlerror());
      std::abort();
    }
    unzip = reinterpret_cast<KQUnZipFilesOrDirFn>(::dlsym(handle, "UnZipFilesOrDir"));
    list = reinterpret_cast<KQUnZipFilesListFn>(::dlsym(handle, "UnZipFilesList"));
    xml = reinterpret_cast<KQUnZipFilesXMLFn>(::dlsym(handle, "UnZipFilesXML"));
  }
  void* handle;
  KQUnZipFilesOrDirFn unzip;
  KQUnZipFilesListFn list;
  KQUnZipFilesXMLFn xml;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Library library;
  const std::string zip = kq::fuzz::WriteWorkFile("fuzz.zip", kq::fuzz::Text(data, size));
  const std::string target = kq::fuzz::WorkDir() + "/target";
  std::error_code ec;
  // Clears what the previous input unpacked, so that results do not depend on input order. With ec
  // passed, a failure here does not throw.
  std::filesystem::remove_all(target, ec);
  kq::ScopedSettings settings;
  // 64u << 20 is 67108864 bytes, a bound for small archives that expand enormously.
  settings->unpackMaxBytes = 64u << 20;
  settings->unpackMaxEntries = 10000;
  std::vector<char> buffer(4096);
  library.list(zip.c_str(), buffer.data(), static_cast<int>(buffer.size()));
  library.xml(zip.c_str(), buffer.data(), static_cast<int>(buffer.size()));
  char error[KQDL_ERROR_SIZE] = {};
  std::int64_t bytes = 0;
  library.unzip(zip.c_str(), target.c_str(), error, &bytes);
  return 0;
}
