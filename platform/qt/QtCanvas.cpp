#include "platform/qt/QtCanvas.h"

#include <algorithm>
#include <cstdlib>

#include <QFontMetrics>
#include <QStringList>

#include "platform/base/CodePage.h"

namespace kq::qt {

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

} // namespace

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

QRect TQtCanvas::Device(const TRect& rect) const {
  if (IsRectEmpty(rect)) return {};
  return ToQRect(rect).translated(origin_) & clip_;
}

TRect TQtCanvas::ClipInCanvas() const { return ToTRect(clip_.translated(-origin_)); }

bool TQtCanvas::Inside(int x, int y) const { return clip_.contains(x + origin_.x(), y + origin_.y()); }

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

void TQtCanvas::FillRect(const TRect& rect) {
  if (Brush()->Style() == bsClear) return;
  Fill(rect, ColorToRGB(Brush()->Color()));
}

void TQtCanvas::FrameRect(const TRect& rect) {
  if (Brush()->Style() == bsClear || IsRectEmpty(rect)) return;
  const TColor c = ColorToRGB(Brush()->Color());
  Fill({rect.Left, rect.Top, rect.Right, rect.Top + 1}, c);
  Fill({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, c);
  Fill({rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, c);
  Fill({rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, c);
}

void TQtCanvas::PenPixel(int x, int y) {
  if (!Inside(x, y)) return;
  const auto pen = static_cast<std::uint32_t>(ColorToRGB(Pen()->Color()));
  const auto d = static_cast<std::uint32_t>(Get(x, y));
  Put(x, y, static_cast<TColor>(ApplyPenMode(Pen()->Mode(), pen, d) & kRgbMask));
}

void TQtCanvas::Rectangle(const TRect& rect) {
  if (IsRectEmpty(rect)) return;
  if (Pen()->Style() == psClear) {
    // Without a pen the platform fills one pixel less each way.
    FillRect({rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
    return;
  }
  const int w = Pen()->Width();
  FillRect({rect.Left + w, rect.Top + w, rect.Right - w, rect.Bottom - w});
  for (int y = rect.Top; y < rect.Bottom; ++y)
    for (int x = rect.Left; x < rect.Right; ++x) {
      const bool edge = x < rect.Left + w || x >= rect.Right - w || y < rect.Top + w || y >= rect.Bottom - w;
      if (edge) PenPixel(x, y);
    }
}

void TQtCanvas::LineTo(int x, int y) {
  const TPoint from = PenPos();
  MoveTo(x, y);
  if (Pen()->Style() == psClear) return;
  const int w = Pen()->Width();
  const int dx = std::abs(x - from.X), sx = from.X < x ? 1 : -1;
  const int dy = -std::abs(y - from.Y), sy = from.Y < y ? 1 : -1;
  int err = dx + dy;
  int px = from.X, py = from.Y;
  // The end point is not drawn, as the platform's lines go.
  while (px != x || py != y) {
    if (w == 1) {
      PenPixel(px, py);
    } else {
      for (int oy = 0; oy < w; ++oy)
        for (int ox = 0; ox < w; ++ox) PenPixel(px - (w - 1) / 2 + ox, py - (w - 1) / 2 + oy);
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      px += sx;
    }
    if (e2 <= dx) {
      err += dx;
      py += sy;
    }
  }
}

TColor TQtCanvas::Pixel(int x, int y) const { return Inside(x, y) ? Get(x, y) : CLR_INVALID; }

void TQtCanvas::SetPixel(int x, int y, TColor color) {
  if (Inside(x, y)) Put(x, y, ColorToRGB(color));
}

void TQtCanvas::PaintLine(const TTextLine& line, int lineHeight, const TRect& clip, bool opaque) {
  const int x0 = line.Origin.X, y0 = line.Origin.Y;
  if (opaque) Fill(IntersectRect(clip, {x0, y0, x0 + line.Width, y0 + lineHeight}), ColorToRGB(BkColor()));
  const QRect deviceClip = Device(clip);
  if (deviceClip.isEmpty() || line.Shown.empty()) return;
  const QFont font = ToQFont(*Font());
  const QFontMetrics fm(font);
  const unsigned cp = CodePageOf(*Font());
  const QColor ink = ToQColor(TextColor());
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
    const int ux = fm.horizontalAdvance(DecodeText(cp, std::string_view(line.Shown).substr(0, offset)));
    const int uw = fm.horizontalAdvance(DecodeText(cp, std::string_view(line.Shown).substr(offset, static_cast<size_t>(u.Length))));
    const int uy = baseline + std::max(1, fm.underlinePos());
    painter_.fillRect(QRect(x0 + origin_.x() + ux, uy, uw, std::max(1, fm.lineWidth())), ink);
  }
  painter_.restore();
}

void TQtCanvas::TextOut(int x, int y, std::string_view text) {
  TTextLine line;
  line.Origin = {x, y};
  line.Shown = text;
  line.Width = TextWidth(text);
  PaintLine(line, TextHeight(text), ClipInCanvas(), Brush()->Style() == bsSolid);
  MoveTo(x + line.Width, y);
}

void TQtCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
  if (Brush()->Style() == bsSolid) Fill(rect, ColorToRGB(BkColor()));
  TTextLine line;
  line.Origin = {x, y};
  line.Shown = text;
  line.Width = TextWidth(text);
  PaintLine(line, TextHeight(text), IntersectRect(rect, ClipInCanvas()), false);
}

void TQtCanvas::DoDrawText(std::string_view, const TRect& rect, unsigned flags, const TTextLayout& layout) {
  const TRect clip = (flags & DT_NOCLIP) ? ClipInCanvas() : IntersectRect(rect, ClipInCanvas());
  for (const auto& line : layout.Lines) PaintLine(line, layout.LineHeight, clip, Brush()->Style() == bsSolid);
}

void TQtCanvas::DrawFocusRect(const TRect& rect) {
  if (IsRectEmpty(rect)) return;
  auto flip = [this](int x, int y) {
    if ((x + y) % 2 != 0 || !Inside(x, y)) return;
    Put(x, y, static_cast<TColor>(static_cast<std::uint32_t>(Get(x, y)) ^ kRgbMask));
  };
  for (int x = rect.Left; x < rect.Right; ++x) {
    flip(x, rect.Top);
    if (rect.Bottom - 1 != rect.Top) flip(x, rect.Bottom - 1);
  }
  for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    flip(rect.Left, y);
    if (rect.Right - 1 != rect.Left) flip(rect.Right - 1, y);
  }
}

TColor TQtCanvas::SourceColor(const TBitmap& source, int sx, int sy) const {
  const TColor c = source.PixelColor(sx, sy);
  if (source.Monochrome()) return ColorToRGB(c == clWhite ? BkColor() : TextColor());
  return c;
}

template <class Rule>
void TQtCanvas::Stretch(const TRect& dest, const TBitmap& bitmap, const TRect& source, Rule rule) {
  const int dw = dest.Width(), dh = dest.Height();
  const int sw = source.Width(), sh = source.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  for (int dy = 0; dy < dh; ++dy) {
    const int ty = dest.Top + dy;
    const int syy = source.Top + static_cast<int>(static_cast<long long>(dy) * sh / dh);
    for (int dx = 0; dx < dw; ++dx) {
      const int tx = dest.Left + dx;
      const int sxx = source.Left + static_cast<int>(static_cast<long long>(dx) * sw / dw);
      if (!Inside(tx, ty) || !bitmap.InImage(sxx, syy)) continue;
      rule(tx, ty, sxx, syy);
    }
  }
}

void TQtCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  const bool transparent = bitmap.Transparent();
  const TColor key = ColorToRGB(bitmap.TransparentColor());
  Stretch(Bounds(x, y, bitmap.Width(), bitmap.Height()), bitmap, {0, 0, bitmap.Width(), bitmap.Height()},
          [&](int tx, int ty, int sx, int sy) {
            if (transparent && bitmap.PixelColor(sx, sy) == key) return;
            Put(tx, ty, SourceColor(bitmap, sx, sy));
          });
}

void TQtCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor color) {
  const TColor key = ColorToRGB(color);
  const bool solid = Brush()->Style() == bsSolid;
  const TColor brush = ColorToRGB(Brush()->Color());
  Stretch(dest, bitmap, source, [&](int tx, int ty, int sx, int sy) {
    if (bitmap.PixelColor(sx, sy) == key) {
      if (solid) Put(tx, ty, brush);
      return;
    }
    Put(tx, ty, SourceColor(bitmap, sx, sy));
  });
}

void TQtCanvas::CopyRect(const TRect& dest, const TBitmap& bitmap, const TRect& source) {
  Stretch(dest, bitmap, source, [&](int tx, int ty, int sx, int sy) { Put(tx, ty, SourceColor(bitmap, sx, sy)); });
}

void TQtCanvas::BitBlt(int x, int y, int w, int h, const TBitmap& source, int sx, int sy, std::uint32_t rop) {
  const auto p = static_cast<std::uint32_t>(ColorToRGB(Brush()->Color()));
  Stretch(Bounds(x, y, w, h), source, Bounds(sx, sy, w, h), [&](int tx, int ty, int fx, int fy) {
    const auto s = static_cast<std::uint32_t>(SourceColor(source, fx, fy));
    const auto d = static_cast<std::uint32_t>(Get(tx, ty));
    Put(tx, ty, static_cast<TColor>(ApplyRop3(rop, p, s, d) & kRgbMask));
  });
}

} // namespace kq::qt
