/*
 * Shows the model's forms in Qt windows and feeds Qt's input back to them. Events reach a form or
 * drop-down window, which calls the form's Dispatch methods; calls in the other direction tell the
 * view to sync, repaint, show or hide windows. windows_ and dropDowns_ own the windows, keyed by
 * form and by combo box handle. A handler can destroy its own form, so removed windows wait in
 * graveyard_ until depth_ is back at 0. CheckLoops runs after dispatched input, so that the nested
 * loops in waits_ end once their form is done.
 */
#include "platform/qt/QtView.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/base/CodePage.h"
#include "platform/qt/QtCanvas.h"
#include "platform/vcl/Hints.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserDriver.h"

namespace kq::qt {

namespace {

// Virtual keys Messages.h does not name.
constexpr Word kVkNumpad0 = 0x60;
constexpr Word kVkMultiply = 0x6A;
constexpr Word kVkAdd = 0x6B;
constexpr Word kVkSubtract = 0x6D;
constexpr Word kVkDecimal = 0x6E;
constexpr Word kVkDivide = 0x6F;
constexpr Word kVkNumLock = 0x90;
constexpr Word kVkScroll = 0x91;
constexpr Word kVkApps = 0x5D;
constexpr Word kVkOem1 = 0xBA;       // ;:
constexpr Word kVkOemPlus = 0xBB;    // =+
constexpr Word kVkOemComma = 0xBC;   // ,<
constexpr Word kVkOemMinus = 0xBD;   // -_
constexpr Word kVkOemPeriod = 0xBE;  // .>
constexpr Word kVkOem2 = 0xBF;       // /?
constexpr Word kVkOem3 = 0xC0;       // `~
constexpr Word kVkOem4 = 0xDB;       // [{
constexpr Word kVkOem5 = 0xDC;       // \|
constexpr Word kVkOem6 = 0xDD;       // ]}
constexpr Word kVkOem7 = 0xDE;       // '"

// Qt event handlers must not throw: what the model's own dispatch did not
// catch ends here.
template <class F>
void Guarded(F&& f) {
  // Handlers are tried in order, so a model exception is reported with its class name even where
  // it is also a std::exception.
  try {
    f();
  } catch (const Exception& e) {
    std::fprintf(stderr, "kqplatform-qt: %s: %s\n", e.ClassName(), e.Message().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kqplatform-qt: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "kqplatform-qt: unknown exception\n");
  }
}

// For a button the model does not have, known becomes false and the returned mbLeft means nothing;
// callers must test known before they use the result.
TMouseButton ModelButton(Qt::MouseButton b, bool& known) {
  known = true;
  switch (b) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: known = false; return mbLeft;
  }
}

// Stay-on-top is settled first because a borderless form returns early with nothing but that and
// the frameless hint. Minimise and maximise buttons need both the system menu and a bsSingle or
// bsSizeable border: a bsDialog form with biSystemMenu and biMaximize gets a close button but no
// maximise button.
Qt::WindowFlags FlagsFor(const TCustomForm& f) {
  Qt::WindowFlags flags = Qt::Window;
  const TFormBorderStyle border = f.BorderStyle();
  if (f.FormStyle() == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (border == bsNone) return flags | Qt::FramelessWindowHint;
  // Dialog and tool are window types that take the place of Qt::Window, so the old type is cleared
  // before the new one is set.
  if (border == bsDialog) flags = (flags & ~Qt::Window) | Qt::Dialog;
  if (border == bsToolWindow || border == bsSizeToolWin) flags = (flags & ~Qt::Window) | Qt::Tool;
  // CustomizeWindowHint turns off Qt's default title bar buttons, so those added below are the
  // ones that show.
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  const TBorderIcons icons = f.BorderIcons();
  if (icons.Contains(biSystemMenu)) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (border == bsSingle || border == bsSizeable) {
      if (icons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
      if (icons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    }
    if (icons.Contains(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
  }
  return flags;
}

// A cursor without a case here, crDefault included, becomes the arrow.
Qt::CursorShape ShapeOf(TCursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

// The cursor over a control: the screen's while it is set (work in
// progress), else the control's, else the text cursor over edit fields.
Qt::CursorShape CursorOver(const TControl* c) {
  if (Screen()->Cursor() != crDefault) return ShapeOf(Screen()->Cursor());
  if (c->Cursor() != crDefault) return ShapeOf(c->Cursor());
  if (dynamic_cast<const TCustomEdit*>(c)) return Qt::IBeamCursor;
  if (auto* combo = dynamic_cast<const TCustomComboBox*>(c); combo && combo->HasEdit()) return Qt::IBeamCursor;
  return Qt::ArrowCursor;
}

// SyncFromModel pins the window to the client size for these borders. bsNone is not among them and
// is resized like a sizeable form.
bool FixedSize(const TCustomForm& f) {
  const TFormBorderStyle b = f.BorderStyle();
  return b == bsSingle || b == bsDialog || b == bsToolWindow;
}

// Paints back to front: background, the control itself, then its children in list order. origin is
// the image position of w's top-left corner, and clip is already cut to the parents, so a child
// cannot paint outside them. With origin (10, 10), a child at Left 5, Top 3 starts at (15, 13).
void PaintTree(TWinControl& w, QPainter& painter, QImage& image, QPoint origin, QRect clip) {
  if (clip.isEmpty()) return;
  // A csOpaque control is taken to cover its whole area itself, so filling behind it would be
  // wasted.
  if (!w.ControlStyle().Contains(csOpaque)) painter.fillRect(clip, ToQColor(w.Color()));
  // The guard is around one control's painting, so if it throws, its children and siblings are
  // still drawn.
  Guarded([&] {
    TQtCanvas canvas(painter, image, origin, clip);
    PaintControl(w, canvas);
  });
  // Graphic controls come first in the child list, windowed ones after:
  // the windowed ones stand in front, as windows do.
  for (int i = 0; i < w.ControlCount(); ++i) {
    TControl* c = w.Controls(i);
    if (!c->Visible()) continue;
    const QPoint o = origin + QPoint(c->Left(), c->Top());
    const QRect r = QRect(o, QSize(c->Width(), c->Height())) & clip;
    if (r.isEmpty()) continue;
    if (auto* child = dynamic_cast<TWinControl*>(c)) {
      PaintTree(*child, painter, image, o, r);
    } else {
      Guarded([&] {
        TQtCanvas canvas(painter, image, o, r);
        PaintControl(*c, canvas);
      });
    }
  }
}

} // namespace

// Answers 0 for a key without a mapping, and the callers then dispatch no key down or key up. Qt
// names the symbol typed, while a virtual key names the physical key, so shifted symbols go back
// to their key on a US keyboard: an exclamation mark gives '1'. Digit 5 gives 0x65 from the keypad
// (0x60 + 5) and '5' from the main block.
Word VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<Word>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    const int digit = qtKey - Qt::Key_0;
    return static_cast<Word>((modifiers & Qt::KeypadModifier) ? kVkNumpad0 + digit : '0' + digit);
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
  const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return kVkNumLock;
    case Qt::Key_ScrollLock: return kVkScroll;
    case Qt::Key_Menu: return kVkApps;
    // The keypad has a key of its own for these five symbols; on the main block an asterisk is the
    // shifted 8.
    case Qt::Key_Asterisk: return keypad ? kVkMultiply : '8';
    case Qt::Key_Plus: return keypad ? kVkAdd : kVkOemPlus;
    case Qt::Key_Minus: return keypad ? kVkSubtract : kVkOemMinus;
    case Qt::Key_Period: return keypad ? kVkDecimal : kVkOemPeriod;
    case Qt::Key_Slash: return keypad ? kVkDivide : kVkOem2;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return kVkOem1;
    case Qt::Key_Equal: return kVkOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return kVkOemComma;
    case Qt::Key_Underscore: return kVkOemMinus;
    case Qt::Key_Greater: return kVkOemPeriod;
    case Qt::Key_Question: return kVkOem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return kVkOem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return kVkOem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return kVkOem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return kVkOem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return kVkOem7;
    default: return 0;
  }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s;
  if (modifiers & Qt::ShiftModifier) s.Include(ssShift);
  if (modifiers & Qt::ControlModifier) s.Include(ssCtrl);
  if (modifiers & Qt::AltModifier) s.Include(ssAlt);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

namespace {

// The code page typed text goes to the focused control in.
unsigned InputCodePage(TCustomForm& form) { return CodePageOf(*form.FocusedControl()->Font()); }

// form is a reference to the caller's pointer. When a character's handler destroys the form,
// Detach sets the window's form_ to null, and the loop stops before the next byte. A double-byte
// character arrives as two DispatchChar calls, lead byte first.
void TypeBytes(TCustomForm*& form, const AnsiString& bytes) {
  for (char b : bytes) {
    if (!form) return;
    form->DispatchChar(b);
  }
}

// A key press as the platform's message loop makes it: the key down, then
// the character it translates to unless the key down was taken.
void PressKey(TCustomForm*& form, QKeyEvent* e) {
  const TShiftState shift = ShiftStateOf(e->modifiers());
  const Word vk = VirtualKeyOf(e->key(), e->modifiers());
  bool charFollows = true;
  // A key without a virtual key skips the key down but may still type its text below.
  if (vk != 0) charFollows = form->DispatchKeyDown(vk, shift);
  // The key-down handler may have destroyed the form, so the pointer is tested again before a
  // character is sent.
  if (!charFollows || !form) return;
  const bool special = vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB;
  // Alt without Ctrl makes a system character; with both held, the key takes the Ctrl branch
  // below.
  if (shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
    if (char c = TUserDriver::CharOfKey(vk, shift)) form->DispatchSysChar(c);
    return;
  }
  // These characters come from the virtual key and not from the event's text, because the filter
  // below would remove control characters such as Return or Backspace.
  if (shift.Contains(ssCtrl) || special) {
    if (char c = TUserDriver::CharOfKey(vk, shift)) form->DispatchChar(c);
    return;
  }
  QString text = e->text();
  // What is left is printable text. The Delete key, for example, can carry 0x7F as its text; the
  // model has already had its key down and must not get a character too.
  text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
  if (text.isEmpty()) return;
  TypeBytes(form, EncodeText(InputCodePage(*form), text));
}

void ReleaseKey(TCustomForm* form, QKeyEvent* e) {
  // Qt sends a release for each repeat of a held key. Dropping those gives the model repeated key
  // downs and one key up when the key is really let go.
  if (e->isAutoRepeat()) return;
  const Word vk = VirtualKeyOf(e->key(), e->modifiers());
  if (vk != 0) form->DispatchKeyUp(vk, ShiftStateOf(e->modifiers()));
}

} // namespace

// ---- the form's window ------------------------------------------------------------

class TFormWindow final : public QWidget {
public:
  TFormWindow(TQtView& view, TCustomForm* form) : view_(view), form_(form) {
    // Input method events carry committed text such as Chinese. The opaque attribute spares Qt
    // from clearing the window, since paintEvent covers all of it. Mouse tracking delivers moves
    // with no button held, which the cursor shape and the hints depend on.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
  }

  TCustomForm* Form() const { return form_; }
  // The form is going: the window forgets it before it goes itself.
  void Detach() { form_ = nullptr; }
  // Title, frame, size and place as the model has them.
  void SyncFromModel() {
    if (!form_) return;
    // While this count is above 0, the resize, move and state handlers ignore what Qt reports, so
    // the model's own values are not written back to it.
    ++syncing_;
    const QString title = DecodeText(*form_->Font(), form_->Caption());
    if (windowTitle() != title) setWindowTitle(title);
    const Qt::WindowFlags flags = FlagsFor(*form_);
    if (windowFlags() != flags) {
      const bool shown = isVisible();
      // Setting the flags of a visible window hides it, so it has to be shown again; comparing
      // first avoids flicker on a plain sync.
      setWindowFlags(flags);
      if (shown) show();
    }
    const QSize client(std::max(0, form_->ClientWidth()), std::max(0, form_->ClientHeight()));
    if (FixedSize(*form_)) {
      if (minimumSize() != client || maximumSize() != client) setFixedSize(client);
    } else {
      // The limits are lifted first, because a fixed size left from an earlier border style would
      // block the resize.
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (size() != client) resize(client);
    }
    const QPoint place(form_->Left(), form_->Top());
    if (pos() != place) move(place);
    setEnabled(form_->Enabled());
    Qt::WindowStates state = Qt::WindowNoState;
    if (form_->WindowState() == wsMinimized) state = Qt::WindowMinimized;
    if (form_->WindowState() == wsMaximized) state = Qt::WindowMaximized;
    // Qt keeps other bits here too, such as the one for the active window; masking them stops a
    // mere activation from counting as a change of state.
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != state) setWindowState(state);
    --syncing_;
  }

protected:
  // The window's events all pass through here, so the handlers below need no guard or depth count
  // of their own. Handling keeps the window alive until the event returns, even if a handler frees
  // the form.
  bool event(QEvent* e) override {
    TQtView::Handling handling(view_);
    bool handled = false;
    Guarded([&] {
      // Qt activated the window, so the model's focus follows. A form that is already active is
      // left alone, which keeps an activation started by the model from coming back to it.
      if (e->type() == QEvent::WindowActivate && form_ && !form_->Active() && form_->CanFocus())
        Application()->Dispatch([this] { form_->SetFocus(); });
      handled = QWidget::event(e);
    });
    return handled;
  }

  // Tab is the model's key, not Qt's focus chain.
  bool focusNextPrevChild(bool) override { return false; }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // A detached window can still be asked to paint before it is deleted; it shows a plain
    // background.
    if (!form_) {
      p.fillRect(rect(), palette().window());
      return;
    }
    // The form is drawn into an image first and reaches the screen in one step. Invalidations
    // raised while painting are ignored by the view; otherwise painting could ask for the next
    // paint without end.
    view_.BeginPaint();
    const QImage image = TQtView::Render(*form_, size());
    view_.EndPaint();
    p.drawImage(0, 0, image);
  }

  void mousePressEvent(QMouseEvent* e) override {
    view_.CancelHint();
    bool known = false;
    const TMouseButton b = ModelButton(e->button(), known);
    if (!form_ || !known) return;
    const QPoint p = e->position().toPoint();
    // Qt already counts the pressed button among the held ones, so it is taken out: a left press
    // while the right button is down passes ssRight and not ssLeft.
    form_->DispatchMouseDown(b, ShiftStateOf(e->modifiers(), e->buttons() & ~e->button()), p.x(), p.y());
    // The handler may have set ModalResult or hidden the form, which a waiting loop has to notice.
    view_.CheckLoops();
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    view_.CancelHint();
    bool known = false;
    const TMouseButton b = ModelButton(e->button(), known);
    if (!form_ || !known) return;
    const QPoint p = e->position().toPoint();
    // The final true marks a double click; Qt sends this event in place of the second press.
    form_->DispatchMouseDown(b, ShiftStateOf(e->modifiers(), e->buttons() & ~e->button()), p.x(), p.y(), true);
    view_.CheckLoops();
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    view_.CancelHint();
    bool known = false;
    const TMouseButton b = ModelButton(e->button(), known);
    if (!form_ || !known) return;
    const QPoint p = e->position().toPoint();
    // Nothing is masked here, because on a release Qt no longer counts the button among the held
    // ones.
    form_->DispatchMouseUp(b, ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
    view_.CheckLoops();
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (!form_) return;
    const QPoint p = e->position().toPoint();
    form_->DispatchMouseMove(ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
    // The move handler may have destroyed the form, so it is tested again before the cursor and
    // the hint are looked up.
    if (form_) {
      const Qt::CursorShape shape = CursorOver(form_->ControlAtClientPos(p.x(), p.y()));
      if (cursor().shape() != shape) setCursor(shape);
      // Only a move with no button held looks for a hint.
      if (e->buttons() == Qt::NoButton) view_.HintMouseMove(form_, p, e->globalPosition().toPoint());
    }
    view_.CheckLoops();
  }

  void leaveEvent(QEvent* e) override {
    view_.CancelHint();
    QWidget::leaveEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    view_.CancelHint();
    if (!form_) return;
    PressKey(form_, e);
    view_.CheckLoops();
  }

  void keyReleaseEvent(QKeyEvent* e) override {
    if (!form_) return;
    ReleaseKey(form_, e);
    view_.CheckLoops();
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    e->accept();
    // Text still being composed is ignored; what the input method commits is typed as ordinary
    // characters.
    if (!form_ || e->commitString().isEmpty()) return;
    TypeBytes(form_, EncodeText(InputCodePage(*form_), e->commitString()));
    view_.CheckLoops();
  }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    if (!form_) return QWidget::inputMethodQuery(query);
    switch (query) {
      case Qt::ImEnabled: return true;
      case Qt::ImCursorRectangle: {
        // The candidate window opens at the focused control.
        const TWinControl* c = form_->FocusedControl();
        // The focused control may be nested several parents deep, so its position goes through
        // screen coordinates to the form's client area.
        const TPoint o = form_->ScreenToClient(c->ClientToScreen(Point(0, 0)));
        // When the form itself has the focus, the rectangle is an empty one instead of covering
        // the whole window.
        return QRect(o.X, o.Y, c == form_ ? 0 : c->Width(), c == form_ ? 0 : c->Height());
      }
      default: return QWidget::inputMethodQuery(query);
    }
  }

  void closeEvent(QCloseEvent* e) override {
    // The model decides: Close asks OnCloseQuery and hides or frees the
    // form, which hides this window.
    e->ignore();
    if (!form_) return;
    Application()->Dispatch([this] { form_->Close(); });
    view_.CheckLoops();
  }

  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (!form_ || syncing_ > 0 || !isVisible()) return;
    const QSize s = size();
    // An equal size is the model's own value coming back, so there is nothing to pass on.
    if (s.width() == form_->ClientWidth() && s.height() == form_->ClientHeight()) return;
    // The user (or the window manager) sized the window: the form follows.
    Application()->Dispatch([&] {
      form_->SetClientWidth(s.width());
      // Setting the width can run a resize handler that frees the form, hence the second test.
      if (form_) form_->SetClientHeight(s.height());
    });
  }

  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !form_ || syncing_ > 0) return;
    // A window can be minimised and maximised at once in Qt; minimised is asked first and wins.
    const TWindowState state = isMinimized() ? wsMinimized : isMaximized() ? wsMaximized : wsNormal;
    if (state != form_->WindowState()) Application()->Dispatch([&] { form_->SetWindowState(state); });
  }

  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    if (!form_ || syncing_ > 0 || !isVisible()) return;
    const QPoint p = pos();
    if (p.x() == form_->Left() && p.y() == form_->Top()) return;
    // The form's own width and height are passed back, so a move changes the position alone.
    Application()->Dispatch([&] { form_->SetBounds(p.x(), p.y(), form_->Width(), form_->Height()); });
  }

