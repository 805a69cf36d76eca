// The glyph library stand-in, bound as a plug-in binds it (the library
// itself missing at load: tests/framework/hosted_plugin_test.cpp).
#include <gtest/gtest.h>

#include "controls/GlyphLib.h"
#include "tests/support/Fixture.h"

namespace kqr {
namespace {

struct Bound {
  Bound() { BindGlyphLibrary(); }
  ~Bound() { UnbindGlyphLibrary(); }
};

TEST(GlyphLibrary, AnswersTheGlyphsOfTheLinkedLibrary) {
  Bound bound;
  ASSERT_TRUE(GlyphLibraryBound());
  EXPECT_EQ(GetMaxBmpID(), 100);

  struct Row {
    int id;
    int width;
  };
  // The numbers the forms and controls use; 4 and 9 carry a disabled image.
  for (const Row& r : {Row{4, 42}, Row{8, 21}, Row{9, 42}, Row{39, 21}, Row{44, 21}, Row{47, 21}, Row{81, 21},
                       Row{84, 21}}) {
    SCOPED_TRACE(r.id);
    kq::TBitmap b;
    ASSERT_TRUE(LoadBmp(b, r.id));
    EXPECT_EQ(b.Width(), r.width);
    EXPECT_EQ(b.Height(), 21);
    EXPECT_EQ(b.PixelFormat(), kq::pf24bit);
    const kq::TColor olive = kq::RGB(128, 128, 0);
    EXPECT_EQ(b.TransparentColor(), olive);
    // Every image of the strip shows a picture.
    for (int image = 0; image < r.width / 21; ++image) {
      int drawn = 0;
      for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) drawn += b.PixelColor(image * 21 + x, y) != olive;
      EXPECT_GT(drawn, 30) << "image " << image;
    }
  }
  // Glyphs differ from each other.
  kq::TBitmap a, c;
  LoadBmp(a, 8);
  LoadBmp(c, 84);
  int differ = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) differ += a.PixelColor(x, y) != c.PixelColor(x, y);
  EXPECT_GT(differ, 30);

  for (int missing : {0, 5, 100, 101, -1}) {
    SCOPED_TRACE(missing);
    kq::TBitmap b;
    b.SetSize(3, 2);
    EXPECT_FALSE(LoadBmp(b, missing));
    EXPECT_EQ(b.Width(), 3);
  }
}

TEST(GlyphLibrary, NothingAnswersBeforeTheBindingIsInForce) {
  ASSERT_FALSE(GlyphLibraryBound());
  EXPECT_EQ(GetMaxBmpID(), 0);
  kq::TBitmap b;
  EXPECT_FALSE(LoadBmp(b, 8));
}

int FakeMax() { return 7; }
int FakeLoad(ZxAllocFn alloc, void* context, int id) {
  unsigned char* p = alloc(context, id, 1, static_cast<size_t>(id) * 3);
  if (!p) return 0;
  for (int i = 0; i < id * 3; ++i) p[i] = static_cast<unsigned char>(i);
  return 1;
}

TEST(GlyphLibrary, ScopedProceduresStandIn) {
  {
    TScopedGlyphLibrary fake(&FakeMax, &FakeLoad);
    EXPECT_EQ(GetMaxBmpID(), 7);
    kq::TBitmap b;
    ASSERT_TRUE(LoadBmp(b, 2));
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 1);
    EXPECT_EQ(b.PixelColor(1, 0), kq::RGB(5, 4, 3));  // blue, green, red in the buffer
  }
  EXPECT_EQ(GetMaxBmpID(), 0);
}

} // namespace
} // namespace kqr
