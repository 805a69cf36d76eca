#pragma once
// Data-aware controls: the edit bound to a field, and the navigator.
#include <memory>

#include "platform/base/Api.h"
#include "platform/vcl/DB.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Mask.h"

namespace kq {

// Shows its field: the field's text while it has the focus and the data
// set can be edited, else the display text. Typing puts the data set into
// edit state (through the data source's AutoEdit); leaving writes the text
// to the field (Field.Text); Esc shows the field again.
class KQ_API TDBEdit : public TCustomMaskEdit {
  KQ_CLASS(TDBEdit, TCustomMaskEdit)
public:
  explicit TDBEdit(TComponent* AOwner);
  ~TDBEdit() override;

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* v);
  const AnsiString& DataField() const { return link_.FieldName(); }
  virtual void SetDataField(const AnsiString& v);
  TField* Field() const { return link_.Field(); }

  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  void Change() override;
  void KeyPress(char& Key) override;
  void DoEnter() override;
  void DoExit() override;

private:
  void DataChange();
  void UpdateData();
  TFieldDataLink link_;
  bool focused_ = false;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TButtonSet = TSet<TNavigateBtn>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TNavigateBtn)
KQ_DECLARE_SET_TYPE(KQ_API, TButtonSet)
KQ_EVENT_TYPE(TNavClickEvent, TObject*, TNavigateBtn)

// A row of buttons that move through and edit its data set.
class KQ_API TDBNavigator : public TCustomPanel {
  KQ_CLASS(TDBNavigator, TCustomPanel)
public:
  explicit TDBNavigator(TComponent* AOwner);
  ~TDBNavigator() override;

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* v);
  TButtonSet VisibleButtons() const { return visibleButtons_; }
  void SetVisibleButtons(TButtonSet v);
  // One hint per button in the order of TNavigateBtn; an empty or missing
  // line keeps the button's own hint.
  TStrings* Hints() const { return hints_.get(); }
  void SetHints(TStrings* v);
  AnsiString ButtonHint(TNavigateBtn Button) const;
  // Delete asks first.
  bool ConfirmDelete() const { return confirmDelete_; }
  void SetConfirmDelete(bool v) { confirmDelete_ = v; }
  // Where a visible button stands (client coordinates); empty when hidden.
  TRect ButtonRect(TNavigateBtn Button) const;
  // What the button does to the data set, then OnClick.
  void BtnClick(TNavigateBtn Button);

  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNavClickEvent OnClick;

protected:
  void Paint() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  class Link : public TDataLink {
  public:
    explicit Link(TDBNavigator* owner) : owner_(owner) {}
    ~Link() override;

  protected:
    void ActiveChanged() override { owner_->Invalidate(); }
    void DataSetChanged() override { owner_->Invalidate(); }
    void EditingChanged() override { owner_->Invalidate(); }

  private:
    TDBNavigator* owner_;
  };
  Link link_;
  TButtonSet visibleButtons_;
  TOwned<TStringList> hints_;
  bool confirmDelete_ = true;
};

} // namespace kq
