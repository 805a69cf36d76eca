#pragma once
// The tab set: a row of tabs from a string list. Choosing a tab, by the
// user or from code (TabIndex), asks OnChange (which may refuse) and then
// tells OnClick, as the platform's tab set does.
#include "platform/base/Api.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

namespace kq {

KQ_EVENT_TYPE(TTabChangeEvent, TObject*, int, bool&)

class KQ_API TTabSet : public TCustomControl {
  KQ_CLASS(TTabSet, TCustomControl)
public:
  explicit TTabSet(TComponent* AOwner);
  ~TTabSet() override;

  TStrings* Tabs() const { return tabs_.get(); }
  void SetTabs(TStrings* v);
  // -1 for none; raises EInvalidOperation outside -1..Count-1. A change of
  // the list keeps the index inside it.
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int v);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor v);
  TColor UnselectedColor() const { return unselectedColor_; }
  void SetUnselectedColor(TColor v);
  int StartMargin() const { return startMargin_; }
  void SetStartMargin(int v);
  TRect TabRect(int Index) const;
  int ItemAtPos(TPoint p) const;

  TTabChangeEvent OnChange;

protected:
  virtual bool CanChange(int NewIndex);
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  TOwned<TItemStrings> tabs_;
  int tabIndex_ = -1;
  TColor selectedColor_ = clBtnFace;
  TColor unselectedColor_ = clWindow;
  int startMargin_ = 5;
};

} // namespace kq
