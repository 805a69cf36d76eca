// Quolant.so: the web-service call over libcurl.
#include "platform/outside/Quolant.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/CodePage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"

// Posts an XML request over HTTP and leaves the converted answer in a file. QuolantFx is the C
// boundary: it checks its arguments, runs call and turns whatever is thrown into a 0 and a reason
// text. call sends the request and gathers the body in a ReplyBody through collect. Only a 2xx
// reply goes on to replyCharset, toAnsi and writeReply, in that order, so an earlier failure
// leaves an existing reply file as it was. The state shared between calls is libcurl's global
// initialisation.
#define QUOLANT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr long kConnectSeconds = 15;
// Covers the whole transfer, connecting included: a connection made after 15 seconds leaves at
// most 105 for the rest.
constexpr long kTotalSeconds = 120;
constexpr size_t kMaxReplyBytes = 32u * 1024u * 1024u;
// Loopback never goes through a proxy.
constexpr const char* kNoProxy = "localhost,127.0.0.1,::1";

// Thrown by the helpers below and caught in QuolantFx, where reason becomes the errorText. It does
// not derive from std::exception, so it needs its own catch clause.
struct Failure {
  std::string reason;
};

struct CurlCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct HeaderListCloser {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct ReplyBody {
  std::string bytes;
  // Set by collect so that call can tell the size limit from other write errors.
  bool tooLarge = false;
};

// libcurl's write callback, run for each piece of the body; user is the ReplyBody set as
// CURLOPT_WRITEDATA. Returning a count other than n makes curl_easy_perform fail. A body of
// exactly kMaxReplyBytes still passes; one byte more does not.
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<ReplyBody*>(user);
  const size_t n = size * count;
  if (body->bytes.size() + n > kMaxReplyBytes) {
    body->tooLarge = true;
    return 0;  // aborts the transfer
  }
  body->bytes.append(data, n);
  return n;
}

// How the reply body is encoded.
struct Charset {
  enum Kind { Utf8, Utf16LE, Utf16BE, CodePage } kind = Utf8;
  // Read only when kind is CodePage.
  unsigned codePage = 0;
};

std::optional<Charset> charsetNamed(std::string_view name) {
  const std::string n = kq::LowerCase(kq::Trim(name));
  if (n == "utf-8" || n == "utf8") return Charset{};
  if (n == "utf-16le") return Charset{Charset::Utf16LE};
  if (n == "utf-16be") return Charset{Charset::Utf16BE};
  for (const char* gb : {"gb2312", "gbk", "gb18030", "cp936", "ms936", "windows-936", "x-gbk",
                         "euc-cn", "csgb2312"})
    if (n == gb) return Charset{Charset::CodePage, kq::CP_GBK};
  for (const char* big5 : {"big5", "big-5", "cp950", "windows-950", "x-big5"})
    if (n == big5) return Charset{Charset::CodePage, kq::CP_BIG5};
  for (const char* latin : {"windows-1252", "cp1252", "iso-8859-1", "latin1", "us-ascii", "ascii"})
    if (n == latin) return Charset{Charset::CodePage, kq::CP_LATIN1};
  // The caller turns this into a failure, so text under an unknown label is not decoded by
  // guesswork.
  return std::nullopt;
}

