// What the focus shows in the drawing: the caret and the highlighted
// selection only in the focused edit, memo or caption editor; a kept
// selection (HideSelection off) stays, unhighlighted.
#include <gtest/gtest.h>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

struct Drawn {
  bool caret = false;        // a vertical line in the text colour: the caret
  bool highlighted = false;  // text on the highlight colour
  bool kept = false;         // text on the button face: a selection kept unfocused
};

Drawn Draw(TControl& c) {
  TRecordingCanvas canvas;
  PaintControl(c, canvas);
  Drawn d;
  for (const TCanvasOp& op : canvas.Ops()) {
    if (op.Op == "LineTo" && op.From.X == op.To.X && op.PenColor == clWindowText) d.caret = true;
    if (op.Op == "TextRect" && op.BrushColor == clHighlight) d.highlighted = true;
    if (op.Op == "TextRect" && op.BrushColor == clBtnFace) d.kept = true;
  }
  return d;
}

class FocusDrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 400, 300);
    ed = new TEdit(form.get());
    ed->SetParent(form.get());
    ed->SetBounds(8, 8, 120, 21);
    memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(8, 40, 120, 60);
    lv = new TListView(form.get());
    lv->SetParent(form.get());
    lv->SetBounds(8, 110, 200, 100);
    lv->SetViewStyle(vsList);
    lv->Items()->Add()->SetCaption("scheme");
    form->Show();
    ed->SetText("abc");
    memo->SetText("one\r\ntwo");
  }

  test::PlatformFixture fixture;
  TOwned<TForm> form;
  TEdit* ed = nullptr;
  TMemo* memo = nullptr;
  TListView* lv = nullptr;
};

TEST_F(FocusDrawTest, OnlyTheFocusedEditShowsItsCaretAndSelection) {
  TUserDriver::Focus(ed);
  ed->SelectAll();
  memo->SelectAll();
  Drawn e = Draw(*ed), m = Draw(*memo);
  EXPECT_TRUE(e.caret);
  EXPECT_TRUE(e.highlighted);
  EXPECT_FALSE(m.caret);
  EXPECT_FALSE(m.highlighted);
  EXPECT_FALSE(m.kept);  // HideSelection is on by default

  TUserDriver::Focus(memo);
  memo->SelectAll();
  ed->SelectAll();
  ed->SetHideSelection(false);
  e = Draw(*ed);
  m = Draw(*memo);
  EXPECT_FALSE(e.caret);
  EXPECT_FALSE(e.highlighted);
  EXPECT_TRUE(e.kept);
  EXPECT_TRUE(m.caret);
  EXPECT_TRUE(m.highlighted);

  // A form without the focus shows no caret at all.
  TOwned<TForm> other(Create<TForm>(nullptr, 0));
  other->Show();
  EXPECT_FALSE(Draw(*memo).caret);
  EXPECT_FALSE(Draw(*memo).highlighted);
}

TEST_F(FocusDrawTest, TheCaptionEditorShowsItsCaretOnlyWithTheFocus) {
  TUserDriver::Focus(lv);
  lv->Items()->Item(0)->SetFocused(true);
  ASSERT_TRUE(lv->Items()->Item(0)->EditCaption());
  EXPECT_TRUE(Draw(*lv).caret);
  TOwned<TForm> other(Create<TForm>(nullptr, 0));
  other->Show();
  ASSERT_TRUE(lv->IsEditing());
  EXPECT_FALSE(Draw(*lv).caret);
}

} // namespace
} // namespace kq
