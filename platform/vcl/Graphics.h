#pragma once
// Fonts, brushes and pens, the published types of colours and character
// sets, and the text metrics every layout is computed from.
//
// Text metrics come from one process-wide provider. Headless it is a
// fixed cell metric, so layout numbers are the same on every machine:
// with h = |Font.Height| a line is h high, a single-byte character is
// (h+1)/2 wide and a double-byte character (a lead byte of the font's code
// page and the byte after it) h wide; bold changes nothing. The Qt view
// installs the real font metrics for as long as it runs.
#include <cstdint>
#include <string_view>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Rtti.h"
#include "platform/vcl/Types.h"

namespace kq {

// TColor as a published type: "TColor", read and written as colour
// identifiers or integers.
KQ_API const TTypeInfo* TypeInfoColor();

// Character sets (LOGFONT lfCharSet).
using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset MAC_CHARSET = 77;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset JOHAB_CHARSET = 130;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset VIETNAMESE_CHARSET = 163;
constexpr TFontCharset HEBREW_CHARSET = 177;
constexpr TFontCharset ARABIC_CHARSET = 178;
constexpr TFontCharset BALTIC_CHARSET = 186;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset THAI_CHARSET = 222;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset OEM_CHARSET = 255;

// "TFontCharset": an integer with the identifiers above.
KQ_API const TTypeInfo* TypeInfoFontCharset();
// The code page text of a font is in: 134 -> 936, 136 -> 950, any other
// character set the process ANSI code page.
KQ_API unsigned CharsetToCodePage(TFontCharset charset);

// The fixed resolution of the screen the sizes are computed for.
constexpr int ScreenPixelsPerInch = 96;
// a * b / c rounded half away from zero; -1 when c is 0.
KQ_API int MulDiv(int a, int b, int c);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TFontStyle)
KQ_DECLARE_SET_TYPE(KQ_API, TFontStyles)

enum TFontPitch { fpDefault, fpVariable, fpFixed };
KQ_DECLARE_ENUM_TYPE(KQ_API, TFontPitch)

enum TBrushStyle { bsSolid, bsClear };
KQ_DECLARE_ENUM_TYPE(KQ_API, TBrushStyle)

// Non-solid line styles are drawn solid.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
KQ_DECLARE_ENUM_TYPE(KQ_API, TPenStyle)

// The binary raster operations of a pen (R2_ codes in this order from
// pmBlack = R2_BLACK).
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
KQ_DECLARE_ENUM_TYPE(KQ_API, TPenMode)
// The pen colour p combined with the destination d, bit by bit.
KQ_API std::uint32_t ApplyPenMode(TPenMode mode, std::uint32_t p, std::uint32_t d);

// Brushes, pens and fonts tell OnChange after every change of a value
// (setting the value it already has is no change); Assign tells it once.
class KQ_API TGraphicsObject : public TPersistent {
  KQ_CLASS(TGraphicsObject, TPersistent)
public:
  TGraphicsObject();
  ~TGraphicsObject() override;
  TNotifyEvent OnChange;

protected:
  virtual void Changed();
};

class KQ_API TFont : public TGraphicsObject {
  KQ_CLASS(TFont, TGraphicsObject)
public:
  // "MS Sans Serif", Height -11 (8 points), clWindowText, DEFAULT_CHARSET.
  TFont();
  ~TFont() override;

  const AnsiString& Name() const { return name_; }
  // An empty name is ignored, as the platform ignores it.
  void SetName(const AnsiString& value);
  int Height() const { return height_; }
  void SetHeight(int value);
  // Points at 96 DPI: -MulDiv(Height, 72, 96); setting it sets Height to
  // -MulDiv(Size, 96, 72).
  int Size() const;
  void SetSize(int value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset value);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch value);

  // Another font's name, height, style, colour, charset and pitch.
  void Assign(TPersistent* Source) override;

private:
  AnsiString name_;
  int height_;
  TFontStyles style_;
  TColor color_;
  TFontCharset charset_;
  TFontPitch pitch_;
};

class KQ_API TBrush : public TGraphicsObject {
  KQ_CLASS(TBrush, TGraphicsObject)
public:
  // clWhite, bsSolid.
  TBrush();
  ~TBrush() override;
  TColor Color() const { return color_; }
  // Setting a colour makes a clear brush solid, as the platform does.
  void SetColor(TColor value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle value);
  void Assign(TPersistent* Source) override;

private:
  TColor color_;
  TBrushStyle style_;
};

class KQ_API TPen : public TGraphicsObject {
  KQ_CLASS(TPen, TGraphicsObject)
public:
  // clBlack, width 1, psSolid, pmCopy.
  TPen();
  ~TPen() override;
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  int Width() const { return width_; }
  // Widths below 1 become 1.
  void SetWidth(int value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode value);
  void Assign(TPersistent* Source) override;

private:
  TColor color_;
  int width_;
  TPenStyle style_;
  TPenMode mode_;
};

// Measures text in a font. Implementations are stateless or guard their
// own state; the headless one is TFixedCellMetrics.
class KQ_API TTextMetrics {
public:
  virtual ~TTextMetrics();
  // The extent of text on one line: its width, and the font's line height
  // (also for an empty text).
  virtual TSize TextExtent(const TFont& font, std::string_view text) const = 0;
};

class KQ_API TFixedCellMetrics : public TTextMetrics {
public:
  ~TFixedCellMetrics() override;
  TSize TextExtent(const TFont& font, std::string_view text) const override;
};

// The provider in force.
KQ_API const TTextMetrics& TextMetrics();

// Installs a provider for the lifetime of the object and then restores
// the one before; installations nest. The provider must outlive it.
class KQ_API TScopedTextMetrics {
public:
  explicit TScopedTextMetrics(const TTextMetrics& provider);
  ~TScopedTextMetrics();
  TScopedTextMetrics(const TScopedTextMetrics&) = delete;
  TScopedTextMetrics& operator=(const TScopedTextMetrics&) = delete;

private:
  const TTextMetrics* previous_;
};

} // namespace kq