// The value of a name="value", name='value' or name=value pair (a
// Content-Type parameter or an XML declaration's pseudo-attribute).
std::string pairValue(std::string_view text, std::string_view name) {
  // Searches run on the lowered copy, but values are cut from the original text, so a label keeps
  // its case for error messages. This relies on LowerCase keeping every byte position.
  const std::string lower = kq::LowerCase(text);
  size_t at = lower.find(name);
  if (at == std::string::npos) return {};
  at = lower.find_first_not_of(" \t", at + name.size());
  if (at == std::string::npos || lower[at] != '=') return {};
  at = lower.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos) return {};
  if (lower[at] == '"' || lower[at] == '\'') {
    // The closing quote must be the same character as the opening one. For text/xml; charset="GBK"
    // the quotes are at 18 and 22, so substr(19, 3) gives GBK.
    const size_t end = lower.find(lower[at], at + 1);
    if (end == std::string::npos) return {};
    return std::string(text.substr(at + 1, end - at - 1));
  }
  const size_t end = lower.find_first_of("; \t", at);
  return std::string(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

// Picks the encoding and sets skip to the number of leading bytes that toAnsi must not see. The
// Content-Type label comes first and, when present, settles the matter: an unsupported one fails
// the call even if the body carries a mark of its own.
Charset replyCharset(const char* contentType, std::string_view body, size_t& skip) {
  skip = 0;
  if (contentType) {
    const std::string label = pairValue(contentType, "charset");
    if (!label.empty()) {
      std::optional<Charset> named = charsetNamed(label);
      if (!named) throw Failure{"the reply's character set " + label + " is not supported"};
      if (named->kind == Charset::Utf8 && body.starts_with("\xEF\xBB\xBF")) skip = 3;
      return *named;
    }
  }
  if (body.starts_with("\xEF\xBB\xBF")) {
    skip = 3;
    return Charset{};
  }
  if (body.starts_with("\xFF\xFE")) {
    skip = 2;
    return Charset{Charset::Utf16LE};
  }
  if (body.starts_with("\xFE\xFF")) {
    skip = 2;
    return Charset{Charset::Utf16BE};
  }
  if (body.starts_with("<?xml")) {
    // The search stops at the end of the declaration, so an "encoding" inside the document itself
    // cannot match. Without a closing "?>" only the first 200 bytes are looked at.
    const size_t end = body.find("?>");
    const std::string label =
        pairValue(body.substr(0, end == std::string_view::npos ? 200 : end), "encoding");
    if (!label.empty()) {
      std::optional<Charset> named = charsetNamed(label);
      if (!named) throw Failure{"the reply's character set " + label + " is not supported"};
      return *named;
    }
  }
  return Charset{};
}

std::string toAnsi(std::string_view body, const Charset& charset) {
  const unsigned acp = kq::GetACP();
  switch (charset.kind) {
  case Charset::Utf8:
    return kq::Utf8ToBytes(acp, body);
  case Charset::CodePage:
    // Bytes already in the ANSI code page are copied unchanged, with no round trip through UTF-16.
    if (charset.codePage == acp) return std::string(body);
    return kq::WideToMultiByte(acp, kq::MultiByteToWide(charset.codePage, body));
  case Charset::Utf16LE:
  case Charset::Utf16BE: {
    std::u16string wide;
    wide.reserve(body.size() / 2);
    // Joins two bytes into one code unit: 2D 4E in little-endian order gives 0x4E2D, as does 4E 2D
    // in big-endian order. The bytes go through unsigned char because a negative char would set
    // the high bits. An odd last byte is left out.
    for (size_t i = 0; i + 1 < body.size(); i += 2) {
      const auto a = static_cast<unsigned char>(body[i]);
      const auto b = static_cast<unsigned char>(body[i + 1]);
      wide.push_back(static_cast<char16_t>(charset.kind == Charset::Utf16LE ? (b << 8) | a
                                                                            : (a << 8) | b));
    }
    return kq::WideToMultiByte(acp, wide);
  }
  }
  return {};
}

void writeReply(const char* replyFile, const std::string& text) {
  const std::string path = kq::ToNativePath(replyFile);
  if (path.empty()) throw Failure{std::string("the reply file ") + replyFile + " cannot be used"};
  // O_NOFOLLOW makes open fail when the last path component is a symbolic link, and O_CLOEXEC
  // keeps the descriptor out of programs the process starts.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    throw Failure{std::string("cannot open the reply file ") + replyFile + ": " + std::strerror(errno)};
  size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than asked, so done advances by what was taken; a signal before
    // any byte was written only repeats the attempt.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      throw Failure{std::string("cannot write the reply file: ") + std::strerror(error)};
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close, so success is claimed only after it.
  if (::close(fd) != 0) throw Failure{std::string("cannot write the reply file: ") + std::strerror(errno)};
}

// The cast matters where char is signed: bytes from 0x80 up, as in Chinese text, would otherwise
// be negative and count as control characters.
bool hasControl(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

void call(const char* url, const char* method, const char* request, const char* replyFile) {
  static std::once_flag once;
  static CURLcode initialised = CURLE_FAILED_INIT;
  // curl_global_init runs once per process even when threads arrive together. A failure code is
  // kept too, so later calls fail without trying again.
  std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (initialised != CURLE_OK) throw Failure{"the HTTP library cannot be initialised"};
  // The method travels in a header line: a line break there would add headers.
  if (hasControl(method)) throw Failure{"the method name holds a control character"};

  std::unique_ptr<CURL, CurlCloser> curl(curl_easy_init());
  if (!curl) throw Failure{"the HTTP library cannot be initialised"};
  CURL* c = curl.get();

  // libcurl does not copy what CURLOPT_POSTFIELDS points to, so body must stay alive and unchanged
  // until curl_easy_perform returns. The same holds for the header list.
  const std::string body = kq::BytesToUtf8(kq::GetACP(), request);
  const std::string action = std::string("SOAPAction: \"") + method + "\"";
  curl_slist* raw = nullptr;
  raw = curl_slist_append(raw, "Content-Type: text/xml; charset=utf-8");
  if (raw) raw = curl_slist_append(raw, action.c_str());
  // No "100 continue" round trip.
  if (raw) raw = curl_slist_append(raw, "Expect:");
  std::unique_ptr<curl_slist, HeaderListCloser> headers(raw);
  if (!headers) throw Failure{"out of memory"};

  ReplyBody reply;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_URL, url);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A 3xx answer is therefore not followed and fails the status check below.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would disturb a host with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, kTotalSeconds);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, kNoProxy);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);

  const CURLcode result = curl_easy_perform(c);
  // Tested before result: the abort in collect also sets an error there, with a less helpful
  // message.
  if (reply.tooLarge) throw Failure{"the reply is larger than the limit"};
  if (result != CURLE_OK)
    throw Failure{errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result))};
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299)
    throw Failure{"the web service answered HTTP status " + std::to_string(status)};
  // The string belongs to the curl handle and must not be freed; it stays null when the reply has
  // no Content-Type.
  const char* contentType = nullptr;
  curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);

  size_t skip = 0;
  const Charset charset = replyCharset(contentType, reply.bytes, skip);
  writeReply(replyFile, toAnsi(std::string_view(reply.bytes).substr(skip), charset));
}

