/*
 * Puts the checks for date, year-month and required fields in front of the form's own event
 * handlers, and turns typed dates into YYYYMMDD. SetDateFields and SetRequiredFields swap the
 * handlers of the listed fields and the run buttons and record the earlier ones. A later enter,
 * exit or click runs the check, notes the result in FCheckFailed and goes on to the recorded
 * handler only if nothing failed. The class methods at the end forward to the free functions. The
 * date settings must be loaded before SetDateFields, and the colours saved before
 * SetRequiredFields paints any.
 */
#include "framework/BaseGeneU.h"

#include "controls/KqRadioGroup.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Mask.h"
#include "runtime/LibStrs.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {

namespace {

// The mask's year part; its length also sets how many blanks an empty year has. Formats 4 and 5
// hold years less 1911, so they need fewer digits.
AnsiString YearDigits(int format) {
  switch (format) {
    case 1:
    case 2:
    case 3: return "9999";
    case 4: return "99";
    case 5: return "999";
    default: return {};
  }
}

// True where the year comes last. Format 2 is month, day, year; format 3 is really day, month,
// year, but in a year-month text both begin with the month.
bool MonthFirst(int format) { return format == 2 || format == 3; }

std::vector<AnsiString> SplitNames(const AnsiString& list) {
  std::vector<AnsiString> names;
  AnsiString rest = list;
  while (!rest.empty()) {
    AnsiString name = kq::Trim(CutFirstToken(rest, ","));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// Up to `count` fields cut at the separator, each trimmed and read as a
// number; -1 for one that is not.
std::vector<int> DateFields(const AnsiString& text, const AnsiString& sep, int count) {
  std::vector<int> fields;
  AnsiString rest = text;
  // The result has exactly count entries, so callers may index it freely: "2024/3" read for three
  // fields gives 2024, 3 and -1.
  for (int i = 0; i < count; ++i) {
    int n = -1;
    if (!kq::TryStrToInt(kq::Trim(CutFirstToken(rest, sep)), n)) n = -1;
    fields.push_back(n);
  }
  return fields;
}

// The first record of a key wins, and a key without a record gives an unassigned handler.
kq::TMethod SavedHandler(const std::vector<std::pair<AnsiString, kq::TMethod>>& list, const AnsiString& key) {
  for (const auto& [name, method] : list)
    if (name == key) return method;
  return {};
}

// Replaces the handler of an event and records the one it had (when set).
void Hook(std::vector<std::pair<AnsiString, kq::TMethod>>& saved, kq::TComponent* c, const char* event,
          const kq::TMethod& handler) {
  if (!HasProperty(c, event)) return;
  const kq::TMethod old = GetMethodPropByName(*c, event);
  // Keyed by control and event, such as "edDate.OnExit", since one list serves several controls.
  // Only a handler that was set is recorded; Unhook takes a missing record to mean there was none
  // and clears the event.
  if (kq::Assigned(old)) saved.emplace_back(c->Name() + "." + event, old);
  SetMethodPropByName(*c, event, handler);
}

void Unhook(const std::vector<std::pair<AnsiString, kq::TMethod>>& saved, kq::TComponent* c, const char* event) {
  if (HasProperty(c, event)) SetMethodPropByName(*c, event, SavedHandler(saved, c->Name() + "." + event));
}

void FocusSafely(kq::TWinControl* c) {
  if (c && c->CanFocus()) c->SetFocus();
}

// A control without a Text property does not count as empty. A masked field is compared with what
// its mask makes of no text, so a date field showing only its separators is empty.
bool IsTextEmpty(const kq::TComponent* c) {
  if (!HasProperty(c, "Text")) return false;
  return kq::Trim(GetStrPropByName(c, "Text")) == kq::Trim(ClearedText(c));
}

constexpr const char* kRunButtons[] = {"btnOk", "btnQuery", "btnDesign", "btnWebDesign", "btnPeriod"};

void HookRunButtons(TfrmBaseGene* form) {
  for (const char* name : kRunButtons)
    if (kq::TComponent* b = form->FindComponent(name)) Hook(form->FSavedButtonHandlers, b, "OnClick", form->OnRequiredExit.Method);
}

void UnhookRunButtons(TfrmBaseGene* form) {
  for (const char* name : kRunButtons)
    if (kq::TComponent* b = form->FindComponent(name)) Unhook(form->FSavedButtonHandlers, b, "OnClick");
}

// Part matters for a TSelectPanel only: 0 paints both edits and the list, 1 the begin edit, 2 the
// final edit, 3 the list. It steers the colour alone; CheckRequiredFields goes by the panel's
// mode.
void ColourEntry(TfrmBaseGene* form, const TRequiredEntry& e) {
  kq::TComponent* c = form->FindComponent(e.Name);
  if (!c) return;
  if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
    if (e.Part == 0 || e.Part == 1) panel->edBegin->SetColor(kRequiredColor);
    if (e.Part == 0 || e.Part == 2) panel->edFinal->SetColor(kRequiredColor);
    if (e.Part == 0 || e.Part == 3) panel->ListBox->SetColor(kRequiredColor);
  } else if (HasProperty(c, "Color")) {
    SetOrdPropByName(c, "Color", kRequiredColor);
  }
}

// The date field handling of an enter or exit: the check, then the
// handler the field had before it was hooked.
void FieldHandling(TfrmBaseGene* form, kq::TWinControl* control, const char* event) {
  const bool entering = std::string_view(event) == "OnEnter";
  // The lists are searched as text: a name inside a longer listed name
  // counts as listed.
  if (form->FDateFields.find(control->Name()) != AnsiString::npos)
    form->FCheckFailed = !form->CheckDateField(control, entering);
  else if (form->FYearMonthFields.find(control->Name()) != AnsiString::npos)
    form->FCheckFailed = !form->CheckYearMonthField(control, entering);
  if (form->FCheckFailed) return;
  const kq::TNotifyEvent own(SavedHandler(form->FSavedDateHandlers, control->Name() + "." + event));
  own(control);
}

// The edits a date or year-month check looks at; false (after the
// message) for a control of another kind.
bool SelectEdits(kq::TWinControl* control, bool entering, const AnsiString& mask, const char* key,
                 const char* message, TfrmBaseGene* form, std::vector<kq::TCustomEdit*>& edits, bool& done) {
  done = false;
  if (auto* panel = dynamic_cast<TSelectPanel*>(control)) {
    if (entering) {
      panel->SetEditMask(mask);
      done = true;
      return true;
    }
    edits = {panel->edBegin, panel->edFinal};
    return true;
  }
  if (auto* masked = dynamic_cast<kq::TCustomMaskEdit*>(control)) {
    edits = {masked};
    return true;
  }
  if (auto* plain = dynamic_cast<kq::TEdit*>(control)) {
    edits = {plain};
    return true;
  }
  kq::ShowMessage(form->GetLangMsg("TfrmBaseGene", key, kq::GB(message), false) + "\r" +
                  "TSelectPanel, TMaskedit, TEdit");
  return false;
}

} // namespace

TDateType DateTypeOf(int format) { return format >= 1 && format <= 5 ? static_cast<TDateType>(format) : dt_NoneCare; }

// ---- formats ------------------------------------------------------------------------------

AnsiString DateEditMask(int Format, const AnsiString& Sep) {
  const AnsiString y = YearDigits(Format);
  // Format 1 with "/" gives "9999/99/99;1; ". The 1 keeps the separators in the edit's text, where
  // DateTextToYMD cuts at them, and the blank after it stands for places not typed yet.
  return (MonthFirst(Format) ? "99" + Sep + "99" + Sep + y : y + Sep + "99" + Sep + "99") + ";1; ";
}

AnsiString YearMonthEditMask(int Format, const AnsiString& Sep) {
  const AnsiString y = YearDigits(Format);
  return (MonthFirst(Format) ? "99" + Sep + y : y + Sep + "99") + ";1; ";
}

// Matches what the mask shows when nothing is typed; format 5 gives three blanks for the year,
// then twice the separator and two blanks. DateTextToYMD compares with it to tell an empty field
// from a wrong one.
AnsiString EmptyDateText(int Format, const AnsiString& Sep) {
  const AnsiString b(YearDigits(Format).size(), ' ');
  return MonthFirst(Format) ? "  " + Sep + "  " + Sep + b : b + Sep + "  " + Sep + "  ";
}

AnsiString EmptyYearMonthText(int Format, const AnsiString& Sep) {
  const AnsiString b(YearDigits(Format).size(), ' ');
  return MonthFirst(Format) ? "  " + Sep + b : b + Sep + "  ";
}

// Returns YYYYMMDD, or empty text for an empty field or a format outside 1 to 5, or the trimmed
// text itself when a part is no number. In that last case CheckDateField still has something to
// test, where empty text would pass as nothing entered.
AnsiString DateTextToYMD(int Format, const AnsiString& Sep, const AnsiString& Text) {
  const AnsiString t = kq::Trim(Text);
  if (t.empty() || t == kq::Trim(EmptyDateText(Format, Sep))) return {};
  try {
    const std::vector<int> f = DateFields(t, Sep, 3);
    for (int n : f)
      if (n == -1) return t;
    int y = 0, m = 0, d = 0;
    switch (Format) {
      case 1: y = f[0], m = f[1], d = f[2]; break;
      case 2: y = f[2], m = f[0], d = f[1]; break;
      case 3: y = f[2], m = f[1], d = f[0]; break;
      case 4:
      // These formats count years from 1911: "93/5/7" in format 4 becomes 2004, 5 and 7, and so
      // "20040507".
      case 5: y = f[0] + 1911, m = f[1], d = f[2]; break;
      default: return {};
    }
    return kq::Format("%d%.2d%.2d", {y, m, d});
  } catch (const kq::Exception&) {
    return t;
  }
}

AnsiString YearMonthTextToYM(int Format, const AnsiString& Sep, const AnsiString& Text) {
  const AnsiString t = kq::Trim(Text);
  if (t.empty() || t == kq::Trim(EmptyYearMonthText(Format, Sep))) return {};
  try {
    const std::vector<int> f = DateFields(t, Sep, 2);
    // Unlike in DateTextToYMD, a zero also sends the text back as it is. In format 3 "05/2024"
    // gives "202405", while "00/2024" comes back unchanged.
    for (int n : f)
      if (n == -1 || n == 0) return t;
    int y = 0, m = 0;
    switch (Format) {
      case 1: y = f[0], m = f[1]; break;
      case 2:
      case 3: y = f[1], m = f[0]; break;
      case 4:
      case 5: y = f[0] + 1911, m = f[1]; break;
      default: return {};
    }
    return kq::Format("%d%.2d", {y, m});
  } catch (const kq::Exception&) {
    return t;
  }
}

// ---- date fields -----------------------------------------------------------------------------

void SetDateFields(TfrmBaseGene* Form, const AnsiString& Names) {
  AnsiString names = kq::Trim(Names);
  if (names == Form->FDateFields) return;
  if (!Form->FDateFields.empty())
    for (const AnsiString& name : SplitNames(Form->FDateFields))
      if (kq::TComponent* c = Form->FindComponent(name)) {
        Unhook(Form->FSavedDateHandlers, c, "OnEnter");
        Unhook(Form->FSavedDateHandlers, c, "OnExit");
        if (auto* panel = dynamic_cast<TSelectPanel*>(c)) panel->SetOrderValidDatesOnly(false);
      }
  // New names come first; a list naming the print date replaces the old.
  if (names.find("edPrintDate") == AnsiString::npos && !Form->FDateFields.empty())
    names += "," + Form->FDateFields;
  Form->FDateFields = names;
  for (const AnsiString& name : SplitNames(names)) {
    kq::TComponent* c = Form->FindComponent(name);
    if (!c) continue;
    Hook(Form->FSavedDateHandlers, c, "OnEnter", Form->OnDateFieldEnter.Method);
    Hook(Form->FSavedDateHandlers, c, "OnExit", Form->OnDateFieldExit.Method);
    if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
      // The panel gets the format and separator as they stand now, so both settings have to be
      // read before the fields are listed.
      panel->SetValueType(vt_Date);
      panel->SetDateSign(Form->FDateSeparator);
      panel->SetDateType(DateTypeOf(Form->FDateFormat));
      // A wrong end stays where it was typed, for the check to report it
      // there.
      panel->SetOrderValidDatesOnly(true);
    }
  }
}

