/*
 * Lays out, paints and hit-tests a strip of tabs, and shows one sheet at a time below it.
 * TCustomTabControl does the strip and asks its descendant for the tab count, captions, current
 * tab and selection; TPageControl answers from pages_. A page index counts all sheets, a tab index
 * only those with TabVisible, so the two differ once a tab is hidden. A sheet's pageControl_ and
 * its place in pages_ change together in InsertPage and RemovePage. Page switches end in
 * ChangeActivePage, except when a page is removed or the control is destroyed.
 */
#include <algorithm>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/CtlPaint.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"

namespace kq {

using namespace ctl_detail;

// ---- TCustomTabControl ----------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomTabControl)

TCustomTabControl::TCustomTabControl(TComponent* AOwner)
    : TWinControl(AOwner), ownCanvas_(new TRecordingCanvas()), canvas_(ownCanvas_.get()) {
  SetControlStyle({csAcceptsControls, csDoubleClicks});
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
  ownCanvas_->SetFont(Font());
}

TCustomTabControl::~TCustomTabControl() = default;

void TCustomTabControl::SetOwnerDraw(bool v) {
  if (ownerDraw_ == v) return;
  ownerDraw_ = v;
  // The owner-draw bit enters the window style in CreateParams, so the window has to be made again
  // for the change to count.
  RecreateWnd();
  Invalidate();
}

void TCustomTabControl::SetTabHeight(int v) {
  // Zero means automatic, and negative values become zero. The strip's height moves the page area,
  // hence the Realign; SetTabWidth does without it because widths leave that area alone.
  tabHeight_ = std::max(0, v);
  Realign();
  Invalidate();
}

void TCustomTabControl::SetTabWidth(int v) {
  tabWidth_ = std::max(0, v);
  Invalidate();
}

void TCustomTabControl::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

void TCustomTabControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = "SysTabControl32";
  if (ownerDraw_) Params.Style |= TCS_OWNERDRAWFIXED;
}

int TCustomTabControl::StripHeight() const {
  // Automatic height is the font's text height plus 6, so 13 pixels of text give a strip of 19.
  return tabHeight_ > 0 ? tabHeight_ : TextMetrics().TextExtent(*Font(), {}).cy + 6;
}

// Tabs run from x = 2 without gaps. With automatic widths, no images and captions 30 and 40 wide,
// tab 0 spans 2 to 44 and tab 1 spans 44 to 96. An image list adds its width plus 4 to each tab,
// whether or not that tab has an image. An index out of range gives an empty rectangle.
TRect TCustomTabControl::TabRect(int Index) const {
  if (Index < 0 || Index >= TabCount()) return TRect{};
  auto width = [this](int i) {
    if (tabWidth_ > 0) return tabWidth_;
    return TextMetrics().TextExtent(*Font(), StripHotkey(TabCaption(i))).cx + 12 + (images_ ? images_->Width() + 4 : 0);
  };
  int x = 2;
  for (int i = 0; i < Index; ++i) x += width(i);
  return Rect(x, 2, x + width(Index), 2 + StripHeight());
}

int TCustomTabControl::IndexOfTabAt(int X, int Y) const {
  for (int i = 0; i < TabCount(); ++i)
    if (PtInRect(TabRect(i), Point(X, Y))) return i;
  return -1;
}

// At 289 by 193 with a strip of 19, this is (4, 25, 285, 189).
TRect TCustomTabControl::DisplayRect() const { return Rect(4, 2 + StripHeight() + 4, Width() - 4, Height() - 4); }

// A sheet is aligned alClient, so this is what keeps it below the strip and inside the border.
void TCustomTabControl::AdjustClientRect(TRect& Rect) const { Rect = DisplayRect(); }

bool TCustomTabControl::CanChange() {
  // Starts as true, so without an OnChanging handler the change is allowed.
  bool allow = true;
  OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() { OnChange(this); }

void TCustomTabControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
  if (OnDrawTab) {
    OnDrawTab(this, TabIndex, Rect, Active);
  } else {
    // Uses canvas_, which WndProc points at the canvas being painted; outside WM_PAINT it is the
    // control's own canvas.
    canvas_->FillRect(Rect);
  }
}

void TCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    const int i = IndexOfTabAt(X, Y);
    // OnChanging and OnChange belong to user-style switches, here and in SelectNextPage; setting
    // ActivePage or TabIndex from code fires neither. The switch comes before the inherited
    // MouseDown, so the base handling already finds the new tab current.
    if (i >= 0 && i != TabIndex() && CanChange()) {
      SelectTab(i);
      Change();
    }
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTabControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (TCanvas* c = PaintMessageCanvas(Message)) {
        // The message's canvas is borrowed for this paint, so canvas_ must return to ownCanvas_ on
        // both the normal and the exception path.
        canvas_ = c;
        try {
          PaintWindow(*c);
        } catch (...) {
          canvas_ = ownCanvas_.get();
          throw;
        }
        canvas_ = ownCanvas_.get();
      }
      return;
    case CM_FONTCHANGED:
      // The base class takes the change first. Then the own canvas gets the font, and the sheets
      // are realigned because an automatic strip height depends on it.
      TWinControl::WndProc(Message);
      ownCanvas_->SetFont(Font());
      Realign();
      return;
    default: break;
  }
  TWinControl::WndProc(Message);
}

void TCustomTabControl::PaintWindow(TCanvas& c) {
  const TRect client = ClientRect();
  FillSolid(c, client, Color());
  TRect frame = Rect(0, 2 + StripHeight(), client.Right, client.Bottom);
  RaisedBorder(c, frame);
  // The style of the window decides here, not ownerDraw_.
  const bool ownerDrawn = (WindowParams().Style & TCS_OWNERDRAWFIXED) != 0;
  const int current = TabIndex();
  for (int i = 0; i < TabCount(); ++i) {
    const TRect r = TabRect(i);
    const bool active = i == current;
    // The active tab grows by 2 at the left, top and right and by 1 at the bottom. For a tab (2,
    // 2, 44, 21) that is (0, 0, 46, 22), which covers row 21, the top line of the frame, so the
    // tab looks joined to its page.
    const TRect fr = active ? Rect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1) : r;
    FillSolid(c, fr, Color());
    c.Pen()->SetColor(clBtnHighlight);
    c.MoveTo(fr.Left, fr.Bottom - 1);
    c.LineTo(fr.Left, fr.Top);
    c.LineTo(fr.Right - 1, fr.Top);
    c.Pen()->SetColor(clBtnShadow);
    c.LineTo(fr.Right - 1, fr.Bottom);
    if (ownerDrawn) {
      // Set again for each tab, since a handler may have left another font or brush from the tab
      // before.
      c.SetFont(Font());
      c.Brush()->SetColor(Color());
      c.Brush()->SetStyle(bsSolid);
      DrawTab(i, r, active);
    } else {
      TextIn(c, r, TabCaption(i), DT_CENTER | DT_VCENTER | DT_SINGLELINE, EnabledInTree() ? Font()->Color() : clGrayText);
    }
    if (active && Focused()) c.DrawFocusRect(InflateRect(r, -2, -2));
  }
}

// ---- TTabSheet -----------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TTabSheet, [](TClassBuilder<TTabSheet>& c) {
  PublishStandard(c, {"Caption", "DragMode", "Enabled", "Font"});
  c.Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex);
  c.Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl);
  c.Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex);
  PublishStandard(c, {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible);
  PublishStandard(c, {"Visible", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit"});
  c.Property("OnHide", &TTabSheet::OnHide);
  PublishStandard(c, {"OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize"});
  c.Property("OnShow", &TTabSheet::OnShow);
  PublishStandard(c, {"OnStartDrag"});
})

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  SetAlign(alClient);
  // A sheet stays hidden until ChangeActivePage shows it.
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  // Clearing this keeps a late CheckShowing from taking the teardown for a page being hidden and
  // firing OnHide. If the page control went first, pageControl_ is already null and there is
  // nothing to leave.
  wasShowing_ = false;
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* v) { SetParent(v); }

