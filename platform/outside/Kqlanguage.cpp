// Kqlanguage.so: GB <-> Big5 through ICU's Windows tables and OpenCC.
#include "platform/outside/Kqlanguage.h"

#include <dlfcn.h>
#include <opencc.h>
#include <opencc/Converter.hpp>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/CodePage.h"
#include "platform/outside/PackedDictionary.h"

// Exports unmangled names with default visibility, so a lookup by name finds them even when the
// library is built with hidden symbols.
#define KQL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Declared ahead because Direction::convert calls it, while its body needs the address of
// GBtoBIG5, which comes further down.
std::string BesideThisLibrary(const std::string& name);

// One OpenCC instance per direction, opened on first use; a failed open is
// remembered, so a broken installation costs one attempt, not one per call.
// Building OpenCC's lexicons is most of what opening costs: the direction
// maps the dictionaries packed beside this library when they are current,
// and opens OpenCC's own files only when they are not.
class Direction {
public:
  // Only a reference to the configuration is kept, so it must outlive the object; both instances
  // below pass statics.
  Direction(const kq::PackedConfiguration& configuration, unsigned from, unsigned to)
      : configuration_(configuration), from_(from), to_(to) {}
  ~Direction() {
    if (handle_ != kNoHandle) opencc_close(handle_);
  }
  Direction(const Direction&) = delete;
  Direction& operator=(const Direction&) = delete;

  const std::string& config() const { return configuration_.name; }

  // Appends segment by segment, so after a false answer out may hold part of a result, which run
  // drops. For the three bytes A, NUL, B the first pass converts A, appends the NUL and sets from
  // to 2; the second converts B, finds no further NUL and stops.
  bool convert(std::string_view source, std::string& out) {
    std::call_once(once_, [this] {
      packed_ = kq::OpenPacked(configuration_, BesideThisLibrary(configuration_.PackedFile()), KQ_OPENCC_DIR);
      if (packed_) return;
      const std::string path = std::string(KQ_OPENCC_DIR "/") + configuration_.ConfigFile();
      // A failed opencc_open answers the same value as kNoHandle, so opened() needs no separate
      // error flag.
      handle_ = opencc_open(path.c_str());
    });
    if (!opened()) return false;
    out.clear();
    out.reserve(source.size());
    // OpenCC's results are NUL-terminated: convert between the NULs.
    size_t from = 0;
    while (from <= source.size()) {
      size_t nul = source.find('\0', from);
      size_t end = nul == std::string_view::npos ? source.size() : nul;
      if (end > from && !convertSegment(source.substr(from, end - from), out)) return false;
      if (nul == std::string_view::npos) break;
      out.push_back('\0');
      from = nul + 1;
    }
    return true;
  }

private:
  static inline const opencc_t kNoHandle = reinterpret_cast<opencc_t>(-1);

  bool opened() const { return packed_ || handle_ != kNoHandle; }

  // The lock covers only the OpenCC call; the code page conversions before and after it can run in
  // parallel.
  bool convertSegment(std::string_view segment, std::string& out) {
    const std::string utf8 = kq::BytesToUtf8(from_, segment);
    if (utf8.empty()) return true;
    std::string mapped;
    {
      std::lock_guard lock(mutex_);
      if (packed_) {
        mapped = packed_->Convert(utf8);
      } else {
        char* converted = opencc_convert_utf8(handle_, utf8.data(), utf8.size());
        if (!converted) return false;
        mapped = converted;
        opencc_convert_utf8_free(converted);
      }
    }
    out += kq::Utf8ToBytes(to_, mapped);
    return true;
  }

  const kq::PackedConfiguration& configuration_;
  unsigned from_;
  unsigned to_;
  std::once_flag once_;
  std::mutex mutex_;
  std::unique_ptr<opencc::Converter> packed_;
  opencc_t handle_ = kNoHandle;
};

// The object is built by the first caller, but its dictionaries wait for the first convert: asking
// for the name alone opens nothing.
Direction& towardsBig5() {
  static Direction d(kq::S2twConfiguration(), kq::CP_GBK, kq::CP_BIG5);
  return d;
}

Direction& towardsGB() {
  static Direction d(kq::Tw2sConfiguration(), kq::CP_BIG5, kq::CP_GBK);
  return d;
}

// The conversion is complete before alloc is called, because alloc must be told the exact size and
// a failed conversion must not request a buffer. Length 0 skips the tables altogether, yet alloc
// is still asked for 0 bytes and must answer non-NULL for success.
int run(Direction& direction, const char* source, size_t length, KqlAllocFn alloc,
        void* context) {
  if (!alloc || (!source && length > 0)) return 0;
  try {
    std::string out;
    if (length > 0 && !direction.convert(std::string_view(source, length), out)) return 0;
    char* buffer = alloc(context, out.size());
    if (!buffer) return 0;
    if (!out.empty()) std::memcpy(buffer, out.data(), out.size());
    return 1;
  } catch (...) {
    return 0;  // nothing may cross the C boundary
  }
}

// One byte is reserved for the NUL: "s2tw" with size 3 copies 2 characters, writes "s2" and still
// answers 4, so a caller can see the cut.
size_t name(const Direction& direction, char* buffer, size_t size) {
  const size_t length = direction.config().size();
  if (buffer && size > 0) {
    const size_t n = length < size ? length : size - 1;
    std::memcpy(buffer, direction.config().data(), n);
    buffer[n] = '\0';
  }
  return length;
}

} // namespace

KQL_EXPORT int GBtoBIG5(const char* source, size_t length, KqlAllocFn alloc, void* context) {
  return run(towardsBig5(), source, length, alloc, context);
}

KQL_EXPORT int BIG5toGB(const char* source, size_t length, KqlAllocFn alloc, void* context) {
  return run(towardsGB(), source, length, alloc, context);
}

KQL_EXPORT size_t GetBIG5Data(char* buffer, size_t size) { return name(towardsBig5(), buffer, size); }

KQL_EXPORT size_t GetGBData(char* buffer, size_t size) { return name(towardsGB(), buffer, size); }

KQL_EXPORT int SaveOrder(void) { return 0; }

namespace {

// Asks the dynamic linker which file holds GBtoBIG5, so the dictionaries are found wherever the
// library is installed: "lib/Kqlanguage.so" gives "lib/s2tw.kqdict". Without a slash the bare name
// is used, relative to the current directory.
std::string BesideThisLibrary(const std::string& name) {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&GBtoBIG5), &info) == 0 || !info.dli_fname) return {};
  const std::string self = info.dli_fname;
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? name : self.substr(0, slash + 1) + name;
}

} // namespace

// The exports keep the signatures callers look them up with.
static_assert(std::is_same_v<decltype(&GBtoBIG5), KqlConvertFn>);
static_assert(std::is_same_v<decltype(&BIG5toGB), KqlConvertFn>);
static_assert(std::is_same_v<decltype(&GetBIG5Data), KqlDataFn>);
static_assert(std::is_same_v<decltype(&GetGBData), KqlDataFn>);
static_assert(std::is_same_v<decltype(&SaveOrder), KqlSaveOrderFn>);