private:
  TQtView& view_;
  TCustomForm* form_;
  int syncing_ = 0;
};

// ---- a combo box's dropped-down list ----------------------------------------------

// A popup window, so the list may reach beyond the form; it takes the mouse
// and the keyboard while it shows, as the platform's list does. Keys go to
// the form (the combo box keeps the focus and handles them).
class TDropDownWindow final : public QWidget {
public:
  // The combo box is kept as a handle and looked up again through Model on each use, which answers
  // null once the control is gone. WA_NoMouseReplay keeps the click that closes the popup from
  // being sent on to the window under it.
  TDropDownWindow(TQtView& view, HWND combo) : QWidget(nullptr, Qt::Popup), view_(view), combo_(combo) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMouseReplay);
  }

  HWND Combo() const { return combo_; }
  // Hidden by the view because the model closed the list.
  void CloseQuietly() {
    // hide runs hideEvent at once, so the flag has to be set before it; otherwise DropDownClosed
    // would be called for a closing the view started itself.
    quiet_ = true;
    hide();
  }

  // The combo box while it exists.
  TCustomComboBox* Model() const { return dynamic_cast<TCustomComboBox*>(FindControl(combo_)); }

protected:
  bool event(QEvent* e) override {
    TQtView::Handling handling(view_);
    bool handled = false;
    Guarded([&] { handled = QWidget::event(e); });
    return handled;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    TCustomComboBox* combo = Model();
    if (!combo) return;
    const TRect list = combo->DropDownRect();
    QImage image(size(), QImage::Format_RGB32);
    image.fill(ToQColor(clWindow));
    view_.BeginPaint();
    {
      // This painter lives for the inner block, so it has let go of the image before the image is
      // drawn on the window.
      QPainter ip(&image);
      Guarded([&] {
        // The list's rectangle is in the combo box's coordinates, and the negative origin moves
        // its corner to the image's (0, 0). With list.Top 21, a row at canvas y 21 is drawn at
        // image y 0.
        TQtCanvas canvas(ip, image, QPoint(-list.Left, -list.Top), image.rect());
        canvas.SetFont(combo->Font());
        combo->PaintDropDown(canvas);
      });
    }
    view_.EndPaint();
    p.drawImage(0, 0, image);
  }

  void mousePressEvent(QMouseEvent* e) override {
    // Outside the list it closes (the click goes nowhere else, as the
    // platform's list takes it); inside, the release picks.
    if (!rect().contains(e->position().toPoint())) QWidget::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    TCustomComboBox* combo = Model();
    if (!combo || e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    const TRect list = combo->DropDownRect();
    const QPoint p = e->position().toPoint();
    // Window coordinates are moved back to the combo box's coordinates, the reverse of the shift
    // used for painting; a negative index means no item there.
    const int index = combo->DropDownItemAt(p.x() + list.Left, p.y() + list.Top);
    if (index >= 0) Application()->Dispatch([&] { combo->PickDropDownItem(index); });
    view_.CheckLoops();
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (TCustomForm* form = FormOfCombo()) {
      PressKey(form, e);
      view_.CheckLoops();
    }
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (TCustomForm* form = FormOfCombo()) ReleaseKey(form, e);
  }

  void hideEvent(QHideEvent* e) override {
    QWidget::hideEvent(e);
    // Without quiet_ the hiding came from Qt, so the view still has to close the model's list.
    if (!quiet_) view_.DropDownClosed(this);
  }

private:
  TCustomForm* FormOfCombo() const {
    TCustomComboBox* combo = Model();
    return combo ? GetParentForm(combo) : nullptr;
  }

  TQtView& view_;
  HWND combo_;
  bool quiet_ = false;
};

