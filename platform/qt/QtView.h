#pragma once
// The Qt view of the component model: one top-level window per shown form,
// painted from the model through the painter canvas, with mouse, keys and
// input-method text turned into the forms' input calls. The model is the
// only source of truth (text, caret, selection, focus, dropped-down lists);
// a window keeps nothing a user changes.
//
// Installed (see ViewInstaller.h) it is the model's observer, so
// invalidation becomes a repaint and a posted message wakes the Qt loop,
// and the model's modal driver: ShowModal runs a nested event loop until
// the modal result is set, a popup menu is a QMenu.
#include <map>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QSize>
#include <Qt>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

class QEventLoop;
class QObject;
class QTimer;
class QWidget;

namespace kq::qt {

class TFormWindow;
class TDropDownWindow;
class THintWindow;

// The platform's virtual key of a Qt key, 0 when it has none: letters and
// digits by their upper-case character, keypad digits as VK_NUMPAD0..9,
// and a shifted symbol as the key it is on (US layout).
Word VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// Shift, Ctrl and Alt, and the mouse buttons held.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

class TQtView final : public TModelObserver, public TModalDriver {
public:
  TQtView();
  ~TQtView() override;
  TQtView(const TQtView&) = delete;
  TQtView& operator=(const TQtView&) = delete;

  // The window of a form, made when the form is first shown (kept while
  // it is hidden); nullptr for none.
  QWidget* WindowOf(const TCustomForm* Form) const;
  // The dropped-down list of a combo box while it shows; nullptr otherwise.
  QWidget* DropDownOf(const TControl* Combo) const;
  // The form's client area as its window shows it, size pixels large.
  static QImage Render(TCustomForm& Form, QSize Size);
  // Runs the Qt event loop until the form is hidden or freed or the
  // application terminates (a form shown with Show).
  void RunWhileShowing(TCustomForm* Form);
  // Windows for the forms that were showing before the view came.
  void AdoptShownForms();
  // A point of the model's screen in Qt's, through the form's window.
  QPoint ToGlobal(TPoint ScreenPoint, const TCustomForm* Form) const;

  void ControlInvalidated(TControl* Control) override;
  // Paints the control's window at once (the caller blocks the loop next).
  void ControlPaintNow(TControl* Control) override;
  void FormShown(TCustomForm* Form) override;
  void FormHidden(TCustomForm* Form) override;
  void FormDestroying(TCustomForm* Form) override;
  void MessagePosted() override;

  bool ActModal(TCustomForm* Form) override;
  bool ActPopup(TPopupMenu* Menu, int X, int Y) override;

  // After input or posted messages reached the model: ends the loops
  // whose wait is over.
  void CheckLoops();
  bool Painting() const { return painting_ > 0; }
  void BeginPaint() { ++painting_; }
  void EndPaint() { --painting_; }
  // The drop-down window closed without the model closing the list.
  void DropDownClosed(TDropDownWindow* Window);

  // Hints: the model says which hint shows where (kq::HintAt); the view
  // waits the application's pauses and shows the hint window below the
  // mouse. A move to another hint area waits HintPause again (HintShortPause
  // while a hint has just been showing); a press, a key or leaving the
  // window cancels the hint.
  void HintMouseMove(TCustomForm* Form, QPoint ClientPos, QPoint GlobalPos);
  void CancelHint();
  // What the pause ends with: the hint under the mouse shows.
  void ShowPendingHint();
  // The pause running before a hint shows, and the time the showing hint
  // has left to stay (milliseconds); -1 when none runs.
  int PendingHintPause() const;
  int HintHideTimeout() const;
  // The hint window while it shows (nullptr otherwise) and its text.
  QWidget* HintWindow() const;
  AnsiString HintText() const;

  // Held while a window handles an event (windows that go meanwhile are
  // freed when the outermost handler returns).
  struct Handling {
    explicit Handling(TQtView& v) : view(v) { ++view.depth_; }
    ~Handling() { view.Leave(); }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
    TQtView& view;
  };

private:
  struct Wait {
    TCustomForm* form;
    bool modal;
    QEventLoop* loop;
  };
  TFormWindow* Find(const TControl* Top) const;
  void SyncDropDown(TControl* Combo);
  void RemoveDropDown(HWND Combo);
  void RunWait(TCustomForm* Form, bool Modal);
  bool Done(const Wait& w) const;
  void Dispose(std::unique_ptr<QWidget> w);
  void Leave();

  // The hint area the mouse is in: its form, hint control (kept only to
  // compare) and rectangle in the form's client coordinates.
  struct HintState {
    TCustomForm* form = nullptr;
    const TControl* control = nullptr;
    TRect area;
    TPoint at;
    QPoint global;
    bool active = false;
  };
  void ForgetHintsOf(const TCustomForm* Form);

  std::map<const TControl*, std::unique_ptr<TFormWindow>> windows_;
  std::map<HWND, std::unique_ptr<TDropDownWindow>> dropDowns_;
  std::vector<Wait> waits_;
  std::unique_ptr<QObject> wake_;
  bool wakePending_ = false;
  int painting_ = 0;
  int paintingNow_ = 0;
  int depth_ = 0;
  std::vector<std::unique_ptr<QWidget>> graveyard_;
  HintState hint_;
  std::unique_ptr<QTimer> hintPause_;
  std::unique_ptr<QTimer> hintHide_;
  std::unique_ptr<THintWindow> hintWindow_;
};

} // namespace kq::qt
