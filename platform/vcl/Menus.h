#pragma once
// Menus as far as the model needs them: items in a tree (caption, checked,
// radio groups, enabled, visible, OnClick) and popup menus shown through
// the modal driver. Items are owned by the form and attached to their menu
// or parent item.
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Classes.h"

namespace kq {

class TMenu;
class TCustomImageList;

class KQ_API TMenuItem : public TComponent {
  KQ_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  bool Checked() const { return checked_; }
  // A checked radio item unchecks the other radio items of its group.
  void SetChecked(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool v) { radioItem_ = v; }
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v) { autoCheck_ = v; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  // An image of the menu's Images (-1: none).
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; }
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int v) { shortCut_ = v; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return parent_; }
  int IndexOf(const TMenuItem* item) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  // The item with this caption (accelerator marks ignored, case-blind) or
  // name among the direct items; nullptr when none.
  TMenuItem* Find(std::string_view captionOrName) const;
  // The menu the item belongs to.
  TMenu* GetParentMenu() const;

  // OnClick when enabled (AutoCheck toggles Checked first).
  virtual void Click();

  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

  TNotifyEvent OnClick;

private:
  friend class TMenu;
  AnsiString caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool radioItem_ = false;
  bool autoCheck_ = false;
  int groupIndex_ = 0;
  int imageIndex_ = -1;
  AnsiString hint_;
  int shortCut_ = 0;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class KQ_API TMenu : public TComponent {
  KQ_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root item; its items are the menu's entries.
  TMenuItem* Items() const { return items_.get(); }
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool v) { ownerDraw_ = v; }
  // The images the items' ImageIndex names (not owned; cleared when freed).
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TOwned<TMenuItem> items_;
  bool ownerDraw_ = false;
  TCustomImageList* images_ = nullptr;
};

class KQ_API TMainMenu : public TMenu {
  KQ_CLASS(TMainMenu, TMenu)
public:
  using TMenu::TMenu;
  ~TMainMenu() override;
};

class KQ_API TPopupMenu : public TMenu {
  KQ_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // OnPopup, then the modal driver picks an item or dismisses the menu
  // (screen coordinates). Raises EModalScriptMissing without a driver or
  // when the driver does nothing.
  virtual void Popup(int X, int Y);
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* c);
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool v) { autoPopup_ = v; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnPopup;

private:
  TComponent* popupComponent_ = nullptr;
  bool autoPopup_ = true;
};

} // namespace kq
