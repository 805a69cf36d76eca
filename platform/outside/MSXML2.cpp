// MSXML2.so: the HTTP request object "MSXML2.XMLHTTP" as the web report's
// probe uses it: open(method, address, async) and a synchronous send()
// over libcurl. Only http and https; certificates are checked; no
// redirects are followed. Any answer of the server counts as reached (its
// status is kept); a transport failure raises EOleError with its reason.
// The mapping file names it:
//   [MSXML2.XMLHTTP]
//   Library=MSXML2.so
//   Factory=KqCreateObject
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"
#include "platform/com/Automation.h"

namespace {

constexpr long kConnectSeconds = 10;
constexpr long kTotalSeconds = 30;

struct CurlCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

class XmlHttpRequest final : public kq::AutomationObject {
public:
  XmlHttpRequest() {
    RegisterMethod("open", [this](std::span<kq::VariantArg> a) {
      method_ = std::string(kq::UpperCase(kq::VarToStr(a[0].Value())));
      url_ = kq::BytesToUtf8(kq::GetACP(), std::string(kq::VarToStr(a[1].Value())));
      if (method_ != "GET" && method_ != "HEAD") throw kq::EOleError("XMLHTTP: only GET and HEAD are sent");
      return kq::Variant();
    }, 3);
    RegisterMethod("send", [this](std::span<kq::VariantArg>) {
      Send();
      return kq::Variant();
    }, 0);
    RegisterProperty("status", [this](std::span<kq::VariantArg>) { return kq::Variant(static_cast<int>(status_)); });
  }

private:
  void Send() {
    if (url_.empty()) throw kq::EOleError("XMLHTTP: send before open");
    static std::once_flag once;
    static CURLcode initialised = CURLE_FAILED_INIT;
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initialised != CURLE_OK) throw kq::EOleError("XMLHTTP: the HTTP library cannot be initialised");
    std::unique_ptr<CURL, CurlCloser> curl(curl_easy_init());
    if (!curl) throw kq::EOleError("XMLHTTP: the HTTP library cannot be initialised");
    CURL* c = curl.get();
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kTotalSeconds);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (method_ == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK)
      throw kq::EOleError(std::string("XMLHTTP: ") + (error[0] ? error : curl_easy_strerror(rc)));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status_);
  }

  std::string method_;
  std::string url_;
  long status_ = 0;
};

} // namespace

extern "C" __attribute__((visibility("default"))) kq::IDispatchObject* KqCreateObject(const char* progId) {
  if (!progId || !kq::SameText(progId, "MSXML2.XMLHTTP")) return nullptr;
  return new XmlHttpRequest;
}
