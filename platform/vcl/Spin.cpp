/*
 * An edit control for whole numbers, with an up and a down button drawn at its right edge. Value
 * parses the number from the edit's text, and SetValue writes it back after CheckValue has applied
 * the limits. Arrow keys and button presses both step through UpClick and DownClick, while typed
 * characters are filtered in KeyPress and typed numbers are limited only in DoExit.
 */
#include "platform/vcl/Spin.h"

#include "platform/base/DateTime.h"
#include "platform/vcl/CtlPaint.h"

namespace kq {

using namespace ctl_detail;

namespace {
constexpr int kButtonWidth = 15;
}

// Properties are published in alphabetical order, then events, which is why the standard ones come
// in several groups.
KQ_IMPLEMENT_CLASS(TSpinEdit, [](TClassBuilder<TSpinEdit>& c) {
  c.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect);
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragMode"});
  c.Property("EditorEnabled", &TSpinEdit::EditorEnabled, &TSpinEdit::SetEditorEnabled);
  PublishStandard(c, {"Enabled", "Font"});
  c.Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName);
  c.Property("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement);
  c.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength);
  c.Property("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue);
  c.Property("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
  c.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
  PublishStandard(c, {"ShowHint", "TabOrder", "TabStop"});
  c.Property("Value", &TSpinEdit::Value, &TSpinEdit::SetValue);
  PublishStandard(c, {"Visible"});
  c.Property("OnChange", &TCustomEdit::OnChange);
  PublishStandard(c, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
                      "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  // Without csSetCaption the control's Name is not copied into its text, which has to stay a
  // number.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
  SetBounds(Left(), Top(), 121, 22);
  SetText("0");
}

TSpinEdit::~TSpinEdit() = default;

int TSpinEdit::CheckValue(int v) const {
  // Equal limits mean no limit: with both at 0, 500 passes. With 0 to 10, 12 becomes 10.
  if (maxValue_ != minValue_) {
    if (v < minValue_) return minValue_;
    if (v > maxValue_) return maxValue_;
  }
  return v;
}

int TSpinEdit::Value() const {
  int v = 0;
  // Text that is not an integer, such as an empty edit, reads as minValue_.
  return TryStrToInt(Text(), v) ? v : minValue_;
}

void TSpinEdit::SetValue(int v) { SetText(IntToStr(CheckValue(v))); }

void TSpinEdit::UpClick() {
  // SetValue does not look at ReadOnly, so the stepping methods must.
  if (ReadOnly()) return;
  SetValue(Value() + increment_);
}

void TSpinEdit::DownClick() {
  if (ReadOnly()) return;
  SetValue(Value() - increment_);
}

bool TSpinEdit::IsValidChar(char Key) const {
  // Unsigned, so that characters above 127 are not taken for control characters where char is
  // signed.
  const auto b = static_cast<unsigned char>(Key);
  const bool ok = Key == processFormatSettings().DecimalSeparator() || Key == '+' || Key == '-' ||
                  (Key >= '0' && Key <= '9') || (b < 32 && Key != '\r');
  // Blocks typing only; the buttons and arrow keys still change the value because they bypass this
  // check.
  if (!editorEnabled_ && ok && b >= 32) return false;
  return ok;
}

void TSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_UP) {
    UpClick();
  } else if (Key == VK_DOWN) {
    DownClick();
  }
  TCustomEdit::KeyDown(Key, Shift);
}

void TSpinEdit::KeyPress(char& Key) {
  if (!IsValidChar(Key)) Key = 0;
  if (Key != 0) TCustomEdit::KeyPress(Key);
}

void TSpinEdit::DoExit() {
  // With limits 0 to 100, a typed "250" becomes "100" before the inherited exit handling runs.
  // Text already in range is not rewritten.
  if (CheckValue(Value()) != Value()) SetValue(Value());
  TCustomEdit::DoExit();
}

TRect TSpinEdit::UpButtonRect() const {
  // At 121 by 22 this spans x 104 to 119 and y 2 to 11; the down button continues from 11 to 20,
  // so the two share no pixel.
  return Rect(Width() - 2 - kButtonWidth, 2, Width() - 2, Height() / 2);
}

TRect TSpinEdit::DownButtonRect() const {
  return Rect(Width() - 2 - kButtonWidth, Height() / 2, Width() - 2, Height() - 2);
}

void TSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (PtInRect(UpButtonRect(), Point(X, Y))) {
      UpClick();
      // Calls TWinControl directly so that a press on a button skips the edit's own mouse
      // handling.
      TWinControl::MouseDown(Button, Shift, X, Y);
      return;
    }
    if (PtInRect(DownButtonRect(), Point(X, Y))) {
      DownClick();
      TWinControl::MouseDown(Button, Shift, X, Y);
      return;
    }
  }
  TCustomEdit::MouseDown(Button, Shift, X, Y);
}

void TSpinEdit::PaintWindow(TCanvas& c) {
  // The edit paints first because the buttons lie on top of its area.
  TCustomEdit::PaintWindow(c);
  const bool enabled = EnabledInTree();
  ButtonFace(c, UpButtonRect(), false);
  UpArrow(c, UpButtonRect(), enabled ? clBtnText : clGrayText);
  ButtonFace(c, DownButtonRect(), false);
  DownArrow(c, DownButtonRect(), enabled ? clBtnText : clGrayText);
}

} // namespace kq