// ---- the hint window --------------------------------------------------------------

// A tool-tip window that shows a hint as the model draws it; it takes no
// input and never the activation.
class THintWindow final : public QWidget {
public:
  THintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  const AnsiString& Text() const { return text_; }
  void SetHint(const AnsiString& text, TColor color) {
    text_ = text;
    color_ = color;
    const TSize size = HintWindowSize(text);
    // Text and colour are stored before the update because paintEvent draws from them. The update
    // is needed when the new hint has the same size as the old one, since no resize then triggers
    // a paint.
    setFixedSize(std::max(1, size.cx), std::max(1, size.cy));
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(ToQColor(color_));
    {
      QPainter ip(&image);
      Guarded([&] {
        TQtCanvas canvas(ip, image, QPoint(0, 0), image.rect());
        PaintHintWindow(canvas, text_, color_);
      });
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
  }

private:
  AnsiString text_;
  TColor color_ = clInfoBk;
};

// ---- TQtView ---------------------------------------------------------------------

namespace {

// Fills the menu recursively. Hidden items are left out, and actions receives just the items that
// can be chosen, not separators or submenu titles, so a chosen action leads straight to its model
// item.
void AddMenuItems(QMenu& menu, TMenuItem* parent, unsigned codePage, std::map<QAction*, TMenuItem*>& actions) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible()) continue;
    if (item->Caption() == "-") {
      menu.addSeparator();
      continue;
    }
    const QString caption = DecodeText(codePage, item->Caption());
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(caption);
      sub->setEnabled(item->Enabled());
      AddMenuItems(*sub, item, codePage, actions);
      continue;
    }
    QAction* a = menu.addAction(caption);
    a->setEnabled(item->Enabled());
    if (item->Checked() || item->RadioItem() || item->AutoCheck()) {
      // Qt ignores setChecked on an action that is not checkable, so the order matters. A click
      // may toggle Qt's mark, but the menu is built anew for each popup from the model's state.
      a->setCheckable(true);
      a->setChecked(item->Checked());
    }
    actions[a] = item;
  }
}

} // namespace

