// The bitmap check box: toggling by click, space and accelerator, values
// set from code, picture strips, and what it paints.
#include "ControlsTestSupport.h"
#include "controls/BtChkBox.h"
#include "platform/vcl/TypInfo.h"

namespace kqr::test {
namespace {

using namespace kq;

// The handler stores the state it finds during the event, so clicks shows both how often OnClick
// ran and that the change came first.
class BitCheckBoxTest : public ControlsTest {
protected:
  BitCheckBoxTest() {
    box = Make<TBitCheckBox>();
    box->SetBounds(10, 10, 97, 17);
    box->SetCaption("Abc");
    rec.notify = [this](TObject*) { clicks.push_back(box->State()); };
    box->OnClick = rec.NotifyEvent();
  }
  TBitCheckBox* box;
  TRecorder rec;
  std::vector<TCheckBoxState> clicks;  // the state each OnClick saw
};

TEST_F(BitCheckBoxTest, ValuesSetFromCodeFireNothing) {
  box->SetChecked(true);
  EXPECT_EQ(box->State(), cbChecked);
  box->SetState(cbGrayed);
  // Grayed counts as not checked, although it is not cbUnchecked either.
  EXPECT_FALSE(box->Checked());
  box->SetChecked(false);
  EXPECT_EQ(box->State(), cbUnchecked);
  // Setting the property by name takes another way in than the setter and must be just as silent.
  SetEnumProp(box, "Checked", "True");
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(clicks.empty());
}

TEST_F(BitCheckBoxTest, ClicksFollowTheToggleOrder) {
  struct Row {
    bool allowGrayed;
    std::vector<TCheckBoxState> states;
  };
  // With grayed allowed, the order from unchecked is grayed, checked, unchecked; without it,
  // checked and unchecked alternate. Each row ends where it began.
  for (const Row& row : {Row{true, {cbGrayed, cbChecked, cbUnchecked}}, Row{false, {cbChecked, cbUnchecked}}}) {
    SCOPED_TRACE(row.allowGrayed);
    // The starting state is set before the log is cleared, so the log holds only what the clicks
    // cause.
    box->SetState(cbUnchecked);
    box->SetAllowGrayed(row.allowGrayed);
    clicks.clear();
    for (size_t i = 0; i < row.states.size(); ++i) TUserDriver::Click(box);
    // Each OnClick runs once, after the change.
    EXPECT_EQ(clicks, row.states);
    EXPECT_EQ(form->ActiveControl(), box);
  }
}

TEST_F(BitCheckBoxTest, SpaceTogglesWithClickAccelWithout) {
  box->SetCaption("&Print");
  TUserDriver::Focus(box);
  // The key is sent to the form, which hands it to the focused control, so the box needs the focus
  // first.
  TUserDriver::PressKey(form, VK_SPACE);
  EXPECT_EQ(clicks, std::vector<TCheckBoxState>{cbChecked});
  // The lower-case letter matches the P marked in the caption. The box goes from checked to
  // unchecked, but the log stays at the one entry from the space key.
  TUserDriver::PressAccel(form, 'p');
  EXPECT_EQ(box->State(), cbUnchecked);
  EXPECT_EQ(clicks.size(), 1u);
  // A key handler that takes the space away keeps the state.
  rec.keyPress = [](TObject*, char& k) { k = 0; };
  // OnKeyPress gets the character by reference, and setting it to 0 swallows the key before the
  // box can toggle.
  box->OnKeyPress = rec.KeyPressEvent();
  TUserDriver::PressKey(form, VK_SPACE);
  EXPECT_EQ(box->State(), cbUnchecked);
}

TEST_F(BitCheckBoxTest, AccelOfADisabledBoxDoesNothing) {
  box->SetCaption("&Print");
  box->SetEnabled(false);
  TUserDriver::PressAccel(form, 'p');
  EXPECT_EQ(box->State(), cbUnchecked);
}

// The bitmap is left blank because the tests that use it depend on its size and not on its
// picture.
TOwned<TBitmap> Strip(int w, int h) {
  TOwned<TBitmap> b(new TBitmap());
  b->SetSize(w, h);
  return b;
}

TEST_F(BitCheckBoxTest, GlyphStripsSetTheImageCount) {
  struct Row {
    int w, h, countBefore, countAfter;
  };
  // The count changes only if the height is not 0 and divides the width; it is then width /
  // height, but at most 2. So 38x19 gives 2, 57x19 gives 3 cut to 2, and 19x19 gives 1, while
  // 19x14, 10x0 and 20x19 keep the count set before.
  for (const Row& r : {Row{38, 19, 1, 2}, Row{57, 19, 1, 2}, Row{19, 14, 2, 2}, Row{19, 19, 2, 1}, Row{10, 0, 2, 2},
                       Row{20, 19, 1, 1}}) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
    // The count has to be set first, since assigning the glyph may replace it.
    box->SetCheckedNumGlyphs(r.countBefore);
    auto b = Strip(r.w, r.h);
    box->SetCheckedGlyph(b.get());
    EXPECT_EQ(box->CheckedNumGlyphs(), r.countAfter);
    EXPECT_EQ(box->CheckedGlyph()->Width(), r.w);
  }
  // Assigning no glyph brings back the built-in 19 x 14 picture instead of leaving the box without
  // one.
  box->SetCheckedGlyph(nullptr);
  EXPECT_EQ(box->CheckedGlyph()->Width(), 19);
  EXPECT_EQ(box->CheckedGlyph()->Height(), 14);
  // Counts are held to 1 or 2: -3 and 0 become 1, while 3 and 9 become 2.
  for (int n : {-3, 0, 3, 9}) {
    box->SetGrayedNumGlyphs(n);
    EXPECT_EQ(box->GrayedNumGlyphs(), n < 1 ? 1 : 2);
  }
}

TEST(BitCheckBoxImages, ThreeStatesOnOneBox) {
  const TColor olive = RGB(128, 128, 0), white = RGB(255, 255, 255), grey = RGB(128, 128, 128),
               silver = RGB(192, 192, 192), blue = RGB(0, 0, 255);
  for (const char* name : {"CHECKED", "UNCHECKED", "GRAYED"}) {
    SCOPED_TRACE(name);
    TBitmap b;
    ASSERT_TRUE(LoadCheckBoxImage(b, name));
    EXPECT_EQ(b.Width(), 19);
    EXPECT_EQ(b.Height(), 14);
    // Olive is the colour left out when the picture is drawn; the area to the right of the box,
    // such as (17, 8), is filled with it.
    EXPECT_EQ(b.TransparentColor(), olive);
    // The 13 x 13 box: white top and left, grey bottom and right.
    EXPECT_EQ(b.PixelColor(5, 0), white);
    EXPECT_EQ(b.PixelColor(0, 5), white);
    EXPECT_EQ(b.PixelColor(5, 12), grey);
    EXPECT_EQ(b.PixelColor(12, 7), grey);
    EXPECT_EQ(b.PixelColor(2, 2), silver);
    EXPECT_EQ(b.PixelColor(17, 8), olive);
    // The mark is wider and taller than the 13 x 13 box, so blue pixels are counted inside and
    // outside it. The unchecked picture must have none at all.
    int blueInBox = 0, blueOutside = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 19; ++x)
        if (b.PixelColor(x, y) == blue) ++(x < 13 && y < 13 ? blueInBox : blueOutside);
    if (std::string(name) == "UNCHECKED") {
      EXPECT_EQ(blueInBox + blueOutside, 0);
    } else {
      EXPECT_GT(blueInBox, 10);
      EXPECT_GT(blueOutside, 0);
    }
  }
  TBitmap checked, grayed;
  LoadCheckBoxImage(checked, "CHECKED");
  LoadCheckBoxImage(grayed, "GRAYED");
  EXPECT_EQ(checked.PixelColor(14, 0), blue);  // the stroke leaves the box at the top right
  EXPECT_EQ(grayed.PixelColor(6, 13), blue);   // the question mark's dot below the box
  TBitmap other;
  // An unknown name is reported by the return value and not by an exception.
  EXPECT_FALSE(LoadCheckBoxImage(other, "OTHER"));
}

