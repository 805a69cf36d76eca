// Buttons of every kind as the user presses them: push and bit buttons
// with their modal results, check boxes and radio buttons through their
// button window, speed buttons in groups, tool buttons with their popup
// menus through the driver, and how a tool bar places its buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// Presses buttons as a user would and checks their state, their placement and the order in which
// handlers ran. The fixture builds a form of fixed size and font, and Put adds named controls
// whose OnClick writes to one shared log, so an entry tells by name who was clicked. Modal forms
// and popup menus run under a scripted driver, which has to be set up before the call that opens
// them. Painting is checked on a canvas that records its operations.
class TButtonLog : public TComponent {
  KQ_CLASS(TButtonLog, TComponent)
public:
  using TComponent::TComponent;
  std::vector<std::string> log;
  void Click(TObject* s) { log.push_back("click " + static_cast<TComponent*>(s)->Name()); }
  void DblClick(TObject* s) { log.push_back("dblclick " + static_cast<TComponent*>(s)->Name()); }
};
KQ_IMPLEMENT_CLASS(TButtonLog)

class ButtonsTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 500, 400);
    // A set font height keeps the text measurements from depending on a default font.
    form->Font()->SetHeight(-12);
    log.reset(new TButtonLog(nullptr));
  }
  template <class T>
  T* Put(const char* name, int top, TWinControl* parent = nullptr) {
    // The form owns the control and frees it, whatever its parent is. The parent only decides
    // where it is placed, as for tool buttons inside a bar.
    auto* c = new T(form.get());
    c->SetName(name);
    c->SetParent(parent ? parent : form.get());
    c->SetTop(top);
    c->OnClick = TNotifyEvent::Of<&TButtonLog::Click>(log.get());
    return c;
  }
  void Key(Word k, TShiftState s = {}) { TUserDriver::PressKey(form.get(), k, s); }

  // Declared first, so it is ready before the form is made and is torn down only after the form
  // and the log are gone.
  test::PlatformFixture fixture;
  TOwned<TForm> form;
  TOwned<TButtonLog> log;
};

TEST_F(ButtonsTest, CheckBoxesToggleByClickSpaceAndAccelerator) {
  auto* cb = Put<TCheckBox>("cb", 10);
  cb->SetCaption("&Notify");
  // With the grayed state allowed, the three presses below go from unchecked to grayed, then
  // checked, then unchecked again.
  cb->SetAllowGrayed(true);
  auto* other = Put<TButton>("other", 100);
  form->Show();
  TUserDriver::Click(cb);
  EXPECT_EQ(cb->State(), cbGrayed);
  ASSERT_TRUE(cb->Focused());
  Key(VK_SPACE);
  EXPECT_EQ(cb->State(), cbChecked);
  // Moves the focus away, so that the accelerator has to bring it back as well as toggle the box.
  other->SetFocus();
  TUserDriver::PressAccel(form.get(), 'n');
  EXPECT_EQ(cb->State(), cbUnchecked);
  EXPECT_TRUE(cb->Focused());
  EXPECT_EQ(log->log, (std::vector<std::string>{"click cb", "click cb", "click cb"}));
  // The button window shows what State says.
  EXPECT_EQ(cb->Perform(BM_GETCHECK), BST_UNCHECKED);
  cb->SetState(cbGrayed);
  EXPECT_EQ(cb->Perform(BM_GETCHECK), BST_INDETERMINATE);
}

TEST_F(ButtonsTest, RadioButtonsCheckByClickAndKeyboardFocusOneAtATime) {
  auto* r1 = Put<TRadioButton>("r1", 10);
  auto* r2 = Put<TRadioButton>("r2", 30);
  r2->SetCaption("&Later");
  auto* other = Put<TButton>("other", 100);
  r1->SetChecked(true);
  form->Show();
  // Drops whatever the setup logged, so that only the user's actions below count.
  log->log.clear();
  // The tab stop follows the checked button, so Tab enters the group there. It moves to r2 with
  // the check.
  EXPECT_TRUE(r1->TabStop());
  EXPECT_FALSE(r2->TabStop());
  TUserDriver::Click(r2);
  EXPECT_TRUE(r2->Checked());
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(r2->TabStop());
  TUserDriver::Click(r2);  // already checked: no click
  other->SetFocus();
  TUserDriver::PressAccel(form.get(), 'l');  // focuses the checked button: nothing more
  EXPECT_TRUE(r2->Focused());
  r1->SetFocus();  // an unchecked radio button reached without the mouse checks itself
  EXPECT_TRUE(r1->Checked());
  EXPECT_FALSE(r2->Checked());
  // Two entries for all the steps above: a click is logged only when the checked button changes.
  EXPECT_EQ(log->log, (std::vector<std::string>{"click r2", "click r1"}));
}

