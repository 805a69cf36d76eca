#pragma once
// TCanvas: the drawing interface every control paints through, with the
// recording canvas (tests check what was drawn) and the raster canvas on a
// TBitmap (real pixels). The Qt view brings a third, its painter canvas.
//
// A canvas keeps the device state of the platform's device context: the
// text colour and the background colour follow the font colour and the
// brush colour, until SetTextColor / SetBkColor set them for the next
// calls (a later change of the font or the brush takes them back). The
// background colour fills behind text while the brush is solid, and both
// colours turn the 0 and 1 bits of a monochrome source into colours.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

namespace kq {

// Raster operations of BitBlt (P the brush, S the source, D the
// destination; the high word is the truth table).
constexpr std::uint32_t SRCCOPY = 0x00CC0020;    // S
constexpr std::uint32_t SRCPAINT = 0x00EE0086;   // S or D: lays a white-on-black mask
constexpr std::uint32_t SRCAND = 0x008800C6;     // S and D: punches a black-on-white mask
constexpr std::uint32_t SRCINVERT = 0x00660046;  // S xor D
// DSPDxax: the brush where the source is white (a mono source's 1 bits
// under text colour black and background white), the destination where it
// is black; paints a mask in the brush colour (disabled glyphs).
constexpr std::uint32_t ROP_DSPDxax = 0x00E20746;
// The result of a raster operation on 0x00BBGGRR values, bit by bit.
KQ_API std::uint32_t ApplyRop3(std::uint32_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// GetPixel's answer where there is no pixel.
constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFFu);

// DrawText flags.
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;   // with DT_SINGLELINE
constexpr unsigned DT_BOTTOM = 0x0008;    // with DT_SINGLELINE
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;
// "DT_SINGLELINE|DT_VCENTER" for a flag word.
KQ_API std::string DrawTextFlagsToString(unsigned flags);

// One line of laid-out text: where it starts, what shows (prefix marks
// resolved: "&&" shows "&", "&X" shows X underlined) and its width.
struct TTextLine {
  TPoint Origin;
  AnsiString Shown;
  // Byte offset and length in Shown of each underlined character.
  struct Underline {
    int Offset = 0;
    int Length = 0;
    friend bool operator==(const Underline&, const Underline&) = default;
  };
  std::vector<Underline> Underlines;
  int Width = 0;
};

struct TTextLayout {
  std::vector<TTextLine> Lines;
  int LineHeight = 0;
  // The rectangle the text covers, and what DrawText answers.
  TRect Extent;
  int Result = 0;
};

// DrawText's layout: without DT_SINGLELINE the text breaks at CR LF, LF
// and CR; DT_VCENTER and DT_BOTTOM place a single line; DT_CENTER and
// DT_RIGHT place each line. Widths come from the text metrics in force.
KQ_API TTextLayout LayoutText(const TFont& font, std::string_view text, const TRect& rect,
                              unsigned flags);
// The characters of text in the font's code page (a lead byte keeps the
// byte after it).
KQ_API std::vector<std::string_view> SplitCharacters(const TFont& font, std::string_view text);

class KQ_API TCanvas : public TPersistent {
  KQ_CLASS(TCanvas, TPersistent)
public:
  TCanvas();
  ~TCanvas() override;

  TFont* Font() const { return font_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  TPen* Pen() const { return pen_.get(); }
  void SetFont(TFont* value) { font_->Assign(value); }
  void SetBrush(TBrush* value) { brush_->Assign(value); }
  void SetPen(TPen* value) { pen_->Assign(value); }

  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint value) { penPos_ = value; }
  void MoveTo(int x, int y) { penPos_ = {x, y}; }
  // From the pen position to (x, y), the end point excluded; the pen
  // position moves there.
  virtual void LineTo(int x, int y) = 0;
  void Polyline(const std::vector<TPoint>& points);

  // Each answers the colour before.
  TColor TextColor() const;
  TColor SetTextColor(TColor color);
  TColor BkColor() const;
  TColor SetBkColor(TColor color);

  // With the brush; a clear brush fills nothing.
  virtual void FillRect(const TRect& rect) = 0;
  // A one-pixel frame in the brush colour.
  virtual void FrameRect(const TRect& rect) = 0;
  // Outlined with the pen, filled with the brush.
  virtual void Rectangle(const TRect& rect) = 0;
  void Rectangle(int left, int top, int right, int bottom) { Rectangle(Rect(left, top, right, bottom)); }

  // Canvas.Pixels[x, y]: CLR_INVALID where there is no pixel.
  virtual TColor Pixel(int x, int y) const = 0;
  virtual void SetPixel(int x, int y, TColor color) = 0;