struct PaintCase {
  TCheckBoxState state;
  bool enabled;
  TLeftRight alignment;
  bool twoImages;
};

// Three states, two enabled settings and two alignments make 12 cases with the built-in pictures.
// Two more use a strip of two images, once disabled and once enabled.
TEST_F(BitCheckBoxTest, PaintsPictureAndCaption) {
  // Default font: 11 high, 6 wide a character; the caption "Abc" is 18 x 11.
  std::vector<PaintCase> cases;
  for (TCheckBoxState s : {cbUnchecked, cbChecked, cbGrayed})
    for (bool enabled : {true, false})
      for (TLeftRight a : {taRightJustify, taLeftJustify}) cases.push_back({s, enabled, a, false});
  cases.push_back({cbChecked, false, taRightJustify, true});
  cases.push_back({cbChecked, true, taRightJustify, true});
  for (const PaintCase& pc : cases) {
    SCOPED_TRACE(std::to_string(pc.state) + (pc.enabled ? " enabled " : " disabled ") +
                 std::to_string(pc.alignment) + (pc.twoImages ? " two" : " one"));
    // Each case paints a new box at its default size of 97 x 17, so no setting carries over from
    // the case before.
    TOwned<TBitCheckBox> b(Create<TBitCheckBox>(form));
    b->SetParent(form);
    b->SetCaption("Abc");
    b->SetState(pc.state);
    b->SetAlignment(pc.alignment);
    b->SetEnabled(pc.enabled);
    if (pc.twoImages) {
      auto strip = Strip(38, 14);
      b->SetCheckedGlyph(strip.get());
      // The strip's height of 14 does not divide its width of 38, so the count is not worked out
      // from the size and has to be set here, after the glyph.
      b->SetCheckedNumGlyphs(2);
    }
    TRecordingCanvas canvas;
    b->PaintTo(canvas);

    auto fills = OpsNamed(canvas, "FillRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].Rect, Rect(0, 0, 97, 17));
    EXPECT_EQ(fills[0].BrushColor, b->Color());

    // The text is 18 wide. With the picture on the left it starts at 23, which is the picture's 19
    // plus a gap of 4; with the picture on the right it starts at 1.
    const TRect text = pc.alignment == taRightJustify ? Rect(23, 1, 41, 15) : Rect(1, 1, 19, 15);
    auto texts = OpsNamed(canvas, "DrawText");
    if (pc.enabled) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].Rect, text);
      EXPECT_EQ(texts[0].FontColor, b->Font()->Color());
    } else {
      ASSERT_EQ(texts.size(), 2u);  // Ctl3D: the white shadow first
      EXPECT_EQ(texts[0].Rect, OffsetRect(text, 1, 1));
      EXPECT_EQ(texts[0].FontColor, clBtnHighlight);
      EXPECT_EQ(texts[1].Rect, text);
      EXPECT_EQ(texts[1].FontColor, clGrayText);
    }
    EXPECT_EQ(texts[0].Text, "Abc");
    EXPECT_EQ(texts[0].Flags & DT_SINGLELINE, DT_SINGLELINE);
    EXPECT_EQ(texts[0].BrushStyle, bsClear);

    auto pictures = OpsNamed(canvas, "BrushCopy");
    ASSERT_EQ(pictures.size(), 1u);
    // The names refer to the text: taRightJustify puts the picture at the left edge, and
    // taLeftJustify puts it at 97 - 19 = 78.
    const int left = pc.alignment == taRightJustify ? 0 : 97 - 19;
    EXPECT_EQ(pictures[0].Rect, Bounds(left, 1, 19, 14));
    // The second image of a strip, starting at x = 19, is for the disabled box. With a single
    // image the disabled box uses the same picture as the enabled one.
    const int sourceLeft = (!pc.enabled && pc.twoImages && pc.state == cbChecked) ? 19 : 0;
    EXPECT_EQ(pictures[0].Source, Bounds(sourceLeft, 0, 19, 14));
    // The colour left out belongs to the bitmap: white for the blank strip, olive for the built-in
    // pictures.
    EXPECT_EQ(pictures[0].Color, pc.twoImages && pc.state == cbChecked ? TColor(RGB(255, 255, 255))
                                                                         : TColor(RGB(128, 128, 0)));
    EXPECT_EQ(pictures[0].BitmapSize.cx, pc.twoImages && pc.state == cbChecked ? 38 : 19);
    if (pc.twoImages && pc.state == cbChecked) {
      EXPECT_EQ(pictures[0].Rect, Bounds(0, 1, 19, 14));
    }
    EXPECT_EQ(pictures[0].BrushColor, b->Color());
    EXPECT_TRUE(OpsNamed(canvas, "DrawFocusRect").empty());
  }
}

