/*
 * Implements drawing in layers. TCanvas holds font, brush, pen and the text colours, and lays text
 * out through LayoutText before passing it to DoDrawText. TRecordingCanvas draws nothing and logs
 * each call with a snapshot of that state, which ToString and Dump turn into text. TPixelCanvas
 * breaks shapes, text and bitmap copies down into a few primitives such as Fill, Get, Put and
 * PaintLine, and TRasterCanvas supplies those on a TBitmap, including the conversion between
 * colour and monochrome.
 */
#include "platform/vcl/Canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/base/CodePage.h"

namespace kq {

namespace {

// Keeps the low 24 bits. Raster operations complement whole 32-bit words, which would otherwise
// leave bits set above the colour.
constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

std::string RectText(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
         "," + std::to_string(r.Bottom) + ")";
}

std::string PointText(TPoint p) { return "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")"; }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Operations not named here appear as eight hex digits, so two different codes never share a text.
std::string RopText(std::uint32_t rop) {
  switch (rop) {
    case SRCCOPY: return "SRCCOPY";
    case SRCPAINT: return "SRCPAINT";
    case SRCAND: return "SRCAND";
    case SRCINVERT: return "SRCINVERT";
    case ROP_DSPDxax: return "DSPDxax";
    default: {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "$%08X", rop);
      return buffer;
    }
  }
}

std::string FontText(const TCanvasOp& op) {
  std::string s = "font=" + Quoted(op.FontName) + " " + std::to_string(op.FontHeight);
  s += " " + SetToString(KqTypeInfo(static_cast<TFontStyles*>(nullptr)), op.FontStyle.Bits());
  s += " " + ColorToString(op.FontColor);
  // Written only when it differs from the default, which keeps ordinary dump lines short; PenText
  // treats the pen mode in the same way.
  if (op.FontCharset != DEFAULT_CHARSET) s += " charset=" + std::to_string(op.FontCharset);
  return s;
}

std::string BrushText(const TCanvasOp& op) {
  return op.BrushStyle == bsClear ? "brush=clear" : "brush=" + ColorToString(op.BrushColor);
}

std::string PenText(const TCanvasOp& op) {
  if (op.PenStyle == psClear) return "pen=clear";
  std::string s = "pen=" + ColorToString(op.PenColor) + "/" + std::to_string(op.PenWidth);
  if (op.PenMode != pmCopy) s += " " + GetEnumName(KqTypeInfo(static_cast<TPenMode*>(nullptr)), op.PenMode);
  return s;
}

std::string SizeText(TSize s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }

TColor ToMono(TColor rgb) { return IsWhiteish(rgb) ? clWhite : clBlack; }

} // namespace

// Evaluates a ternary raster operation bit by bit. Bits 16 to 23 of rop are a truth table whose
// index is pattern*4 + source*2 + destination. For SRCCOPY, $00CC0020, the table is $CC, with rows
// 2, 3, 6 and 7 set: exactly those where the source bit is 1, so the result is s.
std::uint32_t ApplyRop3(std::uint32_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  const unsigned table = (rop >> 16) & 0xFFu;
  std::uint32_t result = 0;
  for (unsigned index = 0; index < 8; ++index) {
    if (!((table >> index) & 1u)) continue;
    const std::uint32_t mp = (index & 4u) ? p : ~p;
    const std::uint32_t ms = (index & 2u) ? s : ~s;
    const std::uint32_t md = (index & 1u) ? d : ~d;
    // Each set row adds the bits at which p, s and d match that row's pattern, so 32 bit positions
    // are worked out at once.
    result |= mp & ms & md;
  }
  return result;
}

