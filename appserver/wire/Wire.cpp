/*
 * Converts messages and variants to bytes and back. Encode picks the EncodeBody overload for the
 * message, which appends its fields to a Writer; Decode runs DecodeBody over a Reader, which
 * checks the bytes left before each read. Both sides handle nested arrays by recursion, passing
 * the depth down. The field order in each EncodeBody and its DecodeBody case is the format itself,
 * so the two must change together. The frame header is not part of these payloads and has its own
 * two functions.
 */
#include "appserver/wire/Wire.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/base/CodePage.h"

namespace kq::wire {

ProtocolError::~ProtocolError() = default;

namespace {

// Calls fn with each index of a 1-D or 2-D array, in row order. The loop
// counters are wider than int, so a high bound of INT_MAX ends the loop.
template <typename Fn>
void ForEachIndex(const Variant& array, Fn&& fn) {
  // A 1-D array gets 0..0 as its second range, so the inner loop runs once per element. An empty
  // dimension has a high bound of low - 1 and yields no calls.
  int dims = VarArrayDimCount(array);
  long long low1 = VarArrayLowBound(array, 1), high1 = VarArrayHighBound(array, 1);
  long long low2 = dims == 2 ? VarArrayLowBound(array, 2) : 0, high2 = dims == 2 ? VarArrayHighBound(array, 2) : 0;
  for (long long i = low1; i <= high1; ++i)
    for (long long j = low2; j <= high2; ++j) {
      int at[2] = {static_cast<int>(i), static_cast<int>(j)};
      // The callback sees only as many indexes as the array has dimensions, and ends the whole
      // walk by returning false.
      if (!fn(std::span<const int>(at, static_cast<std::size_t>(dims)))) return;
    }
}

class Writer {
public:
  explicit Writer(unsigned ansiCodePage) : acp_(ansiCodePage) { out_.reserve(kFirstReserve); }

  void U8(std::uint8_t v) { out_.push_back(v); }
  // Low byte first: 0x1234 goes out as 34 12. U32 and U64 build on this, low half first, so they
  // keep the same order.
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
  // The bytes go out unchanged, without the code page conversion that string variants get in
  // Value.
  void Str(const std::string& s) {
    Length(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // The length counts 16-bit units, not bytes: "AB" is written as 2, then four bytes.
  void Wide(const std::u16string& s) {
    Length(s.size());
    std::size_t at = out_.size();
    out_.resize(at + 2 * s.size());
    for (char16_t c : s) {
      out_[at++] = static_cast<std::uint8_t>(c);
      out_[at++] = static_cast<std::uint8_t>(c >> 8);
    }
  }

  // depth counts the arrays around v: at most kMaxDepth array levels.
  void Value(const Variant& v, int depth) {
    TVarType type = v.Type();
    if (v.IsArray()) {
      // The outermost array has depth 0, so 32 nested arrays pass and the 33rd, at depth 32, is
      // refused. A plain value inside the 32nd is still accepted.
      if (depth >= kMaxDepth) throw ProtocolError("arrays nest too deep");
      // Every array is sent as an array of variants, whatever its element type was, and each
      // element carries its own type. Reader accepts no other array tag.
      U16(varArray | varVariant);
      int dims = VarArrayDimCount(v);
      if (dims < 1 || dims > 2) throw ProtocolError("an array must have one or two dimensions");
      U8(static_cast<std::uint8_t>(dims));
      for (int d = 1; d <= dims; ++d) {
        I32(VarArrayLowBound(v, d));
        I32(VarArrayHighBound(v, d));
      }
      // Elements carry no index. Reader's ArrayValue must fill them in this same order, with the
      // last dimension running fastest.
      ForEachIndex(v, [&](std::span<const int> at) {
        Value(v.GetElement(at), depth + 1);
        return true;
      });
      return;
    }
    switch (type) {
      case varEmpty:
      case varNull:
        U16(type);
        return;
      case varSmallint:
        U16(type);
        U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v.AsInteger())));
        return;
      case varInteger:
        U16(type);
        I32(v.AsInteger());
        return;
      case varSingle:
        U16(type);
        U32(std::bit_cast<std::uint32_t>(static_cast<float>(v.AsDouble())));
        return;
      case varDouble:
        U16(type);
        F64(v.AsDouble());
        return;
      case varCurrency:
        U16(type);
        // The amount travels as a 64-bit integer, which Reader passes to VarFromCurrencyScaled; it
        // never goes through a double.
        U64(static_cast<std::uint64_t>(v.AsCurrency()));
        return;
      case varDate:
        U16(type);
        F64(v.AsDateTime());
        return;
      case varOleStr:
        U16(type);
        Wide(v.AsWideString());
        return;
      case varString:
        // The tag changes with the text: an 8-bit string arrives as varOleStr, so the receiver
        // needs no knowledge of the sender's code page.
        U16(varOleStr);
        Wide(MultiByteToWide(acp_, v.AsAnsiString()));
        return;
      case varBoolean:
        U16(type);
        U8(v.AsBoolean() ? 1 : 0);
        return;
      case varByte:
        U16(type);
        U8(static_cast<std::uint8_t>(v.AsInteger()));
        return;
      case varInt64:
        U16(type);
        U64(static_cast<std::uint64_t>(v.AsInt64()));
        return;
      case varDispatch:
        throw ProtocolError("an automation object cannot cross the wire");
      default:
        throw ProtocolError("a variant of type " + std::to_string(type) + " cannot cross the wire");
    }
  }

