#pragma once
// TKqRadioGroup: a radio group made of TKqGroupButtons, one per line of
// Items, arranged in columns. Setting ItemIndex from code checks its
// button and fires OnClick.
#include <vector>

#include "controls/ControlExtras.h"
#include "controls/KqGroupButton.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr {

class TKqRadioGroup : public kq::TCustomGroupBox, public TControlExtras {
  KQ_CLASS(TKqRadioGroup, kq::TCustomGroupBox)
public:
  explicit TKqRadioGroup(kq::TComponent* AOwner);
  ~TKqRadioGroup() override;

  kq::TStrings* Items() const { return items_.get(); }
  void SetItems(kq::TStrings* v) { items_->Assign(v); }
  // -1 for none; kept in range. While the group is read from a form
  // description the value is only stored.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  // 1 to 16.
  int Columns() const { return columns_; }
  void SetColumns(int v);
  // Whether the user may change the choice.
  virtual bool ChangesAllowed() const { return true; }

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TKqGroupButton* Buttons(int index) const { return buttons_.at(static_cast<size_t>(index)); }

  void Loaded() override;
  void WndProc(kq::TMessage& Message) override;

private:
  friend class TKqGroupButton;
  bool Reading() const { return HasState(kq::csReading); }
  void GroupButtonClick(kq::TObject* Sender);
  void ItemsChange(kq::TObject* Sender);
  void RefreshButtons();
  void PlaceButtons();
  void ButtonKeyDown(kq::Word& Key, kq::TShiftState Shift) { KeyDown(Key, Shift); }
  void ButtonKeyPress(char& Key) { KeyPress(Key); }

  std::vector<TKqGroupButton*> buttons_;
  kq::TOwned<kq::TStringList> items_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

} // namespace kqr
