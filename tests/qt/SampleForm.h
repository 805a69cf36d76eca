#pragma once
// A sample model form for the view's tests and its screenshot: a page
// control whose first page holds a label, an edit, a combo box and a check
// box and whose second a list view of jobs, two buttons below, and
// handlers that write what they saw to a log.
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace kq::qttest {

class TSampleForm : public TForm {
  KQ_CLASS(TSampleForm, TForm)
public:
  explicit TSampleForm(TComponent* AOwner);
  ~TSampleForm() override;

  TPageControl* pgMain = nullptr;
  TTabSheet* tsGeneral = nullptr;
  TTabSheet* tsJobs = nullptr;
  TLabel* lblName = nullptr;
  TEdit* edName = nullptr;
  TComboBox* cbKind = nullptr;
  TCheckBox* chkActive = nullptr;
  TListView* lvJobs = nullptr;
  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;

  // What the handlers saw, in order ("edName.Exit", "btnOk.Click", ...).
  std::vector<std::string> log;
  // The edit's OnExit refuses (EAbort) while its text is empty.
  bool refuseEmptyExit = false;
  // OnCloseQuery's answer and OnClose's action.
  bool allowClose = true;
  TCloseAction closeAction = caHide;

  void edNameChange(TObject* Sender);
  void edNameEnter(TObject* Sender);
  void edNameExit(TObject* Sender);
  void cbKindChange(TObject* Sender);
  void chkActiveClick(TObject* Sender);
  void btnOkClick(TObject* Sender);
  void btnOkEnter(TObject* Sender);
  void pgMainChange(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
};

} // namespace kq::qttest
