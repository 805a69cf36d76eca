// TfrmBaseOpt: the period page. Switching periodic mode, the cycle kinds
// and the range with their required names, the moving date fields and
// their editors, the exit clamps, and elements 3 and 4 of a periodic
// request.
#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "framework/BaseGeneU.h"
#include "framework/BaseOpt.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "runtime/LibStrs.h"

namespace kqr {

namespace {

// One-character string made from kFieldSep. JoinFields, SplitFields and AddPeriodElements share
// it, so entries are always cut at the same mark they were joined with.
const AnsiString kSep(1, kFieldSep);

// The tick as stored in an entry; cboconditionChange reads it back by testing for "Y".
AnsiString YesNo(const TBitCheckBox* Box) { return Box->Checked() ? "Y" : "N"; }
AnsiString Index(const kq::TComboBox* Combo) { return kq::IntToStr(Combo->ItemIndex()); }

// The separator goes before every field but the first, so an empty field still keeps its place:
// "1", "", "N" become 1, separator, separator, N. Readers rely on these fixed positions.
AnsiString JoinFields(std::initializer_list<AnsiString> Fields) {
  AnsiString text;
  bool first = true;
  for (const AnsiString& f : Fields) {
    if (!first) text += kSep;
    text += f;
    first = false;
  }
  return text;
}

std::vector<AnsiString> SplitFields(const AnsiString& Entry) {
  std::vector<AnsiString> fields;
  // GetDelimitedField counts from 1 while the vector counts from 0, so field 2 of an entry, the
  // control's name, is element 1 here.
  const int n = CountDelimitedFields(Entry, kSep);
  for (int i = 1; i <= n; ++i) fields.push_back(GetDelimitedField(Entry, kSep, i));
  return fields;
}

// The names of a comma-separated field list; the current generation trims
// each, the older takes them as they stand.
std::vector<AnsiString> ListedNames(AnsiString List) {
  std::vector<AnsiString> names;
  // CutFirstToken takes each name off the front of List, which is why the list comes in by value;
  // the loop ends when nothing is left.
  while (!List.empty()) {
    AnsiString name = CutFirstToken(List, ",");
    if constexpr (kIsCurrentGeneration) name = kq::Trim(name);
    names.push_back(name);
  }
  return names;
}

// A whole number typed into a clamped edit; 0 when it is none.
int TypedNumber(const kq::TControl* Edit) { return kq::StrToIntDef(kq::Trim(Edit->Text()), 0); }

#if KQ_GEN >= 9
// Hours as typed: digits and one '.', read without the user's locale.
bool ReadHours(const AnsiString& Text, double& Hours) {
  // Blanks around the number are accepted, but the rest must be consumed whole: "1.5" gives 1.5,
  // while "1.5h" and "1e3" are refused. After a refusal Hours may still hold the part read so far,
  // so callers test the result first.
  const AnsiString t = kq::Trim(Text);
  if (t.empty()) return false;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), Hours, std::chars_format::fixed);
  return ec == std::errc() && end == t.data() + t.size();
}
#endif

} // namespace