void CheckDateFieldEnter(TfrmBaseGene* Form, kq::TObject* Sender) {
  Form->FCheckFailed = false;
  if (auto* w = dynamic_cast<kq::TWinControl*>(Sender)) FieldHandling(Form, w, "OnEnter");
}

void CheckDateFieldExit(TfrmBaseGene* Form, kq::TObject* Sender) {
  // Leaving by Cancel checks nothing (the older generation checks).
  const bool toCancel = Form->btnCancel && Form->ActiveControl() == Form->btnCancel;
  if (kIsCurrentGeneration && toCancel) return;
  // A press on Cancel that led here: the failed check takes the focus
  // back, which would swallow the click and keep the user in the form.
  const bool cancelPressed = toCancel && Form->btnCancel->MouseFocusing();
  Form->FCheckFailed = false;
  if (auto* w = dynamic_cast<kq::TWinControl*>(Sender)) FieldHandling(Form, w, "OnExit");
  // The message has been shown: the click goes on and closes the form.
  if (cancelPressed && Form->FCheckFailed) kq::PostMessage(Form->btnCancel->Handle(), kq::BM_CLICK);
}

// True means the field is fine, the reverse of FCheckFailed. On leaving, a panel's begin is tested
// before its end, and the first wrong one is reported and focused. An empty date passes, since
// whether a field must be filled is left to CheckRequiredFields.
bool CheckDateField(TfrmBaseGene* Form, kq::TWinControl* Control, bool Entering) {
  std::vector<kq::TCustomEdit*> edits;
  bool done = false;
  if (!SelectEdits(Control, Entering, Form->GetDateEditMask(), "sDatePramError",
                   "判断日期的函数第一个参数错误, 只能传下列三种物件:", Form, edits, done))
    return false;
  // Entering prepares the field; only leaving checks and reports.
  if (Entering) {
    if (!done)
      for (kq::TCustomEdit* e : edits) {
        if (auto* masked = dynamic_cast<kq::TCustomMaskEdit*>(e))
          masked->SetEditMask(Form->GetDateEditMask());
        else
          e->SetText(Form->GetEmptyDateText());
      }
    return true;
  }
  kq::TCustomEdit* failed = nullptr;
  for (kq::TCustomEdit* e : edits) {
    const AnsiString ymd = Form->DateTextToYMD(e->Text());
    if (!ymd.empty() && !IsValidYMDStr(ymd)) {
      failed = e;
      break;
    }
  }
  // The failed edit takes the focus first, so the error dialog gives it
  // back there.
  if (failed) FocusSafely(failed);
  Form->ReportMsgCode(failed ? "E;000005" : "");
  return failed == nullptr;
}

