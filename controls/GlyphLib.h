#pragma once
// The binding to the glyph library ZxResD5: its two procedures, which the
// loader bound when the plug-in loaded (the plug-in links the library, so
// it does not load without it), in force from InitControls on. Only the
// glyph speed button asks it for pictures.
#include "platform/outside/ZxResD5/ZxResD5.h"
#include "platform/vcl/Bitmap.h"

namespace kqr {

// Puts the library's GetMaxBmpID and LoadBmp in force.
void BindGlyphLibrary();
// Forgets the procedures.
void UnbindGlyphLibrary();
bool GlyphLibraryBound();

// The library's highest glyph number; 0 while nothing is bound.
int GetMaxBmpID();
// Glyph `id` into the bitmap (24-bit, the library's size); false when the
// library cannot give it, and then the bitmap is as it was.
bool LoadBmp(kq::TBitmap& bitmap, int id);

// Other procedures in place of the bound ones for the lifetime of the
// object (tests), then the binding before.
class TScopedGlyphLibrary {
public:
  TScopedGlyphLibrary(ZxGetMaxBmpIDFn getMax, ZxLoadBmpFn load);
  ~TScopedGlyphLibrary();
  TScopedGlyphLibrary(const TScopedGlyphLibrary&) = delete;
  TScopedGlyphLibrary& operator=(const TScopedGlyphLibrary&) = delete;

private:
  ZxGetMaxBmpIDFn savedGetMax_;
  ZxLoadBmpFn savedLoad_;
};

} // namespace kqr
