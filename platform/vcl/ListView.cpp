/*
 * Keeps a list view's items and columns and does its sorting, selection, caption editing, hit
 * testing and painting. A caption or image change asks CanChange, stores the value, invalidates
 * and then reports Change; the selection and focus of an item in a view go through SetItemState,
 * whether code, mouse or keys ask for it. Painting and hit testing take their rectangles from
 * ItemRect and LabelRect, so they stay in step. The item list owns its items, and its update
 * counter holds automatic sorting back until the outermost EndUpdate.
 */
#include <algorithm>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/CtlPaint.h"
#include "platform/vcl/Paint.h"

namespace kq {

using namespace ctl_detail;

KQ_IMPLEMENT_ENUM_TYPE(TViewStyle, "vsIcon", "vsSmallIcon", "vsList", "vsReport")
KQ_IMPLEMENT_ENUM_TYPE(TSortType, "stNone", "stData", "stText", "stBoth")
KQ_IMPLEMENT_ENUM_TYPE(TItemChange, "ctText", "ctImage", "ctState")

namespace {

int LineHeightOf(const TFont& f) { return TextMetrics().TextExtent(f, {}).cy; }
int TextWidthOf(const TFont& f, std::string_view s) { return TextMetrics().TextExtent(f, s).cx; }

// The platform's default caption order: letters without regard to case,
// lower case first between otherwise equal texts.
int CompareCaptions(const AnsiString& a, const AnsiString& b) {
  const int r = CompareText(a, b);
  if (r != 0) return r;
  const int raw = a.compare(b);
  // The sign is turned round because capitals have the smaller codes: comparing "Abc" with "abc"
  // gives a negative raw result, so 1 is returned and "abc" comes first.
  return raw < 0 ? 1 : raw > 0 ? -1 : 0;
}

// Icon cells have this fixed width however long the captions are; CellWidth and ItemRect must use
// the same value, or PerLine would not match the positions.
constexpr int kIconCellWidth = 75;

} // namespace

// ---- TListColumn ---------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TListColumn, [](TClassBuilder<TListColumn>& c) {
  c.Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment);
  c.Property("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize);
  c.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
  c.Property("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex);
  c.Property("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth);
  c.Property("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth);
  c.Property("Tag", &TListColumn::Tag, &TListColumn::SetTag);
  // Published through StoredWidth, so the property carries the negative codes for automatic widths
  // and not the pixels that Width works out from the current items.
  c.Property("Width", &TListColumn::StoredWidth, &TListColumn::SetWidth);
})

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(Collection) {}
TListColumn::~TListColumn() = default;

TCustomListView* TListColumn::ListView() const {
  auto* c = dynamic_cast<TListColumns*>(Collection());
  return c ? c->ListView() : nullptr;
}

void TListColumn::SetCaption(const AnsiString& v) {
  if (caption_ == v) return;
  caption_ = v;
  Changed(false);
}

// A stored width of 0 or more is used as it is. A negative one is worked out by the view on each
// call, so it follows the items without any update; a column outside a view then answers 0.
int TListColumn::Width() const {
  if (width_ >= 0) return width_;
  TCustomListView* lv = ListView();
  return lv ? lv->ColumnWidthOf(this) : 0;
}

void TListColumn::SetWidth(int v) {
  // Lower values count as -2, so SetWidth(-5) stores -2. ColumnWidthOf fits -1 to the items and -2
  // to the caption as well.
  if (v < -2) v = -2;
  if (width_ == v) return;
  width_ = v;
  Changed(false);
}

void TListColumn::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed(false);
}

void TListColumn::SetAutoSize(bool v) {
  autoSize_ = v;
  Changed(false);
}

void TListColumn::SetMinWidth(int v) { minWidth_ = std::max(0, v); }
void TListColumn::SetMaxWidth(int v) { maxWidth_ = std::max(0, v); }

void TListColumn::SetImageIndex(int v) {
  imageIndex_ = v;
  Changed(false);
}

void TListColumn::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TListColumn*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The fields are copied directly rather than through the setters, so the view is told once at
  // the end and not for each field.
  caption_ = src->caption_;
  width_ = src->width_;
  alignment_ = src->alignment_;
  autoSize_ = src->autoSize_;
  minWidth_ = src->minWidth_;
  maxWidth_ = src->maxWidth_;
  imageIndex_ = src->imageIndex_;
  tag_ = src->tag_;
  Changed(false);
}

AnsiString TListColumn::DisplayName() const { return caption_.empty() ? TCollectionItem::DisplayName() : caption_; }

KQ_IMPLEMENT_CLASS(TListColumns)

TListColumns::TListColumns(TCustomListView* AOwner)
    : TCollection([](TCollection* c) { return new TListColumn(c); }, AOwner), listView_(AOwner) {}

TListColumns::~TListColumns() = default;

// The cast holds because the factory given to TCollection in the constructor makes TListColumn
// items.
TListColumn* TListColumns::Add() { return static_cast<TListColumn*>(TCollection::Add()); }

TListColumn* TListColumns::Items(int Index) const { return static_cast<TListColumn*>(TCollection::Items(Index)); }

// Whichever column changed, the whole view is redrawn: a new width also shifts the columns to its
// right.
void TListColumns::Update(TCollectionItem*) {
  if (listView_) listView_->Invalidate();
}

// ---- TListItem -------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TListItem, [](TClassBuilder<TListItem>& c) {
  c.Property("Caption", &TListItem::Caption, &TListItem::SetCaption);
  c.Property("ImageIndex", &TListItem::ImageIndex, &TListItem::SetImageIndex);
  c.Property("StateIndex", &TListItem::StateIndex, &TListItem::SetStateIndex);
  c.Property("SubItems", &TListItem::SubItems, &TListItem::SetSubItems);
})

