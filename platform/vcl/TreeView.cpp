/*
 * Holds a tree of nodes and shows it as a list of rows. The view owns a TTreeNodes, which owns the
 * root nodes, and each node owns its children; the parent, owner and selection pointers going the
 * other way are plain ones. GetNext walks the whole tree, parents before children, whatever is
 * collapsed, while VisibleNodes flattens the open part into the rows that keys, mouse and painting
 * share. Nodes are to be removed through TTreeNodes::Delete, which lets the view drop its
 * selection and unlinks the node before it is freed.
 */
#include <algorithm>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/CtlPaint.h"
#include "platform/vcl/Paint.h"

namespace kq {

using namespace ctl_detail;

// ---- TTreeNode -------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TTreeNode, [](TClassBuilder<TTreeNode>& c) {
  c.Property("Text", &TTreeNode::Text, &TTreeNode::SetText);
  c.Property("ImageIndex", &TTreeNode::ImageIndex, &TTreeNode::SetImageIndex);
  c.Property("SelectedIndex", &TTreeNode::SelectedIndex, &TTreeNode::SetSelectedIndex);
})

TTreeNode::TTreeNode(TTreeNodes* AOwner) : owner_(AOwner) {}

// Frees the whole subtree. Each child is cut from its parent first, so it has no pointer to the
// node being destroyed. The node doesn't take itself out of its sibling list; TTreeNodes::Delete
// does that beforehand.
TTreeNode::~TTreeNode() {
  for (TTreeNode* c : children_) {
    c->parent_ = nullptr;
    c->Free();
  }
}

TCustomTreeView* TTreeNode::TreeView() const { return owner_ ? owner_->Owner() : nullptr; }

// The list the node itself stands in, by reference, so callers can insert and erase in it. A node
// without a parent is looked up among the owner's roots, so owner_ must be set for it.
std::vector<TTreeNode*>& TTreeNode::Siblings() const {
  return parent_ ? parent_->children_ : owner_->roots_;
}

void TTreeNode::SetText(const AnsiString& v) {
  if (text_ == v) return;
  text_ = v;
  if (TCustomTreeView* tv = TreeView()) tv->Invalidate();
}

void TTreeNode::SetImageIndex(int v) {
  imageIndex_ = v;
  if (TCustomTreeView* tv = TreeView()) tv->Invalidate();
}

void TTreeNode::SetSelectedIndex(int v) {
  selectedIndex_ = v;
  if (TCustomTreeView* tv = TreeView()) tv->Invalidate();
}

TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return children_[static_cast<size_t>(Index)];
}

int TTreeNode::Index() const {
  const auto& s = Siblings();
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Counts in GetNext order, so nodes under collapsed parents count too and this is not the row
// number on screen.
int TTreeNode::AbsoluteIndex() const {
  int i = 0;
  for (TTreeNode* n = owner_->GetFirstNode(); n; n = n->GetNext(), ++i)
    if (n == this) return i;
  return -1;
}

int TTreeNode::Level() const {
  int level = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// Only the flag changes: a leaf can be marked expanded, and the flags of nodes below keep their
// values for when this one opens again.
void TTreeNode::SetExpanded(bool v) {
  if (expanded_ == v) return;
  expanded_ = v;
  if (TCustomTreeView* tv = TreeView()) tv->Invalidate();
}

void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse)
    for (TTreeNode* c : children_) c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  SetExpanded(false);
  if (Recurse)
    for (TTreeNode* c : children_) c->Collapse(true);
}

bool TTreeNode::Selected() const {
  TCustomTreeView* tv = TreeView();
  return tv && tv->Selected() == this;
}

