// Kqlanguage.so: GB <-> Big5 through ICU's Windows tables and OpenCC.
#include "platform/outside/Kqlanguage.h"

#include <opencc.h>

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/CodePage.h"

#define KQL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One OpenCC instance per direction, opened on first use; a failed open is
// remembered, so a broken installation costs one attempt, not one per call.
class Direction {
public:
  Direction(const char* config, unsigned from, unsigned to)
      : config_(config), from_(from), to_(to) {}
  ~Direction() {
    if (opened()) opencc_close(handle_);
  }
  Direction(const Direction&) = delete;
  Direction& operator=(const Direction&) = delete;

  const char* config() const { return config_; }

  bool convert(std::string_view source, std::string& out) {
    std::call_once(once_, [this] {
      const std::string path = std::string(KQ_OPENCC_DIR "/") + config_ + ".json";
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
  bool opened() const { return handle_ != reinterpret_cast<opencc_t>(-1); }

  bool convertSegment(std::string_view segment, std::string& out) {
    const std::string utf8 = kq::BytesToUtf8(from_, segment);
    if (utf8.empty()) return true;
    char* mapped = nullptr;
    {
      std::lock_guard lock(mutex_);
      mapped = opencc_convert_utf8(handle_, utf8.data(), utf8.size());
    }
    if (!mapped) return false;
    out += kq::Utf8ToBytes(to_, std::string_view(mapped, std::strlen(mapped)));
    opencc_convert_utf8_free(mapped);
    return true;
  }

  const char* config_;
  unsigned from_;
  unsigned to_;
  std::once_flag once_;
  std::mutex mutex_;
  opencc_t handle_ = reinterpret_cast<opencc_t>(-1);
};

Direction& towardsBig5() {
  static Direction d("s2tw", kq::CP_GBK, kq::CP_BIG5);
  return d;
}

Direction& towardsGB() {
  static Direction d("tw2s", kq::CP_BIG5, kq::CP_GBK);
  return d;
}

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

size_t name(const Direction& direction, char* buffer, size_t size) {
  const size_t length = std::strlen(direction.config());
  if (buffer && size > 0) {
    const size_t n = length < size ? length : size - 1;
    std::memcpy(buffer, direction.config(), n);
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

// The exports keep the signatures callers look them up with.
static_assert(std::is_same_v<decltype(&GBtoBIG5), KqlConvertFn>);
static_assert(std::is_same_v<decltype(&BIG5toGB), KqlConvertFn>);
static_assert(std::is_same_v<decltype(&GetBIG5Data), KqlDataFn>);
static_assert(std::is_same_v<decltype(&GetGBData), KqlDataFn>);
static_assert(std::is_same_v<decltype(&SaveOrder), KqlSaveOrderFn>);
