// The form-description parser: any text as a description.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Exceptions.h"
#include "platform/vcl/FormLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    kq::TFormResource::Parse(kq::fuzz::Text(data, size));
  } catch (const kq::Exception&) {
    // EParserError: what a malformed description must raise.
  }
  return 0;
}
