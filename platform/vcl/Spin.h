#pragma once
// The spin edit: a numeric edit with up and down buttons.
#include "platform/base/Api.h"
#include "platform/vcl/StdCtrls.h"

namespace kq {

class KQ_API TSpinEdit : public TCustomEdit {
  KQ_CLASS(TSpinEdit, TCustomEdit)
public:
  explicit TSpinEdit(TComponent* AOwner);
  ~TSpinEdit() override;

  // The text as a number; MinValue when it does not read as one.
  int Value() const;
  // Kept between MinValue and MaxValue unless the two are equal.
  void SetValue(int v);
  int MinValue() const { return minValue_; }
  void SetMinValue(int v) { minValue_ = v; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int v) { maxValue_ = v; }
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  // Without it only the buttons and arrow keys change the value.
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool v) { editorEnabled_ = v; }
  // The two buttons at the right edge (client coordinates).
  TRect UpButtonRect() const;
  TRect DownButtonRect() const;

  // Value plus or minus Increment (nothing while read-only).
  virtual void UpClick();
  virtual void DownClick();

protected:
  int CheckValue(int v) const;
  // Digits, signs, the decimal separator and control characters; others
  // are dropped before OnKeyPress.
  bool IsValidChar(char Key) const;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Leaving puts a value outside the range back into it.
  void DoExit() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void PaintWindow(TCanvas& Canvas) override;

private:
  int minValue_ = 0;
  int maxValue_ = 0;
  int increment_ = 1;
  bool editorEnabled_ = true;
};

} // namespace kq