// The period page's controls and handlers in the class's published table.
void PublishPeriodMembers(kq::TClassBuilder<TfrmBaseOpt>& c) {
  // The form description finds controls by these strings, so a renamed member has to keep its
  // string, and a new control needs a line here besides its declaration.
  c.Field("lblPeriod1", &TfrmBaseOpt::lblPeriod1);
  c.Field("sePeriodHour", &TfrmBaseOpt::sePeriodHour);
  c.Field("sePeriodMin", &TfrmBaseOpt::sePeriodMin);
  c.Field("gbCycleStyle", &TfrmBaseOpt::gbCycleStyle);
  c.Field("rdoEveryday", &TfrmBaseOpt::rdoEveryday);
  c.Field("rdoEveryWeek", &TfrmBaseOpt::rdoEveryWeek);
  c.Field("rdoEveryMonth", &TfrmBaseOpt::rdoEveryMonth);
  c.Field("pnDay", &TfrmBaseOpt::pnDay);
  c.Field("meDay", &TfrmBaseOpt::meDay);
  c.Field("pnWeek", &TfrmBaseOpt::pnWeek);
  c.Field("meWeek", &TfrmBaseOpt::meWeek);
  c.Field("cboDayofWeek", &TfrmBaseOpt::cboDayofWeek);
  c.Field("pnMonth", &TfrmBaseOpt::pnMonth);
  c.Field("rdomonth_1", &TfrmBaseOpt::rdomonth_1);
  c.Field("meMonth_M1", &TfrmBaseOpt::meMonth_M1);
  c.Field("meMonth_D", &TfrmBaseOpt::meMonth_D);
  c.Field("rdomonth_2", &TfrmBaseOpt::rdomonth_2);
  c.Field("meMonth_M2", &TfrmBaseOpt::meMonth_M2);
  c.Field("cbo1Month_M2", &TfrmBaseOpt::cbo1Month_M2);
  c.Field("cbo2Month_M2", &TfrmBaseOpt::cbo2Month_M2);
#if KQ_GEN >= 9
  // Under the same condition as the declarations in the class, since these members do not exist in
  // the older generation.
  c.Field("rbEveryHour", &TfrmBaseOpt::rbEveryHour);
  c.Field("pnEveryHour", &TfrmBaseOpt::pnEveryHour);
  c.Field("lblEveryHour", &TfrmBaseOpt::lblEveryHour);
  c.Field("edEveryHour", &TfrmBaseOpt::edEveryHour);
  c.Field("lblEveryHourEx", &TfrmBaseOpt::lblEveryHourEx);
#endif
  c.Field("gbCycleRang", &TfrmBaseOpt::gbCycleRang);
  c.Field("lblPeriod11", &TfrmBaseOpt::lblPeriod11);
  c.Field("meStartDate", &TfrmBaseOpt::meStartDate);
  c.Field("btnStartDate", &TfrmBaseOpt::btnStartDate);
  c.Field("rbCycleRang_1", &TfrmBaseOpt::rbCycleRang_1);
  c.Field("rbCycleRang_2", &TfrmBaseOpt::rbCycleRang_2);
  c.Field("meCycleRang_2", &TfrmBaseOpt::meCycleRang_2);
  c.Field("lblPeriod12", &TfrmBaseOpt::lblPeriod12);
  c.Field("rbCycleRang_3", &TfrmBaseOpt::rbCycleRang_3);
  c.Field("meEndDate", &TfrmBaseOpt::meEndDate);
  c.Field("btnEndDate", &TfrmBaseOpt::btnEndDate);
  c.Field("gbDynamicFields", &TfrmBaseOpt::gbDynamicFields);
  c.Field("lblPeriod13", &TfrmBaseOpt::lblPeriod13);
  c.Field("cbocondition", &TfrmBaseOpt::cbocondition);
  c.Field("pnSp", &TfrmBaseOpt::pnSp);
  c.Field("spChangeDate_B", &TfrmBaseOpt::spChangeDate_B);
  c.Field("seDay_B1", &TfrmBaseOpt::seDay_B1);
  c.Field("cboDay_B1", &TfrmBaseOpt::cboDay_B1);
  c.Field("cboDay_B2", &TfrmBaseOpt::cboDay_B2);
  c.Field("seDay_B2", &TfrmBaseOpt::seDay_B2);
  c.Field("spChangeDate_E", &TfrmBaseOpt::spChangeDate_E);
  c.Field("seDay_E1", &TfrmBaseOpt::seDay_E1);
  c.Field("cboDay_E1", &TfrmBaseOpt::cboDay_E1);
  c.Field("cboDay_E2", &TfrmBaseOpt::cboDay_E2);
  c.Field("seDay_E2", &TfrmBaseOpt::seDay_E2);
  c.Field("pnEdit", &TfrmBaseOpt::pnEdit);
  c.Field("edChangeDate", &TfrmBaseOpt::edChangeDate);
  c.Field("seDay1", &TfrmBaseOpt::seDay1);
  c.Field("cboDay1", &TfrmBaseOpt::cboDay1);
  c.Field("cboDay2", &TfrmBaseOpt::cboDay2);
  c.Field("seDay2", &TfrmBaseOpt::seDay2);
  // Event handlers are likewise found by name.
  c.Method<&TfrmBaseOpt::btnPeriodClick>("btnPeriodClick");
  c.Method<&TfrmBaseOpt::pgOptionChange>("pgOptionChange");
  c.Method<&TfrmBaseOpt::tsPeriodOptionShow>("tsPeriodOptionShow");
  c.Method<&TfrmBaseOpt::rdoEverydayClick>("rdoEverydayClick");
  c.Method<&TfrmBaseOpt::rdoEveryWeekClick>("rdoEveryWeekClick");
  c.Method<&TfrmBaseOpt::rdoEveryMonthClick>("rdoEveryMonthClick");
  c.Method<&TfrmBaseOpt::rdomonth_1Click>("rdomonth_1Click");
  c.Method<&TfrmBaseOpt::rdomonth_2Click>("rdomonth_2Click");
  c.Method<&TfrmBaseOpt::rbCycleRang_1Click>("rbCycleRang_1Click");
  c.Method<&TfrmBaseOpt::rbCycleRang_2Click>("rbCycleRang_2Click");
  c.Method<&TfrmBaseOpt::rbCycleRang_3Click>("rbCycleRang_3Click");
  c.Method<&TfrmBaseOpt::meCycleRang_2Change>("meCycleRang_2Change");
  c.Method<&TfrmBaseOpt::meEndDateChange>("meEndDateChange");
  c.Method<&TfrmBaseOpt::meEndDateExit>("meEndDateExit");
  c.Method<&TfrmBaseOpt::cboconditionChange>("cboconditionChange");
  c.Method<&TfrmBaseOpt::spChangeDate_BClick>("spChangeDate_BClick");
  c.Method<&TfrmBaseOpt::spChangeDate_EClick>("spChangeDate_EClick");
  c.Method<&TfrmBaseOpt::edChangeDateClick>("edChangeDateClick");
  c.Method<&TfrmBaseOpt::cboDay2Change>("cboDay2Change");
  c.Method<&TfrmBaseOpt::cboDay_B2Change>("cboDay_B2Change");
  c.Method<&TfrmBaseOpt::cboDay_E2Change>("cboDay_E2Change");
  c.Method<&TfrmBaseOpt::seDay1Change>("seDay1Change");
  c.Method<&TfrmBaseOpt::seDay_B1Change>("seDay_B1Change");
  c.Method<&TfrmBaseOpt::seDay1Enter>("seDay1Enter");
  c.Method<&TfrmBaseOpt::seDay_B1Enter>("seDay_B1Enter");
  c.Method<&TfrmBaseOpt::meDayExit>("meDayExit");
  c.Method<&TfrmBaseOpt::meMonth_DExit>("meMonth_DExit");
  c.Method<&TfrmBaseOpt::sePeriodHourExit>("sePeriodHourExit");
  c.Method<&TfrmBaseOpt::seDay_B1Exit>("seDay_B1Exit");
#if KQ_GEN >= 9
  c.Method<&TfrmBaseOpt::rbEveryHourClick>("rbEveryHourClick");
  c.Method<&TfrmBaseOpt::edEveryHourExit>("edEveryHourExit");
  c.Method<&TfrmBaseOpt::edEveryHourKeyPress>("edEveryHourKeyPress");
#endif
}