// Setting false on a node that isn't selected leaves the other node's selection alone. Either way
// the view's OnChanging can refuse.
void TTreeNode::SetSelected(bool v) {
  TCustomTreeView* tv = TreeView();
  if (!tv) return;
  if (v) {
    tv->SetSelected(this);
  } else if (tv->Selected() == this) {
    tv->SetSelected(nullptr);
  }
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& s = Siblings();
  const int i = Index();
  return i + 1 < static_cast<int>(s.size()) ? s[static_cast<size_t>(i) + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& s = Siblings();
  const int i = Index();
  return i > 0 ? s[static_cast<size_t>(i) - 1] : nullptr;
}

// The first child if there is one, else the next sibling of the node or of its nearest ancestor
// that has one. With root A holding B and C, and then root D, the order is A, B, C, D, null.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

void TTreeNode::Delete() { owner_->Delete(this); }

// Each Delete takes the node out of children_, so the loop rereads the end of the list rather than
// holding an iterator.
void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

// ---- TTreeNodes -------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TTreeNodes)

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : owner_(AOwner) {}

// The roots are moved to a local list, leaving roots_ empty while they are freed. The view's
// selection is not told here; its destructor clears that first.
TTreeNodes::~TTreeNodes() {
  std::vector<TTreeNode*> roots;
  roots.swap(roots_);
  for (TTreeNode* n : roots) n->Free();
}

int TTreeNodes::Count() const {
  int n = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
  return n;
}

// Index is in GetNext order, as in AbsoluteIndex. Each call walks from the first node, so a loop
// over Item costs far more than following GetNext; a negative index runs through to the exception.
TTreeNode* TTreeNodes::Item(int Index) const {
  int i = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext(), ++i)
    if (i == Index) return p;
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// All the adding methods end here. A position past the end appends, and the fields are set
// directly, so that adding asks for at most one repaint and for none during an update.
TTreeNode* TTreeNodes::AddTo(std::vector<TTreeNode*>& list, size_t at, TTreeNode* parent, const AnsiString& S,
                             void* Ptr) {
  auto* node = new TTreeNode(this);
  node->parent_ = parent;
  node->text_ = S;
  node->data_ = Ptr;
  list.insert(list.begin() + static_cast<long>(std::min(at, list.size())), node);
  if (owner_ && updateCount_ == 0) owner_->Invalidate();
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const AnsiString& S) { return AddObject(Sibling, S, nullptr); }

// The node goes to the end of Sibling's list, not beside it; a null Sibling adds a root. Ptr is
// just stored, and the node's destructor doesn't free it.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const AnsiString& S, void* Ptr) {
  TTreeNode* parent = Sibling ? Sibling->parent_ : nullptr;
  auto& list = parent ? parent->children_ : roots_;
  return AddTo(list, list.size(), parent, S, Ptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const AnsiString& S) { return AddChildObject(Parent, S, nullptr); }

// A null Parent adds a root. The parent isn't expanded, so a child of a collapsed one stays
// hidden.
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const AnsiString& S, void* Ptr) {
  auto& list = Parent ? Parent->children_ : roots_;
  return AddTo(list, list.size(), Parent, S, Ptr);
}

// Takes Sibling's own index, pushing Sibling and those after it back by one; with a null Sibling
// the node is appended to the roots.
TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const AnsiString& S) {
  if (!Sibling) return Add(nullptr, S);
  auto& list = Sibling->Siblings();
  return AddTo(list, static_cast<size_t>(Sibling->Index()), Sibling->parent_, S, nullptr);
}

// A null node or one of another list is ignored. NodeDeleting must run while the parent links are
// whole, because it climbs from the selection to see whether that lies in this subtree.
void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node || Node->owner_ != this) return;
  if (owner_) owner_->NodeDeleting(Node);
  // Must come before parent_ is cleared: afterwards Siblings would give the roots, and a child's
  // old parent would keep a pointer to a freed node.
  std::erase(Node->Siblings(), Node);
  Node->parent_ = nullptr;
  Node->Free();
  if (owner_) owner_->Invalidate();
}

// Goes through Delete so that a selected node is let go before it is freed.
void TTreeNodes::Clear() {
  while (!roots_.empty()) Delete(roots_.back());
}

void TTreeNodes::EndUpdate() {
  // An EndUpdate with the count already 0 does nothing, so the count can't go negative and block
  // later repaints.
  if (updateCount_ > 0 && --updateCount_ == 0 && owner_) owner_->Invalidate();
}

// ---- TCustomTreeView -------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomTreeView)

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TWinControl(AOwner), items_(new TTreeNodes(this)) {
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks});
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
}

// Nodes and their list point back to the view, so they are freed here while its members still
// exist, and after the selection no longer points at one.
TCustomTreeView::~TCustomTreeView() {
  selected_ = nullptr;
  items_.reset();
}

// Drops the selection without asking OnChanging or telling OnChange, so a handler can't keep a
// node that is about to be freed.
void TCustomTreeView::NodeDeleting(TTreeNode* Node) {
  // The selection leaves a node that goes, with its children.
  for (TTreeNode* p = selected_; p; p = p->parent_) {
    if (p == Node) {
      selected_ = nullptr;
      break;
    }
  }
}

