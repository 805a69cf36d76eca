#pragma once
// The control tree: TControl (bounds, alignment, visibility, fonts and
// colours with their parent flags, hints, mouse), TWinControl (children in
// the platform's order, tab order, focus, keys, a stable window id),
// TGraphicControl and TCustomControl (a canvas and Paint).
//
// Messages go to WndProc: Perform is synchronous; PostMessage queues for
// Application().ProcessMessages(). Descendants override WndProc for the
// messages they handle and pass the rest to the inherited one, or override
// the named virtuals (MouseDown, KeyDown, DoEnter, Paint, ...).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"

namespace kq {

class TControl;
class TWinControl;
class TCustomForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
KQ_DECLARE_ENUM_TYPE(KQ_API, TAlign)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
KQ_DECLARE_ENUM_TYPE(KQ_API, TMouseButton)

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TShiftStateItem)
KQ_DECLARE_SET_TYPE(KQ_API, TShiftState)

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoStdEvents,
  csReplicatable,
};
using TControlStyle = TSet<TControlStyleItem>;

enum TControlStateItem { csLButtonDown, csClicked, csFocusing, csCreating, csExiting };
using TControlState = TSet<TControlStateItem>;

enum TDragMode { dmManual, dmAutomatic };
KQ_DECLARE_ENUM_TYPE(KQ_API, TDragMode)
enum TDragKind { dkDrag, dkDock };
KQ_DECLARE_ENUM_TYPE(KQ_API, TDragKind)
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
KQ_DECLARE_ENUM_TYPE(KQ_API, TDragState)

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
KQ_DECLARE_ENUM_TYPE(KQ_API, TBevelCut)

// The border styles of a form; a control's TBorderStyle takes the first
// two (TypeInfoBorderStyle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
KQ_DECLARE_ENUM_TYPE(KQ_API, TFormBorderStyle)
using TBorderStyle = TFormBorderStyle;
KQ_API const TTypeInfo* TypeInfoBorderStyle();

// Cursors: identifiers crDefault, crArrow, ... (TypeInfoCursor).
using TCursor = int;
enum : TCursor {
  crDefault = 0,
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crDrag = -12,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crMultiDrag = -16,
  crSQLWait = -17,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
  crHandPoint = -21,
  crSizeAll = -22,
};
KQ_API const TTypeInfo* TypeInfoCursor();

// Modal results.
using TModalResult = int;
enum : TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};
KQ_API const TTypeInfo* TypeInfoModalResult();

class KQ_API TDragObject : public TObject {
  KQ_CLASS(TDragObject, TObject)
public:
  TDragObject();
  ~TDragObject() override;
};

KQ_EVENT_TYPE(TKeyEvent, TObject*, Word&, TShiftState)
KQ_EVENT_TYPE(TKeyPressEvent, TObject*, char&)
KQ_EVENT_TYPE(TMouseEvent, TObject*, TMouseButton, TShiftState, int, int)
KQ_EVENT_TYPE(TMouseMoveEvent, TObject*, TShiftState, int, int)
KQ_EVENT_TYPE(TDragOverEvent, TObject*, TObject*, int, int, TDragState, bool&)
KQ_EVENT_TYPE(TDragDropEvent, TObject*, TObject*, int, int)
KQ_EVENT_TYPE(TStartDragEvent, TObject*, TDragObject*&)
KQ_EVENT_TYPE(TEndDragEvent, TObject*, TObject*, int, int)
KQ_EVENT_TYPE(TContextPopupEvent, TObject*, TPoint, bool&)

// The window parameters CreateParams fills; kept on the control as its
// window-style bits.
struct TCreateParams {
  AnsiString Caption;
  std::uint32_t Style = 0;
  std::uint32_t ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = 0;
  std::uint32_t WindowClassStyle = 0;
  AnsiString WinClassName;
};

// The desktop window's id (CreateParams may name it as a form's owner).
KQ_API HWND GetDesktopWindow();

// The shift state in a key message's LParam (our own encoding).
KQ_API std::intptr_t ShiftStateToKeyData(TShiftState shift);
KQ_API TShiftState KeyDataToShiftState(std::intptr_t keyData);
// ... and in a mouse message's WParam.
KQ_API std::intptr_t ShiftStateToMouseKeys(TShiftState shift);
KQ_API TShiftState MouseKeysToShiftState(std::intptr_t keys);

// "&" marks the accelerator of a caption; "&&" is a literal ampersand.
// Letters compare case-blind.
KQ_API bool IsAccel(char key, std::string_view caption);
// The caption without its accelerator marks.
KQ_API AnsiString StripHotkey(std::string_view caption);