TQtView::TQtView()
    : wake_(std::make_unique<QObject>()), hintPause_(std::make_unique<QTimer>()),
      hintHide_(std::make_unique<QTimer>()) {
  // Both timers fire once per start: hintPause_ runs before a hint shows and hintHide_ while it
  // shows. The view owns them, so their connections to this end with it.
  hintPause_->setSingleShot(true);
  hintHide_->setSingleShot(true);
  QObject::connect(hintPause_.get(), &QTimer::timeout, [this] { ShowPendingHint(); });
  QObject::connect(hintHide_.get(), &QTimer::timeout, [this] {
    // Gone after its time; it shows again once the mouse moves to another
    // hint area.
    if (hintWindow_) hintWindow_->hide();
  });
}

TQtView::~TQtView() {
  hintPause_->stop();
  hintHide_->stop();
  hintWindow_.reset();
  for (auto& [combo, w] : dropDowns_) {
    // Closing quietly keeps hideEvent from calling DropDownClosed, which would erase from
    // dropDowns_ while this loop walks it.
    w->CloseQuietly();
    Dispose(std::move(w));
  }
  dropDowns_.clear();
  for (auto& [form, w] : windows_) {
    // The window may receive further events while it is hidden and deleted; once detached it no
    // longer reaches for the form.
    w->Detach();
    Dispose(std::move(w));
  }
  windows_.clear();
  for (Wait& w : waits_) w.loop->quit();
  graveyard_.clear();
}