  // Moves the buffer out, so this is the last call on a Writer.
  Bytes Take() { return std::move(out_); }

private:
  void Length(std::size_t n) {
    // Refuses before the text is copied, and keeps the cast to 32 bits from cutting the length. It
    // limits one text; Encode checks the whole message.
    if (n > kMaxFrameBytes) throw ProtocolError("a text is too long for a frame");
    U32(static_cast<std::uint32_t>(n));
  }
  static constexpr std::size_t kFirstReserve = 1024;  // most messages fit
  unsigned acp_;
  Bytes out_;
};

// Walks a view of the caller's bytes, which must outlive it. pos_ never passes the end, because
// each read checks the length first and only then advances.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  std::uint8_t U8() {
    Need(1);
    return in_[pos_++];
  }
  std::uint16_t U16() {
    Need(2);
    std::uint16_t v = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    // Two statements fix the order of the reads; within one expression the compiler could take the
    // high half first.
    std::uint32_t lo = U16();
    std::uint32_t hi = U16();
    return lo | (hi << 16);
  }
  std::uint64_t U64() {
    std::uint64_t lo = U32();
    std::uint64_t hi = U32();
    return lo | (hi << 32);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  double F64() { return std::bit_cast<double>(U64()); }
  std::string Str() {
    std::size_t n = U32();
    // Comes before the string is built, so a huge announced length allocates nothing.
    Need(n);
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  std::u16string Wide() {
    std::size_t n = U32();
    // Dividing what is left avoids doubling n, which could overflow a 32-bit size. With 7 bytes
    // left, at most 3 units are accepted.
    if (n > Left() / 2) throw ProtocolError("a text runs past the end of the frame");
    std::u16string s(n, u'\0');
    const std::uint8_t* p = in_.data() + pos_;
    for (auto& c : s) {
      c = static_cast<char16_t>(p[0] | (p[1] << 8));
      p += 2;
    }
    pos_ += 2 * n;
    return s;
  }

  Variant Value(int depth) {
    // One budget covers the whole message: each argument, each array and each element takes one,
    // at every nesting level.
    if (budget_ == 0) throw ProtocolError("too many values in one message");
    --budget_;
    TVarType type = U16();
    switch (type) {
      case varEmpty:
        return Variant();
      case varNull:
        return Null();
      case varSmallint:
        return Variant(static_cast<short>(static_cast<std::int16_t>(U16())));
      case varInteger:
        return Variant(static_cast<int>(I32()));
      case varSingle:
        return Variant(std::bit_cast<float>(U32()));
      case varDouble:
        return Variant(F64());
      case varCurrency:
        return VarFromCurrencyScaled(static_cast<long long>(U64()));
      case varDate:
        return VarFromDateTime(F64());
      case varOleStr:
        return Variant(Wide());
      case varBoolean: {
        std::uint8_t b = U8();
        if (b > 1) throw ProtocolError("a Boolean must be 0 or 1");
        return Variant(b == 1);
      }
      case varByte:
        return Variant(static_cast<unsigned char>(U8()));
      case varInt64:
        return Variant(static_cast<long long>(U64()));
      case varArray | varVariant:
        return ArrayValue(depth);
      default:
        throw ProtocolError("unknown variant type " + std::to_string(type));
    }
  }

  bool AtEnd() const { return pos_ == in_.size(); }

private:
  Variant ArrayValue(int depth) {
    if (depth >= kMaxDepth) throw ProtocolError("arrays nest too deep");
    int dims = U8();
    if (dims < 1 || dims > 2) throw ProtocolError("an array must have one or two dimensions");
    int bounds[4] = {0, 0, 0, 0};
    // An absent second dimension counts as 1, so the product and the loops below also serve 1-D
    // arrays.
    long long counts[2] = {1, 1};
    for (int d = 0; d < dims; ++d) {
      bounds[2 * d] = I32();
      bounds[2 * d + 1] = I32();
      // Widened before subtracting, since the full int range holds 2^32 values. Bounds 1..3 give
      // 3, 1..0 give an empty array, and 1..-1 gives -1 and is refused.
      long long n = static_cast<long long>(bounds[2 * d + 1]) - bounds[2 * d] + 1;
      if (n < 0) throw ProtocolError("an array's high bound is below its low bound - 1");
      // No message holds more values than this, whatever the other dimension says.
      if (n > static_cast<long long>(kMaxElements)) throw ProtocolError("an array declares too many elements");
      counts[d] = n;
    }
    // Both factors are at most kMaxElements (2^20): the product fits.
    long long count = counts[0] * counts[1];
    // Every element takes at least its two type bytes.
    if (count > static_cast<long long>(Left() / 2)) throw ProtocolError("an array runs past the end of the frame");
    // This and the test above come before VarArrayCreate, so the declared bounds cannot cause an
    // allocation larger than the input supports. The budget is not reduced here; each element's
    // Value call does that.
    if (static_cast<std::size_t>(count) > budget_) throw ProtocolError("too many values in one message");
    Variant array = VarArrayCreate(std::span<const int>(bounds, static_cast<std::size_t>(2 * dims)));
    if (count == 0) return array;
    for (long long i = 0; i < counts[0]; ++i)
      for (long long j = 0; j < counts[1]; ++j) {
        // Offsets below the element count: low + offset stays within the bounds.
        int first = static_cast<int>(bounds[0] + i);
        if (dims == 1) {
          array.PutElement({first}, Value(depth + 1));
        } else {
          array.PutElement({first, static_cast<int>(bounds[2] + j)}, Value(depth + 1));
        }
      }
    return array;
  }

  std::size_t Left() const { return in_.size() - pos_; }
  // Compares n with the bytes left instead of adding it to pos_, where a large n could wrap round.
  void Need(std::size_t n) const {
    if (n > Left()) throw ProtocolError("the message ends early");
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  std::size_t budget_ = kMaxElements;
};

void EncodeBody(Writer& w, const Hello& m) {
  w.U8(static_cast<std::uint8_t>(MessageType::Hello));
  w.U16(m.version);
  w.Str(m.serverName);
  w.Str(m.token);
  w.U32(m.clientCodePage);
}
void EncodeBody(Writer& w, const HelloOk& m) {
  w.U8(static_cast<std::uint8_t>(MessageType::HelloOk));
  w.Str(m.sessionUser);
}
void EncodeBody(Writer& w, const Call& m) {
  // The count is written in 16 bits; without this test 65536 arguments would go out as 0.
  if (m.args.size() > std::numeric_limits<std::uint16_t>::max()) throw ProtocolError("too many arguments");
  w.U8(static_cast<std::uint8_t>(MessageType::Call));
  w.U32(m.id);
  w.Str(m.name);
  w.U8(static_cast<std::uint8_t>(m.kind));
  w.U16(static_cast<std::uint16_t>(m.args.size()));
  for (const auto& a : m.args) {
    w.U8(a.byRef ? 1 : 0);
    w.Value(a.value, 0);
  }
}
void EncodeBody(Writer& w, const Result& m) {
  if (m.byRef.size() > std::numeric_limits<std::uint16_t>::max()) throw ProtocolError("too many arguments");
  w.U8(static_cast<std::uint8_t>(MessageType::Result));
  w.U32(m.id);
  w.Value(m.value, 0);
  w.U16(static_cast<std::uint16_t>(m.byRef.size()));
  for (const auto& b : m.byRef) {
    w.U16(b.index);
    w.Value(b.value, 0);
  }
}
void EncodeBody(Writer& w, const Fault& m) {
  w.U8(static_cast<std::uint8_t>(MessageType::Fault));
  w.U32(m.id);
  w.Str(m.className);
  w.Str(m.message);
  w.I32(m.errorCode);
}
void EncodeBody(Writer& w, const Error& m) {
  w.U8(static_cast<std::uint8_t>(MessageType::Error));
  w.Str(m.message);
}
void EncodeBody(Writer& w, const Bye&) { w.U8(static_cast<std::uint8_t>(MessageType::Bye)); }

// Fields are read in separate statements, in the order EncodeBody wrote them. Bytes after the last
// field are left for Decode to detect.
Message DecodeBody(Reader& r) {
  switch (static_cast<MessageType>(r.U8())) {
    case MessageType::Hello: {
      Hello m;
      m.version = r.U16();
      m.serverName = r.Str();
      m.token = r.Str();
      m.clientCodePage = r.U32();
      return m;
    }
    case MessageType::HelloOk:
      return HelloOk{r.Str()};
    case MessageType::Call: {
      Call m;
      m.id = r.U32();
      m.name = r.Str();
      std::uint8_t kind = r.U8();
      // The cast below would accept any number, so only the three CallKind values get through; 3
      // is refused, for instance.
      if (kind != 1 && kind != 2 && kind != 4) throw ProtocolError("unknown call kind");
      m.kind = static_cast<CallKind>(kind);
      std::size_t argc = r.U16();
      // Nothing is reserved from argc. The list grows as arguments are really read, and a count
      // beyond the data ends in an exception.
      for (std::size_t i = 0; i < argc; ++i) {
        std::uint8_t flags = r.U8();
        if (flags > 1) throw ProtocolError("unknown argument flags");
        Variant v = r.Value(0);
        m.args.push_back({std::move(v), flags == 1});
      }
      return m;
    }
    case MessageType::Result: {
      Result m;
      m.id = r.U32();
      m.value = r.Value(0);
      std::size_t n = r.U16();
      for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t index = r.U16();
        Variant v = r.Value(0);
        m.byRef.push_back({index, std::move(v)});
      }
      return m;
    }
    case MessageType::Fault: {
      Fault m;
      m.id = r.U32();
      m.className = r.Str();
      m.message = r.Str();
      m.errorCode = r.I32();
      return m;
    }
    case MessageType::Error:
      return Error{r.Str()};
    case MessageType::Bye:
      return Bye{};
  }
  // Reached when the type byte matches no enumerator, as the cast in the switch checks nothing.
  throw ProtocolError("unknown message type");
}

} // namespace

