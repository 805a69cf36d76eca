/*
 * Holds the attributes of fonts, brushes and pens, reports their changes, measures text and
 * converts colours and character sets between identifiers and numbers. A setter compares, stores
 * and then calls Changed, so an OnChange handler reads the new value; Assign writes the fields
 * directly and can thus report once for all of them. Text is measured through one global provider
 * pointer, which TScopedTextMetrics swaps and puts back, so the extents computed for the same font
 * can differ before and after a swap.
 */
#include "platform/vcl/Graphics.h"

#include <array>
#include <cstdlib>

#include "platform/base/CodePage.h"

namespace kq {

namespace {

// On an unknown identifier value keeps what it had; the caller must look at the result before
// using it.
bool ColorIdentToInt(std::string_view ident, long long& value) {
  auto color = IdentToColor(ident);
  if (!color) return false;
  value = *color;
  return true;
}

bool ColorIntToIdent(long long value, std::string& ident) {
  auto name = ColorToIdent(static_cast<TColor>(value));
  if (!name) return false;
  ident = *name;
  return true;
}

struct CharsetIdent {
  TFontCharset charset;
  std::string_view name;
};

constexpr std::array<CharsetIdent, 19> kCharsets = {{
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},
    {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
}};

// Looks through the table from the top and leaves value alone when no name matches.
bool CharsetIdentToInt(std::string_view ident, long long& value) {
  for (const auto& entry : kCharsets)
    if (SameText(entry.name, ident)) {
      value = entry.charset;
      return true;
    }
  return false;
}

// A number without a table entry, such as 5, gives false and leaves ident as it was, so the caller
// has to write the plain number instead.
bool CharsetIntToIdent(long long value, std::string& ident) {
  for (const auto& entry : kCharsets)
    if (entry.charset == value) {
      ident = entry.name;
      return true;
    }
  return false;
}

const TTypeInfo* TypeInfoFontName() {
  static const TTypeInfo info{tkString, "TFontName", {}, nullptr, nullptr, nullptr, {}};
  return &info;
}

const TFixedCellMetrics kFixedCellMetrics;
// Starts at the fixed metrics, so text can be measured before any provider is installed;
// TScopedTextMetrics is what changes it.
const TTextMetrics* gTextMetrics = &kFixedCellMetrics;

} // namespace

// The record is built on the first call and has the same address on later ones; the two converters
// in it let a colour be read and written by name.
const TTypeInfo* TypeInfoColor() {
  static const TTypeInfo info{tkInteger, "TColor", {}, nullptr, nullptr, nullptr,
                              {&ColorIdentToInt, &ColorIntToIdent}};
  return &info;
}

const TTypeInfo* TypeInfoFontCharset() {
  static const TTypeInfo info{tkInteger, "TFontCharset", {}, nullptr, nullptr, nullptr,
                              {&CharsetIdentToInt, &CharsetIntToIdent}};
  return &info;
}

unsigned CharsetToCodePage(TFontCharset charset) {
  switch (charset) {
    case GB2312_CHARSET: return CP_GBK;
    case CHINESEBIG5_CHARSET: return CP_BIG5;
    default: return GetACP();
  }
}

// Half the divisor is added to the absolute product before dividing, and the sign is put back
// last, which makes rounding symmetric. MulDiv(-11, 72, 96): 792 + 48 = 840, 840 / 96 = 8, result
// -8. The product is taken in 64 bits because two ints can overflow 32.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long product = static_cast<long long>(a) * b;
  // Widening before taking the absolute value matters for the lowest int, whose positive
  // counterpart does not fit in an int.
  long long half = std::llabs(static_cast<long long>(c)) / 2;
  bool negative = (product < 0) != (c < 0);
  long long q = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(negative ? -q : q);
}

KQ_IMPLEMENT_ENUM_TYPE(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
KQ_IMPLEMENT_SET_TYPE(TFontStyles)
KQ_IMPLEMENT_ENUM_TYPE(TFontPitch, "fpDefault", "fpVariable", "fpFixed")
KQ_IMPLEMENT_ENUM_TYPE(TBrushStyle, "bsSolid", "bsClear")
KQ_IMPLEMENT_ENUM_TYPE(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot",
                       "psClear", "psInsideFrame")
KQ_IMPLEMENT_ENUM_TYPE(TPenMode, "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy",
                       "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge",
                       "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor")

std::uint32_t ApplyPenMode(TPenMode mode, std::uint32_t p, std::uint32_t d) {
  // The R2_ code of each mode; (code - 1) is the truth table indexed by
  // pen bit * 2 + destination bit.
  static constexpr std::array<unsigned, 16> kR2 = {1,  16, 11, 6, 13, 4, 14, 5,
                                                   12, 3,  15, 2, 9,  8, 7,  10};
  // pmCopy gives code 13, so table is 12, binary 1100: bits 2 and 3 are set, the two indexes with
  // pen bit 1, and the result equals p. pmXor gives 7 - 1 = 6, binary 0110, set where the pen and
  // destination bits differ. The array must keep the order of TPenMode.
  const unsigned table = kR2[static_cast<size_t>(mode)] - 1;
  std::uint32_t result = 0;
  for (unsigned bit = 0; bit < 32; ++bit) {
    unsigned index = ((p >> bit) & 1u) * 2 + ((d >> bit) & 1u);
    result |= static_cast<std::uint32_t>((table >> index) & 1u) << bit;
  }
  return result;
}

// ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TGraphicsObject)

TGraphicsObject::TGraphicsObject() = default;
TGraphicsObject::~TGraphicsObject() = default;

// Runs synchronously inside the setter. Being virtual, it lets a derived class react as well, but
// an override must call this one or OnChange stays silent.
void TGraphicsObject::Changed() { OnChange(this); }

// ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TFont, [](TClassBuilder<TFont>& c) {
  c.Property("Charset", &TFont::Charset, &TFont::SetCharset, TypeInfoFontCharset());
  c.Property("Color", &TFont::Color, &TFont::SetColor, TypeInfoColor());
  c.Property("Height", &TFont::Height, &TFont::SetHeight);
  c.Property("Name", &TFont::Name, &TFont::SetName, TypeInfoFontName());
  c.Property("Pitch", &TFont::Pitch, &TFont::SetPitch);
  c.Property("Size", &TFont::Size, &TFont::SetSize);
  c.Property("Style", &TFont::Style, &TFont::SetStyle);
})