TListItem::TListItem(TListItems* AOwner) : owner_(AOwner), subItems_(new TStringList()) {
  // Lets a direct change to the sub item strings redraw the view, although it does not pass
  // through a setter of the item.
  subItems_->OnChange = TNotifyEvent::Of<&TListItem::SubItemsChanged>(this);
}

// Unhooked first, so that the string list can't call back into an item that is being destroyed.
TListItem::~TListItem() { subItems_->OnChange.Clear(); }

TCustomListView* TListItem::ListView() const { return owner_ ? owner_->Owner() : nullptr; }

void TListItem::SubItemsChanged(TObject*) {
  if (TCustomListView* lv = ListView()) lv->Invalidate();
}

void TListItem::SetCaption(const AnsiString& v) {
  if (caption_ == v) return;
  TCustomListView* lv = ListView();
  // Asked before anything is stored, so a refusal leaves the old caption in place with no redraw
  // and no Change.
  if (lv && !lv->CanChange(this, ctText)) return;
  caption_ = v;
  if (!lv) return;
  lv->Invalidate();
  lv->Change(this, ctText);
  // Comes last because it may sort the list: after this the item can have another index, while
  // Change was still reported at the old position.
  lv->ItemCaptionChanged();
}

void TListItem::SetSubItems(TStrings* v) { subItems_->Assign(v); }

void TListItem::SetData(void* v) {
  if (data_ == v) return;
  data_ = v;
  TCustomListView* lv = ListView();
  // Only these two sort types order by data, so under stNone and stText new data leaves the order
  // alone.
  if (lv && (lv->SortType() == stData || lv->SortType() == stBoth)) lv->SortIfNeeded();
}

void TListItem::SetImageIndex(int v) {
  if (imageIndex_ == v) return;
  TCustomListView* lv = ListView();
  if (lv && !lv->CanChange(this, ctImage)) return;
  imageIndex_ = v;
  if (lv) {
    lv->Invalidate();
    lv->Change(this, ctImage);
  }
}

void TListItem::SetStateIndex(int v) {
  stateIndex_ = v;
  if (TCustomListView* lv = ListView()) lv->Invalidate();
}

void TListItem::SetSelected(bool v) {
  if (TCustomListView* lv = ListView()) {
    // Passes the current focus along, so only the selection changes. The view may take the
    // selection from other items and OnChanging may refuse; an item without a view just sets its
    // flag.
    lv->SetItemState(this, v, focused_);
  } else {
    selected_ = v;
  }
}

void TListItem::SetFocused(bool v) {
  if (TCustomListView* lv = ListView()) {
    lv->SetItemState(this, selected_, v);
  } else {
    focused_ = v;
  }
}

// A search through the list on each call, as items do not store their position, which sorting and
// deleting would change. An item without a list answers -1.
int TListItem::Index() const { return owner_ ? owner_->IndexOf(this) : -1; }

void TListItem::Delete() {
  if (owner_) owner_->Delete(Index());
}

bool TListItem::EditCaption() {
  TCustomListView* lv = ListView();
  return lv && lv->BeginEdit(this);
}

void TListItem::CancelEdit() {
  TCustomListView* lv = ListView();
  // Tests for this very item, so cancelling on one item does not throw away an edit running on
  // another.
  if (lv && lv->EditingItem() == this) lv->EndEdit(false);
}

void TListItem::MakeVisible(bool) {
  TCustomListView* lv = ListView();
  // Only the report view scrolls here, by topIndex_; the other styles place their items without
  // it.
  if (!lv || lv->ViewStyle() != vsReport) return;
  const int i = Index();
  // Whole rows that fit below the header, with 4 pixels off for the borders. Height 150, header 19
  // and rows of 16 give 127 / 16 = 7 rows. At least 1, so that a very small view still moves to
  // the item.
  const int rows = std::max(1, (lv->Height() - 4 - lv->HeaderHeight()) / std::max(1, lv->RowHeight()));
  if (i < lv->topIndex_) lv->topIndex_ = i;
  // Scrolls just far enough to make the item the last full row: item 10 with 7 rows gives
  // topIndex_ 4, which shows items 4 to 10.
  if (i >= lv->topIndex_ + rows) lv->topIndex_ = i - rows + 1;
}

TRect TListItem::DisplayRect() const {
  TCustomListView* lv = ListView();
  return lv ? lv->ItemRect(Index()) : TRect{};
}

void TListItem::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TListItem*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // Uses the setters, so OnChanging may refuse the caption or the image, and sorting reacts as for
  // any change. Selection and focus are not copied.
  SetCaption(src->caption_);
  subItems_->Assign(src->subItems_.get());
  SetData(src->data_);
  SetImageIndex(src->imageIndex_);
  SetStateIndex(src->stateIndex_);
}

// ---- TListItems ------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TListItems)

TListItems::TListItems(TCustomListView* AOwner) : owner_(AOwner) {}

TListItems::~TListItems() {
  std::vector<TListItem*> items;
  // The list is emptied and each item cut loose before it is freed, so an item on its way out
  // finds neither list nor view. OnDeletion does not fire on this path, unlike in Delete.
  items.swap(items_);
  for (TListItem* i : items) {
    i->owner_ = nullptr;
    i->Free();
  }
}

TListItem* TListItems::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return items_[static_cast<size_t>(Index)];
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int Index) {
  // A bad index is moved into range instead of raising: Insert(99) on 3 items appends. The new
  // item is not sorted in here; setting its caption or data does that.
  Index = std::clamp(Index, 0, Count());
  auto* item = new TListItem(this);
  items_.insert(items_.begin() + Index, item);
  if (owner_) owner_->Invalidate();
  return item;
}