// Takes ownership. The window disappears from the screen at once even when its deletion has to
// wait.
void TQtView::Dispose(std::unique_ptr<QWidget> w) {
  if (!w) return;
  w->hide();
  // A window may go while one of Qt's handlers, or a loop a handler
  // started, is still on the stack: it waits for them to return.
  if (depth_ > 0)
    graveyard_.push_back(std::move(w));
  else
    w.reset();
}

void TQtView::Leave() {
  // Events of a nested loop run at a greater depth, so they free nothing: going from 2 to 1 keeps
  // the graveyard, and the outermost handler going from 1 to 0 empties it.
  if (--depth_ == 0) graveyard_.clear();
}

// The pointer is just compared as a key and never followed, so it may be null or belong to a form
// already destroyed; both give null.
TFormWindow* TQtView::Find(const TControl* Top) const {
  auto it = windows_.find(Top);
  return it == windows_.end() ? nullptr : it->second.get();
}

QWidget* TQtView::WindowOf(const TCustomForm* Form) const { return Find(Form); }

QWidget* TQtView::DropDownOf(const TControl* Combo) const {
  // Goes from the known handles to their controls, because asking the combo box for its handle
  // could create one.
  for (const auto& [handle, w] : dropDowns_)
    if (FindControl(handle) == Combo && w->isVisible()) return w.get();
  return nullptr;
}

