/*
 * Runs forms, data modules and the application's message handling. Forms enter themselves in the
 * process-wide screen object, whose form list, activation order and active form steer showing,
 * activation and modal loops. Visibility changes lead to ShowingChanged, then to SetActive and
 * finally to SetFocusedControl, which moves the focus. Input and most lifecycle handlers run
 * through TApplication::Dispatch, which reports exceptions instead of passing them on. ShowModal
 * waits for no user: a modal driver acts on the form until a result is set, and
 * EModalScriptMissing passes through the handlers when none does.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Menus.h"

namespace kq {

KQ_IMPLEMENT_ENUM_TYPE(TCloseAction, "caNone", "caHide", "caFree", "caMinimize")
KQ_IMPLEMENT_ENUM_TYPE(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
KQ_IMPLEMENT_ENUM_TYPE(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                       "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")
KQ_IMPLEMENT_ENUM_TYPE(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
KQ_IMPLEMENT_SET_TYPE(TBorderIcons)
KQ_IMPLEMENT_ENUM_TYPE(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")

EModalScriptMissing::~EModalScriptMissing() = default;
bool EModalScriptMissing::IsClass(const char* c) const {
  return std::strcmp(c, "EModalScriptMissing") == 0 || Exception::IsClass(c);
}

TModalDriver::~TModalDriver() = default;

namespace {

constexpr const char* kCannotFocus = "Cannot focus a disabled or invisible window";
// The frame of a form: caption bar and border widths of the classic look.
constexpr int kCaptionHeight = 19;
constexpr int kToolCaptionHeight = 16;

} // namespace

// ---- TCustomForm -------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomForm)

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  // The fields are written directly, so no setter reacts on a form that is only partly built. A
  // form starts hidden until its description or a call to Show makes it visible.
  visible_ = false;
  parentFont_ = false;
  parentColor_ = false;
  parentShowHint_ = false;
  color_ = clBtnFace;
  SetBounds(0, 0, 320, 240);
  // From here on the screen holds a plain pointer to the form, which the destructor must take
  // back.
  Screen()->AddForm(this);
}

// The int just selects this constructor. The flag makes AfterConstruction skip the descriptions,
// for forms that are built in code.
TCustomForm::TCustomForm(TComponent* AOwner, int) : TCustomForm(AOwner) { createNew_ = true; }

TCustomForm::~TCustomForm() {
  // The observer hears of it first, while the form's own state is still intact.
  if (TModelObserver* o = Application()->Observer()) o->FormDestroying(this);
  if (active_) {
    active_ = false;
    // Cleared directly, because SetActive(false) would run handlers on a form whose derived parts
    // are already destroyed. It also keeps RemoveForm from activating another form at this point.
    Screen()->activeForm_ = nullptr;
  }
  // These point at controls without owning them, so they are dropped before the base class is
  // destroyed.
  activeControl_ = nullptr;
  focused_ = nullptr;
  mouseCapture_ = nullptr;
  if (Application()->MainForm() == this) Application()->SetMainForm(nullptr);
  Screen()->RemoveForm(this);
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  // While this flag is set ShowingChanged does nothing, so Visible = True in a description does
  // not show the form before its OnCreate has run.
  formState_.Include(fsCreating);
  try {
    // Done here and not in the constructor: virtual calls reach the final class only after all
    // constructors have run, and the descriptions depend on that class.
    if (!createNew_) InitInheritedComponent(this, TCustomForm::StaticClass());
  } catch (...) {
    // A flag left set after a failure would make ShowingChanged ignore each later request.
    formState_.Exclude(fsCreating);
    throw;
  }
  formState_.Exclude(fsCreating);
  DoCreate();
  // A description may have made the form visible: it shows now.
  if (Visible()) ShowingChanged(true);
}

// Hides the form while its derived parts still exist, so OnHide and deactivation run normally, and
// OnDestroy comes after them. The visible flag is written directly and ShowingChanged is called by
// hand.
void TCustomForm::BeforeDestruction() {
  TWinControl::BeforeDestruction();
  if (shown_) {
    visible_ = false;
    ShowingChanged(false);
  }
  DoDestroy();
}

void TCustomForm::DoCreate() {
  // An exception in the handler is reported by Dispatch, and the creation of the form goes on.
  if (OnCreate) Application()->Dispatch([this] { OnCreate(this); });
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) Application()->Dispatch([this] { OnDestroy(this); });
}

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& Action) { OnClose(this, Action); }
void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }

// Rebuilds the window styles from border style and icons. This is why a change of border style has
// to recreate the window.
void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // A form is a top-level window; WS_CHILD and WS_POPUP exclude each other, so the bit set for
  // ordinary controls goes first.
  Params.Style &= ~WS_CHILD;
  Params.Style |= WS_POPUP | WS_CLIPCHILDREN;
  switch (borderStyle_) {
    case bsNone: break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_CAPTION | WS_DLGFRAME;
      Params.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
  }
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
  // The system menu sits in the caption bar, so it is left out when there is no border.
  if (borderStyle_ != bsNone && borderIcons_.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  Params.WndParent = 0;
}

// The one source of frame widths: ClientRect and ClientOrigin both use it, so client size and
// client position stay in step. dx applies to the left and right edge, and the bottom edge is
// equally wide.
void TCustomForm::FrameSize(int& dx, int& top, int& bottom) const {
  switch (borderStyle_) {
    case bsNone: dx = 0; top = 0; break;
    case bsSingle:
    case bsDialog: dx = 3; top = 3 + kCaptionHeight; break;
    case bsSizeable: dx = 4; top = 4 + kCaptionHeight; break;
    case bsToolWindow: dx = 3; top = 3 + kToolCaptionHeight; break;
    case bsSizeToolWin: dx = 4; top = 4 + kToolCaptionHeight; break;
  }
  bottom = dx;
}

// A sizeable form of 320 by 240 has 4 pixels at each side, 23 at the top and 4 at the bottom,
// which leaves 312 by 213. Forms smaller than their frame give zero, not a negative size.
TRect TCustomForm::ClientRect() const {
  int dx = 0, top = 0, bottom = 0;
  FrameSize(dx, top, bottom);
  return Rect(0, 0, std::max(0, Width() - 2 * dx), std::max(0, Height() - top - bottom));
}

// The frame may still change while a description is being read, so the client size is noted and
// applied in Loaded, when the border style is final.
void TCustomForm::SetClientWidth(int v) {
  if (IsLoading())
    loadedClientWidth_ = v;
  else
    TWinControl::SetClientWidth(v);
}

void TCustomForm::SetClientHeight(int v) {
  if (IsLoading())
    loadedClientHeight_ = v;
  else
    TWinControl::SetClientHeight(v);
}

void TCustomForm::Loaded() {
  int cw = loadedClientWidth_, ch = loadedClientHeight_;
  // Reset before the base class runs, because Loaded comes once per description. Without this, a
  // descendant's description that names no client size would apply the ancestor's again. -1 means
  // not given; 0 is a valid size.
  loadedClientWidth_ = loadedClientHeight_ = -1;
  TWinControl::Loaded();
  // Calls the base setter directly, past the override that would only store the value while
  // loading.
  if (cw >= 0) TWinControl::SetClientWidth(cw);
  if (ch >= 0) TWinControl::SetClientHeight(ch);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // The partner of the FreeNotification call in DispatchMouseDown: a control destroyed while it
  // has the mouse must not stay as the capture target.
  if (Operation == opRemove && AComponent && AComponent == mouseCapture_) mouseCapture_ = nullptr;
}

// For a sizeable form at (100, 50) the client area starts at (104, 73).
TPoint TCustomForm::ClientOrigin() const {
  int dx = 0, top = 0, bottom = 0;
  FrameSize(dx, top, bottom);
  return Point(Left() + dx, Top() + top);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (borderStyle_ == v) return;
  // The client area keeps its size: the frame changes around it.
  int cw = ClientWidth(), ch = ClientHeight();
  // The client size had to be read before this line, because it is worked out from the border
  // style.
  borderStyle_ = v;
  // During loading the size is left alone; a client size from the description is applied in
  // Loaded.
  if (!IsLoading()) {
    SetClientWidth(cw);
    SetClientHeight(ch);
  }
  RecreateWnd();
}

void TCustomForm::SetWindowState(TWindowState v) {
  if (windowState_ == v) return;
  windowState_ = v;
  Invalidate();
}

// Tells whether the form has really been shown. The visible property can already be true while the
// form is still being created or loaded.
bool TCustomForm::Showing() const { return shown_; }

// The modal block is a flag of its own, so a modal form can lock the others without touching their
// Enabled property.
bool TCustomForm::CanFocus() const { return Visible() && Enabled() && !modalDisabled_; }

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::ApplyPosition() {
  int x = Left(), y = Top();
  const TCustomForm* center = nullptr;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      // On a screen 1024 wide, a form 320 wide is placed at 352.
      x = (Screen()->Width() - Width()) / 2;
      y = (Screen()->Height() - Height()) / 2;
      break;
    case poMainFormCenter: center = Application()->MainForm(); break;
    case poOwnerFormCenter: center = dynamic_cast<const TCustomForm*>(Owner()); break;
    // The remaining positions keep the bounds the form already has.
    default: return;
  }
  // A form centred on itself or on a form that does not exist is centred on the screen instead.
  // Otherwise, with the other form at 100 and 600 wide, a form 320 wide goes to 240.
  if (center && center != this) {
    x = center->Left() + (center->Width() - Width()) / 2;
    y = center->Top() + (center->Height() - Height()) / 2;
  } else if (position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
    x = (Screen()->Width() - Width()) / 2;
    y = (Screen()->Height() - Height()) / 2;
  }
  SetBounds(x, y, Width(), Height());
}

// Makes the shown state follow the wanted one. Calls during creation or loading are dropped, and
// AfterConstruction makes up for them at its end.
void TCustomForm::ShowingChanged(bool showing) {
  if (formState_.Contains(fsCreating) || IsLoading()) return;
  if (showing == shown_) return;
  if (showing) {
    // Set before any handler runs, so a nested request to show the form returns at once.
    shown_ = true;
    ApplyPosition();
    // The form's own window comes first, then those of the showing controls, so that handles exist
    // when OnShow runs.
    HandleNeeded();
    std::vector<TWinControl*> all;
    GetTabOrderList(all);
    for (TWinControl* w : all)
      if (w->Showing()) w->HandleNeeded();
    // The controls show with the form, before its OnShow.
    Application()->Dispatch([this] { NotifyShowingChanged(); });
    Application()->Dispatch([this] { DoShow(); });
    if (TModelObserver* o = Application()->Observer()) o->FormShown(this);
    bool otherModal = false;
    for (int i = 0; i < Screen()->FormCount(); ++i) {
      TCustomForm* f = Screen()->Forms(i);
      if (f != this && f->formState_.Contains(fsModal) && f->shown_) otherModal = true;
    }
    // While another form is modal, a newly shown form stays inactive unless it is modal itself.
    // ShowModal sets fsModal before it calls Show so that this test lets its form through.
    if (!modalDisabled_ && (!otherModal || formState_.Contains(fsModal))) SetActive(true);
  } else {
    shown_ = false;
    // The reverse of showing: OnHide runs before the controls are told.
    Application()->Dispatch([this] { DoHide(); });
    Application()->Dispatch([this] { NotifyShowingChanged(); });
    if (TModelObserver* o = Application()->Observer()) o->FormHidden(this);
    if (mouseCapture_) {
      RemoveFreeNotification(mouseCapture_);
      mouseCapture_ = nullptr;
    }
    if (active_) {
      SetActive(false);
      // Activation passes to the form used most recently that can still take it. If there is none,
      // no form is active.
      if (TCustomForm* next = Screen()->NextActiveForm(this)) next->SetActive(true);
    }
  }
}

// Moves activation to or from this form. Handlers run through Dispatch, so one that throws does
// not stop the remaining steps.
void TCustomForm::SetActive(bool v) {
  if (active_ == v) return;
  if (v) {
    // Deactivates the previous form and records this one before the flag is set, so two forms are
    // not active at once.
    Screen()->FormActivated(this);
    active_ = true;
    Application()->Dispatch([this] { Activate(); });
    TWinControl* before = FocusedControl();
    Application()->Dispatch([this] {
      // A form without a remembered control starts at the first one that the search finds;
      // otherwise the focus returns to where it was.
      if (!activeControl_) {
        if (TWinControl* first = FindNextControl(nullptr, true, true, false)) SetActiveControl(first);
      }
      SetWindowFocus();
    });
    // Back to a control that kept the focus: only its window hears it.
    if (active_ && FocusedControl() == before) before->Perform(WM_SETFOCUS);
  } else {
    active_ = false;
    // Another form may have taken over already, and its entry must not be wiped.
    if (Screen()->activeForm_ == this) Screen()->activeForm_ = nullptr;
    // During destruction the focused control may be going away too, so it gets no message.
    if (!HasState(csDestroying)) FocusedControl()->Perform(WM_KILLFOCUS);
    Application()->Dispatch([this] { Deactivate(); });
  }
}

void TCustomForm::SetWindowFocus() {
  if (!active_) return;
  SetFocusedControl(activeControl_ ? activeControl_ : this);
}

// Accepts null or a control inside this form, but not the form itself. Whether the control can
// take the focus is not tested while loading, because its state may still change.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (activeControl_ == Control) return;
  if (Control && !(Control != this && GetParentForm(Control) == this && (IsLoading() || Control->CanFocus())))
    throw EInvalidOperation(kCannotFocus);
  // On an inactive form the control is merely remembered; SetActive moves the focus there later.
  if (IsLoading() || !active_) {
    activeControl_ = Control;
    return;
  }
  SetFocusedControl(Control ? Control : this);
}

void TCustomForm::FocusControl(TWinControl* Control) {
  bool wasActive = active_;
  // Comes before SetFocus, so that activation goes straight to this control and not first to the
  // one remembered before.
  SetActiveControl(Control);
  if (!wasActive) SetFocus();
}

void TCustomForm::SetFocus() {
  if (active_) return;
  if (!(Visible() && Enabled()) || modalDisabled_) throw EInvalidOperation(kCannotFocus);
  SetActive(true);
}

// Moves the focus by leaving containers up to a common one and entering down to the target. Going
// from an edit in panel A to an edit in panel B, the first edit and A get CM_EXIT, then B and the
// second edit get CM_ENTER. Returns false when a handler moved the focus elsewhere in the
// meantime.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  // Focus on the form itself is stored as null.
  if (Control == this) Control = nullptr;
  if (!active_) {
    activeControl_ = Control;
    return true;
  }
  // Every call counts: a handler that focuses even the control it is
  // leaving stops the move it interrupts.
  unsigned gen = ++focusCount_;
  // Kept to restore both fields if a handler throws.
  TWinControl* prevFocused = focused_;
  TWinControl* prevActive = activeControl_;
  TWinControl* target = Control ? Control : this;
  TWinControl* cur = focused_ ? focused_ : this;
  // Set before any handler runs, so OnExit code already sees where the focus is heading.
  activeControl_ = Control;
  if (cur == target) return true;
  try {
    // Leave every container that does not hold the target, leaf first.
    while (cur && cur != this && !cur->ContainsControl(target)) {
      // A control whose exit handler is running is not told to exit again when that handler moves
      // the focus itself.
      if (!cur->controlState_.Contains(csExiting)) {
        cur->controlState_.Include(csExiting);
        try {
          cur->Perform(CM_EXIT);
        } catch (...) {
          cur->controlState_.Exclude(csExiting);
          throw;
        }
        cur->controlState_.Exclude(csExiting);
        // A newer call has finished its own move, and its result must not be overwritten.
        if (gen != focusCount_) return false;
      }
      cur = cur->Parent();
      // Follows each step, so a handler that asks for the focus sees how far the move has come.
      focused_ = (cur == this) ? nullptr : cur;
    }
    if (!cur) cur = this;
    // Enter from the outermost container down to the target.
    while (cur != target) {
      // Climbs from the target to the ancestor that is a direct child of the current container;
      // that is the next one to enter.
      TWinControl* child = target;
      while (child->Parent() && child->Parent() != cur) child = child->Parent();
      if (child->Parent() != cur) break;
      cur = child;
      focused_ = cur;
      cur->Perform(CM_ENTER);
      if (gen != focusCount_) return false;
    }
  } catch (...) {
    // Goes back to the old focus only if no newer call has set another one since.
    if (gen == focusCount_) {
      focused_ = prevFocused;
      activeControl_ = prevActive;
    }
    throw;
  }
  // The windows hear it last: the one left, then the one focused.
  TWinControl* prevLeaf = prevFocused ? prevFocused : this;
  // The old control is told only if it still belongs to this form after the handlers have run.
  if (prevLeaf != target && ContainsControl(prevLeaf)) prevLeaf->Perform(WM_KILLFOCUS, target->Handle());
  target->Perform(WM_SETFOCUS, prevLeaf->Handle());
  PerformWith(CM_FOCUSCHANGED, 0, target);
  return true;
}

// Takes capture, focus and active control away from a control and whatever it contains.
void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  if (!Control) return;
  if (mouseCapture_ && Control->ContainsControl(mouseCapture_)) {
    RemoveFreeNotification(mouseCapture_);
    mouseCapture_ = nullptr;
  }
  if (Removing && focused_ && Control->ContainsControl(focused_)) {
    TWinControl* p = Control->Parent();
    // A control being removed gets no exit messages; the focus simply falls to its parent, with
    // the form stored as null.
    focused_ = (p == this) ? nullptr : p;
  }
  if (activeControl_ && Control->ContainsControl(activeControl_)) {
    // On a live, active form the change goes through SetActiveControl, so the exit handlers run.
    // In the other cases clearing the field is enough.
    if (Removing || HasState(csDestroying) || !active_)
      activeControl_ = nullptr;
    else
      SetActiveControl(nullptr);
  }
}

bool TCustomForm::CloseQuery() {
  // Closing is allowed unless a handler clears this.
  bool canClose = true;
  OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (formState_.Contains(fsModal)) {
    // A modal form just gets a result here. The loop in ShowModal picks it up and CloseModal asks
    // the close query, so the query is not run twice.
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  switch (action) {
    case caNone: break;
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    // Close is often called from one of the form's own handlers, so the form is freed later
    // through the queue and not under the running code.
    case caFree: Release(); break;
  }
  // Any outcome but caNone ends the application when this is the main form, minimising included.
  if (action != caNone && Application()->MainForm() == this) Application()->Terminate();
}

// Posts the request instead of freeing at once. WndProc answers it with Free when the queue gets
// to it, and if the window is gone by then the message is dropped.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE); }

// Decides whether a modal form may really close. Setting the result back to mrNone means no, and
// ShowModal then goes on with its loop.
void TCustomForm::CloseModal() {
  try {
    // Stays caNone when the query refuses, so that a refusal and a handler's caNone take the same
    // path.
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    switch (action) {
      case caNone: modalResult_ = mrNone; break;
      case caFree: Release(); break;
      default: break;
    }
  } catch (const EModalScriptMissing&) {
    throw;
  } catch (...) {
    // An error while closing keeps the form open, and the error is reported.
    modalResult_ = mrNone;
    Application()->HandleCurrentException(this);
  }
}

// Shows the form and returns its result after the loop has ended. The form must be hidden and
// enabled, and not already modal.
int TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || formState_.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  TModalDriver* driver = Application()->ModalDriver();
  // The other forms take no input while this one is modal.
  std::vector<TCustomForm*> disabled;
  for (int i = 0; i < Screen()->FormCount(); ++i) {
    TCustomForm* f = Screen()->Forms(i);
    // Forms locked by an outer modal form are left out of the list, so the end of this one does
    // not unlock them too early.
    if (f == this || f->modalDisabled_) continue;
    f->modalDisabled_ = true;
    disabled.push_back(f);
    if (f->active_) f->SetActive(false);
  }
  auto restore = [&] {
    // Forms freed meanwhile are no longer on the screen's list.
    for (TCustomForm* f : disabled) {
      auto& forms = Screen()->forms_;
      if (std::find(forms.begin(), forms.end(), f) != forms.end()) f->modalDisabled_ = false;
    }
  };
  // Flag and result are set before Show: activation depends on the flag, and a result set in
  // OnShow must survive.
  formState_.Include(fsModal);
  modalResult_ = mrNone;
  try {
    Show();
    while (true) {
      // The driver is asked only while there is no result. OnShow may already have set one, and
      // then no script is needed.
      if (modalResult_ == mrNone) {
        if (!driver || !driver->ActModal(this))
          throw EModalScriptMissing("No script acts on the modal form " + (Name().empty() ? ClassName() : Name()) +
                                    " \"" + Caption() + "\"");
      }
      Application()->ProcessMessages();
      // Once the application is ending, the form is cancelled so that the loop can come to an end.
      if (Application()->Terminated()) modalResult_ = mrCancel;
      if (modalResult_ != mrNone) {
        CloseModal();
        // CloseModal may have taken the result back, in which case the next round begins.
        if (modalResult_ != mrNone) break;
      }
    }
  } catch (...) {
    formState_.Exclude(fsModal);
    restore();
    Hide();
    throw;
  }
  // Copied first, because OnHide still runs below and could change the field.
  int result = modalResult_;
  formState_.Exclude(fsModal);
  // Must come before Hide. Hiding passes activation to another form, and NextActiveForm skips
  // forms that are still locked.
  restore();
  Hide();
  return result;
}

// Goes down from container to container and returns the innermost control, or the last container
// when nothing in it is hit, so the result is not null. Each step shifts the point: (50, 40) in a
// panel at (10, 20) becomes (40, 20).
TControl* TCustomForm::ControlAtClientPos(int X, int Y) const {
  const TWinControl* cur = this;
  TPoint p = Point(X, Y);
  while (true) {
    TControl* c = cur->ControlAtPos(p);
    if (!c) return const_cast<TWinControl*>(cur);
    p = Point(p.X - c->Left(), p.Y - c->Top());
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w) return c;
    cur = w;
  }
}

// X and Y are client coordinates of the form; the target gets them converted to its own.
void TCustomForm::DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double) {
  Application()->Dispatch([&] {
    TControl* target = ControlAtClientPos(X, Y);
    TPoint p = target->ScreenToClient(ClientToScreen(Point(X, Y)));
    if (target->ControlStyle().Contains(csCaptureMouse)) {
      // At most one control has the capture, and its free notification is handed back before the
      // next is registered.
      if (mouseCapture_) RemoveFreeNotification(mouseCapture_);
      mouseCapture_ = target;
      FreeNotification(target);
    }
    unsigned msg = 0;
    switch (Button) {
      // The state sent along includes the button just pressed, whether or not the caller put it
      // in.
      case mbLeft: msg = Double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN; Shift.Include(ssLeft); break;
      case mbRight: msg = Double ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN; Shift.Include(ssRight); break;
      case mbMiddle: msg = Double ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN; Shift.Include(ssMiddle); break;
    }
    target->Perform(msg, ShiftStateToMouseKeys(Shift), MakeLParam(p.X, p.Y));
  });
}

void TCustomForm::DispatchMouseMove(TShiftState Shift, int X, int Y) {
  Application()->Dispatch([&] {
    // The control that took the button press keeps getting the moves, even outside its bounds,
    // where its coordinates can be negative.
    TControl* target = mouseCapture_ ? mouseCapture_ : ControlAtClientPos(X, Y);
    TPoint p = target->ScreenToClient(ClientToScreen(Point(X, Y)));
    target->Perform(WM_MOUSEMOVE, ShiftStateToMouseKeys(Shift), MakeLParam(p.X, p.Y));
  });
}

void TCustomForm::DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Application()->Dispatch([&] {
    TControl* target = mouseCapture_ ? mouseCapture_ : ControlAtClientPos(X, Y);
    if (mouseCapture_) {
      // The capture ends before the message is sent, so the handler can start something new. The
      // target was picked beforehand and still gets the message.
      RemoveFreeNotification(mouseCapture_);
      mouseCapture_ = nullptr;
    }
    TPoint p = target->ScreenToClient(ClientToScreen(Point(X, Y)));
    unsigned msg = Button == mbLeft ? WM_LBUTTONUP : Button == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP;
    target->Perform(msg, ShiftStateToMouseKeys(Shift), MakeLParam(p.X, p.Y));
  });
}

// The control is first asked whether it takes the key as a command. The result tells the caller
// whether a character message should follow.
bool TCustomForm::DispatchKeyDown(Word Key, TShiftState Shift) {
  bool charFollows = false;
  Application()->Dispatch([&] {
    TWinControl* target = FocusedControl();
    std::intptr_t data = ShiftStateToKeyData(Shift);
    if (target->Perform(CN_KEYDOWN, Key, data) != 0) return;
    // Set before the key message, so the answer is still true when the key handler throws.
    charFollows = true;
    target->Perform(Shift.Contains(ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, data);
  });
  return charFollows;
}

void TCustomForm::DispatchKeyUp(Word Key, TShiftState Shift) {
  Application()->Dispatch([&] {
    // Goes to the control focused now, which need not be the one that got the key press.
    FocusedControl()->Perform(Shift.Contains(ssAlt) ? WM_SYSKEYUP : WM_KEYUP, Key, ShiftStateToKeyData(Shift));
  });
}

void TCustomForm::DispatchChar(char Key) {
  Application()->Dispatch([&] {
    TWinControl* target = FocusedControl();
    // Through unsigned char, so the bytes of double-byte text stay positive: 0xC4 is sent as 196,
    // not -60.
    auto ch = static_cast<std::intptr_t>(static_cast<unsigned char>(Key));
    if (target->Perform(CN_CHAR, ch) != 0) return;
    target->Perform(WM_CHAR, ch);
  });
}

void TCustomForm::DispatchSysChar(char Key) {
  Application()->Dispatch([&] {
    // Sent to the form and not to the focused control, with Alt in the state.
    Perform(CM_DIALOGCHAR, static_cast<unsigned char>(Key), ShiftStateToKeyData(TShiftState{ssAlt}));
  });
}

void TCustomForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE: Close(); return;
    // The object is gone after this call, so nothing may touch it before the return.
    case CM_RELEASE: Free(); return;
    case WM_NEXTDLGCTL:
      // A nonzero low word means WParam is the handle of the control to focus. Otherwise WParam
      // gives the direction, with zero for the next control.
      if ((Message.LParam & 0xFFFF) != 0) {
        if (TWinControl* c = FindControl(static_cast<HWND>(Message.WParam))) c->SetFocus();
      } else {
        SelectNext(activeControl_, Message.WParam == 0, true);
      }
      return;
    case CM_DIALOGKEY: {
      TShiftState shift = KeyDataToShiftState(Message.LParam);
      if (!shift.Contains(ssAlt)) {
        switch (Message.WParam) {
          case VK_TAB:
            // Tab moves on and Shift+Tab back. With Ctrl the key is left to the base class.
            if (!shift.Contains(ssCtrl)) {
              SelectNext(activeControl_, !shift.Contains(ssShift), true);
              Message.Result = 1;
              return;
            }
            break;
          case VK_LEFT:
          case VK_RIGHT:
          case VK_UP:
          case VK_DOWN:
            // Arrow keys move among the controls of the same parent. With no active control the
            // key is reported as not handled.
            if (activeControl_ && activeControl_->Parent()) {
              activeControl_->Parent()->SelectNext(activeControl_,
                                                   Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
              Message.Result = 1;
            }
            return;
          default: break;
        }
      }
      break;
    }
    case CM_VISIBLECHANGED:
      // The base class handles the message first, and ShowingChanged then gets the current value
      // of the property.
      TWinControl::WndProc(Message);
      ShowingChanged(Visible());
      return;
    default: break;
  }
  TWinControl::WndProc(Message);
}

// ---- TForm ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TForm, [](TClassBuilder<TForm>& c) {
  // The names given here are those a description can use. ActiveControl holds a component, so its
  // value is a reference and is assigned after the controls have been created.
  c.Property("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl);
  c.Property("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons);
  c.Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle);
  PublishStandard(c, {"Caption"});
  c.Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
  c.Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
  PublishStandard(c, {"Color", "Ctl3D", "DragKind", "DragMode", "Enabled", "ParentFont", "Font"});
  c.Property("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle);
  c.Property("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview);
  PublishStandard(c, {"PopupMenu"});
  c.Property("Position", &TForm::Position, &TForm::SetPosition);
  c.Property("Scaled", &TForm::Scaled, &TForm::SetScaled);
  PublishStandard(c, {"ShowHint", "Visible"});
  c.Property("WindowState", &TForm::WindowState, &TForm::SetWindowState);
  c.Property("OnActivate", &TForm::OnActivate);
  PublishStandard(c, {"OnClick"});
  c.Property("OnClose", &TForm::OnClose);
  c.Property("OnCloseQuery", &TForm::OnCloseQuery);
  PublishStandard(c, {"OnContextPopup"});
  c.Property("OnCreate", &TForm::OnCreate);
  PublishStandard(c, {"OnDblClick"});
  c.Property("OnDestroy", &TForm::OnDestroy);
  c.Property("OnDeactivate", &TForm::OnDeactivate);
  PublishStandard(c, {"OnDragDrop", "OnDragOver", "OnEndDock"});
  c.Property("OnHide", &TForm::OnHide);
  PublishStandard(c, {"OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize"});
  c.Property("OnShow", &TForm::OnShow);
  PublishStandard(c, {"OnStartDock"});
})

TForm::~TForm() = default;

// ---- TDataModule --------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TDataModule, [](TClassBuilder<TDataModule>& c) {
  c.Property("OnCreate", &TDataModule::OnCreate);
  c.Property("OnDestroy", &TDataModule::OnDestroy);
})

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {}
// As with forms, the int selects the constructor that leaves out the descriptions.
TDataModule::TDataModule(TComponent* AOwner, int) : TComponent(AOwner), createNew_(true) {}
TDataModule::~TDataModule() = default;

void TDataModule::AfterConstruction() {
  TComponent::AfterConstruction();
  if (!createNew_) InitInheritedComponent(this, TDataModule::StaticClass());
  // The handler is usually bound by the description, so it can be tested only after that has been
  // read.
  if (OnCreate) Application()->Dispatch([this] { OnCreate(this); });
}

void TDataModule::BeforeDestruction() {
  TComponent::BeforeDestruction();
  if (OnDestroy) Application()->Dispatch([this] { OnDestroy(this); });
}

// ---- TApplication ---------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TApplication)

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}
TApplication::~TApplication() = default;

// Stores the window handle and not a pointer, so a window destroyed before its turn can be
// recognised by a failed lookup.
void TApplication::Post(HWND target, const TMessage& Message) {
  queue_.push_back({target, Message});
  if (observer_) observer_->MessagePosted();
}

// Runs until the queue is empty, including messages posted by the handlers it calls.
void TApplication::ProcessMessages() {
  while (!queue_.empty()) {
    Posted p = queue_.front();
    // Removed before it is handled, because a handler may open a modal form that empties the same
    // queue, and the message must not run twice.
    queue_.pop_front();
    TWinControl* c = FindControl(p.target);
    if (!c) continue;  // the window is gone
    Dispatch([&] {
      TMessage m = p.message;
      c->WndProc(m);
    });
  }
}

// The barrier between handlers and the code that calls them. EAbort ends the handler silently,
// while other standard exceptions are reported and the caller goes on.
void TApplication::Dispatch(const std::function<void()>& f) {
  try {
    f();
  } catch (const EModalScriptMissing&) {
    // Caught ahead of Exception, its base class, so that a missing script stops the whole run
    // instead of being reported as an ordinary error.
    throw;
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    HandleException(nullptr, e);
  } catch (const std::exception& e) {
    HandleException(nullptr, Exception(e.what()));
  }
}

void TApplication::HandleException(TObject* Sender, const Exception& E) {
  // HandleCurrentException does not sort out EAbort itself, so it is silenced here for both ways
  // in.
  if (E.InheritsFrom("EAbort")) return;
  if (OnException)
    OnException(Sender, E);
  else
    ShowException(E);
}

void TApplication::HandleCurrentException(TObject* Sender) {
  try {
    // Throws the current exception again to find its type, so this may be called only inside a
    // catch block; without an active exception the program ends.
    throw;
  } catch (const EModalScriptMissing&) {
    throw;
  } catch (const Exception& e) {
    HandleException(Sender, e);
  } catch (const std::exception& e) {
    HandleException(Sender, Exception(e.what()));
  }
}

void TApplication::ShowException(const Exception& E) {
  // Without a driver the dialog's ShowModal would itself raise an exception, so the text goes to
  // the error output.
  if (!modalDriver_) {
    std::fprintf(stderr, "%s: %s\n", E.ClassName(), E.Message().c_str());
    return;
  }
  TOwned<TCustomForm> dlg(CreateMessageDialog(E.Message(), mtError, TMsgDlgButtons{mbOK}));
  dlg->SetCaption(title_);
  dlg->ShowModal();
}

void TApplication::SetShowHint(bool v) {
  if (showHint_ == v) return;
  showHint_ = v;
  // Counts real changes only, since setting the same value returns above.
  ++hintWindowGeneration_;
}

// ---- TScreen ----------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TScreen)

TScreen::TScreen(TComponent* AOwner)
    : TComponent(AOwner), hintFont_(new TFont()), menuFont_(new TFont()), iconFont_(new TFont()) {}

TScreen::~TScreen() = default;

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return forms_[static_cast<size_t>(index)];
}

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->FocusedControl() : nullptr; }

void TScreen::AddForm(TCustomForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
  // Removed from both lists first, so that the search for a successor cannot find it.
  std::erase(forms_, f);
  std::erase(activation_, f);
  if (activeForm_ == f) {
    activeForm_ = nullptr;
    if (TCustomForm* next = NextActiveForm(f)) next->SetActive(true);
  }
}

void TScreen::FormActivated(TCustomForm* f) {
  // The old form is deactivated while it is still entered as active, so its handlers run before
  // the new one takes its place.
  if (activeForm_ && activeForm_ != f) activeForm_->SetActive(false);
  activeForm_ = f;
  // Each form stands once in the list, the latest at the end: activating A, B, C and then A again
  // gives B, C, A.
  std::erase(activation_, f);
  activation_.push_back(f);
}

// Searches from the latest backwards, so with B, C, A and A leaving, C is next. Hidden forms,
// forms locked by a modal one and forms being destroyed are passed over.
TCustomForm* TScreen::NextActiveForm(const TCustomForm* leaving) const {
  for (auto it = activation_.rbegin(); it != activation_.rend(); ++it) {
    TCustomForm* f = *it;
    if (f != leaving && f->shown_ && !f->modalDisabled_ && !f->HasState(csDestroying)) return f;
  }
  return nullptr;
}

// Both live as long as the process: forms a host or plug-in still holds at
// exit, and libraries unloaded before, never meet half-destroyed objects.
TApplication* Application() {
  static TApplication* app = new TApplication(nullptr);
  return app;
}

TScreen* Screen() {
  static TScreen* screen = new TScreen(nullptr);
  return screen;
}

// Remembers the driver in force and puts it back at the end of the scope, so nested scopes must
// end in reverse order.
TScopedModalDriver::TScopedModalDriver(TModalDriver* driver) : previous_(Application()->ModalDriver()) {
  Application()->SetModalDriver(driver);
}

TScopedModalDriver::~TScopedModalDriver() { Application()->SetModalDriver(previous_); }

} // namespace kq
