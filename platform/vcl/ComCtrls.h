#pragma once
// The common controls: list view, tree view, page control with tab sheets,
// tool bar with tool buttons, status bar and animation.
//
// List view and tree view tell changes of their items the way the
// platform's windows notify them, also for changes made from code: a
// caption or a selection that changes asks OnChanging (which may refuse)
// and then tells OnChange (and OnSelectItem for the selection). A page
// control set from code (ActivePage, ActivePageIndex, TabIndex) fires
// neither OnChanging nor OnChange; the sheets' OnHide and OnShow fire when
// their showing changes. A user's tab click asks OnChanging, changes the
// page and tells OnChange; SelectNextPage does the same.
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Collection.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/TextEditor.h"

namespace kq {

class TCustomListView;
class TListItems;
class TCustomTreeView;
class TTreeNodes;
class TCustomTabControl;
class TPageControl;
class TToolBar;
class TStatusBar;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
KQ_DECLARE_ENUM_TYPE(KQ_API, TViewStyle)
enum TSortType { stNone, stData, stText, stBoth };
KQ_DECLARE_ENUM_TYPE(KQ_API, TSortType)
enum TItemChange { ctText, ctImage, ctState };
KQ_DECLARE_ENUM_TYPE(KQ_API, TItemChange)

// ---- list view ------------------------------------------------------------------

class KQ_API TListColumn : public TCollectionItem {
  KQ_CLASS(TListColumn, TCollectionItem)
public:
  explicit TListColumn(TCollection* Collection);
  ~TListColumn() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v);
  // -1 fits the widest entry, -2 also the caption and, for the last
  // column, fills the list's width; reading answers the width in pixels.
  int Width() const;
  void SetWidth(int v);
  // The width as set (-1 and -2 stay).
  int StoredWidth() const { return width_; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int v);
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  long Tag() const { return tag_; }
  void SetTag(long v) { tag_ = v; }

  void Assign(TPersistent* Source) override;
  AnsiString DisplayName() const override;
  TCustomListView* ListView() const;

private:
  AnsiString caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = false;
  int minWidth_ = 0;
  int maxWidth_ = 0;
  int imageIndex_ = -1;
  long tag_ = 0;
};

class KQ_API TListColumns : public TCollection {
  KQ_CLASS(TListColumns, TCollection)
public:
  explicit TListColumns(TCustomListView* AOwner);
  ~TListColumns() override;
  TListColumn* Add();
  TListColumn* Items(int Index) const;
  TCustomListView* ListView() const { return listView_; }

protected:
  void Update(TCollectionItem* Item) override;

private:
  TCustomListView* listView_;
};

class KQ_API TListItem : public TPersistent {
  KQ_CLASS(TListItem, TPersistent)
public:
  explicit TListItem(TListItems* AOwner);
  ~TListItem() override;

  const AnsiString& Caption() const { return caption_; }
  // Asks OnChanging (ctText), tells OnChange and keeps a sorted list
  // sorted.
  void SetCaption(const AnsiString& v);
  // The texts of the other columns.
  TStrings* SubItems() const { return subItems_.get(); }
  void SetSubItems(TStrings* v);
  void* Data() const { return data_; }
  void SetData(void* v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  int StateIndex() const { return stateIndex_; }
  void SetStateIndex(int v);
  bool Selected() const { return selected_; }
  void SetSelected(bool v);
  bool Focused() const { return focused_; }
  void SetFocused(bool v);
  int Index() const;
  TListItems* Owner() const { return owner_; }
  TCustomListView* ListView() const;

  void Delete();
  // Starts caption editing (OnEditing may refuse); false when refused.
  bool EditCaption();
  void CancelEdit();
  void MakeVisible(bool PartialOK = false);
  // Where the item stands in the list's client area.
  TRect DisplayRect() const;

  void Assign(TPersistent* Source) override;

private:
  friend class TCustomListView;
  friend class TListItems;
  void SubItemsChanged(TObject* Sender);
  TListItems* owner_;
  AnsiString caption_;
  TOwned<TStringList> subItems_;
  void* data_ = nullptr;
  int imageIndex_ = -1;
  int stateIndex_ = -1;
  bool selected_ = false;
  bool focused_ = false;
};

class KQ_API TListItems : public TPersistent {
  KQ_CLASS(TListItems, TPersistent)
public:
  explicit TListItems(TCustomListView* AOwner);
  ~TListItems() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError outside 0..Count-1.
  TListItem* Item(int Index) const;
  TListItem* operator[](int Index) const { return Item(Index); }
  TListItem* Add();
  TListItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  int IndexOf(const TListItem* Value) const;
  // A sorted list sorts again at the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  TCustomListView* Owner() const { return owner_; }