QImage TQtView::Render(TCustomForm& Form, QSize Size) {
  QImage image(Size, QImage::Format_RGB32);
  // The whole image is filled first, because the window can be larger than the form's client area
  // for a moment and PaintTree stays inside that area.
  image.fill(ToQColor(Form.Color()));
  QPainter painter(&image);
  const QRect client(0, 0, std::max(0, Form.ClientWidth()), std::max(0, Form.ClientHeight()));
  PaintTree(Form, painter, image, QPoint(0, 0), client & image.rect());
  return image;
}

// The model's idea of where a form stands can differ from the real window, so the point is made
// relative to the form and mapped by its window. Point (130, 90) with client origin (100, 50) is
// (30, 40) in the window. A null Form means the active one; without a window the point is returned
// unchanged.
QPoint TQtView::ToGlobal(TPoint ScreenPoint, const TCustomForm* Form) const {
  if (!Form) Form = Screen()->ActiveForm();
  if (TFormWindow* w = Find(Form)) {
    const TPoint o = Form->ClientOrigin();
    return w->mapToGlobal(QPoint(ScreenPoint.X - o.X, ScreenPoint.Y - o.Y));
  }
  return {ScreenPoint.X, ScreenPoint.Y};
}

// Gives a window to forms that are already showing but have none yet; those with a window are
// skipped, so a repeated call is harmless to them.
void TQtView::AdoptShownForms() {
  for (int i = 0; i < Screen()->FormCount(); ++i) {
    TCustomForm* f = Screen()->Forms(i);
    if (f->Showing() && !Find(f)) FormShown(f);
  }
}

void TQtView::ControlInvalidated(TControl* Control) {
  if (painting_ > 0 || !Control) return;
  const TControl* top = Control;
  while (top->Parent()) top = top->Parent();
  if (TFormWindow* w = Find(top)) {
    // Title, frame and bounds belong to the form, so a change in a child needs a repaint alone.
    // update merely queues it, and several invalidations end in one paint.
    if (top == Control) w->SyncFromModel();
    w->update();
  }
  SyncDropDown(Control);
  CheckLoops();
}

void TQtView::ControlPaintNow(TControl* Control) {
  if (painting_ > 0 || !Control) return;
  const TControl* top = Control;
  while (top->Parent()) top = top->Parent();
  TFormWindow* w = Find(top);
  if (!w || !w->isVisible()) return;
  w->SyncFromModel();
  // A window just shown paints only once the platform exposed it: its
  // window events are taken, the input and the model's messages are not.
  ++paintingNow_;
  // The count of 8 ends the wait for a window that is never exposed. Events may destroy the
  // window, so the map is asked again before w is used in each round and once more before the
  // repaint.
  for (int i = 0; i < 8 && Find(top) == w && w->windowHandle() && !w->windowHandle()->isExposed(); ++i)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  --paintingNow_;
  if (Find(top) == w) w->repaint();
}

// Brings the popup in line with the combo box's state: it is created when the list first drops
// down, moved and repainted while it stays open, and removed when the list closes or the combo box
// or its form no longer shows.
void TQtView::SyncDropDown(TControl* Control) {
  auto* combo = dynamic_cast<TCustomComboBox*>(Control);
  if (!combo) return;
  // A combo box without a window id has no list showing (and asking for
  // the id would make one).
  if (!combo->DroppedDown()) {
    if (combo->HandleAllocated()) RemoveDropDown(combo->Handle());
    return;
  }
  const HWND handle = combo->Handle();
  auto it = dropDowns_.find(handle);
  TCustomForm* form = GetParentForm(combo);
  if (!combo->Showing() || !form || !Find(form)) {
    RemoveDropDown(handle);
    return;
  }
  if (it == dropDowns_.end()) it = dropDowns_.emplace(handle, std::make_unique<TDropDownWindow>(*this, handle)).first;
  TDropDownWindow& w = *it->second;
  const TRect list = combo->DropDownRect();
  // The list's corner goes from the combo box to the model's screen and from there to the real
  // one.
  const QPoint at = ToGlobal(combo->ClientToScreen(Point(list.Left, list.Top)), form);
  w.setGeometry(QRect(at, QSize(list.Width(), list.Height())));
  if (!w.isVisible()) w.show();
  w.update();
}

void TQtView::RemoveDropDown(HWND Combo) {
  auto it = dropDowns_.find(Combo);
  if (it == dropDowns_.end()) return;
  std::unique_ptr<TDropDownWindow> w = std::move(it->second);
  // The entry is erased before the window is hidden, so a call that comes back here during the
  // hiding finds nothing to remove twice.
  dropDowns_.erase(it);
  w->CloseQuietly();
  Dispose(std::move(w));
}

void TQtView::DropDownClosed(TDropDownWindow* Window) {
  // The handle is read first because closing the model's list can already remove Window through
  // SyncDropDown; the RemoveDropDown below then finds no entry and returns.
  const HWND handle = Window->Combo();
  // Qt closed the popup (a click elsewhere): the model's list closes too.
  if (TCustomComboBox* combo = Window->Model(); combo && combo->DroppedDown())
    Application()->Dispatch([combo] { combo->SetDroppedDown(false); });
  RemoveDropDown(handle);
  CheckLoops();
}