Bytes Encode(const Message& message, unsigned ansiCodePage) {
  Writer w(ansiCodePage);
  std::visit([&w](const auto& m) { EncodeBody(w, m); }, message);
  Bytes out = w.Take();
  // Many texts or values that are each within limits can still add up to more than a frame, so the
  // total is checked once it is built.
  if (out.size() > kMaxFrameBytes) throw ProtocolError("the message is larger than a frame may be");
  return out;
}

namespace {
// Whatever the values underneath raise (a Variant error, say) reaches the
// caller as the protocol error it handles.
template <typename Fn>
auto AsProtocolError(Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const ProtocolError&) {
    // Must stay ahead of the Exception handler: ProtocolError derives from it and would otherwise
    // be wrapped again with the "malformed value" prefix.
    throw;
  } catch (const Exception& e) {
    throw ProtocolError(std::string("a malformed value: ") + e.what());
  }
}
} // namespace

Message Decode(std::span<const std::uint8_t> payload) {
  if (payload.size() > kMaxFrameBytes) throw ProtocolError("the frame is too large");
  return AsProtocolError([&] {
    Reader r(payload);
    Message m = DecodeBody(r);
    // A payload must be used up exactly, so a valid message followed by one more byte is refused.
    if (!r.AtEnd()) throw ProtocolError("bytes after the end of the message");
    return m;
  });
}