  void Assign(TPersistent* Source) override;

private:
  friend class TCustomListView;
  friend class TListItem;
  TCustomListView* owner_;
  std::vector<TListItem*> items_;
  int updateCount_ = 0;
};

KQ_EVENT_TYPE(TLVChangeEvent, TObject*, TListItem*, TItemChange)
KQ_EVENT_TYPE(TLVChangingEvent, TObject*, TListItem*, TItemChange, bool&)
KQ_EVENT_TYPE(TLVColumnClickEvent, TObject*, TListColumn*)
KQ_EVENT_TYPE(TLVCompareEvent, TObject*, TListItem*, TListItem*, int, int&)
KQ_EVENT_TYPE(TLVSelectItemEvent, TObject*, TListItem*, bool)
KQ_EVENT_TYPE(TLVEditingEvent, TObject*, TListItem*, bool&)
KQ_EVENT_TYPE(TLVEditedEvent, TObject*, TListItem*, AnsiString&)
KQ_EVENT_TYPE(TLVDeletedEvent, TObject*, TListItem*)

// < 0 when Item1 goes first; lParam is what CustomSort was given.
using TLVCompare = std::function<int(TListItem* Item1, TListItem* Item2, long lParam)>;

class KQ_API TCustomListView : public TWinControl {
  KQ_CLASS(TCustomListView, TWinControl)
public:
  explicit TCustomListView(TComponent* AOwner);
  ~TCustomListView() override;

  TListColumns* Columns() const { return columns_.get(); }
  void SetColumns(TListColumns* v);
  TListItems* Items() const { return items_.get(); }
  void SetItems(TListItems* v);
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool v);
  // A read-only list does not edit captions.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  bool ShowColumnHeaders() const { return showColumnHeaders_; }
  void SetShowColumnHeaders(bool v);
  // Clicking a column header fires OnColumnClick.
  bool ColumnClick() const { return columnClick_; }
  void SetColumnClick(bool v) { columnClick_ = v; }
  bool GridLines() const { return gridLines_; }
  void SetGridLines(bool v);
  TSortType SortType() const { return sortType_; }
  void SetSortType(TSortType v);
  TCustomImageList* LargeImages() const { return largeImages_; }
  void SetLargeImages(TCustomImageList* v);
  TCustomImageList* SmallImages() const { return smallImages_; }
  void SetSmallImages(TCustomImageList* v);
  TCustomImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TCustomImageList* v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);

  // The first selected item; setting it selects it (alone unless
  // MultiSelect); nullptr unselects every item.
  TListItem* Selected() const;
  void SetSelected(TListItem* v);
  TListItem* ItemFocused() const;
  void SetItemFocused(TListItem* v);
  int SelCount() const;
  // Sorts by OnCompare when assigned, else by SortType (stable).
  bool AlphaSort();
  bool CustomSort(const TLVCompare& SortProc, long lParam);
  TListItem* GetItemAt(int X, int Y) const;
  TListItem* FindCaption(int StartIndex, std::string_view Value, bool Partial, bool Inclusive, bool Wrap) const;

  // Caption editing: the item being edited and the editor's state.
  bool IsEditing() const { return editing_ != nullptr; }
  TListItem* EditingItem() const { return editing_; }
  const TTextEditor& CaptionEditor() const { return editor_; }
  // Ends the editing: with Accept the edited text goes through OnEdited
  // to the caption; without it nothing changes.
  void EndEdit(bool Accept);

  // Layout in client coordinates.
  int RowHeight() const;
  int HeaderHeight() const;
  TRect ItemRect(int Index) const;
  // The header rectangle of column Index (report style).
  TRect ColumnHeaderRect(int Index) const;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

  TLVChangeEvent OnChange;
  TLVChangingEvent OnChanging;
  TLVColumnClickEvent OnColumnClick;
  TLVCompareEvent OnCompare;
  TLVSelectItemEvent OnSelectItem;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;
  TLVDeletedEvent OnDeletion;

