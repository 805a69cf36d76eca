#pragma once
// The outside control package's button combo: a data-aware combo box with
// a speed button of its own at its right. The button is owned by the combo
// (not by the form), follows its parent, place, visibility and enabling,
// and its click fires OnButtonClick.
#include "platform/base/Api.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/wwControls.h"

namespace kq {

class KQ_API TKqBtnDBCombo : public TwwDBComboBox {
  KQ_CLASS(TKqBtnDBCombo, TwwDBComboBox)
public:
  explicit TKqBtnDBCombo(TComponent* AOwner);
  ~TKqBtnDBCombo() override;

  TSpeedButton* Button() const { return button_; }
  // Pixels between the combo and its button.
  int ButtonSpacing() const { return buttonSpacing_; }
  void SetButtonSpacing(int v);
  const AnsiString& ButtonHint() const;
  void SetButtonHint(const AnsiString& v);

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

  TNotifyEvent OnButtonClick;

private:
  void ButtonClicked(TObject* Sender);
  void PlaceButton();
  TSpeedButton* button_ = nullptr;
  int buttonSpacing_ = 1;
};

} // namespace kq