// Names come in table order, not by value, and bits without a name follow as one hex number:
// DT_CENTER together with $10 gives "DT_CENTER|$10".
std::string DrawTextFlagsToString(unsigned flags) {
  static constexpr std::pair<unsigned, const char*> kNames[] = {
      {DT_CENTER, "DT_CENTER"},       {DT_RIGHT, "DT_RIGHT"},   {DT_VCENTER, "DT_VCENTER"},
      {DT_BOTTOM, "DT_BOTTOM"},       {DT_SINGLELINE, "DT_SINGLELINE"}, {DT_NOCLIP, "DT_NOCLIP"},
      {DT_CALCRECT, "DT_CALCRECT"},   {DT_NOPREFIX, "DT_NOPREFIX"}};
  std::string s;
  unsigned known = 0;
  for (const auto& [bit, name] : kNames) {
    known |= bit;
    if (flags & bit) {
      if (!s.empty()) s += '|';
      s += name;
    }
  }
  if (flags & ~known) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%X", flags & ~known);
    if (!s.empty()) s += '|';
    s += buffer;
  }
  // DT_LEFT is zero and cannot be tested as a bit, so it stands for the case where no flag is set.
  return s.empty() ? "DT_LEFT" : s;
}

// Cuts text into characters of one or two bytes by the code page of the font's charset, so that a
// trail byte is not taken for a character of its own. The pieces are views into text, which must
// outlive them.
std::vector<std::string_view> SplitCharacters(const TFont& font, std::string_view text) {
  const unsigned codePage = CharsetToCodePage(font.Charset());
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    // A lead byte at the very end has no partner and counts as a single byte.
    size_t n = (i + 1 < text.size() && IsLeadByte(codePage, static_cast<unsigned char>(text[i]))) ? 2 : 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Splits text into lines, strips the "&" marks, measures and places each line. DrawText uses the
// result both for measuring and for drawing, so the two agree. Lines are not wrapped at the
// rectangle's width.
TTextLayout LayoutText(const TFont& font, std::string_view text, const TRect& rect, unsigned flags) {
  const TTextMetrics& metrics = TextMetrics();
  TTextLayout layout;
  layout.LineHeight = metrics.TextExtent(font, {}).cy;

  std::vector<std::string_view> raw;
  if (flags & DT_SINGLELINE) {
    // Line breaks stay inside the one line here; they split text only without DT_SINGLELINE.
    if (!text.empty()) raw.push_back(text);
  } else {
    size_t start = 0;
    // An empty line between two breaks is kept, but a break at the very end opens no new line:
    // "a\n\nb" gives three lines, "a\n" gives one.
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) {
        raw.push_back(text.substr(start));
        break;
      }
      raw.push_back(text.substr(start, end - start));
      // A CR directly followed by LF is one break and skips two bytes; any other CR or LF counts
      // by itself.
      start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
  }

  const bool prefix = !(flags & DT_NOPREFIX);
  const int lineCount = static_cast<int>(raw.size());
  for (int i = 0; i < lineCount; ++i) {
    TTextLine line;
    const auto chars = SplitCharacters(font, raw[static_cast<size_t>(i)]);
    for (size_t c = 0; c < chars.size(); ++c) {
      // "&File" becomes "File" with an underline at offset 0, and "A&&B" becomes "A&B" without
      // one. The offset is taken before the character is appended, so it counts bytes of Shown, as
      // PaintLine does.
      if (prefix && chars[c] == "&") {
        if (c + 1 >= chars.size()) break;  // a lone trailing "&" shows nothing
        ++c;
        if (chars[c] != "&")
          line.Underlines.push_back({static_cast<int>(line.Shown.size()), static_cast<int>(chars[c].size())});
      }
      line.Shown.append(chars[c]);
    }
    // Measured after the marks are gone, so an "&" adds nothing to the width used for alignment.
    line.Width = metrics.TextExtent(font, line.Shown).cx;

    int y = rect.Top + i * layout.LineHeight;
    // Vertical alignment applies to single-line text only. In a rectangle 20 high, a line of 13
    // starts 3 pixels down with DT_VCENTER and 7 with DT_BOTTOM.
    if (flags & DT_SINGLELINE) {
      if (flags & DT_VCENTER)
        y = rect.Top + (rect.Height() - layout.LineHeight) / 2;
      else if (flags & DT_BOTTOM)
        y = rect.Bottom - layout.LineHeight;
    }
    int x = rect.Left;
    if (flags & DT_CENTER)
      x = rect.Left + (rect.Width() - line.Width) / 2;
    else if (flags & DT_RIGHT)
      x = rect.Right - line.Width;
    line.Origin = {x, y};
    layout.Lines.push_back(std::move(line));
  }

  // Must come before the extent is worked out, since front() and back() need at least one line.
  if (layout.Lines.empty()) {
    layout.Extent = {rect.Left, rect.Top, rect.Left, rect.Top};
    layout.Result = 0;
    return layout;
  }
  TRect extent{layout.Lines.front().Origin.X, layout.Lines.front().Origin.Y,
               layout.Lines.front().Origin.X, layout.Lines.back().Origin.Y + layout.LineHeight};
  // Centred or right-aligned lines start at different places, so the extent takes the leftmost
  // start and the rightmost end.
  for (const auto& line : layout.Lines) {
    extent.Left = std::min(extent.Left, line.Origin.X);
    extent.Right = std::max(extent.Right, line.Origin.X + line.Width);
  }
  layout.Extent = extent;
  // For centred or bottom text the result runs from the rectangle's top to the end of the text,
  // gap included: 16 for the centred line of 13 in a height of 20. Otherwise it is just the height
  // of the lines.
  if ((flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM)))
    layout.Result = extent.Bottom - rect.Top;
  else
    layout.Result = lineCount * layout.LineHeight;
  return layout;
}

// ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCanvas)

TCanvas::TCanvas() : font_(Create<TFont>()), brush_(Create<TBrush>()), pen_(Create<TPen>()) {
  font_->OnChange = TNotifyEvent::Of<&TCanvas::FontChanged>(this);
  brush_->OnChange = TNotifyEvent::Of<&TCanvas::BrushChanged>(this);
}

TCanvas::~TCanvas() = default;

// An explicit text colour lasts until the font next changes, after which TextColor follows the
// font again. The brush does the same for the background colour.
void TCanvas::FontChanged(TObject*) { textColorSet_ = false; }
void TCanvas::BrushChanged(TObject*) { bkColorSet_ = false; }

TColor TCanvas::TextColor() const { return textColorSet_ ? textColor_ : font_->Color(); }

// Returns the colour that was in effect, whether set explicitly or taken from the font, so that a
// caller can put it back.
TColor TCanvas::SetTextColor(TColor color) {
  const TColor before = TextColor();
  textColor_ = color;
  textColorSet_ = true;
  return before;
}

TColor TCanvas::BkColor() const { return bkColorSet_ ? bkColor_ : brush_->Color(); }

TColor TCanvas::SetBkColor(TColor color) {
  const TColor before = BkColor();
  bkColor_ = color;
  bkColorSet_ = true;
  return before;
}

// Each LineTo starts at the pen position the one before it left, so the order of the points
// matters. A single point merely moves the pen.
void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  MoveTo(points.front().X, points.front().Y);
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

TSize TCanvas::TextExtent(std::string_view text) const { return TextMetrics().TextExtent(*font_, text); }

int TCanvas::DrawText(std::string_view text, TRect& rect, unsigned flags) {
  TTextLayout layout = LayoutText(*font_, text, rect, flags);
  // Measuring draws nothing and keeps the top left corner. Lines of 30 and 50 with a line height
  // of 13, measured from (10,10), set Right to 60 and Bottom to 36.
  if (flags & DT_CALCRECT) {
    int width = 0;
    for (const auto& line : layout.Lines) width = std::max(width, line.Width);
    const int height = static_cast<int>(layout.Lines.size()) * layout.LineHeight;
    rect.Right = rect.Left + width;
    rect.Bottom = rect.Top + height;
    return height;
  }
  // The finished layout goes along, so a derived canvas need not split or measure the text again.
  DoDrawText(text, rect, flags, layout);
  return layout.Result;
}

// ---------------------------------------------------------------------------

