/*
 * The constructor builds the whole dialog in code: each control gets the form as owner, then its
 * place and parent, and only then its event handlers. The handlers append lines to log as the
 * model fires them, so a test can compare a whole sequence of events with an expected list;
 * FormClose alone logs nothing. refuseEmptyExit, allowClose and closeAction are read when the
 * event comes, so a test may change them at any time after construction.
 */
#include "SampleForm.h"

#include <tuple>
#include <utility>

namespace kq::qttest {

KQ_IMPLEMENT_CLASS(TSampleForm)

TSampleForm::TSampleForm(TComponent* AOwner) : TForm(AOwner, 0) {
  SetName("frmSample");
  SetCaption("Sample");
  SetBorderStyle(bsDialog);
  SetBounds(40, 30, 360, 230);
  // The client size is set after the bounds because the layout below counts in client pixels:
  // pgMain ends at 8 + 336 = 344 and btnCancel at 269 + 75 = 344, both 8 short of 352.
  SetClientWidth(352);
  SetClientHeight(230);
  Font()->SetName("Tahoma");

  pgMain = new TPageControl(this);
  pgMain->SetName("pgMain");
  pgMain->SetParent(this);
  pgMain->SetBounds(8, 8, 336, 176);
  pgMain->OnChange = TNotifyEvent::Of<&TSampleForm::pgMainChange>(this);
  tsGeneral = new TTabSheet(this);
  tsGeneral->SetName("tsGeneral");
  tsGeneral->SetCaption("General");
  tsGeneral->SetPageControl(pgMain);
  tsJobs = new TTabSheet(this);
  tsJobs->SetName("tsJobs");
  tsJobs->SetCaption("Jobs");
  tsJobs->SetPageControl(pgMain);
  pgMain->SetActivePage(tsGeneral);

  lblName = new TLabel(this);
  lblName->SetName("lblName");
  lblName->SetParent(tsGeneral);
  lblName->SetCaption("&Name:");
  lblName->SetBounds(12, 16, 60, 13);

  edName = new TEdit(this);
  edName->SetName("edName");
  edName->SetParent(tsGeneral);
  edName->SetBounds(80, 12, 180, 21);
  edName->SetText("");
  edName->OnChange = TNotifyEvent::Of<&TSampleForm::edNameChange>(this);
  edName->OnEnter = TNotifyEvent::Of<&TSampleForm::edNameEnter>(this);
  edName->OnExit = TNotifyEvent::Of<&TSampleForm::edNameExit>(this);
  lblName->SetFocusControl(edName);

  cbKind = new TComboBox(this);
  cbKind->SetName("cbKind");
  cbKind->SetParent(tsGeneral);
  cbKind->SetStyle(csDropDownList);
  cbKind->SetBounds(80, 44, 180, 21);
  cbKind->Items()->Add("Daily");
  cbKind->Items()->Add("Weekly");
  cbKind->Items()->Add("Monthly");
  // Chosen before OnChange is attached, so the start value is not logged. One Down key from here
  // gives index 1 and "cbKind.Change Weekly".
  cbKind->SetItemIndex(0);
  cbKind->OnChange = TNotifyEvent::Of<&TSampleForm::cbKindChange>(this);

  chkActive = new TCheckBox(this);
  chkActive->SetName("chkActive");
  chkActive->SetParent(tsGeneral);
  chkActive->SetCaption("&Active");
  chkActive->SetBounds(80, 76, 120, 17);
  chkActive->OnClick = TNotifyEvent::Of<&TSampleForm::chkActiveClick>(this);

  lvJobs = new TListView(this);
  lvJobs->SetName("lvJobs");
  lvJobs->SetParent(tsJobs);
  lvJobs->SetBounds(4, 4, 320, 134);
  lvJobs->SetViewStyle(vsReport);
  lvJobs->SetRowSelect(true);
  // Only the first element names its type; the others are bare braces converted to the type
  // deduced from it, so the first must stay explicit.
  for (auto [caption, width] : {std::pair{"Job", 60}, {"Scheme", 150}, {"Status", 90}}) {
    TListColumn* column = lvJobs->Columns()->Add();
    column->SetCaption(caption);
    column->SetWidth(width);
  }
  for (auto [job, scheme, status] : {std::tuple{"1001", "Monthly sales", "Done"},
                                     {"1002", "Stock by store", "Queued"},
                                     {"1003", "Open orders", "Running"}}) {
    TListItem* item = lvJobs->Items()->Add();
    item->SetCaption(job);
    // In report view the caption fills the first column and the sub-items the next ones in order,
    // so scheme has to be added before status.
    item->SubItems()->Add(scheme);
    item->SubItems()->Add(status);
  }

  btnOk = new TButton(this);
  btnOk->SetName("btnOk");
  btnOk->SetParent(this);
  btnOk->SetCaption("OK");
  // Default lets Enter press this button while another control has the focus; such a press logs
  // "btnOk.Click" without "btnOk.Enter".
  btnOk->SetDefault(true);
  btnOk->SetModalResult(mrOk);
  btnOk->SetBounds(188, 196, 75, 25);
  btnOk->OnClick = TNotifyEvent::Of<&TSampleForm::btnOkClick>(this);
  btnOk->OnEnter = TNotifyEvent::Of<&TSampleForm::btnOkEnter>(this);

  btnCancel = new TButton(this);
  btnCancel->SetName("btnCancel");
  btnCancel->SetParent(this);
  btnCancel->SetCaption("Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetBounds(269, 196, 75, 25);

  OnCloseQuery = TCloseQueryEvent::Of<&TSampleForm::FormCloseQuery>(this);
  OnClose = TCloseEvent::Of<&TSampleForm::FormClose>(this);
  // OnEnter is attached by now, so showing the form logs "edName.Enter".
  SetActiveControl(edName);
}

// Deletes nothing itself: the controls have the form as owner, and an owner frees its components.
TSampleForm::~TSampleForm() = default;

void TSampleForm::edNameChange(TObject*) { log.push_back("edName.Change " + edName->Text()); }
void TSampleForm::edNameEnter(TObject*) { log.push_back("edName.Enter"); }

// Logs before it may throw, so a refused exit still leaves its entry. The EAbort breaks off the
// focus change that fired the event.
void TSampleForm::edNameExit(TObject*) {
  log.push_back("edName.Exit");
  if (refuseEmptyExit && edName->Text().empty()) throw EAbort("empty");
}

void TSampleForm::cbKindChange(TObject*) { log.push_back("cbKind.Change " + cbKind->Text()); }
void TSampleForm::chkActiveClick(TObject*) {
  log.push_back(std::string("chkActive.Click ") + (chkActive->Checked() ? "on" : "off"));
}
void TSampleForm::btnOkClick(TObject*) { log.push_back("btnOk.Click"); }
void TSampleForm::btnOkEnter(TObject*) { log.push_back("btnOk.Enter"); }
void TSampleForm::pgMainChange(TObject*) { log.push_back("pgMain.Change " + pgMain->ActivePage()->Caption()); }

void TSampleForm::FormCloseQuery(TObject*, bool& CanClose) {
  log.push_back(std::string("Form.CloseQuery ") + (allowClose ? "yes" : "no"));
  CanClose = allowClose;
}

// With the default caHide a closed form is only hidden, so its log can still be read after
// ShowModal.
void TSampleForm::FormClose(TObject*, TCloseAction& Action) { Action = closeAction; }

} // namespace kq::qttest