protected:
  virtual bool CanChange(TListItem* Item, TItemChange Change);
  virtual void Change(TListItem* Item, TItemChange Change);
  virtual bool CanEdit(TListItem* Item);
  virtual void Edit(TListItem* Item, AnsiString& S);
  virtual void ColClick(TListColumn* Column);
  virtual void Delete(TListItem* Item);
  unsigned DialogCode() const override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DefaultChar(char Key) override;
  bool TakesFocusOnPress() const override { return true; }
  void DoExit() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void PaintWindow(TCanvas& Canvas);

private:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumn;
  friend class TListColumns;
  // Applies a selection and focus state as the window does: asks, sets,
  // tells; false when OnChanging refused.
  bool SetItemState(TListItem* Item, bool Selected, bool Focused);
  void ItemCaptionChanged();
  void SortIfNeeded();
  bool BeginEdit(TListItem* Item);
  // The user moved to Item (click or key): focus and selection.
  void UserSelect(TListItem* Item, TShiftState Shift, bool Toggle);
  int ColumnWidthOf(const TListColumn* Column) const;
  int ContentWidth(int Column) const;
  int CellWidth() const;
  int PerLine() const;
  TRect LabelRect(int Index) const;

  TOwned<TListColumns> columns_;
  TOwned<TListItems> items_;
  TViewStyle viewStyle_ = vsIcon;
  bool multiSelect_ = false;
  bool rowSelect_ = false;
  bool readOnly_ = false;
  bool hideSelection_ = true;
  bool showColumnHeaders_ = true;
  bool columnClick_ = true;
  bool gridLines_ = false;
  TSortType sortType_ = stNone;
  TCustomImageList* largeImages_ = nullptr;
  TCustomImageList* smallImages_ = nullptr;
  TCustomImageList* stateImages_ = nullptr;
  TBorderStyle borderStyle_ = bsSingle;
  TListItem* editing_ = nullptr;
  TTextEditor editor_;
  TListItem* anchor_ = nullptr;
  int topIndex_ = 0;
};

class KQ_API TListView : public TCustomListView {
  KQ_CLASS(TListView, TCustomListView)
public:
  using TCustomListView::TCustomListView;
  ~TListView() override;
};

// ---- tree view ------------------------------------------------------------------

class KQ_API TTreeNode : public TPersistent {
  KQ_CLASS(TTreeNode, TPersistent)
public:
  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;

  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& v);
  void* Data() const { return data_; }
  void SetData(void* v) { data_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int v);
  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  // Raises EListError outside 0..Count-1.
  TTreeNode* Item(int Index) const;
  int Index() const;
  // The position in the depth-first order of the whole tree.
  int AbsoluteIndex() const;
  int Level() const;
  bool HasChildren() const { return !children_.empty(); }
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool v);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool Selected() const;
  void SetSelected(bool v);
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in depth-first order.
  TTreeNode* GetNext() const;
  void Delete();
  void DeleteChildren();
  TTreeNodes* Owner() const { return owner_; }
  TCustomTreeView* TreeView() const;

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  std::vector<TTreeNode*>& Siblings() const;
  TTreeNodes* owner_;
  TTreeNode* parent_ = nullptr;
  std::vector<TTreeNode*> children_;
  AnsiString text_;
  void* data_ = nullptr;
  int imageIndex_ = -1;
  int selectedIndex_ = -1;
  bool expanded_ = false;
};

class KQ_API TTreeNodes : public TPersistent {
  KQ_CLASS(TTreeNodes, TPersistent)
public:
  explicit TTreeNodes(TCustomTreeView* AOwner);
  ~TTreeNodes() override;

