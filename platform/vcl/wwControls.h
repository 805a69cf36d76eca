#pragma once
// The data-control library's combo boxes and client data set.
//
// A data-aware combo box shows its field: the item whose text (with
// MapList, the part after the item's tab) equals the field's text becomes
// the current item; without one, an edit field shows the field's text. A
// choice the user makes puts the data set into edit state, and leaving
// writes the item's text (with MapList, its part after the tab) to the
// field.
#include "platform/base/Api.h"
#include "platform/vcl/DB.h"
#include "platform/vcl/DBClient.h"
#include "platform/vcl/StdCtrls.h"

namespace kq {

class KQ_API TwwDBCustomComboBox : public TCustomComboBox {
  KQ_CLASS(TwwDBCustomComboBox, TCustomComboBox)
public:
  explicit TwwDBCustomComboBox(TComponent* AOwner);
  ~TwwDBCustomComboBox() override;

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* v);
  const AnsiString& DataField() const { return link_.FieldName(); }
  void SetDataField(const AnsiString& v) { link_.SetFieldName(v); }
  TField* Field() const { return link_.Field(); }
  // Items are "shown text<TAB>stored value".
  bool MapList() const { return mapList_; }
  void SetMapList(bool v);
  // The value an item stands for (the whole item without MapList).
  AnsiString ItemValue(int Index) const;

  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  void Change() override;
  void DoExit() override;

private:
  void DataChange();
  void UpdateData();
  TFieldDataLink link_;
  bool mapList_ = false;
  bool loading_ = false;
};

class KQ_API TwwDBComboBox : public TwwDBCustomComboBox {
  KQ_CLASS(TwwDBComboBox, TwwDBCustomComboBox)
public:
  using TwwDBCustomComboBox::TwwDBCustomComboBox;
  ~TwwDBComboBox() override;
};

class KQ_API TwwClientDataSet : public TClientDataSet {
  KQ_CLASS(TwwClientDataSet, TClientDataSet)
public:
  using TClientDataSet::TClientDataSet;
  ~TwwClientDataSet() override;
};

} // namespace kq
