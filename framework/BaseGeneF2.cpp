// TfrmBaseGene: F2 lookups through the host's lookup window (list picks,
// the date picker, phrases), filling a selection panel from a pick, and
// the value check through the host's validator.
//
// Whatever the host answers is checked for its shape before it is used:
// an answer of another shape leaves the control as it was.
#include <algorithm>

#include "framework/BaseGeneU.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/com/Automation.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LibStrs.h"
#include "runtime/lang/LanguageController.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {

namespace {

bool HasWindow(const TfrmBaseGene* Form) { return !VarIsEmptyOrNull(Form->FF2Window); }

bool IsRow(const Variant& v) { return v.IsArray() && kq::VarArrayDimCount(v) == 1; }

// A column's value as text; a column that holds no value gives "".
AnsiString ColumnText(const Variant& v) { return v.IsArray() || v.IsDispatch() ? AnsiString() : kq::VarToStr(v); }

// The last column a row gives: its upper bound, not beyond index 3 unless
// all columns are wanted.
int LastColumn(const Variant& row, bool AllColumns) {
  const int high = kq::VarArrayHighBound(row, 1);
  return AllColumns ? high : std::min(high, 3);
}

// The columns of a row joined by the panel's Discard text, empty columns
// leaving no separator before the first text.
AnsiString RowText(const TSelectPanel* Panel, const Variant& row, bool AllColumns) {
  AnsiString text;
  for (int i = kq::VarArrayLowBound(row, 1); i <= LastColumn(row, AllColumns); ++i) {
    if (!text.empty()) text += Panel->Discard();
    text += ColumnText(row[i]);
  }
  return text;
}

// What an answer of the host puts into an edit; false for an answer that
// carries no text (nothing, a Null, an empty list or another shape).
bool EditText(const TSelectPanel* Panel, const Variant& answer, bool AllColumns, AnsiString& text) {
  if (VarIsEmptyOrNull(answer) || answer.IsDispatch()) return false;
  if (!answer.IsArray()) {
    text = kq::VarToStr(answer);
    return true;
  }
  if (!IsRow(answer) || kq::VarArrayHighBound(answer, 1) < kq::VarArrayLowBound(answer, 1)) return false;
  const Variant first = answer[kq::VarArrayLowBound(answer, 1)];
  if (!IsRow(first) || kq::VarArrayHighBound(first, 1) < kq::VarArrayLowBound(first, 1)) return false;
  if (Panel->UseDiscard()) {
    text = RowText(Panel, first, AllColumns);
    return true;
  }
  const Variant code = first[kq::VarArrayLowBound(first, 1)];
  if (VarIsEmptyOrNull(code) || code.IsArray() || code.IsDispatch()) return false;
  text = kq::VarToStr(code);
  return true;
}

void AddListRows(const TSelectPanel* Panel, const Variant& answer, bool AllColumns) {
  if (!IsRow(answer)) return;
  for (int i = kq::VarArrayLowBound(answer, 1); i <= kq::VarArrayHighBound(answer, 1); ++i) {
    const Variant row = answer[i];
    if (!IsRow(row)) continue;
    if (Panel->UseDiscard()) {
      Panel->ListBox->AddRow({RowText(Panel, row, AllColumns)});
      continue;
    }
    std::vector<AnsiString> columns;
    for (int j = kq::VarArrayLowBound(row, 1); j <= LastColumn(row, AllColumns); ++j)
      columns.push_back(ColumnText(row[j]));
    Panel->ListBox->AddRow(columns);
  }
}

Variant WindowHandle(TfrmBaseGene* Form) { return Variant(static_cast<long long>(Form->Handle())); }

} // namespace

Variant F2Request(TfrmBaseGene* Form, const AnsiString& Code, const AnsiString& Query, const Variant& Params,
                  const AnsiString& Extra, bool IsList) {
  const TCodeConverter* c = Form->KqConverter;
  // The older host's window takes neither the host object nor the user.
  Variant request = kq::VarArrayCreate({0, kIsCurrentGeneration ? 18 : 16});
  request.PutElement({0}, Variant(Code));
  request.PutElement({1}, Variant(Query));
  request.PutElement({2}, c ? c->ConvertUIToDB(Params) : Params);
  request.PutElement({3}, Variant(IsList));
  request.PutElement({4}, c ? c->ConvertUIToDB(Variant(Extra)) : Variant(Extra));
  request.PutElement({5}, Variant(Form->FCompanyID));
  request.PutElement({6}, Variant(Form->FDBName));
  request.PutElement({7}, WindowHandle(Form));
  request.PutElement({8}, Variant(1));
  request.PutElement({9}, Variant(false));
  request.PutElement({10}, Variant(Form->FProductID));
  for (int i = 11; i <= 13; ++i) request.PutElement({i}, Variant(AnsiString()));
  request.PutElement({14}, Variant(kq::VarToStr(Variant(Form->FBaseLimited))));
  request.PutElement({15}, Variant(Form->FRightsChar8));
  request.PutElement({16}, Variant(Form->FRightsChar7));
  if constexpr (kIsCurrentGeneration) {
    request.PutElement({17}, Form->FHostObj);
    request.PutElement({18}, Variant(Form->FUserID));
  }
  return request;
}

void F2GetData(TfrmBaseGene* Form, const AnsiString& Code, const AnsiString& Query, const Variant& Params,
               const AnsiString& Extra, bool IsList, Variant& Result) {
  if (!HasWindow(Form)) {
    Result = Variant();
    return;
  }
  // The window's own failures go on to the caller.
  Result = kq::CallMethod(Form->FF2Window, "F2GetData", F2Request(Form, Code, Query, Params, Extra, IsList));
  if (Form->Converted()) Result = Form->DecodeServerVar(Result);
}