void TTabSheet::SetParent(TWinControl* AParent) {
  if (AParent == Parent()) return;
  auto* pc = dynamic_cast<TPageControl*>(AParent);
  // The old page control lets go before the parent changes, and the new one takes the sheet after
  // the base class has set the parent. A parent that is not a page control leaves the sheet
  // outside any page list.
  if (pageControl_ && pageControl_ != pc) pageControl_->RemovePage(this);
  TWinControl::SetParent(AParent);
  if (pc && pageControl_ != pc) pc->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool v) {
  if (tabVisible_ == v) return;
  tabVisible_ = v;
  // Hiding the tab does not switch pages: the sheet can stay active, and the control's TabIndex is
  // then -1.
  if (pageControl_) pageControl_->Invalidate();
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& p = pageControl_->pages_;
  return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TTabSheet::SetPageIndex(int v) {
  if (!pageControl_) return;
  auto& p = pageControl_->pages_;
  const int cur = PageIndex();
  // The target is the final position, counted after the sheet is taken out: in A B C D, moving A
  // to 2 gives B C A D. The active page is held by pointer, so reordering does not change it.
  v = std::clamp(v, 0, static_cast<int>(p.size()) - 1);
  if (v == cur) return;
  p.erase(p.begin() + cur);
  p.insert(p.begin() + v, this);
  pageControl_->Invalidate();
}

// With sheets A, B, C and B's tab hidden, C has TabIndex 1 but PageIndex 2.
int TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  int i = 0;
  for (TTabSheet* s : pageControl_->pages_) {
    if (s == this) return i;
    if (s->tabVisible_) ++i;
  }
  return -1;
}

void TTabSheet::SetImageIndex(int v) {
  imageIndex_ = v;
  if (pageControl_) pageControl_->Invalidate();
}

void TTabSheet::DoShow() { OnShow(this); }
void TTabSheet::DoHide() { OnHide(this); }

void TTabSheet::CheckShowing() {
  if (HasState(csDestroying)) return;
  const bool now = Showing();
  if (now == wasShowing_) return;
  // Two messages lead here, and OnShow or OnHide must fire once per real change. The new state is
  // stored before the event, so a handler that causes another check does not fire it again.
  wasShowing_ = now;
  if (now) {
    DoShow();
  } else {
    DoHide();
  }
}

void TTabSheet::WndProc(TMessage& Message) {
  // The sheet before the controls on it.
  if (Message.Msg == CM_SHOWINGCHANGED) CheckShowing();
  TWinControl::WndProc(Message);
  switch (Message.Msg) {
    case CM_VISIBLECHANGED: CheckShowing(); break;
    case CM_TEXTCHANGED:
      // The caption is drawn on the control's strip, not on the sheet, so the control has to
      // repaint.
      if (pageControl_) pageControl_->Invalidate();
      break;
    default: break;
  }
}

// ---- TPageControl ----------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TPageControl, [](TClassBuilder<TPageControl>& c) {
  c.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  PublishStandard(c, {"Align", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages);
  c.Property("OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw);
  PublishStandard(c, {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight);
  PublishStandard(c, {"TabOrder", "TabStop"});
  c.Property("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth);
  PublishStandard(c, {"Visible"});
  c.Property("OnChange", &TCustomTabControl::OnChange);
  c.Property("OnChanging", &TCustomTabControl::OnChanging);
  PublishStandard(c, {"OnDragDrop", "OnDragOver"});
  c.Property("OnDrawTab", &TCustomTabControl::OnDrawTab);
  PublishStandard(c, {"OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                      "OnResize", "OnStartDock", "OnStartDrag"});
})

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

TPageControl::~TPageControl() {
  // The sheets go with the control; they must not find it half gone.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return pages_[static_cast<size_t>(Index)];
}

int TPageControl::TabCount() const {
  return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](const TTabSheet* s) { return s->TabVisible(); }));
}

TTabSheet* TPageControl::PageOfTab(int TabIndex) const {
  if (TabIndex < 0) return nullptr;
  int i = 0;
  for (TTabSheet* s : pages_) {
    if (!s->TabVisible()) continue;
    // Counts visible tabs, the inverse of TTabSheet::TabIndex: with B hidden in A, B, C, tab 1 is
    // C.
    if (i++ == TabIndex) return s;
  }
  return nullptr;
}

AnsiString TPageControl::TabCaption(int Index) const {
  TTabSheet* s = PageOfTab(Index);
  return s ? s->Caption() : AnsiString();
}

int TPageControl::TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }

// An index without a tab gives nullptr, which leaves no page active.
void TPageControl::SetTabIndex(int v) { ChangeActivePage(PageOfTab(v)); }

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) {
  SetActivePage(v >= 0 && v < PageCount() ? pages_[static_cast<size_t>(v)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  // A sheet of another control is ignored; nullptr is accepted and hides the current page.
  if (Page && Page->PageControl() != this) return;
  ChangeActivePage(Page);
}

// Order matters: focus leaves the old page, the new page is shown, focus moves over, and then the
// old page is hidden. activePage_ changes after both visibility calls, so OnShow and OnHide
// handlers run while ActivePage is still the old page.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (activePage_ == Page) return;
  TCustomForm* form = GetParentForm(this);
  TTabSheet* old = activePage_;
  if (form && old && old->ContainsControl(form->ActiveControl())) {
    // The focus leaves the page first; a refused exit keeps the page.
    form->SetActiveControl(old);
    if (form->ActiveControl() != old) return;
  }
  if (Page) {
    Page->BringToFront();
    Page->SetVisible(true);
    // Focus was parked on the old sheet above and must move before that sheet is hidden. A new
    // page that cannot take focus passes it to the page control.
    if (form && old && form->ActiveControl() == old) form->SetActiveControl(Page->CanFocus() ? static_cast<TWinControl*>(Page) : this);
  }
  if (old) old->SetVisible(false);
  activePage_ = Page;
  Invalidate();
  // If the sheet itself ended up with the focus, it is passed on to the first control on the page.
  if (form && Page && form->ActiveControl() == Page) SelectFirst(Page);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const {
  const int n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(pages_.begin(), pages_.end(), CurPage);
  // A page not in the list starts just outside the chosen end, so the first step lands on page 0
  // going forward or on the last page going back.
  int start = it == pages_.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(it - pages_.begin());
  int i = start;
  do {
    // Wraps both ways: with 3 pages, going back from 0 gives (0 + 2) % 3 = 2. The start page is
    // tried last, so it can be returned itself; callers compare against it.
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TTabSheet* p = pages_[static_cast<size_t>(i)];
    if (!CheckTabVisible || p->TabVisible()) return p;
  } while (i != start);
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* page = FindNextPage(activePage_, GoForward, CheckTabVisible);
  // OnChanging is asked only when there is a different page to go to.
  if (page && page != activePage_ && CanChange()) {
    SetActivePage(page);
    Change();
  }
}

void TPageControl::SelectTab(int Index) { ChangeActivePage(PageOfTab(Index)); }

void TPageControl::InsertPage(TTabSheet* Page) {
  if (std::find(pages_.begin(), pages_.end(), Page) != pages_.end()) return;
  // A new sheet goes to the end and does not become active by being inserted.
  pages_.push_back(Page);
  Page->pageControl_ = this;
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(pages_.begin(), pages_.end(), Page);
  if (it == pages_.end()) return;
  TTabSheet* next = nullptr;
  // The successor is found while Page is still in the list, since the search needs its position.
  // Removing B from A, B, C activates C; removing C wraps to A. During destruction none is chosen,
  // and no page is active afterwards.
  if (activePage_ == Page && !Page->HasState(csDestroying) && !HasState(csDestroying)) {
    next = FindNextPage(Page, true, true);
    if (next == Page) next = nullptr;
  }
  pages_.erase(it);
  Page->pageControl_ = nullptr;
  if (activePage_ == Page) {
    // Cleared first so that ChangeActivePage sees no old page and does not move focus through, or
    // hide, the sheet that has left.
    activePage_ = nullptr;
    if (next) ChangeActivePage(next);
  }
  Invalidate();
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
  // Sheets leave pages_ through RemovePage, called from their destructor or SetParent, so the list
  // needs no clearing here.
  TCustomTabControl::Notification(AComponent, Operation);
}

} // namespace kq
