// TfrmBaseGene: condition schemes. The value text of the scheme controls
// and its restore, saving on the application server, and the scheme list
// beside the option pages (listing, opening, deleting, renaming, views).
#include <exception>
#include <string>

#include "framework/BaseGene.h"
#include "framework/BaseGeneU.h"
#include "framework/SchemeText.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/com/Automation.h"
#include "platform/vcl/TypInfo.h"
#include "runtime/LibStrs.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {

namespace {

constexpr char kSep[] = "\x03";  // between the fields of a line and of a date rule
// The log the framework writes its silent failures to.
constexpr const char* kLogName = "libstrs";
// The views ToolButton1 steps through; each names its handler "<view>Execute".
constexpr const char* kViewNames[] = {"ViewIcon", "ViewSmallIcon", "ViewList", "ViewReport"};
// The longest scheme name, in bytes of the database code page.
constexpr size_t kMaxSchemeName = 20;

// Fields are counted from 1: in a line made of "sp_Range", begin and end, field 2 is the begin
// text. SchemeValueLine and ApplySchemeLine both rely on this numbering.
AnsiString Field(const AnsiString& Text, int N) { return GetDelimitedField(Text, kSep, N); }

// A week, month or day count of a date rule; one that cannot be read
// counts as 0, so an emptied editor does not make every save fail.
AnsiString RuleCount(const AnsiString& Text) {
  int n = 0;
  // Goes through the number and back, so " 00 " becomes "0" and the text comparison with "0" in
  // ShiftByRule works.
  return kq::TryStrToInt(kq::Trim(Text), n) ? kq::IntToStr(n) : AnsiString("0");
}

// Date ("YYYYMMDD") after the rule whose switch is field Switch of Entry
// and whose count, unit, mode and days follow it.
AnsiString ShiftByRule(const AnsiString& Entry, int Switch, const AnsiString& Date) {
  if (Field(Entry, Switch) != "Y" || kq::Trim(Date).empty()) return Date;
  const AnsiString n1 = RuleCount(Field(Entry, Switch + 1));
  const AnsiString mode = Field(Entry, Switch + 3);
  const AnsiString n2 = RuleCount(Field(Entry, Switch + 4));
  if (n1 == "0" && mode == "0" && n2 == "0") return Date;
  return CalcRelativeDate(Date, n1, Field(Entry, Switch + 2), mode, n2);
}

AnsiString ErrorText(const std::exception& E) {
  if (const auto* k = dynamic_cast<const kq::Exception*>(&E)) return k->Message();
  return E.what();
}

// A text in the database code page, as scheme names and values travel.
Variant ToDB(const TfrmBaseGene& Form, const AnsiString& Text) {
  return Form.KqConverter ? Form.KqConverter->ConvertUIToDB(Variant(Text)) : Variant(Text);
}

// The hourglass until the scope ends.
struct HourGlass {
  HourGlass() { kq::Screen()->SetCursor(kq::crHourGlass); }
  ~HourGlass() { kq::Screen()->SetCursor(kq::crDefault); }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;
};

} // namespace

// ---- the scheme texts ----------------------------------------------------------------------------

bool TfrmBaseGene::SplitCompProp(const AnsiString& Entry, AnsiString& CompName, AnsiString& PropName) {
  const std::vector<TSchemeEntry> parts = ParseSchemeControls(Entry);
  // Looks at the first entry alone. Text without an entry gives the fields of a default
  // TSchemeEntry, and Usable() decides the result.
  const TSchemeEntry e = parts.empty() ? TSchemeEntry{} : parts.front();
  CompName = e.Component;
  PropName = e.Property;
  return e.Usable();
}

// An unnamed component has to be ruled out first: find("") succeeds at position 0 and would make
// it a date field.
bool TfrmBaseGene::IsDateField(const kq::TComponent* Component) const {
  return !Component->Name().empty() && FDateFields.find(Component->Name()) != AnsiString::npos;
}

bool TfrmBaseGene::IsYearMonthField(const kq::TComponent* Component) const {
  return !Component->Name().empty() && FYearMonthFields.find(Component->Name()) != AnsiString::npos;
}