void DoF2Key(TfrmBaseGene* Form, kq::Word, kq::TWinControl* Control) {
  if (!Control) return;
  if (Control->CanFocus()) Control->SetFocus();
  if (Control == Form->edPrintDate) {
    // Nothing picked (or no picker) keeps what the field holds.
    const AnsiString picked = Form->PickDate(Form->edPrintDate->Text());
    if (!picked.empty()) Form->edPrintDate->SetText(picked);
  }
}

AnsiString PickDate(TfrmBaseGene* Form, const AnsiString& Text) {
  if (!HasWindow(Form)) return {};
  const AnsiString start = Text.size() == 8 ? Text : kq::FormatDateTime("yyyymmdd", kq::Date());
  const Variant answer =
      kq::CallMethod(Form->FF2Window, "ShowInputDay",
                     kq::VarArrayOf({Variant(Form->FDateFormat > 3), Variant(start), Variant(Form->FDBName)}));
  if (answer.IsArray() || answer.IsDispatch()) return Text;
  const AnsiString ymd = kq::Trim(kq::VarToStr(answer));
  if (ymd.empty()) return Text;
  // An answer that is no date loses nothing the user typed.
  const double date = YMDStrToDate(ymd);
  if (date == 0) return Text;
  return FormatDateByType(DateTypeOf(Form->FDateFormat), Form->FDateSeparator, date);
}

void FillSelectPanelFromF2(TfrmBaseGene* Form, kq::TWinControl* Control, const AnsiString& Code,
                           const AnsiString& Query, const Variant& Params, const AnsiString& Extra, bool AllColumns) {
  auto* panel = Control ? dynamic_cast<TSelectPanel*>(Control->Owner()) : nullptr;
  if (!panel) {
    kq::MessageDlg(ReadLangMsg(false, "TfrmBaseGene", "sBBM",
                               kq::GB("同学, 你吗帮帮忙, 这个 Procedure 是专门给TSelectPanel元件用的!")),
                   kq::mtError, {kq::mbOK});
    return;
  }
  Variant answer;
  if (Control == panel->ListBox) {
    Form->F2GetData(Code, Query, Params, Extra, true, answer);
    AddListRows(panel, answer, AllColumns);
  } else if (Control == panel->edBegin || Control == panel->edFinal) {
    Form->F2GetData(Code, Query, Params, Extra, false, answer);
    AnsiString text;
    if (EditText(panel, answer, AllColumns, text)) static_cast<TZelMaskEdit*>(Control)->SetText(text);
  }
}

void InsertPhrase(TfrmBaseGene* Form, kq::TWinControl* Control) {
  AnsiString phrase;
  if (HasWindow(Form)) {
    Variant user(Form->FUserID), db(Form->FDBName);
    Variant answer = kq::CallMethod(Form->FF2Window, "GetPhrase", kq::ByRef(user), kq::ByRef(db), WindowHandle(Form));
    if (Form->Converted()) answer = Form->DecodeServerVar(answer);
    if (!answer.IsArray() && !answer.IsDispatch()) phrase = kq::VarToStr(answer);
  }
  if (!phrase.empty() && Control) SetStrPropIfExists(Control, "Text", phrase);
}

bool ValidateValue(TfrmBaseGene* Form, const Variant& Table, const Variant& Query, const Variant& Params,
                   const AnsiString& Letter, int Index, Variant& Result) {
  // A user on the way out is not held up; the older generation checks all
  // the same.
  if constexpr (kIsCurrentGeneration)
    if (Form->btnCancel && Form->ActiveControl() == Form->btnCancel) return true;
  AnsiString code;
  bool answer = true;
  Variant found;
  if (!VarIsEmptyOrNull(Params) &&
      !Form->ValidatorQuery(kq::VarToStr(Table), kq::VarToStr(Query), Index == -2, found, Params)) {
    if (Letter == "E")
      code = "E;000001;" + MsgTextOrEmpty(Form, "I", "000008");
    else if (Letter == "W")
      code = "W;000004;" + MsgTextOrEmpty(Form, "I", "000008");
    answer = false;
  } else {
    Result = Variant();
    if (!VarIsEmptyOrNull(found)) {
      const bool within =
          IsRow(found) && Index >= kq::VarArrayLowBound(found, 1) && Index <= kq::VarArrayHighBound(found, 1);
      Result = within ? found[Index] : found;
    }
  }
  Form->ReportMsgCode(code);
  return answer;
}

// ---- the form's operations ---------------------------------------------------------------

void TfrmBaseGene::F2GetData(const AnsiString& Code, const AnsiString& Query, const Variant& Params,
                             const AnsiString& Extra, bool IsList, Variant& Result) {
  kqr::F2GetData(this, Code, Query, Params, Extra, IsList, Result);
}
void TfrmBaseGene::DoF2Key(kq::Word KeyCode, kq::TWinControl* Control) { kqr::DoF2Key(this, KeyCode, Control); }
void TfrmBaseGene::InsertPhrase(kq::TWinControl* Control) { kqr::InsertPhrase(this, Control); }
AnsiString TfrmBaseGene::PickDate(const AnsiString& Text) { return kqr::PickDate(this, Text); }
void TfrmBaseGene::FillSelectPanelFromF2(kq::TWinControl* Control, const AnsiString& Code, const AnsiString& Query,
                                         const Variant& Params, const AnsiString& Extra, bool AllColumns) {
  kqr::FillSelectPanelFromF2(this, Control, Code, Query, Params, Extra, AllColumns);
}
bool TfrmBaseGene::ValidateValue(const Variant& Table, const Variant& Query, const Variant& Params,
                                 const AnsiString& Letter, int Index, Variant& Result) {
  return kqr::ValidateValue(this, Table, Query, Params, Letter, Index, Result);
}

} // namespace kqr
