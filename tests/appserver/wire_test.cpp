// The wire codec: every variant kind survives a round trip with its kind
// and bounds, and no malformed payload gets past the decoder.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "appserver/wire/Wire.h"
#include "platform/base/CodePage.h"

namespace kq::wire {
namespace {

// Builds from the inside out: the integer depth is wrapped depth times in an array with bounds 1
// to 2, the inner value first and a string second. Nested(2) is [[2, "x"], "x"], and Nested(0) is
// a plain integer.
Variant Nested(int depth) {
  Variant v = Variant(depth);
  for (int i = 0; i < depth; ++i) {
    Variant outer = VarArrayCreate({1, 2});
    outer.PutElement({1}, v);
    outer.PutElement({2}, Variant(u"x"));
    v = outer;
  }
  return v;
}

// The value is made by a function so that it is built when its test runs, not when the table is
// registered.
struct RoundTrip {
  const char* name;
  std::function<Variant()> make;
};

class WireRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(WireRoundTrip, DecodesToTheSameKindAndValue) {
  Variant v = GetParam().make();
  Variant back = DecodeVariant(EncodeVariant(v, 936));
  // Kind and bounds are compared on their own, so the test does not depend on how strictly ==
  // treats them.
  EXPECT_EQ(back.Type(), v.Type());
  EXPECT_EQ(back, v) << back;
  if (v.IsArray()) {
    // The loop asks the decoded array for each dimension of the original, so the counts have to
    // agree first. Dimensions are numbered from 1.
    ASSERT_EQ(VarArrayDimCount(back), VarArrayDimCount(v));
    for (int d = 1; d <= VarArrayDimCount(v); ++d) {
      EXPECT_EQ(VarArrayLowBound(back, d), VarArrayLowBound(v, d));
      EXPECT_EQ(VarArrayHighBound(back, d), VarArrayHighBound(v, d));
    }
  }
}

// Two rows by three columns, given as low and high pairs. Each element is i * 10 + j, so {0, 1}
// holds 1 and {1, 0} holds 10, and a codec that swapped the dimensions would be noticed.
Variant TwoDim() {
  Variant v = VarArrayCreate({0, 1, 0, 2});
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 2; ++j) v.PutElement({i, j}, Variant(i * 10 + j));
  return v;
}

// The edge cases matter most here. The OleStr value needs its length of 5 because it contains a
// NUL, and it ends in a lone surrogate that a strict Unicode conversion would not keep. An empty
// dimension has a high bound one below its low bound, as in 0 to -1, and its bounds must survive
// although there are no elements.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WireRoundTrip,
    ::testing::Values(
        RoundTrip{"Empty", [] { return Variant(); }}, RoundTrip{"Null", [] { return Null(); }},
        RoundTrip{"Smallint", [] { return Variant(static_cast<short>(-2)); }},
        RoundTrip{"Integer", [] { return Variant(-1); }},
        RoundTrip{"Int64", [] { return Variant(1LL << 40); }},
        RoundTrip{"Single", [] { return Variant(1.5f); }},
        RoundTrip{"Double", [] { return Variant(-0.1); }},
        RoundTrip{"Currency", [] { return VarFromCurrencyScaled(-123456789); }},
        RoundTrip{"Date", [] { return VarFromDateTime(45000.75); }},
        RoundTrip{"OleStr", [] { return Variant(std::u16string(u"\u62a5\u8868\0x\xd800", 5)); }},
        RoundTrip{"True", [] { return Variant(true); }}, RoundTrip{"False", [] { return Variant(false); }},
        RoundTrip{"Byte", [] { return Variant(static_cast<unsigned char>(255)); }},
        RoundTrip{"TwoDim", [] { return TwoDim(); }},
        RoundTrip{"EmptyArray", [] { return VarArrayCreate({0, -1}); }},
        RoundTrip{"EmptyTwoDim", [] { return VarArrayCreate({0, -1, 5, 9}); }},
        RoundTrip{"HighBoundAtIntMax",
                  [] {
                    // A loop that steps its index past the high bound would overflow here; setting
                    // only the last element shows that it is still reached.
                    Variant v = VarArrayCreate({INT_MAX - 1, INT_MAX});
                    v.PutElement({INT_MAX}, Variant(7));
                    return v;
                  }},
        RoundTrip{"LowBoundAtIntMin", [] { return VarArrayCreate({INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX}); }},
        RoundTrip{"NestedFromOne", [] { return Nested(5); }},
        RoundTrip{"DeepestAllowed", [] { return Nested(kMaxDepth); }}),
    [](const auto& p) { return p.param.name; });