  // All nodes of the tree.
  int Count() const;
  // By absolute index; raises EListError outside 0..Count-1.
  TTreeNode* Item(int Index) const;
  TTreeNode* operator[](int Index) const { return Item(Index); }
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  // After the last sibling of Sibling (at the top when Sibling is nullptr).
  TTreeNode* Add(TTreeNode* Sibling, const AnsiString& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const AnsiString& S, void* Ptr);
  // As the last child of Parent (at the top when Parent is nullptr).
  TTreeNode* AddChild(TTreeNode* Parent, const AnsiString& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const AnsiString& S, void* Ptr);
  // Before Sibling.
  TTreeNode* Insert(TTreeNode* Sibling, const AnsiString& S);
  void Delete(TTreeNode* Node);
  void Clear();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  TCustomTreeView* Owner() const { return owner_; }

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* AddTo(std::vector<TTreeNode*>& list, size_t at, TTreeNode* parent, const AnsiString& S, void* Ptr);
  TCustomTreeView* owner_;
  std::vector<TTreeNode*> roots_;
  int updateCount_ = 0;
};

KQ_EVENT_TYPE(TTVChangedEvent, TObject*, TTreeNode*)
KQ_EVENT_TYPE(TTVChangingEvent, TObject*, TTreeNode*, bool&)

class KQ_API TCustomTreeView : public TWinControl {
  KQ_CLASS(TCustomTreeView, TWinControl)
public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return items_.get(); }
  // Selecting asks OnChanging and tells OnChange, from code too.
  TTreeNode* Selected() const { return selected_; }
  void SetSelected(TTreeNode* v);
  int Indent() const { return indent_; }
  void SetIndent(int v);
  bool ShowButtons() const { return showButtons_; }
  void SetShowButtons(bool v);
  bool ShowLines() const { return showLines_; }
  void SetShowLines(bool v);
  bool ShowRoot() const { return showRoot_; }
  void SetShowRoot(bool v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  void FullExpand();
  void FullCollapse();
  // The node of the row at Y; nullptr below the last.
  TTreeNode* GetNodeAt(int X, int Y) const;
  int RowHeight() const;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;

protected:
  unsigned DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  bool TakesFocusOnPress() const override { return true; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void PaintWindow(TCanvas& Canvas);

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  std::vector<TTreeNode*> VisibleNodes() const;
  void NodeDeleting(TTreeNode* Node);
  TOwned<TTreeNodes> items_;
  TTreeNode* selected_ = nullptr;
  int indent_ = 19;
  bool showButtons_ = true;
  bool showLines_ = true;
  bool showRoot_ = true;
  bool readOnly_ = false;
  bool hideSelection_ = true;
  TCustomImageList* images_ = nullptr;
  int topIndex_ = 0;
};

class KQ_API TTreeView : public TCustomTreeView {
  KQ_CLASS(TTreeView, TCustomTreeView)
public:
  using TCustomTreeView::TCustomTreeView;
  ~TTreeView() override;
};

// ---- page control -----------------------------------------------------------------

KQ_EVENT_TYPE(TDrawTabEvent, TCustomTabControl*, int, const TRect&, bool)
KQ_EVENT_TYPE(TTabChangingEvent, TObject*, bool&)

// The tab strip: tabs along the top, one per visible page, each as wide as
// its caption plus 12 pixels (TabWidth when set) and as high as the text
// plus 6 (TabHeight when set), from the left edge plus 2; the pages fill
// the display rectangle below. A control whose window style has
// TCS_OWNERDRAWFIXED (OwnerDraw sets it) draws every tab through DrawTab.
class KQ_API TCustomTabControl : public TWinControl {
  KQ_CLASS(TCustomTabControl, TWinControl)
public:
  explicit TCustomTabControl(TComponent* AOwner);
  ~TCustomTabControl() override;

  // The canvas DrawTab draws on: the painter's while painting, in the
  // control's font and colour; otherwise the control's own one.
  TCanvas* Canvas() const { return canvas_; }
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool v);
  int TabHeight() const { return tabHeight_; }
  void SetTabHeight(int v);
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int v);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);

  // The tabs shown and the current one (-1 for none).
  virtual int TabCount() const = 0;
  virtual AnsiString TabCaption(int Index) const = 0;
  virtual int TabIndex() const = 0;
  // The tab's rectangle in client coordinates; empty for a bad index.
  TRect TabRect(int Index) const;
  // The tab under (X, Y); -1 for none.
  int IndexOfTabAt(int X, int Y) const;
  // Where the pages go.
  TRect DisplayRect() const;
  void AdjustClientRect(TRect& Rect) const override;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;