std::string TCanvasOp::ToString() const {
  // The names compared here must match those passed to Record; an unknown one falls through to the
  // last branch and shows its rectangle alone.
  std::string s = Op + " ";
  if (Op == "LineTo") {
    s += PointText(From) + "-" + PointText(To) + " " + PenText(*this);
  } else if (Op == "SetPixel") {
    s += PointText(To) + " " + ColorToString(Color);
  } else if (Op == "FillRect" || Op == "FrameRect") {
    s += RectText(Rect) + " " + BrushText(*this);
  } else if (Op == "Rectangle") {
    s += RectText(Rect) + " " + PenText(*this) + " " + BrushText(*this);
  } else if (Op == "DrawFocusRect") {
    s += RectText(Rect);
  } else if (Op == "TextOut" || Op == "TextRect" || Op == "DrawText") {
    if (Op == "TextOut")
      s += PointText(To);
    else if (Op == "TextRect")
      s += RectText(Rect) + " " + PointText(To);
    else
      s += RectText(Rect);
    s += " " + Quoted(Text);
    if (Op == "DrawText") s += " " + DrawTextFlagsToString(Flags);
    s += " " + FontText(*this);
    // The background colour matters only when text is painted opaque, that is, with a solid brush.
    // The text colour is added only where it departs from the font's.
    if (BrushStyle == bsSolid) s += " bk=" + ColorToString(BkColor);
    if (TextColor != FontColor) s += " text=" + ColorToString(TextColor);
    if (Op == "DrawText") {
      // Each line follows with its origin, its text without marks, and "_" plus the byte offset of
      // each underline.
      for (const auto& line : Layout.Lines) {
        s += " -> " + PointText(line.Origin) + " " + Quoted(line.Shown);
        for (const auto& u : line.Underlines) s += " _" + std::to_string(u.Offset);
      }
    }
  } else if (Op == "Draw") {
    s += RectText(Rect) + " " + SizeText(BitmapSize);
    if (Transparent) s += " transparent=" + ColorToString(Color);
  } else if (Op == "BrushCopy") {
    s += RectText(Rect) + " from " + RectText(Source) + " of " + SizeText(BitmapSize) + " " +
         ColorToString(Color) + "->" + BrushText(*this);
  } else if (Op == "CopyRect") {
    s += RectText(Rect) + " from " + RectText(Source) + " of " + SizeText(BitmapSize);
  } else if (Op == "BitBlt") {
    // For BitBlt, Flags holds the raster operation instead of text flags.
    s += RectText(Rect) + " from " + PointText({Source.Left, Source.Top}) + " of " + SizeText(BitmapSize) +
         " " + RopText(Flags) + " " + BrushText(*this) + " text=" + ColorToString(TextColor) +
         " bk=" + ColorToString(BkColor);
  } else {
    s += RectText(Rect);
  }
  return s;
}

KQ_IMPLEMENT_CLASS(TRecordingCanvas)

TRecordingCanvas::TRecordingCanvas() = default;
TRecordingCanvas::~TRecordingCanvas() = default;

std::string TRecordingCanvas::Dump() const {
  std::string out;
  for (const auto& op : ops_) {
    out += op.ToString();
    out += '\n';
  }
  return out;
}

// Copies the whole drawing state, since font, brush and pen may change before the log is read. The
// reference points into ops_ and is good only until the next Record, so callers fill in the rest
// at once.
TCanvasOp& TRecordingCanvas::Record(const char* op) {
  TCanvasOp entry;
  entry.Op = op;
  entry.BrushColor = Brush()->Color();
  entry.BrushStyle = Brush()->Style();
  entry.PenColor = Pen()->Color();
  entry.PenWidth = Pen()->Width();
  entry.PenStyle = Pen()->Style();
  entry.PenMode = Pen()->Mode();
  entry.FontName = Font()->Name();
  entry.FontHeight = Font()->Height();
  entry.FontStyle = Font()->Style();
  entry.FontColor = Font()->Color();
  entry.FontCharset = Font()->Charset();
  entry.TextColor = TextColor();
  entry.BkColor = BkColor();
  ops_.push_back(std::move(entry));
  return ops_.back();
}

void TRecordingCanvas::LineTo(int x, int y) {
  TCanvasOp& op = Record("LineTo");
  // Read before MoveTo below, which overwrites the pen position.
  op.From = PenPos();
  op.To = {x, y};
  MoveTo(x, y);
}

void TRecordingCanvas::FillRect(const TRect& rect) { Record("FillRect").Rect = rect; }
void TRecordingCanvas::FrameRect(const TRect& rect) { Record("FrameRect").Rect = rect; }
void TRecordingCanvas::Rectangle(const TRect& rect) { Record("Rectangle").Rect = rect; }

// There are no pixels to read back, so the answer is the invalid colour for any point.
TColor TRecordingCanvas::Pixel(int, int) const { return CLR_INVALID; }

void TRecordingCanvas::SetPixel(int x, int y, TColor color) {
  TCanvasOp& op = Record("SetPixel");
  op.To = {x, y};
  op.Color = color;
}

