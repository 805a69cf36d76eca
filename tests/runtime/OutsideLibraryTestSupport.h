#pragma once
// Helpers the tests of the conversion, XML and download units share.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Module.h"
#include "runtime/dialogs/RuntimeDialogs.h"
#include "tests/runtime/RuntimeTestSupport.h"
#include "tests/support/Fixture.h"

namespace kqr::test {

namespace fs = std::filesystem;

// The outside-library stand-ins beside this flavour's plug-in, and the
// folders of the test doubles (one library each).
inline std::string outsideDir() { return KQ_OUTSIDE_DIR; }
inline std::string fakeDir(const char* name) { return std::string(KQ_FAKE_DIR) + "/" + name; }

inline std::string gb(const char* utf8) { return kq::Utf8ToBytes(kq::CP_GBK, utf8); }
inline std::string big5(const char* utf8) { return kq::Utf8ToBytes(kq::CP_BIG5, utf8); }

// 5 March 2024, 13:04:05.067.
inline double fixedNow() { return kq::EncodeDate(2024, 3, 5) + kq::EncodeTime(13, 4, 5, 67); }

// A file and its folder as a trusted update folder has them, whatever the
// umask: writable by the owner alone.
inline void trust(const fs::path& file) {
  const auto read = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::others_read;
  fs::permissions(file, read);
  fs::permissions(file.parent_path(),
                  read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
}

inline void writeTrusted(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  trust(file);
}

// True while the library file is loaded in this process.
inline bool isLoaded(const std::string& file) {
  void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  ::dlclose(h);
  return true;
}

// A library held loaded for the test, so a double keeps its state between
// the loads the unit under test makes.
class HeldLibrary {
public:
  explicit HeldLibrary(const std::string& file) : handle_(kq::LoadLibrary(file)) {}
  ~HeldLibrary() {
    if (handle_) kq::FreeLibrary(handle_);
  }
  HeldLibrary(const HeldLibrary&) = delete;
  HeldLibrary& operator=(const HeldLibrary&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  template <class Fn>
  Fn proc(const char* name) const {
    return reinterpret_cast<Fn>(kq::GetProcAddress(handle_, name));
  }

private:
  kq::HMODULE handle_;
};

// The dialogs shown, answered from a script (mrNone when it runs out).
class DialogRecorder {
public:
  struct Shown {
    std::string text;
    int type = -1;  // -1 for a plain message
    TMsgDlgButtons buttons;
  };

  explicit DialogRecorder(std::vector<int> answers = {})
      : answers_(std::move(answers)),
        scoped_(RuntimeDialogs{
            [this](const AnsiString& text) { shown_.push_back({text, -1, {}}); },
            [this](const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
              shown_.push_back({text, static_cast<int>(type), buttons});
              return next_ < answers_.size() ? answers_[next_++] : modal::mrNone;
            }}) {}
  const std::vector<Shown>& shown() const { return shown_; }

private:
  std::vector<int> answers_;
  size_t next_ = 0;
  std::vector<Shown> shown_;
  ScopedRuntimeDialogs scoped_;
};

} // namespace kqr::test
