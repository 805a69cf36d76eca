/*
 * Draws the model's controls into a QImage. Fills and text go through a QPainter that is active on
 * that image, while single pixels are read and written in the image directly. Canvas coordinates
 * become image coordinates by adding origin_, and clip_, cut to the image once in the constructor,
 * bounds what may be touched. The free functions turn model colours, fonts and code-page bytes
 * into their Qt forms; text measuring uses the same ones, so measured and drawn widths agree.
 */
#include "platform/qt/QtCanvas.h"

#include <algorithm>
#include <cstdlib>

#include <QFontMetrics>
#include <QStringList>

#include "platform/base/CodePage.h"

namespace kq::qt {

QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

unsigned CodePageOf(const TFont& font) { return CharsetToCodePage(font.Charset()); }

QString DecodeText(unsigned codePage, std::string_view bytes) {
  const std::string utf8 = BytesToUtf8(codePage, bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString DecodeText(const TFont& font, std::string_view bytes) { return DecodeText(CodePageOf(font), bytes); }

AnsiString EncodeText(unsigned codePage, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToBytes(codePage, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QFont ToQFont(const TFont& font) {
  QFont f;
  QStringList families;
  const QString face = DecodeText(font, font.Name());
  if (!face.isEmpty()) families << face;
  families << QString::fromLatin1(kFallbackFamily);
  f.setFamilies(families);
  // A model height may be negative, so its sign is dropped: -13 gives 13 pixels. Height 0 becomes
  // 11, because Qt accepts only pixel sizes above 0.
  const int h = std::abs(font.Height());
  f.setPixelSize(h > 0 ? h : 11);
  const TFontStyles s = font.Style();
  f.setBold(s.Contains(fsBold));
  f.setItalic(s.Contains(fsItalic));
  f.setUnderline(s.Contains(fsUnderline));
  f.setStrikeOut(s.Contains(fsStrikeOut));
  if (font.Pitch() == fpFixed) f.setFixedPitch(true);
  return f;
}

// ---- TQtCanvas ----------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TQtCanvas)

TQtCanvas::TQtCanvas(QPainter& painter, QImage& image, QPoint origin, QRect clip)
    : painter_(painter), image_(image), origin_(origin), clip_(clip & image.rect()) {}

TQtCanvas::~TQtCanvas() = default;

// An empty or wholly clipped rectangle gives an empty QRect, which callers test before they paint.
// With origin (10, 5), canvas rectangle (0, 0, 20, 10) covers image columns 10 to 29 and rows 5 to
// 14 before the clip.
QRect TQtCanvas::Device(const TRect& rect) const {
  if (IsRectEmpty(rect)) return {};
  return ToQRect(rect).translated(origin_) & clip_;
}

TRect TQtCanvas::DrawArea() const { return ToTRect(clip_.translated(-origin_)); }

bool TQtCanvas::Inside(int x, int y) const { return clip_.contains(x + origin_.x(), y + origin_.y()); }

// Get and Put check no bounds themselves; Pixel and SetPixel ask Inside first.
TColor TQtCanvas::Get(int x, int y) const { return FromQRgb(image_.pixel(x + origin_.x(), y + origin_.y())); }

void TQtCanvas::Put(int x, int y, TColor rgb) {
  image_.setPixel(x + origin_.x(), y + origin_.y(),
                  qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}

void TQtCanvas::Fill(const TRect& rect, TColor rgb) {
  const QRect r = Device(rect);
  if (r.isEmpty()) return;
  painter_.fillRect(r, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}




TColor TQtCanvas::Pixel(int x, int y) const { return Inside(x, y) ? Get(x, y) : CLR_INVALID; }

void TQtCanvas::SetPixel(int x, int y, TColor color) {
  if (Inside(x, y)) Put(x, y, ColorToRGB(color));
}

void TQtCanvas::PaintLine(const TTextLine& line, int lineHeight, const TRect& clip, bool opaque) {
  const int x0 = line.Origin.X, y0 = line.Origin.Y;
  // The background comes before the early return below, so a line without text still gets its own.
  if (opaque) Fill(IntersectRect(clip, {x0, y0, x0 + line.Width, y0 + lineHeight}), ColorToRGB(BkColor()));
  const QRect deviceClip = Device(clip);
  if (deviceClip.isEmpty() || line.Shown.empty()) return;
  const QFont font = ToQFont(*Font());
  const QFontMetrics fm(font);
  const unsigned cp = CodePageOf(*Font());
  const QColor ink = ToQColor(TextColor());
  // The painter is shared with later drawing, so the clip, font and pen set here are undone by
  // restore.
  painter_.save();
  painter_.setClipRect(deviceClip);
  painter_.setFont(font);
  painter_.setPen(ink);
  const int baseline = y0 + origin_.y() + fm.ascent();
  painter_.drawText(QPoint(x0 + origin_.x(), baseline), DecodeText(cp, line.Shown));
  // The accelerator's underline, under the character the prefix marked.
  for (const auto& u : line.Underlines) {
    const auto offset = static_cast<size_t>(std::max(0, u.Offset));
    if (offset >= line.Shown.size()) continue;
    // Offset and Length count bytes, not characters, so the text is decoded before it is measured:
    // offset 2 after one double-byte character is the advance of one glyph.
    const int ux = fm.horizontalAdvance(DecodeText(cp, std::string_view(line.Shown).substr(0, offset)));
    const int uw = fm.horizontalAdvance(DecodeText(cp, std::string_view(line.Shown).substr(offset, static_cast<size_t>(u.Length))));
    const int uy = baseline + std::max(1, fm.underlinePos());
    painter_.fillRect(QRect(x0 + origin_.x() + ux, uy, uw, std::max(1, fm.lineWidth())), ink);
  }
  painter_.restore();
}

TColor TQtCanvas::SourceColor(const TBitmap& source, int sx, int sy) const {
  const TColor c = source.PixelColor(sx, sy);
  // A monochrome source has no colours of its own: its white pixels take the background colour and
  // the others the text colour.
  if (source.Monochrome()) return ColorToRGB(c == clWhite ? BkColor() : TextColor());
  return c;
}

} // namespace kq::qt