TEST_F(ButtonsTest, DefaultCancelAndModalResultCloseAModalForm) {
  auto* ok = Put<TButton>("ok", 10);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Put<TBitBtn>("cancel", 40);
  // Setting the kind fills in the caption, the modal result and the Cancel flag in one go.
  cancel->SetKind(bkCancel);
  EXPECT_TRUE(cancel->Cancel());
  EXPECT_EQ(cancel->ModalResult(), mrCancel);
  EXPECT_EQ(cancel->Caption(), "Cancel");
  auto* edit = Put<TEdit>("edit", 70);
  struct Case {
    Word key;
    TModalResult result;
    const char* clicked;
  };
  for (const Case& c : {Case{VK_RETURN, mrOk, "click ok"}, Case{VK_ESCAPE, mrCancel, "click cancel"}}) {
    SCOPED_TRACE(c.clicked);
    log->log.clear();
    TScriptedModalDriver driver;
    // Runs while ShowModal is waiting. The edit gets the focus, so Enter and Escape have to find
    // their buttons through the Default and Cancel flags and not through the focus. The clicked
    // button's modal result then ends ShowModal.
    driver.OnModal([&](TCustomForm* f) {
      edit->SetFocus();
      TUserDriver::PressKey(f, c.key);
    });
    EXPECT_EQ(form->ShowModal(), c.result);
    EXPECT_EQ(log->log, std::vector<std::string>{c.clicked});
  }
}

TEST_F(ButtonsTest, BitButtonKindsGiveCaptionResultAndKeys) {
  struct Case {
    TBitBtnKind kind;
    const char* caption;
    TModalResult result;
    bool isDefault;
    bool isCancel;
  };
  const Case cases[] = {
      {bkOK, "OK", mrOk, true, false},      {bkCancel, "Cancel", mrCancel, false, true},
      {bkYes, "&Yes", mrYes, true, false},  {bkNo, "&No", mrNo, false, true},
      {bkAbort, "Abort", mrAbort, false, false}, {bkAll, "&All", mrAll, false, false},
  };
  // Besides its caption and result, a kind decides which key presses the button. OK and Yes become
  // the default, Cancel and No answer Escape, and Abort and All do neither. Each of these kinds
  // brings a glyph of two images.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TOwned<TBitBtn> b(new TBitBtn(nullptr));
    b->SetKind(c.kind);
    EXPECT_EQ(b->Caption(), c.caption);
    EXPECT_EQ(b->ModalResult(), c.result);
    EXPECT_EQ(b->Default(), c.isDefault);
    EXPECT_EQ(b->Cancel(), c.isCancel);
    EXPECT_EQ(b->NumGlyphs(), 2);
  }
  // A glyph strip sets its image count.
  TOwned<TBitBtn> b(new TBitBtn(nullptr));
  TOwned<TBitmap> strip(new TBitmap());
  // The image count comes from the shape of the strip: 48 wide by 16 high gives three square
  // images.
  strip->SetSize(48, 16);
  b->SetGlyph(strip.get());
  EXPECT_EQ(b->NumGlyphs(), 3);
  // A count above the limit is cut to 4.
  b->SetNumGlyphs(9);
  EXPECT_EQ(b->NumGlyphs(), 4);
}

TEST_F(ButtonsTest, SpeedButtonsOfAGroupStayDownOneAtATime) {
  auto* a = Put<TSpeedButton>("a", 10);
  auto* b = Put<TSpeedButton>("b", 40);
  auto* plain = Put<TSpeedButton>("plain", 70);
  // The two buttons share a group index other than zero. The third keeps its default index and so
  // does not stay down when clicked.
  for (TSpeedButton* s : {a, b}) s->SetGroupIndex(2);
  form->Show();
  TUserDriver::Click(a);
  EXPECT_TRUE(a->Down());
  TUserDriver::Click(b);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  TUserDriver::Click(b);  // the last down one stays down
  EXPECT_TRUE(b->Down());
  // Lets the group have no button down, so the next click on b releases it.
  b->SetAllowAllUp(true);
  TUserDriver::Click(b);
  EXPECT_FALSE(b->Down());
  TUserDriver::Click(plain);
  EXPECT_FALSE(plain->Down());
  // Released outside: no click.
  TUserDriver::PressMouse(a);
  // The point lies left of and above the button, so this release ends the press without a click.
  a->Perform(WM_LBUTTONUP, 0, MakeLParam(-5, -5));
  // b is logged three times: a click counts even when it leaves the button's state as it was.
  EXPECT_EQ(log->log, (std::vector<std::string>{"click a", "click b", "click b", "click b", "click plain"}));
}