bool CheckYearMonthField(TfrmBaseGene* Form, kq::TWinControl* Control, bool Entering) {
  std::vector<kq::TCustomEdit*> edits;
  bool done = false;
  if (!SelectEdits(Control, Entering, Form->GetYearMonthEditMask(), "sYMPramError",
                   "判断年月的函数第一个参数错误, 只能传下列三种物件:", Form, edits, done))
    return false;
  // Entering prepares the field; only leaving checks and reports.
  if (Entering) {
    if (!done)
      for (kq::TCustomEdit* e : edits) {
        if (auto* masked = dynamic_cast<kq::TCustomMaskEdit*>(e))
          masked->SetEditMask(Form->GetYearMonthEditMask());
        else
          e->SetText(Form->GetEmptyYearMonthText());
      }
    return true;
  }
  kq::TCustomEdit* failed = nullptr;
  for (kq::TCustomEdit* e : edits) {
    // An empty year-month field in format 1 holds four blanks, "/" and two blanks, which trims to
    // "/"; comparing with the separator alone therefore covers it.
    const AnsiString t = kq::Trim(e->Text());
    // Only the separator, or nothing: an empty field.
    if (t.empty() || t == Form->FDateSeparator) continue;
    if (!IsValidYMDStr(Form->YearMonthTextToYM(t) + "01")) {
      failed = e;
      break;
    }
  }
  // The failed edit takes the focus first, so the error dialog gives it
  // back there.
  if (failed) FocusSafely(failed);
  Form->ReportMsgCode(failed ? "E;000005" : "");
  return failed == nullptr;
}