TFont::TFont()
    : name_("MS Sans Serif"),
      height_(-11),
      color_(clWindowText),
      charset_(DEFAULT_CHARSET),
      pitch_(fpDefault) {}

TFont::~TFont() = default;

// Also returns without a notification when the name is empty, so the previous name stays in force.
void TFont::SetName(const AnsiString& value) {
  if (value.empty() || value == name_) return;
  name_ = value;
  Changed();
}

void TFont::SetHeight(int value) {
  if (value == height_) return;
  height_ = value;
  Changed();
}

// Several heights can share one size: -11 gives 8.25 and -10 gives 7.5, and both are reported as
// 8. Reading Size and setting it again can therefore change Height, here from -10 to -11.
int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch); }

// Goes through SetHeight, which supplies the comparison and the single notification. Size 8 gives
// 768 / 72 = 10.67, rounded to 11 and stored as -11; a positive size always becomes a negative
// height.
void TFont::SetSize(int value) { SetHeight(-MulDiv(value, ScreenPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Changed();
}

void TFont::SetCharset(TFontCharset value) {
  if (value == charset_) return;
  charset_ = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == pitch_) return;
  pitch_ = value;
  Changed();
}

// A source that is not a TFont, null included, is left to the inherited method. OnChange is not
// among the copied values, so each font keeps its own listener.
void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (f == this) return;
    bool same = name_ == f->name_ && height_ == f->height_ && style_ == f->style_ &&
                color_ == f->color_ && charset_ == f->charset_ && pitch_ == f->pitch_;
    // Equal fonts stop here, which keeps listeners from redrawing for nothing.
    if (same) return;
    name_ = f->name_;
    height_ = f->height_;
    style_ = f->style_;
    color_ = f->color_;
    charset_ = f->charset_;
    pitch_ = f->pitch_;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TBrush, [](TClassBuilder<TBrush>& c) {
  c.Property("Color", &TBrush::Color, &TBrush::SetColor, TypeInfoColor());
  c.Property("Style", &TBrush::Style, &TBrush::SetStyle);
})

TBrush::TBrush() : color_(clWhite), style_(bsSolid) {}
TBrush::~TBrush() = default;

// The same colour on a clear brush is still a change, because the style turns solid. To get a
// clear brush of a given colour, set the colour first and the style second.
void TBrush::SetColor(TColor value) {
  if (value == color_ && style_ == bsSolid) return;
  color_ = value;
  style_ = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    if (b == this || (color_ == b->color_ && style_ == b->style_)) return;
    // The fields are copied directly because SetColor would turn a clear source brush into a solid
    // copy, and two setters would notify twice.
    color_ = b->color_;
    style_ = b->style_;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TPen, [](TClassBuilder<TPen>& c) {
  c.Property("Color", &TPen::Color, &TPen::SetColor, TypeInfoColor());
  c.Property("Mode", &TPen::Mode, &TPen::SetMode);
  c.Property("Style", &TPen::Style, &TPen::SetStyle);
  c.Property("Width", &TPen::Width, &TPen::SetWidth);
})

TPen::TPen() : color_(clBlack), width_(1), style_(psSolid), mode_(pmCopy) {}
TPen::~TPen() = default;

void TPen::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Changed();
}

void TPen::SetWidth(int value) {
  // Raised before the comparison, so setting 0 on a pen of width 1 counts as no change.
  if (value < 1) value = 1;
  if (value == width_) return;
  width_ = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (value == mode_) return;
  mode_ = value;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    if (p == this ||
        (color_ == p->color_ && width_ == p->width_ && style_ == p->style_ && mode_ == p->mode_))
      return;
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------

TTextMetrics::~TTextMetrics() = default;
TFixedCellMetrics::~TFixedCellMetrics() = default;

// With Height -11 the line is 11 high and a single byte 6 wide, so one Latin letter followed by
// one double-byte character measures 6 + 11 = 17.
TSize TFixedCellMetrics::TextExtent(const TFont& font, std::string_view text) const {
  const int h = std::abs(font.Height());
  const unsigned codePage = CharsetToCodePage(font.Charset());
  int width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lead byte that ends the text has no partner and is measured as a single byte; the first
    // test also keeps the pair from reaching past the end. The cast is needed because bytes from
    // 128 up are negative where char is signed.
    if (i + 1 < text.size() && IsLeadByte(codePage, static_cast<unsigned char>(text[i]))) {
      width += h;
      ++i;
    } else {
      width += (h + 1) / 2;
    }
  }
  return {width, h};
}

const TTextMetrics& TextMetrics() { return *gTextMetrics; }

// Remembers the provider it displaces, so nested objects form a chain through previous_. They must
// be destroyed in reverse order of creation, as locals are, or a pointer to a provider already
// replaced comes back.
TScopedTextMetrics::TScopedTextMetrics(const TTextMetrics& provider) : previous_(gTextMetrics) {
  gTextMetrics = &provider;
}

TScopedTextMetrics::~TScopedTextMetrics() { gTextMetrics = previous_; }

} // namespace kq
