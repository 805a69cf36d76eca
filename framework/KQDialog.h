#pragma once
// KQDialogCF: TfrmKQDialog, the base of the system's small modal dialogs.
// F2, F3 and F4 (pressed, or asked for by a lookup button's message) reach
// three hooks a dialog overrides; Enter moves on like Tab except in memos
// and grids; the dialog takes its owner's caption; and after a code-page
// conversion the data-aware combo boxes show their chosen item again.
// Only the current generation has it.
#include "framework/KQForm.h"
#include "runtime/Generation.h"

namespace kqr {

#if KQ_GEN >= 9

class TfrmKQDialog : public TKQForm {
  KQ_CLASS(TfrmKQDialog, TKQForm)
public:
  explicit TfrmKQDialog(kq::TComponent* AOwner);
  ~TfrmKQDialog() override;

  // The hooks, in slot order. Here: the focus goes to Control when it is
  // there and can take it; Key is left alone.
  virtual void DoF2Key(kq::Word& Key, kq::TWinControl* Control);
  virtual void DoF3Key(kq::Word& Key, kq::TWinControl* Control);
  virtual void DoF4Key(kq::Word& Key, kq::TWinControl* Control);

  // Published handlers.
  void FormCreate(kq::TObject* Sender);
  void FormKeyDown(kq::TObject* Sender, kq::Word& Key, kq::TShiftState Shift);
  void FormKeyPress(kq::TObject* Sender, char& Key);
  void FormShow(kq::TObject* Sender);

  void WndProc(kq::TMessage& Message) override;

private:
  static void FocusIfPossible(kq::TWinControl* Control);
  void RefreshDataCombos();
};

#endif

} // namespace kqr
