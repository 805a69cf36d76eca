/*
 * Formats script calls as single lines and writes each one when it returns. PrintCalls hooks the
 * context's onCall; the hook passes the call to CallLine, which renders the arguments and then the
 * answer or the error. CallValueText does the rendering and calls itself for array elements, so
 * nested arrays come out nested.
 */
#include "CallLog.h"

#include <charconv>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"

namespace kqhost {
namespace {

std::string Quoted(const std::string& bytes) {
  std::string out = "\"";
  // Read as unsigned, since a signed char above 0x7F would be negative and pass for a control
  // character.
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(double value) {
  char buffer[32];
  // Without a format, to_chars gives the shortest text that reads back as the same double,
  // whatever the locale: 0.1 stays 0.1 and 1.0 becomes 1.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

} // namespace

std::string CallValueText(const kq::Variant& v) {
  if (v.IsArray()) {
    int dims = kq::VarArrayDimCount(v);
    std::string out = "[";
    for (int d = 1; d <= dims; ++d)
      out += (d > 1 ? "," : "") + std::to_string(kq::VarArrayLowBound(v, d)) + ".." +
             std::to_string(kq::VarArrayHighBound(v, d));
    out += ":";
    bool first = true;
    auto add = [&](const kq::Variant& e) {
      out += first ? " " : ", ";
      first = false;
      out += CallValueText(e);
    };
    // Elements 5 and "a" in bounds 0..1 give [0..1: 5, "a"]. An empty array runs no loop and shows
    // its bounds only, as [0..-1:]; so does one of three or more dimensions.
    if (dims == 1) {
      for (int i = kq::VarArrayLowBound(v, 1); i <= kq::VarArrayHighBound(v, 1); ++i) add(v[i]);
    } else if (dims == 2) {
      for (int i = kq::VarArrayLowBound(v, 1); i <= kq::VarArrayHighBound(v, 1); ++i)
        for (int j = kq::VarArrayLowBound(v, 2); j <= kq::VarArrayHighBound(v, 2); ++j) add(v.GetElement({i, j}));
    }
    return out + "]";
  }
  switch (v.Type()) {
    case kq::varEmpty: return "Empty";
    case kq::varNull: return "Null";
    case kq::varSmallint:
    case kq::varInteger:
    case kq::varByte:
    case kq::varInt64: return std::to_string(v.AsInt64());
    case kq::varSingle:
    case kq::varDouble: return Number(v.AsDouble());
    case kq::varCurrency: return "Currency(" + v.AsAnsiString() + ")";
    case kq::varDate: return "Date(" + kq::FormatDateTime("yyyy-mm-dd hh:nn:ss", v.AsDateTime()) + ")";
    case kq::varBoolean: return v.AsBoolean() ? "True" : "False";
    case kq::varDispatch: return "Dispatch";
    // Converted to ANSI so that wide and ANSI strings with the same text print alike.
    case kq::varOleStr: return Quoted(kq::WideToAnsi(v.AsWideString()));
    case kq::varString: return Quoted(v.AsAnsiString());
    default: return "?";
  }
}

std::string CallLine(const kq::host::ScriptCall& call) {
  std::string line = "call " + call.member + "(";
  // Arguments that are not an array leave the parentheses empty.
  if (call.arguments.IsArray()) {
    for (int i = kq::VarArrayLowBound(call.arguments, 1); i <= kq::VarArrayHighBound(call.arguments, 1); ++i) {
      if (i > kq::VarArrayLowBound(call.arguments, 1)) line += ", ";
      line += CallValueText(call.arguments[i]);
    }
  }
  line += ")";
  // A non-empty error decides the form of the line; the answer is then left out.
  if (!call.error.empty()) return line + " raised " + Quoted(call.error);
  return line + " -> " + CallValueText(call.answer);
}

void PrintCalls(kq::host::HostContext& context, std::FILE* out) {
  // Only the pointer is captured, so the stream has to stay open while the context can still make
  // calls. Assigning onCall replaces a handler set before.
  context.onCall = [out](const kq::host::ScriptCall& call) {
    std::string line = CallLine(call) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
  };
}

} // namespace kqhost