// ---- switching ------------------------------------------------------------------------

void TfrmBaseOpt::btnPeriodClick(kq::TObject*) {
  pnEdit->SetVisible(false);
  // Taking the focus runs the exit check of the control that had it; a
  // form not on screen has nothing to leave.
  try {
    // An exception from this focus change is swallowed, so it cannot keep the mode from switching.
    if (Panel1->CanFocus()) Panel1->SetFocus();
  } catch (const kq::Exception&) {
  }
  try {
    tsPeriodOption->SetTabVisible(btnPeriod->Down());
    if (btnPeriod->Down()) {
      // This has to come before InitPeriodTab, which clears the flag. The list saved here is the
      // one RebuildPeriodRequired later puts in front of the period's own names.
      if (FPeriodTabNeedsInit) {
        FSavedRequired = FRequiredFields;
        for (kq::TPanel* p : {pnDay, pnWeek, pnMonth}) {
          p->SetLeft(110);
          p->SetTop(13);
        }
      }
      InitPeriodTab();
      pgOption->SetActivePage(tsPeriodOption);
      // A periodic job always counts as one at a given time, so the choice is set to rdoExceptTime
      // and locked. The run date starts as the period's start date, until pgOptionChange works out
      // the next run.
      grpGenTime->SetEnabled(false);
      rdoExceptTime->SetChecked(true);
      edDate->SetEditMask(GetDateEditMask());
      edDate->SetText(meStartDate->Text());
      RebuildRequired(PeriodRequired(false));
    } else {
      pgOption->SetActivePage(pgOption->Pages(0));
      grpGenTime->SetEnabled(true);
      rdoQueue->SetChecked(true);
      // Called outright, so the queue rules apply even if setting the tick raised no click, for
      // instance because it was set already.
      rdoQueueClick(rdoQueue);
    }
  } catch (const kq::Exception&) {
    // The page stays usable with what was set.
  }
}

void TfrmBaseOpt::tsPeriodOptionShow(kq::TObject*) {
  // The form grows to at least 538 by 424 to hold the page; a larger form keeps its size, and
  // nothing here shrinks it again.
  if (Width() < 538) SetWidth(538);
  if (Height() < 424) SetHeight(424);
}

// The next run in the run date and time while periodic.
void TfrmBaseOpt::pgOptionChange(kq::TObject* Sender) {
  // The base class handles the page change first; the rest applies to periodic mode alone.
  TfrmBaseGene::pgOptionChange(Sender);
  if (!btnPeriod->Down()) return;
  // The pattern is rebuilt from the controls on every page change, because CalcNextRunDate works
  // from FCyclePattern and would otherwise use the settings of an earlier visit.
  BuildCyclePattern();
  const AnsiString next = CalcNextRunDate(DateTextToYMD(meStartDate->Text()), FCyclePattern);
  edDate->SetEditMask(GetDateEditMask());
  const TDateType type = DateTypeOf(FDateFormat);
  if constexpr (kIsCurrentGeneration) {
    // Kind 3, the hourly cycle, takes the present date and time instead of a calculated day. Two
    // digits are kept, so 7:05 shows as "07" and "05".
    if (FCyclePattern.IsArray() && FCyclePattern[0].AsInteger() == 3) {
      int h = 0, m = 0, s = 0, ms = 0;
      kq::DecodeTime(kq::Now(), h, m, s, ms);
      edDate->SetText(FormatDateByType(type, FDateSeparator, kq::Date()));
      edHour->SetText(kq::Format("%.2d", {h}));
      edMin->SetText(kq::Format("%.2d", {m}));
      return;
    }
  }
  // No next run leaves the date empty, and YMDStrToDate is not asked to read an empty text.
  edDate->SetText(next.empty() ? AnsiString() : FormatDateByType(type, FDateSeparator, YMDStrToDate(next)));
  // For the day, week and month cycles the time comes from the period page's hour and minute.
  edHour->SetText(sePeriodHour->Text());
  edMin->SetText(sePeriodMin->Text());
}