  TSize TextExtent(std::string_view text) const;
  int TextWidth(std::string_view text) const { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) const { return TextExtent(text).cy; }
  // One line at (x, y), behind it the background colour while the brush is
  // solid; the pen position moves to its end.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  // As TextOut, clipped to rect, which is filled first while the brush is
  // solid.
  virtual void TextRect(const TRect& rect, int x, int y, std::string_view text) = 0;
  // The platform's DrawText: lays the text out (LayoutText) and draws it
  // clipped to rect unless DT_NOCLIP; with DT_CALCRECT it only sets the
  // rectangle's Right and Bottom to the extent and draws nothing. Answers
  // the text's height (with DT_VCENTER or DT_BOTTOM, the distance from
  // rect.Top to the bottom of the text).
  int DrawText(std::string_view text, TRect& rect, unsigned flags);
  // The dotted focus frame (drawing it twice removes it).
  virtual void DrawFocusRect(const TRect& rect) = 0;

  // The whole bitmap at (x, y); with Transparent set, its transparent
  // colour leaves the canvas as it was.
  virtual void Draw(int x, int y, const TBitmap& bitmap) = 0;
  // source of bitmap into dest (stretched to it), the pixels of the given
  // colour replaced by the brush.
  virtual void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                         TColor color) = 0;
  // source of bitmap into dest (stretched to it).
  virtual void CopyRect(const TRect& dest, const TBitmap& bitmap, const TRect& source) = 0;
  // w x h pixels of source from (sx, sy) to (x, y) with a raster operation;
  // the brush is the pattern.
  virtual void BitBlt(int x, int y, int w, int h, const TBitmap& source, int sx, int sy,
                      std::uint32_t rop) = 0;

protected:
  // DrawText without DT_CALCRECT, after the layout.
  virtual void DoDrawText(std::string_view text, const TRect& rect, unsigned flags,
                          const TTextLayout& layout) = 0;

private:
  void FontChanged(TObject* Sender);
  void BrushChanged(TObject* Sender);

  TOwned<TFont> font_;
  TOwned<TBrush> brush_;
  TOwned<TPen> pen_;
  TPoint penPos_;
  bool textColorSet_ = false;
  TColor textColor_ = clBlack;
  bool bkColorSet_ = false;
  TColor bkColor_ = clWhite;
};

// One recorded call with the canvas state it ran with. Colours are kept as
// they were given (clBtnFace stays clBtnFace); ColorToRGB resolves them.
struct KQ_API TCanvasOp {
  std::string Op;            // "FillRect", "DrawText", "BitBlt", ...
  TRect Rect;                // the rectangle drawn to (Draw: the bitmap's bounds at x, y)
  TPoint From;               // LineTo: where the line starts
  TPoint To;                 // LineTo: its end; TextOut, TextRect, SetPixel: the point
  AnsiString Text;           // TextOut, TextRect, DrawText: the text as given
  unsigned Flags = 0;        // DrawText: the flags; BitBlt: the raster operation
  TTextLayout Layout;        // DrawText: where each line went
  TRect Source;              // BrushCopy, CopyRect, BitBlt: the source rectangle
  TSize BitmapSize;          // the bitmap drawn from
  bool Transparent = false;  // Draw: the bitmap was transparent
  TColor Color = clNone;     // SetPixel: the colour; BrushCopy: the replaced colour;
                             // Draw: the transparent colour
  TColor BrushColor = clNone;
  TBrushStyle BrushStyle = bsSolid;
  TColor PenColor = clNone;
  int PenWidth = 1;
  TPenStyle PenStyle = psSolid;
  TPenMode PenMode = pmCopy;
  AnsiString FontName;
  int FontHeight = 0;
  TFontStyles FontStyle;
  TColor FontColor = clNone;
  TFontCharset FontCharset = DEFAULT_CHARSET;
  TColor TextColor = clNone;
  TColor BkColor = clNone;

  // A readable line: the operation, its arguments and the state it used,
  // e.g. `FillRect (0,0,97,17) brush=clBtnFace`.
  std::string ToString() const;
};

class KQ_API TRecordingCanvas : public TCanvas {
  KQ_CLASS(TRecordingCanvas, TCanvas)
public:
  TRecordingCanvas();
  ~TRecordingCanvas() override;

  const std::vector<TCanvasOp>& Ops() const { return ops_; }
  void ClearOps() { ops_.clear(); }
  // Every entry's ToString, one a line.
  std::string Dump() const;