void TListItems::Delete(int Index) {
  TListItem* item = Item(Index);
  if (owner_) {
    // OnDeletion runs while the item is still in the list and has its index and view. The view's
    // own pointers to it are dropped next, before the item is freed.
    owner_->Delete(item);
    if (owner_->editing_ == item) owner_->editing_ = nullptr;
    if (owner_->anchor_ == item) owner_->anchor_ = nullptr;
  }
  // Removed by pointer and not by Index, since the OnDeletion handler may have moved items about.
  std::erase(items_, item);
  item->owner_ = nullptr;
  item->Free();
  if (owner_) owner_->Invalidate();
}

void TListItems::Clear() {
  // Keeps the view from being sorted during the deletions. They run from the end, so the remaining
  // items need not be shifted down.
  BeginUpdate();
  try {
    while (!items_.empty()) Delete(Count() - 1);
  } catch (...) {
    // The counter must come down even when a handler raises, or the list would stay unsorted from
    // then on.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TListItems::IndexOf(const TListItem* Value) const {
  auto it = std::find(items_.begin(), items_.end(), Value);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TListItems::BeginUpdate() { ++updateCount_; }

void TListItems::EndUpdate() {
  // Only the outermost call sorts and redraws: after two BeginUpdate calls the first EndUpdate
  // just goes from 2 to 1. A call without a matching BeginUpdate is ignored.
  if (updateCount_ > 0 && --updateCount_ == 0 && owner_) {
    owner_->SortIfNeeded();
    owner_->Invalidate();
  }
}

void TListItems::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TListItems*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    // The item is added before it is filled, so its setters reach this view and fire its events.
    // Without the BeginUpdate above, each caption could sort the whole list again.
    for (TListItem* i : src->items_) Add()->Assign(i);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- TCustomListView ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomListView)

TCustomListView::TCustomListView(TComponent* AOwner)
    : TWinControl(AOwner), columns_(new TListColumns(this)), items_(new TListItems(this)) {
  SetControlStyle({csClickEvents, csDoubleClicks});
  SetBounds(Left(), Top(), 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
}

TCustomListView::~TCustomListView() {
  editing_ = nullptr;
  anchor_ = nullptr;
  // The items are freed here in the body, while the rest of the view still exists, and not later
  // during the destruction of the members.
  items_.reset();
}

void TCustomListView::SetColumns(TListColumns* v) { columns_->Assign(v); }
void TCustomListView::SetItems(TListItems* v) { items_->Assign(v); }

void TCustomListView::SetViewStyle(TViewStyle v) {
  if (viewStyle_ == v) return;
  viewStyle_ = v;
  // Only the report view uses topIndex_, so going back to it starts at the first item.
  topIndex_ = 0;
  RecreateWnd();
  Invalidate();
}

void TCustomListView::SetMultiSelect(bool v) {
  if (multiSelect_ == v) return;
  multiSelect_ = v;
  if (!v) {
    // The window keeps the focused item's selection only.
    for (TListItem* i : items_->items_)
      if (i->selected_ && !i->focused_) SetItemState(i, false, false);
  }
  RecreateWnd();
}

void TCustomListView::SetRowSelect(bool v) {
  rowSelect_ = v;
  Invalidate();
}

void TCustomListView::SetHideSelection(bool v) {
  hideSelection_ = v;
  Invalidate();
}

void TCustomListView::SetShowColumnHeaders(bool v) {
  showColumnHeaders_ = v;
  Invalidate();
}

void TCustomListView::SetGridLines(bool v) {
  gridLines_ = v;
  Invalidate();
}

void TCustomListView::SetSortType(TSortType v) {
  if (sortType_ == v) return;
  sortType_ = v;
  SortIfNeeded();
}

void TCustomListView::SetLargeImages(TCustomImageList* v) {
  if (largeImages_ == v) return;
  // The old list stops notifying this view and the new one starts, so that Notification can clear
  // the pointer when the image list is destroyed first. The two setters below follow the same
  // steps.
  if (largeImages_) largeImages_->RemoveFreeNotification(this);
  largeImages_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TCustomListView::SetSmallImages(TCustomImageList* v) {
  if (smallImages_ == v) return;
  if (smallImages_) smallImages_->RemoveFreeNotification(this);
  smallImages_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TCustomListView::SetStateImages(TCustomImageList* v) {
  if (stateImages_ == v) return;
  if (stateImages_) stateImages_->RemoveFreeNotification(this);
  stateImages_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TCustomListView::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  RecreateWnd();
}

void TCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Each pointer is tested on its own, because one image list may serve in several roles and must
  // then be cleared from all of them.
  if (AComponent == largeImages_) largeImages_ = nullptr;
  if (AComponent == smallImages_) smallImages_ = nullptr;
  if (AComponent == stateImages_) stateImages_ = nullptr;
}

bool TCustomListView::CanChange(TListItem* Item, TItemChange Change) {
  // Starts as true, so without an OnChanging handler each change is allowed. CanEdit does the
  // same.
  bool allow = true;
  OnChanging(this, Item, Change, allow);
  return allow;
}

void TCustomListView::Change(TListItem* Item, TItemChange Change) { OnChange(this, Item, Change); }

bool TCustomListView::CanEdit(TListItem* Item) {
  bool allow = true;
  OnEditing(this, Item, allow);
  return allow;
}

void TCustomListView::Edit(TListItem* Item, AnsiString& S) { OnEdited(this, Item, S); }

void TCustomListView::ColClick(TListColumn* Column) { OnColumnClick(this, Column); }

void TCustomListView::Delete(TListItem* Item) { OnDeletion(this, Item); }

// Sets both flags of an item in one step, calling itself for the items that must give theirs up.
// Answers false for a null item or when OnChanging refuses, and true also when the item already
// was in the wanted state.
bool TCustomListView::SetItemState(TListItem* Item, bool Selected, bool Focused) {
  if (!Item) return false;
  // One focused item; one selected item unless MultiSelect. The items that
  // lose their state are told first.
  for (TListItem* other : items_->items_) {
    if (other == Item) continue;
    // With B selected and focused, SetItemState(C, true, true) first takes both flags from B, then
    // sets C. Under MultiSelect B keeps its selection and loses only the focus.
    const bool sel = (Selected && !multiSelect_) ? false : other->selected_;
    const bool foc = Focused ? false : other->focused_;
    if (sel != other->selected_ || foc != other->focused_) SetItemState(other, sel, foc);
  }
  if (Item->selected_ == Selected && Item->focused_ == Focused) return true;
  if (!CanChange(Item, ctState)) return false;
  // Noted before the flags are overwritten, as OnSelectItem is for selection changes alone; moving
  // just the focus reports Change only.
  const bool selectionChanged = Item->selected_ != Selected;
  Item->selected_ = Selected;
  Item->focused_ = Focused;
  Invalidate();
  Change(Item, ctState);
  if (selectionChanged) OnSelectItem(this, Item, Selected);
  return true;
}

TListItem* TCustomListView::Selected() const {
  // With several items selected the first in list order is answered, not the one selected last.
  for (TListItem* i : items_->items_)
    if (i->selected_) return i;
  return nullptr;
}

void TCustomListView::SetSelected(TListItem* v) {
  if (v) {
    v->SetSelected(true);
    return;
  }
  // Walks a copy of the list, because each deselection fires events and a handler may insert or
  // sort items, which would upset a loop over the list itself.
  for (TListItem* i : std::vector<TListItem*>(items_->items_))
    if (i->selected_) i->SetSelected(false);
}

TListItem* TCustomListView::ItemFocused() const {
  for (TListItem* i : items_->items_)
    if (i->focused_) return i;
  return nullptr;
}

void TCustomListView::SetItemFocused(TListItem* v) {
  if (v) {
    v->SetFocused(true);
  } else if (TListItem* f = ItemFocused()) {
    f->SetFocused(false);
  }
}

int TCustomListView::SelCount() const {
  return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                        [](const TListItem* i) { return i->selected_; }));
}

// Without a SortProc the order comes from OnCompare when assigned, otherwise from the sort type.
bool TCustomListView::AlphaSort() { return CustomSort(nullptr, 0); }

bool TCustomListView::CustomSort(const TLVCompare& SortProc, long lParam) {
  auto& v = items_->items_;
  auto compare = [&](TListItem* a, TListItem* b) -> int {
    if (SortProc) return SortProc(a, b, lParam);
    if (OnCompare) {
      int r = 0;
      OnCompare(this, a, b, static_cast<int>(lParam), r);
      return r;
    }
    const auto dataOrder = [](const TListItem* x, const TListItem* y) {
      // The data pointers are ordered as addresses, so a number kept in one sorts as unsigned: -1
      // comes after 5.
      return x->data_ < y->data_ ? -1 : x->data_ > y->data_ ? 1 : 0;
    };
    switch (sortType_) {
      case stData: return dataOrder(a, b);
      case stBoth: {
        const int r = CompareCaptions(a->caption_, b->caption_);
        return r != 0 ? r : dataOrder(a, b);
      }
      // Takes in stNone too, so an explicit AlphaSort orders by caption even when automatic
      // sorting is off.
      default: return CompareCaptions(a->caption_, b->caption_);
    }
  };
  // A stable sort, so items that compare equal keep their order and sorting again does not shuffle
  // them. Whatever does the comparing must give a consistent order, as std::stable_sort requires.
  // Only pointers move; selection and focus stay with their items.
  std::stable_sort(v.begin(), v.end(), [&](TListItem* a, TListItem* b) { return compare(a, b) < 0; });
  Invalidate();
  return true;
}

void TCustomListView::SortIfNeeded() {
  // Inside BeginUpdate nothing happens; the outermost EndUpdate calls again with the counter at 0.
  if (sortType_ != stNone && items_->updateCount_ == 0) AlphaSort();
}

void TCustomListView::ItemCaptionChanged() {
  if (sortType_ == stText || sortType_ == stBoth) SortIfNeeded();
}

// ---- layout ----------------------------------------------------------------------------

int TCustomListView::RowHeight() const {
  // The text line plus 3 pixels, or the small image plus 1 if that is more: a 13 pixel line gives
  // 16, and with 16 pixel images the row becomes 17.
  return std::max(LineHeightOf(*Font()) + 3, smallImages_ ? smallImages_->Height() + 1 : 0);
}

int TCustomListView::HeaderHeight() const {
  // Answers 0 when no header shows, so layout code can add it without testing the view style
  // first.
  return viewStyle_ == vsReport && showColumnHeaders_ ? LineHeightOf(*Font()) + 6 : 0;
}

int TCustomListView::ContentWidth(int Column) const {
  int w = 0;
  for (const TListItem* i : items_->items_) {
    // Column 0 is the caption and column n is sub item n - 1. Items with too few sub items simply
    // do not count.
    if (Column == 0) {
      w = std::max(w, TextWidthOf(*Font(), i->caption_));
    } else if (Column - 1 < i->subItems_->Count()) {
      w = std::max(w, TextWidthOf(*Font(), i->subItems_->Get(Column - 1)));
    }
  }
  if (Column == 0 && smallImages_) w += smallImages_->Width() + 4;
  return w;
}

int TCustomListView::ColumnWidthOf(const TListColumn* Column) const {
  const int index = Column->Index();
  // The 12 pixels match the 6 pixel margin PaintWindow leaves on either side of a sub item's text.
  int w = ContentWidth(index) + 12;
  if (Column->StoredWidth() == -2) {
    w = std::max(w, TextWidthOf(*Font(), Column->Caption()) + 12);
    // The last column at -2 also fills what is left of the view: 250 wide with a border and 160
    // taken by the others leaves 250 - 4 - 160 = 86. It gets more if its texts need it.
    if (index == columns_->Count() - 1) {
      int others = 0;
      // This may come back into ColumnWidthOf for another automatic column, but only for one
      // further left, which can't be the last, so the calls end there.
      for (int i = 0; i < index; ++i) others += columns_->Items(i)->Width();
      const int border = borderStyle_ == bsSingle ? 2 : 0;
      w = std::max(w, Width() - 2 * border - others);
    }
  }
  return w;
}

int TCustomListView::CellWidth() const {
  if (viewStyle_ == vsIcon) return kIconCellWidth;
  int w = 0;
  // The list and small icon views give every cell the width of the widest caption, so one long
  // caption widens them all.
  for (const TListItem* i : items_->items_) w = std::max(w, TextWidthOf(*Font(), i->caption_));
  return w + (smallImages_ ? smallImages_->Width() + 4 : 0) + 8;
}

int TCustomListView::PerLine() const {
  const int border = borderStyle_ == bsSingle ? 2 : 0;
  // At least 1, since callers divide by the result. A view 250 wide with a border holds 246 / 75 =
  // 3 icon cells in a line.
  return std::max(1, (Width() - 2 * border) / std::max(1, CellWidth()));
}

TRect TCustomListView::ItemRect(int Index) const {
  if (Index < 0 || Index >= items_->Count()) return TRect{};
  const int b = borderStyle_ == bsSingle ? 2 : 0;
  const int rh = RowHeight();
  switch (viewStyle_) {
    case vsReport: {
      // Counts from the top row: with border 2, header 19, rows of 16 and topIndex_ 5, item 7
      // starts at 2 + 19 + 2 * 16 = 53. Rows scrolled off get a place under or above the header,
      // so callers have to leave those out.
      const int top = b + HeaderHeight() + (Index - topIndex_) * rh;
      int w = 0;
      for (int i = 0; i < columns_->Count(); ++i) w += columns_->Items(i)->Width();
      // Without columns a row would have no width and could be neither seen nor clicked, so it
      // takes the whole inner width.
      if (columns_->Count() == 0) w = Width() - 2 * b;
      return Rect(b, top, b + w, top + rh);
    }
    case vsList: {
      const int rows = std::max(1, (Height() - 2 * b) / rh);
      const int cw = CellWidth();
      // Fills downwards, then to the right: with 9 rows, item 10 is in the second column (10 / 9 =
      // 1), second row (10 % 9 = 1).
      return Bounds(b + (Index / rows) * cw, b + (Index % rows) * rh, cw, rh);
    }
    case vsSmallIcon: {
      const int per = PerLine();
      const int cw = CellWidth();
      // Fills to the right, then downwards, the other way round from the list view: with 3 in a
      // line, item 4 is second in the second line.
      return Bounds(b + (Index % per) * cw, b + (Index / per) * rh, cw, rh);
    }
    case vsIcon: {
      const int per = PerLine();
      const int ih = largeImages_ ? largeImages_->Height() : 32;
      // Room for the image, two caption lines and 8 pixels of spacing: 32 + 2 * 13 + 8 = 66 with a
      // 13 pixel line. Without large images a 32 pixel image is assumed, and LabelRect must assume
      // the same.
      const int ch = ih + 2 * LineHeightOf(*Font()) + 8;
      return Bounds(b + (Index % per) * kIconCellWidth, b + (Index / per) * ch, kIconCellWidth, ch);
    }
  }
  return TRect{};
}

TRect TCustomListView::LabelRect(int Index) const {
  TRect r = ItemRect(Index);
  // Without RowSelect only the first column counts as the label, so the highlight, the focus
  // rectangle and clicks stop at its right edge.
  if (viewStyle_ == vsReport && !rowSelect_ && columns_->Count() > 0) r.Right = r.Left + columns_->Items(0)->Width();
  if (viewStyle_ == vsIcon) {
    const int ih = largeImages_ ? largeImages_->Height() : 32;
    r.Top += ih + 4;
  }
  return r;
}

TRect TCustomListView::ColumnHeaderRect(int Index) const {
  if (Index < 0 || Index >= columns_->Count()) return TRect{};
  const int b = borderStyle_ == bsSingle ? 2 : 0;
  int x = b;
  for (int i = 0; i < Index; ++i) x += columns_->Items(i)->Width();
  return Rect(x, b, x + columns_->Items(Index)->Width(), b + HeaderHeight());
}

TListItem* TCustomListView::GetItemAt(int X, int Y) const {
  // Rows scrolled off the top still have rectangles that can lie under the header; without this
  // test a point in the header would find such a hidden row.
  if (viewStyle_ == vsReport && Y < (borderStyle_ == bsSingle ? 2 : 0) + HeaderHeight()) return nullptr;
  for (int i = 0; i < items_->Count(); ++i) {
    const TRect r = (viewStyle_ == vsReport && !rowSelect_) ? LabelRect(i) : ItemRect(i);
    if (PtInRect(r, Point(X, Y))) return items_->Item(i);
  }
  return nullptr;
}

TListItem* TCustomListView::FindCaption(int StartIndex, std::string_view Value, bool Partial, bool Inclusive,
                                        bool Wrap) const {
  const int n = items_->Count();
  if (n == 0) return nullptr;
  // May be one past the end, which the loop handles: from item 4 of 5, not inclusive, i starts at
  // 5, then wraps to 0 or ends the search. With Wrap the start item itself is tried last.
  int i = std::clamp(StartIndex, 0, n - 1) + (Inclusive ? 0 : 1);
  for (int k = 0; k < n; ++k, ++i) {
    if (i >= n) {
      if (!Wrap) return nullptr;
      i = 0;
    }
    const AnsiString& c = items_->Item(i)->caption_;
    const bool hit = Partial ? (c.size() >= Value.size() && SameText(std::string_view(c).substr(0, Value.size()), Value))
                             : SameText(c, Value);
    if (hit) return items_->Item(i);
  }
  return nullptr;
}

// ---- editing and input -----------------------------------------------------------------

bool TCustomListView::BeginEdit(TListItem* Item) {
  if (!Item || readOnly_ || Item->ListView() != this) return false;
  // A running edit is accepted first, as there is one editor for the whole view. That edit stays
  // closed even if OnEditing then refuses the new one.
  if (editing_) EndEdit(true);
  if (!CanEdit(Item)) return false;
  editing_ = Item;
  editor_.CodePage = CharsetToCodePage(Font()->Charset());
  editor_.SetText(Item->caption_);
  editor_.SelectAll();
  Invalidate();
  return true;
}

void TCustomListView::EndEdit(bool Accept) {
  TListItem* item = editing_;
  if (!item) return;
  // Cleared before any event runs, so a handler that moves the focus and so comes back here
  // through DoExit finds no edit to end a second time.
  editing_ = nullptr;
  Invalidate();
  if (!Accept) return;
  AnsiString s = editor_.Text();
  Edit(item, s);
  // The OnEdited handler may have deleted the item. IndexOf compares pointers without looking into
  // the item, so the test works for a freed one as well. The handler may also have changed the
  // text in s.
  if (items_->IndexOf(item) >= 0) item->SetCaption(s);
}

unsigned TCustomListView::DialogCode() const {
  unsigned code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While editing, Enter and Escape must come to the view to end the edit, instead of going to the
  // form's default and cancel buttons.
  if (editing_) code |= DLGC_WANTALLKEYS;
  return code;
}

void TCustomListView::UserSelect(TListItem* Item, TShiftState Shift, bool Toggle) {
  if (!Item) return;
  if (multiSelect_ && Toggle) {
    SetItemState(Item, !Item->selected_, true);
    // The anchor is the fixed end of later Shift selections. Toggling or plainly selecting an item
    // moves it; extending a range leaves it where it is.
    anchor_ = Item;
  } else if (multiSelect_ && Shift.Contains(ssShift) && anchor_) {
    const int a = anchor_->Index();
    const int b = Item->Index();
    for (int i = 0; i < items_->Count(); ++i) {
      TListItem* it = items_->Item(i);
      // The range may run either way from the anchor. With the anchor at 2, Shift on item 5
      // selects 2 to 5, and Shift on item 3 after that shrinks it to 2 to 3.
      const bool inRange = i >= std::min(a, b) && i <= std::max(a, b);
      // The clicked item is left for the end, so that it takes the focus after the others have
      // their new state.
      if (it != Item) SetItemState(it, inRange, false);
    }
    SetItemState(Item, true, true);
  } else {
    SetItemState(Item, true, true);
    // SetItemState leaves the other selections alone under MultiSelect, so a plain selection
    // clears them here. In a single selection view it has done so already.
    if (multiSelect_) {
      for (TListItem* it : std::vector<TListItem*>(items_->items_))
        if (it != Item && it->selected_) SetItemState(it, false, false);
    }
    anchor_ = Item;
  }
  Item->MakeVisible(false);
}

void TCustomListView::DefaultKeyDown(Word Key, TShiftState Shift) {
  if (editing_) {
    editor_.CodePage = CharsetToCodePage(Font()->Charset());
    if (Key == VK_RETURN) {
      EndEdit(true);
    } else if (Key == VK_ESCAPE) {
      EndEdit(false);
    } else if (Key == VK_DELETE) {
      editor_.DeleteForward();
      Invalidate();
    } else if (editor_.MoveKey(Key, Shift.Contains(ssShift))) {
      Invalidate();
    }
    // While editing no key reaches the navigation below, so arrows move the caret and not the
    // selected item.
    return;
  }
  const int n = items_->Count();
  TListItem* focused = ItemFocused();
  if (Key == VK_F2) {
    if (focused) BeginEdit(focused);
    return;
  }
  if (n == 0) return;
  // With no focused item cur is -1. Down and Right then go to the first item; Up and Left give a
  // negative index, which the clamp turns into 0.
  const int cur = focused ? focused->Index() : -1;
  const int rows = std::max(1, (Height() - 4 - HeaderHeight()) / std::max(1, RowHeight()));
  const int per = PerLine();
  int to = cur;
  const bool grid = viewStyle_ == vsIcon || viewStyle_ == vsSmallIcon;
  switch (Key) {
    // In the icon views the items run across, so up and down jump by a whole line; elsewhere the
    // next item is the one below.
    case VK_UP: to = cur - (grid ? per : 1); break;
    case VK_DOWN: to = cur < 0 ? 0 : cur + (grid ? per : 1); break;
    case VK_LEFT:
      if (viewStyle_ == vsReport) return;
      // A list view column holds as many items as there are rows, so going back by that number
      // lands on the same row one column to the left.
      to = cur - (viewStyle_ == vsList ? rows : 1);
      break;
    case VK_RIGHT:
      if (viewStyle_ == vsReport) return;
      to = cur < 0 ? 0 : cur + (viewStyle_ == vsList ? rows : 1);
      break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = cur - rows; break;
    case VK_NEXT: to = cur + rows; break;
    case VK_SPACE:
      if (multiSelect_ && focused && Shift.Contains(ssCtrl)) UserSelect(focused, Shift, true);
      return;
    default: return;
  }
  // Steps past either end stop at the first or last item: Page Down from item 8 of 10 with 7 rows
  // gives 15, which becomes 9.
  to = std::clamp(to, 0, n - 1);
  // A focused item may be unselected, after a click on the empty area for instance. A key that
  // leads to the same item then selects it again.
  if (to != cur || !items_->Item(to)->selected_) UserSelect(items_->Item(to), Shift, false);
}

void TCustomListView::DefaultChar(char Key) {
  if (editing_) {
    editor_.CodePage = CharsetToCodePage(Font()->Charset());
    // Enter and Escape are handled in DefaultKeyDown and must not end up as characters in the
    // text.
    if (Key != '\r' && Key != 27) {
      editor_.TypeChar(Key);
      Invalidate();
    }
    return;
  }
  const auto b = static_cast<unsigned char>(Key);
  // Control characters and the space start no search. The unsigned value lets letters above 127
  // through, which a signed char would make negative.
  if (b <= 32 || items_->Count() == 0) return;
  TListItem* focused = ItemFocused();
  const int start = focused ? focused->Index() : -1;
  const char s[2] = {Key, 0};
  // Looks beyond the focused item, so pressing a letter again goes on to the next match: with
  // "Apple", "Avocado" and "Beet", pressing "a" on "Apple" selects "Avocado" and the next press
  // wraps to "Apple". With nothing focused the first item is included.
  if (TListItem* hit = FindCaption(std::max(start, 0), s, true, start < 0, true)) UserSelect(hit, {}, false);
}

void TCustomListView::DoExit() {
  // Leaving the view accepts the edit, as a mouse press does; only Escape or CancelEdit drops the
  // text.
  if (editing_) EndEdit(true);
  TWinControl::DoExit();
}

void TCustomListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Done before the hit test, because accepting a caption can sort the list and put another item
  // under the mouse.
  if (editing_) EndEdit(true);
  if (Button == mbLeft) {
    const int b = borderStyle_ == bsSingle ? 2 : 0;
    // A press in the header stays with the header: it reports the column when ColumnClick is set
    // and leaves the selection as it is.
    if (viewStyle_ == vsReport && showColumnHeaders_ && Y >= b && Y < b + HeaderHeight()) {
      for (int i = 0; i < columns_->Count(); ++i) {
        if (PtInRect(ColumnHeaderRect(i), Point(X, Y))) {
          if (columnClick_) ColClick(columns_->Items(i));
          break;
        }
      }
    } else if (TListItem* item = GetItemAt(X, Y)) {
      const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssDouble);
      // Must be worked out before UserSelect, which selects and focuses the item and would make a
      // first click look like a second one. A double click is not plain, so it does not open the
      // editor.
      const bool again = plain && item->focused_ && item->selected_ && SelCount() == 1;
      UserSelect(item, Shift, multiSelect_ && Shift.Contains(ssCtrl));
      // A second click on the caption of the only selected item edits it.
      if (again && PtInRect(LabelRect(item->Index()), Point(X, Y))) BeginEdit(item);
    } else if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
      // A press on the empty area without Shift or Ctrl clears the selection but passes the focus
      // along unchanged, so the keys go on from the same item.
      for (TListItem* it : std::vector<TListItem*>(items_->items_))
        if (it->selected_) SetItemState(it, false, it->focused_);
    }
  }
  // Called last, so that the inherited handling finds the selection already updated.
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListView::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    if (TCanvas* c = PaintMessageCanvas(Message)) PaintWindow(*c);
    // WM_PAINT ends here even when the message brings no canvas; the inherited handling does not
    // see it.
    return;
  }
  TWinControl::WndProc(Message);
}

