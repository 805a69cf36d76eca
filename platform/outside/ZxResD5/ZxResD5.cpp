// ZxResD5.so: numbered button glyphs, drawn here as small pixel art.
#include "platform/outside/ZxResD5/ZxResD5.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

// Draws small button pictures in memory and hands them out as 24-bit pixels. Each drawing function
// paints boxes, lines and rings on an Image that starts out all kOlive, later shapes covering
// earlier ones. Glyphs builds the table from id to finished picture on first use and keeps it;
// LoadBmp looks an id up, asks the caller's callback for memory and copies the pixels there. Some
// pictures are double-width strips with a disabled copy on the right.
#define ZX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Rgb {
  unsigned char r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Also stands for "nothing drawn here" in Disabled, so a picture cannot use it as an ordinary
// colour.
constexpr Rgb kOlive{128, 128, 0};  // the transparent colour
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGray{128, 128, 128};
constexpr Rgb kSilver{192, 192, 192};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kMaroon{128, 0, 0};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kTeal{0, 128, 128};
constexpr Rgb kAqua{0, 255, 255};

// The highest id accepted, not a count: many ids below it have no picture.
constexpr int kMaxId = 100;
constexpr int kSize = 21;

class Image {
public:
  Image(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width * height), kOlive) {}
  int Width() const { return w_; }
  int Height() const { return h_; }
  // Outside the picture reads as background, which lets Disabled look one pixel past the edge.
  Rgb Get(int x, int y) const { return In(x, y) ? px_[Index(x, y)] : kOlive; }
  // Points outside are dropped, so shapes may run over the edge without a check of their own.
  void Set(int x, int y, Rgb c) {
    if (In(x, y)) px_[Index(x, y)] = c;
  }
  // Corners inclusive.
  void Fill(int l, int t, int r, int b, Rgb c) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) Set(x, y, c);
  }
  void Frame(int l, int t, int r, int b, Rgb c) {
    for (int x = l; x <= r; ++x) {
      Set(x, t, c);
      Set(x, b, c);
    }
    for (int y = t; y <= b; ++y) {
      Set(l, y, c);
      Set(r, y, c);
    }
  }
  // Both ends included.
  void Line(int x0, int y0, int x1, int y1, Rgb c) {
    // Bresenham's algorithm in whole numbers, with dy kept negative. Both tests use the same e2,
    // so one step can move in x and y together. From (7,5) to (10,9) it sets (7,5), (8,6), (9,7),
    // (9,8) and (10,9).
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
      Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  // Pixels whose centre lies within radius (outer) and outside inner.
  void Ring(int cx, int cy, int outer, int inner, Rgb c) {
    for (int y = cy - outer; y <= cy + outer; ++y)
      for (int x = cx - outer; x <= cx + outer; ++x) {
        int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        // Radius squared plus radius stands in for (radius + 0.5) squared, which avoids fractions.
        // Outer 6 and inner 4 keep squared distances from 21 to 42.
        if (d <= outer * outer + outer && d > inner * inner + inner) Set(x, y, c);
      }
  }
  void Disc(int cx, int cy, int radius, Rgb c) { Ring(cx, cy, radius, -1, c); }
  // Another image of the same height at column dx.
  void Paste(const Image& src, int dx) {
    // Background pixels are copied too, so whatever was at the target is replaced.
    for (int y = 0; y < src.h_; ++y)
      for (int x = 0; x < src.w_; ++x) Set(dx + x, y, src.Get(x, y));
  }
  // Rows follow each other without padding, row 0 first, so out must hold width * height * 3
  // bytes: 1323 for a 21 by 21 picture.
  void WriteBgr(unsigned char* out) const {
    for (const Rgb& p : px_) {
      *out++ = p.b;
      *out++ = p.g;
      *out++ = p.r;
    }
  }

private:
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  // Row by row: (2,1) in a picture 21 wide is element 23. Valid only for points that pass In.
  size_t Index(int x, int y) const { return static_cast<size_t>(y * w_ + x); }
  int w_, h_;
  std::vector<Rgb> px_;
};

// The disabled look: every dark pixel of the picture in grey, with a white
// shadow one pixel down and right where the picture leaves background.
Image Disabled(const Image& src) {
  Image out(src.Width(), src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      Rgb p = src.Get(x, y);
      // Must come before the brightness test, where kOlive scores 1152 and would count as dark.
      if (p == kOlive) continue;
      // Weighted brightness, at most 2550. Red (765) and grey (1280) turn grey; aqua (1785),
      // silver (1920) and yellow (2295) are left as background.
      if (p.r * 3 + p.g * 6 + p.b < 1600) {
        out.Set(x, y, kGray);
        // Looks at src, not out: a shadow goes only where the picture itself has background, so it
        // cannot cover a grey pixel.
        if (src.Get(x + 1, y + 1) == kOlive) out.Set(x + 1, y + 1, kWhite);
      }
    }
  return out;
}

// For a picture 21 wide the strip is 42: columns 0 to 20 normal, 21 to 41 disabled.
Image WithDisabled(const Image& normal) {
  Image strip(normal.Width() * 2, normal.Height());
  strip.Paste(normal, 0);
  strip.Paste(Disabled(normal), normal.Width());
  return strip;
}

// Draws the line again one pixel right and one pixel down, so it reaches one past the given ends:
// (18,18) also sets (19,18) and (18,19).
void ThickLine(Image& im, int x0, int y0, int x1, int y1, Rgb c) {
  im.Line(x0, y0, x1, y1, c);
  im.Line(x0 + 1, y0, x1 + 1, y1, c);
  im.Line(x0, y0 + 1, x1, y1 + 1, c);
}