// ---- preparing the page -------------------------------------------------------------------

void TfrmBaseOpt::InitPeriodTab() {
  // Filling the editors below raises their change handlers; with the flag off these do not store
  // half-filled entries.
  FVarFieldEditing = false;
  try {
    // The form's own options are the total less those of the frame. The array gets at least one
    // element, so its bounds stay valid when there are no options.
    const int own = FOptionCount - FFrameOptionCount;
    Variant captions = kq::VarArrayCreate({1, std::max(FOptionCount, 1)});
    GetOptionTexts(captions, own);
    // The captions of the options whose pair names the control.
    auto captionsOf = [&](const AnsiString& Name) {
      std::vector<AnsiString> found;
      // Each pair holds the caption in element 0 and the control's name in element 1. Several
      // options may name one control, so all their captions are collected.
      for (int i = 1; i <= own; ++i) {
        const Variant pair = captions[i];
        if (pair.IsArray() && kq::SameText(kq::VarToStr(pair[1]), Name)) found.push_back(kq::VarToStr(pair[0]));
      }
      return found;
    };
    // The editors take their defaults first, because addField builds every entry from what they
    // show at that moment.
    if (FPeriodTabNeedsInit) {
      for (kq::TComboBox* c : {cboDayofWeek, cbo1Month_M2, cbo2Month_M2, cboDay_B1, cboDay_B2, cboDay_E1, cboDay_E2,
                               cboDay1, cboDay2})
        c->SetItemIndex(0);
      for (kq::TMaskEdit* e : {meDay, meWeek, meMonth_M1, meMonth_D, meMonth_M2}) e->SetText("1");
      // FVarFields and the items of cbocondition are filled in step: the selected index also picks
      // the entry, so neither may be changed without the other.
      FVarFields.reset(kq::Create<kq::TStringList>());
      cbocondition->Items()->Clear();
      auto addField = [&](const AnsiString& Name, const char* Kind) {
        // A name without a component gives null, fails both casts and is left out, before c is
        // used.
        kq::TComponent* c = FindComponent(Name);
        const bool panel = dynamic_cast<TSelectPanel*>(c) != nullptr;
        if (!panel && !dynamic_cast<kq::TCustomEdit*>(c)) return;
        const std::vector<AnsiString> found = captionsOf(c->Name());
        // Without its option a moving entry could not be applied, and
        // would spoil every value of the request.
        if (found.empty()) {
          WriteLog("BaseOpt", "InitPeriodTab: no option caption carries " + c->Name() + "; it does not move", "D");
          return;
        }
        // A select panel gives one entry of 13 fields: "0", name, five for the begin row, five for
        // the end row, kind. A row is tick, number, unit, mode, second number.
        if (panel) {
          cbocondition->Items()->Add(static_cast<TSelectPanel*>(c)->Caption());
          FVarFields->Add(JoinFields({"0", c->Name(), YesNo(spChangeDate_B), seDay_B1->Text(), Index(cboDay_B1),
                                      Index(cboDay_B2), seDay_B2->Text(), YesNo(spChangeDate_E), seDay_E1->Text(),
                                      Index(cboDay_E1), Index(cboDay_E2), seDay_E2->Text(), Kind}));
          return;
        }
        // A single edit gives one entry of 8 fields for each caption: "1", name, one row of five,
        // kind.
        for (const AnsiString& caption : found) {
          cbocondition->Items()->Add(caption);
          FVarFields->Add(JoinFields({"1", c->Name(), YesNo(edChangeDate), seDay1->Text(), Index(cboDay1),
                                      Index(cboDay2), seDay2->Text(), Kind}));
        }
      };
      std::vector<AnsiString> dates = ListedNames(FDateFields);
      // The last four are the framework's own date edits.
      dates.resize(dates.size() > 4 ? dates.size() - 4 : 0);
      for (const AnsiString& name : dates) addField(name, "D");
      // The year-month fields come after the dates because they move the unit to index 1; done
      // first, this would end up in the date entries too.
      for (const AnsiString& name : ListedNames(FYearMonthFields)) {
        cboDay_B1->SetItemIndex(1);
        cboDay1->SetItemIndex(1);
        addField(name, "M");
      }
      if (cbocondition->Items()->Count() == 0) {
        gbDynamicFields->SetEnabled(false);
      } else {
        cbocondition->SetItemIndex(0);
        // Loads the first entry into the editors, which still show the values left by the last
        // addField.
        cboconditionChange(cbocondition);
        gbDynamicFields->SetEnabled(true);
      }
    }
    // Outside the first-time branch, so the start date goes back to today each time periodic mode
    // is switched on.
    meStartDate->SetEditMask(GetDateEditMask());
    meStartDate->SetText(FormatDateByType(DateTypeOf(FDateFormat), FDateSeparator, kq::Date()));
    FPatternRequired = "meDay,meStartDate";
    // On later openings the user's choices stand. Replaying the click of the chosen cycle brings
    // back its panel and its required names, which the line above has just set to the daily ones.
    if (!FPeriodTabNeedsInit) {
      if (cbocondition->Items()->Count() > 0) cboconditionChange(cbocondition);
      if (rdoEveryday->Checked()) {
        rdoEverydayClick(rdoEveryday);
      } else if (rdoEveryWeek->Checked()) {
        rdoEveryWeekClick(rdoEveryWeek);
      } else if (rdoEveryMonth->Checked()) {
        rdoEveryMonthClick(rdoEveryMonth);
        // The monthly variant comes second, since rdoEveryMonthClick has put in the names of the
        // first variant.
        if (rdomonth_1->Checked())
          rdomonth_1Click(rdomonth_1);
        else
          rdomonth_2Click(rdomonth_2);
      }
#if KQ_GEN >= 9
      else if (rbEveryHour->Checked()) {
        rbEveryHourClick(rbEveryHour);
      }
#endif
    }
  } catch (const kq::Exception&) {
    if (cbocondition->Items()->Count() > 0) cbocondition->SetItemIndex(0);
  }
  // Cleared after an exception as well; from then on a call replays the choices instead of
  // building the entries anew.
  FPeriodTabNeedsInit = false;
}