// The depth and text limits of Writer apply, but the total is not held to the frame size as in
// Encode.
Bytes EncodeVariant(const Variant& value, unsigned ansiCodePage) {
  Writer w(ansiCodePage);
  w.Value(value, 0);
  return w.Take();
}

Variant DecodeVariant(std::span<const std::uint8_t> bytes) {
  return AsProtocolError([&] {
    Reader r(bytes);
    Variant v = r.Value(0);
    if (!r.AtEnd()) throw ProtocolError("bytes after the end of the value");
    return v;
  });
}

// out must have room for four bytes, and the size must fit in 32 bits. The high byte goes first:
// 258 becomes 00 00 01 02.
void PutFrameHeader(std::uint8_t* out, std::size_t payloadSize) {
  auto n = static_cast<std::uint32_t>(payloadSize);
  out[0] = static_cast<std::uint8_t>(n >> 24);
  out[1] = static_cast<std::uint8_t>(n >> 16);
  out[2] = static_cast<std::uint8_t>(n >> 8);
  out[3] = static_cast<std::uint8_t>(n);
}

std::size_t ReadFrameHeader(const std::uint8_t* in) {
  // Each byte is widened before the shift; as an int, a first byte of 128 or more would reach the
  // sign bit. The result is not compared with any limit here.
  return (static_cast<std::size_t>(in[0]) << 24) | (static_cast<std::size_t>(in[1]) << 16) |
         (static_cast<std::size_t>(in[2]) << 8) | static_cast<std::size_t>(in[3]);
}

// The result is exact up to stopAbove; anything deeper is reported as stopAbove + 1. With
// stopAbove 1, an array inside an array gives 2, however deep the inner one goes. This also bounds
// the recursion.
int NestingDepth(const Variant& value, int stopAbove) {
  if (!value.IsArray()) return 0;
  if (stopAbove <= 0) return 1;
  int deepest = 0;
  auto visit = [&](const Variant& e) {
    int d = NestingDepth(e, stopAbove - 1);
    if (d > deepest) deepest = d;
  };
  int dims = VarArrayDimCount(value);
  // An array with more dimensions counts as one level and its elements are not visited; Writer
  // refuses such an array anyway.
  if (dims == 1 || dims == 2)
    ForEachIndex(value, [&](std::span<const int> at) {
      visit(value.GetElement(at));
      // Once an element reaches the cap, the others cannot change the answer.
      return deepest < stopAbove;
    });
  return 1 + deepest;
}

} // namespace kq::wire