// ---- colours --------------------------------------------------------------------------------

namespace {

// Calls visit for the windowed controls below container that have a colour. A TSelectPanel counts
// as three parts, named like "panelA.edBegin"; a TKqSpinEdit counts as one, even if it has child
// controls; other controls with children are entered but not visited themselves. Saving and
// restoring share this walk, so a control gets the same name in both.
template <class F>
void WalkColours(kq::TWinControl* container, F&& visit) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    auto* w = dynamic_cast<kq::TWinControl*>(container->Controls(i));
    if (!w) continue;
    if (auto* panel = dynamic_cast<TSelectPanel*>(w)) {
      visit(panel->Name() + ".edBegin", static_cast<kq::TControl*>(panel->edBegin));
      visit(panel->Name() + ".edFinal", static_cast<kq::TControl*>(panel->edFinal));
      visit(panel->Name() + ".ListBox", static_cast<kq::TControl*>(panel->ListBox));
    } else if (w->ControlCount() > 0 && !dynamic_cast<TKqSpinEdit*>(w)) {
      WalkColours(w, visit);
    } else if (HasProperty(w, "Color")) {
      visit(w->Name(), static_cast<kq::TControl*>(w));
    }
  }
}

} // namespace

void SaveControlColors(TfrmBaseGene* Form, kq::TWinControl* Container) {
  WalkColours(Container, [&](const AnsiString& name, kq::TControl* c) {
    // Stored as a signed number: system colours have the top bit set, and as unsigned numbers they
    // would not fit the int they are read back into.
    Form->FSavedColors->Add(name + "=" + kq::IntToStr(static_cast<std::int32_t>(c->Color())));
  });
}

