// The disabled images of one-image glyph buttons (current generation only).
#include <cstdint>
#include <vector>

#include "framework/KQForm.h"

namespace kqr {

namespace {

// The members follow the byte order of a 24-bit bitmap row: blue, green, red.
struct Bgr {
  std::uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

Bgr BgrOf(kq::TColor c) {
  const kq::TColor rgb = kq::ColorToRGB(c);
  return {static_cast<std::uint8_t>(kq::GetBValue(rgb)), static_cast<std::uint8_t>(kq::GetGValue(rgb)),
          static_cast<std::uint8_t>(kq::GetRValue(rgb))};
}

Bgr PixelAt(const std::uint8_t* row, int x) { return {row[3 * x], row[3 * x + 1], row[3 * x + 2]}; }

void PutPixel(std::uint8_t* row, int x, Bgr p) {
  row[3 * x] = p.b;
  row[3 * x + 1] = p.g;
  row[3 * x + 2] = p.r;
}

void Fill(kq::TBitmap& bmp, Bgr p) {
  for (int y = 0; y < bmp.Height(); ++y) {
    std::uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < bmp.Width(); ++x) PutPixel(row, x, p);
  }
}

} // namespace

// Marks the dark pixels and those on the edge of the transparent area, then draws them as an
// embossed shape on the button face. A null Src gives an empty bitmap, a zero-sized one a plain
// copy.
kq::TOwned<kq::TBitmap> CreateDisabledBitmap(kq::TBitmap* Src) {
  kq::TOwned<kq::TBitmap> result(kq::Create<kq::TBitmap>());
  if (!Src) return result;
  // This converts the caller's bitmap itself. The three-byte pixel access here and in
  // AddDisabledGlyph depends on it.
  Src->SetPixelFormat(kq::pf24bit);
  result->Assign(Src);
  const int w = Src->Width();
  const int h = Src->Height();
  if (w == 0 || h == 0) return result;
  const Bgr t = BgrOf(Src->TransparentColor());

  // The marked pixels are kept in a mask of their own rather than read back
  // as black from the image, so a black transparent colour works too.
  std::vector<bool> marked(static_cast<size_t>(w) * static_cast<size_t>(h), false);
  for (int y = 0; y < h; ++y) {
    // At the border a pixel stands in for its missing neighbour. It is known not to be transparent
    // by then, so the border alone marks nothing.
    const std::uint8_t* above = Src->ScanLine(y > 0 ? y - 1 : y);
    const std::uint8_t* row = Src->ScanLine(y);
    const std::uint8_t* below = Src->ScanLine(y < h - 1 ? y + 1 : y);
    for (int x = 0; x < w; ++x) {
      const Bgr p = PixelAt(row, x);
      if (p == t) continue;
      // 384 is half of 768: grey 100 sums to 300 and is marked, grey 200 sums to 600 and needs a
      // transparent neighbour.
      bool mark = p.r + p.g + p.b < 384;
      if (!mark)
        mark = PixelAt(above, x) == t || PixelAt(below, x) == t || PixelAt(row, x > 0 ? x - 1 : x) == t ||
               PixelAt(row, x < w - 1 ? x + 1 : x) == t;
      marked[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = mark;
    }
  }

  Fill(*result, BgrOf(kq::clBtnFace));
  auto paint = [&](int dx, int dy, Bgr colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!marked[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]) continue;
        const int tx = x + dx, ty = y + dy;
        // Offsets are 0 or 1, so only the right and bottom limits can be passed.
        if (tx < w && ty < h) PutPixel(result->ScanLine(ty), tx, colour);
      }
  };
  // The highlight goes first, so the shadow covers it where they overlap.
  paint(1, 1, BgrOf(kq::clBtnHighlight));
  paint(0, 0, BgrOf(kq::clBtnShadow));
  return result;
}

void AddDisabledGlyph(kq::TBitmap* Glyph) {
  if (!Glyph) return;
  kq::TOwned<kq::TBitmap> disabled = CreateDisabledBitmap(Glyph);
  // The original is kept aside because Glyph is refilled below.
  kq::TOwned<kq::TBitmap> copy(kq::Create<kq::TBitmap>());
  copy->Assign(Glyph);
  const int w = copy->Width();
  const int h = copy->Height();
  const Bgr t = BgrOf(Glyph->TransparentColor());
  // A 16-pixel glyph becomes 32 wide: columns 0 to 15 hold the original, 16 to 31 the disabled
  // image.
  Glyph->SetWidth(2 * w);
  Fill(*Glyph, t);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = Glyph->ScanLine(y);
    const std::uint8_t* left = copy->ScanLine(y);
    const std::uint8_t* right = disabled->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      PutPixel(row, x, PixelAt(left, x));
      PutPixel(row, w + x, PixelAt(right, x));
    }
  }
}

} // namespace kqr
