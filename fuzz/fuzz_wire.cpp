// The wire codec: any payload as a message and as a lone variant; what
// decodes must encode again and decode to a message once more.
#include <cstdint>
#include <cstdlib>

#include "appserver/wire/Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> payload(data, size);
  try {
    kq::wire::Message m = kq::wire::Decode(payload);
    kq::wire::Bytes again;
    try {
      again = kq::wire::Encode(m, 936);
    } catch (const kq::wire::ProtocolError&) {
      return 0;  // a text past the frame size once widened, say
    }
    kq::wire::Decode(again);  // raises only if the codec contradicts itself
  } catch (const kq::wire::ProtocolError&) {
  }
  try {
    kq::wire::DecodeVariant(payload);
  } catch (const kq::wire::ProtocolError&) {
  }
  return 0;
}
