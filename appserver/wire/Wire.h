#pragma once
// The application server's wire format, shared by kqappserver and the
// socket connection. A frame is a 4-byte big-endian payload length and the
// payload; the payload is a message: one type byte and its fields. Every
// number is little-endian except the frame length. docs/appserver.md has
// the byte layout.
//
// Decoding never trusts the input: lengths are checked against the bytes
// left, arrays nest at most kMaxDepth deep and a message holds at most
// kMaxElements values, so a hostile frame costs no more than its size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Variant.h"

namespace kq::wire {

constexpr std::uint16_t kProtocolVersion = 1;
constexpr std::size_t kMaxFrameBytes = 16u * 1024u * 1024u;
// Before the greeting: a Hello holds a ProgID and a secret.
constexpr std::size_t kMaxGreetingBytes = 64u * 1024u;
constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxElements = 1u << 20;
constexpr std::size_t kFrameHeaderBytes = 4;

// A frame or message that does not follow the format.
class ProtocolError : public Exception {
public:
  using Exception::Exception;
  ~ProtocolError() override;
  const char* ClassName() const noexcept override { return "EProtocolError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<ProtocolError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
};

using Bytes = std::vector<std::uint8_t>;

// The automation call kinds, numbered as the platform's dispatch flags.
enum class CallKind : std::uint8_t { Method = 1, PropertyGet = 2, PropertyPut = 4 };

enum class MessageType : std::uint8_t {
  Hello = 1,      // client: opens the session
  HelloOk = 2,    // server: the session is open
  Call = 3,       // client: one late-bound call
  Result = 4,     // server: its answer and the by-reference arguments
  Fault = 5,      // server: the call raised
  Error = 6,      // server: the frame was refused (malformed, too large, out of turn)
  Bye = 7,        // client: ends the session
};

struct Hello {
  std::uint16_t version = kProtocolVersion;
  std::string serverName;        // the ProgID the session serves
  std::string token;             // empty without a token
  std::uint32_t clientCodePage = 0;  // the client's ANSI code page
};
struct HelloOk {
  std::string sessionUser;  // the user a token fixed, else empty
};
struct CallArg {
  Variant value;
  bool byRef = false;
};
struct Call {
  std::uint32_t id = 0;
  std::string name;
  CallKind kind = CallKind::Method;
  std::vector<CallArg> args;
};
struct ByRefValue {
  std::uint16_t index = 0;  // position in the call's arguments
  Variant value;
};
struct Result {
  std::uint32_t id = 0;
  Variant value;
  std::vector<ByRefValue> byRef;
};
struct Fault {
  std::uint32_t id = 0;
  std::string className;
  std::string message;
  std::int32_t errorCode = 0;  // the HRESULT of an EOleSysError, else 0
};
struct Error {
  std::string message;
};
struct Bye {};

using Message = std::variant<Hello, HelloOk, Call, Result, Fault, Error, Bye>;

// The payload of one message (without the frame header). An 8-bit string
// goes out widened with ansiCodePage, as the platform's marshalling does;
// an automation object cannot cross and raises ProtocolError.
Bytes Encode(const Message& message, unsigned ansiCodePage);
// Raises ProtocolError for anything that is not exactly one message.
Message Decode(std::span<const std::uint8_t> payload);

// One variant alone, in the message encoding (the server stores requests so).
Bytes EncodeVariant(const Variant& value, unsigned ansiCodePage);
Variant DecodeVariant(std::span<const std::uint8_t> bytes);

// The 4-byte frame header for a payload of the given size.
void PutFrameHeader(std::uint8_t* out, std::size_t payloadSize);
std::size_t ReadFrameHeader(const std::uint8_t* in);

// Array nesting depth (0 for a plain value), for callers that get variants
// without a frame around them.
int NestingDepth(const Variant& value, int stopAbove = kMaxDepth);

} // namespace kq::wire
