/*
 * Ties a combo box to a data set field through link_, whose two callbacks carry values each way.
 * DataChange copies the field into the control with loading_ set, and Change marks the link
 * modified only while loading_ is clear, so a load is not taken for a user's edit. Leaving the
 * control has the link write a pending change back through UpdateData. Both directions translate
 * items with ItemValue, so what is matched is also what is stored. The rest registers the concrete
 * classes and their published properties.
 */
#include "platform/vcl/wwControls.h"

namespace kq {

KQ_IMPLEMENT_CLASS(TwwDBCustomComboBox)

TwwDBCustomComboBox::TwwDBCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  // With csSetCaption the control's text would follow its component name, and the edit could show
  // that name where field data belongs.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnUpdateData = [this] { UpdateData(); };
}

TwwDBCustomComboBox::~TwwDBCustomComboBox() {
  // The callbacks hold a bare this, so they are cleared before link_ is torn down and can no
  // longer call into a dying control.
  link_.OnDataChange = nullptr;
  link_.OnUpdateData = nullptr;
}

void TwwDBCustomComboBox::SetDataSource(TDataSource* v) {
  if (v == link_.DataSource()) return;
  // The free notification moves with the link: the old source lets go of this control before the
  // new one registers it.
  if (link_.DataSource()) link_.DataSource()->RemoveFreeNotification(this);
  link_.SetDataSource(v);
  if (v) v->FreeNotification(this);
}

void TwwDBCustomComboBox::SetMapList(bool v) {
  mapList_ = v;
  // The same items now stand for other values, so the current item has to be searched again.
  DataChange();
}

void TwwDBCustomComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  // Drops the pointer to a data source that is being destroyed.
  if (Operation == opRemove && AComponent == link_.DataSource()) link_.SetDataSource(nullptr);
}

AnsiString TwwDBCustomComboBox::ItemValue(int Index) const {
  AnsiString s = Items()->Get(Index);
  if (!mapList_) return s;
  // With MapList, "Red<TAB>R" has its tab at 3 and yields "R"; an item without a tab stands for
  // itself.
  const size_t tab = s.find('\t');
  return tab == AnsiString::npos ? s : s.substr(tab + 1);
}

void TwwDBCustomComboBox::DataChange() {
  TField* f = link_.Field();
  loading_ = true;
  try {
    if (!f) {
      SetItemIndex(-1);
      if (HasEdit()) SetText("");
    } else {
      const AnsiString value = f->Text();
      int found = -1;
      // The first of several equal values wins, and no match leaves -1.
      for (int i = 0; i < Items()->Count() && found < 0; ++i)
        if (ItemValue(i) == value) found = i;
      SetItemIndex(found);
      if (found < 0 && HasEdit()) SetText(value);
    }
  } catch (...) {
    // Left set after an exception, loading_ would make Change ignore later edits by the user.
    loading_ = false;
    throw;
  }
  loading_ = false;
}

void TwwDBCustomComboBox::UpdateData() {
  TField* f = link_.Field();
  if (!f) return;
  // A current item takes precedence over the text; typed text is stored only when no item is
  // current.
  f->SetText(ItemIndex() >= 0 ? ItemValue(ItemIndex()) : Text());
}

void TwwDBCustomComboBox::Change() {
  if (!loading_ && link_.Edit()) link_.Modified();
  TCustomComboBox::Change();
}

void TwwDBCustomComboBox::DoExit() {
  // The field is written first, so an OnExit handler run by the inherited call already finds the
  // new value.
  link_.UpdateRecord();
  TCustomComboBox::DoExit();
}

KQ_IMPLEMENT_CLASS(TwwDBComboBox, [](TClassBuilder<TwwDBComboBox>& c) {
  c.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle);
  PublishStandard(c, {"Color", "Ctl3D"});
  c.Property("DataField", &TwwDBCustomComboBox::DataField, &TwwDBCustomComboBox::SetDataField);
  c.Property("DataSource", &TwwDBCustomComboBox::DataSource, &TwwDBCustomComboBox::SetDataSource);
  PublishStandard(c, {"DragCursor", "DragMode"});
  c.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount);
  PublishStandard(c, {"Enabled", "Font"});
  c.Property("ImeName", &TCustomComboBox::ImeName, &TCustomComboBox::SetImeName);
  c.Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight);
  c.Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
  c.Property("MapList", &TwwDBCustomComboBox::MapList, &TwwDBCustomComboBox::SetMapList);
  c.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted);
  PublishStandard(c, {"TabOrder", "TabStop", "Text", "Visible"});
  c.Property("OnChange", &TCustomComboBox::OnChange);
  PublishStandard(c, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver"});
  c.Property("OnDropDown", &TCustomComboBox::OnDropDown);
  PublishStandard(c, {"OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
})
TwwDBComboBox::~TwwDBComboBox() = default;

KQ_IMPLEMENT_CLASS(TwwClientDataSet, [](TClassBuilder<TwwClientDataSet>& c) {
  c.Property("Active", &TDataSet::Active, &TDataSet::SetActive);
  c.Property("IndexFieldNames", &TCustomClientDataSet::IndexFieldNames, &TCustomClientDataSet::SetIndexFieldNames);
  c.Property("ProviderName", &TCustomClientDataSet::ProviderName, &TCustomClientDataSet::SetProviderName);
  c.Property("RemoteServer", &TCustomClientDataSet::RemoteServer, &TCustomClientDataSet::SetRemoteServer);
})
TwwClientDataSet::~TwwClientDataSet() = default;

} // namespace kq
