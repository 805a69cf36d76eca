/*
 * Wraps the platform's radio button window while keeping the checked state itself, in checked_. A
 * click arrives as CN_COMMAND, passes through ButtonNotified to SetChecked, and from there
 * unchecks the siblings and fires the click. Painting lets the window draw first and then covers
 * its caption with one drawn here. The window may be created anew at any time, so CreateWnd hands
 * checked_ to it again.
 */
#include "controls/KqRadioButton.h"

#include "platform/vcl/Paint.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TKqRadioButton, [](TClassBuilder<TKqRadioButton>& c) {
  c.Property("Alignment", &TKqRadioButton::Alignment, &TKqRadioButton::SetAlignment, TypeInfoLeftRight());
  c.Property("Anchors", &TKqRadioButton::Anchors, &TKqRadioButton::SetAnchors);
  c.Property("BiDiMode", &TKqRadioButton::BiDiMode, &TKqRadioButton::SetBiDiMode);
  PublishStandard(c, {"Caption"});
  c.Property("Checked", &TKqRadioButton::Checked, &TKqRadioButton::SetChecked);
  PublishStandard(c, {"Color"});
  c.Property("Constraints", &TKqRadioButton::Constraints, &TKqRadioButton::SetConstraints);
  PublishStandard(c, {"Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("ParentBiDiMode", &TKqRadioButton::ParentBiDiMode, &TKqRadioButton::SetParentBiDiMode);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                      "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop",
                      "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
                      "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
})

TKqRadioButton::TKqRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(Left(), Top(), 113, 17);
  SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
  // An unchecked button is no tab stop; SetChecked moves the stop along with the check.
  SetTabStop(false);
}

TKqRadioButton::~TKqRadioButton() = default;

int TKqRadioButton::CaptionOffset(int fontSize) {
  // A size of zero or less gets the same offset as one above 80. Otherwise the first limit not
  // below the size decides: 12 gives 19.
  if (fontSize <= 0) return 44;
  if (fontSize <= 8) return 17;
  if (fontSize <= 15) return 19;
  if (fontSize <= 17) return 20;
  if (fontSize <= 23) return 21;
  if (fontSize <= 29) return 23;
  if (fontSize <= 35) return 25;
  if (fontSize <= 41) return 27;
  if (fontSize <= 43) return 29;
  if (fontSize <= 60) return 31;
  if (fontSize <= 80) return 39;
  return 44;
}

void TKqRadioButton::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  // The text side is a window style set in CreateParams, so the window has to be made again.
  RecreateWnd();
}

void TKqRadioButton::SetChecked(bool v) {
  // Ends the chain of calls when the state is already right, for instance when a click handler
  // checks the same button again.
  if (checked_ == v) return;
  checked_ = v;
  SetTabStop(v);
  // Without a window there is nothing to tell; CreateWnd sends the state later.
  if (HandleAllocated()) Perform(BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED);
  Invalidate();
  if (!v) return;
  if (TWinControl* p = Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i) {
      auto* sibling = dynamic_cast<TKqRadioButton*>(p->Controls(i));
      // The nested call returns at its "if (!v)" line, so siblings do not walk the parent in turn.
      if (sibling && sibling != this) sibling->SetChecked(false);
    }
  }
  // Runs last, so a click handler finds the siblings already unchecked.
  if (!ClicksDisabled()) Click();
}

void TKqRadioButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  Params.WinClassName = "BUTTON";
  // The low four bits hold the button type. BS_RADIOBUTTON does not check itself on a click, which
  // leaves the state to SetChecked.
  Params.Style = (Params.Style & ~0xFu) | BS_RADIOBUTTON;
  // The text stands left of the circle: left-justified in left-to-right
  // reading, right-justified in right-to-left reading.
  const bool leftText = UseRightToLeftReading() ? alignment_ == taRightJustify : alignment_ == taLeftJustify;
  if (leftText) Params.Style |= BS_LEFTTEXT;
}

void TKqRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  Perform(BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED);
}

void TKqRadioButton::ButtonNotified(unsigned Code) {
  if (Code == BN_CLICKED)
    SetChecked(true);
  else if (Code == BN_DOUBLECLICKED)
    DblClick();
}

void TKqRadioButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      // The notification code is in the high word of WParam.
      ButtonNotified(static_cast<unsigned>((Message.WParam >> 16) & 0xFFFF));
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        // A nonzero result reports the accelerator as handled and ends the search for its control.
        Message.Result = 1;
        return;
      }
      TWinControl::WndProc(Message);
      return;
    case CM_CTL3DCHANGED:
      TButtonControl::WndProc(Message);
      RecreateWnd();
      return;
    case CM_ENABLEDCHANGED:
      TButtonControl::WndProc(Message);
      Invalidate();
      return;
    case WM_PAINT:
      TButtonControl::WndProc(Message);
      // Painted after the inherited handling, so that this caption covers the window's own.
      if (TCanvas* canvas = PaintMessageCanvas(Message)) PaintCaption(*canvas);
      return;
    default: break;
  }
  TButtonControl::WndProc(Message);
}

void TKqRadioButton::PaintCaption(TCanvas& c) {
  TRect r = ClientRect();
  r.Left += CaptionOffset(Font()->Size());
  c.Brush()->SetColor(Color());
  c.Brush()->SetStyle(bsSolid);
  c.Pen()->SetColor(Color());
  c.SetFont(Font());
  // Wipes the old caption in the background colour from 4 pixels left of the offset: offset 17
  // clears from x 13 and leaves the circle beside it.
  c.Rectangle(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
  c.DrawText(Caption(), r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  // The wipe took the platform's focus frame with the caption: it goes
  // back around the caption drawn here.
  if (Focused()) {
    // DT_CALCRECT writes the measured size into the rectangle, so it works on a copy and r stays
    // whole.
    TRect text = r;
    c.DrawText(Caption(), text, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
    // Centres the frame as DT_VCENTER centred the text: 17 high with a text of 13 gives 2 pixels
    // above.
    const int top = r.Top + (r.Height() - text.Height()) / 2;
    c.DrawFocusRect(Rect(r.Left - 1, top - 1, r.Left + text.Width() + 1, top + text.Height() + 1));
  }
}

} // namespace kqr
