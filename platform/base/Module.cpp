/*
 * Loads shared libraries by their platform names, tells which file an address belongs to and runs
 * library hooks behind an exception barrier. LoadLibrary maps the name, tries the candidate
 * folders in order and opens the first regular file it finds. GetModuleFileName supplies the
 * caller's folder for that search and the library's name for hook failure reports. Failing calls
 * leave a text for LastModuleError; it is kept per thread and not cleared by success, so it means
 * something only right after a failure.
 */
#include "platform/base/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/Settings.h"

namespace kq {
namespace {

thread_local AnsiString lastError;

bool isSep(char c) { return c == '\\' || c == '/'; }

// A drive letter counts as rooted even without a separator; whether it names anything is left to
// FindNativePath.
bool isRooted(std::string_view name) {
  return (!name.empty() && isSep(name[0])) || (name.size() >= 2 && name[1] == ':');
}

std::string realExecutable() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string withSlash(std::string dir) {
  if (!dir.empty() && !isSep(dir.back())) dir += '/';
  return dir;
}

// FindNativePath returns a translation even when nothing exists there, so the check is made here.
// stat follows links, so a link to a regular file passes, while a folder of that name gives "".
std::string regularFile(std::string_view text) {
  std::string p = FindNativePath(text);
  struct stat st;
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return p;
}

HMODULE open(const std::string& path) {
  ::dlerror();
  // RTLD_NOW makes a library with an unresolved function fail here instead of at a later call;
  // RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  HMODULE h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = ::dlerror();
    lastError = why ? why : "cannot load " + path;
  }
  return h;
}

// The file mapped at `base`, as the kernel names it: a full name whatever
// the current folder has become since the module was opened.
std::string mappedFile(const void* base) {
  std::ifstream maps("/proc/self/maps");
  const auto want = reinterpret_cast<std::uintptr_t>(base);
  std::string line;
  while (std::getline(maps, line)) {
    // start-end perms offset device inode path
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode >> std::ws;
    // Reads the rest of the line, as a path may contain blanks.
    std::getline(fields, path);
    size_t dash = range.find('-');
    if (dash == std::string::npos || path.empty() || path[0] != '/') continue;
    std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
    std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    // The end address is exclusive: it may already be the start of the next mapping.
    if (want >= start && want < end) return path;
  }
  return {};
}

void reportHookFailure(void (*body)(), const char* what) noexcept {
  try {
    std::string name = std::filesystem::path(GetModuleFileName(reinterpret_cast<const void*>(body))).filename();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), what);
  } catch (...) {
    // Building the name can throw as well, and the function is noexcept, so this fallback uses
    // fixed text only.
    std::fprintf(stderr, "a library's hook: %s\n", what);
  }
  std::fflush(stderr);
}

} // namespace

// "Foo.dll" and "Foo" both become "Foo.so"; "Foo." means a name without extension and becomes
// "Foo"; any other extension, or a name ending with a separator, stays.
AnsiString MapModuleName(std::string_view name) {
  AnsiString ext = ExtractFileExt(name);
  if (SameText(ext, ".dll")) return ChangeFileExt(name, ".so");
  if (ext == ".") return AnsiString(name.substr(0, name.size() - 1));
  if (ext.empty() && !name.empty() && !isSep(name.back())) return AnsiString(name) + ".so";
  return AnsiString(name);
}

bool ModuleFileExists(std::string_view name) { return FileExists(MapModuleName(name)); }

HMODULE LoadLibrary(const AnsiString& name, const void* caller) {
  if (name.empty()) {
    lastError = "empty module name";
    return nullptr;
  }
  AnsiString mapped = MapModuleName(name);
  if (isRooted(mapped)) {
    std::string p = regularFile(mapped);
    // The first file found decides. If the loader refuses it, the search does not go on, and the
    // error keeps the loader's reason.
    if (!p.empty()) return open(p);
  } else {
    std::vector<std::string> folders;
    // The caller's own folder comes first, then the executable's, then the configured ones. A null
    // caller stands for the executable.
    folders.push_back(ExtractFilePath(GetModuleFileName(caller)));
    folders.push_back(ExecutableDir());
    for (const auto& dir : platformSettings().libraryPath) folders.push_back(dir);
    for (const auto& dir : folders) {
      // Never the current folder: a relative search entry is skipped.
      if (!isRooted(dir)) continue;
      std::string p = regularFile(withSlash(dir) + mapped);
      if (!p.empty()) return open(p);
    }
  }
  lastError = "The specified module could not be found: " + name;
  return nullptr;
}

bool FreeLibrary(HMODULE module) {
  if (!module) {
    lastError = "no module";
    return false;
  }
  // Drops one reference; the library stays loaded while others hold it.
  if (::dlclose(module) != 0) {
    const char* why = ::dlerror();
    lastError = why ? why : "cannot unload";
    return false;
  }
  return true;
}

void* GetProcAddress(HMODULE module, const char* procName) {
  if (!module || !procName) {
    lastError = "no module";
    return nullptr;
  }
  ::dlerror();
  void* p = ::dlsym(module, procName);
  if (!p) {
    const char* why = ::dlerror();
    lastError = why ? why : std::string("no procedure ") + procName;
  }
  return p;
}

AnsiString GetModuleFileName(const void* address) {
  if (address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map) {
      lastError = "no module contains the address";
      return {};
    }
    // The executable's own entry has an empty name.
    if (map->l_name && map->l_name[0]) {
      std::filesystem::path name(map->l_name);
      // The loader keeps a relative name as it was opened.
      if (name.is_relative()) {
        // When no mapping is found, the relative name is returned after all, normalized.
        std::string full = mappedFile(info.dli_fbase);
        if (!full.empty()) return full;
      }
      return name.lexically_normal().string();
    }
  }
  std::string exe = realExecutable();
  if (platformSettings().executableDir.empty()) return exe;
  // Only the file name comes from the running program; the configured folder replaces its real
  // one.
  return ExecutableDir() + std::filesystem::path(exe).filename().string();
}

// The result ends with a separator, so names can be appended directly; it is "" when the
// executable's link cannot be read.
AnsiString ExecutableDir() {
  const std::string& set = platformSettings().executableDir;
  if (!set.empty()) return withSlash(set);
  std::string exe = realExecutable();
  return exe.empty() ? AnsiString() : std::filesystem::path(exe).parent_path().string() + "/";
}

// An exception leaving a noexcept function would end the process, so both handlers report it and
// the caller gets false.
bool RunModuleHook(void (*body)()) noexcept {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    reportHookFailure(body, e.what());
  } catch (...) {
    reportHookFailure(body, "an unknown exception");
  }
  return false;
}

AnsiString LastModuleError() { return lastError; }

} // namespace kq