// ---- cycle kind and range ------------------------------------------------------------------

void TfrmBaseOpt::ShowCyclePanel(kq::TPanel* Shown, int Left, int Top) {
  // The panels share the group box, so the chosen one is moved into place and every other one
  // hidden in the same pass.
  Shown->SetLeft(Left);
  Shown->SetTop(Top);
#if KQ_GEN >= 9
  kq::TPanel* panels[] = {pnDay, pnWeek, pnMonth, pnEveryHour};
#else
  kq::TPanel* panels[] = {pnDay, pnWeek, pnMonth};
#endif
  for (kq::TPanel* p : panels) p->SetVisible(p == Shown);
}

// Each cycle and range handler changes just its own part, FPatternRequired or FRangeRequired, and
// ends here, so the two choices can be made in either order.
void TfrmBaseOpt::RebuildPeriodRequired() { RebuildRequired(PeriodRequired(true)); }

void TfrmBaseOpt::rdoEverydayClick(kq::TObject*) {
  ShowCyclePanel(pnDay, 110, 13);
  FPatternRequired = "meDay,meStartDate";
  RebuildPeriodRequired();
}

void TfrmBaseOpt::rdoEveryWeekClick(kq::TObject*) {
  ShowCyclePanel(pnWeek, 110, 13);
  FPatternRequired = "meWeek,meStartDate";
  RebuildPeriodRequired();
}

void TfrmBaseOpt::rdoEveryMonthClick(kq::TObject*) {
  ShowCyclePanel(pnMonth, 110, 13);
  FPatternRequired = "meMonth_M1,meMonth_D,meStartDate";
  RebuildPeriodRequired();
}

void TfrmBaseOpt::rdomonth_1Click(kq::TObject*) {
  FPatternRequired = "meMonth_M1,meMonth_D,meStartDate";
  RebuildPeriodRequired();
}

void TfrmBaseOpt::rdomonth_2Click(kq::TObject*) {
  // This variant has one typed field; its other two values are combo choices and cannot be left
  // blank by typing.
  FPatternRequired = "meMonth_M2,meStartDate";
  RebuildPeriodRequired();
}

#if KQ_GEN >= 9
void TfrmBaseOpt::rbEveryHourClick(kq::TObject*) {
  ShowCyclePanel(pnEveryHour, 103, 70);
  FPatternRequired = "edEveryHour,meStartDate";
  RebuildPeriodRequired();
}
#endif

void TfrmBaseOpt::rbCycleRang_1Click(kq::TObject*) {
  // This range has no field of its own to fill in.
  FRangeRequired.clear();
  RebuildPeriodRequired();
}

void TfrmBaseOpt::rbCycleRang_2Click(kq::TObject*) {
  // Leaving a range drops the name it required, because the text is replaced and not added to.
  FRangeRequired = "meCycleRang_2";
  RebuildPeriodRequired();
}

void TfrmBaseOpt::rbCycleRang_3Click(kq::TObject*) {
  FRangeRequired = "meEndDate";
  RebuildPeriodRequired();
}

// Only typing chooses the range: the date mask put on by entering the
// field changes its text too.
void TfrmBaseOpt::meCycleRang_2Change(kq::TObject*) {
  if (meCycleRang_2->Modified()) rbCycleRang_2->SetChecked(true);
}

void TfrmBaseOpt::meEndDateChange(kq::TObject*) {
  if (meEndDate->Modified()) rbCycleRang_3->SetChecked(true);
}