// Null clears the selection and passes through the same two events. A refusal leaves everything as
// it was, and OnChange comes after selected_ is stored, so its handler reads the new node. The
// parents' flags are set directly, for one repaint instead of one per level.
void TCustomTreeView::SetSelected(TTreeNode* v) {
  if (v == selected_) return;
  bool allow = true;
  OnChanging(this, v, allow);
  if (!allow) return;
  selected_ = v;
  // The window shows a selected node: its parents open.
  for (TTreeNode* p = v ? v->parent_ : nullptr; p; p = p->parent_) p->expanded_ = true;
  Invalidate();
  OnChange(this, v);
}

void TCustomTreeView::SetIndent(int v) {
  indent_ = std::max(1, v);
  Invalidate();
}

void TCustomTreeView::SetShowButtons(bool v) {
  showButtons_ = v;
  Invalidate();
}

void TCustomTreeView::SetShowLines(bool v) {
  showLines_ = v;
  Invalidate();
}

void TCustomTreeView::SetShowRoot(bool v) {
  showRoot_ = v;
  Invalidate();
}

void TCustomTreeView::SetHideSelection(bool v) {
  hideSelection_ = v;
  Invalidate();
}

// The image list belongs to someone else. FreeNotification makes its end reach Notification, which
// clears images_ before it can dangle; the old list is released from that first.
void TCustomTreeView::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

void TCustomTreeView::FullExpand() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->SetExpanded(true);
}

void TCustomTreeView::FullCollapse() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->SetExpanded(false);
}

// Parents come before their children, and a closed node hides its whole subtree even where nodes
// inside are expanded. Scrolling plays no part: topIndex_ is an index into this result, which is
// built anew on each call.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> out;
  std::function<void(const std::vector<TTreeNode*>&)> walk = [&](const std::vector<TTreeNode*>& list) {
    for (TTreeNode* n : list) {
      out.push_back(n);
      if (n->expanded_) walk(n->children_);
    }
  };
  walk(items_->roots_);
  return out;
}

int TCustomTreeView::RowHeight() const { return TextMetrics().TextExtent(*Font(), {}).cy + 3; }

// The column is ignored, so the whole width of a row hits its node. Rows start 2 pixels down, as
// in PaintWindow: with rows 16 high and topIndex_ 3, Y 40 gives 3 + 38 / 16 = 5.
TTreeNode* TCustomTreeView::GetNodeAt(int, int Y) const {
  const auto rows = VisibleNodes();
  const int i = topIndex_ + (Y - 2) / RowHeight();
  // Y is tested as well because division rounds toward zero: Y 1 would give -1 / 16 = 0 and hit
  // the first row.
  if (Y < 2 || i < 0 || i >= static_cast<int>(rows.size())) return nullptr;
  return rows[static_cast<size_t>(i)];
}

