#pragma once
// Forms, the application and the screen.
//
// A form is created through a class reference or kq::Create<T>(owner):
// AfterConstruction applies the form descriptions of its class chain
// (ancestors first), calls Loaded, then OnCreate. OnShow and OnHide fire on
// real visibility changes; Close asks OnCloseQuery and OnClose and then
// hides, frees later (caFree posts a release) or does nothing; on a modal
// form Close only sets the modal result and the close action runs when the
// modal loop ends. ShowModal runs through the modal driver.
//
// Focus: moving the focus runs OnExit on every container it leaves (leaf
// first) with ActiveControl already naming the target, then OnEnter down
// to the target, then CM_FOCUSCHANGED to the form. An exception from a
// handler keeps the focus where it was and reaches the caller; a focus move
// made inside a handler wins.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Controls.h"

namespace kq {

class TPopupMenu;
class TApplication;
class TScreen;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
KQ_DECLARE_ENUM_TYPE(KQ_API, TCloseAction)
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
KQ_DECLARE_ENUM_TYPE(KQ_API, TWindowState)
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter,
};
KQ_DECLARE_ENUM_TYPE(KQ_API, TPosition)
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TBorderIcon)
KQ_DECLARE_SET_TYPE(KQ_API, TBorderIcons)
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
KQ_DECLARE_ENUM_TYPE(KQ_API, TFormStyle)
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsActivated };
using TFormState = TSet<TFormStateItem>;

KQ_EVENT_TYPE(TCloseEvent, TObject*, TCloseAction&)
KQ_EVENT_TYPE(TCloseQueryEvent, TObject*, bool&)

// No script acted on a modal form or popup menu that needed one: in a test
// that is a failure, never a wait.
KQ_EXCEPTION_CLASS(EModalScriptMissing, Exception)

// Acts on modal forms and popup menus. Headless, a test or batch script;
// the Qt view installs one that runs a nested event loop.
class KQ_API TModalDriver {
public:
  virtual ~TModalDriver();
  // Acts on the shown modal form (click a button, set ModalResult, ...).
  // Called again while the form stays open; false when there is nothing
  // more to do.
  virtual bool ActModal(TCustomForm* Form) = 0;
  // Picks an item of the menu (clicks it) or dismisses it; false when there
  // is nothing to do.
  virtual bool ActPopup(TPopupMenu* Menu, int X, int Y) = 0;
};

class KQ_API TCustomForm : public TWinControl {
  KQ_CLASS(TCustomForm, TWinControl)
public:
  // With the form descriptions of the class chain (applied in
  // AfterConstruction).
  explicit TCustomForm(TComponent* AOwner);
  // CreateNew: without any description.
  TCustomForm(TComponent* AOwner, int Dummy);
  ~TCustomForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  void Show();
  void Hide();
  int ShowModal();
  void Close();
  bool CloseQuery();
  // Frees the form once the messages posted before are processed.
  void Release();

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  TFormState FormState() const { return formState_; }
  bool Active() const { return active_; }

  TWinControl* ActiveControl() const { return activeControl_; }
  // Raises EInvalidOperation for a control that cannot take the focus
  // (while loading the choice is only recorded).
  void SetActiveControl(TWinControl* Control);
  // The control that holds the focus (the form itself when none does).
  TWinControl* FocusedControl() const { return focused_ ? focused_ : const_cast<TCustomForm*>(this); }
  void FocusControl(TWinControl* Control);
  // The focus algorithm; false when a handler moved the focus elsewhere.
  bool SetFocusedControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  void SetFocus() override;
  bool CanFocus() const override;

  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v) { borderIcons_ = v; }
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v) { formStyle_ = v; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool v) { scaled_ = v; }

  // The frame: Width and Height include it. While loading, the client size
  // waits for Loaded, when the border style is final.
  TRect ClientRect() const override;
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TPoint ClientOrigin() const override;
  bool Showing() const override;
  void WndProc(TMessage& Message) override;

  // Input as a user gives it, delivered to the focused control; exceptions
  // go to the application's handler. KeyDown answers whether a character
  // may follow (the key was not taken as a dialog key).
  bool DispatchKeyDown(Word Key, TShiftState Shift);
  void DispatchKeyUp(Word Key, TShiftState Shift);
  void DispatchChar(char Key);
  // Alt+letter: the accelerators.
  void DispatchSysChar(char Key);
  // Mouse in the form's client coordinates.
  void DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double = false);
  void DispatchMouseMove(TShiftState Shift, int X, int Y);
  void DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The deepest visible control at (X, Y) of the client area.
  TControl* ControlAtClientPos(int X, int Y) const;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

protected:
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  void CreateParams(TCreateParams& Params) override;
  bool TakesFocusOnPress() const override { return false; }