protected:
  // OnChanging; false when it refused.
  virtual bool CanChange();
  virtual void Change();
  // An owner-drawn tab: OnDrawTab when assigned, else the rectangle filled.
  virtual void DrawTab(int TabIndex, const TRect& Rect, bool Active);
  // The user chose tab Index (after OnChanging allowed it).
  virtual void SelectTab(int Index) = 0;
  void CreateParams(TCreateParams& Params) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void PaintWindow(TCanvas& Canvas);
  int StripHeight() const;

private:
  TOwned<TRecordingCanvas> ownCanvas_;
  TCanvas* canvas_;
  bool ownerDraw_ = false;
  int tabHeight_ = 0;
  int tabWidth_ = 0;
  TCustomImageList* images_ = nullptr;
};

class KQ_API TTabSheet : public TWinControl {
  KQ_CLASS(TTabSheet, TWinControl)
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* v);
  // A sheet without a tab can still be the active page.
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  int PageIndex() const;
  void SetPageIndex(int v);
  // The index among the visible tabs; -1 without a tab.
  int TabIndex() const;
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);

  // Attaching the sheet to a page control as its parent makes it a page.
  void SetParent(TWinControl* AParent) override;
  void WndProc(TMessage& Message) override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

protected:
  virtual void DoShow();
  virtual void DoHide();

private:
  friend class TPageControl;
  // OnShow or OnHide when Showing changed since the last look.
  void CheckShowing();
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
  int imageIndex_ = -1;
  bool wasShowing_ = false;
};

class KQ_API TPageControl : public TCustomTabControl {
  KQ_CLASS(TPageControl, TCustomTabControl)
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Raises EListError outside 0..PageCount-1.
  TTabSheet* Pages(int Index) const;
  TTabSheet* ActivePage() const { return activePage_; }
  // Fires no OnChanging or OnChange. The focus leaves a control on the
  // page that goes (a failing exit keeps the page) and the new page takes
  // it when the old one had it.
  void SetActivePage(TTabSheet* Page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int v);
  int TabIndex() const override;
  // The page of visible tab v becomes active (no events).
  void SetTabIndex(int v);
  int TabCount() const override;
  AnsiString TabCaption(int Index) const override;
  // The next page after CurPage (cyclic); with CheckTabVisible only pages
  // with a tab. nullptr when there is none.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
  // The next page, as a tab click chooses it: OnChanging, then OnChange.
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
  // The page of a visible tab; nullptr for a bad index.
  TTabSheet* PageOfTab(int TabIndex) const;

  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  void SelectTab(int Index) override;

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void ChangeActivePage(TTabSheet* Page);
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};

// ---- tool bar -------------------------------------------------------------------

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
KQ_DECLARE_ENUM_TYPE(KQ_API, TToolButtonStyle)

class KQ_API TToolButton : public TGraphicControl {
  KQ_CLASS(TToolButton, TGraphicControl)
public:
  explicit TToolButton(TComponent* AOwner);
  ~TToolButton() override;

  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  // The menu the arrow of a drop-down button pops up.
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* v);
  // A check button toggles Down when clicked; setting it fires nothing.
  bool Down() const { return down_; }
  void SetDown(bool v);
  // Check buttons of a group: one is down.
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v) { allowAllUp_ = v; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool v);
  TToolBar* ToolBar() const;
  // The arrow part of a drop-down button (client coordinates).
  TRect ArrowRect() const;

  void Click() override;
  void SetParent(TWinControl* AParent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  void Rearrange();
  TToolButtonStyle style_ = tbsButton;
  int imageIndex_ = -1;
  TPopupMenu* dropdownMenu_ = nullptr;
  bool down_ = false;
  bool grouped_ = false;
  bool allowAllUp_ = false;
  bool wrap_ = false;
  bool pressed_ = false;
};