  void LineTo(int x, int y) override;
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Rectangle(const TRect& rect) override;
  using TCanvas::Rectangle;
  // Nothing is kept: CLR_INVALID.
  TColor Pixel(int x, int y) const override;
  void SetPixel(int x, int y, TColor color) override;
  void TextOut(int x, int y, std::string_view text) override;
  void TextRect(const TRect& rect, int x, int y, std::string_view text) override;
  void DrawFocusRect(const TRect& rect) override;
  void Draw(int x, int y, const TBitmap& bitmap) override;
  void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                 TColor color) override;
  void CopyRect(const TRect& dest, const TBitmap& bitmap, const TRect& source) override;
  void BitBlt(int x, int y, int w, int h, const TBitmap& source, int sx, int sy,
              std::uint32_t rop) override;

protected:
  void DoDrawText(std::string_view text, const TRect& rect, unsigned flags,
                  const TTextLayout& layout) override;

private:
  TCanvasOp& Record(const char* op);
  std::vector<TCanvasOp> ops_;
};

// A canvas that ends in pixels it can read and write: text, the focus
// rectangle and the bitmap copies come down to those, so every such canvas
// draws them alike.
class KQ_API TPixelCanvas : public TCanvas {
  KQ_CLASS(TPixelCanvas, TCanvas)
public:
  TPixelCanvas();
  ~TPixelCanvas() override;

  void LineTo(int x, int y) override;
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Rectangle(const TRect& rect) override;
  using TCanvas::Rectangle;
  void TextOut(int x, int y, std::string_view text) override;
  void TextRect(const TRect& rect, int x, int y, std::string_view text) override;
  void DrawFocusRect(const TRect& rect) override;
  void Draw(int x, int y, const TBitmap& bitmap) override;
  void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                 TColor color) override;
  void CopyRect(const TRect& dest, const TBitmap& bitmap, const TRect& source) override;
  void BitBlt(int x, int y, int w, int h, const TBitmap& source, int sx, int sy,
              std::uint32_t rop) override;

protected:
  void DoDrawText(std::string_view text, const TRect& rect, unsigned flags,
                  const TTextLayout& layout) override;

  // The part of the canvas that may be drawn on, in canvas coordinates.
  virtual TRect DrawArea() const = 0;
  virtual bool Inside(int x, int y) const = 0;
  virtual TColor Get(int x, int y) const = 0;
  virtual void Put(int x, int y, TColor rgb) = 0;
  virtual void Fill(const TRect& rect, TColor rgb) = 0;
  virtual void PaintLine(const TTextLine& line, int lineHeight, const TRect& clip, bool opaque) = 0;
  // A source pixel as this canvas stores it.
  virtual TColor SourceColor(const TBitmap& source, int sx, int sy) const = 0;
  // A pen or brush colour (RGB) as this canvas stores it.
  virtual TColor Stored(TColor rgb) const;
  // Whether bitmap is the very image drawn on (a copy must be read then).
  virtual bool DrawsOn(const TBitmap& bitmap) const;

private:
  // One pixel of the pen, through its mode.
  void PenPixel(int x, int y);
  // Nearest-pixel copy of source into dest through a per-pixel rule.
  template <class Rule>
  void Stretch(const TRect& dest, const TBitmap& bitmap, const TRect& source, Rule rule);
};

// Draws on a bitmap's pixels. Text shows as solid blocks, one a character
// cell (one pixel narrower than the cell, in the text colour), the
// underline of a prefixed character as the cell's bottom row; wider pens
// draw their width inwards from a rectangle's edge and as squares along a
// line.
class KQ_API TRasterCanvas : public TPixelCanvas {
  KQ_CLASS(TRasterCanvas, TPixelCanvas)
public:
  explicit TRasterCanvas(TBitmap& target);
  ~TRasterCanvas() override;

  TBitmap& Target() const { return target_; }

  TColor Pixel(int x, int y) const override;
  void SetPixel(int x, int y, TColor color) override;

protected:
  TRect DrawArea() const override;
  bool Inside(int x, int y) const override;
  TColor Get(int x, int y) const override;
  void Put(int x, int y, TColor rgb) override;
  void Fill(const TRect& rect, TColor rgb) override;
  void PaintLine(const TTextLine& line, int lineHeight, const TRect& clip, bool opaque) override;
  TColor SourceColor(const TBitmap& source, int sx, int sy) const override;
  TColor Stored(TColor rgb) const override;
  bool DrawsOn(const TBitmap& bitmap) const override;

private:
  TBitmap& target_;
};

} // namespace kq