void TfrmBaseOpt::meEndDateExit(kq::TObject*) {
  // Cleared on entry, so a failure from an earlier exit does not outlive a corrected date.
  FCheckFailed = false;
  // The end date counts only while its range is chosen. An end equal to the start passes;
  // "20240131" against a start of "20240201" is refused.
  if (!rbCycleRang_3->Checked()) return;
  // Texts compare as texts: an empty end lies before every start.
  if (DateTextToYMD(meEndDate->Text()) >= DateTextToYMD(meStartDate->Text())) return;
  // The focus goes back first: entering the field clears the flag.
  if (meEndDate->CanFocus()) meEndDate->SetFocus();
  FCheckFailed = true;
  ReportMsgCode("E;100082;" + rbCycleRang_3->Caption() + ";" + lblPeriod11->Caption());
}

// Builds the pair that CalcNextRunDate and the request use: element 0 is the cycle kind, 0 to 3,
// and element 1 its values. Every 2 weeks on the first list entry gives {1, {"2", 0}}; rdomonth_1
// with "3" and "15" gives {2, {0, "3", "15"}}.
void TfrmBaseOpt::BuildCyclePattern() {
  FCyclePattern = kq::VarArrayCreate({0, 1});
  try {
    if (rdoEveryday->Checked()) {
      FCyclePattern.PutElement({0}, Variant(0));
      FCyclePattern.PutElement({1}, Variant(meDay->Text()));
    } else if (rdoEveryWeek->Checked()) {
      FCyclePattern.PutElement({0}, Variant(1));
      FCyclePattern.PutElement({1}, kq::VarArrayOf({Variant(meWeek->Text()), Variant(cboDayofWeek->ItemIndex())}));
    } else if (rdoEveryMonth->Checked()) {
      FCyclePattern.PutElement({0}, Variant(2));
      if (rdomonth_1->Checked())
        FCyclePattern.PutElement(
            {1}, kq::VarArrayOf({Variant(0), Variant(meMonth_M1->Text()), Variant(meMonth_D->Text())}));
      else
        FCyclePattern.PutElement({1}, kq::VarArrayOf({Variant(1), Variant(meMonth_M2->Text()),
                                                      Variant(cbo1Month_M2->ItemIndex()),
                                                      Variant(cbo2Month_M2->ItemIndex())}));
    }
#if KQ_GEN >= 9
    else if (rbEveryHour->Checked()) {
      FCyclePattern.PutElement({0}, Variant(3));
      double hours = 0;
      // Text that is no number leaves element 1 unset, while the kind is already recorded.
      if (ReadHours(edEveryHour->Text(), hours)) FCyclePattern.PutElement({1}, Variant(hours));
    }
#endif
  } catch (const kq::Exception&) {
    // The pattern stays as far as it was built.
  }
}

// ---- moving date fields -----------------------------------------------------------------

std::vector<AnsiString> TfrmBaseOpt::CurrentVarField() const {
  const int i = cbocondition->ItemIndex();
  // Covers an unprepared page, no selection and a list shorter than the combo; callers take the
  // empty result as nothing to edit.
  if (!FVarFields || i < 0 || i >= FVarFields->Count()) return {};
  return SplitFields(FVarFields->Strings(i));
}

void TfrmBaseOpt::StoreVariableField() {
  // The type, name and kind of the current entry are carried over and the rest is read from the
  // editors, so the editors must be showing this entry when it is stored.
  const std::vector<AnsiString> old = CurrentVarField();
  if (old.size() < 3) return;
  const bool range = old[0] == "0";
  const AnsiString& kind = old.back();
  const AnsiString entry =
      range ? JoinFields({old[0], old[1], YesNo(spChangeDate_B), seDay_B1->Text(), Index(cboDay_B1), Index(cboDay_B2),
                          seDay_B2->Text(), YesNo(spChangeDate_E), seDay_E1->Text(), Index(cboDay_E1),
                          Index(cboDay_E2), seDay_E2->Text(), kind})
            : JoinFields({old[0], old[1], YesNo(edChangeDate), seDay1->Text(), Index(cboDay1), Index(cboDay2),
                          seDay2->Text(), kind});
  FVarFields->SetStrings(cbocondition->ItemIndex(), entry);
  pnSp->SetVisible(range);
  pnEdit->SetVisible(!range);
}

// The second number can be edited only in the mode at index 0.
void TfrmBaseOpt::ApplyModeRule(kq::TComboBox* Mode, kq::TSpinEdit* Days) { Days->SetEnabled(Mode->ItemIndex() == 0); }

void TfrmBaseOpt::ApplyRowRules(TBitCheckBox* Box, kq::TSpinEdit* N1, kq::TComboBox* Unit, kq::TComboBox* Mode,
                                kq::TSpinEdit* Days, bool EndRow) {
  const std::vector<AnsiString> fields = CurrentVarField();
  const bool on = Box->Checked();
  // The kind is the last field in both entry layouts, so it is found without knowing the length.
  // For a date the tick governs the whole row.
  if (!fields.empty() && fields.back() == "D") {
    N1->SetEnabled(on);
    Unit->SetEnabled(on);
    Mode->SetEnabled(on);
    Days->SetEnabled(on);
    return;
  }
  // A year-month moves by months only.
  N1->SetEnabled(on);
  if (EndRow) Unit->SetItemIndex(1);
}

