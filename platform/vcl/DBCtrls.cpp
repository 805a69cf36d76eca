/*
 * Connects two controls to a data set through data links. The edit receives field changes through
 * callbacks on its link, and sends typed text back when the link asks for it, which leaving the
 * control prompts. Its focused_ flag chooses between editable and formatted text, so the order in
 * which focus changes set it matters. The navigator computes button rectangles on demand, and
 * painting and hit testing share that calculation, so what is drawn is what can be clicked.
 */
#include "platform/vcl/DBCtrls.h"

#include <algorithm>

#include "platform/vcl/CtlPaint.h"
#include "platform/vcl/Dialogs.h"

namespace kq {

using namespace ctl_detail;

// The names are in the order of the enum's values, so a new button needs its name at the same
// position here.
KQ_IMPLEMENT_ENUM_TYPE(TNavigateBtn, "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit",
                       "nbPost", "nbCancel", "nbRefresh")
KQ_IMPLEMENT_SET_TYPE(TButtonSet)

// ---- TDBEdit -----------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TDBEdit, [](TClassBuilder<TDBEdit>& c) {
  c.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect);
  c.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, TypeInfoBorderStyle());
  c.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase);
  PublishStandard(c, {"Color", "Ctl3D"});
  c.Property("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
  c.Property("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
  PublishStandard(c, {"DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName);
  c.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint"});
  c.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar);
  PublishStandard(c, {"PopupMenu"});
  c.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
  PublishStandard(c, {"ShowHint", "TabOrder", "TabStop", "Visible"});
  c.Property("OnChange", &TCustomEdit::OnChange);
  PublishStandard(c, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter",
                      "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                      "OnStartDock", "OnStartDrag"});
})

TDBEdit::TDBEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // Without this style the control's name isn't used as its initial text, since the text belongs
  // to the field.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { Invalidate(); };
  link_.OnUpdateData = [this] { UpdateData(); };
}

TDBEdit::~TDBEdit() {
  // link_ is destroyed after this body has run. Clearing the callbacks first keeps its teardown
  // from calling into an edit that is already being destroyed.
  link_.OnDataChange = nullptr;
  link_.OnEditingChange = nullptr;
  link_.OnUpdateData = nullptr;
}

void TDBEdit::SetDataSource(TDataSource* v) {
  if (v == link_.DataSource()) return;
  // Each source set here is asked for a free notification, and the previous one is released, so
  // Notification can unhook the link when the source is destroyed.
  if (link_.DataSource()) link_.DataSource()->RemoveFreeNotification(this);
  link_.SetDataSource(v);
  if (v) v->FreeNotification(this);
}

void TDBEdit::SetDataField(const AnsiString& v) { link_.SetFieldName(v); }

void TDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == link_.DataSource()) link_.SetDataSource(nullptr);
}

void TDBEdit::DataChange() {
  TField* f = link_.Field();
  if (!f) {
    SetEditMask("");
    SetEditText("");
    return;
  }
  // The mask is set before the text, so the new text is taken under the new field's mask and not
  // the previous one's.
  SetEditMask(f->EditMask());
  if (focused_ && link_.CanModify()) {
    SetText(f->Text());
  } else {
    SetEditText(f->DisplayText());
  }
}

void TDBEdit::UpdateData() {
  if (TField* f = link_.Field()) f->SetText(Text());
}

void TDBEdit::Change() {
  // The link is marked modified before the base class handles the change, so code run from there
  // already finds it marked.
  link_.Modified();
  TCustomMaskEdit::Change();
}

void TDBEdit::KeyPress(char& Key) {
  TCustomMaskEdit::KeyPress(Key);
  TField* f = link_.Field();
  // The unsigned cast matters for characters above 127: as a signed char, 0xE9 would be negative
  // and fail the test for 32 and up.
  const auto b = static_cast<unsigned char>(Key);
  // A refused character becomes 0 and so skips the Edit call below. Typing a letter the field
  // rejects therefore doesn't start an edit.
  if (b >= 32 && f && !f->IsValidChar(Key)) Key = 0;
  if (Key == 27) {
    link_.Reset();
    SelectAll();
    Key = 0;
    return;
  }
  // Backspace (8) changes text and needs edit state like a printable character. Other control
  // characters, such as Ctrl+C (3), pass through without starting an edit.
  if (Key != 0 && (b >= 32 || Key == 8)) {
    // Edit is tried first, because CanModify is asked about the state it leaves behind. If either
    // fails, the key is swallowed and the text stays as it was.
    if (!link_.Edit() || !link_.CanModify()) Key = 0;
  }
}