// Looks for the first entry whose field 2 names the control and returns its date or dates after
// the entry's rules. Field 1 "0" on a panel gives begin and end; otherwise the Text property gives
// a single date. A control without an entry yields empty text, which is then what the scheme
// stores.
AnsiString TfrmBaseGene::GetDateEnvValue(const kq::TStringList* List, const kq::TComponent* Control) const {
  if (!List || !Control || List->Count() == 0) return {};
  for (int i = 0; i < List->Count(); ++i) {
    const AnsiString entry = List->Strings(i);
    if (Field(entry, 2) != Control->Name()) continue;
    const auto* panel = dynamic_cast<const TSelectPanel*>(Control);
    if (Field(entry, 1) == "0" && panel) {
      // A rule takes five fields (switch, count, unit, mode, days), so the begin rule fills fields
      // 3 to 7 and the end rule 8 to 12.
      const AnsiString begin = ShiftByRule(entry, 3, DateTextToYMD(panel->edBegin->Text()));
      const AnsiString end = ShiftByRule(entry, 8, DateTextToYMD(panel->edFinal->Text()));
      return begin + kSep + end;
    }
    return ShiftByRule(entry, 3, DateTextToYMD(GetStrPropByName(Control, "Text")));
  }
  return {};
}

// Cells are joined by 0x01 and each row is closed by 0x04, the last one too: rows (A, 1) and (B,
// 2) give A 01 1 04 B 01 2 04. Neither byte is kSep, so the whole list stays one field of the
// scheme line.
AnsiString TfrmBaseGene::ListItemsToText(const TSelectPanel* Panel) {
  AnsiString text;
  kq::TListItems* rows = Panel->ListBox->Items();
  for (int i = 0; i < rows->Count(); ++i) {
    const kq::TListItem* row = rows->Item(i);
    text += row->Caption();
    for (int k = 0; k < row->SubItems()->Count(); ++k) text += "\x01" + row->SubItems()->Strings(k);
    text += "\x04";
  }
  return text;
}