TEST_F(ButtonsTest, ToolButtonsPopTheirMenuThroughTheDriver) {
  auto* bar = new TToolBar(form.get());
  bar->SetParent(form.get());
  bar->SetButtonWidth(25);
  bar->SetButtonHeight(24);
  auto* menu = new TPopupMenu(form.get());
  menu->SetName("mnList");
  for (const char* name : {"N7", "N8"}) {
    auto* item = new TMenuItem(form.get());
    item->SetName(name);
    item->SetCaption(name);
    item->SetRadioItem(true);
    item->OnClick = TNotifyEvent::Of<&TButtonLog::Click>(log.get());
    menu->Items()->Add(item);
  }
  auto* save = Put<TToolButton>("save", 0, bar);
  auto* gap = Put<TToolButton>("gap", 0, bar);
  gap->SetStyle(tbsSeparator);
  auto* views = Put<TToolButton>("views", 0, bar);
  views->SetStyle(tbsDropDown);
  views->SetDropdownMenu(menu);
  // The bar places its buttons from left to right. The plain one takes 0 to 25, the separator is 8
  // wide and ends at 33, and the drop-down one takes 25 plus 12 for its arrow and ends at 70.
  EXPECT_EQ(save->BoundsRect(), Rect(0, 0, 25, 24));
  EXPECT_EQ(gap->BoundsRect(), Rect(25, 0, 33, 24));
  EXPECT_EQ(views->BoundsRect(), Rect(33, 0, 33 + 25 + 12, 24));
  form->Show();
  TScriptedModalDriver driver;
  // The choice has to be queued before the press, because the menu opens and closes within the
  // mouse-down message.
  driver.ChooseMenuItem("N8");
  const TRect arrow = views->ArrowRect();
  // Two pixels into the arrow part: this opens the menu and does not click the button itself.
  views->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(arrow.Left + 2, 5));
  views->Perform(WM_LBUTTONUP, 0, MakeLParam(arrow.Left + 2, 5));
  EXPECT_EQ(driver.Popups(), std::vector<std::string>{"mnList"});
  EXPECT_EQ(menu->PopupComponent(), views);
  TUserDriver::Click(views);  // the main part clicks the button
  EXPECT_EQ(log->log, (std::vector<std::string>{"click N8", "click views"}));
  driver.DismissPopup();
  views->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(arrow.Left + 2, 5));
  // The queued dismissal has been used up, and the log did not grow, so closing the menu chose
  // nothing.
  EXPECT_TRUE(driver.Idle());
  EXPECT_EQ(log->log.size(), 2u);
  // Without a script the popup is an error, never a wait.
  EXPECT_THROW(views->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(arrow.Left + 2, 5)), EModalScriptMissing);
}

TEST_F(ButtonsTest, CaptionsWidenToolButtonsWhenShown) {
  auto* bar = new TToolBar(form.get());
  bar->SetParent(form.get());
  auto* open = Put<TToolButton>("open", 0, bar);
  open->SetCaption("Open(&O)");
  // While captions are not shown, the text does not affect the width.
  EXPECT_EQ(open->Width(), 23);
  bar->SetShowCaptions(true);
  // Seven visible characters of 6 pixels plus 8 make 50; the ampersand marks the accelerator and
  // is not counted.
  EXPECT_EQ(open->Width(), 7 * 6 + 8);
}

TEST_F(ButtonsTest, ButtonWindowsDrawByTheirStyle) {
  auto* ok = Put<TButton>("ok", 10);
  ok->SetCaption("OK");
  auto* left = Put<TCheckBox>("left", 50);
  left->SetCaption("Left");
  left->SetAlignment(taLeftJustify);
  left->SetWidth(100);
  TOwned<TRecordingCanvas> canvas(new TRecordingCanvas());
  // Finds the first drawing of exactly this text, or null. The result must not be used after
  // ClearOps, so each painting looks its text up anew.
  auto textOp = [&](const char* text) -> const TCanvasOp* {
    for (const TCanvasOp& op : canvas->Ops())
      if (op.Op == "DrawText" && op.Text == text) return &op;
    return nullptr;
  };
  PaintControl(*ok, *canvas);
  const TCanvasOp* t = textOp("OK");
  ASSERT_NE(t, nullptr);
  // Tests this one bit only, so other drawing flags may be set too.
  EXPECT_EQ(t->Flags & DT_CENTER, DT_CENTER);
  canvas->ClearOps();
  PaintControl(*left, *canvas);
  EXPECT_NE(left->WindowParams().Style & BS_LEFTTEXT, 0u);
  t = textOp("Left");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Rect.Left, 0);  // the text left, the box at the right edge
  // 100 - 13 - 4 = 83, which leaves the last 17 pixels for the box and its gap.
  EXPECT_EQ(t->Rect.Right, 100 - 13 - 4);
}

} // namespace
} // namespace kq
