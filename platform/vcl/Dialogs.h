#pragma once
// The platform's message dialog: a model form with a text and buttons that
// carry the platform's names ("Yes", "No", "OK", "Cancel", "Abort",
// "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help") and modal
// results, so callers can find, re-caption and restyle them before showing
// it. Shown modally, it goes through the modal driver.
#include "platform/base/Api.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Forms.h"

namespace kq {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
KQ_DECLARE_ENUM_TYPE(KQ_API, TMsgDlgType)
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TMsgDlgBtn)
KQ_DECLARE_SET_TYPE(KQ_API, TMsgDlgButtons)

inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The button's component name, caption and modal result.
KQ_API const char* MsgDlgButtonName(TMsgDlgBtn b);
KQ_API const char* MsgDlgButtonCaption(TMsgDlgBtn b);
KQ_API TModalResult MsgDlgButtonResult(TMsgDlgBtn b);

// A push button of the dialog: a click sets the form's modal result; Enter
// presses the default button (or the focused one), Esc the cancel button,
// an accelerator of its caption presses it.
class KQ_API TDialogButton : public TCustomControl {
  KQ_CLASS(TDialogButton, TCustomControl)
public:
  explicit TDialogButton(TComponent* AOwner);
  ~TDialogButton() override;
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  void Click() override;
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;
  bool TakesFocusOnPress() const override { return true; }
  void KeyUp(Word& Key, TShiftState Shift) override;

private:
  TModalResult modalResult_ = mrNone;
  bool default_ = false;
  bool cancel_ = false;
  bool active_ = false;
};

// The dialog's text.
class KQ_API TDialogText : public TGraphicControl {
  KQ_CLASS(TDialogText, TGraphicControl)
public:
  explicit TDialogText(TComponent* AOwner);
  ~TDialogText() override;

protected:
  void Paint() override;
};

// The picture of a dialog kind as the platform's message dialogs show it
// (32 x 32, drawn over the dialog's background): a red disc with a white
// cross for mtError, a yellow triangle with "!" for mtWarning, a white disc
// with a blue "i" for mtInformation and with a blue "?" for
// mtConfirmation; mtCustom has none (an empty bitmap).
KQ_API void MakeDialogIcon(TBitmap& Picture, TMsgDlgType DlgType);

// The dialog's icon ("Image").
class KQ_API TDialogIcon : public TGraphicControl {
  KQ_CLASS(TDialogIcon, TGraphicControl)
public:
  explicit TDialogIcon(TComponent* AOwner);
  ~TDialogIcon() override;
  TMsgDlgType DlgType() const { return dlgType_; }
  void SetDlgType(TMsgDlgType v);
  const TBitmap& Picture() const { return *picture_; }

protected:
  void Paint() override;

private:
  TMsgDlgType dlgType_ = mtCustom;
  TOwned<TBitmap> picture_;
};

class KQ_API TMessageForm : public TForm {
  KQ_CLASS(TMessageForm, TForm)
public:
  explicit TMessageForm(TComponent* AOwner);
  ~TMessageForm() override;
  TMsgDlgType DlgType() const { return dlgType_; }
  // The text component ("Message") and its text.
  TDialogText* MessageText() const { return message_; }
  AnsiString Message() const;
  // The icon of the kind; nullptr for mtCustom.
  TDialogIcon* Icon() const { return icon_; }

private:
  friend KQ_API TMessageForm* CreateMessageDialog(const AnsiString&, TMsgDlgType, TMsgDlgButtons);
  TMsgDlgType dlgType_ = mtCustom;
  TDialogText* message_ = nullptr;
  TDialogIcon* icon_ = nullptr;
};

// The dialog, not shown; the caller frees it. The caption is the type's
// ("Warning", "Error", "Information", "Confirm"; the application title for
// mtCustom); the default button is OK, else Yes, else Retry; the cancel
// button Cancel, else No, else OK.
KQ_API TMessageForm* CreateMessageDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
// Shows it modally; the modal result.
KQ_API int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
KQ_API void ShowMessage(const AnsiString& Msg);

// MessageBox flags and answers.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONHAND = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
// The message box as a message dialog with the given caption.
KQ_API int MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags);

} // namespace kq