private:
  friend class TApplication;
  friend class TScreen;
  friend class TControl;
  friend class TWinControl;
  void ShowingChanged(bool showing);
  void SetActive(bool v);
  void SetWindowFocus();
  void CloseModal();
  void FrameSize(int& dx, int& top, int& bottom) const;
  void ApplyPosition();

  bool createNew_ = false;
  bool shown_ = false;
  bool active_ = false;
  bool modalDisabled_ = false;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focused_ = nullptr;
  unsigned focusCount_ = 0;
  TModalResult modalResult_ = mrNone;
  TFormState formState_;
  bool keyPreview_ = false;
  TPosition position_ = poDesigned;
  TBorderIcons borderIcons_ = {biSystemMenu, biMinimize, biMaximize};
  TFormBorderStyle borderStyle_ = bsSizeable;
  TWindowState windowState_ = wsNormal;
  TFormStyle formStyle_ = fsNormal;
  bool scaled_ = true;
  TControl* mouseCapture_ = nullptr;
  int loadedClientWidth_ = -1;
  int loadedClientHeight_ = -1;
};

// The form class the descriptions describe; publishes what TCustomForm has.
class KQ_API TForm : public TCustomForm {
  KQ_CLASS(TForm, TCustomForm)
public:
  using TCustomForm::TCustomForm;
  ~TForm() override;
};

// A root component without controls, loaded from its description like a
// form (OnCreate after loading, OnDestroy before freeing).
class KQ_API TDataModule : public TComponent {
  KQ_CLASS(TDataModule, TComponent)
public:
  explicit TDataModule(TComponent* AOwner);
  TDataModule(TComponent* AOwner, int Dummy);
  ~TDataModule() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

private:
  bool createNew_ = false;
};

KQ_EVENT_TYPE(TExceptionEvent, TObject*, const Exception&)

class KQ_API TApplication : public TComponent {
  KQ_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Delivers every posted message, also those posted meanwhile; a message
  // to a window that is gone is dropped. Exceptions go to HandleException.
  void ProcessMessages();
  bool HasPendingMessages() const { return !queue_.empty(); }
  // Drops what is queued.
  void ClearMessages() { queue_.clear(); }
  void Post(HWND target, const TMessage& Message);

  // Runs f as the top-level dispatcher runs input and posted messages:
  // an EAbort vanishes, other exceptions go to HandleException.
  void Dispatch(const std::function<void()>& f);
  // OnException when set; otherwise EAbort is silent and other exceptions
  // are shown (ShowException).
  void HandleException(TObject* Sender, const Exception& E);
  void HandleCurrentException(TObject* Sender);
  // An error dialog through the modal driver; without a driver the text
  // goes to standard error.
  void ShowException(const Exception& E);

  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* f) { mainForm_ = f; }
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void SetTerminated(bool v) { terminated_ = v; }

  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& v) { title_ = v; }
  bool ShowHint() const { return showHint_; }
  // Toggling it makes the hint window anew (a count a test can see).
  void SetShowHint(bool v);
  int HintWindowGeneration() const { return hintWindowGeneration_; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int v) { hintPause_ = v; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int v) { hintShortPause_ = v; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int v) { hintHidePause_ = v; }
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor v) { hintColor_ = v; }

  // The modal driver in force (not owned); nullptr for none.
  TModalDriver* ModalDriver() const { return modalDriver_; }
  void SetModalDriver(TModalDriver* d) { modalDriver_ = d; }
  TModelObserver* Observer() const { return observer_; }
  void SetObserver(TModelObserver* o) { observer_ = o; }

  TExceptionEvent OnException;

private:
  struct Posted {
    HWND target;
    TMessage message;
  };
  std::deque<Posted> queue_;
  TCustomForm* mainForm_ = nullptr;
  bool terminated_ = false;
  AnsiString title_;
  bool showHint_ = true;
  int hintWindowGeneration_ = 0;
  int hintPause_ = 500;
  int hintShortPause_ = 50;
  int hintHidePause_ = 2500;
  TColor hintColor_ = clInfoBk;
  TModalDriver* modalDriver_ = nullptr;
  TModelObserver* observer_ = nullptr;
};

class KQ_API TScreen : public TComponent {
  KQ_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const;
  TCustomForm* ActiveForm() const { return activeForm_; }
  // The focused control of the active form.
  TWinControl* ActiveControl() const;
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v) { cursor_ = v; }
  TFont* HintFont() const { return hintFont_.get(); }
  TFont* MenuFont() const { return menuFont_.get(); }
  TFont* IconFont() const { return iconFont_.get(); }
  // A fixed desktop: 1024 x 768 at 96 pixels per inch.
  int Width() const { return 1024; }
  int Height() const { return 768; }
  int PixelsPerInch() const { return 96; }

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);
  void FormActivated(TCustomForm* f);
  // The most recently active visible form that may take the focus.
  TCustomForm* NextActiveForm(const TCustomForm* leaving) const;

  std::vector<TCustomForm*> forms_;
  std::vector<TCustomForm*> activation_;  // most recent last
  TCustomForm* activeForm_ = nullptr;
  TCursor cursor_ = crDefault;
  TOwned<TFont> hintFont_;
  TOwned<TFont> menuFont_;
  TOwned<TFont> iconFont_;
};

// The process's application and screen objects.
KQ_API TApplication* Application();
KQ_API TScreen* Screen();

// The modal driver for the lifetime of the object, then the one before.
class KQ_API TScopedModalDriver {
public:
  explicit TScopedModalDriver(TModalDriver* driver);
  ~TScopedModalDriver();
  TScopedModalDriver(const TScopedModalDriver&) = delete;
  TScopedModalDriver& operator=(const TScopedModalDriver&) = delete;

private:
  TModalDriver* previous_;
};

} // namespace kq