class KQ_API TControl : public TComponent {
  KQ_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // Parent and place.
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Every change of place and size ends here.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  // The screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);

  // Visibility: Visible is the control's own flag; Showing is true when
  // it and every parent up to a shown form are visible.
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  virtual bool Showing() const;
  // Enabled is the control's own flag.
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  // Enabled here and in every parent.
  bool EnabledInTree() const;

  // Text and caption are one value (WM_SETTEXT, CM_TEXTCHANGED).
  AnsiString Text() const { return GetText(); }
  void SetText(const AnsiString& v) { SetTextValue(v); }
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& v) { SetTextValue(v); }

  // Fonts and colours follow the parent while their Parent... flag is set;
  // changing the font or colour itself clears the flag.
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* v) { font_->Assign(v); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* v);
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode v) { dragMode_ = v; }
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind v) { dragKind_ = v; }
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor v) { dragCursor_ = v; }

  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle v) { controlStyle_ = v; }
  TControlState ControlState() const { return controlState_; }
  void SetControlState(TControlState v) { controlState_ = v; }

  // Messages.
  std::intptr_t Perform(unsigned Msg, std::intptr_t WParam = 0, std::intptr_t LParam = 0);
  std::intptr_t Perform(unsigned Msg, std::intptr_t WParam, int LParam) {
    return Perform(Msg, WParam, static_cast<std::intptr_t>(LParam));
  }
  // A message that carries a component (TMessage::Object).
  std::intptr_t PerformWith(unsigned Msg, std::intptr_t WParam, TObject* Object);
  std::intptr_t Perform(unsigned Msg, std::intptr_t WParam, TObject* Object) { return PerformWith(Msg, WParam, Object); }
  virtual void WndProc(TMessage& Message);

  // Drawing: Invalidate tells the view, which paints on its own schedule;
  // Update has it paint now, for a caller that blocks the thread next.
  virtual void Invalidate();
  void Repaint() { Invalidate(); }
  void Refresh() { Invalidate(); }
  void Update();

  void BringToFront();
  void SendToBack();

  virtual void Click();
  virtual void DblClick();
  // The form the control stands on (the top of its parent chain).
  TCustomForm* ParentForm() const;
  bool IsLoading() const { return HasState(csLoading); }

  void Loaded() override;
  void SetName(const AnsiString& NewName) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A description's nested control goes into the enclosing windowed one.
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  TStartDragEvent OnStartDock;
  TEndDragEvent OnEndDock;
  TContextPopupEvent OnContextPopup;

protected:
  virtual AnsiString GetText() const { return text_; }
  virtual void SetTextValue(const AnsiString& v);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void Resize();
  // The parent realigns after a change that moves aligned controls.
  void RequestAlign();
  virtual void VisibleChanging() {}
  // A changed font or colour of the parent reaches controls that follow it.
  void ParentFontChanged();
  void ParentColorChanged();
  void ParentShowHintChanged();
  // After the text changed; the default invalidates.
  virtual void TextChanged();
  // Replaces the font without clearing ParentFont.
  void SetFontFromParent(const TFont* f);

private:
  friend class TWinControl;
  friend class TCustomForm;
  void FontChanged(TObject* Sender);
  void HandleMouseDown(TMessage& m, TMouseButton button, bool dbl);
  void HandleMouseUp(TMessage& m, TMouseButton button);

  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  AnsiString text_;
  TOwned<TFont> font_;
  bool parentFont_ = true;
  bool fontFromParent_ = false;
  TColor color_ = clWindow;
  bool parentColor_ = true;
  AnsiString hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = crDefault;
  TPopupMenu* popupMenu_ = nullptr;
  TDragMode dragMode_ = dmManual;
  TDragKind dragKind_ = dkDrag;
  TCursor dragCursor_ = crDrag;
  TControlStyle controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState controlState_;
};

class KQ_API TWinControl : public TControl {
  KQ_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // Children: graphic controls first, then windowed ones, each in z-order
  // (the last is in front).
  int ControlCount() const;
  TControl* Controls(int index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(const TControl* Control) const;
  // The front-most visible child under p (client coordinates), or none.
  TControl* ControlAtPos(TPoint p, bool AllowDisabled = false) const;
  void Realign();
  // Aligned children are placed in this rectangle (client coordinates).
  virtual void AdjustClientRect(TRect& Rect) const;
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();

  // Tab order: the windowed children in the order Tab visits them.
  int TabOrder() const;
  void SetTabOrder(int v);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  // Focus.
  // Visible and enabled up to (not including) its form.
  virtual bool CanFocus() const;
  virtual bool Focused() const;
  // Raises EInvalidOperation when the control cannot take the focus; an
  // exception from an exit or enter handler reaches the caller.
  virtual void SetFocus();

  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool v);