void TRecordingCanvas::TextOut(int x, int y, std::string_view text) {
  TCanvasOp& op = Record("TextOut");
  op.To = {x, y};
  op.Text = text;
  // The pen ends after the text, as it does on the pixel canvas, so later lines start at the same
  // point in both.
  MoveTo(x + TextWidth(text), y);
}

void TRecordingCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
  TCanvasOp& op = Record("TextRect");
  op.Rect = rect;
  op.To = {x, y};
  op.Text = text;
}

void TRecordingCanvas::DoDrawText(std::string_view text, const TRect& rect, unsigned flags,
                                  const TTextLayout& layout) {
  TCanvasOp& op = Record("DrawText");
  op.Rect = rect;
  op.Text = text;
  op.Flags = flags;
  op.Layout = layout;
}

void TRecordingCanvas::DrawFocusRect(const TRect& rect) { Record("DrawFocusRect").Rect = rect; }

void TRecordingCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  TCanvasOp& op = Record("Draw");
  op.Rect = Bounds(x, y, bitmap.Width(), bitmap.Height());
  op.BitmapSize = {bitmap.Width(), bitmap.Height()};
  op.Transparent = bitmap.Transparent();
  // Color stays unset for an opaque bitmap, and ToString shows it only when Transparent is set.
  if (op.Transparent) op.Color = bitmap.TransparentColor();
}

void TRecordingCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                                 TColor color) {
  TCanvasOp& op = Record("BrushCopy");
  op.Rect = dest;
  op.Source = source;
  op.BitmapSize = {bitmap.Width(), bitmap.Height()};
  op.Color = color;
}

void TRecordingCanvas::CopyRect(const TRect& dest, const TBitmap& bitmap, const TRect& source) {
  TCanvasOp& op = Record("CopyRect");
  op.Rect = dest;
  op.Source = source;
  op.BitmapSize = {bitmap.Width(), bitmap.Height()};
}

void TRecordingCanvas::BitBlt(int x, int y, int w, int h, const TBitmap& source, int sx, int sy,
                              std::uint32_t rop) {
  TCanvasOp& op = Record("BitBlt");
  op.Rect = Bounds(x, y, w, h);
  // BitBlt does not scale, so the source has the size of the destination.
  op.Source = Bounds(sx, sy, w, h);
  op.BitmapSize = {source.Width(), source.Height()};
  op.Flags = rop;
}

// ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TPixelCanvas)

TPixelCanvas::TPixelCanvas() = default;
TPixelCanvas::~TPixelCanvas() = default;

// Defaults for a canvas that stores colours as given and has no bitmap behind it; TRasterCanvas
// overrides this and DrawsOn.
TColor TPixelCanvas::Stored(TColor rgb) const { return rgb; }

bool TPixelCanvas::DrawsOn(const TBitmap&) const { return false; }

void TPixelCanvas::FillRect(const TRect& rect) {
  if (Brush()->Style() == bsClear) return;
  Fill(rect, ColorToRGB(Brush()->Color()));
}