void setError(char* errorText, size_t errorSize, const std::string& reason) {
  if (!errorText || errorSize == 0) return;
  // Leaves room for the terminator: a 10-byte reason in an 8-byte buffer keeps 7 bytes and puts
  // the NUL at index 7.
  const size_t n = reason.size() < errorSize ? reason.size() : errorSize - 1;
  std::memcpy(errorText, reason.data(), n);
  errorText[n] = '\0';
}

} // namespace

QUOLANT_EXPORT int QuolantFx(const char* url, const char* method, const char* request,
                             const char* replyFile, char* errorText, size_t errorSize) {
  // No exception may cross the C interface, so the last clause also takes types that are neither
  // Failure nor std::exception.
  try {
    if (!url || !method || !request || !replyFile) throw Failure{"an argument is missing"};
    call(url, method, request, replyFile);
    return 1;
  } catch (const Failure& f) {
    setError(errorText, errorSize, f.reason);
  } catch (const std::exception& e) {
    setError(errorText, errorSize, e.what());
  } catch (...) {
    setError(errorText, errorSize, "the web-service call failed");
  }
  return 0;
}

// Callers find the function by name, where the compiler cannot compare types; this stops the build
// if the signature and the header's typedef drift apart.
static_assert(std::is_same_v<decltype(&QuolantFx), QuolantFxFn>);