  // The window: a stable id made the first time it is needed; CreateParams
  // decides its style bits, RecreateWnd asks again.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  void HandleNeeded() { (void)Handle(); }
  void RecreateWnd();
  const TCreateParams& WindowParams() const { return params_; }

  // Windows notifications (BN_CLICKED, ...) reach the control as CN_COMMAND.
  void Broadcast(TMessage& Message);
  void WndProc(TMessage& Message) override;
  bool Showing() const override;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;
  void Invalidate() override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // The form's KeyPreview first, then the control's own handler; true when
  // the key was consumed (set to 0).
  bool DoKeyDown(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  bool DoKeyPress(TMessage& Message);
  // What the control takes itself (DLGC_ bits); the rest goes to the form
  // as dialog keys and dialog characters.
  virtual unsigned DialogCode() const { return 0; }
  // The default handling of a key or character nobody consumed (an edit
  // inserts the character).
  virtual void DefaultKeyDown(Word Key, TShiftState Shift);
  virtual void DefaultChar(char Key);
  // A control that takes the focus when pressed (edits, buttons, lists);
  // when it cannot get the focus it swallows the press.
  virtual bool TakesFocusOnPress() const { return false; }
  // Places the aligned children.
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  void ParentCtl3DChanged();
  // Removes the focus from this control and what it holds.
  void RemoveFocus(bool Removing);
  // CM_SHOWINGCHANGED to the windowed children (each passes it on): their
  // Showing may have changed with this control's.
  void NotifyShowingChanged();

private:
  friend class TControl;
  friend class TCustomForm;
  void FixupTabList();

  std::vector<TControl*> graphicControls_;
  std::vector<TWinControl*> winControls_;
  std::vector<TWinControl*> tabList_;
  int loadedTabOrder_ = -1;
  bool tabStop_ = false;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  int alignDisabled_ = 0;
  bool alignPending_ = false;
  HWND handle_ = 0;
  TCreateParams params_;
};

// A control without a window, painted by its parent (labels, speed
// buttons).
class KQ_API TGraphicControl : public TControl {
  KQ_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  // The canvas Paint draws on: the painter's while painting, else the
  // control's own recording canvas (for measuring), always in its font.
  TCanvas* Canvas() const { return canvas_; }
  // Runs Paint on the given canvas (the view's, a test's).
  void PaintTo(TCanvas& target);
  void WndProc(TMessage& Message) override;

protected:
  virtual void Paint() {}

private:
  TOwned<TRecordingCanvas> ownCanvas_;
  TCanvas* canvas_;
};

// A windowed control that paints itself.
class KQ_API TCustomControl : public TWinControl {
  KQ_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return canvas_; }
  void PaintTo(TCanvas& target);
  void WndProc(TMessage& Message) override;

protected:
  virtual void Paint() {}

private:
  TOwned<TRecordingCanvas> ownCanvas_;
  TCanvas* canvas_;
};

