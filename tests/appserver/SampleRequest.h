#pragma once
// Job requests shaped as the options forms build them, for the server's
// tests and benchmark. Texts are given as database-code-page bytes and
// widened as code page 936, as the form widens a request before sending.
#include <string>

#include "platform/base/Variant.h"

namespace kq::test {

struct SampleRequest {
  std::string program = "QOPR52";
  std::string company = "01";
  std::string user = "796";
  std::string database = "DEMO";
  int envCount = 14;                 // 12 (generation options) or 14 (report level)
  int options = 3;
  Variant element12 = Variant(u"");  // the notify list, or the older build's alarm mode
  std::string captionBytes = "\xD6\xC6\xB1\xED\xC8\xD5\xC6\xDA";  // 制表日期 in 936
  bool numbersAsTexts = false;       // as a form converted for a Big5 database sends them
  bool periodic = false;
};

// A 936-widened OLE string of the bytes.
Variant Widened(const std::string& bytes);
Variant BuildRequest(const SampleRequest& r);

} // namespace kq::test
