// TfrmQopr52: what the journal asks of the accounting tables: the
// start-up reads, the exit checks with their messages and the lookups.
#include "framework/BaseGeneU.h"
#include "platform/base/CodePage.h"
#include "platform/com/Automation.h"
#include "programs/journal/Qopr52.h"
#include "programs/journal/Qopr52Queries.h"
#include "runtime/LibStrs.h"

namespace kqr {

namespace {

// The first row of a counter or lookup answer; Empty when there is none.
Variant FirstRow(const Variant& answer) {
  // An array whose high bound lies below its low bound has no rows, so it counts as no answer.
  // Callers need only test the result with IsArray.
  if (!answer.IsArray() || kq::VarArrayHighBound(answer, 1) < kq::VarArrayLowBound(answer, 1)) return Variant();
  const Variant row = answer[kq::VarArrayLowBound(answer, 1)];
  return row.IsArray() ? row : Variant();
}

// The first value of a row; Empty past its end.
Variant FirstValue(const Variant& row) {
  // The element is read at the array's own low bound, so neither helper assumes that the host's
  // arrays start at 0.
  if (!row.IsArray() || kq::VarArrayHighBound(row, 1) < kq::VarArrayLowBound(row, 1)) return Variant();
  return row[kq::VarArrayLowBound(row, 1)];
}

// Empty, Null, nested arrays and objects become "" here, so VarToStr sees only plain scalars and
// callers can test for a missing value with empty().
AnsiString ValueText(const Variant& v) {
  return VarIsEmptyOrNull(v) || v.IsArray() || v.IsDispatch() ? AnsiString() : kq::VarToStr(v);
}

// What the user typed as a whole number; 0 for what is none.
int TypedNumber(const kq::TControl* Edit) { return kq::StrToIntDef(kq::Trim(Edit->Text()), 0); }

Variant Texts(std::initializer_list<AnsiString> texts) {
  std::vector<Variant> values(texts.begin(), texts.end());
  return kq::VarArrayOf(std::span<const Variant>(values));
}

} // namespace

// CanFocus is asked first because the VCL raises when SetFocus is called on a hidden or disabled
// control.
void TfrmQopr52::FocusBack(kq::TWinControl* Control) {
  if (Control->CanFocus()) Control->SetFocus();
}

void TfrmQopr52::RefuseExit(kq::TWinControl* Control) {
  // The message box may have let the focus go on; it comes back first.
  FocusBack(Control);
  // EAbort is the VCL's silent exception: it unwinds the exit event without a further message box.
  // The caller must therefore have shown its own message already.
  throw kq::EAbort("");
}

// Number selects the message frame and Key the language text put into it; Default is the built-in
// GB text handed along with the key.
void TfrmQopr52::ShowCheckMsg(const char* Number, const char* Key, const char* Default) {
  ShowMsg("E", Number, {Variant(GetLangMsg("TfrmQopr52", Key, kq::GB(Default), true))});
}

// ---- start-up reads --------------------------------------------------------------------------

void TfrmQopr52::ReadCurrentPeriod() {
  Variant params = Texts({qopr52::kCurrentPeriodSql, qopr52::kCurrentPeriodColumns});
  Variant answer;
  GetCounterValue("SimpleSQL", params, answer);
  const Variant row = FirstRow(answer);
  // Two values are needed, the period's first and last day. The statement's third column, the
  // fiscal year's start, is not used here.
  if (!row.IsArray() || kq::VarArrayHighBound(row, 1) < kq::VarArrayLowBound(row, 1) + 1) return;
  const int low = kq::VarArrayLowBound(row, 1);
  const double first = YMDStrToDate(ValueText(row[low]));
  const double last = YMDStrToDate(ValueText(row[low + 1]));
  // Both dates must convert before either edit is written, so a half-readable answer leaves the
  // whole range as it was.
  if (first == 0 || last == 0) return;
  const auto put = [this](TZelMaskEdit* edit, double date) {
    edit->SetEditMask(GetDateEditMask());
    edit->SetText(FormatDateByType(DateTypeOf(FDateFormat), FDateSeparator, date));
    edit->SetEditMask(GetDateEditMask());
  };
  put(spML002->edBegin, first);
  put(spML002->edFinal, last);
}

// Takes the date as "YYYYMMDD", the form in which the statement compares it with the period
// bounds. With no matching period, FirstRow, FirstValue and ValueText each pass the gap on, and
// the result is "".
AnsiString TfrmQopr52::FiscalYearStart(const AnsiString& YMD) {
  // The date the user typed goes to the host as a value, never into the
  // statement.
  Variant params = kq::VarArrayOf({Variant(AnsiString(qopr52::kFiscalYearStartSql)),
                                   Variant(AnsiString(qopr52::kFiscalYearStartColumns)),
                                   kq::VarArrayOf({Variant(YMD)}), Variant(AnsiString("N"))});
  Variant answer;
  GetCounterValue("SimpleSQL", params, answer);
  return ValueText(FirstValue(FirstRow(answer)));
}

#if KQ_GEN >= 9

// FStartPeriod is assigned only when a row with a value arrives; otherwise it keeps its initial
// "", which spML002Exit treats as a ledger without a first period.
void TfrmQopr52::ReadStartPeriod() {
  Variant params = Texts({qopr52::kFirstPeriodSql, qopr52::kFirstPeriodColumns, "", "N"});
  Variant answer;
  GetCounterValue("SimpleSQL", params, answer);
  const Variant row = FirstRow(answer);
  if (row.IsArray() && kq::VarArrayHighBound(row, 1) >= kq::VarArrayLowBound(row, 1))
    FStartPeriod = ValueText(FirstValue(row));
}

std::int32_t TfrmQopr52::ReadMaxLevel(const char* Sql) {
  Variant params = Texts({Sql, qopr52::kMaxLevelColumns});
  Variant answer;
  GetCounterValue("SimpleSQL", params, answer);
  // No items of the kind (no row, an empty list, a Null) leave the level 1.
  const Variant level = FirstValue(FirstRow(answer));
  int value = 0;
  // Text that is not a whole number also counts as level 1. The fallback keeps the "1" that
  // LevelExit writes into a blank field within the limit.
  if (VarIsEmptyOrNull(level) || level.IsArray() || !kq::TryStrToInt(kq::Trim(kq::VarToStr(level)), value))
    return 1;
  return value;
}

#endif

// ---- exit checks ----------------------------------------------------------------------------

void TfrmQopr52::spML002Exit(kq::TObject*) {
  const AnsiString first = DateTextToYMD(spML002->edBegin->Text());
  const AnsiString last = DateTextToYMD(spML002->edFinal->Text());
  // The first six characters are year and month. While either end lacks them the range is
  // incomplete, and no check runs.
  if (kq::Trim(first.substr(0, 6)).empty() || kq::Trim(last.substr(0, 6)).empty()) return;
#if KQ_GEN >= 9
  if (FStartPeriod.empty()) {
    ShowMsg("E", "200705", {Variant(AnsiString())});
    FCheckFailed = true;
    return;
  }
  // Comparing strings works because both sides are "YYYYMM" with fixed width: "202312" sorts
  // before "202401". Each end is tested separately, so a reversed range cannot slip an early month
  // past the check.
  if (first.substr(0, 6) < FStartPeriod || last.substr(0, 6) < FStartPeriod) {
    ShowMsg("E", "200704", {Variant(AnsiString())});
    FCheckFailed = true;
    return;
  }
  // The period checks have passed, so an earlier failure is cleared here; the fiscal-year test
  // below may set the flag again.
  FCheckFailed = false;
#endif
  const AnsiString yearStart = FiscalYearStart(last);
  // The range crosses a year when it begins before the fiscal year of its end date. With a year
  // starting 20240101, the range 20231215 to 20240110 is refused, while 20240105 to 20240110
  // passes. An end date outside all periods gives "" and is not judged.
  if (yearStart.empty() || !(first < yearStart)) return;
  ShowCheckMsg("100110", "sDefine0", "起止日期不可跨不同会计年度");
  // A range across two fiscal years holds up the page change and the
  // saving of a scheme like the period checks do.
  if constexpr (kIsCurrentGeneration) FCheckFailed = true;
}

void TfrmQopr52::edML012Exit(kq::TObject*) {
  // The flag is cleared before the empty test, so emptying the field also lifts an earlier
  // failure.
  FCheckFailed = false;
  if (edML012->Text().empty()) return;
  Variant found;
  if (ValidateValue(Variant("CMSMF"), Variant("01"), kq::VarArrayOf({Variant(edML012->Text())}), "E", 0, found))
    return;
  // Unlike the page fields, this check does not abort the exit. It records the failure in the
  // flag, returns the focus and selects the text so that typing replaces it.
  FCheckFailed = true;
  FocusBack(edML012);
  edML012->SelectAll();
}

void TfrmQopr52::edStartPageExit(kq::TObject*) {
  // Blank text, letters and "0" all read as 0 and are refused.
  if (TypedNumber(edStartPage) != 0) return;
  ShowCheckMsg("100006", "sDefine1", "账薄起始页号");
  RefuseExit(edStartPage);
}

void TfrmQopr52::edPageNumExit(kq::TObject*) {
  // The number of lines per page must be positive, so "-5" is refused along with blank and 0.
  if (TypedNumber(edPageNum) > 0) return;
  ShowCheckMsg("100006", "sDefine2", "日记账每页打印行数");
  RefuseExit(edPageNum);
}

#if KQ_GEN >= 9

// A blank level becomes "1". Otherwise the level must lie between 1 and MaxLevel: with a maximum
// of 3, "2" passes, while "0", "4" and "x" fail.
void TfrmQopr52::LevelExit(TKqEdit* Level, std::int32_t MaxLevel) {
  if (kq::Trim(Level->Text()).empty()) {
    Level->SetText("1");
    return;
  }
  const int level = TypedNumber(Level);
  if (level > 0 && level <= MaxLevel) {
    FCheckFailed = false;
    return;
  }
  // An exception from the message is swallowed so that the flag below is set in either case.
  try {
    ShowMsg("E", "200474", {Variant(AnsiString())});
  } catch (const kq::Exception&) {
  }
  FCheckFailed = true;
}

void TfrmQopr52::ed05Exit(kq::TObject*) { LevelExit(ed05, FMaxLevel1); }

void TfrmQopr52::ed08Exit(kq::TObject*) { LevelExit(ed08, FMaxLevel2); }

#endif

// ---- lookups -------------------------------------------------------------------------------

void TfrmQopr52::DoF2Key(kq::Word KeyCode, kq::TWinControl* Control) {
  TfrmBaseRpt::DoF2Key(KeyCode, Control);
  if (!Control) return;
  if (Control == spML002->edBegin || Control == spML002->edFinal) {
    // An empty result means that no date was picked, and the field keeps its text.
    const AnsiString picked = PickDate(Control->Text());
    if (!picked.empty()) Control->SetText(picked);
    return;
  }
  // The panel's inner edits and list are owned by the panel, so the owner tells which panel the
  // key was pressed in.
  if (Control->Owner() == spMA001) {
    // The accounts of the journal kind.
    switch (cbo01->ItemIndex()) {
      // Kinds 0 and 1 share lookup "14" and differ in its second argument; kind 2 uses lookup "30"
      // with one argument. With nothing selected the index is -1 and no lookup opens.
      case 0: FillSelectPanelFromF2(Control, "ACTMA", "14", Texts({"Y", "1"}), Control->Text(), false); break;
      case 1: FillSelectPanelFromF2(Control, "ACTMA", "14", Texts({"Y", "2"}), Control->Text(), false); break;
      case 2: FillSelectPanelFromF2(Control, "ACTMA", "30", Texts({"N"}), Control->Text(), false); break;
      default: break;
    }
    return;
  }
  if (Control == edML012) {
    Variant answer;
    F2GetData("CMSMF", "01", Variant(AnsiString()), edML012->Text(), false, answer);
    // Three answers are possible: Empty leaves the field alone, an array gives the first value of
    // its first row, and a scalar is taken as the text itself.
    if (kq::VarIsEmpty(answer)) return;
    if (answer.IsArray()) {
      const Variant row = FirstRow(answer);
      if (row.IsArray()) edML012->SetText(ValueText(FirstValue(row)));
      return;
    }
    edML012->SetText(ValueText(answer));
    return;
  }
#if KQ_GEN >= 9
  // Each panel goes with the level edit and check box of its own item kind. The owner test also
  // guarantees the cast to TSelectPanel in ShowCodeTree.
  if (Control->Owner() == sp07)
    ShowCodeTree(Control, "1", ed05, chk06);
  else if (Control->Owner() == sp10)
    ShowCodeTree(Control, "2", ed08, chk09);
#endif
}

#if KQ_GEN >= 9

void TfrmQopr52::ShowCodeTree(kq::TWinControl* Control, const char* Kind, TKqEdit* Level, TBitCheckBox* LastOnly) {
  // With the last-level box checked the level is left out: kind "1" sends lookup "05" with {"1"}.
  // Unchecked, with level "2", it sends "06" with {"1", "2"}.
  const Variant query = LastOnly->Checked()
                            ? kq::VarArrayOf({Variant("ACTMF"), Variant("05"), Texts({Kind})})
                            : kq::VarArrayOf({Variant("ACTMF"), Variant("06"), Texts({Kind, Level->Text()})});
  const Variant request = kq::VarArrayOf({Variant("ACTMF"), Variant(FCompanyID), Variant(FDBName),
                                          Variant(Control->Text()), query, Variant(FUserID)});
  // The tree's failures go on to the keyboard handling. Its codes stand as
  // the tree gives them.
  const Variant tree(kq::CreateOleObject("SelkorC.Class1"));
  const AnsiString codes = ValueText(kq::CallMethod(tree, "ShowTree", request));
  auto* panel = static_cast<TSelectPanel*>(Control->Owner());
  // In user-choice mode the codes replace the control's text; otherwise they are appended as one
  // row, and rows already in the list stay.
  if (panel->UserChoice())
    Control->SetText(codes);
  else
    panel->ListBox->AddRow({codes});
}

#endif

} // namespace kqr