// A magnifying glass: the lookup window.
Image Lookup() {
  Image im(kSize, kSize);
  im.Disc(8, 8, 5, kAqua);
  // Drawn after the lens so that the rim covers its outer edge.
  im.Ring(8, 8, 6, 4, kNavy);
  im.Set(6, 6, kWhite);
  im.Set(7, 5, kWhite);
  im.Set(5, 7, kWhite);
  ThickLine(im, 12, 12, 18, 18, kMaroon);
  return im;
}

// A calendar leaf with its day grid.
Image Date() {
  Image im(kSize, kSize);
  im.Fill(3, 4, 17, 17, kWhite);
  im.Fill(3, 4, 17, 7, kRed);
  im.Frame(2, 3, 18, 18, kBlack);
  for (int x : {6, 14}) im.Fill(x, 1, x + 1, 5, kBlack);
  for (int y : {10, 13, 16})
    for (int x : {5, 8, 11, 14}) im.Fill(x, y, x + 1, y, kNavy);
  // Recolours one mark of the grid, so it has to follow the loop.
  im.Fill(11, 13, 12, 13, kRed);
  return im;
}

// A written sheet struck through: clear the whole list.
Image Clear() {
  Image im(kSize, kSize);
  im.Fill(3, 2, 13, 17, kWhite);
  im.Frame(3, 2, 13, 17, kBlack);
  for (int y : {5, 8, 11, 14}) im.Line(5, y, 11, y, kGray);
  ThickLine(im, 9, 8, 17, 16, kRed);
  ThickLine(im, 17, 8, 9, 16, kRed);
  return im;
}

// One row with a cross: delete the selected row.
Image Delete() {
  Image im(kSize, kSize);
  im.Fill(2, 8, 18, 12, kWhite);
  im.Frame(2, 8, 18, 12, kNavy);
  ThickLine(im, 5, 4, 14, 14, kRed);
  ThickLine(im, 14, 4, 5, 14, kRed);
  return im;
}

// Two people: the users to notify.
Image Users() {
  Image im(kSize, kSize);
  im.Disc(13, 10, 5, kTeal);
  im.Fill(8, 11, 18, 16, kTeal);
  im.Disc(13, 5, 3, kYellow);
  // The front figure comes second and covers part of the teal one behind it.
  im.Disc(7, 13, 5, kNavy);
  im.Fill(2, 14, 12, 19, kNavy);
  im.Disc(7, 8, 3, kYellow);
  im.Ring(7, 8, 3, 2, kBlack);
  return im;
}

// A coin with the yuan sign.
Image Currency() {
  Image im(kSize, kSize);
  im.Disc(10, 10, 8, kYellow);
  im.Ring(10, 10, 8, 7, kMaroon);
  // Two arms meet the stem at (10,9); two bars cross it below.
  im.Line(7, 5, 10, 9, kMaroon);
  im.Line(13, 5, 10, 9, kMaroon);
  im.Line(10, 9, 10, 15, kMaroon);
  im.Line(7, 10, 13, 10, kMaroon);
  im.Line(7, 12, 13, 12, kMaroon);
  return im;
}

// A page with a pen: footer and sign-off texts.
Image Note() {
  Image im(kSize, kSize);
  im.Fill(3, 1, 14, 18, kWhite);
  im.Frame(3, 1, 14, 18, kBlack);
  for (int y : {4, 7, 10, 13}) im.Line(5, y, 12, y, kGray);
  ThickLine(im, 10, 16, 17, 9, kBlue);
  im.Set(9, 18, kBlack);
  im.Set(10, 18, kBlack);
  return im;
}

// An open ledger: the chart of accounts.
Image Account() {
  Image im(kSize, kSize);
  im.Fill(2, 4, 9, 16, kWhite);
  im.Fill(11, 4, 18, 16, kWhite);
  im.Frame(1, 3, 10, 17, kNavy);
  // Shares column 10 with the left page's frame, which forms the spine.
  im.Frame(10, 3, 19, 17, kNavy);
  for (int y : {6, 9, 12, 15}) {
    im.Line(3, y, 8, y, kSilver);
    im.Line(12, y, 17, y, kSilver);
  }
  // Repaints the first rule of the right page, so it must follow the loop.
  im.Line(12, 6, 17, 6, kRed);
  return im;
}

const std::map<int, Image>& Glyphs() {
  // The language runs this initialiser once, even with several threads. A new id must lie between
  // 1 and kMaxId or LoadBmp refuses it, and emplace ignores an id that is already present.
  static const std::map<int, Image> glyphs = [] {
    std::map<int, Image> m;
    m.emplace(4, WithDisabled(Clear()));
    m.emplace(8, Lookup());
    m.emplace(9, WithDisabled(Date()));
    m.emplace(39, Users());
    m.emplace(44, Currency());
    m.emplace(47, Delete());
    m.emplace(81, Note());
    m.emplace(84, Account());
    return m;
  }();
  return glyphs;
}

} // namespace

ZX_EXPORT int GetMaxBmpID(void) { return kMaxId; }

// Answers 1 once the pixels are in the caller's memory, else 0. The id is looked up before alloc
// is called, so an id without a picture allocates nothing. The callback learns the real size from
// its arguments: ids 4 and 9 ask for 42 by 21 pixels, 2646 bytes.
ZX_EXPORT int LoadBmp(ZxAllocFn alloc, void* context, int id) {
  if (!alloc || id < 1 || id > kMaxId) return 0;
  const auto& glyphs = Glyphs();
  auto it = glyphs.find(id);
  if (it == glyphs.end()) return 0;
  const Image& im = it->second;
  size_t size = static_cast<size_t>(im.Width()) * static_cast<size_t>(im.Height()) * 3;
  unsigned char* out = alloc(context, im.Width(), im.Height(), size);
  if (!out) return 0;
  im.WriteBgr(out);
  return 1;
}
