// The interactive pick dialog: a model form with the offered rows in a
// report-style list, shown modally through the modal driver (a window in
// the Qt view, a script headless).
#include <algorithm>
#include <memory>

#include "host/objects/PickDialog.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"

namespace kq::host {
namespace {

class TfrmHostPick : public TForm {
  KQ_CLASS(TfrmHostPick, TForm)
public:
  using TForm::TForm;
  ~TfrmHostPick() override;

  TListView* lvRows = nullptr;
  TBitBtn* btnOk = nullptr;
  TBitBtn* btnCancel = nullptr;

  void Fill(const PickList& list) {
    lvRows->SetMultiSelect(list.multiple);
    for (const std::string& name : list.columns) {
      TListColumn* column = lvRows->Columns()->Add();
      column->SetCaption(name);
      column->SetWidth(-2);
    }
    TListItem* current = nullptr;
    lvRows->Items()->BeginUpdate();
    for (const std::vector<Variant>& row : list.rows) {
      TListItem* item = lvRows->Items()->Add();
      if (row.empty()) continue;
      item->SetCaption(VarToStr(row[0]));
      for (std::size_t i = 1; i < row.size(); ++i) item->SubItems()->Add(VarToStr(row[i]));
      if (!current && !list.text.empty() && item->Caption() == list.text) current = item;
    }
    lvRows->Items()->EndUpdate();
    // The caller's current entry, else the first one.
    if (!current && lvRows->Items()->Count() > 0) current = lvRows->Items()->Item(0);
    if (current) {
      lvRows->SetSelected(current);
      lvRows->SetItemFocused(current);
    }
  }

  std::vector<int> Chosen() const {
    std::vector<int> rows;
    for (int i = 0; i < lvRows->Items()->Count(); ++i)
      if (lvRows->Items()->Item(i)->Selected()) rows.push_back(i);
    return rows;
  }

  // A double click on a row takes it.
  void lvRowsDblClick(TObject*) {
    if (lvRows->Selected()) SetModalResult(mrOk);
  }
};

KQ_IMPLEMENT_CLASS(TfrmHostPick, [](TClassBuilder<TfrmHostPick>& c) {
  c.Field("lvRows", &TfrmHostPick::lvRows);
  c.Field("btnOk", &TfrmHostPick::btnOk);
  c.Field("btnCancel", &TfrmHostPick::btnCancel);
  c.Method<&TfrmHostPick::lvRowsDblClick>("lvRowsDblClick");
  c.Resource(TFormResource::Parse(R"(
object frmHostPick: TfrmHostPick
  BorderStyle = bsDialog
  Caption = '选择'
  ClientWidth = 480
  ClientHeight = 300
  Position = poScreenCenter
  Font.Name = 'SimSun'
  Font.Height = -12
  ActiveControl = lvRows
  object lvRows: TListView
    Left = 8
    Top = 8
    Width = 464
    Height = 248
    HideSelection = False
    ReadOnly = True
    RowSelect = True
    ViewStyle = vsReport
    TabOrder = 0
    OnDblClick = lvRowsDblClick
  end
  object btnOk: TBitBtn
    Left = 312
    Top = 266
    Width = 75
    Height = 25
    Caption = '确定'
    Default = True
    ModalResult = mrOk
    TabOrder = 1
  end
  object btnCancel: TBitBtn
    Left = 397
    Top = 266
    Width = 75
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = mrCancel
    TabOrder = 2
  end
end
)"));
})

TfrmHostPick::~TfrmHostPick() = default;

class ModelPickDialog final : public PickDialog {
public:
  std::vector<int> PickRows(const PickList& list) override {
    TOwned<TfrmHostPick> form(Create<TfrmHostPick>(nullptr));
    form->Fill(list);
    if (form->ShowModal() != mrOk) return {};
    return form->Chosen();
  }
  // There is no calendar: the day is not picked.
  std::string PickDate(std::string_view, bool) override { return {}; }
};

} // namespace

std::shared_ptr<PickDialog> CreateModelPickDialog() { return std::make_shared<ModelPickDialog>(); }

} // namespace kq::host