// ---- painting --------------------------------------------------------------------------

void TCustomListView::PaintWindow(TCanvas& c) {
  TRect client = ClientRect();
  FillSolid(c, client, Color());
  if (borderStyle_ == bsSingle) SunkenBorder(c, client);
  const bool focused = Focused();
  const int lh = LineHeightOf(*Font());
  const TColor textColor = EnabledInTree() ? Font()->Color() : clGrayText;
  if (viewStyle_ == vsReport && showColumnHeaders_) {
    for (int i = 0; i < columns_->Count(); ++i) {
      const TRect hr = IntersectRect(ColumnHeaderRect(i), client);
      if (IsRectEmpty(hr)) continue;
      ButtonFace(c, hr, false);
      const TListColumn* col = columns_->Items(i);
      const unsigned align = col->Alignment() == taRightJustify ? DT_RIGHT : col->Alignment() == taCenter ? DT_CENTER : DT_LEFT;
      TextIn(c, InflateRect(hr, -6, 0), col->Caption(), align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, clBtnText);
    }
  }
  for (int i = 0; i < items_->Count(); ++i) {
    const TListItem* item = items_->Item(i);
    const TRect ir = ItemRect(i);
    // Leaves out rows scrolled above topIndex_, whose rectangles may still reach into the client
    // area and would be drawn over the header.
    if (viewStyle_ == vsReport && (ir.Bottom <= client.Top + HeaderHeight() || i < topIndex_)) continue;
    if (IsRectEmpty(IntersectRect(ir, client))) continue;
    // Without the focus the selection shows only if HideSelection is off, and then in clBtnFace
    // with normal text instead of the highlight colours.
    const bool highlight = item->selected_ && (focused || !hideSelection_);
    const TRect label = IntersectRect(LabelRect(i), client);
    if (highlight) FillSolid(c, label, focused ? clHighlight : clBtnFace);
    const TColor fg = highlight && focused ? clHighlightText : textColor;
    if (viewStyle_ == vsIcon) {
      const int iw = largeImages_ ? largeImages_->Width() : 32;
      if (largeImages_) largeImages_->Draw(&c, ir.Left + (ir.Width() - iw) / 2, ir.Top + 2, item->imageIndex_, EnabledInTree());
      TextIn(c, label, item->caption_, DT_CENTER | DT_NOPREFIX, fg);
    } else {
      int x = ir.Left + 2;
      if (smallImages_) {
        smallImages_->Draw(&c, x, ir.Top + (ir.Height() - smallImages_->Height()) / 2, item->imageIndex_, EnabledInTree());
        x += smallImages_->Width() + 4;
      }
      // Right edge of the caption and start of the sub items: the first column's width in a
      // report, otherwise the end of the cell.
      const int col0 = viewStyle_ == vsReport && columns_->Count() > 0 ? ir.Left + columns_->Items(0)->Width() : ir.Right;
      TextIn(c, Rect(x, ir.Top, col0 - 2, ir.Bottom), item->caption_, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, fg);
      if (viewStyle_ == vsReport) {
        int cx = col0;
        for (int k = 1; k < columns_->Count(); ++k) {
          const TListColumn* col = columns_->Items(k);
          const int w = col->Width();
          if (k - 1 < item->subItems_->Count()) {
            const unsigned align = col->Alignment() == taRightJustify ? DT_RIGHT : col->Alignment() == taCenter ? DT_CENTER : DT_LEFT;
            // Without RowSelect the highlight covers only the first column, so highlighted text
            // colour on the sub items would stand on the normal background.
            const TColor sub = highlight && focused && rowSelect_ ? clHighlightText : textColor;
            TextIn(c, Rect(cx + 6, ir.Top, cx + w - 6, ir.Bottom), item->subItems_->Get(k - 1),
                   align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, sub);
          }
          // Moves on even when the item has no text for this column, so that later columns stay
          // under their headers.
          cx += w;
        }
        if (gridLines_) {
          c.Pen()->SetColor(clBtnFace);
          c.MoveTo(ir.Left, ir.Bottom - 1);
          c.LineTo(ir.Right, ir.Bottom - 1);
        }
      }
    }
    if (focused && item->focused_ && editing_ != item) c.DrawFocusRect(label);
    if (editing_ == item) {
      // The caption editor over the label.
      const TRect er = Rect(label.Left, label.Top, std::max(label.Right, label.Left + TextWidthOf(*Font(), editor_.Text()) + 8), label.Top + lh + 4);
      // The box is at least as wide as the label and grows with the text. It is painted over the
      // caption drawn above, and may cover the cells to its right.
      FillSolid(c, er, clWindow);
      c.Brush()->SetColor(clWindowFrame);
      c.FrameRect(er);
      const int tx = er.Left + 2;
      const int ty = er.Top + 2;
      c.Brush()->SetColor(clWindow);
      c.Font()->SetColor(clWindowText);
      c.TextRect(InflateRect(er, -1, -1), tx, ty, editor_.Text());
      // The selected part is drawn a second time over the finished text. It starts at the width of
      // the text before it, so both drawings line up.
      if (editor_.SelLength() > 0) {
        const std::string_view t = editor_.Text();
        const int x1 = tx + TextWidthOf(*Font(), t.substr(0, static_cast<size_t>(editor_.SelStart())));
        const std::string_view sel = t.substr(static_cast<size_t>(editor_.SelStart()), static_cast<size_t>(editor_.SelLength()));
        c.Brush()->SetColor(clHighlight);
        c.Font()->SetColor(clHighlightText);
        c.TextRect(Rect(x1, ty, x1 + TextWidthOf(*Font(), sel), ty + lh), x1, ty, sel);
      }
      // The caret is a plain line drawn with the rest, so it shows only while the view has the
      // focus and moves only when the view is redrawn.
      if (focused) {
        const int cx = tx + editor_.XOfPosition(*Font(), editor_.Caret());
        c.Pen()->SetColor(clWindowText);
        c.MoveTo(cx, ty);
        c.LineTo(cx, ty + lh);
      }
    }
  }
}