TEST_F(BitCheckBoxTest, DisabledWithoutCtl3DHasNoShadow) {
  // The white shadow belongs to the 3D look, so without Ctl3D the caption is drawn once, in grey.
  box->SetCtl3D(false);
  box->SetEnabled(false);
  TRecordingCanvas canvas;
  box->PaintTo(canvas);
  auto texts = OpsNamed(canvas, "DrawText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].FontColor, clGrayText);
}

TEST_F(BitCheckBoxTest, FocusFrameAroundTheCaption) {
  TUserDriver::Focus(box);
  ASSERT_TRUE(box->Focused());
  TRecordingCanvas canvas;
  box->PaintTo(canvas);
  auto frames = OpsNamed(canvas, "DrawFocusRect");
  ASSERT_EQ(frames.size(), 1u);
  // The frame is the caption's rectangle (23, 1, 41, 15) widened by one pixel on each side.
  EXPECT_EQ(frames[0].Rect, Rect(22, 0, 42, 16));
}

TEST_F(BitCheckBoxTest, AmpersandIsNotMeasured) {
  box->SetCaption("&Abc");
  TRecordingCanvas canvas;
  box->PaintTo(canvas);
  auto texts = OpsNamed(canvas, "DrawText");
  ASSERT_EQ(texts.size(), 1u);
  // This is the same rectangle as for "Abc". Counting the ampersand as a fourth character of 6
  // pixels would move the right edge from 41 to 47.
  EXPECT_EQ(texts[0].Rect, Rect(23, 1, 41, 15));
}

} // namespace
} // namespace kqr::test
