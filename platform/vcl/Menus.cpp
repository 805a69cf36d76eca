/*
 * Keeps menu items as a tree of plain pointers and hands popup menus to the modal driver. Insert
 * and Remove keep the two links of the tree, the parent's items_ and the child's parent_, in step;
 * attaching through SetParentComponent ends in Insert too. A TMenu owns one hidden root item whose
 * menu_ points back at it, so an item finds its menu by climbing to the root. Image lists and
 * popup components are not owned: free notifications clear those pointers.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/NameText.h"

namespace kq {

// ---- TMenuItem -------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TMenuItem, [](TClassBuilder<TMenuItem>& c) {
  c.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck);
  c.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, TypeInfoCaption());
  c.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked);
  c.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled);
  c.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, TypeInfoByte());
  c.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  c.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex);
  c.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem);
  c.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut);
  c.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible);
  c.Property("OnClick", &TMenuItem::OnClick);
})

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Each child is detached before it may be freed. Otherwise the child's own destructor would call
// Remove on this item while the loop is still working on items_.
TMenuItem::~TMenuItem() {
  while (!items_.empty()) {
    TMenuItem* child = items_.back();
    Remove(child);
    // Items owned by a component go with their owner; the others with us.
    if (!child->Owner()) child->Free();
  }
  // An item freed on its own leaves its parent's list here, so the parent keeps no pointer to it.
  if (parent_) parent_->Remove(this);
}

void TMenuItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  // Siblings are cleared through checked_ directly, which avoids running this rule again for them.
  // Unchecking a radio item checks no other, so a group can have none checked.
  if (v && radioItem_ && parent_) {
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  }
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // Moving an item takes a Remove from its old parent first; one item never sits in two lists.
  if (item->parent_) throw EInvalidOperation("Menu inserted twice");
  // Out-of-range positions are pulled in: with 3 items, index 9 appends and index -2 inserts at
  // the front.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

TMenuItem* TMenuItem::Find(std::string_view captionOrName) const {
  // The first match in item order wins, so an earlier item's caption hides a later item's name.
  for (TMenuItem* i : items_)
    if (vcl_detail::SameName(StripHotkey(i->caption_), StripHotkey(captionOrName)) ||
        vcl_detail::SameName(i->Name(), captionOrName))
      return i;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  // Only a menu's root has menu_ set, so a tree not attached to a menu gives nullptr.
  return i->menu_;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // The toggle comes first so that an OnClick handler reads the new Checked state.
  if (autoCheck_) SetChecked(!checked_);
  OnClick(this);
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (auto* menu = dynamic_cast<TMenu*>(Value))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(Value))
    item->Add(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // A top-level entry reports its menu, not the hidden root. This mirrors SetParentComponent,
  // which takes either a menu or an item.
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

// ---- TMenu ------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TMenu, [](TClassBuilder<TMenu>& c) {
  c.Property("Images", &TMenu::Images, &TMenu::SetImages);
  c.Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw);
})

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }
TMenu::~TMenu() = default;

void TMenu::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v) v->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The list is being destroyed, so the pointer is just dropped.
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

KQ_IMPLEMENT_CLASS(TMainMenu)
TMainMenu::~TMainMenu() = default;

// ---- TPopupMenu ---------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TPopupMenu, [](TClassBuilder<TPopupMenu>& c) {
  c.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup);
  c.Property("OnPopup", &TPopupMenu::OnPopup);
})

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::SetPopupComponent(TComponent* c) {
  if (popupComponent_ == c) return;
  if (popupComponent_) RemoveFreeNotification(popupComponent_);
  popupComponent_ = c;
  if (c) FreeNotification(c);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::Popup(int X, int Y) {
  // OnPopup runs before the driver is looked up, so a handler can still change the items the
  // driver will see.
  OnPopup(this);
  TModalDriver* driver = Application()->ModalDriver();
  if (!driver || !driver->ActPopup(this, X, Y))
    throw EModalScriptMissing("No script acts on the popup menu " + (Name().empty() ? ClassName() : Name()));
}

} // namespace kq
