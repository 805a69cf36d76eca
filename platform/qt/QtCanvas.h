#pragma once
// The painter canvas: TCanvas on a window's back buffer, so controls paint
// on screen with the same Paint code the headless tests check. Fills,
// lines, pen modes, focus frames and raster operations keep the platform's
// pixel rules (the same pixels the raster canvas makes); text is drawn by
// QPainter in the real font.
//
// Text bytes are in the code page of the font's character set (134: 936,
// 136: 950, otherwise the ANSI code page) and are decoded for the screen
// here; font names are decoded the same way.
#include <string_view>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include "platform/base/Strings.h"
#include "platform/vcl/Canvas.h"

namespace kq::qt {

// The installed CJK font every face falls back to.
inline constexpr const char* kFallbackFamily = "WenQuanYi Micro Hei";

// The colour on screen (system colours through the model's table).
QColor ToQColor(TColor color);
TColor FromQRgb(QRgb rgb);
// The screen font of a model font: its face first, then the CJK fallback,
// |Height| pixels high (a model height is a pixel height at 96 DPI).
QFont ToQFont(const TFont& font);
// The font's code page (CharsetToCodePage).
unsigned CodePageOf(const TFont& font);
QString DecodeText(unsigned codePage, std::string_view bytes);
QString DecodeText(const TFont& font, std::string_view bytes);
AnsiString EncodeText(unsigned codePage, const QString& text);

inline TRect ToTRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }
inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

class TQtCanvas : public TPixelCanvas {
  KQ_CLASS(TQtCanvas, TPixelCanvas)
public:
  // Draws on image (Format_RGB32) through painter, which is active on it.
  // Canvas point (0, 0) is image point origin; nothing is drawn outside
  // clip (image coordinates).
  TQtCanvas(QPainter& painter, QImage& image, QPoint origin, QRect clip);
  ~TQtCanvas() override;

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

private:
  // Canvas rectangle to the part of the image it may touch.
  QRect Device(const TRect& rect) const;

  QPainter& painter_;
  QImage& image_;
  QPoint origin_;
  QRect clip_;
};

} // namespace kq::qt
