// The interactive pick dialogs: model forms shown modally through the modal
// driver (a window in the Qt view, a script headless). The rows offered go
// into a report-style list; a day is picked on a calendar month.
#include <algorithm>
#include <cmath>
#include <memory>

#include "host/objects/PickDialog.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Strings.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

namespace kq::host {
namespace {

// What the pick dialogs share: a fixed frame and OK and Cancel, which the
// dialogs place.
class TfrmHostDialog : public TForm {
  KQ_CLASS(TfrmHostDialog, TForm)
public:
  using TForm::TForm;
  ~TfrmHostDialog() override;

  TBitBtn* btnOk = nullptr;
  TBitBtn* btnCancel = nullptr;
};

KQ_IMPLEMENT_CLASS(TfrmHostDialog, [](TClassBuilder<TfrmHostDialog>& c) {
  c.Field("btnOk", &TfrmHostDialog::btnOk);
  c.Field("btnCancel", &TfrmHostDialog::btnCancel);
  c.Resource(TFormResource::Parse(R"(
object frmHostDialog: TfrmHostDialog
  BorderStyle = bsDialog
  Position = poScreenCenter
  Font.Name = 'SimSun'
  Font.Height = -12
  object btnOk: TBitBtn
    Width = 75
    Height = 25
    Caption = '确定'
    Default = True
    ModalResult = mrOk
  end
  object btnCancel: TBitBtn
    Width = 75
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = mrCancel
  end
end
)"));
})

TfrmHostDialog::~TfrmHostDialog() = default;

class TfrmHostPick : public TfrmHostDialog {
  KQ_CLASS(TfrmHostPick, TfrmHostDialog)
public:
  using TfrmHostDialog::TfrmHostDialog;
  ~TfrmHostPick() override;

  TListView* lvRows = nullptr;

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
  c.Method<&TfrmHostPick::lvRowsDblClick>("lvRowsDblClick");
  c.Resource(TFormResource::Parse(R"(
inherited frmHostPick: TfrmHostPick
  Caption = '选择'
  ClientWidth = 480
  ClientHeight = 300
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
  inherited btnOk: TBitBtn
    Left = 312
    Top = 266
    TabOrder = 1
  end
  inherited btnCancel: TBitBtn
    Left = 397
    Top = 266
    TabOrder = 2
  end
end
)"));
})

TfrmHostPick::~TfrmHostPick() = default;

// The days the calendar can show, as the date texts go.
TDateTime FirstDay() { return EncodeDate(1753, 1, 1); }
TDateTime LastDay() { return EncodeDate(9999, 12, 31); }

// A month on a grid of six weeks from Sunday, the weekday names above; the
// chosen day is marked. Arrows move the day, PgUp and PgDn the month (as do
// the two buttons), a click chooses a day, a double click or Enter takes
// it, Esc cancels.
class TfrmHostDate : public TfrmHostDialog {
  KQ_CLASS(TfrmHostDate, TfrmHostDialog)
public:
  using TfrmHostDialog::TfrmHostDialog;
  ~TfrmHostDate() override;

  TSpeedButton* btnPrior = nullptr;
  TLabel* lblMonth = nullptr;
  TSpeedButton* btnNext = nullptr;
  TDrawGrid* grdDays = nullptr;

  void Start(TDateTime day, bool yearsFrom1911) {
    yearsFrom1911_ = yearsFrom1911;
    // The whole week is in view: the grid does not scroll back to column
    // 0 by itself once it has no fixed column.
    grdDays->SetLeftCol(0);
    SetDay(day);
  }
  TDateTime Day() const { return day_; }

  void SetDay(TDateTime day) {
    day_ = std::clamp(std::floor(day), FirstDay(), LastDay());
    int y = 0, m = 0, d = 0;
    DecodeDate(day_, y, m, d);
    const TDateTime first = EncodeDate(y, m, 1);
    firstCell_ = first - (DayOfWeek(first) - 1);
    month_ = m;
    const int shown = yearsFrom1911_ && y > 1911 ? y - 1911 : y;
    lblMonth->SetCaption((yearsFrom1911_ && y > 1911 ? GB("民国") : AnsiString()) + IntToStr(shown) + GB("年") +
                         IntToStr(m) + GB("月"));
    // The current cell follows the day without asking the grid's cell
    // choice again.
    const int cell = static_cast<int>(day_ - firstCell_);
    grdDays->SetSelection({cell % 7, 1 + cell / 7, cell % 7, 1 + cell / 7});
    grdDays->Invalidate();
  }

  void grdDaysDrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& c = *grdDays->Canvas();
    TRect r = Rect;
    if (ARow == 0) {
      static const char* const kWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};
      c.Brush()->SetColor(grdDays->FixedColor());
      c.Font()->SetColor(clBtnText);
      c.DrawText(GB(kWeekdays[ACol]), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      return;
    }
    const TDateTime day = DayOfCell(ACol, ARow);
    const bool chosen = day == day_;
    c.Brush()->SetColor(chosen ? clHighlight : grdDays->Color());
    c.Brush()->SetStyle(bsSolid);
    c.FillRect(r);
    if (day < FirstDay() || day > LastDay()) return;
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    c.Font()->SetColor(chosen ? clHighlightText : m == month_ ? clWindowText : clGrayText);
    c.DrawText(IntToStr(d), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  // A cell chosen by the user (a click, Home, End) chooses its day; the
  // grid's own move is replaced by SetDay's.
  void grdDaysSelectCell(TObject*, int ACol, int ARow, bool& CanSelect) {
    CanSelect = false;
    if (ARow >= 1) SetDay(DayOfCell(ACol, ARow));
  }

  void grdDaysKeyDown(TObject*, Word& Key, TShiftState) {
    switch (Key) {
      case VK_LEFT: SetDay(day_ - 1); break;
      case VK_RIGHT: SetDay(day_ + 1); break;
      case VK_UP: SetDay(day_ - 7); break;
      case VK_DOWN: SetDay(day_ + 7); break;
      case VK_PRIOR: MoveMonth(-1); break;
      case VK_NEXT: MoveMonth(1); break;
      default: return;
    }
    Key = 0;
  }

  // A double click on a day takes it (its first click chose it); one on
  // the weekday names does nothing.
  void grdDaysMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Shift.Contains(ssDouble) && grdDays->MouseCoord(X, Y).Y >= 1) SetModalResult(mrOk);
  }

  void btnPriorClick(TObject*) { MoveMonth(-1); }
  void btnNextClick(TObject*) { MoveMonth(1); }

private:
  TDateTime DayOfCell(int ACol, int ARow) const { return firstCell_ + (ARow - 1) * 7 + ACol; }
  void MoveMonth(int months) {
    // IncMonth keeps the day where the month has it, else takes its last.
    if ((months < 0 && day_ - 31 < FirstDay()) || (months > 0 && day_ + 31 > LastDay())) return;
    SetDay(IncMonth(day_, months));
  }

  TDateTime day_ = 0;
  TDateTime firstCell_ = 0;
  int month_ = 1;
  bool yearsFrom1911_ = false;
};

KQ_IMPLEMENT_CLASS(TfrmHostDate, [](TClassBuilder<TfrmHostDate>& c) {
  c.Field("btnPrior", &TfrmHostDate::btnPrior);
  c.Field("lblMonth", &TfrmHostDate::lblMonth);
  c.Field("btnNext", &TfrmHostDate::btnNext);
  c.Field("grdDays", &TfrmHostDate::grdDays);
  c.Method<&TfrmHostDate::grdDaysDrawCell>("grdDaysDrawCell");
  c.Method<&TfrmHostDate::grdDaysSelectCell>("grdDaysSelectCell");
  c.Method<&TfrmHostDate::grdDaysKeyDown>("grdDaysKeyDown");
  c.Method<&TfrmHostDate::grdDaysMouseDown>("grdDaysMouseDown");
  c.Method<&TfrmHostDate::btnPriorClick>("btnPriorClick");
  c.Method<&TfrmHostDate::btnNextClick>("btnNextClick");
  c.Resource(TFormResource::Parse(R"(
inherited frmHostDate: TfrmHostDate
  Caption = '选择日期'
  ClientWidth = 237
  ClientHeight = 230
  ActiveControl = grdDays
  object btnPrior: TSpeedButton
    Left = 8
    Top = 7
    Width = 24
    Height = 22
    Caption = '<'
    Hint = '上个月 (PgUp)'
    ShowHint = True
    OnClick = btnPriorClick
  end
  object lblMonth: TLabel
    Left = 36
    Top = 7
    Width = 165
    Height = 22
    Alignment = taCenter
    AutoSize = False
    Layout = tlCenter
    Caption = ''
  end
  object btnNext: TSpeedButton
    Left = 205
    Top = 7
    Width = 24
    Height = 22
    Caption = '>'
    Hint = '下个月 (PgDn)'
    ShowHint = True
    OnClick = btnNextClick
  end
  object grdDays: TDrawGrid
    Left = 8
    Top = 36
    Width = 221
    Height = 151
    ColCount = 7
    DefaultColWidth = 30
    DefaultRowHeight = 20
    FixedCols = 0
    RowCount = 7
    FixedRows = 1
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine]
    ScrollBars = ssNone
    TabOrder = 0
    OnDrawCell = grdDaysDrawCell
    OnKeyDown = grdDaysKeyDown
    OnMouseDown = grdDaysMouseDown
    OnSelectCell = grdDaysSelectCell
  end
  inherited btnOk: TBitBtn
    Left = 71
    Top = 197
    TabOrder = 1
  end
  inherited btnCancel: TBitBtn
    Left = 154
    Top = 197
    TabOrder = 2
  end
end
)"));
})

TfrmHostDate::~TfrmHostDate() = default;

class ModelPickDialog final : public PickDialog {
public:
  std::vector<int> PickRows(const PickList& list) override {
    TOwned<TfrmHostPick> form(Create<TfrmHostPick>(nullptr));
    form->Fill(list);
    if (form->ShowModal() != mrOk) return {};
    return form->Chosen();
  }

  std::string PickDate(std::string_view start, bool yearsFrom1911) override {
    TOwned<TfrmHostDate> form(Create<TfrmHostDate>(nullptr));
    form->Start(StartDay(start), yearsFrom1911);
    if (form->ShowModal() != mrOk) return {};
    return FormatDateTime("yyyymmdd", form->Day());
  }

private:
  // The caller's "YYYYMMDD", else today.
  static TDateTime StartDay(std::string_view start) {
    int y = 0, m = 0, d = 0;
    TDateTime day = 0;
    // Digits only: StrToInt would also read "x1" in the month's place.
    if (start.size() == 8 && IsDigits(start) && TryStrToInt(start.substr(0, 4), y) &&
        TryStrToInt(start.substr(4, 2), m) && TryStrToInt(start.substr(6, 2), d) && TryEncodeDate(y, m, d, day) &&
        day >= FirstDay())
      return day;
    return Date();
  }
};

} // namespace

std::shared_ptr<PickDialog> CreateModelPickDialog() { return std::make_shared<ModelPickDialog>(); }

} // namespace kq::host
