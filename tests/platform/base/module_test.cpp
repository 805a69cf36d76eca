/*
 * Exercises the loading of shared objects through Windows-style calls: names are mapped, folders
 * searched, modules loaded, asked for their path and freed. The loading tests put copies of one
 * fixture library into a PlatformFixture's folders, load one, and read its path back to learn
 * which copy was found. The search depends on fx.settings(), so those are set before LoadLibrary.
 * Each successful load needs its own FreeLibrary, because isLoaded looks at what the whole process
 * still holds.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Module.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {
namespace fs = std::filesystem;

using AnswerFn = int (*)();
using OwnFileNameFn = int (*)(char*, int);
using LoadFn = void* (*)(const char*);

// A copy of the fixture library under another name: a separate module.
fs::path placeModule(const fs::path& dir, const std::string& name) {
  fs::create_directories(dir);
  // The dynamic loader tells modules apart by file, not by content, so two copies get separate
  // handles and load counts.
  fs::copy_file(KQ_FIXTURE_MODULE, dir / name, fs::copy_options::overwrite_existing);
  return dir / name;
}

bool isLoaded(const fs::path& path) {
  // RTLD_NOLOAD gives a handle only when the file is already loaded, yet that handle still raises
  // the load count. Without the dlclose the probe itself would keep the module alive, and a later
  // check for unloading would fail.
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

// Nothing checks that Fn fits the exported function, so the caller must pick the matching alias.
template <typename Fn>
Fn symbol(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

int anchorInTheExecutable() { return 1; }

// A .dll ending in whatever case becomes .so, a name without an extension gains .so, and a lone
// final dot is dropped. Other extensions stay. Backslash counts as a folder separator: in
// dir.v2\ZxResD5 the dot belongs to the folder, so .so is still appended.
TEST(Modules, NameMapping) {
  struct Row {
    const char* name;
    const char* mapped;
  };
  const Row rows[] = {
      {"Fixture.DLL", "Fixture.so"},
      {"QOPR52C.dll", "QOPR52C.so"},
      {"C:\\Corvane\\Server\\MortekS.Dll", "C:\\Corvane\\Server\\MortekS.so"},
      {"/opt/kqr/Kqlanguage.dll", "/opt/kqr/Kqlanguage.so"},
      {"Kqlanguage", "Kqlanguage.so"},
      {"Kqlanguage.", "Kqlanguage"},
      {"Kqlanguage.so", "Kqlanguage.so"},
      {"viewer.ocx", "viewer.ocx"},
      {"dir.v2\\ZxResD5", "dir.v2\\ZxResD5.so"},
  };
  for (const auto& row : rows) EXPECT_EQ(MapModuleName(row.name), row.mapped) << row.name;
}

TEST(Modules, FileExistsTestsOfLibraryNames) {
  test::PlatformFixture fx;
  fx.writeFile("server/morteks.so", "x");
  const std::string server = fx.serverDir().string() + "\\";
  EXPECT_TRUE(ModuleFileExists(server + "MortekS.dll"));
  EXPECT_TRUE(ModuleFileExists(server + "MORTEKS"));
  EXPECT_FALSE(ModuleFileExists(server + "Other.dll"));
  EXPECT_FALSE(ModuleFileExists(server + "morteks.dll.bak"));
  EXPECT_FALSE(ModuleFileExists("C:\\Corvane\\Server\\MortekS.dll"));
}

TEST(Modules, SearchFoldersAndNeverTheCurrentFolder) {
  struct Row {
    const char* where;  // lib, exe, current
    const char* onDisk;
    const char* requested;
    bool found;
  };
  // The row with Fixture.dll on disk fails because the request is mapped to Fixture.so. The last
  // two rows place a file that would match by name, so only the folder can cause the failure.
  const Row rows[] = {
      {"lib", "fixture.so", "Fixture.DLL", true},
      {"lib", "FIXTURE.SO", "fixture.dll", true},
      {"exe", "Fixture.so", "FIXTURE.dll", true},
      {"lib", "Fixture.so", "Fixture", true},
      {"lib", "Fixture.so", "Fixture.so", true},
      {"lib", "Fixture.dll", "Fixture.dll", false},
      {"current", "fixture.so", "Fixture.DLL", false},
      {"relative-lib", "fixture.so", "Fixture.DLL", false},
  };
  for (const auto& row : rows) {
    // A fresh fixture per row keeps a copy placed for an earlier row from satisfying this one.
    test::PlatformFixture fx;
    std::string where = row.where;
    fs::path dir = where == "exe"       ? fx.exeDir()
                   : where == "current" ? fx.root() / "cwd"
                                        : fx.root() / "lib";
    fs::path placed = placeModule(dir, row.onDisk);
    // The library sits in the second folder, so success shows that the search goes past the first.
    if (where == "lib") fx.settings().libraryPath = {(fx.root() / "other").string(), dir.string()};
    // Taken from the current folder set below, "lib" would lead to the placed file; a relative
    // entry must not be followed.
    if (where == "relative-lib") fx.settings().libraryPath = {"lib"};
    fx.settings().currentDir = where == "current" ? dir.string() : fx.root().string();

    HMODULE h = LoadLibrary(row.requested);
    EXPECT_EQ(h != nullptr, row.found) << row.where << " " << row.onDisk << " " << row.requested;
    if (!h) {
      // The error text carries the name as the caller spelled it, before mapping.
      EXPECT_NE(LastModuleError().find(row.requested), std::string::npos) << LastModuleError();
      EXPECT_FALSE(isLoaded(placed));
      continue;
    }
    auto answer = symbol<AnswerFn>(h, "FixtureAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // The path has the spelling on disk: a request for fixture.dll that found FIXTURE.SO reports
    // FIXTURE.SO.
    EXPECT_EQ(GetModuleFileName(reinterpret_cast<const void*>(answer)), placed.string());
    EXPECT_TRUE(FreeLibrary(h));
  }
}

TEST(Modules, FullPathsAreUsedAsGivenAfterTheMapping) {
  test::PlatformFixture fx;
  fs::path placed = placeModule(fx.root() / "mods", "fixture.so");
  HMODULE h = LoadLibrary(fx.root().string() + "\\mods\\Fixture.DLL");
  ASSERT_NE(h, nullptr) << LastModuleError();
  EXPECT_EQ(GetModuleFileName(GetProcAddress(h, "FixtureAnswer")), placed.string());
  EXPECT_TRUE(FreeLibrary(h));
  // A full path is not searched for elsewhere.
  fx.settings().libraryPath = {(fx.root() / "mods").string()};
  EXPECT_EQ(LoadLibrary(fx.root().string() + "\\elsewhere\\Fixture.dll"), nullptr);
  EXPECT_EQ(LoadLibrary("C:\\mods\\Fixture.dll"), nullptr);
  EXPECT_EQ(LoadLibrary(""), nullptr);
}

TEST(Modules, TheLoadingModulesFolderComesFirst) {
  test::PlatformFixture fx;
  fs::path host = placeModule(fx.root() / "plugin", "Host.so");
  fs::path sibling = placeModule(fx.root() / "plugin", "Sibling.so");
  HMODULE h = LoadLibrary((fx.root() / "plugin" / "Host.dll").string());
  ASSERT_NE(h, nullptr) << LastModuleError();
  // Not beside the executable nor on the library path ...
  EXPECT_EQ(LoadLibrary("Sibling.DLL"), nullptr);
  // ... but beside the module that asks.
  auto loadFromHost = symbol<LoadFn>(h, "FixtureLoadLibrary");
  ASSERT_NE(loadFromHost, nullptr);
  // The same request now comes from code inside Host.so, so the result depends on which module
  // calls.
  HMODULE s = loadFromHost("Sibling.DLL");
  ASSERT_NE(s, nullptr) << LastModuleError();
  // Both files are copies of one library; different handles show that Host.so was not simply
  // returned again.
  EXPECT_NE(s, h);
  EXPECT_EQ(GetModuleFileName(GetProcAddress(s, "FixtureAnswer")), sibling.string());
  EXPECT_TRUE(FreeLibrary(s));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_FALSE(isLoaded(host));
  EXPECT_FALSE(isLoaded(sibling));
}

// Two spellings reach one module with a count of two. The first FreeLibrary leaves its code
// callable, the second unloads it. Freeing null answers false.
TEST(Modules, FreeLibraryCountsLoads) {
  test::PlatformFixture fx;
  fs::path placed = placeModule(fx.root() / "lib", "fixture.so");
  fx.settings().libraryPath = {(fx.root() / "lib").string()};
  HMODULE first = LoadLibrary("Fixture.dll");
  HMODULE second = LoadLibrary("FIXTURE.DLL");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(isLoaded(placed));
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(isLoaded(placed));
  EXPECT_EQ(symbol<AnswerFn>(second, "FixtureAnswer")(), 42);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_FALSE(isLoaded(placed));
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Modules, AModulesOwnFileNameIsItsOwnPath) {
  test::PlatformFixture fx;
  fs::path placed = placeModule(fx.root() / "deliver", "QOPR52C.so");
  HMODULE h = LoadLibrary((fx.root() / "deliver" / "QOPR52C.dll").string());
  ASSERT_NE(h, nullptr) << LastModuleError();
  auto ownFileName = symbol<OwnFileNameFn>(h, "FixtureOwnFileName");
  ASSERT_NE(ownFileName, nullptr);
  char buffer[261] = {};
  ownFileName(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), placed.string());
  // The address of LoadLibrary leads to the platform library, a second path to compare with: the
  // module must report itself, not the library that answers the question.
  const std::string platform = GetModuleFileName(reinterpret_cast<const void*>(&LoadLibrary));
  EXPECT_EQ(fs::path(platform).filename(), "libkqplatform.so");
  EXPECT_NE(std::string(buffer), platform);
  EXPECT_TRUE(FreeLibrary(h));

  // The executable: in the folder of the setting, else where it really is.
  const fs::path real = fs::read_symlink("/proc/self/exe");
  // With the setting in place, the folder comes from it and the file name from the real
  // executable.
  const std::string inSetting = (fx.exeDir() / real.filename()).string();
  EXPECT_EQ(GetModuleFileName(nullptr), inSetting);
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<const void*>(&anchorInTheExecutable)), inSetting);
  EXPECT_EQ(ExecutableDir(), fx.exeDir().string() + "/");
  fx.settings().executableDir.clear();
  EXPECT_EQ(GetModuleFileName(nullptr), real.string());
  EXPECT_EQ(ExecutableDir(), real.parent_path().string() + "/");
}

TEST(Modules, AModuleOpenedByARelativeNameAnswersItsFullName) {
  test::PlatformFixture fx;
  fs::path placed = placeModule(fx.root() / "deliver" / "current", "QOPR52C.so");
  // The current folder belongs to the whole process. The member initializer saves it before the
  // constructor body changes it, and the destructor restores it even when a failed ASSERT leaves
  // the test early.
  struct InFolder {
    fs::path was = fs::current_path();
    explicit InFolder(const fs::path& dir) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(was); }
  };
  void* h = nullptr;
  {
    // As a host opens "deliver/current/QOPR52C.so" given on its command line.
    InFolder in(fx.root());
    h = ::dlopen("deliver/current/QOPR52C.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << ::dlerror();
  }
  // The folder has changed since: the name still is the file's.
  auto ownFileName = reinterpret_cast<OwnFileNameFn>(::dlsym(h, "FixtureOwnFileName"));
  ASSERT_NE(ownFileName, nullptr);
  char buffer[261] = {};
  ownFileName(buffer, sizeof buffer);
  // The expected path has its symbolic links resolved, since the fixture's folder may be reached
  // through one.
  EXPECT_EQ(std::string(buffer), fs::canonical(placed).string());
  EXPECT_EQ(ExtractFilePath(buffer), fs::canonical(placed).parent_path().string() + "/");
  ::dlclose(h);
}

void RaisingHook() { throw Exception("ZxResD5.dll lacks LoadBmp"); }
void QuietHook() {}

// An exception from a hook becomes a false result and one line on stderr. The exact comparison
// also shows that QuietHook printed nothing.
TEST(Modules, NothingLeavesALoadHook) {
  test::PlatformFixture fx;
  fx.settings().executableDir.clear();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunModuleHook(&RaisingHook));
  EXPECT_TRUE(RunModuleHook(&QuietHook));
  const std::string name = fs::read_symlink("/proc/self/exe").filename();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), name + ": ZxResD5.dll lacks LoadBmp\n");
}

TEST(Modules, MissingProceduresAndAddresses) {
  test::PlatformFixture fx;
  placeModule(fx.exeDir(), "Fixture.so");
  HMODULE h = LoadLibrary("Fixture.dll");
  ASSERT_NE(h, nullptr) << LastModuleError();
  EXPECT_EQ(GetProcAddress(h, "NoSuchProcedure"), nullptr);
  EXPECT_NE(LastModuleError().find("NoSuchProcedure"), std::string::npos) << LastModuleError();
  // In glibc a null handle makes dlsym search the global symbols, so null must be refused rather
  // than passed on.
  EXPECT_EQ(GetProcAddress(nullptr, "FixtureAnswer"), nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  int onTheStack = 0;
  // A stack address belongs to no module, and the answer is empty text instead of the executable's
  // path.
  EXPECT_EQ(GetModuleFileName(&onTheStack), "");
}

} // namespace
} // namespace kq