void TfrmBaseOpt::cboconditionChange(kq::TObject*) {
  // Off while loading, so the change handlers do not write the entry back when just some of its
  // editors are filled.
  FVarFieldEditing = false;
  try {
    // A copy: a tick's click handler may store during loading, and the values still to be loaded
    // must not change with it.
    const std::vector<AnsiString> f = CurrentVarField();
    if (f.empty()) return;
    auto load = [&](TBitCheckBox* box, kq::TSpinEdit* n1, kq::TComboBox* unit, kq::TComboBox* mode,
                    kq::TSpinEdit* n2, std::size_t at, bool endRow) {
      // A row takes five fields from its start. The end row starts at 7 and so needs 12, which a
      // single edit's 8 fields would not give.
      if (f.size() < at + 5) return;
      box->SetChecked(f[at] == "Y");
      ApplyRowRules(box, n1, unit, mode, n2, endRow);
      n1->SetText(f[at + 1]);
      // An index that cannot be read falls back to the first item.
      unit->SetItemIndex(kq::StrToIntDef(f[at + 2], 0));
      mode->SetItemIndex(kq::StrToIntDef(f[at + 3], 0));
      n2->SetText(f[at + 4]);
      ApplyModeRule(mode, n2);
    };
    if (f[0] != "0") {
      pnSp->SetVisible(false);
      load(edChangeDate, seDay1, cboDay1, cboDay2, seDay2, 2, false);
    } else {
      pnSp->SetVisible(true);
      load(spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2, 2, false);
      load(spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2, 7, true);
    }
    pnEdit->SetVisible(!pnSp->Visible());
    // Writes the loaded state back whole, replacing anything a click handler stored on the way.
    StoreVariableField();
  } catch (const kq::Exception&) {
    // The editors keep what was loaded.
  }
}

void TfrmBaseOpt::spChangeDate_BClick(kq::TObject* Sender) {
  ApplyRowRules(spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2, false);
  // Stores when the tick itself raised the event; a call with another sender applies the enabling
  // alone.
  if (Sender == spChangeDate_B) StoreVariableField();
}

void TfrmBaseOpt::spChangeDate_EClick(kq::TObject* Sender) {
  ApplyRowRules(spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2, true);
  if (Sender == spChangeDate_E) StoreVariableField();
}

void TfrmBaseOpt::edChangeDateClick(kq::TObject* Sender) {
  ApplyRowRules(edChangeDate, seDay1, cboDay1, cboDay2, seDay2, false);
  if (Sender == edChangeDate) StoreVariableField();
}

void TfrmBaseOpt::cboDay2Change(kq::TObject*) {
  ApplyModeRule(cboDay2, seDay2);
  // The flag is set on entering a number field and cleared by InitPeriodTab and
  // cboconditionChange, so changes made by loading are not taken for edits.
  if (FVarFieldEditing) StoreVariableField();
}

void TfrmBaseOpt::cboDay_B2Change(kq::TObject*) {
  ApplyModeRule(cboDay_B2, seDay_B2);
  if (FVarFieldEditing) StoreVariableField();
}

void TfrmBaseOpt::cboDay_E2Change(kq::TObject*) {
  ApplyModeRule(cboDay_E2, seDay_E2);
  if (FVarFieldEditing) StoreVariableField();
}

void TfrmBaseOpt::seDay1Change(kq::TObject*) {
  if (FVarFieldEditing) StoreVariableField();
}

void TfrmBaseOpt::seDay_B1Change(kq::TObject*) {
  if (FVarFieldEditing) StoreVariableField();
}

void TfrmBaseOpt::seDay1Enter(kq::TObject*) { FVarFieldEditing = true; }
void TfrmBaseOpt::seDay_B1Enter(kq::TObject*) { FVarFieldEditing = true; }

// ---- exit clamps ---------------------------------------------------------------------------

void TfrmBaseOpt::meDayExit(kq::TObject* Sender) {
  auto* edit = dynamic_cast<kq::TControl*>(Sender);
  // Shared by several edits through Sender. Empty text, letters and 0 all read as 0 and become
  // "1".
  if (edit && TypedNumber(edit) == 0) edit->SetText("1");
}

void TfrmBaseOpt::meMonth_DExit(kq::TObject* Sender) {
  auto* edit = dynamic_cast<kq::TControl*>(Sender);
  if (!edit) return;
  const int day = TypedNumber(edit);
  // Keeps the day within a month's longest range: 0 or no number becomes 1, 45 becomes 31, 12
  // stays. Shorter months are not considered here.
  if (day == 0) edit->SetText("1");
  else if (day >= 32) edit->SetText("31");
}

void TfrmBaseOpt::sePeriodHourExit(kq::TObject* Sender) {
  auto* edit = dynamic_cast<kq::TControl*>(Sender);
  // Turns empty or unreadable text into a plain "0"; other numbers are left as typed.
  if (edit && TypedNumber(edit) == 0) edit->SetText("0");
}