void TDBEdit::DoEnter() {
  // Set before DataChange, which reads the flag to choose the editable text.
  focused_ = true;
  // Editing shows the field's text rather than its display text.
  if (link_.Field() && link_.CanModify()) DataChange();
  TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit() {
  // The typed text must reach the field while focused_ is still true; clearing the flag first
  // could let a refresh replace it with display text. The later DataChange then shows the field's
  // formatted value. If the update throws, focused_ stays true.
  link_.UpdateRecord();
  focused_ = false;
  if (link_.Field()) DataChange();
  TCustomMaskEdit::DoExit();
}

// ---- TDBNavigator ------------------------------------------------------------------------

namespace {
// Left-to-right order of the buttons. It matches the enum, whose values also index kDefaultHints
// and kFaces, so all of them must change together.
constexpr TNavigateBtn kButtons[] = {nbFirst, nbPrior, nbNext, nbLast,   nbInsert,
                                     nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
const char* const kDefaultHints[] = {"First record", "Prior record", "Next record", "Last record",
                                     "Insert record", "Delete record", "Edit record", "Post edit",
                                     "Cancel edit", "Refresh data"};
const char* const kFaces[] = {"|<", "<", ">", ">|", "+", "-", "^", "v", "x", "@"};
} // namespace

TDBNavigator::Link::~Link() = default;

KQ_IMPLEMENT_CLASS(TDBNavigator, [](TClassBuilder<TDBNavigator>& c) {
  PublishStandard(c, {"Align"});
  c.Property("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete);
  c.Property("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource);
  PublishStandard(c, {"Ctl3D", "DragCursor", "DragMode", "Enabled"});
  c.Property("Hints", &TDBNavigator::Hints, &TDBNavigator::SetHints);
  PublishStandard(c, {"ParentCtl3D", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop"});
  c.Property("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons);
  PublishStandard(c, {"Visible"});
  c.Property("OnClick", &TDBNavigator::OnClick);
  PublishStandard(c, {"OnEnter", "OnExit", "OnResize"});
})

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TCustomPanel(AOwner),
      link_(this),
      visibleButtons_({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh}),
      hints_(new TStringList()) {
  // As the navigator draws its own buttons, it takes no child controls and no caption from its
  // name.
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption});
  SetBevelOuter(bvNone);
  // Ten buttons across 241 pixels are 24 pixels wide each, with one pixel left over.
  SetBounds(Left(), Top(), 241, 25);
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSource(TDataSource* v) {
  if (v == link_.DataSource()) return;
  if (link_.DataSource()) link_.DataSource()->RemoveFreeNotification(this);
  link_.SetDataSource(v);
  if (v) v->FreeNotification(this);
  // The button colors depend on the data set's state, so a new source needs a repaint.
  Invalidate();
}

void TDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == link_.DataSource()) link_.SetDataSource(nullptr);
}

void TDBNavigator::SetVisibleButtons(TButtonSet v) {
  visibleButtons_ = v;
  Invalidate();
}

// Copies the lines into the navigator's own list, so the caller keeps ownership of v.
void TDBNavigator::SetHints(TStrings* v) { hints_->Assign(v); }

AnsiString TDBNavigator::ButtonHint(TNavigateBtn Button) const {
  const int i = static_cast<int>(Button);
  if (i < hints_->Count() && !hints_->Get(i).empty()) return hints_->Get(i);
  return kDefaultHints[i];
}

TRect TDBNavigator::ButtonRect(TNavigateBtn Button) const {
  if (!visibleButtons_.Contains(Button)) return TRect{};
  int shown = 0;
  int at = 0;
  // The loop goes on after finding the button, because the width depends on how many are shown in
  // total. With the first four shown in 241 pixels, w is 60 and nbNext, at position 2, spans 120
  // to 180. Pixels left over by the division stay unused at the right.
  for (TNavigateBtn b : kButtons) {
    if (!visibleButtons_.Contains(b)) continue;
    if (b == Button) at = shown;
    ++shown;
  }
  const int w = Width() / std::max(shown, 1);
  return Rect(at * w, 0, at * w + w, Height());
}

void TDBNavigator::BtnClick(TNavigateBtn Button) {
  TDataSet* ds = link_.DataSet();
  // Without an active data set the action is skipped, but OnClick below still fires.
  if (ds && ds->Active()) {
    switch (Button) {
      case nbFirst: ds->First(); break;
      case nbPrior: ds->Prior(); break;
      case nbNext: ds->Next(); break;
      case nbLast: ds->Last(); break;
      case nbInsert: ds->Insert(); break;
      case nbDelete:
        // With confirmDelete_ off, no dialog appears. Cancelling the dialog keeps the record, and
        // OnClick follows all the same.
        if (!confirmDelete_ || MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}) != mrCancel) ds->Delete();
        break;
      case nbEdit: ds->Edit(); break;
      case nbPost: ds->Post(); break;
      case nbCancel: ds->Cancel(); break;
      case nbRefresh:
        // Refreshing closes and reopens the set, so its opening code runs again.
        ds->Close();
        ds->Open();
        break;
    }
  }
  // Handlers run after the action and see the data set's new state. An exception from the action
  // prevents the call.
  OnClick(this, Button);
}

void TDBNavigator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  // A left button release triggers the action. Hidden buttons have an empty rectangle, which
  // contains no point, so they can't be hit.
  if (Button != mbLeft) return;
  for (TNavigateBtn b : kButtons) {
    if (PtInRect(ButtonRect(b), Point(X, Y))) {
      BtnClick(b);
      return;
    }
  }
}

void TDBNavigator::Paint() {
  TCanvas& c = *Canvas();
  FillSolid(c, ClientRect(), Color());
  TDataSet* ds = link_.DataSet();
  const bool active = ds && ds->Active();
  const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
  for (TNavigateBtn b : kButtons) {
    const TRect r = ButtonRect(b);
    if (IsRectEmpty(r)) continue;
    ButtonFace(c, r, false);
    // enabled starts from active, so the short-circuit tests below reach ds only when it isn't
    // null. While editing the first record, Post and Cancel are drawn enabled, and First and Prior
    // are gray if Bof() is true.
    bool enabled = active && EnabledInTree();
    if (b == nbPost || b == nbCancel) enabled = enabled && editing;
    if (b == nbFirst || b == nbPrior) enabled = enabled && !ds->Bof();
    if (b == nbNext || b == nbLast) enabled = enabled && !ds->Eof();
    TextIn(c, r, kFaces[static_cast<int>(b)], DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
           enabled ? clBtnText : clGrayText);
  }
}

} // namespace kq