// The bytes are Big5 but are widened as code page 936, so the characters in between are the wrong
// ones. What counts is that narrowing with 936 again gives back the same four bytes.
TEST(Wire, AnEightBitStringGoesOutWidenedWithTheSendersCodePage) {
  const std::string big5 = "\xB3\xF8\xAA\xED";  // two Big5 characters
  Variant back = DecodeVariant(EncodeVariant(Variant(big5), 936));
  EXPECT_EQ(back.Type(), varOleStr);
  EXPECT_EQ(back.AsWideString(), MultiByteToWide(936, big5));
  EXPECT_EQ(WideToMultiByte(936, back.AsWideString()), big5);
}

TEST(Wire, ArraysDeeperThanTheLimitDoNotEncode) {
  // One level more than the DeepestAllowed round trip, so the two tests together fix the limit
  // exactly.
  EXPECT_THROW(EncodeVariant(Nested(kMaxDepth + 1), 936), ProtocolError);
}

TEST(Wire, MessagesRoundTrip) {
  Call call;
  call.id = 7;
  call.name = "InsertConTable";
  call.kind = CallKind::PropertyPut;
  // The two arguments differ in their byRef flag, so a flag that was lost or attached to the wrong
  // argument would show.
  call.args = {{VarArrayOf({Variant(u"a"), Variant(1)}), true}, {Variant(2.5), false}};
  // std::get throws if the payload decodes to another message type, so the type is checked along
  // with the fields.
  auto decoded = std::get<Call>(Decode(Encode(call, 936)));
  EXPECT_EQ(decoded.id, 7u);
  EXPECT_EQ(decoded.name, "InsertConTable");
  EXPECT_EQ(decoded.kind, CallKind::PropertyPut);
  ASSERT_EQ(decoded.args.size(), 2u);
  EXPECT_TRUE(decoded.args[0].byRef);
  EXPECT_FALSE(decoded.args[1].byRef);
  EXPECT_EQ(decoded.args[0].value, call.args[0].value);

  Result result{9, Variant(u"000000010001"), {{0, Variant(u"b")}}};
  auto r = std::get<Result>(Decode(Encode(result, 936)));
  EXPECT_EQ(r.id, 9u);
  EXPECT_EQ(r.value, result.value);
  ASSERT_EQ(r.byRef.size(), 1u);
  EXPECT_EQ(r.byRef[0].index, 0);

  // The code page field is 950 while the message is encoded with 936, which shows that the field
  // itself travels and not the encoder's argument.
  Hello hello{kProtocolVersion, "MortekS.dmMortek", "s3cret", 950};
  auto h = std::get<Hello>(Decode(Encode(hello, 936)));
  EXPECT_EQ(h.serverName, "MortekS.dmMortek");
  EXPECT_EQ(h.token, "s3cret");
  EXPECT_EQ(h.clientCodePage, 950u);

  auto f = std::get<Fault>(Decode(Encode(Fault{3, "EOleError", "boom"}, 936)));
  EXPECT_EQ(f.className, "EOleError");
  EXPECT_EQ(f.message, "boom");
}