void TfrmBaseOpt::seDay_B1Exit(kq::TObject* Sender) { sePeriodHourExit(Sender); }

#if KQ_GEN >= 9
void TfrmBaseOpt::edEveryHourExit(kq::TObject*) {
  double hours = 0;
  // Zero is refused along with unreadable text, as a cycle needs a length; "0" becomes "1" and
  // "1.5" stays.
  if (!ReadHours(edEveryHour->Text(), hours) || hours == 0) edEveryHour->SetText("1");
}

void TfrmBaseOpt::edEveryHourKeyPress(kq::TObject*, char& Key) {
  const bool digit = Key >= '0' && Key <= '9';
  const AnsiString text = edEveryHour->Text();
  // A point needs something before it and may occur once: after "1" it is taken, after "1.5" or in
  // an empty field it is dropped. Setting Key to 0 swallows the character; backspace passes.
  const bool point = Key == '.' && !text.empty() && text.find('.') == AnsiString::npos;
  if (!digit && !point && Key != '\b') Key = 0;
}
#endif

// ---- the request -------------------------------------------------------------------------

bool TfrmBaseOpt::AddPeriodElements() {
  try {
    // Four elements: "Y", the time such as "07:05", the cycle pattern and the range. FCyclePattern
    // is taken as it stands, so BuildCyclePattern must have run on the current settings.
    Variant schedule = kq::VarArrayCreate({0, 3});
    schedule.PutElement({0}, Variant("Y"));
    schedule.PutElement({1}, Variant(kq::Format("%.2d:%.2d", {sePeriodHour->Value(), sePeriodMin->Value()})));
    schedule.PutElement({2}, FCyclePattern);
    // The range begins with the start date and a code: 0 without a limit, 1 with the text of
    // meCycleRang_2, 2 with the end date.
    const AnsiString start = DateTextToYMD(meStartDate->Text());
    Variant range;
    if (rbCycleRang_2->Checked())
      range = kq::VarArrayOf({Variant(start), Variant(1), Variant(meCycleRang_2->Text())});
    else if (rbCycleRang_3->Checked())
      range = kq::VarArrayOf({Variant(start), Variant(2), Variant(DateTextToYMD(meEndDate->Text()))});
    else
      range = kq::VarArrayOf({Variant(start), Variant(0)});
    schedule.PutElement({3}, range);

    // The smaller count guards against lists of unequal length, and a page never prepared gives 0.
    // Element 0 then carries the count and the entries follow from 1.
    const int n = FVarFields ? std::min(cbocondition->Items()->Count(), FVarFields->Count()) : 0;
    Variant fields = kq::VarArrayCreate({0, n});
    fields.PutElement({0}, Variant(n));
    const Variant captions = FRequest[1];
    const int low = kq::VarArrayLowBound(captions, 1), high = kq::VarArrayHighBound(captions, 1);
    for (int i = 1; i <= n; ++i) {
      // A copy, so the position appended below does not pile up in FVarFields when the job is
      // submitted again.
      AnsiString entry = FVarFields->Strings(i - 1);
      const AnsiString name = GetDelimitedField(entry, kSep, 2);
      for (int j = low; j <= high; ++j) {
        const Variant pair = captions[j];
        // The control's name is looked up among the request's captions and its position added as a
        // last field: a match at 3 appends the separator and "3". Without a match the entry goes
        // out unchanged.
        if (pair.IsArray() && kq::SameText(kq::VarToStr(pair[1]), name)) {
          entry += kSep + kq::IntToStr(j);
          break;
        }
      }
      fields.PutElement({i}, Variant(entry));
    }

    // ApplyRelativeDates gets the option values, the schedule and the entries, numbered from 1.
    Variant args = kq::VarArrayCreate({1, 3});
    args.PutElement({1}, FRequest[2]);
    args.PutElement({2}, schedule);
    args.PutElement({3}, fields);
    // An hourly job has no first run date of its own: its dates move from
    // the start date.
    const bool hourly = FCyclePattern.IsArray() && FCyclePattern[0].AsInteger() == 3;
    const Variant moved = ApplyRelativeDates(args, hourly ? start : FFirstRunDate);
    // Anything but an array means the dates could not be moved. FRequest has not been touched yet,
    // so the caller can stop here.
    if (!moved.IsArray()) {
      ReportMsgCode("E;000001;" + gbDynamicFields->Caption());
      return false;
    }
    // The work is done on a second variant and assigned last, so an exception on the way leaves
    // FRequest as it was.
    Variant request = FRequest;
    // Raises the upper bound to 4, making room for the schedule and the entries; element 2 is
    // replaced by the moved values.
    kq::VarArrayRedim(request, 4);
    request.PutElement({2}, moved);
    request.PutElement({3}, schedule);
    request.PutElement({4}, fields);
    FRequest = request;
    return true;
  } catch (const kq::Exception&) {
    // Unlike the failed date move above, an exception is not reported here; the caller learns of
    // it from the result.
    return false;
  }
}

} // namespace kqr
