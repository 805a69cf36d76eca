#pragma once
// TKqBtnDBEdit: the labelled data-aware edit with a lookup button beside
// it; the button asks the form for the lookup window, unless OnDialog
// takes its place. Current generation only.
#include "controls/GSpdBtn.h"
#include "controls/KqDBEdit.h"

namespace kqr {

class TKqBtnDBEdit : public TKqDBEdit {
  KQ_CLASS(TKqBtnDBEdit, TKqDBEdit)
public:
  explicit TKqBtnDBEdit(kq::TComponent* AOwner);
  ~TKqBtnDBEdit() override;

  // The button ("F2Button", owned by the edit); nullptr once it is gone.
  TGSpeedButton* DialogButton() const { return button_; }
  // Pixels between the edit and the button (any value).
  int ButtonSpacing() const { return buttonSpacing_; }
  void SetButtonSpacing(int v);
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int v);
  kq::AnsiString ButtonHint() const;
  void SetButtonHint(const kq::AnsiString& v);

  void Notification(kq::TComponent* AComponent, kq::TOperation Operation) override;

  // Replaces the button's lookup request.
  kq::TNotifyEvent OnDialog;

protected:
  void PlaceParts() override;
  void PartsFollowParent() override;
  void PartsFollowEnabled() override;
  void PartsFollowVisible() override;

private:
  void DialogButtonClick(kq::TObject* Sender);
  void PlaceButton();
  TGSpeedButton* button_ = nullptr;
  int buttonSpacing_ = 2;
  int glyphIndex_ = 8;
};

} // namespace kqr