// Taking ints lets the tables mix numbers and characters such as 'X' without casts; each is cut to
// one byte.
Bytes Raw(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

struct Malformed {
  const char* name;
  std::function<Bytes()> make;
};

class WireMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(WireMalformed, IsRefused) { EXPECT_THROW(Decode(GetParam().make()), ProtocolError); }

// Puts a variant behind a well-formed call, so that only the variant can be at fault. The bytes
// are type 3, id 1, name length 1, 'X', call kind 1, a 16-bit count of one argument, and flags 0.
Bytes CallWithArg(Bytes variant) {
  Bytes out = Raw({3, 1, 0, 0, 0, 1, 0, 0, 0, 'X', 1, 1, 0, 0});
  out.insert(out.end(), variant.begin(), variant.end());
  return out;
}

// Numbers wider than a byte are little-endian. An array variant starts with 0x0C, 0x20, then the
// number of dimensions and a low and high bound for each. MoreElementsThanBytes claims 0 to
// 0x0fffffff, or 268,435,456 elements, with two bytes left, and OleStrOddBytes claims two 16-bit
// units but brings three bytes.
INSTANTIATE_TEST_SUITE_P(
    Payloads, WireMalformed,
    ::testing::Values(
        Malformed{"Nothing", [] { return Bytes{}; }},
        Malformed{"UnknownType", [] { return Raw({99}); }},
        Malformed{"TruncatedHello", [] { return Raw({1, 1, 0, 5, 0, 0, 0, 'a'}); }},
        Malformed{"TrailingBytes", [] { return Raw({7, 0}); }},
        Malformed{"StringLongerThanFrame", [] { return Raw({6, 0xff, 0xff, 0xff, 0x7f, 'a'}); }},
        Malformed{"BadCallKind", [] { return Raw({3, 1, 0, 0, 0, 1, 0, 0, 0, 'X', 3, 0, 0}); }},
        Malformed{"BadArgFlags", [] { return Raw({3, 1, 0, 0, 0, 1, 0, 0, 0, 'X', 1, 1, 0, 2, 0, 0}); }},
        Malformed{"UnknownVarType", [] { return CallWithArg(Raw({0x0D, 0})); }},
        Malformed{"BooleanTwo", [] { return CallWithArg(Raw({0x0B, 0, 2})); }},
        Malformed{"ThreeDimensions", [] { return CallWithArg(Raw({0x0C, 0x20, 3})); }},
        Malformed{"HighBelowLow", [] { return CallWithArg(Raw({0x0C, 0x20, 1, 5, 0, 0, 0, 2, 0, 0, 0})); }},
        Malformed{"MoreElementsThanBytes",
                  [] { return CallWithArg(Raw({0x0C, 0x20, 1, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x0f, 0, 0})); }},
        // Bounds are little-endian 32-bit: 0x80000000 is INT_MIN, 0x7fffffff INT_MAX.
        Malformed{"EmptyDimensionBesideAHugeOne",
                  [] {
                    // The bounds are 0 to -1 and INT_MIN to INT_MAX. The product is 0 elements, so
                    // comparing the total with the remaining bytes would let it pass; the second
                    // dimension's 2^32 elements must be refused by themselves.
                    return CallWithArg(Raw({0x0C, 0x20, 2, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0x80, 0xff,
                                            0xff, 0xff, 0x7f}));
                  }},
        Malformed{"EmptyDimensionBesideALongOne",
                  [] {
                    // Here the second dimension runs from 0 to 0x7ffffffe, which is 2,147,483,647
                    // elements. That still fits an int, so an overflow check alone would not
                    // refuse it.
                    return CallWithArg(
                        Raw({0x0C, 0x20, 2, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0xfe, 0xff, 0xff, 0x7f}));
                  }},
        Malformed{"OneDimensionAllInts",
                  [] { return CallWithArg(Raw({0x0C, 0x20, 1, 0, 0, 0, 0x80, 0xff, 0xff, 0xff, 0x7f})); }},
        Malformed{"OleStrOddBytes", [] { return CallWithArg(Raw({8, 0, 2, 0, 0, 0, 'a', 0, 'b'})); }},
        Malformed{"TooDeep",
                  [] {
                    Bytes v;
                    // The loop runs kMaxDepth + 1 times. Each level is an array with bounds 0 to 0
                    // whose single element is the next level, and the two zero bytes at the end
                    // are the innermost empty variant, so the payload is complete and only its
                    // depth is wrong.
                    for (int i = 0; i <= kMaxDepth; ++i) {
                      Bytes level = Raw({0x0C, 0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0});
                      v.insert(v.end(), level.begin(), level.end());
                    }
                    v.push_back(0);
                    v.push_back(0);
                    return CallWithArg(v);
                  }},
        Malformed{"TooManyValues",
                  [] {
                    // With a low bound of 1, the high bound equals the element count, one more
                    // than allowed.
                    const std::uint32_t n = static_cast<std::uint32_t>(kMaxElements) + 1;
                    Bytes v = Raw({0x0C, 0x20, 1, 1, 0, 0, 0});
                    for (int s = 0; s < 32; s += 8) v.push_back(static_cast<std::uint8_t>(n >> s));
                    // Two zero bytes make one empty variant, so all n elements are really there
                    // and the refusal cannot come from missing bytes.
                    v.resize(v.size() + 2 * n, 0);
                    return CallWithArg(v);
                  }}),
    [](const auto& p) { return p.param.name; });

// The frame header uses the opposite byte order to the payload: 0x01020304 goes out as 1, 2, 3, 4.
TEST(Wire, FrameHeaderIsBigEndian) {
  std::uint8_t h[4];
  PutFrameHeader(h, 0x01020304);
  EXPECT_EQ(h[0], 1);
  EXPECT_EQ(h[3], 4);
  EXPECT_EQ(ReadFrameHeader(h), 0x01020304u);
}

} // namespace
} // namespace kq::wire