void RestoreControlColors(TfrmBaseGene* Form, kq::TWinControl* Container) {
  WalkColours(Container, [&](const AnsiString& name, kq::TControl* c) {
    const int at = Form->FSavedColors->IndexOfName(name);
    int colour = 0;
    if (at >= 0 && kq::TryStrToInt(Form->FSavedColors->ValueFromIndex(at), colour))
      c->SetColor(static_cast<kq::TColor>(colour));
  });
}

// ---- required fields ----------------------------------------------------------------------

bool TRequiredEntry::Tested() const {
  // A field is tested unless its flag switches that off, by "N" in either case or by a number
  // other than -1. So an empty flag, "Y" and "-1" are tested, "0" and "1" are not.
  if (kq::SameText(Flag, "N")) return false;
  int n = 0;
  return !(kq::TryStrToInt(Flag, n) && n != -1);
}

// Reads "name;flag;part" entries separated by commas. From "edA;;2,edB;N" come edA with an empty
// flag and part 2, and edB with flag N and part 0. An entry without a name is dropped, and a part
// outside 0 to 3 becomes 0.
std::vector<TRequiredEntry> ParseRequiredFields(const AnsiString& List) {
  std::vector<TRequiredEntry> entries;
  AnsiString rest = List;
  while (!rest.empty()) {
    AnsiString entry = CutFirstToken(rest, ",");
    TRequiredEntry e;
    e.Name = kq::Trim(CutFirstToken(entry, ";"));
    e.Flag = kq::Trim(CutFirstToken(entry, ";"));
    int part = 0;
    if (!kq::TryStrToInt(kq::Trim(CutFirstToken(entry, ";")), part) || part < 0 || part > 3) part = 0;
    e.Part = part;
    if (!e.Name.empty()) entries.push_back(e);
  }
  return entries;
}