void TCustomTreeView::DefaultKeyDown(Word Key, TShiftState) {
  const auto rows = VisibleNodes();
  if (rows.empty()) return;
  const auto it = std::find(rows.begin(), rows.end(), selected_);
  // -1 stands for no selection or one inside a collapsed node; Up and Down then both land on the
  // first row.
  const int cur = it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
  switch (Key) {
    case VK_UP: SetSelected(rows[static_cast<size_t>(std::max(0, cur - 1))]); break;
    case VK_DOWN: SetSelected(rows[static_cast<size_t>(std::min(static_cast<int>(rows.size()) - 1, cur + 1))]); break;
    case VK_HOME: SetSelected(rows.front()); break;
    case VK_END: SetSelected(rows.back()); break;
    // The first press opens a closed node and the next one enters it; Left mirrors this, closing
    // first and then going to the parent.
    case VK_RIGHT:
      if (selected_ && selected_->HasChildren()) {
        if (!selected_->Expanded()) {
          selected_->SetExpanded(true);
        } else {
          SetSelected(selected_->GetFirstChild());
        }
      }
      break;
    case VK_LEFT:
      if (selected_) {
        if (selected_->Expanded()) {
          selected_->SetExpanded(false);
        } else if (selected_->Parent()) {
          SetSelected(selected_->Parent());
        }
      }
      break;
    default: break;
  }
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (TTreeNode* n = GetNodeAt(X, Y)) {
      const int level = n->Level() + (showRoot_ ? 1 : 0);
      // The button's column is the indent just left of the node's content, and all of it takes the
      // click, not just the painted box. With indent 19 and level 1 it runs from 2 up to 21.
      const int buttonLeft = 2 + (level - 1) * indent_;
      if (n->HasChildren() && showButtons_ && X >= buttonLeft && X < buttonLeft + indent_) {
        n->SetExpanded(!n->Expanded());
      } else {
        SetSelected(n);
        // The press that carries ssDouble finds the node already selected by the first one, so
        // SetSelected returns at once and the node opens or closes.
        if (Shift.Contains(ssDouble) && n->HasChildren()) n->SetExpanded(!n->Expanded());
      }
    }
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::WndProc(TMessage& Message) {
  // Painting is complete here and doesn't go on to the inherited WndProc, even when there is no
  // canvas.
  if (Message.Msg == WM_PAINT) {
    if (TCanvas* c = PaintMessageCanvas(Message)) PaintWindow(*c);
    return;
  }
  TWinControl::WndProc(Message);
}

void TCustomTreeView::PaintWindow(TCanvas& c) {
  TRect client = ClientRect();
  FillSolid(c, client, Color());
  SunkenBorder(c, client);
  const auto rows = VisibleNodes();
  const int rh = RowHeight();
  const bool focused = Focused();
  // Starts at the first scrolled row and stops at the first one wholly below the client area.
  for (size_t k = static_cast<size_t>(topIndex_); k < rows.size(); ++k) {
    const int y = 2 + static_cast<int>(k - static_cast<size_t>(topIndex_)) * rh;
    if (y >= client.Bottom) break;
    const TTreeNode* n = rows[k];
    const int level = n->Level() + (showRoot_ ? 1 : 0);
    // With indent 19 and showRoot_, a root's content starts at 21 and its child's at 40. MouseDown
    // computes the same columns, so the two must change together.
    int x = 2 + level * indent_;
    if (n->HasChildren() && showButtons_ && level > 0) {
      // A 9 pixel box centred in the indent column: with indent 19 and x 21 it starts at 2 + 5 =
      // 7. Offset 4 is its middle, where the strokes cross; the second stroke makes a minus into a
      // plus for a closed node.
      const TRect box = Bounds(x - indent_ + (indent_ - 9) / 2, y + (rh - 9) / 2, 9, 9);
      FillSolid(c, box, clWindow);
      c.Brush()->SetColor(clGrayText);
      c.FrameRect(box);
      c.Pen()->SetColor(clWindowText);
      c.MoveTo(box.Left + 2, box.Top + 4);
      c.LineTo(box.Right - 2, box.Top + 4);
      if (!n->Expanded()) {
        c.MoveTo(box.Left + 4, box.Top + 2);
        c.LineTo(box.Left + 4, box.Bottom - 2);
      }
    }
    if (images_) {
      images_->Draw(&c, x, y + (rh - images_->Height()) / 2, n == selected_ ? n->selectedIndex_ : n->imageIndex_);
      x += images_->Width() + 2;
    }
    const TRect tr = Rect(x, y, x + TextMetrics().TextExtent(*Font(), n->text_).cx + 4, y + rh);
    // Without focus the selected node is unmarked if hideSelection_ is set, and otherwise gets the
    // button colour with normal text.
    const bool highlight = n == selected_ && (focused || !hideSelection_);
    if (highlight) FillSolid(c, tr, focused ? clHighlight : clBtnFace);
    // The rectangle is 4 pixels wider than the text, so centring leaves 2 on each side.
    // DT_NOPREFIX draws an ampersand as it is instead of underlining the next letter.
    TextIn(c, tr, n->text_, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
           highlight && focused ? clHighlightText : Font()->Color());
    if (focused && n == selected_) c.DrawFocusRect(tr);
  }
}

KQ_IMPLEMENT_CLASS(TTreeView, [](TClassBuilder<TTreeView>& c) {
  PublishStandard(c, {"Align", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection);
  c.Property("Images", &TCustomTreeView::Images, &TCustomTreeView::SetImages);
  c.Property("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent);
  // No setter: the node list can't be replaced through the property, just changed through the
  // object it returns.
  c.Property("Items", &TCustomTreeView::Items, nullptr);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
  c.Property("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly);
  c.Property("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons);
  PublishStandard(c, {"ShowHint"});
  c.Property("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines);
  c.Property("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot);
  PublishStandard(c, {"TabOrder", "TabStop", "Visible"});
  c.Property("OnChange", &TCustomTreeView::OnChange);
  c.Property("OnChanging", &TCustomTreeView::OnChanging);
  PublishStandard(c, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter",
                      "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                      "OnStartDock", "OnStartDrag"});
})
TTreeView::~TTreeView() = default;

} // namespace kq