// Publishes members TControl and TWinControl keep protected in the
// platform, by their published names ("Align", "Caption", "Color",
// "Enabled", "Font", "ParentColor", "ParentFont", "ParentShowHint",
// "PopupMenu", "ShowHint", "Text", "Visible", "DragCursor", "DragKind",
// "DragMode", "TabOrder", "TabStop", "Ctl3D", "ParentCtl3D", and the events
// "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp",
// "OnResize", "OnDragDrop", "OnDragOver", "OnStartDrag", "OnEndDrag",
// "OnStartDock", "OnEndDock", "OnContextPopup", "OnEnter", "OnExit",
// "OnKeyDown", "OnKeyPress", "OnKeyUp"), in the order given. An unknown
// name is a programming error (EPropertyError).
template <class C>
void PublishStandard(TClassBuilder<C>& c, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    const char* name = n.data();
    if (n == "Align") c.Property(name, &TControl::Align, &TControl::SetAlign);
    else if (n == "Caption") c.Property(name, &TControl::Caption, &TControl::SetCaption, TypeInfoCaption());
    else if (n == "Text") c.Property(name, &TControl::Text, &TControl::SetText, TypeInfoCaption());
    else if (n == "Color") c.Property(name, &TControl::Color, &TControl::SetColor, TypeInfoColor());
    else if (n == "Enabled") c.Property(name, &TControl::Enabled, &TControl::SetEnabled);
    else if (n == "Font") c.Property(name, &TControl::Font, &TControl::SetFont);
    else if (n == "ParentColor") c.Property(name, &TControl::ParentColor, &TControl::SetParentColor);
    else if (n == "ParentFont") c.Property(name, &TControl::ParentFont, &TControl::SetParentFont);
    else if (n == "ParentShowHint") c.Property(name, &TControl::ParentShowHint, &TControl::SetParentShowHint);
    else if (n == "PopupMenu") c.Property(name, &TControl::PopupMenu, &TControl::SetPopupMenu);
    else if (n == "ShowHint") c.Property(name, &TControl::ShowHint, &TControl::SetShowHint);
    else if (n == "Visible") c.Property(name, &TControl::Visible, &TControl::SetVisible);
    else if (n == "DragCursor") c.Property(name, &TControl::DragCursor, &TControl::SetDragCursor, TypeInfoCursor());
    else if (n == "DragKind") c.Property(name, &TControl::DragKind, &TControl::SetDragKind);
    else if (n == "DragMode") c.Property(name, &TControl::DragMode, &TControl::SetDragMode);
    else if (n == "OnClick") c.Property(name, &TControl::OnClick);
    else if (n == "OnDblClick") c.Property(name, &TControl::OnDblClick);
    else if (n == "OnMouseDown") c.Property(name, &TControl::OnMouseDown);
    else if (n == "OnMouseMove") c.Property(name, &TControl::OnMouseMove);
    else if (n == "OnMouseUp") c.Property(name, &TControl::OnMouseUp);
    else if (n == "OnResize") c.Property(name, &TControl::OnResize);
    else if (n == "OnDragDrop") c.Property(name, &TControl::OnDragDrop);
    else if (n == "OnDragOver") c.Property(name, &TControl::OnDragOver);
    else if (n == "OnStartDrag") c.Property(name, &TControl::OnStartDrag);
    else if (n == "OnEndDrag") c.Property(name, &TControl::OnEndDrag);
    else if (n == "OnStartDock") c.Property(name, &TControl::OnStartDock);
    else if (n == "OnEndDock") c.Property(name, &TControl::OnEndDock);
    else if (n == "OnContextPopup") c.Property(name, &TControl::OnContextPopup);
    else if constexpr (std::is_base_of_v<TWinControl, C>) {
      if (n == "TabOrder") c.Property(name, &TWinControl::TabOrder, &TWinControl::SetTabOrder);
      else if (n == "TabStop") c.Property(name, &TWinControl::TabStop, &TWinControl::SetTabStop);
      else if (n == "Ctl3D") c.Property(name, &TWinControl::Ctl3D, &TWinControl::SetCtl3D);
      else if (n == "ParentCtl3D") c.Property(name, &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D);
      else if (n == "OnEnter") c.Property(name, &TWinControl::OnEnter);
      else if (n == "OnExit") c.Property(name, &TWinControl::OnExit);
      else if (n == "OnKeyDown") c.Property(name, &TWinControl::OnKeyDown);
      else if (n == "OnKeyPress") c.Property(name, &TWinControl::OnKeyPress);
      else if (n == "OnKeyUp") c.Property(name, &TWinControl::OnKeyUp);
      else throw EPropertyError("No standard property " + std::string(n));
    } else {
      throw EPropertyError("No standard property " + std::string(n));
    }
  }
}

// The control of a window id; nullptr once it is freed.
KQ_API TWinControl* FindControl(HWND handle);
// Perform on the control of a window id; 0 when there is none.
KQ_API std::intptr_t SendMessage(HWND handle, unsigned Msg, std::intptr_t WParam = 0, std::intptr_t LParam = 0);
// Queued for Application().ProcessMessages(); dropped there when the
// window is gone by then. False for a window that does not exist.
KQ_API bool PostMessage(HWND handle, unsigned Msg, std::intptr_t WParam = 0, std::intptr_t LParam = 0);
KQ_API TCustomForm* GetParentForm(const TControl* Control);

// What a view observes of the model.
class KQ_API TModelObserver {
public:
  virtual ~TModelObserver();
  virtual void ControlInvalidated(TControl* Control) = 0;
  // The control's window is to show what the model holds before this
  // returns; a view without windows has nothing to do.
  virtual void ControlPaintNow(TControl*) {}
  virtual void FormShown(TCustomForm* Form) = 0;
  virtual void FormHidden(TCustomForm* Form) = 0;
  virtual void FormDestroying(TCustomForm* Form) = 0;
  // A message was posted: a view with its own event loop wakes up to call
  // ProcessMessages.
  virtual void MessagePosted() = 0;
};

} // namespace kq