// The view's own properties refer to TCustomListView members, while PublishStandard adds inherited
// ones by name. The two alternate, which sets the order of the whole list: properties first, then
// events.
KQ_IMPLEMENT_CLASS(TListView, [](TClassBuilder<TListView>& c) {
  PublishStandard(c, {"Align"});
  c.Property("BorderStyle", &TCustomListView::BorderStyle, &TCustomListView::SetBorderStyle, TypeInfoBorderStyle());
  PublishStandard(c, {"Color"});
  c.Property("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns);
  c.Property("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick);
  PublishStandard(c, {"Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines);
  c.Property("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection);
  c.Property("Items", &TCustomListView::Items, &TCustomListView::SetItems);
  c.Property("LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages);
  c.Property("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect);
  c.Property("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly);
  c.Property("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect);
  PublishStandard(c, {"ParentColor", "ParentFont", "ParentShowHint", "PopupMenu"});
  c.Property("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders);
  PublishStandard(c, {"ShowHint"});
  c.Property("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages);
  c.Property("SortType", &TCustomListView::SortType, &TCustomListView::SetSortType);
  c.Property("StateImages", &TCustomListView::StateImages, &TCustomListView::SetStateImages);
  PublishStandard(c, {"TabOrder", "TabStop"});
  c.Property("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle);
  PublishStandard(c, {"Visible"});
  c.Property("OnChange", &TCustomListView::OnChange);
  c.Property("OnChanging", &TCustomListView::OnChanging);
  PublishStandard(c, {"OnClick"});
  c.Property("OnColumnClick", &TCustomListView::OnColumnClick);
  c.Property("OnCompare", &TCustomListView::OnCompare);
  PublishStandard(c, {"OnDblClick"});
  c.Property("OnDeletion", &TCustomListView::OnDeletion);
  PublishStandard(c, {"OnDragDrop", "OnDragOver"});
  c.Property("OnEdited", &TCustomListView::OnEdited);
  c.Property("OnEditing", &TCustomListView::OnEditing);
  PublishStandard(c, {"OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                      "OnMouseDown", "OnMouseMove", "OnMouseUp"});
  c.Property("OnSelectItem", &TCustomListView::OnSelectItem);
  PublishStandard(c, {"OnStartDock", "OnStartDrag"});
})
TListView::~TListView() = default;

} // namespace kq