// Also runs for a form that already has a window. Centring happens just when the window is
// created, so a form shown again keeps the place the user gave it.
void TQtView::FormShown(TCustomForm* Form) {
  auto it = windows_.find(Form);
  bool first = false;
  if (it == windows_.end()) {
    it = windows_.emplace(Form, std::make_unique<TFormWindow>(*this, Form)).first;
    first = true;
  }
  TFormWindow& w = *it->second;
  if (first) {
    // Centred forms centre on the real screen (the model's is a fixed one).
    const TPosition pos = Form->Position();
    const bool centre = pos == poScreenCenter || pos == poDesktopCenter || pos == poMainFormCenter ||
                        pos == poOwnerFormCenter;
    if (centre) {
      const TCustomForm* over = pos == poMainFormCenter    ? Application()->MainForm()
                                : pos == poOwnerFormCenter ? dynamic_cast<const TCustomForm*>(Form->Owner())
                                                           : nullptr;
      QRect area;
      // The primary screen serves for the screen positions, and also when the main or owner form
      // is missing, has no window or is this form itself.
      if (TFormWindow* ow = over && over != Form ? Find(over) : nullptr)
        area = ow->frameGeometry();
      else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
      if (area.isValid()) {
        // An area 1920 wide starting at 0 and a form 400 wide give x = (1920 - 400) / 2 = 760.
        const int x = area.x() + (area.width() - Form->Width()) / 2;
        const int y = area.y() + (area.height() - Form->Height()) / 2;
        Application()->Dispatch([&] { Form->SetBounds(x, y, Form->Width(), Form->Height()); });
      }
    }
  }
  // The window gets its final frame, size and place before it is shown, so it does not jump.
  w.SyncFromModel();
  const bool modal = Form->FormState().Contains(fsModal);
  // Qt applies a change of modality to a hidden window only, so it is set before show.
  if (!w.isVisible()) w.setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  w.show();
  // Offscreen windows have no stacking to change.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) w.raise();
  w.activateWindow();
}

void TQtView::HintMouseMove(TCustomForm* Form, QPoint ClientPos, QPoint GlobalPos) {
  THintInfo info;
  bool shows = false;
  // If the lookup throws, shows stays false and the move counts as one without a hint.
  Guarded([&] { shows = HintAt(*Form, ClientPos.x(), ClientPos.y(), info); });
  if (!shows) {
    CancelHint();
    return;
  }
  const TPoint at = Point(ClientPos.x(), ClientPos.y());
  const TControl* c = info.HintControl;
  // The hint area is given in the control's coordinates and is brought to the form's client area,
  // where the mouse position is.
  const TPoint origin = Form->ScreenToClient(c->ClientToScreen(Point(info.CursorRect.Left, info.CursorRect.Top)));
  const TRect area = Bounds(origin.X, origin.Y, info.CursorRect.Width(), info.CursorRect.Height());
  // Moving within the same area updates the position but leaves the timer running, so the pause
  // counts from entering the area and steady movement does not put the hint off.
  if (hint_.form == Form && hint_.control == c && PtInRect(hint_.area, at)) {
    hint_.at = at;
    hint_.global = GlobalPos;
    return;
  }
  // Read before CancelHint clears it. The flag stays true when hintHide_ has hidden the hint by
  // itself, so moving on to another area still uses the short pause.
  const bool wasActive = hint_.active;
  CancelHint();
  hint_ = {Form, c, area, at, GlobalPos, wasActive};
  hintPause_->start(std::max(0, wasActive ? Application()->HintShortPause() : Application()->HintPause()));
}

void TQtView::CancelHint() {
  hintPause_->stop();
  hintHide_->stop();
  if (hintWindow_) hintWindow_->hide();
  // This also clears the active flag, so after a click, a key or leaving the window the next hint
  // waits the full pause.
  hint_ = {};
}

void TQtView::ForgetHintsOf(const TCustomForm* Form) {
  if (hint_.form == Form) CancelHint();
}

void TQtView::ShowPendingHint() {
  hintPause_->stop();
  if (!hint_.form) return;
  THintInfo info;
  bool shows = false;
  // The controls may have changed during the pause, so the model is asked again; if another
  // control answers now, the hint is dropped.
  Guarded([&] { shows = HintAt(*hint_.form, hint_.at.X, hint_.at.Y, info); });
  if (!shows || info.HintControl != hint_.control) {
    CancelHint();
    return;
  }
  if (!hintWindow_) hintWindow_ = std::make_unique<THintWindow>();
  hintWindow_->SetHint(info.HintStr, info.HintColor);
  // Below the mouse pointer, kept on its screen.
  QPoint place = hint_.global + QPoint(0, 20);
  if (QScreen* screen = QGuiApplication::screenAt(hint_.global); screen) {
    const QRect avail = screen->availableGeometry();
    const int w = hintWindow_->width(), h = hintWindow_->height();
    // With the screen's right edge at 1919, a hint 200 wide meant for x 1800 moves to 1719. One
    // too wide for the screen starts at its left edge.
    if (place.x() + w > avail.right()) place.setX(std::max(avail.left(), avail.right() - w));
    // The hint goes above the pointer instead of being pushed up, so that it does not lie under
    // it.
    if (place.y() + h > avail.bottom()) place.setY(hint_.global.y() - h - 4);
  }
  hintWindow_->move(place);
  hintWindow_->show();
  hint_.active = true;
  // With a timeout of 0 or less, the hint stays until something cancels it.
  if (info.HideTimeout > 0) hintHide_->start(info.HideTimeout);
}