// Places its tool buttons left to right in their order, ButtonWidth wide
// (with ShowCaptions at least caption plus 8) and ButtonHeight high;
// separators keep their own width.
class KQ_API TToolBar : public TWinControl {
  KQ_CLASS(TToolBar, TWinControl)
public:
  explicit TToolBar(TComponent* AOwner);
  ~TToolBar() override;

  int ButtonCount() const;
  // In placing order; raises EListError outside 0..ButtonCount-1.
  TToolButton* Buttons(int Index) const;
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int v);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool v);
  int Indent() const { return indent_; }
  void SetIndent(int v);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  TCustomImageList* DisabledImages() const { return disabledImages_; }
  void SetDisabledImages(TCustomImageList* v);
  void ArrangeButtons();

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

private:
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  bool flat_ = false;
  bool showCaptions_ = false;
  int indent_ = 0;
  TCustomImageList* images_ = nullptr;
  TCustomImageList* disabledImages_ = nullptr;
  bool arranging_ = false;
};

// ---- status bar ---------------------------------------------------------------

enum TStatusPanelStyle { psText, psOwnerDraw };
KQ_DECLARE_ENUM_TYPE(KQ_API, TStatusPanelStyle)
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
KQ_DECLARE_ENUM_TYPE(KQ_API, TStatusPanelBevel)

class KQ_API TStatusPanel : public TCollectionItem {
  KQ_CLASS(TStatusPanel, TCollectionItem)
public:
  explicit TStatusPanel(TCollection* Collection);
  ~TStatusPanel() override;
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel v);
  TStatusPanelStyle Style() const { return style_; }
  void SetStyle(TStatusPanelStyle v);
  void Assign(TPersistent* Source) override;

private:
  AnsiString text_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  TStatusPanelBevel bevel_ = pbLowered;
  TStatusPanelStyle style_ = psText;
};

class KQ_API TStatusPanels : public TCollection {
  KQ_CLASS(TStatusPanels, TCollection)
public:
  explicit TStatusPanels(TStatusBar* AOwner);
  ~TStatusPanels() override;
  TStatusPanel* Add();
  TStatusPanel* Items(int Index) const;
  TStatusBar* StatusBar() const { return statusBar_; }

protected:
  void Update(TCollectionItem* Item) override;

private:
  TStatusBar* statusBar_;
};

class KQ_API TStatusBar : public TWinControl {
  KQ_CLASS(TStatusBar, TWinControl)
public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  TStatusPanels* Panels() const { return panels_.get(); }
  void SetPanels(TStatusPanels* v);
  // One text over the whole bar instead of the panels.
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  const AnsiString& SimpleText() const { return simpleText_; }
  void SetSimpleText(const AnsiString& v);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool v);
  void WndProc(TMessage& Message) override;

private:
  void PaintBar(TCanvas& Canvas);
  TOwned<TStatusPanels> panels_;
  bool simplePanel_ = false;
  AnsiString simpleText_;
  bool sizeGrip_ = true;
};

// ---- animation -------------------------------------------------------------------

enum TCommonAVI {
  aviNone,
  aviFindFolder,
  aviFindFile,
  aviFindComputer,
  aviCopyFiles,
  aviCopyFile,
  aviRecycleFile,
  aviEmptyRecycle,
  aviDeleteFile
};
KQ_DECLARE_ENUM_TYPE(KQ_API, TCommonAVI)

// Plays one of the system's animations; only whether it runs is kept.
class KQ_API TAnimate : public TWinControl {
  KQ_CLASS(TAnimate, TWinControl)
public:
  explicit TAnimate(TComponent* AOwner);
  ~TAnimate() override;
  TCommonAVI CommonAVI() const { return commonAVI_; }
  void SetCommonAVI(TCommonAVI v);
  // Starting needs an animation; aviNone stays stopped.
  bool Active() const { return active_; }
  void SetActive(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v) { center_ = v; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; }
  int Repetitions() const { return repetitions_; }
  void SetRepetitions(int v) { repetitions_ = v; }
  void Play(int FromFrame, int ToFrame, int Count);
  void Stop();
  void WndProc(TMessage& Message) override;

private:
  TCommonAVI commonAVI_ = aviNone;
  bool active_ = false;
  bool center_ = true;
  bool transparent_ = true;
  int repetitions_ = 0;
};

} // namespace kq
