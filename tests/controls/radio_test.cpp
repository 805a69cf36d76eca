// The radio button with its own caption painting, and the radio group.
#include "ControlsTestSupport.h"
#include "controls/KqRadioGroup.h"
#include "controls/ControlsLib.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Paint.h"

namespace kqr::test {
namespace {

using namespace kq;

// Checks a radio button that paints its own caption and a group that lays out such buttons and
// tracks the chosen one. Painting is judged by the last operations on a recording canvas, since
// the button draws over what the platform drew first. In the group, ItemIndex, the checked buttons
// and OnClick must agree whether the choice comes from code, a user's click, a removed line or a
// loaded form. The group fixture records ItemIndex at each OnClick, so both the number of events
// and the value they saw can be compared.
TEST(KqRadioButton, CaptionOffsetByFontSize) {
  struct Row {
    int size, offset;
  };
  // The rows sit on both edges of the steps, so a shifted boundary shows: 8 still gives 17, and 9
  // gives 19. Sizes of zero or less and sizes above 80 share the value 44.
  for (const Row& r : {Row{-3, 44}, Row{0, 44}, Row{1, 17}, Row{8, 17}, Row{9, 19}, Row{15, 19}, Row{16, 20},
                       Row{17, 20}, Row{18, 21}, Row{23, 21}, Row{24, 23}, Row{29, 23}, Row{30, 25}, Row{35, 25},
                       Row{36, 27}, Row{41, 27}, Row{42, 29}, Row{43, 29}, Row{44, 31}, Row{60, 31}, Row{61, 39},
                       Row{80, 39}, Row{81, 44}}) {
    EXPECT_EQ(TKqRadioButton::CaptionOffset(r.size), r.offset) << r.size;
  }
}

TEST_F(ControlsTest, RadioButtonPaintsItsCaptionOverThePlatforms) {
  for (int size : {9, 16}) {
    SCOPED_TRACE(size);
    auto* b = Make<TKqRadioButton>();
    b->SetBounds(10, 10, 113, 17);
    b->SetCaption("&Daily");
    b->Font()->SetSize(size);
    b->SetEnabled(false);
    TRecordingCanvas canvas;
    PaintControl(*b, canvas);
    const int offset = size == 9 ? 19 : 20;
    auto rects = OpsNamed(canvas, "Rectangle");
    ASSERT_FALSE(rects.empty());
    // For size 9 the wipe runs from 19 - 4 = 15 to 117 across and from -4 to 21 down. It reaches
    // past the button's edges and uses one colour for pen and brush, so no outline shows.
    EXPECT_EQ(rects.back().Rect, Rect(offset - 4, -4, 113 + 4, 17 + 4));
    EXPECT_EQ(rects.back().BrushColor, b->Color());
    EXPECT_EQ(rects.back().PenColor, b->Color());
    auto texts = OpsNamed(canvas, "DrawText");
    ASSERT_FALSE(texts.empty());
    const TCanvasOp& last = texts.back();
    EXPECT_EQ(last.Text, "&Daily");
    EXPECT_EQ(last.Rect, Rect(offset, 0, 113, 17));
    EXPECT_EQ(last.Flags, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // Drawn in the font colour although disabled.
    EXPECT_EQ(last.FontColor, b->Font()->Color());
    EXPECT_EQ(last.FontHeight, b->Font()->Height());
  }
}

TEST_F(ControlsTest, AFocusedRadioButtonFramesItsOwnCaption) {
  auto* b = Make<TKqRadioButton>();
  auto* other = Make<TKqRadioButton>();
  b->SetBounds(10, 10, 113, 17);
  other->SetBounds(10, 40, 113, 17);
  b->SetCaption("&Daily");
  b->Font()->SetSize(9);
  // Another button takes the focus first, so b surely lacks it in the first painting.
  TUserDriver::Focus(other);
  TRecordingCanvas idle;
  PaintControl(*b, idle);
  EXPECT_TRUE(OpsNamed(idle, "DrawFocusRect").empty());
  TUserDriver::Focus(b);
  TRecordingCanvas canvas;
  PaintControl(*b, canvas);
  // After the wipe, around the caption as it shows ("Daily", the "&"
  // only underlines).
  ASSERT_FALSE(canvas.Ops().empty());
  // The frame has to be the last operation; drawn before the wipe it would be erased.
  const TCanvasOp& last = canvas.Ops().back();
  EXPECT_EQ(last.Op, "DrawFocusRect");
  TRecordingCanvas measure;
  measure.SetFont(b->Font());
  const TSize text = measure.TextExtent("Daily");
  // The text is centred in the height of 17: a text 13 high would start at 2, and its frame would
  // run from 1 to 16.
  const int top = (17 - text.cy) / 2;
  EXPECT_EQ(last.Rect, Rect(19 - 1, top - 1, 19 + text.cx + 1, top + text.cy + 1));
}

TEST_F(ControlsTest, RadioButtonsOfAParentExcludeEachOther) {
  auto* a = Make<TKqRadioButton>();
  auto* b = Make<TKqRadioButton>();
  // A plain radio button on the same parent stays outside the exclusion and remains checked.
  auto* plain = Make<TRadioButton>();
  a->SetBounds(10, 10, 113, 17);
  b->SetBounds(10, 30, 113, 17);
  plain->SetChecked(true);
  TRecorder ra, rb;
  std::vector<std::string> clicks;
  ra.notify = [&](TObject*) { clicks.push_back("a"); };
  rb.notify = [&](TObject*) { clicks.push_back(std::string("b") + (b->Checked() ? "+" : "-")); };
  a->OnClick = ra.NotifyEvent();
  b->OnClick = rb.NotifyEvent();
  a->SetChecked(true);
  EXPECT_TRUE(a->TabStop());
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_FALSE(a->TabStop());
  EXPECT_TRUE(plain->Checked());
  // Unchecking fires no OnClick, and repeating it changes nothing, so the log still ends with
  // "b+".
  b->SetChecked(false);
  b->SetChecked(false);
  EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b+"}));
  // A user's click checks it.
  TUserDriver::Click(a);
  EXPECT_TRUE(a->Checked());
  EXPECT_EQ(clicks.back(), "a");
  EXPECT_EQ(clicks.size(), 3u);
  // Clicks disabled: checked silently.
  b->SetClicksDisabled(true);
  b->SetChecked(true);
  EXPECT_EQ(clicks.size(), 3u);
  EXPECT_FALSE(a->Checked());
  // The window style follows the alignment.
  EXPECT_EQ(b->WindowParams().Style & 0x2Fu, BS_RADIOBUTTON);
  b->SetAlignment(taLeftJustify);
  // The mask keeps the button type bits and BS_LEFTTEXT (0x20). The type is BS_RADIOBUTTON and not
  // the automatic kind, so Windows does not move the check mark on a click by itself; the control
  // has to do it.
  EXPECT_EQ(b->WindowParams().Style & 0x2Fu, BS_RADIOBUTTON | BS_LEFTTEXT);
  b->SetBiDiMode(bdRightToLeft);
  // The style is read after the window has been rebuilt. Right-to-left reading mirrors
  // taLeftJustify, so BS_LEFTTEXT is gone again.
  b->RecreateWnd();
  EXPECT_EQ(b->WindowParams().Style & 0x2Fu, BS_RADIOBUTTON);
}

class RadioGroupTest : public ControlsTest {
protected:
  RadioGroupTest() {
    group = Make<TKqRadioGroup>();
    group->SetBounds(10, 10, 192, 73);
    group->Font()->SetHeight(-13);
    rec.notify = [this](TObject*) { clicks.push_back(group->ItemIndex()); };
    group->OnClick = rec.NotifyEvent();
  }
  // Each line of the text becomes one button; the closing line break adds none, so "One\nTwo\n"
  // gives two.
  void SetItems(const char* text) {
    TStringList l;
    l.SetText(text);
    group->SetItems(&l);
  }
  TKqRadioGroup* group;
  TRecorder rec;
  std::vector<int> clicks;  // ItemIndex as each OnClick saw it
};

TEST_F(RadioGroupTest, ButtonsArePlacedInColumns) {
  SetItems("One\nTwo\n");
  ASSERT_EQ(group->ButtonCount(), 2);
  // A single column is 192 - 10 = 182 wide, and the second button starts where the first ends, at
  // 14 + 27 = 41.
  EXPECT_EQ(group->Buttons(0)->BoundsRect(), Bounds(8, 14, 182, 27));
  EXPECT_EQ(group->Buttons(1)->BoundsRect(), Bounds(8, 41, 182, 27));
  EXPECT_EQ(group->Buttons(1)->Caption(), "Two");
  EXPECT_TRUE(group->Buttons(0)->Visible());
  EXPECT_EQ(group->Buttons(0)->Owner(), group);
  EXPECT_EQ(group->Buttons(0)->Parent(), group);

  SetItems("1\n2\n3\n4\n5\n");
  group->SetBounds(10, 10, 300, 100);
  group->SetColumns(3);
  // 2 rows; 96 wide; 41 high; from 14.
  for (int i = 0; i < 5; ++i) {
    // Buttons fill a column downwards before the next one starts: button 3 is in column 1, row 1,
    // at 96 + 8 = 104 and 41 + 14 = 55. The width is (300 - 10) / 3 = 96 in whole pixels.
    EXPECT_EQ(group->Buttons(i)->BoundsRect(), Bounds((i / 2) * 96 + 8, (i % 2) * 41 + 14, 96, 41)) << i;
  }
  group->SetBiDiMode(bdRightToLeft);
  group->SetColumns(2);
  // Going to 2 columns and back has the buttons laid out again under the new reading direction.
  // Their left edges are mirrored: 300 - 8 - 96 = 196 for button 0 and 300 - 200 - 96 = 4 for
  // button 4.
  group->SetColumns(3);
  EXPECT_EQ(group->Buttons(0)->Left(), 300 - 8 - 96);
  EXPECT_EQ(group->Buttons(4)->Left(), 300 - (2 * 96 + 8) - 96);
  EXPECT_EQ(group->Buttons(4)->BiDiMode(), bdRightToLeft);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(RadioGroupTest, ColumnsAreClamped) {
  // A count out of range is moved to the nearest limit, 1 or 16, and not refused.
  for (auto [set, got] : {std::pair{0, 1}, std::pair{20, 16}, std::pair{-5, 1}, std::pair{4, 4}}) {
    group->SetColumns(set);
    EXPECT_EQ(group->Columns(), got);
  }
}

TEST_F(RadioGroupTest, ItemIndexFromCodeClicksWhenAButtonIsChecked) {
  SetItems("One\nTwo\n");
  group->SetItemIndex(5);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  EXPECT_EQ(clicks, std::vector<int>{1});
  group->SetItemIndex(1);
  EXPECT_EQ(clicks.size(), 1u);
  // Anything below -1 becomes -1, which clears the choice. No button becomes checked, so no click
  // is reported.
  group->SetItemIndex(-7);
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  EXPECT_EQ(clicks.size(), 1u);
  group->SetItemIndex(0);
  EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
}

TEST_F(RadioGroupTest, UsersClickChoosesAButton) {
  SetItems("One\nTwo\nThree\n");
  group->SetItemIndex(0);
  // Drops the click that choosing from code has just recorded, so only the user's click is
  // counted.
  clicks.clear();
  TUserDriver::Click(group->Buttons(2));
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_FALSE(group->Buttons(0)->Checked());
  EXPECT_EQ(clicks, std::vector<int>{2});
}

TEST_F(RadioGroupTest, RemovingTheChosenLastLineMovesTheChoiceSilently) {
  SetItems("One\nTwo\nThree\n");
  group->SetItemIndex(2);
  clicks.clear();
  // Index 2 no longer exists with two lines left, so the choice falls back to 1 without an
  // OnClick. Clearing all lines then leaves -1.
  group->Items()->Delete(2);
  EXPECT_EQ(group->ButtonCount(), 2);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  EXPECT_TRUE(clicks.empty());
  group->Items()->Clear();
  EXPECT_EQ(group->ButtonCount(), 0);
  EXPECT_EQ(group->ItemIndex(), -1);
}

class TLockedGroup : public TKqRadioGroup {
public:
  using TKqRadioGroup::TKqRadioGroup;
  // Vetoes the user's changes; the assignment of ItemIndex from code in the test still takes
  // effect.
  bool ChangesAllowed() const override { return false; }
};

TEST_F(ControlsTest, ChangesNotAllowedKeepTheChoice) {
  auto* group = Make<TLockedGroup>();
  group->SetBounds(10, 10, 192, 73);
  TStringList l;
  l.SetText("One\nTwo\n");
  group->SetItems(&l);
  group->SetItemIndex(0);
  TUserDriver::Click(group->Buttons(1));
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  // A space typed in a button goes nowhere.
  std::string keys;
  TRecorder rec;
  rec.keyPress = [&](TObject*, char& k) { keys += k; };
  group->OnKeyPress = rec.KeyPressEvent();
  TUserDriver::Focus(group->Buttons(0));
  TUserDriver::TypeText(form, " x");
  EXPECT_EQ(keys, " x");  // the group hears the keys
  EXPECT_EQ(group->ItemIndex(), 0);
}

TEST_F(RadioGroupTest, EnablingReachesTheButtons) {
  SetItems("One\nTwo\n");
  group->SetEnabled(false);
  EXPECT_FALSE(group->Buttons(0)->Enabled());
  group->SetEnabled(true);
  EXPECT_TRUE(group->Buttons(1)->Enabled());
}

// A form whose description binds the group's OnClick.
class TClickForm : public TLookupForm {
  KQ_CLASS(TClickForm, TLookupForm)
public:
  int clicks = 0;
  void rgClick(TObject*) { ++clicks; }
};

// Registers rgClick under its name, so that the OnClick entry in the resource can be tied to the
// form's method.
KQ_IMPLEMENT_CLASS(TClickForm, [](TClassBuilder<TClickForm>& c) { c.Method<&TClickForm::rgClick>("rgClick"); })

TEST_F(ControlsTest, RadioGroupLoadsWithoutClicks) {
  ControlsLibScope lib(platform);
  // ItemIndex stands before Items, so the 1 arrives while there are no buttons. It has to be kept
  // until the lines are there; clamped at once it would end as -1.
  auto resource = TFormResource::Parse(R"(
object frmLoad: TClickForm
  object rgPrint: TKqRadioGroup
    Left = 8
    Top = 8
    Width = 192
    Height = 73
    Font.Height = -13
    ItemIndex = 1
    Items.Strings = ('One' 'Two')
    OnClick = rgClick
  end
end
)");
  TOwned<TClickForm> loaded(Create<TClickForm>());
  ReadComponentResource(loaded.get(), *resource);
  auto* rg = dynamic_cast<TKqRadioGroup*>(loaded->FindComponent("rgPrint"));
  ASSERT_NE(rg, nullptr);
  EXPECT_EQ(rg->ItemIndex(), 1);
  ASSERT_EQ(rg->ButtonCount(), 2);
  EXPECT_TRUE(rg->Buttons(1)->Checked());
  EXPECT_EQ(rg->Buttons(1)->BoundsRect(), Bounds(8, 41, 182, 27));
  // The choice made while loading is silent although OnClick is bound. The single click after the
  // later change from code shows that the handler does work.
  EXPECT_EQ(loaded->clicks, 0);
  ASSERT_TRUE(rg->OnClick);
  rg->SetItemIndex(0);
  EXPECT_EQ(loaded->clicks, 1);
  loaded.reset();
}

} // namespace
} // namespace kqr::test