AnsiString ClearedText(const kq::TComponent* Control) {
  if (auto* masked = dynamic_cast<const kq::TCustomMaskEdit*>(Control))
    if (masked->IsMasked()) return kq::FormatMaskText(masked->EditMask(), "");
  return {};
}

// Replaces the list, where SetDateFields usually extends its own. The old list's colours and
// button handlers are put back first, or a field dropped from the list would keep the required
// colour. Restoring needs the colours SaveControlColors recorded before any were painted. An empty
// list only undoes the old one.
void SetRequiredFields(TfrmBaseGene* Form, const AnsiString& List) {
  const AnsiString list = kq::Trim(List);
  if (!Form->FRequiredFields.empty()) {
    RestoreControlColors(Form, Form);
    UnhookRunButtons(Form);
  }
  Form->FRequiredFields = list;
  for (const TRequiredEntry& e : ParseRequiredFields(list)) {
    if (!Form->FindComponent(e.Name)) continue;
    ColourEntry(Form, e);
    HookRunButtons(Form);
  }
}

// True means a required field is empty, the opposite sense to CheckDateField. Stops at the first
// such field, reports it, brings its page to the front and focuses it if it is enabled.
bool CheckRequiredFields(TfrmBaseGene* Form, const AnsiString& List) {
  for (const TRequiredEntry& e : ParseRequiredFields(List)) {
    if (!e.Tested()) continue;
    kq::TComponent* c = Form->FindComponent(e.Name);
    if (!c) continue;
    auto* panel = dynamic_cast<TSelectPanel*>(c);
    bool empty = false;
    // In range mode both ends must be filled, whichever part the entry names; otherwise one row in
    // the list is enough.
    if (panel)
      empty = panel->IsRangeMode() ? IsTextEmpty(panel->edBegin) || IsTextEmpty(panel->edFinal)
                                   : panel->ListBox->Items()->Count() == 0;
    else
      empty = IsTextEmpty(c);
    if (!empty) continue;
    Form->ReportMsgCode("E;000037");
    auto* control = dynamic_cast<kq::TControl*>(c);
    // A control on a hidden page cannot take the focus, so the nearest tab sheet above it is made
    // the active page first.
    for (kq::TWinControl* p = control ? control->Parent() : nullptr; p; p = p->Parent())
      if (auto* sheet = dynamic_cast<kq::TTabSheet*>(p)) {
        if (sheet->PageControl()) sheet->PageControl()->SetActivePage(sheet);
        break;
      }
    if (control && control->Enabled()) {
      if (panel)
        FocusSafely(panel->IsRangeMode() ? static_cast<kq::TWinControl*>(panel->edBegin)
                                         : static_cast<kq::TWinControl*>(panel->ListBox));
      else
        FocusSafely(dynamic_cast<kq::TWinControl*>(control));
    }
    return true;
  }
  return false;
}

// Runs in place of the run buttons' own handlers. It decides from the button whether the required
// fields are checked, and passes the click on to the recorded handler when nothing failed.
void RequiredButtonClick(TfrmBaseGene* Form, kq::TObject* Sender) {
  Form->FCheckFailed = false;
  auto* button = dynamic_cast<kq::TControl*>(Sender);
  if (!button) return;
  kq::TComponent* period = Form->FindComponent("btnPeriod");
  const AnsiString name = button->Name();
  bool checked = false;
  bool result = false;
  auto check = [&] {
    result = CheckRequiredFields(Form, Form->FRequiredFields);
    checked = true;
  };
  if (period) {
    // With a periodic button on the form, the check runs for OK and while that button is down, so
    // a click that releases it is not checked here. Down is read by its name because only a
    // TComponent is known at this point.
    if (Sender == Form->btnOk || GetOrdPropByName(period, "Down") != 0) check();
  } else if (Sender == Form->btnOk) {
    check();
  }
  if (name == "btnQuery" || name == "btnDesign" || name == "btnWebDesign") check();
  if (checked) Form->FCheckFailed = result;
  const kq::TNotifyEvent own(SavedHandler(Form->FSavedButtonHandlers, name + ".OnClick"));
  if (period && Form->FCheckFailed) {
    // Only its own failed check releases the periodic button: a periodic
    // OK that fails stays periodic.
    const int last = Form->pgOption->PageCount() - 1;
    if (Sender == period && last >= 0 && Form->pgOption->ActivePage() != Form->pgOption->Pages(last)) {
      SetOrdPropByName(period, "Down", 0);
      Form->pgOption->Pages(last)->SetTabVisible(false);
    }
    return;
  }
  if (!Form->FCheckFailed) own(Sender);
}

