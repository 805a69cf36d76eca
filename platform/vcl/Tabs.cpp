/*
 * Runs a row of tabs whose captions live in an owned string list. The list's callbacks keep the
 * selected index on its tab while lines come and go, without asking OnChange; a choice by mouse or
 * by code goes through SetTabIndex instead, which asks CanChange, stores the index and calls
 * Click. TabRect supplies the geometry for both hit testing and painting, so a tab is hit where it
 * is drawn.
 */
#include "platform/vcl/Tabs.h"

#include <algorithm>

#include "platform/vcl/CtlPaint.h"

namespace kq {

using namespace ctl_detail;

KQ_IMPLEMENT_CLASS(TTabSet, [](TClassBuilder<TTabSet>& c) {
  PublishStandard(c, {"Align", "DragCursor", "DragMode", "Enabled", "Font", "ParentShowHint", "PopupMenu"});
  c.Property("SelectedColor", &TTabSet::SelectedColor, &TTabSet::SetSelectedColor, TypeInfoColor());
  PublishStandard(c, {"ShowHint"});
  c.Property("StartMargin", &TTabSet::StartMargin, &TTabSet::SetStartMargin);
  c.Property("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex);
  c.Property("Tabs", &TTabSet::Tabs, &TTabSet::SetTabs);
  c.Property("UnselectedColor", &TTabSet::UnselectedColor, &TTabSet::SetUnselectedColor, TypeInfoColor());
  PublishStandard(c, {"Visible"});
  c.Property("OnChange", &TTabSet::OnChange);
  PublishStandard(c, {"OnClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown",
                      "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TTabSet::TTabSet(TComponent* AOwner) : TCustomControl(AOwner), tabs_(new TItemStrings()) {
  SetControlStyle({csCaptureMouse, csDoubleClicks, csOpaque});
  SetBounds(Left(), Top(), 185, 21);
  // When the selected line itself is deleted the index stays, and so names the tab that followed
  // it; OnChanged below pulls it back if there was none.
  tabs_->OnDeleting = [this](int i) {
    if (i < tabIndex_) --tabIndex_;
  };
  // A line inserted at the selected index pushes that tab right, hence <=: with index 1, inserting
  // at 1 makes it 2.
  tabs_->OnInserted = [this](int i) {
    if (tabIndex_ >= 0 && i <= tabIndex_) ++tabIndex_;
  };
  tabs_->OnCleared = [this] { tabIndex_ = -1; };
  // With 3 tabs and index 2, losing the last leaves Count 2 and index 1; an empty list gives -1.
  tabs_->OnChanged = [this] {
    if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
    Invalidate();
  };
}

// The callbacks capture this, and tabs_ outlives this body, so they are unhooked before the list's
// own teardown can call them.
TTabSet::~TTabSet() {
  tabs_->OnDeleting = nullptr;
  tabs_->OnInserted = nullptr;
  tabs_->OnCleared = nullptr;
  tabs_->OnChanged = nullptr;
}

void TTabSet::SetTabs(TStrings* v) { tabs_->Assign(v); }

bool TTabSet::CanChange(int NewIndex) {
  bool allow = true;
  OnChange(this, NewIndex, allow);
  return allow;
}

// Choosing the current tab again ends here without events. Click comes last, when TabIndex already
// gives the new tab.
void TTabSet::SetTabIndex(int v) {
  if (v == tabIndex_) return;
  if (v < -1 || v >= tabs_->Count()) throw EInvalidOperation("Tab index out of bounds");
  if (!CanChange(v)) return;
  tabIndex_ = v;
  Invalidate();
  Click();
}

void TTabSet::SetSelectedColor(TColor v) {
  selectedColor_ = v;
  Invalidate();
}

void TTabSet::SetUnselectedColor(TColor v) {
  unselectedColor_ = v;
  Invalidate();
}

void TTabSet::SetStartMargin(int v) {
  startMargin_ = std::max(0, v);
  Invalidate();
}

// Adds up the widths of the tabs before Index, each its text plus 12 pixels. With margin 5 and a
// first text 30 wide, tab 0 spans 5 to 47 and tab 1 starts at 47.
TRect TTabSet::TabRect(int Index) const {
  if (Index < 0 || Index >= tabs_->Count()) return TRect{};
  int x = startMargin_;
  for (int i = 0;; ++i) {
    const int w = TextMetrics().TextExtent(*Font(), StripHotkey(tabs_->Get(i))).cx + 12;
    if (i == Index) return Rect(x, 0, x + w, Height() - 1);
    x += w;
  }
}

int TTabSet::ItemAtPos(TPoint p) const {
  for (int i = 0; i < tabs_->Count(); ++i)
    if (PtInRect(TabRect(i), p)) return i;
  return -1;
}

void TTabSet::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    const int i = ItemAtPos(Point(X, Y));
    if (i >= 0) SetTabIndex(i);
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTabSet::Paint() {
  TCanvas& c = *Canvas();
  FillSolid(c, ClientRect(), Color());
  c.Pen()->SetColor(clWindowFrame);
  c.MoveTo(0, 0);
  c.LineTo(Width(), 0);
  for (int i = 0; i < tabs_->Count(); ++i) {
    const TRect r = TabRect(i);
    const bool selected = i == tabIndex_;
    FillSolid(c, r, selected ? selectedColor_ : unselectedColor_);
    c.Pen()->SetColor(clWindowFrame);
    c.MoveTo(r.Left, r.Top);
    c.LineTo(r.Left, r.Bottom);
    c.LineTo(r.Right, r.Bottom);
    // A line leaves out its end point, so it runs one past the top to include the corner.
    c.LineTo(r.Right, r.Top - 1);
    TextIn(c, r, tabs_->Get(i), DT_CENTER | DT_VCENTER | DT_SINGLELINE, EnabledInTree() ? Font()->Color() : clGrayText);
  }
}

} // namespace kq
