#pragma once
// BaseGeneU: the procedures of the options form that take the form as
// their first argument: date and year-month fields (edit masks, empty
// texts, conversion to "YYYYMMDD" and "YYYYMM", the enter and exit checks),
// required fields (colours, the check, the run-button gate), the recorded
// control colours and the page-end test; the job request and its value
// forms; the lookups. TfrmBaseGene's methods of the same names call them.
//
// Date formats (system setting Sys001) and the separator S (Sys002):
//   1 year month day, 2 month day year, 3 day month year, all with four
//   year digits; 4 and 5 year month day with two and three digits counted
//   from 1911.
#include "framework/BaseGene.h"

namespace kqr {

// The date type of a format (dt_NoneCare outside 1 to 5).
TDateType DateTypeOf(int Format);
// The masks and empty texts of a format and separator.
AnsiString DateEditMask(int Format, const AnsiString& Sep);
AnsiString YearMonthEditMask(int Format, const AnsiString& Sep);
AnsiString EmptyDateText(int Format, const AnsiString& Sep);
AnsiString EmptyYearMonthText(int Format, const AnsiString& Sep);
// "YYYYMMDD" ("%d%.2d%.2d") from a date text in the format; "" for an
// empty or untouched one; the trimmed text itself when a part is not a
// number. The values are not checked here.
AnsiString DateTextToYMD(int Format, const AnsiString& Sep, const AnsiString& Text);
AnsiString YearMonthTextToYM(int Format, const AnsiString& Sep, const AnsiString& Text);

// One entry of a required-field list: "Name;Flag;Part".
struct TRequiredEntry {
  AnsiString Name;
  AnsiString Flag;
  int Part = 0;  // 1 begin edit, 2 end edit, 3 list; 0 all three
  // "N" or a whole number other than -1: coloured, never tested.
  bool Tested() const;
};
std::vector<TRequiredEntry> ParseRequiredFields(const AnsiString& List);
// What a control shows when it is emptied under its own edit mask,
// computed from the mask (nothing is cleared, no event fires).
AnsiString ClearedText(const kq::TComponent* Control);

void SetDateFields(TfrmBaseGene* Form, const AnsiString& Names);
bool CheckDateField(TfrmBaseGene* Form, kq::TWinControl* Control, bool Entering);
bool CheckYearMonthField(TfrmBaseGene* Form, kq::TWinControl* Control, bool Entering);
void CheckDateFieldEnter(TfrmBaseGene* Form, kq::TObject* Sender);
void CheckDateFieldExit(TfrmBaseGene* Form, kq::TObject* Sender);
void SetRequiredFields(TfrmBaseGene* Form, const AnsiString& List);
bool CheckRequiredFields(TfrmBaseGene* Form, const AnsiString& List);
void RequiredButtonClick(TfrmBaseGene* Form, kq::TObject* Sender);
void SaveControlColors(TfrmBaseGene* Form, kq::TWinControl* Container);
void RestoreControlColors(TfrmBaseGene* Form, kq::TWinControl* Container);
bool IsPageEndControl(const TfrmBaseGene* Form, const kq::TControl* Control);

// The job request: the three collectors, their checks, then the request
// [environment, captions, values] with the captions and values in the
// database code page (BaseGeneOpt.cpp).
bool BuildJobParams(TfrmBaseGene* Form);
// A message's text as the host gives it; "" when it cannot be had.
AnsiString MsgTextOrEmpty(TfrmBaseGene* Form, const AnsiString& Letter, const AnsiString& Number);
bool GetEnvValues(TfrmBaseGene* Form, Variant& Env);
bool GetOptionTexts(TfrmBaseGene* Form, Variant& Captions, int OwnCount);
bool GetOptionValues(TfrmBaseGene* Form, Variant& Values, int OwnCount);
void PutDateRange(const TfrmBaseGene* Form, const AnsiString& BeginText, const AnsiString& EndText,
                  Variant& Values, int Index);
void PutSelectPanelValue(const TSelectPanel* Panel, Variant& Values, int Index);
bool IsRangeMode(const TSelectPanel* Panel);
void ListItemsToVarArray(kq::TListItems* Items, Variant& Target, int Index, const AnsiString& Marker);
void SetProgramEnv(TfrmBaseGene* Form, const Variant& Reply);

// The lookups through the host's lookup window (BaseGeneF2.cpp).
void F2GetData(TfrmBaseGene* Form, const AnsiString& Code, const AnsiString& Query, const Variant& Params,
               const AnsiString& Extra, bool IsList, Variant& Result);
// The argument array of the lookup window's F2GetData.
Variant F2Request(TfrmBaseGene* Form, const AnsiString& Code, const AnsiString& Query,
                  const Variant& Params, const AnsiString& Extra, bool IsList);
void DoF2Key(TfrmBaseGene* Form, kq::Word KeyCode, kq::TWinControl* Control);
AnsiString PickDate(TfrmBaseGene* Form, const AnsiString& Text);
void FillSelectPanelFromF2(TfrmBaseGene* Form, kq::TWinControl* Control, const AnsiString& Code,
                           const AnsiString& Query, const Variant& Params, const AnsiString& Extra,
                           bool AllColumns);
void InsertPhrase(TfrmBaseGene* Form, kq::TWinControl* Control);
bool ValidateValue(TfrmBaseGene* Form, const Variant& Table, const Variant& Query, const Variant& Params,
                   const AnsiString& Letter, int Index, Variant& Result);

} // namespace kqr
