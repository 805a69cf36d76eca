/*
 * Builds a tree of visual controls and routes messages through it. A typical setter stores its
 * value and performs a message on its own control; WndProc turns that into repaint requests, event
 * calls and, in a windowed control, further messages to the children, which is how font, color,
 * hint and 3D settings flow down. A windowed parent keeps its children in two stacking lists plus
 * a tab list, and lays out the aligned ones itself. Focus is left to the form at the root of the
 * parent chain, and drawing requests go to the application's observer. Windows are entries in a
 * table from handle to control, made on demand.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <map>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NameText.h"

namespace kq {

// ---- types ---------------------------------------------------------------------

KQ_IMPLEMENT_ENUM_TYPE(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom")
KQ_IMPLEMENT_ENUM_TYPE(TMouseButton, "mbLeft", "mbRight", "mbMiddle")
KQ_IMPLEMENT_ENUM_TYPE(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")
KQ_IMPLEMENT_SET_TYPE(TShiftState)
KQ_IMPLEMENT_ENUM_TYPE(TDragMode, "dmManual", "dmAutomatic")
KQ_IMPLEMENT_ENUM_TYPE(TDragKind, "dkDrag", "dkDock")
KQ_IMPLEMENT_ENUM_TYPE(TDragState, "dsDragEnter", "dsDragLeave", "dsDragMove")
KQ_IMPLEMENT_ENUM_TYPE(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace")
KQ_IMPLEMENT_ENUM_TYPE(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                       "bsSizeToolWin")

const TTypeInfo* TypeInfoBorderStyle() {
  static const TTypeInfo info = MakeEnumType("TBorderStyle", {"bsNone", "bsSingle"});
  return &info;
}

namespace {

// Points a control's canvas at another one for a paint, and back after.
class CanvasSwap {
public:
  // Holds the canvas pointer by reference, so the control's own member is what changes, and it
  // must outlive this object.
  CanvasSwap(TCanvas*& canvas, TCanvas& target) : canvas_(canvas), saved_(canvas) { canvas = &target; }
  // Runs during unwinding as well, so a Paint that throws still leaves the control pointing at its
  // former canvas.
  ~CanvasSwap() { canvas_ = saved_; }
  CanvasSwap(const CanvasSwap&) = delete;
  CanvasSwap& operator=(const CanvasSwap&) = delete;

private:
  TCanvas*& canvas_;
  TCanvas* saved_;
};

struct Ident {
  int value;
  const char* name;
};

// Both lookups scan from the front, so if two entries shared a value, the earlier name would be
// the one written out.
const Ident kCursors[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},         {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},   {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};

const Ident kModalResults[] = {
    {mrNone, "mrNone"}, {mrOk, "mrOk"}, {mrCancel, "mrCancel"}, {mrAbort, "mrAbort"},
    {mrRetry, "mrRetry"}, {mrIgnore, "mrIgnore"}, {mrYes, "mrYes"}, {mrNo, "mrNo"},
    {mrAll, "mrAll"}, {mrNoToAll, "mrNoToAll"}, {mrYesToAll, "mrYesToAll"},
};

template <size_t N>
bool IdentToValue(const Ident (&table)[N], std::string_view name, long long& v) {
  // Leaves v untouched when no name matches; callers have to go by the returned flag.
  for (const Ident& i : table)
    if (vcl_detail::SameName(i.name, name)) {
      v = i.value;
      return true;
    }
  return false;
}

template <size_t N>
bool ValueToIdent(const Ident (&table)[N], long long v, std::string& name) {
  // A value without an entry leaves name as it was and returns false.
  for (const Ident& i : table)
    if (i.value == v) {
      name = i.name;
      return true;
    }
  return false;
}

// The window table: ids of live windowed controls.
std::map<HWND, TWinControl*>& Windows() {
  // Never destroyed: windows of objects freed at exit still unregister.
  static auto* table = new std::map<HWND, TWinControl*>();
  return *table;
}
// Handles count up and are not reused, so the handle of a destroyed control finds nothing in the
// table instead of a newer control. Zero stays free to mean that no window exists yet.
HWND nextHandle = 0x100;

// Lies below the first value of nextHandle, so it cannot collide with a control's handle. It has
// no entry in the window table, and FindControl returns null for it.
constexpr HWND kDesktopWindow = 0x10;

} // namespace

// The type info is built on the first call and lives as long as the program, so property tables
// may keep the pointer. The two lambdas give the conversion in each direction and report an
// unknown name or value by returning false.
const TTypeInfo* TypeInfoCursor() {
  static const TTypeInfo info = MakeIdentIntegerType(
      "TCursor", {[](std::string_view n, long long& v) { return IdentToValue(kCursors, n, v); },
                  [](long long v, std::string& n) { return ValueToIdent(kCursors, v, n); }});
  return &info;
}

const TTypeInfo* TypeInfoModalResult() {
  static const TTypeInfo info = MakeIdentIntegerType(
      "TModalResult", {[](std::string_view n, long long& v) { return IdentToValue(kModalResults, n, v); },
                       [](long long v, std::string& n) { return ValueToIdent(kModalResults, v, n); }});
  return &info;
}

HWND GetDesktopWindow() { return kDesktopWindow; }

std::intptr_t ShiftStateToKeyData(TShiftState shift) { return static_cast<std::intptr_t>(shift.Bits()); }
// The mask keeps the low seven bits, one for each of the seven shift state items, so other bits in
// the key data cannot produce items that do not exist.
TShiftState KeyDataToShiftState(std::intptr_t keyData) {
  return TShiftState::FromBits(static_cast<std::uint32_t>(keyData) & 0x7Fu);
}

// ssDouble has no bit here and is lost on the way through a message. HandleMouseDown adds it again
// from the kind of message it receives.
std::intptr_t ShiftStateToMouseKeys(TShiftState shift) {
  std::intptr_t k = 0;
  if (shift.Contains(ssShift)) k |= MK_SHIFT;
  if (shift.Contains(ssCtrl)) k |= MK_CONTROL;
  if (shift.Contains(ssLeft)) k |= MK_LBUTTON;
  if (shift.Contains(ssRight)) k |= MK_RBUTTON;
  if (shift.Contains(ssMiddle)) k |= MK_MBUTTON;
  if (shift.Contains(ssAlt)) k |= 0x10000;  // our own: Alt held during the click
  return k;
}

TShiftState MouseKeysToShiftState(std::intptr_t keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  if (keys & 0x10000) s.Include(ssAlt);
  return s;
}

// The first single '&' decides the answer, and a doubled one is skipped as literal text. For "A &&
// &Exit" and 'e', the pair is passed over, then 'E' follows the next '&' and matches without
// regard to ASCII case. A '&' at the very end marks nothing.
bool IsAccel(char key, std::string_view caption) {
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (i + 1 >= caption.size()) return false;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return vcl_detail::AsciiUpper(caption[i + 1]) == vcl_detail::AsciiUpper(key);
  }
  return false;
}

// Drops each single '&' and turns a doubled one into one literal '&', so "Save && E&xit" becomes
// "Save & Exit". A trailing '&' disappears.
AnsiString StripHotkey(std::string_view caption) {
  AnsiString out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        // Steps over the second half of the pair, which would otherwise be read as the start of a
        // new marker.
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

TModelObserver::~TModelObserver() = default;

KQ_IMPLEMENT_CLASS(TDragObject)
TDragObject::TDragObject() = default;
TDragObject::~TDragObject() = default;

// ---- TControl ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TControl, [](TClassBuilder<TControl>& c) {
  c.Property("Left", &TControl::Left, &TControl::SetLeft);
  c.Property("Top", &TControl::Top, &TControl::SetTop);
  c.Property("Width", &TControl::Width, &TControl::SetWidth);
  c.Property("Height", &TControl::Height, &TControl::SetHeight);
  // The extra type info lets the integer be converted to and from its cr name.
  c.Property("Cursor", &TControl::Cursor, &TControl::SetCursor, TypeInfoCursor());
  c.Property("Hint", &TControl::Hint, &TControl::SetHint);
})

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(new TFont()) {
  // Hooks edits made directly on the font object, so changing one of its attributes reaches the
  // control just as assigning a whole font does.
  font_->OnChange = TNotifyEvent::Of<&TControl::FontChanged>(this);
}

TControl::~TControl() {
  // Applies to controls without a window. A windowed one has already left its parent in
  // ~TWinControl, because here the object is no longer a TWinControl and RemoveControl would
  // search the wrong list.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (parent_ == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The old parent has to let go first: InsertControl overwrites parent_ but does not clean up the
  // lists of a former parent.
  if (parent_) parent_->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

// All four fields are stored before any message goes out, so handlers see the final geometry. The
// early return for unchanged bounds also ends the chain of layout calls once a control already
// sits where its parent wants it.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  bool sized = AWidth != width_ || AHeight != height_;
  bool moved = ALeft != left_ || ATop != top_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  Invalidate();
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    if (moved) w->Perform(WM_MOVE, 0, MakeLParam(left_, top_));
    // Carries the client size, not the outer size. The WM_SIZE handler lays out the children and
    // then calls Resize, so Resize is called directly just for controls without a window.
    if (sized) w->Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
  } else if (sized && !IsLoading()) {
    Resize();
  }
  // When the parent is itself placing this control, its alignment is blocked and the request is
  // merely noted there.
  RequestAlign();
}

TRect TControl::ClientRect() const { return Rect(0, 0, width_, height_); }

// The difference between outer and client width is the frame, which stays the same. With a width
// of 104, a client width of 100 and v = 200, the new width is 104 - 100 + 200 = 204.
void TControl::SetClientWidth(int v) { SetWidth(width_ - ClientWidth() + v); }
void TControl::SetClientHeight(int v) { SetHeight(height_ - ClientHeight() + v); }

// Adds up positions along the parent chain. A root at (100, 50) holding a child at (10, 20) gives
// the child the origin (110, 70).
TPoint TControl::ClientOrigin() const {
  if (!parent_) return Point(left_, top_);
  TPoint p = parent_->ClientOrigin();
  return Point(p.X + left_, p.Y + top_);
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return Point(p.X + o.X, p.Y + o.Y);
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return Point(p.X - o.X, p.Y - o.Y);
}

void TControl::SetAlign(TAlign v) {
  if (align_ == v) return;
  align_ = v;
  RequestAlign();
}

// Passes this control along so that the parent puts it first in its alignment group, which settles
// ties with siblings. The rectangle merely fills the parameter; AlignControls works out its own.
void TControl::RequestAlign() {
  if (!parent_) return;
  TRect unused;
  parent_->AlignControls(this, unused);
}

void TControl::SetVisible(bool v) {
  if (visible_ == v) return;
  // Called while visible_ still holds the old value, so if it throws, the control stays as it was.
  VisibleChanging();
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v ? 1 : 0);
  RequestAlign();
}

// Needs the whole chain of parents to be showing. By this rule a control without a parent is not
// showing, so a true answer has to originate in an ancestor with its own version.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED);
}

// Takes the disabled state of parents into account, while enabled_ itself is left alone when a
// parent is disabled.
bool TControl::EnabledInTree() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void TControl::SetTextValue(const AnsiString& v) {
  if (text_ == v) return;
  text_ = v;
  Perform(CM_TEXTCHANGED);
}

void TControl::TextChanged() { Invalidate(); }

void TControl::SetName(const AnsiString& NewName) {
  // The caption follows the name just as long as the two are equal. With name and caption both
  // "Button1", renaming to "OkButton" changes both; a caption of "Save" stays. The test must come
  // before the inherited SetName, which replaces the name it compares with. Nothing follows while
  // this control, or an owner that is a control, is loading.
  bool changeText = controlStyle_.Contains(csSetCaption) && !IsLoading() && Name() == GetText() &&
                    (!Owner() || !dynamic_cast<TControl*>(Owner()) || !Owner()->HasState(csLoading));
  TComponent::SetName(NewName);
  if (changeText) SetTextValue(NewName);
}

// A change that did not come from the parent makes the font the control's own and ends
// parentFont_. The fontFromParent_ flag tells the two cases apart.
void TControl::FontChanged(TObject*) {
  if (!fontFromParent_) parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

// Raises fontFromParent_ around the assignment so that the resulting change notice does not clear
// parentFont_. The flag is lowered on the error path too; if it stayed up, later edits by the user
// of the control would not detach it from the parent.
void TControl::SetFontFromParent(const TFont* f) {
  fontFromParent_ = true;
  try {
    font_->Assign(const_cast<TFont*>(f));
  } catch (...) {
    fontFromParent_ = false;
    throw;
  }
  fontFromParent_ = false;
}

void TControl::SetParentFont(bool v) {
  if (parentFont_ == v) return;
  parentFont_ = v;
  // Turning the flag on fetches the parent's font at once. Turning it off keeps the current font,
  // since ParentFontChanged then does nothing.
  if (parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::ParentFontChanged() {
  if (parentFont_ && parent_) SetFontFromParent(parent_->Font());
}

void TControl::SetColor(TColor v) {
  // Setting the present color again still has an effect while the control follows its parent: it
  // detaches it. In that case no message goes out, because nothing looks different.
  if (color_ == v && !parentColor_) return;
  bool changed = color_ != v;
  color_ = v;
  parentColor_ = false;
  if (changed) Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  if (parentColor_ == v) return;
  parentColor_ = v;
  if (parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::ParentColorChanged() {
  if (parentColor_ && parent_ && color_ != parent_->color_) {
    // Written directly, because SetColor would clear parentColor_ and the control would stop
    // following its parent. The message then carries the change to this control's own children; a
    // child that does not follow, or already has the color, ends the chain there.
    color_ = parent_->color_;
    Perform(CM_COLORCHANGED);
  }
}

void TControl::SetShowHint(bool v) {
  if (showHint_ == v && !parentShowHint_) return;
  showHint_ = v;
  parentShowHint_ = false;
  // Performed even if just the parent flag was dropped; children that already have the same value
  // ignore it.
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
  if (parentShowHint_ == v) return;
  parentShowHint_ = v;
  if (parent_) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::ParentShowHintChanged() {
  if (parentShowHint_ && parent_ && showHint_ != parent_->showHint_) {
    // Stored without SetShowHint for the same reason as the color: the setter would end the link
    // to the parent.
    showHint_ = parent_->showHint_;
    Perform(CM_SHOWHINTCHANGED);
  }
}

void TControl::SetCursor(TCursor v) {
  if (cursor_ == v) return;
  cursor_ = v;
  Perform(CM_CURSORCHANGED);
}

// The control does not own the menu. It asks to be told when the menu is freed, so that
// Notification can clear the pointer, and withdraws that request from the menu it gives up.
void TControl::SetPopupMenu(TPopupMenu* v) {
  if (popupMenu_ == v) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = v;
  if (v) v->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == popupMenu_) popupMenu_ = nullptr;
}

// A value that is not a windowed control, null included, leaves the present parent in place.
void TControl::SetParentComponent(TComponent* Value) {
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::Loaded() {
  TComponent::Loaded();
  if (parent_) {
    // Values that follow the parent take it now that the parent is final.
    ParentFontChanged();
    ParentColorChanged();
    ParentShowHintChanged();
  }
}

// Runs the message through WndProc at once and returns its Result, so the handlers have finished
// when the caller goes on.
std::intptr_t TControl::Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  WndProc(m);
  return m.Result;
}

// Carries the object both as a number in LParam and as a typed pointer in Object. The typed one
// allows a receiver to check it with dynamic_cast, as TCustomControl does with the canvas of
// WM_PAINT.
std::intptr_t TControl::PerformWith(unsigned Msg, std::intptr_t WParam, TObject* Object) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(Object));
  m.Object = Object;
  WndProc(m);
  return m.Result;
}

void TControl::HandleMouseDown(TMessage& m, TMouseButton button, bool dbl) {
  TShiftState shift = MouseKeysToShiftState(m.WParam);
  if (button == mbLeft) {
    if (dbl) {
      if (controlStyle_.Contains(csClickEvents)) DblClick();
    } else if (controlStyle_.Contains(csClickEvents)) {
      // Arms the click that HandleMouseUp completes. The second press of a double click does not
      // arm it, so press, release, press, release gives Click, DblClick and no second Click.
      controlState_.Include(csClicked);
    }
  }
  // The key bits in WParam cannot express a double click, so the item is added here for the
  // MouseDown handler.
  if (dbl) shift.Include(ssDouble);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseDown(button, shift, LParamX(m.LParam), LParamY(m.LParam));
}

void TControl::HandleMouseUp(TMessage& m, TMouseButton button) {
  int x = LParamX(m.LParam);
  int y = LParamY(m.LParam);
  if (button == mbLeft && controlState_.Contains(csClicked)) {
    // Cleared before Click runs and whether or not the pointer is still inside. Releasing outside
    // therefore cancels the click, and a handler that sends another release does not click twice.
    controlState_.Exclude(csClicked);
    if (PtInRect(ClientRect(), Point(x, y))) Click();
  }
  if (!controlStyle_.Contains(csNoStdEvents)) MouseUp(button, MouseKeysToShiftState(m.WParam), x, y);
}

void TControl::WndProc(TMessage& Message) {
  // The mapping below works on a copy, so an override that looks at Message.Msg after this call
  // still finds the double click message.
  unsigned msg = Message.Msg;
  // Without double clicks a second press is a press.
  if (!controlStyle_.Contains(csDoubleClicks)) {
    if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
    if (msg == WM_RBUTTONDBLCLK) msg = WM_RBUTTONDOWN;
    if (msg == WM_MBUTTONDBLCLK) msg = WM_MBUTTONDOWN;
  }
  switch (msg) {
    case WM_LBUTTONDOWN: HandleMouseDown(Message, mbLeft, false); break;
    case WM_LBUTTONDBLCLK: HandleMouseDown(Message, mbLeft, true); break;
    case WM_RBUTTONDOWN: HandleMouseDown(Message, mbRight, false); break;
    case WM_RBUTTONDBLCLK: HandleMouseDown(Message, mbRight, true); break;
    case WM_MBUTTONDOWN: HandleMouseDown(Message, mbMiddle, false); break;
    case WM_MBUTTONDBLCLK: HandleMouseDown(Message, mbMiddle, true); break;
    case WM_LBUTTONUP: HandleMouseUp(Message, mbLeft); break;
    case WM_RBUTTONUP: {
      HandleMouseUp(Message, mbRight);
      // The context menu: the control's own popup menu or the nearest
      // parent's.
      TPoint screen = ClientToScreen(Point(LParamX(Message.LParam), LParamY(Message.LParam)));
      bool handled = false;
      OnContextPopup(this, Point(LParamX(Message.LParam), LParamY(Message.LParam)), handled);
      // A handler that sets handled suppresses the menus of the parents as well as the control's
      // own.
      if (handled) break;
      for (TControl* c = this; c; c = c->parent_) {
        // A menu with AutoPopup off does not end the search; the next parent up may still supply
        // one.
        if (c->popupMenu_ && c->popupMenu_->AutoPopup()) {
          // The popup component is the control under the pointer, not the one holding the menu, so
          // a menu shared through a parent can tell where it was opened.
          c->popupMenu_->SetPopupComponent(this);
          c->popupMenu_->Popup(screen.X, screen.Y);
          break;
        }
      }
      break;
    }
    case WM_MBUTTONUP: HandleMouseUp(Message, mbMiddle); break;
    case WM_MOUSEMOVE:
      if (!controlStyle_.Contains(csNoStdEvents))
        MouseMove(MouseKeysToShiftState(Message.WParam), LParamX(Message.LParam), LParamY(Message.LParam));
      break;
    case CM_TEXTCHANGED: TextChanged(); break;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case CM_PARENTFONTCHANGED: ParentFontChanged(); break;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); break;
    case CM_PARENTSHOWHINTCHANGED: ParentShowHintChanged(); break;
    default: break;
  }
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseDown(this, Button, Shift, X, Y); }
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseUp(this, Button, Shift, X, Y); }
void TControl::MouseMove(TShiftState Shift, int X, int Y) { OnMouseMove(this, Shift, X, Y); }
void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::Resize() { OnResize(this); }

// Draws nothing itself: the request goes to the application's observer, and without one it has no
// effect.
void TControl::Invalidate() {
  if (TModelObserver* o = Application()->Observer()) o->ControlInvalidated(this);
}

void TControl::Update() {
  if (TModelObserver* o = Application()->Observer()) o->ControlPaintNow(this);
}

// The end of a list is the top of the stacking order, as ControlAtPos searches from the back.
// Windowed and graphic controls have separate lists, so a graphic control does not rise above a
// windowed sibling. The tab list is left alone.
void TControl::BringToFront() {
  if (!parent_) return;
  auto* w = dynamic_cast<TWinControl*>(this);
  if (w) {
    auto& list = parent_->winControls_;
    std::erase(list, w);
    list.push_back(w);
  } else {
    auto& list = parent_->graphicControls_;
    std::erase(list, this);
    list.push_back(this);
  }
  RequestAlign();
  Invalidate();
}

// Moves the control to the bottom of its own list, so a windowed control still lies above its
// graphic siblings. Indexes used with Controls shift accordingly.
void TControl::SendToBack() {
  if (!parent_) return;
  auto* w = dynamic_cast<TWinControl*>(this);
  if (w) {
    auto& list = parent_->winControls_;
    std::erase(list, w);
    list.insert(list.begin(), w);
  } else {
    auto& list = parent_->graphicControls_;
    std::erase(list, this);
    list.insert(list.begin(), this);
  }
  RequestAlign();
  Invalidate();
}

TCustomForm* TControl::ParentForm() const { return GetParentForm(this); }

// Climbs to the outermost control and returns it if it is a form, so a form placed inside another
// one yields the outer form. The result is null for a null control or a root that is not a form,
// and callers must check for that.
TCustomForm* GetParentForm(const TControl* Control) {
  if (!Control) return nullptr;
  const TControl* c = Control;
  while (c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// ---- TWinControl ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TWinControl)

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Has to come first: the form is found by climbing the parent chain, which is cut further down.
  if (Parent()) RemoveFocus(true);
  // A parent frees its children, whoever owns them.
  while (!graphicControls_.empty() || !winControls_.empty()) {
    TControl* c = !winControls_.empty() ? static_cast<TControl*>(winControls_.back()) : graphicControls_.back();
    // Taking the child out before freeing it makes its destructor find no parent, and it shortens
    // the list so that the loop ends.
    RemoveControl(c);
    c->Free();
  }
  // Leave the parent while still a windowed control.
  if (Parent()) Parent()->RemoveControl(this);
  // From here on messages sent to the old handle find no control.
  if (handle_) Windows().erase(handle_);
}

int TWinControl::ControlCount() const { return static_cast<int>(graphicControls_.size() + winControls_.size()); }

// Graphic controls come first in the numbering, then windowed ones. With two graphic and three
// windowed children, index 2 is winControls_[0]. An index outside the range throws.
TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  auto i = static_cast<size_t>(index);
  if (i < graphicControls_.size()) return graphicControls_[i];
  return winControls_[i - graphicControls_.size()];
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->parent_ == this) return;
  // Set before the messages below, because their handlers read the new parent's values through it.
  AControl->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    winControls_.push_back(w);
    tabList_.push_back(w);
  } else {
    graphicControls_.push_back(AControl);
  }
  // Lets a control that still follows its parent take over the new parent's settings at once; the
  // handlers skip values it has set for itself.
  AControl->Perform(CM_PARENTCOLORCHANGED);
  AControl->Perform(CM_PARENTFONTCHANGED);
  AControl->Perform(CM_PARENTSHOWHINTCHANGED);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    w->Perform(CM_PARENTCTL3DCHANGED);
    // If the parent already has a window and the child is showing, the child gets its window now.
    // Otherwise it is created later, on becoming visible or when Handle is first asked for.
    if (HandleAllocated() && w->Showing()) w->HandleNeeded();
  }
  if (AControl->align_ != alNone) Realign();
  PerformWith(CM_CONTROLLISTCHANGE, 1, AControl);
  Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->parent_ != this) return;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // Done while the control is still linked to its parent, since the form holding the focus is
    // reached through that link.
    w->RemoveFocus(true);
    std::erase(winControls_, w);
    std::erase(tabList_, w);
  } else {
    std::erase(graphicControls_, AControl);
  }
  AControl->parent_ = nullptr;
  // With the child already out of the lists, the remaining aligned siblings take over its room. A
  // parent being destroyed skips this work.
  if (AControl->align_ != alNone && !HasState(csDestroying)) Realign();
  PerformWith(CM_CONTROLLISTCHANGE, 0, AControl);
  Invalidate();
}

// Climbs from Control upward, so a control counts as containing itself, and null is contained
// nowhere.
bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Takes p in this control's client coordinates and looks at direct children. Both lists are
// searched from the top down, windowed controls first, so the frontmost match wins. A disabled
// child is passed over unless AllowDisabled is set, and one lying beneath it can then be found.
TControl* TWinControl::ControlAtPos(TPoint p, bool AllowDisabled) const {
  auto hit = [&](TControl* c) {
    return c->Visible() && (AllowDisabled || c->Enabled()) && PtInRect(c->BoundsRect(), p);
  };
  for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
    if (hit(*it)) return *it;
  for (auto it = graphicControls_.rbegin(); it != graphicControls_.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

void TWinControl::AdjustClientRect(TRect&) const {}

void TWinControl::EnableAlign() {
  // Counts nested blocks without going below zero. The layout held back meanwhile is made up for
  // once the count reaches zero, and just when a request actually came in.
  if (alignDisabled_ > 0) --alignDisabled_;
  if (alignDisabled_ == 0 && alignPending_) Realign();
}

void TWinControl::Realign() {
  TRect r;
  AlignControls(nullptr, r);
}

// Hands out the client area in a fixed order: top, bottom, left, right, then client, with earlier
// groups cutting the rectangle for later ones. In a 200 x 100 area, a top control 20 high gets 200
// x 20; a left one 50 wide then gets 50 x 80 at (50 - 50, 20), and a client one gets the remaining
// 150 x 80 at (50, 20).
void TWinControl::AlignControls(TControl* AControl, TRect&) {
  if (alignDisabled_ > 0 || IsLoading() || HasState(csDestroying)) {
    // Remembers the request instead of dropping it, so EnableAlign can carry it out later.
    alignPending_ = true;
    return;
  }
  alignPending_ = false;
  TRect rect = ClientRect();
  AdjustClientRect(rect);
  ++alignDisabled_;  // nested requests from the SetBounds below are ours
  // Orders a group from its edge inward by present position, which is how moving a control changes
  // its place. With top controls at 0 and 20, one moved to 10 lands between them. On equal
  // positions, top and left keep the earlier entry in front, while bottom and right put the
  // newcomer in front.
  auto insertBefore = [](TControl* c1, TControl* c2, TAlign a) {
    switch (a) {
      case alTop: return c1->Top() < c2->Top();
      case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
      case alLeft: return c1->Left() < c2->Left();
      case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
      default: return false;
    }
  };
  try {
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
      std::vector<TControl*> list;
      // The control that caused the layout enters first and the siblings are sorted around it. If
      // it is hidden it stays out of the list, and the loop below skips it too.
      if (AControl && AControl->Visible() && AControl->Align() == a) list.push_back(AControl);
      for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c == AControl || c->Align() != a || !c->Visible()) continue;
        size_t j = 0;
        while (j < list.size() && !insertBefore(c, list[j], a)) ++j;
        list.insert(list.begin() + static_cast<long>(j), c);
      }
      for (TControl* c : list) {
        int w = rect.Width();
        int h = rect.Height();
        switch (a) {
          case alTop:
            c->SetBounds(rect.Left, rect.Top, w, c->Height());
            // The height is read again after SetBounds, so a control that settles on another
            // height uses up the room it really takes.
            rect.Top += c->Height();
            break;
          case alBottom:
            c->SetBounds(rect.Left, rect.Bottom - c->Height(), w, c->Height());
            rect.Bottom -= c->Height();
            break;
          case alLeft:
            c->SetBounds(rect.Left, rect.Top, c->Width(), h);
            rect.Left += c->Width();
            break;
          case alRight:
            c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), h);
            rect.Right -= c->Width();
            break;
          // Does not reduce the rectangle, so several client controls receive the same area and
          // lie on top of one another.
          case alClient: c->SetBounds(rect.Left, rect.Top, w, h); break;
          default: break;
        }
      }
    }
  } catch (...) {
    // Must be undone on an error as well, or this parent would stop aligning its children for
    // good.
    --alignDisabled_;
    throw;
  }
  --alignDisabled_;
  // SetBounds on the children has raised requests during the pass, which set this flag. They are
  // answered by the layout just done.
  alignPending_ = false;
}

// The position is looked up in the parent's tab list and not stored, so it shifts when siblings
// come or go. It is -1 without a parent.
int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (IsLoading()) {
    // While loading, siblings may not have been added yet, so the wish is kept until the parent's
    // FixupTabList applies it.
    loadedTabOrder_ = v;
    return;
  }
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  int count = static_cast<int>(list.size());
  int cur = TabOrder();
  if (cur < 0) return;
  // A position outside the list means the last place.
  if (v < 0 || v >= count) v = count - 1;
  if (v == cur) return;
  list.erase(list.begin() + cur);
  // v is the final index, counted after the removal. Moving A to 2 in A, B, C, D first leaves B,
  // C, D and then gives B, C, A, D.
  list.insert(list.begin() + v, this);
}

// Puts the children into the tab positions they asked for while loading. Positions out of range
// are ignored, and if two children ask for the same one, the later in winControls_ gets it.
void TWinControl::FixupTabList() {
  size_t count = winControls_.size();
  std::vector<TWinControl*> slots(count, nullptr);
  for (TWinControl* w : winControls_) {
    int j = w->loadedTabOrder_;
    if (j >= 0 && static_cast<size_t>(j) < count) slots[static_cast<size_t>(j)] = w;
  }
  // Going upward keeps the places already filled, since inserting at i moves nothing before i.
  // With A wanting 2, B 0 and C 1, the list A, B, C becomes B, A, C, then B, C, A.
  for (size_t i = 0; i < count; ++i) {
    TWinControl* w = slots[i];
    if (!w) continue;
    std::erase(tabList_, w);
    tabList_.insert(tabList_.begin() + static_cast<long>(std::min(i, tabList_.size())), w);
  }
  // Clears the stored wishes so that a later call does not undo tab order changes made in the
  // meantime.
  for (TWinControl* w : winControls_) w->loadedTabOrder_ = -1;
}

void TWinControl::SetTabStop(bool v) {
  if (tabStop_ == v) return;
  tabStop_ = v;
  Perform(CM_TABSTOPCHANGED);
}

// Appends depth first: a control comes directly before its own children. The caller's list is not
// emptied beforehand.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* w : tabList_) {
    list.push_back(w);
    w->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int count = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), CurControl);
  // If CurControl is not in the list, the start is chosen so that the first step wraps around:
  // going forward from the last index reaches 0, going back from 0 reaches the last.
  int start = it == list.end() ? (GoForward ? count - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  // The start is tested last, so the search can return CurControl itself when nothing else
  // qualifies. With three entries and a start of 2, going forward tests 0, 1, 2.
  do {
    if (GoForward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // A search by tab stop covers the whole subtree. Without that check it stays among the direct
  // children.
  TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
  if (next) next->SetFocus();
}

bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  // Stops before the form, whose own visibility and enabled state are not considered; for the form
  // itself the answer is true. The loop cannot run past the root, because the form is the root of
  // this chain.
  for (const TControl* c = this; c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const {
  TCustomForm* form = GetParentForm(this);
  // Being the form's focused control is not enough: the form must be active too.
  return form && form->Active() && form->FocusedControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  form->FocusControl(this);
}

void TWinControl::RemoveFocus(bool Removing) {
  // Without a form there is no focus to give up, so this does nothing.
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, Removing);
}

void TWinControl::SetCtl3D(bool v) {
  if (ctl3D_ == v && !parentCtl3D_) return;
  bool changed = ctl3D_ != v;
  ctl3D_ = v;
  parentCtl3D_ = false;
  if (changed) Perform(CM_CTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool v) {
  if (parentCtl3D_ == v) return;
  parentCtl3D_ = v;
  if (Parent()) Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::ParentCtl3DChanged() {
  // Works as with the color: the field is set directly so that parentCtl3D_ survives.
  if (parentCtl3D_ && Parent() && ctl3D_ != Parent()->ctl3D_) {
    ctl3D_ = Parent()->ctl3D_;
    Perform(CM_CTL3DCHANGED);
  }
}

HWND TWinControl::Handle() {
  // The window is made when first needed, so merely asking for the handle can create it.
  if (!handle_) CreateWnd();
  return handle_;
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams();
  Params.Caption = GetText();
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (Visible()) Params.Style |= WS_VISIBLE;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  if (tabStop_) Params.Style |= WS_TABSTOP;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  // Asking for the parent's handle creates the parent's window if necessary, and so on up the
  // chain, so parents get their handles before their children.
  Params.WndParent = Parent() ? Parent()->Handle() : 0;
  Params.WinClassName = ClassName();
  if (ControlStyle().Contains(csDoubleClicks)) Params.WindowClassStyle |= CS_DBLCLKS;
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  params_ = p;
  // On a repeated call just params_ is renewed. The handle stays the same, so handles kept
  // elsewhere remain valid after RecreateWnd.
  if (!handle_) {
    handle_ = nextHandle++;
    Windows()[handle_] = this;
  }
}

void TWinControl::RecreateWnd() {
  // Without a window there is nothing to renew; CreateParams will read the current properties when
  // one is made.
  if (!handle_) return;
  CreateWnd();
  Perform(CM_RECREATEWND);
  Invalidate();
}

void TWinControl::Broadcast(TMessage& Message) {
  for (int i = 0; i < ControlCount(); ++i) {
    Controls(i)->WndProc(Message);
    // A nonzero Result means that a child has dealt with the message, and the remaining children
    // do not see it.
    if (Message.Result != 0) return;
  }
}

bool TWinControl::Showing() const { return TControl::Showing(); }

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWinControl::SetParent(TWinControl* AParent) { TControl::SetParent(AParent); }

void TWinControl::Loaded() {
  TControl::Loaded();
  // Applies the tab positions stored during loading; the children must be in place by now.
  FixupTabList();
  Perform(CM_PARENTCTL3DCHANGED);
  Realign();
}

void TWinControl::Invalidate() { TControl::Invalidate(); }

void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }
void TWinControl::KeyDown(Word& Key, TShiftState Shift) { OnKeyDown(this, Key, Shift); }
void TWinControl::KeyUp(Word& Key, TShiftState Shift) { OnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(char& Key) { OnKeyPress(this, Key); }
void TWinControl::DefaultKeyDown(Word, TShiftState) {}
void TWinControl::DefaultChar(char) {}

// Returns true when the key has been used up. A form with KeyPreview gets it first, and the test
// against this keeps the form from calling itself. A handler uses up a key by setting it to 0.
bool TWinControl::DoKeyDown(TMessage& Message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyDown(Message)) return true;
  if (!ControlStyle().Contains(csNoStdEvents)) {
    Word key = static_cast<Word>(Message.WParam);
    KeyDown(key, KeyDataToShiftState(Message.LParam));
    // Written back so that a replaced key carries on: what the form's handler puts in is what the
    // control and DefaultKeyDown see.
    Message.WParam = key;
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyUp(Message)) return true;
  if (!ControlStyle().Contains(csNoStdEvents)) {
    Word key = static_cast<Word>(Message.WParam);
    KeyUp(key, KeyDataToShiftState(Message.LParam));
    Message.WParam = key;
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && static_cast<TWinControl*>(form)->DoKeyPress(Message))
    return true;
  if (!ControlStyle().Contains(csNoStdEvents)) {
    char ch = static_cast<char>(Message.WParam);
    KeyPress(ch);
    // Goes through unsigned char so that a character above 127 stays positive: 0xE9 is passed on
    // as 233, not as -23 where char is signed.
    Message.WParam = static_cast<unsigned char>(ch);
    if (ch == 0) return true;
  }
  return false;
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      // A control that takes the focus when pressed swallows the press when
      // the focus stays elsewhere.
      if (TakesFocusOnPress() && !Focused()) {
        Application()->Dispatch([this] {
          if (CanFocus()) SetFocus();
        });
        // Returning here also keeps the press from arming a click, so the later release does not
        // cause one.
        if (!Focused()) return;
      }
      break;
    case WM_SIZE:
      // The children are laid out before Resize, so an OnResize handler finds them in their new
      // places.
      Realign();
      if (!IsLoading()) Resize();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The window shows whether it has the focus (focus frame, caret,
      // selection), so it is drawn anew either way.
      Invalidate();
      break;
    case WM_GETDLGCODE: Message.Result = static_cast<std::intptr_t>(DialogCode()); return;
    case WM_COMMAND:
      // A child's notification goes back to the child as CN_COMMAND.
      if (Message.LParam != 0) {
        // The test against this prevents a control from handing its own notification back to
        // itself.
        if (TWinControl* child = FindControl(static_cast<HWND>(Message.LParam)); child && child != this) {
          Message.Result = child->Perform(CN_COMMAND, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
    case CN_KEYDOWN: {
      // Result 1 tells the sender that the form has used the key, and 0 that it should go on as
      // ordinary input. It is set in advance so that the return after CM_DIALOGKEY leaves 1
      // standing.
      Message.Result = 1;
      Word key = static_cast<Word>(Message.WParam);
      unsigned mask = 0;
      switch (key) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
      }
      // The form is asked just for navigation keys that the control does not claim. Tab goes to
      // the form unless the dialog code contains DLGC_WANTTAB; a letter has mask 0 and skips the
      // form.
      if (mask != 0 && (Perform(WM_GETDLGCODE) & static_cast<std::intptr_t>(mask)) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGKEY, key, Message.LParam) != 0) return;
      }
      Message.Result = 0;
      return;
    }
    case CN_CHAR: {
      Message.Result = 1;
      // A control that wants characters keeps them; otherwise the form may first use one, for
      // instance as an accelerator.
      if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) return;
      }
      Message.Result = 0;
      return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // DefaultKeyDown is skipped for a key that a handler has used up.
      if (!DoKeyDown(Message)) DefaultKeyDown(static_cast<Word>(Message.WParam), KeyDataToShiftState(Message.LParam));
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP: DoKeyUp(Message); return;
    case WM_CHAR:
      if (!DoKeyPress(Message)) DefaultChar(static_cast<char>(Message.WParam));
      return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case CM_DIALOGKEY:
    // The form receives these first and passes them down its tree until a control answers with a
    // nonzero Result.
    case CM_DIALOGCHAR: Broadcast(Message); return;
    case CM_FOCUSCHANGED:
      // Every control hears where the focus went (buttons track the
      // default one).
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->WndProc(Message);
      return;
    case CM_FONTCHANGED: {
      TControl::WndProc(Message);
      // A fresh message tells the children that their parent changed. Those that follow then raise
      // their own CM_FONTCHANGED, which takes the change down level by level.
      TMessage m;
      m.Msg = CM_PARENTFONTCHANGED;
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->WndProc(m);
      return;
    }
    case CM_COLORCHANGED: {
      TControl::WndProc(Message);
      TMessage m;
      m.Msg = CM_PARENTCOLORCHANGED;
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->WndProc(m);
      return;
    }
    case CM_SHOWHINTCHANGED: {
      TMessage m;
      m.Msg = CM_PARENTSHOWHINTCHANGED;
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->WndProc(m);
      return;
    }
    case CM_CTL3DCHANGED: {
      Invalidate();
      TMessage m;
      m.Msg = CM_PARENTCTL3DCHANGED;
      // The 3D setting exists on windowed controls, so graphic children are left out.
      for (TWinControl* w : winControls_) w->WndProc(m);
      return;
    }
    case CM_PARENTCTL3DCHANGED: ParentCtl3DChanged(); return;
    case CM_ENABLEDCHANGED:
      // A disabled control must not keep the focus. Passing false marks that it stays in the tree,
      // unlike a removal.
      if (!Enabled() && Parent()) RemoveFocus(false);
      if (handle_) {
        // Keeps the stored window style in step without creating the window anew.
        params_.Style = Enabled() ? (params_.Style & ~WS_DISABLED) : (params_.Style | WS_DISABLED);
        Perform(WM_ENABLE, Enabled() ? 1 : 0);
      }
      break;
    case CM_VISIBLECHANGED:
      if (!Visible() && Parent()) RemoveFocus(false);
      // Creates the window that InsertControl did not make while the control was hidden.
      if (Visible() && Showing()) HandleNeeded();
      TControl::WndProc(Message);
      // What lies below shows or hides with this control.
      NotifyShowingChanged();
      return;
    case CM_SHOWINGCHANGED: NotifyShowingChanged(); return;
    default: break;
  }
  TControl::WndProc(Message);
}

void TWinControl::NotifyShowingChanged() {
  TMessage m;
  m.Msg = CM_SHOWINGCHANGED;
  // A handler may reshape the tree: walk a copy.
  const std::vector<TWinControl*> children = winControls_;
  for (TWinControl* w : children)
    if (std::find(winControls_.begin(), winControls_.end(), w) != winControls_.end()) w->WndProc(m);
}

// ---- TGraphicControl, TCustomControl ---------------------------------------------

KQ_IMPLEMENT_CLASS(TGraphicControl)

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), ownCanvas_(new TRecordingCanvas()), canvas_(ownCanvas_.get()) {
  canvas_->SetFont(Font());
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::PaintTo(TCanvas& target) {
  target.SetFont(Font());
  // Paint draws through canvas_, so redirecting that pointer for the length of this scope sends
  // the same drawing code to the target.
  const CanvasSwap swap(canvas_, target);
  Paint();
}

void TGraphicControl::WndProc(TMessage& Message) {
  TControl::WndProc(Message);
  // Updates the control's own canvas and not canvas_, which may point at a borrowed one during
  // PaintTo.
  if (Message.Msg == CM_FONTCHANGED) ownCanvas_->SetFont(Font());
}

KQ_IMPLEMENT_CLASS(TCustomControl)

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), ownCanvas_(new TRecordingCanvas()), canvas_(ownCanvas_.get()) {
  canvas_->SetFont(Font());
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintTo(TCanvas& target) {
  target.SetFont(Font());
  const CanvasSwap swap(canvas_, target);
  Paint();
}

void TCustomControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    // The painter's canvas when the message brings one, else our own.
    if (auto* target = dynamic_cast<TCanvas*>(Message.Object))
      PaintTo(*target);
    else
      Paint();
    // Painting is finished here; the base class does not get to see WM_PAINT.
    return;
  }
  // The base class goes first, so children and repaint requests are served before the own canvas
  // takes the font.
  TWinControl::WndProc(Message);
  if (Message.Msg == CM_FONTCHANGED) ownCanvas_->SetFont(Font());
}

// ---- windows ---------------------------------------------------------------------

TWinControl* FindControl(HWND handle) {
  auto& t = Windows();
  auto it = t.find(handle);
  // Null stands for a handle without a live control, which callers have to expect.
  return it == t.end() ? nullptr : it->second;
}

// Delivers at once and returns the handler's result. An unknown handle gives 0, which cannot be
// told apart from a handler that answers 0.
std::intptr_t SendMessage(HWND handle, unsigned Msg, std::intptr_t WParam, std::intptr_t LParam) {
  TWinControl* c = FindControl(handle);
  return c ? c->Perform(Msg, WParam, LParam) : 0;
}

bool PostMessage(HWND handle, unsigned Msg, std::intptr_t WParam, std::intptr_t LParam) {
  // Checks that the target exists at the time of posting; true means queued, not handled.
  if (!FindControl(handle)) return false;
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  // The queue receives the handle, not a pointer to the control, so a waiting message holds no
  // reference to an object that may be freed.
  Application()->Post(handle, m);
  return true;
}

} // namespace kq
