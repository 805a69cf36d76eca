#pragma once
// ZxResD5: the library of numbered button glyphs (ZxResD5.so). A plug-in
// links it, so the loader binds the two procedures by name from the copy
// beside the plug-in when it loads, and the plug-in does not load without
// it.
//
// A glyph is a horizontal strip of square images of one height: the
// normal image, and for some numbers a second one for the disabled state.
// The pictures are our own, drawn when the library is loaded; the
// transparent colour is olive (red 128, green 128, blue 0), the colour of
// every glyph's bottom-left pixel. Glyph numbers run from 1 to
// GetMaxBmpID; numbers without a picture are answered with 0.
//
// Numbers with pictures (image size 21 x 21):
//    4  clear the list (two images)      39  users to notify
//    8  lookup                           44  currency
//    9  date (two images)                47  delete one row
//   81  footer / sign-off text           84  account lookup
//
// Buffer ownership: the library never hands out memory of its own. It asks
// the caller for exactly one buffer through `alloc`, writes the glyph into
// it and keeps no reference; the buffer is the caller's. Thread-safe; the
// pictures are drawn once, on first use.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Answers a writable buffer of exactly `size` bytes owned by the caller for
// an image of width x height pixels, or NULL to refuse.
typedef unsigned char* (*ZxAllocFn)(void* context, int width, int height, size_t size);

// "GetMaxBmpID": the highest glyph number the library answers for.
typedef int (*ZxGetMaxBmpIDFn)(void);

// "LoadBmp": writes glyph `id` into the buffer `alloc` gives: `height` rows
// from the top, each `width` pixels of three bytes (blue, green, red),
// without padding, so size = width * height * 3. Answers 1 when written; 0
// when the library has no glyph of that number or alloc refused, and then
// nothing was written.
typedef int (*ZxLoadBmpFn)(ZxAllocFn alloc, void* context, int id);

__attribute__((visibility("default"))) int GetMaxBmpID(void);
__attribute__((visibility("default"))) int LoadBmp(ZxAllocFn alloc, void* context, int id);

#ifdef __cplusplus
}
#endif
