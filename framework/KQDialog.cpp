/*
 * Gives dialogs shared keyboard handling and set-up. F2, F3 and F4 arrive either as key presses or
 * as messages, and both ways end in the same DoF*Key methods, which focus the control concerned.
 * Creation converts the form and then takes over the owner's caption; showing it refreshes
 * data-bound combo boxes if a text conversion is active.
 */
#include "framework/KQDialog.h"

#include "controls/LookupMsg.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/wwControls.h"

namespace kqr {

KQ_IMPLEMENT_CLASS(TfrmKQDialog, [](kq::TClassBuilder<TfrmKQDialog>& c) {
  c.Method<&TfrmKQDialog::FormCreate>("FormCreate");
  c.Method<&TfrmKQDialog::FormKeyDown>("FormKeyDown");
  c.Method<&TfrmKQDialog::FormKeyPress>("FormKeyPress");
  c.Method<&TfrmKQDialog::FormShow>("FormShow");
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmKQDialog: TfrmKQDialog
  BorderStyle = bsDialog
  Caption = 'frmKQDialog'
  ClientWidth = 394
  ClientHeight = 322
  Font.Height = -13
  Font.Name = '宋体'
  KeyPreview = True
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  OnShow = FormShow
end
)"));
})

TfrmKQDialog::TfrmKQDialog(kq::TComponent* AOwner) : TKQForm(AOwner) {}

TfrmKQDialog::~TfrmKQDialog() = default;

// CanFocus is asked first because VCL raises an error when a hidden or disabled control is given
// the focus.
void TfrmKQDialog::FocusIfPossible(kq::TWinControl* Control) {
  if (Control && Control->CanFocus()) Control->SetFocus();
}

void TfrmKQDialog::DoF2Key(kq::Word&, kq::TWinControl* Control) { FocusIfPossible(Control); }
void TfrmKQDialog::DoF3Key(kq::Word&, kq::TWinControl* Control) { FocusIfPossible(Control); }
void TfrmKQDialog::DoF4Key(kq::Word&, kq::TWinControl* Control) { FocusIfPossible(Control); }

void TfrmKQDialog::FormCreate(kq::TObject* Sender) {
  TKQForm::FormCreate(Sender);
  ConvertForm();
  // Runs after ConvertForm, so the owner's caption is not converted by it; an owner that is no
  // control leaves the caption as it was.
  if (auto* owner = dynamic_cast<kq::TControl*>(Owner())) SetCaption(owner->Caption());
}

void TfrmKQDialog::FormKeyDown(kq::TObject*, kq::Word& Key, kq::TShiftState) {
  switch (Key) {
    case kq::VK_F2: DoF2Key(Key, ActiveControl()); break;
    case kq::VK_F3: DoF3Key(Key, ActiveControl()); break;
    case kq::VK_F4: DoF4Key(Key, ActiveControl()); break;
    default: break;
  }
}

void TfrmKQDialog::FormKeyPress(kq::TObject*, char& Key) {
  if (Key != '\r') return;
  kq::TWinControl* active = ActiveControl();
  // Memos take the line break, grids their own Enter.
  if (dynamic_cast<kq::TCustomMemo*>(active) || dynamic_cast<kq::TCustomGrid*>(active)) return;
  // Clearing the key keeps the Enter from also reaching the control being left.
  Key = 0;
  Perform(kq::WM_NEXTDLGCTL, 0, 0);
}

void TfrmKQDialog::FormShow(kq::TObject* Sender) {
  TKQForm::FormShow(Sender);
  if (GetUIConvertMode() != 0 || GetDBConvertMode() != 0) RefreshDataCombos();
}

// The conversion rewrote the items; the shown text is the chosen item's,
// up to its tab.
void TfrmKQDialog::RefreshDataCombos() {
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* combo = dynamic_cast<kq::TwwDBComboBox*>(Components(i));
    if (!combo) continue;
    try {
      kq::TDataSource* source = combo->DataSource();
      // Only a combo bound to a data set and with an item chosen has a text to restore.
      if (!source || !source->DataSet() || combo->DataField().empty() || combo->ItemIndex() < 0) continue;
      const AnsiString item = combo->Items()->Strings(combo->ItemIndex());
      // An item "A1<tab>Name" shows as "A1"; without a tab, find gives npos and the whole item is
      // kept.
      combo->SetText(item.substr(0, item.find('\t')));
    } catch (const kq::Exception&) {
      // One combo box that cannot be refreshed leaves the others.
    }
  }
}

void TfrmKQDialog::WndProc(kq::TMessage& Message) {
  // The handlers take the key by reference, so the message paths need a variable; changes to it
  // are dropped.
  kq::Word key = 0;
  switch (Message.Msg) {
    case WM_F2KEY:
      key = kq::VK_F2;
      DoF2Key(key, LookupRequestTarget(*this, Message));
      return;
    case WM_F3KEY:
      key = kq::VK_F3;
      DoF3Key(key, LookupRequestTarget(*this, Message));
      return;
    case WM_F4KEY:
      key = kq::VK_F4;
      DoF4Key(key, LookupRequestTarget(*this, Message));
      return;
    default: TKQForm::WndProc(Message);
  }
}

} // namespace kqr
