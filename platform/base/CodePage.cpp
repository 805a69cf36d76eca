/*
 * Converts text between code-page bytes, UTF-16 and UTF-8, mostly through ICU. Code page 0 is
 * resolved to the ANSI one first; then 437 goes to a table built once, and the other known pages
 * go to a converter held per thread. UTF-16 is the hub, so bytes to UTF-8 and back are two
 * conversions in a row. Failures come back as empty text, while single unreadable characters
 * become '?'. GB adds a process-wide cache on top, guarded by a reader-writer lock.
 */
#include "platform/base/CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "platform/base/Settings.h"

namespace kq {
namespace {

unsigned resolve(unsigned codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

// ICU counts lengths in int32_t. Half of that range as the limit leaves room to double a length,
// as a double-byte code page may need.
bool fitsIcu(size_t length) { return length < static_cast<size_t>(INT32_MAX / 2); }

// Windows gives the default character for what it cannot read; ICU's own
// substitute would be U+FFFD or U+001A.
void toUnicodeQuestionMark(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                           UConverterCallbackReason reason, UErrorCode* error) {
  // The reasons above UCNV_IRREGULAR are reset, close and clone notices, not bad input, so nothing
  // may be written for them.
  if (reason > UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  const UChar question = u'?';
  // With the error cleared, ICU goes on after the bad sequence, for which this one '?' is written.
  ucnv_cbToUWriteUChars(args, &question, 1, 0, error);
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Gives null when ICU cannot open the table or a setting fails; the smart pointer then closes a
// half-prepared converter.
ConverterPtr openConverter(const char* name) {
  UErrorCode error = U_ZERO_ERROR;
  // "windows-1252" is an ambiguous alias (a warning, not a failure): it
  // resolves to ibm-5348_P100-1997, which is the Windows table.
  ConverterPtr c(ucnv_open(name, &error));
  if (U_FAILURE(error)) return nullptr;
  ucnv_setToUCallBack(c.get(), toUnicodeQuestionMark, nullptr, nullptr, nullptr, &error);
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                        &error);
  // The substitute callback writes whatever is set here, so without this line ICU's default
  // substitute would appear in the output.
  ucnv_setSubstChars(c.get(), "?", 1, &error);
  if (U_FAILURE(error)) return nullptr;
  return c;
}

// One converter per code page per thread: a UConverter keeps state and may
// not be shared, and conversions run on server threads too.
UConverter* icuConverter(unsigned codePage) {
  static constexpr std::array<std::pair<unsigned, const char*>, 3> names{{
      {CP_GBK, "windows-936-2000"},
      {CP_BIG5, "windows-950-2000"},
      {CP_LATIN1, "windows-1252"},
  }};
  // Slot i belongs to names[i]. The converters are closed when their thread ends.
  thread_local std::array<ConverterPtr, names.size()> cache;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].first != codePage) continue;
    // A failed open leaves the slot empty, so the next call tries again.
    if (!cache[i]) cache[i] = openConverter(names[i].second);
    return cache[i].get();
  }
  return nullptr;
}

// ICU's ibm-437 keeps IBM's control-code layout (0x1A, 0x1C and 0x7F
// rotated); Windows reads 0x00-0x7F as ASCII. So 437 is a table: ASCII
// plus ICU's upper half, except that Windows reads 0xE6 as the micro sign
// where ICU has the Greek mu.
struct Oem437 {
  // Indexed by the byte less 0x80, so byte 0xE6 is found at index 102.
  std::array<char16_t, 128> upper{};
  std::array<std::pair<char16_t, unsigned char>, 128> reverse{};

  Oem437() {
    ConverterPtr c = openConverter("ibm-437");
    for (int b = 0x80; b <= 0xFF; ++b) {
      const char byte = static_cast<char>(b);
      UChar u = u'?';
      UErrorCode error = U_ZERO_ERROR;
      // Room for one unit leaves no place for a terminator. ICU reports that as a warning only, so
      // U_SUCCESS still holds below.
      if (c) ucnv_toUChars(c.get(), &u, 1, &byte, 1, &error);
      upper[static_cast<size_t>(b - 0x80)] = b == 0xE6 ? u'\u00B5' : U_SUCCESS(error) ? u : u'?';
      reverse[static_cast<size_t>(b - 0x80)] = {upper[static_cast<size_t>(b - 0x80)],
                                                static_cast<unsigned char>(b)};
    }
    // Ordered by character, which the binary search in wideToOem437 depends on.
    std::sort(reverse.begin(), reverse.end());
  }

  // A local static is built once, even when several threads ask for it first.
  static const Oem437& table() {
    static const Oem437 t;
    return t;
  }
};

WideString oem437ToWide(std::string_view bytes) {
  const Oem437& t = Oem437::table();
  WideString out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    out.push_back(b < 0x80 ? char16_t{b} : t.upper[b - 0x80u]);
  }
  return out;
}