void TPixelCanvas::FrameRect(const TRect& rect) {
  if (Brush()->Style() == bsClear || IsRectEmpty(rect)) return;
  const TColor c = ColorToRGB(Brush()->Color());
  // Four strips one pixel thick, drawn inside the rectangle because Right and Bottom are
  // exclusive. The pen plays no part.
  Fill({rect.Left, rect.Top, rect.Right, rect.Top + 1}, c);
  Fill({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, c);
  Fill({rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, c);
  Fill({rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, c);
}

void TPixelCanvas::PenPixel(int x, int y) {
  if (!Inside(x, y)) return;
  // The pen colour is first turned into what the target can hold, so on a monochrome bitmap the
  // pen mode combines black or white with the pixel there.
  const auto pen = static_cast<std::uint32_t>(Stored(ColorToRGB(Pen()->Color())));
  const auto d = static_cast<std::uint32_t>(Get(x, y));
  Put(x, y, static_cast<TColor>(ApplyPenMode(Pen()->Mode(), pen, d) & kRgbMask));
}

void TPixelCanvas::Rectangle(const TRect& rect) {
  if (IsRectEmpty(rect)) return;
  if (Pen()->Style() == psClear) {
    // Without a pen the platform fills one pixel less each way.
    FillRect({rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
    return;
  }
  const int w = Pen()->Width();
  // The brush fills only inside the border, so that the pen mode works on the old background there
  // and not on the fresh fill.
  FillRect({rect.Left + w, rect.Top + w, rect.Right - w, rect.Bottom - w});
  for (int y = rect.Top; y < rect.Bottom; ++y)
    for (int x = rect.Left; x < rect.Right; ++x) {
      // One test per pixel visits each border pixel once, corners included. With an inverting pen
      // mode, a second visit would undo the first.
      const bool edge = x < rect.Left + w || x >= rect.Right - w || y < rect.Top + w || y >= rect.Bottom - w;
      if (edge) PenPixel(x, y);
    }
}

void TPixelCanvas::LineTo(int x, int y) {
  const TPoint from = PenPos();
  // The pen moves even when it is clear and nothing gets drawn; the start point has been saved
  // above.
  MoveTo(x, y);
  if (Pen()->Style() == psClear) return;
  const int w = Pen()->Width();
  const int dx = std::abs(x - from.X), sx = from.X < x ? 1 : -1;
  const int dy = -std::abs(y - from.Y), sy = from.Y < y ? 1 : -1;
  // Bresenham's line with dy kept negative, which covers all directions with one loop. From (0,0)
  // to (4,2), err starts at 4 - 2 = 2 and the pixels are (0,0), (1,1), (2,1) and (3,2).
  int err = dx + dy;
  int px = from.X, py = from.Y;
  // The end point is not drawn, as the platform's lines go.
  while (px != x || py != y) {
    if (w == 1) {
      PenPixel(px, py);
    } else {
      // A wider pen stamps a square of w by w at each step. Width 3 covers one pixel either side
      // of the line; width 2 covers the line and one pixel to the right and below.
      for (int oy = 0; oy < w; ++oy)
        for (int ox = 0; ox < w; ++ox) PenPixel(px - (w - 1) / 2 + ox, py - (w - 1) / 2 + oy);
    }
    // Taken once before both tests, so that a step in x does not influence the decision about y;
    // both can happen in one round.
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

void TPixelCanvas::TextOut(int x, int y, std::string_view text) {
  TTextLine line;
  line.Origin = {x, y};
  // The text is shown as given: "&" has no special meaning here, unlike in DrawText.
  line.Shown = text;
  line.Width = TextWidth(text);
  PaintLine(line, TextHeight(text), DrawArea(), Brush()->Style() == bsSolid);
  MoveTo(x + line.Width, y);
}

void TPixelCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
  if (Brush()->Style() == bsSolid) Fill(rect, ColorToRGB(BkColor()));
  TTextLine line;
  line.Origin = {x, y};
  line.Shown = text;
  line.Width = TextWidth(text);
  // Not opaque, because the whole rectangle has already been filled with the background colour
  // above.
  PaintLine(line, TextHeight(text), IntersectRect(rect, DrawArea()), false);
}

void TPixelCanvas::DoDrawText(std::string_view, const TRect& rect, unsigned flags,
                              const TTextLayout& layout) {
  // DT_NOCLIP lifts the limit of the rectangle, but the canvas's own area still bounds the
  // drawing.
  const TRect clip = (flags & DT_NOCLIP) ? DrawArea() : IntersectRect(rect, DrawArea());
  for (const auto& line : layout.Lines) PaintLine(line, layout.LineHeight, clip, Brush()->Style() == bsSolid);
}

// Inverts every other pixel along the edge, so drawing the same rectangle a second time restores
// the picture. Nothing may come between the two that changes those pixels.
void TPixelCanvas::DrawFocusRect(const TRect& rect) {
  if (IsRectEmpty(rect)) return;
  auto flip = [this](int x, int y) {
    if ((x + y) % 2 != 0 || !Inside(x, y)) return;
    Put(x, y, static_cast<TColor>(static_cast<std::uint32_t>(Get(x, y)) ^ kRgbMask));
  };
  for (int x = rect.Left; x < rect.Right; ++x) {
    flip(x, rect.Top);
    // In a rectangle one pixel high the top and bottom rows are the same; without the test the
    // second flip would cancel the first. The columns below have the same guard, and leave out the
    // corners already done here.
    if (rect.Bottom - 1 != rect.Top) flip(x, rect.Bottom - 1);
  }
  for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    flip(rect.Left, y);
    if (rect.Right - 1 != rect.Left) flip(rect.Right - 1, y);
  }
}

// The common loop behind the bitmap methods: it maps each destination pixel to a source pixel and
// lets rule decide what to write. Scaling repeats or drops pixels without blending, so 2 source
// rows on 4 destination rows are read as 0, 0, 1, 1. An empty or reversed rectangle draws nothing.
template <class Rule>
void TPixelCanvas::Stretch(const TRect& dest, const TBitmap& bitmap, const TRect& source, Rule rule) {
  const int dw = dest.Width(), dh = dest.Height();
  const int sw = source.Width(), sh = source.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // A copy when the canvas draws from its own image.
  TBitmap copy;
  const TBitmap* from = &bitmap;
  // With overlapping areas the loop would otherwise read pixels it had just written. The rule
  // therefore has to use the bitmap it is given, not the one its caller passed in.
  if (DrawsOn(bitmap)) {
    copy.Assign(const_cast<TBitmap*>(&bitmap));
    from = &copy;
  }
  for (int dy = 0; dy < dh; ++dy) {
    const int ty = dest.Top + dy;
    // The product is formed in 64 bits, since row times height could overflow an int for large
    // sizes.
    const int syy = source.Top + static_cast<int>(static_cast<long long>(dy) * sh / dh);
    for (int dx = 0; dx < dw; ++dx) {
      const int tx = dest.Left + dx;
      const int sxx = source.Left + static_cast<int>(static_cast<long long>(dx) * sw / dw);
      // Pixels outside the canvas or the bitmap are skipped one by one, so a partly covered copy
      // keeps its scale and position.
      if (!Inside(tx, ty) || !from->InImage(sxx, syy)) continue;
      rule(*from, tx, ty, sxx, syy);
    }
  }
}

void TPixelCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  const bool transparent = bitmap.Transparent();
  const TColor key = ColorToRGB(bitmap.TransparentColor());
  const TRect all{0, 0, bitmap.Width(), bitmap.Height()};
  Stretch(kq::Bounds(x, y, bitmap.Width(), bitmap.Height()), bitmap, all,
          [&](const TBitmap& from, int tx, int ty, int sx, int sy) {
            // The key is compared with the bitmap's own colour, before SourceColor converts it for
            // the target.
            if (transparent && from.PixelColor(sx, sy) == key) return;
            Put(tx, ty, SourceColor(from, sx, sy));
          });
}

void TPixelCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor color) {
  const TColor key = ColorToRGB(color);
  const bool solid = Brush()->Style() == bsSolid;
  // Worked out once, and through Stored, because this colour does not pass through SourceColor.
  const TColor brush = Stored(ColorToRGB(Brush()->Color()));
  Stretch(dest, bitmap, source, [&](const TBitmap& from, int tx, int ty, int sx, int sy) {
    if (from.PixelColor(sx, sy) == key) {
      // With a brush that is not solid the keyed pixels keep what the canvas had, which makes them
      // transparent.
      if (solid) Put(tx, ty, brush);
      return;
    }
    Put(tx, ty, SourceColor(from, sx, sy));
  });
}

void TPixelCanvas::CopyRect(const TRect& dest, const TBitmap& bitmap, const TRect& source) {
  Stretch(dest, bitmap, source, [&](const TBitmap& from, int tx, int ty, int sx, int sy) {
    Put(tx, ty, SourceColor(from, sx, sy));
  });
}

void TPixelCanvas::BitBlt(int x, int y, int w, int h, const TBitmap& source, int sx, int sy,
                          std::uint32_t rop) {
  // The brush colour stands in for the pattern at each pixel; the brush style is not consulted.
  const auto p = static_cast<std::uint32_t>(Stored(ColorToRGB(Brush()->Color())));
  Stretch(kq::Bounds(x, y, w, h), source, kq::Bounds(sx, sy, w, h),
          [&](const TBitmap& from, int tx, int ty, int fx, int fy) {
            // Source and pattern are converted to the target's colours before they are combined,
            // so a monochrome source enters the operation as the text and background colours.
            const auto s = static_cast<std::uint32_t>(SourceColor(from, fx, fy));
            const auto d = static_cast<std::uint32_t>(Get(tx, ty));
            Put(tx, ty, static_cast<TColor>(ApplyRop3(rop, p, s, d) & kRgbMask));
          });
}

// ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TRasterCanvas)

TRasterCanvas::TRasterCanvas(TBitmap& target) : target_(target) {}
TRasterCanvas::~TRasterCanvas() = default;

void TRasterCanvas::Fill(const TRect& rect, TColor rgb) {
  // Clipping once up front keeps the loops within the bitmap and lets callers pass rectangles that
  // reach beyond it.
  const TRect r = IntersectRect(rect, DrawArea());
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) target_.SetPixelColor(x, y, rgb);
}




TColor TRasterCanvas::Pixel(int x, int y) const {
  return target_.InImage(x, y) ? target_.PixelColor(x, y) : CLR_INVALID;
}

void TRasterCanvas::SetPixel(int x, int y, TColor color) { target_.SetPixelColor(x, y, ColorToRGB(color)); }

// Draws text as blocks, not letter shapes: each character except a space becomes a filled box one
// pixel narrower than its advance. A character 6 wide at x 10 fills columns 10 to 14 and leaves 15
// as the gap. Positions and widths are thus visible in the image without a font renderer.
void TRasterCanvas::PaintLine(const TTextLine& line, int lineHeight, const TRect& clip, bool opaque) {
  const int x0 = line.Origin.X, y0 = line.Origin.Y;
  if (opaque)
    Fill(IntersectRect(clip, {x0, y0, x0 + line.Width, y0 + lineHeight}), ColorToRGB(BkColor()));
  const TColor ink = ColorToRGB(TextColor());
  int x = x0;
  int offset = 0;
  for (std::string_view ch : SplitCharacters(*Font(), line.Shown)) {
    const int cw = TextWidth(ch);
    if (ch != " ") Fill(IntersectRect(clip, {x, y0, x + cw - 1, y0 + lineHeight}), ink);
    // The offsets were recorded by LayoutText in bytes of Shown, so offset grows by the byte size
    // of each character. The bar spans the full advance on the line's last row.
    for (const auto& u : line.Underlines)
      if (u.Offset == offset) Fill(IntersectRect(clip, {x, y0 + lineHeight - 1, x + cw, y0 + lineHeight}), ink);
    x += cw;
    offset += static_cast<int>(ch.size());
  }
}

TRect TRasterCanvas::DrawArea() const { return {0, 0, target_.Width(), target_.Height()}; }
// The pixel canvas asks this before each Get and Put it makes, and neither of those tests the
// bounds here.
bool TRasterCanvas::Inside(int x, int y) const { return target_.InImage(x, y); }
TColor TRasterCanvas::Get(int x, int y) const { return target_.PixelColor(x, y); }
void TRasterCanvas::Put(int x, int y, TColor rgb) { target_.SetPixelColor(x, y, rgb); }

// Converts between image kinds. From monochrome to colour, white becomes the background colour and
// black the text colour, so SetTextColor and SetBkColor tint the image. From colour to monochrome,
// the source's ConversionBkColor becomes white and anything else black. Between images of the same
// kind the pixel passes unchanged.
TColor TRasterCanvas::SourceColor(const TBitmap& source, int sx, int sy) const {
  const TColor c = source.PixelColor(sx, sy);
  if (source.Monochrome() && !target_.Monochrome())
    return ColorToRGB(c == clWhite ? BkColor() : TextColor());
  if (!source.Monochrome() && target_.Monochrome())
    return c == source.ConversionBkColor() ? clWhite : clBlack;
  return c;
}

// Reduces pen and brush colours for a monochrome target by lightness, unlike SourceColor, which
// compares with one background colour.
TColor TRasterCanvas::Stored(TColor rgb) const { return target_.Monochrome() ? ToMono(rgb) : rgb; }

// Compares addresses, so a separate bitmap with the same contents is read directly, without a
// copy.
bool TRasterCanvas::DrawsOn(const TBitmap& bitmap) const { return &bitmap == &target_; }

} // namespace kq