// Rebuilds the rows ListItemsToText wrote. False means a row was refused or something threw; rows
// added before that stay in the list. The parameter Field hides the function Field here, which is
// why GetDelimitedField is called directly.
bool TfrmBaseGene::TextToListItems(const AnsiString& Line, TSelectPanel* Panel, int Field) {
  try {
    Panel->ListBox->ClearRows();
    const AnsiString rows = GetDelimitedField(Line, kSep, Field);
    if (rows.empty()) return true;
    // The older generation keeps an empty record as an empty row.
    for (const std::vector<AnsiString>& cells : ParseSchemeRows(rows, !kIsCurrentGeneration))
      if (!Panel->ListBox->AddRow(cells)) return false;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Turns a property into the text ApplySchemeLine reads back, so the two must change together. A
// panel adds further fields, chosen by comparing the value with the enum names sp_Range,
// sp_Discrete and sp_UserChoice. Where the property is missing, a combo box gives its ItemIndex
// and another control gives empty text.
AnsiString TfrmBaseGene::SchemeValueLine(kq::TComponent* Component, const AnsiString& PropName) const {
  AnsiString value;
  if (const kq::TPropInfo* prop = kq::GetPropInfo(Component, PropName)) {
    switch (prop->PropType->Kind) {
      case kq::tkInteger:
      case kq::tkChar:
      case kq::tkSet: value = kq::IntToStr(kq::GetOrdProp(Component, prop)); break;
      case kq::tkEnumeration:
        // Stored by name, so a saved scheme does not depend on the order of the enum's values.
        value = kq::GetEnumName(prop->PropType, static_cast<int>(kq::GetOrdProp(Component, prop)));
        break;
      case kq::tkFloat: value = kq::FloatToStr(kq::GetFloatProp(Component, prop)); break;
      case kq::tkString:
        // Dates are stored as YYYYMMDD and year-months as YYYYMM, so a scheme survives a change of
        // display format or separator.
        if (IsDateField(Component))
          value = GetDateEnvValue(FDateEnvList.get(), Component);
        else if (IsYearMonthField(Component))
          value = YearMonthTextToYM(kq::GetStrProp(Component, prop));
        else
          value = kq::GetStrProp(Component, prop);
        break;
      default: break;
    }
  } else if (auto* combo = dynamic_cast<kq::TCustomComboBox*>(Component)) {
    value = kq::IntToStr(combo->ItemIndex());
  }
  auto* panel = dynamic_cast<TSelectPanel*>(Component);
  if (!panel) return value;
  if (value == "sp_Range") {
    if (IsDateField(panel)) return value + kSep + GetDateEnvValue(FDateEnvList.get(), panel);
    return value + kSep + panel->edBegin->Text() + kSep + panel->edFinal->Text();
  }
  if (value == "sp_Discrete") return value + kSep + ListItemsToText(panel);
  if (value == "sp_UserChoice") {
    // Field 2 says which data follows. "True" puts begin and end in fields 3 and 4, as typed and
    // not as YYYYMMDD; "False" puts the rows in field 3.
    value += kSep + kq::GetEnumName(kq::TypeInfoBoolean(), panel->UserChoice() ? 1 : 0) + kSep;
    if (panel->UserChoice()) return value + panel->edBegin->Text() + kSep + panel->edFinal->Text();
    return value + ListItemsToText(panel);
  }
  return value;
}

// Reverses SchemeValueLine for one control. A panel is restored from the line alone: PropName is
// not used and AfterLoadValue is not called. An enum name that is not known throws; false is kept
// for a property kind that schemes do not carry.
bool TfrmBaseGene::ApplySchemeLine(kq::TComponent* Component, const AnsiString& PropName, const AnsiString& Line) {
  const TDateType dateType = DateTypeOf(FDateFormat);
  auto dateText = [&](const AnsiString& ymd) { return FormatDateByType(dateType, FDateSeparator, YMDStrToDate(ymd)); };
  if (auto* panel = dynamic_cast<TSelectPanel*>(Component)) {
    const AnsiString kind = Field(Line, 1);
    if (kind == "sp_Range") {
      const bool dates = IsDateField(panel);
      if (dates) panel->SetEditMask(GetDateEditMask());
      panel->edBegin->SetText(dates ? dateText(Field(Line, 2)) : Field(Line, 2));
      panel->edFinal->SetText(dates ? dateText(Field(Line, 3)) : Field(Line, 3));
    } else if (kind == "sp_Discrete") {
      if (!TextToListItems(Line, panel, 2)) throw kq::Exception("parse spSaveValue error");
    } else if (kind == "sp_UserChoice") {
      const AnsiString choice = Field(Line, 2);
      const int v = kq::GetEnumValue(kq::TypeInfoBoolean(), choice);
      if (v < 0) throw kq::EConvertError("'" + choice + "' is not a value of Boolean");
      panel->SetUserChoice(v != 0);
      if (choice == "True") {
        panel->edBegin->SetText(Field(Line, 3));
        panel->edFinal->SetText(Field(Line, 4));
      } else {
        TextToListItems(Line, panel, 3);
      }
    }
    return true;
  }
  const kq::TPropInfo* prop = kq::GetPropInfo(Component, PropName);
  if (!prop) {
    if (auto* combo = dynamic_cast<kq::TCustomComboBox*>(Component)) combo->SetItemIndex(kq::StrToInt(Line));
    AfterLoadValue(Component, Line);
    return true;
  }
  AnsiString value = Line;
  switch (prop->PropType->Kind) {
    case kq::tkInteger:
    case kq::tkChar:
    case kq::tkSet: kq::SetOrdProp(Component, prop, kq::StrToInt(Line)); break;
    case kq::tkEnumeration: {
      const int v = kq::GetEnumValue(prop->PropType, Line);
      if (v < 0) throw kq::EConvertError("'" + Line + "' is not a value of " + prop->PropType->TypeName());
      kq::SetOrdProp(Component, prop, v);
      break;
    }
    case kq::tkFloat: kq::SetFloatProp(Component, prop, kq::StrToFloat(Line)); break;
    case kq::tkString:
      if (IsDateField(Component)) {
        SetStrPropIfExists(Component, "EditMask", GetDateEditMask());
        value = dateText(Line);
      } else if (IsYearMonthField(Component)) {
        SetStrPropIfExists(Component, "EditMask", GetYearMonthEditMask());
        // The stored month has no day, so the first is added to make a full date: "202403" is read
        // as "20240301".
        value = FormatYearMonthByType(dateType, FDateSeparator, YMDStrToDate(Line + "01"));
      }
      kq::SetStrProp(Component, prop, value);
      break;
    default: return false;  // a kind a scheme cannot carry ends the restore
  }
  // For a date or year-month field this passes the formatted text now shown, not the stored one.
  AfterLoadValue(Component, value);
  return true;
}

// ---- saving and restoring ------------------------------------------------------------------------

bool TfrmBaseGene::SaveCondition(const AnsiString& ControlList, const AnsiString& SchemeName, bool Replace) {
  AnsiString failure;
  try {
    AnsiString text;
    // Builds one line per entry of ControlList. The server is sent FSchemeControls as the control
    // list, so ControlList has to name the same controls in the same order, or the lines will not
    // match on loading.
    for (const TSchemeEntry& e : ParseSchemeControls(ControlList)) {
      if (kq::TComponent* c = e.Usable() ? FindComponent(e.Component) : nullptr) text += SchemeValueLine(c, e.Property);
      // The line is ended even for an entry that is unusable or whose control is missing, so line
      // n stays with entry n.
      text += "\r\n";
    }
    Variant args = kq::VarArrayOf({ToDB(*this, SchemeName), Variant(FUserID), Variant(kq::FormatDateTime("yyyymmdd", kq::Date())),
                                   Variant(FProgramCode), Variant(FSchemeControls), ToDB(*this, text), Variant(Replace)});
    failure = kq::VarToStr(kq::CallMethod(FAppServer, "InsertConTable", kq::ByRef(args)));
    if (failure.empty()) return true;
  } catch (const std::exception& e) {
    failure = ErrorText(e);
  }
  // Nothing is shown; the refreshed list tells the user, the log tells why.
  WriteLog(kLogName, "SaveCondition(" + SchemeName + "): " + failure, "D");
  return false;
}

// Walks the control list and the value lines in step. Returns false when a value throws; controls
// set before that keep their new values. A property kind that schemes cannot carry ends the loop,
// yet the result is still true.
bool TfrmBaseGene::LoadCondition(const AnsiString& ControlList, const AnsiString& ValueText) {
  AnsiString rest = ValueText;
  TSchemeEntry current;
  try {
    for (const TSchemeEntry& e : ParseSchemeControls(ControlList)) {
      current = e;
      const AnsiString line = CutSchemeLine(rest);
      kq::TComponent* c = e.Usable() ? FindComponent(e.Component) : nullptr;
      if (!c) continue;
      BeforeLoadValue(c, line);
      if (!ApplySchemeLine(c, e.Property, line)) break;
    }
  } catch (const std::exception& e) {
    WriteLog(kLogName, "LoadCondition(" + current.Component + "." + current.Property + "): " + ErrorText(e), "D");
    return false;
  }
  return true;
}

// Does nothing here. btnOpenClick calls it after a restore, a failed one included, and ignores the
// result.
bool TfrmBaseGene::AfterLoadCondition() { return true; }
void TfrmBaseGene::BeforeLoadValue(kq::TComponent*, const AnsiString&) {}
void TfrmBaseGene::AfterLoadValue(kq::TComponent*, const AnsiString&) {}

// ---- the scheme list ---------------------------------------------------------------------------------

void TfrmBaseGene::SetupConditionColumns() {
  kq::TListColumns* columns = lstCondition->Columns();
  columns->Clear();
  kq::TListColumn* name = columns->Add();
  name->SetCaption(GetLangMsg("TfrmBaseGene", "sProjectName", kq::GB("方案名称"), true));
  name->SetWidth(-2);
  name->SetAlignment(kq::taRightJustify);
  kq::TListColumn* created = columns->Add();
  created->SetCaption(GetLangMsg("TfrmBaseGene", "sCreateTime", kq::GB("创建时间"), true));
  created->SetWidth(-2);
  created->SetAlignment(kq::taLeftJustify);
}

// Asks the server for the schemes of this user and program and refills both the list and
// ClientDataSet1, which btnOpenClick searches later. Returns false when there is no server object;
// a failure while filling is thrown on once the list has its view style back.
bool TfrmBaseGene::LoadConditionList() {
  if (!FAppServer.IsDispatch()) return false;
  kq::TListItems* items = lstCondition->Items();
  const kq::TViewStyle style = lstCondition->ViewStyle();
  AnsiString failure;
  bool failed = false;
  items->BeginUpdate();
  {
    HourGlass busy;
    try {
      lstCondition->SetViewStyle(kq::vsList);
      items->Clear();
      Variant filter = kq::VarArrayOf({Variant(FUserID), Variant(FProgramCode)});
      kq::CallMethod(FAppServer, "LoadTable", kq::ByRef(filter));
      // Opening an active dataset does nothing, so it is closed first to fetch the rows anew.
      ClientDataSet1->Close();
      ClientDataSet1->Open();
      ClientDataSet1->First();
      while (!ClientDataSet1->Eof()) {
        kq::TListItem* item = items->Add();
        item->SetImageIndex(0);
        item->SetCaption(kq::VarToStr(DecodeServerVar(Variant(ClientDataSet1->FieldByName("NCONDITION")->AsString()))));
        const double created = YMDStrToDate(ClientDataSet1->FieldByName("CREATE_DATE")->AsString());
        item->SubItems()->Add(created == 0 ? AnsiString() : kq::DateToStr(created));
        ClientDataSet1->Next();
      }
    } catch (const std::exception& e) {
      failed = true;
      failure = ErrorText(e);
    }
    // Also after a failure: the list was only put into the list style to be filled.
    lstCondition->SetViewStyle(style);
    items->EndUpdate();
  }
  if (failed) throw kq::Exception(failure);
  return true;
}

void TfrmBaseGene::btnInsertClick(kq::TObject*) {
  // Leaving the control runs its exit check, which may refuse.
  if (Visible() && pnlCondition->CanFocus()) pnlCondition->SetFocus();
  // EAbort is the VCL's silent exception: it stops the code that called this handler without a
  // second message.
  if (FCheckFailed) throw kq::EAbort("");
}

void TfrmBaseGene::btnOpenClick(kq::TObject*) {
  kq::TListItem* item = lstCondition->Selected();
  if (!item || !ClientDataSet1->Active()) return;
  // The values must follow the order of the dataset's index: name, user, program.
  if (!ClientDataSet1->FindKey({ToDB(*this, item->Caption()), Variant(FUserID), Variant(FProgramCode)})) return;
  // The control list comes from the saved row, not from FSchemeControls, so an older scheme is
  // read with the list it was saved under.
  const AnsiString controls = ClientDataSet1->FieldByName("SCONDITION")->AsString();
  const AnsiString values = ClientDataSet1->FieldByName("VCONDITION")->AsString();
  HourGlass busy;
  if (!LoadCondition(controls, kq::VarToStr(DecodeServerVar(Variant(values))))) ShowMsg("R", "200235", {});
  AfterLoadCondition();
}

void TfrmBaseGene::btnDeleteClick(kq::TObject*) {
  kq::TListItem* item = lstCondition->Selected();
  if (!item) return;
  const AnsiString name = item->Caption();
  const AnsiString ask = GetLangMsg("TfrmBaseGene", "sDeleteProj", kq::GB("确实要删除此方案吗？"), true) + name;
  if (ConverterMessageDlg(ask, kq::mtConfirmation, {kq::mbYes, kq::mbNo}) != kq::mrYes) return;
  Variant key = kq::VarArrayOf({ToDB(*this, name), Variant(FUserID), Variant(FProgramCode)});
  const AnsiString answer = kq::VarToStr(kq::CallMethod(FAppServer, "DeleteConTable", kq::ByRef(key)));
  if (!answer.empty()) throw kq::Exception(answer);
  LoadConditionList();
}

// The list shows whatever S holds on return, so refusing means putting the old caption back into
// S. The local checks run first, and the server is asked only when they have passed and the name
// has changed.
void TfrmBaseGene::lstConditionEdited(kq::TObject*, kq::TListItem* Item, AnsiString& S) {
  const AnsiString old = Item->Caption();
  const auto refuse = [&](const char* key, const char* text) {
    ConverterMessageDlg(GetLangMsg("TfrmBaseGene", key, kq::GB(text), true), kq::mtError, {kq::mbOK});
    S = old;
  };
  const auto toDB = [this](const AnsiString& s) { return ToDB(*this, s); };
  if (kq::Trim(S).empty()) return refuse("sProjNameEmpty", "方案名不可空白!");
  // Measured after the conversion, since the limit is in bytes: in a two-byte code page ten
  // Chinese characters make 20 and still pass.
  if (kq::VarToStr(toDB(S)).size() > kMaxSchemeName) return refuse("sProjNameError", "方案名长度不可大于20!");
  kq::TListItems* items = lstCondition->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (items->Item(i) != Item && items->Item(i)->Caption() == S) return refuse("sProjNameExist", "此方案名称已经存在！");
  if (S == old) return;
  Variant oldKey = kq::VarArrayOf({toDB(old), Variant(FUserID), Variant(FProgramCode)});
  Variant newKey = kq::VarArrayOf({toDB(S), Variant(FUserID), Variant(FProgramCode)});
  const AnsiString answer =
      kq::VarToStr(kq::CallMethod(FAppServer, "ChangeConName", kq::ByRef(oldKey), kq::ByRef(newKey)));
  if (!answer.empty()) {
    refuse("sFailedRename", "更改方案名失败!");
    throw kq::Exception(answer);
  }
  // Renames the local row as well. Without this, btnOpenClick would search for the new caption and
  // find nothing until the list is reloaded.
  if (ClientDataSet1->Active() && ClientDataSet1->FindKey({toDB(old), Variant(FUserID), Variant(FProgramCode)})) {
    ClientDataSet1->Edit();
    ClientDataSet1->FieldByName("NCONDITION")->SetAsString(kq::VarToStr(toDB(S)));
    ClientDataSet1->Post();
  }
}

void TfrmBaseGene::lstConditionKeyDown(kq::TObject*, kq::Word&, kq::TShiftState) {}

void TfrmBaseGene::ToolButton1Click(kq::TObject*) {
  // Steps before use: tag 0 becomes 1 and so gives ViewSmallIcon, and tag 3 goes round to 0,
  // ViewIcon. The 4 must match the length of kViewNames.
  ToolButton1->SetTag((ToolButton1->Tag() + 1) % 4);
  const AnsiString name = AnsiString(kViewNames[ToolButton1->Tag()]) + "Execute";
  if (void* code = MethodAddress(name)) kq::TNotifyEvent(kq::TMethod{code, this})(ToolButton1);
}

// The four view handlers end here. The tag of ToolButton1 is not touched, so its next click goes
// on from the button's own last step, not from the view shown.
void TfrmBaseGene::SetListViewStyle(kq::TViewStyle Style, kq::TMenuItem* Item) {
  lstCondition->Items()->BeginUpdate();
  lstCondition->SetViewStyle(Style);
  lstCondition->Items()->EndUpdate();
  Item->SetChecked(true);
}

void TfrmBaseGene::ViewIconExecute(kq::TObject*) { SetListViewStyle(kq::vsIcon, N7); }
void TfrmBaseGene::ViewSmallIconExecute(kq::TObject*) { SetListViewStyle(kq::vsSmallIcon, N8); }
void TfrmBaseGene::ViewListExecute(kq::TObject*) { SetListViewStyle(kq::vsList, N9); }
void TfrmBaseGene::ViewReportExecute(kq::TObject*) { SetListViewStyle(kq::vsReport, N10); }

} // namespace kqr
