// What InitControls makes known to form descriptions, per generation.
#include <gtest/gtest.h>

#include "controls/ControlsLib.h"
#include "controls/GlyphLib.h"
#include "platform/vcl/Classes.h"
#include "tests/support/Fixture.h"

namespace kqr {
namespace {

// Starts a fixture platform, points its library path at the delivery directory and calls
// InitControls, then looks classes up by name. The path is set first, so it is in place when the
// glyph library is bound. FiniControls must undo both effects, the binding and the registrations.
TEST(ControlsLibrary, RegistersTheClassesOfItsGeneration) {
  kq::test::PlatformFixture platform;
  platform.settings().libraryPath = {KQ_TEST_DELIVER_DIR};
  InitControls();
  EXPECT_TRUE(GlyphLibraryBound());
  for (const char* name : {"TSelectPanel", "TZelListView", "TZelMaskEdit", "TZelCheckBox", "TBitCheckBox",
                           "TGSpeedButton", "TF2Button", "TKqRadioButton", "TKqRadioGroup", "TExtPageControl",
                           "TKqSpinEdit", "TDBLabel"})
    EXPECT_NE(kq::GetClass(name), nullptr) << name;
  // The labelled edits belong to the current generation only.
  for (const char* name : {"TKqEdit", "TKqDBEdit", "TKqBtnDBEdit"}) {
    // KQ_GEN is fixed when the test is built, so a build checks one side: registered from 9 on,
    // absent below.
    if constexpr (KQ_GEN >= 9)
      EXPECT_NE(kq::GetClass(name), nullptr) << name;
    else
      EXPECT_EQ(kq::GetClass(name), nullptr) << name;
  }
  FiniControls();
  EXPECT_FALSE(GlyphLibraryBound());
  EXPECT_EQ(kq::GetClass("TSelectPanel"), nullptr);
}

} // namespace
} // namespace kqr
