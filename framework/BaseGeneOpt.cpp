// TfrmBaseGene: option captions, option values, the environment and the
// job request built from them; the value forms of date ranges and
// selection panels; the program environment the server hands out.
#include "framework/BaseGeneU.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "runtime/LibStrs.h"

namespace kqr {

namespace {

// The first element of a collected value tells its form: this marker is followed by a begin and an
// end text, kListMarker by one row for each list item.
const AnsiString kRangeMarker(1, '\x04');
const AnsiString kListMarker(1, '\x05');

// The words of the three checks' messages, in the interface's code page
// like the texts they go into.
AnsiString CheckWord(const TfrmBaseGene* Form, const char* key, const char* fallback) {
  return Form->GetLangMsg("TfrmBaseGene", key, kq::GB(fallback), true);
}

// A collected array: its upper bound must be Count and no element may be
// left unassigned (an empty text is a value). False after the warning.
bool CheckCollected(TfrmBaseGene* Form, const Variant& Items, int Count, const AnsiString& word) {
  // Items has lower bound 1, so its upper bound is also its number of elements. The collecting
  // call got the array by reference and may have left it with another size.
  const int high = kq::VarArrayHighBound(Items, 1);
  if (high != Count) {
    Form->ShowMsg("W", "000002", {Variant(word), Variant(kq::IntToStr(Count)), Variant(kq::IntToStr(high))});
    return false;
  }
  for (int i = 1; i <= high; ++i) {
    // NullArray put a Null in each place, so a place that was skipped still shows here. With Count
    // 5 and place 3 never filled, the warning carries the word, "5" and "3".
    if (VarIsEmptyOrNull(Items[i])) {
      Form->ShowMsg("W", "000003", {Variant(word), Variant(kq::IntToStr(Count)), Variant(kq::IntToStr(i))});
      return false;
    }
  }
  return true;
}

Variant NullArray(int high) {
  Variant a = kq::VarArrayCreate({1, high});
  for (int i = 1; i <= high; ++i) a.PutElement({i}, kq::Null());
  return a;
}

} // namespace

// For use while a failure is already being reported: if the lookup of the text throws as well, the
// code still goes out, just without its text.
AnsiString MsgTextOrEmpty(TfrmBaseGene* Form, const AnsiString& Letter, const AnsiString& Number) {
  try {
    return Form->GetMsgText(Letter, Number);
  } catch (const kq::Exception&) {
    return {};
  }
}

bool BuildJobParams(TfrmBaseGene* Form) {
  // No options at all is accepted only once FParamsApplied is set; at least one environment place
  // is needed in either case.
  if (Form->FEnvCount < 1 || (Form->FOptionCount < 1 && !Form->FParamsApplied)) {
    Form->ShowMsg("I", "000003", {Variant(AnsiString())});
    return false;
  }
  Variant env = NullArray(Form->FEnvCount);
  Variant captions = NullArray(Form->FOptionCount);
  Variant values = NullArray(Form->FOptionCount);
  // The frame's options take the places after the form's own. With FOptionCount 5 and
  // FFrameOptionCount 1, own is 4: places 1 to 4 are the form's and place 5 is the frame's.
  const int own = Form->FOptionCount - Form->FFrameOptionCount;

  // Captions, values and environment are each collected and then checked, and the first failure
  // ends the build. FRequest is assigned only at the very end, so a failed build leaves the former
  // request in place.
  if (!Form->GetOptionTexts(captions, own)) return false;
  if (!CheckCollected(Form, captions, Form->FOptionCount, CheckWord(Form, "sOption", "选择条件文字"))) return false;
  if (!Form->GetOptionValues(values, own)) return false;
  if (!CheckCollected(Form, values, Form->FOptionCount, CheckWord(Form, "sOptionInf", "选择条件信息"))) return false;
  if (!Form->GetEnvValues(env, Form->FEnvCount)) return false;
  if (!CheckCollected(Form, env, Form->FEnvCount, CheckWord(Form, "sEnvSetting", "环境设置"))) return false;

  // The environment stays in the interface's code page: the server reads
  // it so.
  Variant request = kq::VarArrayCreate({0, 2});
  request.PutElement({0}, env);
  const TCodeConverter* c = Form->KqConverter;
  request.PutElement({1}, c ? c->ConvertUIToDB(captions) : captions);
  request.PutElement({2}, c ? c->ConvertUIToDB(values) : values);
  Form->FRequest = request;
  return true;
}

// Writes places 1 to 9, so Env needs an upper bound of at least 9. With a larger FEnvCount, the
// places from 10 on must be filled elsewhere, or CheckCollected refuses the Null left in them.
bool GetEnvValues(TfrmBaseGene* Form, Variant& Env) {
  Env.PutElement({1}, Variant(kq::UpperCase(Form->FProgramCode)));
  Env.PutElement({2}, Variant(Form->FEnvCount));
  Env.PutElement({3}, Variant(Form->FOptionCount));
  Env.PutElement({4}, Variant(Form->FCompanyID));
  Env.PutElement({5}, Variant(Form->FUserID));
  Env.PutElement({6}, Variant(Form->FDBName));
  Env.PutElement({7}, kq::VarFromDateTime(kq::Now()));
  Env.PutElement({8}, Variant(Form->FServerObjectName));
  Env.PutElement({9}, Variant(kq::UpperCase(Form->FProgramKind)));
  return true;
}

bool GetOptionTexts(TfrmBaseGene* Form, Variant& Captions, int OwnCount) {
  // RunServerJob later passes this flag to the report library as 1 or 0.
  Form->FQueryRun = true;
  AnsiString code;
  try {
    // OwnCount plus the frame's count is the last place, the one for the print date.
    // GetOptionValues must use the same place, since captions and values are matched by index.
    Captions.PutElement({OwnCount + Form->FFrameOptionCount},
                        kq::VarArrayOf({Variant(Form->lblToday->Caption()), Variant("edPrintDate")}));
  } catch (const kq::Exception&) {
    code = "E;000030;" + MsgTextOrEmpty(Form, "I", "000011");
  }
  // On success the code is empty, and ReportMsgCode then clears the recorded codes and texts
  // unless messages are silenced.
  Form->ReportMsgCode(code);
  return code.empty();
}

bool GetOptionValues(TfrmBaseGene* Form, Variant& Values, int OwnCount) {
  AnsiString code;
  try {
    const AnsiString text = kq::Trim(Form->edPrintDate->Text());
    const AnsiString& sep = Form->FDateSeparator;
    // A date left incomplete in the mask starts or ends with the separator.
    const bool incomplete = !sep.empty() && (text.starts_with(sep) || text.ends_with(sep));
    // With "/" as separator, "2024/05/" becomes an empty text, while "2024/05/31" goes through
    // DateTextToYMD. The empty text counts as a value, so a missing print date does not stop the
    // job.
    const AnsiString value = text.empty() || incomplete ? AnsiString() : Form->DateTextToYMD(text);
    Values.PutElement({OwnCount + Form->FFrameOptionCount}, Variant(value));
  } catch (const kq::Exception&) {
    code = "E;000030";
  }
  Form->ReportMsgCode(code);
  return code.empty();
}

void PutDateRange(const TfrmBaseGene* Form, const AnsiString& BeginText, const AnsiString& EndText, Variant& Values,
                  int Index) {
  AnsiString first = Form->DateTextToYMD(BeginText);
  AnsiString last = Form->DateTextToYMD(EndText);
  // Comparing as text gives date order for year-month-day texts of equal length: "20240531" and
  // "20240501" are exchanged. A range with one empty end is left alone, so the empty side stays
  // where it was entered.
  if (!first.empty() && !last.empty() && kq::CompareText(first, last) > 0) std::swap(first, last);
  Values.PutElement({Index}, kq::VarArrayOf({Variant(kRangeMarker), Variant(first), Variant(last)}));
}

bool IsRangeMode(const TSelectPanel* Panel) {
  return Panel->Style() == sp_Range || (Panel->Style() == sp_UserChoice && Panel->UserChoice());
}

// In range mode both edit texts go in as they stand; unlike PutDateRange, nothing is converted or
// put in order.
void PutSelectPanelValue(const TSelectPanel* Panel, Variant& Values, int Index) {
  if (IsRangeMode(Panel)) {
    Values.PutElement({Index}, kq::VarArrayOf({Variant(kRangeMarker), Variant(Panel->edBegin->Text()),
                                               Variant(Panel->edFinal->Text())}));
    return;
  }
  ListItemsToVarArray(Panel->ListBox->Items(), Values, Index, kListMarker);
}

// Builds an array with Marker at 0 and item i at i + 1; each item is itself an array of its
// caption followed by its sub-items. Two items "A" and "B" with one sub-item each give Marker, (A,
// a1), (B, b1). Without Items, or with none in it, the marker stands alone. A negative Index makes
// the array the whole Target instead of one element of it.
void ListItemsToVarArray(kq::TListItems* Items, Variant& Target, int Index, const AnsiString& Marker) {
  const int count = Items ? Items->Count() : 0;
  Variant list = kq::VarArrayCreate({0, count});
  list.PutElement({0}, Variant(Marker));
  for (int i = 0; i < count; ++i) {
    const kq::TListItem* item = Items->Item(i);
    kq::TStrings* subs = item->SubItems();
    const int n = subs->Count();
    Variant row = kq::VarArrayCreate({0, n});
    row.PutElement({0}, Variant(item->Caption()));
    for (int k = 0; k < n; ++k) row.PutElement({k + 1}, Variant(subs->Strings(k)));
    list.PutElement({i + 1}, row);
  }
  if (Index < 0)
    Target = list;
  else
    Target.PutElement({Index}, list);
}

void SetProgramEnv(TfrmBaseGene* Form, const Variant& Reply) {
  // Each CutFirstToken takes its field off the front of the text, so these six calls must keep the
  // order of the reply.
  AnsiString fields = kq::VarToStr(Reply[1]);
  Form->FPowerToken1 = CutFirstToken(fields, ",");
  Form->FPowerFlag2 = CutFirstToken(fields, ",") == "Y";
  Form->FPowerFlag3 = CutFirstToken(fields, ",") == "Y";
  Form->FPowerRights = CutFirstToken(fields, ",");
  Form->FPowerToken5 = CutFirstToken(fields, ",");
  Form->FPowerToken6 = CutFirstToken(fields, ",");
  Form->FPowerValue2 = kq::VarToStr(Reply[2]);
  Form->FPowerValue3 = kq::VarToStr(Reply[3]);
  const AnsiString& rights = Form->FPowerRights;
  // Only an "N" at the position turns the flag off; a text too short to reach it leaves the flag
  // on. "YYYYYYN" gives false for the seventh character and true for the absent eighth. F2Request
  // hands both flags to the lookup window.
  Form->FRightsChar7 = rights.size() < 7 || rights[6] != 'N';
  Form->FRightsChar8 = rights.size() < 8 || rights[7] != 'N';
  Form->FBaseLimited = PackListToStr(kq::VarToStr(Reply[4]), Reply[5]);
  // Called last, so that the hook finds all the fields above already set.
  Form->AfterProgramEnv();
}

// ---- the form's operations ---------------------------------------------------------------

bool TfrmBaseGene::BuildJobParams() { return kqr::BuildJobParams(this); }
bool TfrmBaseGene::GetEnvValues(Variant& Env, int) { return kqr::GetEnvValues(this, Env); }
bool TfrmBaseGene::GetOptionTexts(Variant& Captions, int OwnCount) {
  return kqr::GetOptionTexts(this, Captions, OwnCount);
}
bool TfrmBaseGene::GetOptionValues(Variant& Values, int OwnCount) {
  return kqr::GetOptionValues(this, Values, OwnCount);
}
void TfrmBaseGene::AfterProgramEnv() {}
void TfrmBaseGene::PutDateRange(const AnsiString& BeginText, const AnsiString& EndText, Variant& Values,
                                int Index) const {
  kqr::PutDateRange(this, BeginText, EndText, Values, Index);
}
void TfrmBaseGene::PutSelectPanelValue(TSelectPanel* Panel, Variant& Values, int Index) const {
  kqr::PutSelectPanelValue(Panel, Values, Index);
}
bool TfrmBaseGene::IsRangeMode(const TSelectPanel* Panel) { return kqr::IsRangeMode(Panel); }
void TfrmBaseGene::ListItemsToVarArray(kq::TListItems* Items, Variant& Target, int Index, const AnsiString& Marker) {
  kqr::ListItemsToVarArray(Items, Target, Index, Marker);
}
void TfrmBaseGene::SetProgramEnv(const Variant& Reply) { kqr::SetProgramEnv(this, Reply); }

} // namespace kqr
