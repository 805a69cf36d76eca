// The attached label and, in the current generation, the data-aware
// labelled edits.
#include "ControlsTestSupport.h"
#include "controls/ControlsLib.h"
#include "controls/DBLabel.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/DBClient.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/TypInfo.h"
#if KQ_GEN >= 9
#include "controls/KqBtnDBEdit.h"
#endif

namespace kqr::test {
namespace {

using namespace kq;

// Checks where a label attached to a control places itself and which caption it takes, then does
// the same for data-aware edits that bring their own label and button. The fixture hands each
// DBLabelTest an edit and a 52 by 13 label that are not yet attached; a test attaches them,
// changes properties and compares the bounds with numbers worked out from the edit's rectangle,
// the gap and the label's size. Captions travel from field through data source and edit to the
// label, so that chain is built before the label is attached.
class DBLabelTest : public ControlsTest {
protected:
  DBLabelTest() {
    target = Make<TEdit>();
    target->SetBounds(63, 41, 75, 21);
    label = Make<TDBLabel>();
    // Keeps the label at 52 by 13 whatever its caption, since the expected places are computed
    // from that size.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 52, 13);
  }
  TEdit* target;
  TDBLabel* label;
};

TEST_F(DBLabelTest, StandsBesideItsControl) {
  EXPECT_EQ(label->Caption(), GB("挂靠标签"));
  EXPECT_EQ(label->Pos(), psLeft);
  EXPECT_EQ(label->Gap(), 4);
  label->SetFocusControl(target);
  EXPECT_EQ(label->BoundsRect(), Bounds(7, 45, 52, 13));
  struct Row {
    TPos pos;
    TRect fc;
    TPoint at;
  };
  // With a gap of 4, right gives 63 + 75 + 4 = 142, top 41 - 13 - 4 = 24 and bottom 41 + 21 + 4 =
  // 66. Beside the control each height is halved on its own before subtracting: a height of 30
  // gives 2 + 15 - 6 = 11, where (30 - 13) / 2 would lead to 10. Results below zero become 0, as
  // with 10 - 52 - 4 = -46.
  for (const Row& r : {Row{psRight, Bounds(63, 41, 75, 21), {142, 45}}, Row{psTop, Bounds(63, 41, 75, 21), {63, 24}},
                       Row{psBottom, Bounds(63, 41, 75, 21), {63, 66}}, Row{psLeft, Bounds(10, 41, 75, 21), {0, 45}},
                       Row{psTop, Bounds(63, 5, 75, 21), {63, 0}}, Row{psLeft, Bounds(63, 41, 75, 13), {7, 41}},
                       Row{psRight, Bounds(63, 2, 75, 30), {142, 2 + 15 - 6}}, Row{psLeft, Bounds(63, 0, 75, 4), {7, 0}}}) {
    SCOPED_TRACE(r.pos);
    target->SetBoundsRect(r.fc);
    label->SetPos(r.pos);
    label->UpdateLabel();
    EXPECT_EQ(label->BoundsRect(), Bounds(r.at.X, r.at.Y, 52, 13));
  }
  // Without auto alignment neither the move nor the new gap shifts the label. It keeps the 7 of
  // the last row, where left placement would now give 200 - 52 - 9 = 139.
  label->SetAutoAlign(false);
  target->SetBounds(200, 200, 75, 21);
  label->SetGap(9);
  EXPECT_EQ(label->Left(), 7);
  label->SetFocusControl(nullptr);
  EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(DBLabelTest, OneLabelPerControlOnTheForm) {
  TScriptedModalDriver driver;
  driver.Answer(mrOk);
  label->SetFocusControl(target);
  auto* second = Make<TDBLabel>();
  second->SetFocusControl(target);
  ASSERT_EQ(driver.Shown().size(), 1u);
  EXPECT_EQ(driver.Shown()[0].Message, GB("不能同时有两个 DBLabel 指到同一个 Control."));
  EXPECT_EQ(second->FocusControl(), nullptr);
  // Assigning the control a label already has is no duplicate, so no second message appears; only
  // one answer was scripted.
  label->SetFocusControl(target);
  EXPECT_EQ(driver.Shown().size(), 1u);
  EXPECT_TRUE(driver.Idle());
}

TEST_F(DBLabelTest, CaptionFromTheBoundField) {
  // Beside a control without a data source the caption stays.
  label->SetFocusControl(target);
  EXPECT_EQ(label->Caption(), GB("挂靠标签"));

  auto* data = Create<TClientDataSet>(form);
  auto* field = Create<TStringField>(form);
  field->SetFieldName("MA001");
  field->SetDisplayLabel(GB("科目编号"));
  field->SetDataSet(data);
  auto* source = Create<TDataSource>(form);
  source->SetDataSet(data);
  auto* edit = Make<TDBEdit>();
  edit->SetBounds(63, 100, 75, 21);
  edit->SetDataSource(source);
  edit->SetDataField("MA001");
  auto* bound = Make<TDBLabel>();
  bound->SetFocusControl(edit);
  EXPECT_EQ(bound->Caption(), GB("科目编号"));
  // An unknown field name, or no caption wanted: the caption stays.
  bound->SetCaption("kept");
  edit->SetDataField("NOPE");
  bound->UpdateLabel();
  EXPECT_EQ(bound->Caption(), "kept");
  // The edit's new field does not reach the label by itself: the caption is still "kept" at the
  // next check. Turning AutoCaption back on fetches it without a call to UpdateLabel.
  edit->SetDataField("MA001");
  bound->SetAutoCaption(false);
  EXPECT_EQ(bound->Caption(), "kept");
  bound->SetAutoCaption(true);
  EXPECT_EQ(bound->Caption(), GB("科目编号"));
}

// The label stands before its control in the resource, so FocusControl can be resolved only once
// edName exists, and the placement has to follow that. The stored 0, 0 gives way to 100 - 52 - 6 =
// 42 and 20 + 10 - 6 = 24.
TEST_F(ControlsTest, DBLabelPlacesItselfWhenLoaded) {
  ControlsLibScope lib(platform);
  auto resource = TFormResource::Parse(R"(
object frmLoad: TLookupForm
  object lblName: TDBLabel
    Left = 0
    Top = 0
    Width = 52
    Height = 13
    AutoSize = False
    Caption = '名称'
    FocusControl = edName
    Gap = 6
  end
  object edName: TZelMaskEdit
    Left = 100
    Top = 20
    Width = 75
    Height = 21
  end
end
)");
  TOwned<TLookupForm> loaded(Create<TLookupForm>());
  ReadComponentResource(loaded.get(), *resource);
  auto* l = dynamic_cast<TDBLabel*>(loaded->FindComponent("lblName"));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->FocusControl(), loaded->FindComponent("edName"));
  EXPECT_EQ(l->BoundsRect(), Bounds(100 - 52 - 6, 20 + 10 - 6, 52, 13));
  EXPECT_EQ(l->Caption(), GB("名称"));
  loaded.reset();
}

#if KQ_GEN >= 9

TEST_F(ControlsTest, DataAwareEditKeepsItsLabel) {
  auto* edit = Make<TKqDBEdit>();
  TLabel* label = edit->EditLabel();
  ASSERT_NE(label, nullptr);
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 48, 13);
  edit->SetBounds(68, 11, 41, 21);
  EXPECT_EQ(label->BoundsRect(), Bounds(16, 15, 48, 13));
  // Above is 11 - 13 - 4 = -6: unlike TDBLabel, this label is not held at zero.
  edit->SetLabelPosition(lpAbove);
  EXPECT_EQ(label->Top(), -6);
  edit->SetCaption("Code");
  EXPECT_EQ(GetStrProp(edit, "Caption"), "Code");
  EXPECT_TRUE(IsPublishedProp(edit, "DataField"));
  SetStrProp(edit, "DataField", "MA001");
  EXPECT_EQ(edit->DataField(), "MA001");
  EXPECT_EQ(edit->Caption(), "Code");  // only a form designer takes the field's label
}

class BtnDBEditTest : public ControlsTest {
protected:
  BtnDBEditTest() {
    edit = Make<TKqBtnDBEdit>();
    edit->SetBounds(10, 10, 80, 21);
  }
  TKqBtnDBEdit* edit;
};

TEST_F(BtnDBEditTest, ButtonStandsSquareBesideTheEdit) {
  TGSpeedButton* b = edit->DialogButton();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Name(), "F2Button");
  EXPECT_EQ(b->Owner(), edit);
  EXPECT_EQ(b->Parent(), form);
  EXPECT_TRUE(b->Flat());
  EXPECT_EQ(b->GlyphIndex(), 8);
  // Left is 10 + 80 + 2 = 92, and the side of the square is the edit's height.
  EXPECT_EQ(b->BoundsRect(), Bounds(92, 10, 21, 21));
  // A negative spacing overlaps the edit: 10 + 80 - 3 = 87. It stays in force for later moves, so
  // the next bounds give 20 + 60 - 3 = 77 with a side of 25.
  edit->SetButtonSpacing(-3);
  EXPECT_EQ(b->Left(), 87);
  edit->SetBounds(20, 30, 60, 25);
  EXPECT_EQ(b->BoundsRect(), Bounds(77, 30, 25, 25));
  edit->SetGlyphIndex(44);
  EXPECT_EQ(b->GlyphIndex(), 44);
  edit->SetButtonHint(GB("币种信息查询"));
  EXPECT_EQ(b->Hint(), GB("币种信息查询"));
  EXPECT_EQ(GetStrProp(edit, "ButtonHint"), GB("币种信息查询"));
  edit->SetVisible(false);
  EXPECT_FALSE(b->Visible());
  EXPECT_FALSE(edit->EditLabel()->Visible());
  edit->SetVisible(true);
  edit->SetEnabled(false);
  EXPECT_FALSE(b->Enabled());
  EXPECT_FALSE(edit->EditLabel()->Enabled());
}

TEST_F(BtnDBEditTest, ButtonRequestsTheLookupUnlessOnDialog) {
  TUserDriver::Click(edit->DialogButton());
  ASSERT_EQ(form->Served, std::vector<TWinControl*>{edit});
  EXPECT_EQ(form->FocusAtRequest, std::vector<TWinControl*>{edit});
  TRecorder rec;
  std::vector<TObject*> dialogs;
  rec.notify = [&](TObject* s) { dialogs.push_back(s); };
  edit->OnDialog = rec.NotifyEvent();
  TUserDriver::Click(edit->DialogButton());
  EXPECT_EQ(dialogs, std::vector<TObject*>{edit});
  // An assigned OnDialog takes the place of the request, so the count stays at the one from the
  // first click.
  EXPECT_EQ(form->Served.size(), 1u);
  EXPECT_TRUE(IsPublishedProp(edit, "OnDialog"));
}

#endif

} // namespace
} // namespace kqr::test