// ---- page ends ----------------------------------------------------------------------------

bool IsPageEndControl(const TfrmBaseGene* Form, const kq::TControl* Control) {
  if (!Control) return false;
  for (const kq::TControl* entry : Form->FPageEndControls) {
    // Parts of a composite control are owned by it, so the owner tells whether Control belongs to
    // a listed panel or radio group. Of a listed panel, edFinal and the list count as the page end
    // but edBegin does not; in a listed radio group whatever it owns counts.
    const kq::TComponent* owner = Control->Owner();
    if (auto* panel = dynamic_cast<const TSelectPanel*>(owner)) {
      if (entry == panel && (Control == panel->edFinal || Control == panel->ListBox)) return true;
    } else if (auto* group = dynamic_cast<const TKqRadioGroup*>(owner)) {
      if (entry == group) return true;
    } else if (entry == Control) {
      return true;
    }
  }
  return false;
}

// ---- the form's methods ------------------------------------------------------------------

void TfrmBaseGene::SetDateFields(const AnsiString& Names) { kqr::SetDateFields(this, Names); }
bool TfrmBaseGene::CheckDateField(kq::TWinControl* Control, bool Entering) {
  // The kqr:: prefix is needed in these methods: inside the class the bare name would find the
  // method itself, not the free function.
  return kqr::CheckDateField(this, Control, Entering);
}
bool TfrmBaseGene::CheckYearMonthField(kq::TWinControl* Control, bool Entering) {
  return kqr::CheckYearMonthField(this, Control, Entering);
}
void TfrmBaseGene::CheckDateFieldEnter(kq::TObject* Sender) { kqr::CheckDateFieldEnter(this, Sender); }
void TfrmBaseGene::CheckDateFieldExit(kq::TObject* Sender) { kqr::CheckDateFieldExit(this, Sender); }
void TfrmBaseGene::SetRequiredFields(const AnsiString& List) { kqr::SetRequiredFields(this, List); }
bool TfrmBaseGene::CheckRequiredFields(const AnsiString& List) { return kqr::CheckRequiredFields(this, List); }
void TfrmBaseGene::RequiredButtonClick(kq::TObject* Sender) { kqr::RequiredButtonClick(this, Sender); }
void TfrmBaseGene::SaveControlColors(kq::TWinControl* Container) { kqr::SaveControlColors(this, Container); }
void TfrmBaseGene::RestoreControlColors(kq::TWinControl* Container) { kqr::RestoreControlColors(this, Container); }
bool TfrmBaseGene::IsPageEndControl(const kq::TControl* Control) const {
  return kqr::IsPageEndControl(this, Control);
}
// The form's own format and separator are filled in here and in the methods below, so a changed
// setting takes effect at the next call.
AnsiString TfrmBaseGene::DateTextToYMD(const AnsiString& Text) const {
  return kqr::DateTextToYMD(FDateFormat, FDateSeparator, Text);
}
AnsiString TfrmBaseGene::YearMonthTextToYM(const AnsiString& Text) const {
  return kqr::YearMonthTextToYM(FDateFormat, FDateSeparator, Text);
}
AnsiString TfrmBaseGene::GetDateEditMask() const { return DateEditMask(FDateFormat, FDateSeparator); }
AnsiString TfrmBaseGene::GetYearMonthEditMask() const { return YearMonthEditMask(FDateFormat, FDateSeparator); }
AnsiString TfrmBaseGene::GetEmptyDateText() const { return EmptyDateText(FDateFormat, FDateSeparator); }
AnsiString TfrmBaseGene::GetEmptyYearMonthText() const { return EmptyYearMonthText(FDateFormat, FDateSeparator); }

} // namespace kqr
