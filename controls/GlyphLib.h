#pragma once
// The binding to the glyph library ZxResD5: its two procedures, looked up
// by name when the plug-in loads (InitControls). Only the glyph speed
// button asks it for pictures.
#include "platform/outside/ZxResD5/ZxResD5.h"
#include "platform/vcl/Bitmap.h"

namespace kqr {

// Loads "ZxResD5.dll" from the plug-in's folder (then the executable's and
// the library path) and binds GetMaxBmpID and LoadBmp. Raises
// kq::Exception when the library or either procedure is missing: the
// plug-in does not load without it.
void BindGlyphLibrary();
// Forgets the procedures and frees the library.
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