AnsiString wideToOem437(std::u16string_view text) {
  const Oem437& t = Oem437::table();
  AnsiString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    // A surrogate pair is one character, so one '?'.
    if (U16_IS_LEAD(u) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) ++i;
    // Byte 0 is below every stored byte, so the search lands on the first pair with this
    // character: U+00B5 finds the pair holding 0xE6. A surrogate is not in the table and gives
    // '?'.
    auto it = std::lower_bound(t.reverse.begin(), t.reverse.end(),
                               std::pair<char16_t, unsigned char>{u, 0});
    out.push_back(it != t.reverse.end() && it->first == u ? static_cast<char>(it->second) : '?');
  }
  return out;
}

} // namespace

unsigned GetACP() { return platformSettings().ansiCodePage; }

// Code page 0 is not resolved here, so CP_ACP itself gets false.
bool IsKnownCodePage(unsigned codePage) {
  switch (codePage) {
  case CP_GBK:
  case CP_BIG5:
  case CP_LATIN1:
  case CP_OEM_US:
    return true;
  default:
    return false;
  }
}

// Judges a single byte without its context. Trail bytes can lie in the same range, so a text has
// to be walked from its start.
bool IsLeadByte(unsigned codePage, unsigned char b) {
  switch (resolve(codePage)) {
  case CP_GBK:
  case CP_BIG5:
    return b >= 0x81 && b <= 0xFE;
  default:
    return false;
  }
}

WideString MultiByteToWide(unsigned codePage, std::string_view bytes) {
  codePage = resolve(codePage);
  if (bytes.empty() || !fitsIcu(bytes.size())) return {};
  if (codePage == CP_OEM_US) return oem437ToWide(bytes);
  UConverter* c = icuConverter(codePage);
  if (!c) return {};
  // Every byte gives at most one UTF-16 unit in these code pages.
  WideString out(bytes.size(), u'\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &error);
  // On overflow ICU returns the full length needed, so a second pass with exactly that size can
  // finish.
  if (error == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n), u'\0');
    error = U_ZERO_ERROR;
    n = ucnv_toUChars(c, out.data(), n, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
  }
  if (U_FAILURE(error)) return {};
  // Double-byte characters leave the buffer partly unused: four bytes holding two characters give
  // n = 2.
  out.resize(static_cast<size_t>(n));
  return out;
}

AnsiString WideToMultiByte(unsigned codePage, std::u16string_view text) {
  codePage = resolve(codePage);
  if (text.empty() || !fitsIcu(text.size())) return {};
  if (codePage == CP_OEM_US) return wideToOem437(text);
  UConverter* c = icuConverter(codePage);
  if (!c) return {};
  // The size is the worst case: three characters take up to six bytes in a double-byte page, three
  // in 1252.
  AnsiString out(text.size() * static_cast<size_t>(ucnv_getMaxCharSize(c)), '\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &error);
  if (error == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n), '\0');
    error = U_ZERO_ERROR;
    n = ucnv_fromUChars(c, out.data(), n, text.data(), static_cast<int32_t>(text.size()), &error);
  }
  if (U_FAILURE(error)) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

WideString AnsiToWide(std::string_view bytes) { return MultiByteToWide(GetACP(), bytes); }

AnsiString WideToAnsi(std::u16string_view text) { return WideToMultiByte(GetACP(), text); }

WideString Utf8ToWide(std::string_view utf8) {
  if (utf8.empty() || !fitsIcu(utf8.size())) return {};
  // UTF-8 never has fewer bytes than UTF-16 has units: three bytes make one unit, four bytes make
  // a surrogate pair.
  WideString out(utf8.size(), u'\0');
  int32_t n = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n, utf8.data(),
                       static_cast<int32_t>(utf8.size()), u'?', nullptr, &error);
  if (U_FAILURE(error)) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  if (text.empty() || !fitsIcu(text.size())) return {};
  // A unit needs at most three UTF-8 bytes; a surrogate pair takes four for its two units.
  std::string out(text.size() * 3, '\0');
  int32_t n = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n, text.data(),
                     static_cast<int32_t>(text.size()), u'?', nullptr, &error);
  if (U_FAILURE(error)) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string BytesToUtf8(unsigned codePage, std::string_view bytes) {
  return WideToUtf8(MultiByteToWide(codePage, bytes));
}

AnsiString Utf8ToBytes(unsigned codePage, std::string_view utf8) {
  return WideToMultiByte(codePage, Utf8ToWide(utf8));
}

namespace {
// The transparent hash lets the cache be searched with a string_view, without building a
// std::string for each hit.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
} // namespace

const AnsiString& GB(const char* utf8Literal) {
  // Keyed by the text, not the pointer: the same bytes always give the same
  // entry, and entries of an unordered_map never move.
  static std::shared_mutex mutex;
  static std::unordered_map<std::string, AnsiString, TextHash, std::equal_to<>> cache;
  // A null pointer is treated as the empty literal.
  std::string_view key = utf8Literal ? std::string_view(utf8Literal) : std::string_view();
  {
    std::shared_lock lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  // Converted with no lock held, so readers are not kept waiting. Two threads may do the same
  // conversion at once.
  AnsiString bytes = Utf8ToBytes(CP_GBK, key);
  std::unique_lock lock(mutex);
  // If another thread stored the text meanwhile, its entry is kept and these bytes are dropped, so
  // references already given out stay good.
  return cache.try_emplace(std::string(key), std::move(bytes)).first->second;
}

} // namespace kq
