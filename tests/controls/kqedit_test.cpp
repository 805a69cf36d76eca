// The labelled edit (current generation only).
#include "ControlsTestSupport.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/TypInfo.h"

#if KQ_GEN >= 9
#include "controls/KqEdit.h"

namespace kqr::test {
namespace {

using namespace kq;

// Checks that a labelled edit keeps its label beside it and passes caption, visibility, enabling
// and parent on to it. The label is owned by the edit but parented where the edit stands, so both
// use the same coordinates. Expected places follow from the edit's bounds, the fixed 48 by 13
// label and a spacing of 4.
class KqEditTest : public ControlsTest {
protected:
  KqEditTest() {
    edit = Make<TKqEdit>();
    edit->SetBounds(68, 11, 41, 21);
    label = edit->EditLabel();
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 48, 13);
    edit->SetLabelSpacing(4);
  }
  TKqEdit* edit;
  TLabel* label;
};

TEST_F(KqEditTest, LabelStandsBesideTheEdit) {
  EXPECT_EQ(label->Name(), "EditLabel");
  EXPECT_EQ(label->Owner(), edit);
  EXPECT_EQ(label->Parent(), form);
  EXPECT_EQ(label->FocusControl(), edit);
  EXPECT_EQ(edit->LabelPosition(), lpLeft);
  struct Row {
    TLabelPosition pos;
    TPoint at;
  };
  // Left is 68 - 48 - 4 = 16, right 68 + 41 + 4 = 113, above 11 - 13 - 4 = -6 and below 11 + 21 +
  // 4 = 36. Beside the edit the top is 11 + 10 - 6 = 15.
  for (const Row& r : {Row{lpLeft, {16, 15}}, Row{lpAbove, {68, -6}}, Row{lpRight, {113, 15}}, Row{lpBelow, {68, 36}}}) {
    edit->SetLabelPosition(r.pos);
    EXPECT_EQ(label->BoundsRect(), Bounds(r.at.X, r.at.Y, 48, 13)) << r.pos;
  }
  // A negative spacing is ignored. Zero is valid and, with lpBelow left over from the last row,
  // gives 11 + 21 = 32.
  edit->SetLabelSpacing(-1);
  EXPECT_EQ(edit->LabelSpacing(), 4);
  edit->SetLabelSpacing(0);
  EXPECT_EQ(label->Top(), 32);
}

TEST_F(KqEditTest, LabelFollowsTheEdit) {
  edit->SetBounds(100, 50, 41, 21);
  EXPECT_EQ(label->BoundsRect(), Bounds(48, 54, 48, 13));
  edit->SetVisible(false);
  EXPECT_FALSE(label->Visible());
  edit->SetVisible(true);
  edit->SetEnabled(false);
  EXPECT_FALSE(label->Enabled());
  EXPECT_TRUE(label->Visible());
  auto* box = Make<TGroupBox>();
  edit->SetParent(box);
  EXPECT_EQ(label->Parent(), box);
}

TEST_F(KqEditTest, CaptionIsTheLabels) {
  edit->SetText("typed");
  edit->SetCaption(GB("层级"));
  EXPECT_EQ(label->Caption(), GB("层级"));
  EXPECT_EQ(edit->Text(), "typed");
  EXPECT_EQ(GetStrProp(edit, "Caption"), GB("层级"));
  SetStrProp(edit, "Caption", "Level");
  EXPECT_EQ(label->Caption(), "Level");
  EXPECT_EQ(GetEnumProp(edit, "LabelPosition"), "lpLeft");
  EXPECT_EQ(GetOrdProp(edit, "LabelSpacing"), 4);
  // Without its label the edit answers an empty caption and ignores the
  // position.
  label->Free();
  EXPECT_EQ(edit->EditLabel(), nullptr);
  EXPECT_EQ(edit->Caption(), "");
  edit->SetLabelPosition(lpAbove);
  EXPECT_EQ(edit->LabelPosition(), lpLeft);
  // These calls have no expectations: they only have to get through with no label to write to or
  // move.
  edit->SetCaption("x");
  edit->SetBounds(1, 1, 41, 21);
}

} // namespace
} // namespace kqr::test
#endif