// Answers the whole interval the timer was started with, not the time left, and -1 when it is not
// running; HintHideTimeout does the same.
int TQtView::PendingHintPause() const { return hintPause_->isActive() ? hintPause_->interval() : -1; }
int TQtView::HintHideTimeout() const { return hintHide_->isActive() ? hintHide_->interval() : -1; }

QWidget* TQtView::HintWindow() const {
  return hintWindow_ && hintWindow_->isVisible() ? hintWindow_.get() : nullptr;
}

// HintWindow answers null for a hidden hint, so the text of one no longer on screen is not
// returned.
AnsiString TQtView::HintText() const { return HintWindow() ? hintWindow_->Text() : AnsiString(); }

void TQtView::FormHidden(TCustomForm* Form) {
  ForgetHintsOf(Form);
  for (auto it = dropDowns_.begin(); it != dropDowns_.end();) {
    TControl* c = FindControl(it->first);
    // Popups whose combo box no longer exists are cleared along with those of this form. Each
    // entry leaves the map before its window is hidden, which keeps the iterator valid.
    if (!c || GetParentForm(c) == Form) {
      std::unique_ptr<TDropDownWindow> w = std::move(it->second);
      it = dropDowns_.erase(it);
      w->CloseQuietly();
      Dispose(std::move(w));
    } else {
      ++it;
    }
  }
  // The form's window is hidden but kept, so FormShown can use it again.
  if (TFormWindow* w = Find(Form)) w->hide();
  CheckLoops();
}

void TQtView::FormDestroying(TCustomForm* Form) {
  FormHidden(Form);
  auto it = windows_.find(Form);
  if (it != windows_.end()) {
    std::unique_ptr<TFormWindow> w = std::move(it->second);
    windows_.erase(it);
    // The window may outlive the form in the graveyard, so it has to forget the form first.
    w->Detach();
    Dispose(std::move(w));
  }
  for (Wait& w : waits_)
    if (w.form == Form) w.form = nullptr;
  CheckLoops();
}

// Messages posted before the loop comes round share one wake-up. The call is queued on wake_, so
// it is dropped if the view has gone by then.
void TQtView::MessagePosted() {
  if (wakePending_) return;
  wakePending_ = true;
  QMetaObject::invokeMethod(
      wake_.get(),
      [this] {
        // Cleared before the messages are processed, so a message posted by one of their handlers
        // asks for a new wake-up.
        wakePending_ = false;
        // The model's messages wait for the loop, not for a paint.
        if (paintingNow_) {
          MessagePosted();
          return;
        }
        Handling handling(*this);
        Guarded([] { Application()->ProcessMessages(); });
        CheckLoops();
      },
      Qt::QueuedConnection);
}

// A modal wait lasts until ModalResult is set, any other until the form is hidden; a destroyed
// form or a terminated application ends both.
bool TQtView::Done(const Wait& w) const {
  if (!w.form || Application()->Terminated()) return true;
  if (w.modal) return w.form->ModalResult() != mrNone;
  return !w.form->Visible();
}

void TQtView::CheckLoops() {
  // quit only asks a loop to end. An outer loop returns after the loops nested in it have, and
  // RunWait removes the entry, so the list is not changed here.
  for (const Wait& w : waits_)
    if (Done(w)) w.loop->quit();
}

void TQtView::RunWait(TCustomForm* Form, bool Modal) {
  QEventLoop loop;
  waits_.push_back({Form, Modal, &loop});
  // The wait is registered before the loop starts, so CheckLoops can reach it. Done is asked first
  // because a quit sent before exec has no effect, and the loop would then wait for a change that
  // already happened.
  if (!Done(waits_.back())) loop.exec(QEventLoop::DialogExec);
  std::erase_if(waits_, [&](const Wait& w) { return w.loop == &loop; });
}

bool TQtView::ActModal(TCustomForm* Form) {
  // A form whose result is already set does not start a loop; otherwise the caller is held here
  // while events go on being handled.
  if (Form->ModalResult() == mrNone) RunWait(Form, true);
  return true;
}

void TQtView::RunWhileShowing(TCustomForm* Form) {
  // A null or hidden form returns at once, since its wait would be over before it began.
  if (Form && Form->Visible()) RunWait(Form, false);
}

bool TQtView::ActPopup(TPopupMenu* Menu, int X, int Y) {
  const TCustomForm* form = nullptr;
  if (auto* c = dynamic_cast<TControl*>(Menu->PopupComponent())) form = GetParentForm(c);
  // The form gives the code page of the captions and the window to place the menu by. The
  // component the menu popped up for is preferred and the menu's owner comes next; with neither,
  // the ANSI code page is used.
  if (!form) form = dynamic_cast<const TCustomForm*>(Menu->Owner());
  const unsigned codePage = form ? CodePageOf(*form->Font()) : GetACP();
  QMenu menu;
  std::map<QAction*, TMenuItem*> actions;
  AddMenuItems(menu, Menu->Items(), codePage, actions);
  QAction* chosen = menu.exec(ToGlobal(Point(X, Y), form));
  // exec blocks until the menu closes and answers null when it was dismissed without a choice.
  if (chosen) {
    auto it = actions.find(chosen);
    if (it != actions.end()) TUserDriver::ChooseMenuItem(it->second);
  }
  CheckLoops();
  return true;
}

} // namespace kq::qt
