// Format and FormatDateTime: a format text, then arguments of every kind
// the input chooses, and a date from its bytes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = kq::fuzz::Text(data, size);
  const std::string format(kq::fuzz::Take(rest));
  std::vector<kq::FormatArg> args;
  // Each further part is one argument; its first byte says which kind.
  while (!rest.empty() && args.size() < 16) {
    std::string_view part = kq::fuzz::Take(rest);
    if (part.empty()) continue;
    std::string_view body = part.substr(1);
    std::int64_t n = 0;
    std::memcpy(&n, body.data(), std::min(body.size(), sizeof n));
    switch (static_cast<unsigned char>(part[0]) % 4) {
      case 0: args.emplace_back(static_cast<int>(n)); break;
      case 1: args.emplace_back(static_cast<long long>(n)); break;
      case 2: {
        double d = 0;
        std::memcpy(&d, &n, sizeof d);
        args.emplace_back(d);
        break;
      }
      default: args.emplace_back(body); break;
    }
  }
  try {
    kq::Format(format, args);
  } catch (const kq::Exception&) {
  }
  double date = 0;
  if (!args.empty() && args.back().kind() == kq::FormatArg::Kind::Double) date = args.back().floating();
  try {
    kq::FormatDateTime(format, date);
  } catch (const kq::Exception&) {
  }
  return 0;
}
