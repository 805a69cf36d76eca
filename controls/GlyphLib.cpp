/*
 * Reaches the glyph library through two replaceable procedure pointers and copies its pixels into
 * bitmaps. LoadBmp passes Receive as a callback, which supplies a temporary buffer, and touches
 * the bitmap only after the library reports success.
 */
#include "controls/GlyphLib.h"

#include <cstring>
#include <vector>

namespace kqr {

namespace {

// The binding: set by InitControls, cleared by FiniControls.
struct Binding {
  ZxGetMaxBmpIDFn getMax = nullptr;
  ZxLoadBmpFn load = nullptr;
};
Binding binding;

struct Receiver {
  std::vector<unsigned char> pixels;
  int width = 0;
  int height = 0;
};

unsigned char* Receive(void* context, int width, int height, size_t size) {
  auto* r = static_cast<Receiver*>(context);
  // Three bytes per pixel without row padding are required: 16 by 15 must announce 720 bytes. Null
  // refuses the buffer.
  if (width < 0 || height < 0 ||
      size != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return nullptr;
  r->width = width;
  r->height = height;
  // An empty picture still gets one byte, so that its pointer is not mistaken for a refusal.
  r->pixels.assign(size > 0 ? size : 1, 0);
  return r->pixels.data();
}

} // namespace

void BindGlyphLibrary() { binding = {&::GetMaxBmpID, &::LoadBmp}; }

void UnbindGlyphLibrary() { binding = {}; }

bool GlyphLibraryBound() { return binding.getMax && binding.load; }

int GetMaxBmpID() { return binding.getMax ? binding.getMax() : 0; }

bool LoadBmp(kq::TBitmap& bitmap, int id) {
  if (!binding.load) return false;
  Receiver r;
  if (binding.load(&Receive, &r, id) == 0) return false;
  bitmap.SetPixelFormat(kq::pf24bit);
  bitmap.SetSize(r.width, r.height);
  const size_t row = static_cast<size_t>(r.width) * 3;
  for (int y = 0; y < r.height; ++y)
    std::memcpy(bitmap.ScanLine(y), r.pixels.data() + static_cast<size_t>(y) * row, row);
  return true;
}

TScopedGlyphLibrary::TScopedGlyphLibrary(ZxGetMaxBmpIDFn getMax, ZxLoadBmpFn load)
    : savedGetMax_(binding.getMax), savedLoad_(binding.load) {
  binding.getMax = getMax;
  binding.load = load;
}

// Nested scopes must end in reverse order, as each restores what it found.
TScopedGlyphLibrary::~TScopedGlyphLibrary() {
  binding.getMax = savedGetMax_;
  binding.load = savedLoad_;
}

} // namespace kqr
