// TfrmGeneCondition: the save-scheme dialog, its date rules and the
// modal call that answers the name and the replace decision.
#include "framework/GeneCondition.h"

#include "platform/base/CodePage.h"
#include "platform/vcl/FormLoader.h"
#include "runtime/LibStrs.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {

namespace {

// Rules are flat strings cut at this control character, which component names and numbers do not
// contain. With | written in its place, a fresh single-date rule reads 1|name|N|0|0|0|0|D.
constexpr char kSep[] = "\x03";  // between the fields of a rule

// N counts from 1: field 1 is the kind of rule, field 2 the component's name, and the rule proper
// starts at field 3.
AnsiString Field(const AnsiString& Entry, int N) { return GetDelimitedField(Entry, kSep, N); }
// LoadRule tests for "Y" alone, so other text in this field loads as switched off.
AnsiString Switch(const TBitCheckBox* Box) { return Box->Checked() ? "Y" : "N"; }
// Item positions are stored, not their texts, so reordering a combo's items changes what an
// existing rule means.
AnsiString Index(const kq::TComboBox* Combo) { return kq::IntToStr(Combo->ItemIndex()); }

// pnEdit and pnSp have the same position and size, so just one of them may be visible at a time.
// btnOk has no ModalResult, which leaves closing to btnOkClick, while btnCancel closes through its
// ModalResult of 2. The first item of the mode combos must stay the add/subtract one, because
// ModeChanged tests for index 0.
constexpr const char* kFormText = R"(
inherited frmGeneCondition: TfrmGeneCondition
  Left = 300
  Top = 200
  Width = 420
  Height = 211
  BorderIcons = []
  Caption = 'frmGeneCondition'
  KeyPreview = True
  OnKeyPress = FormKeyPress
  object lblCondition: TDBLabel
    AutoAlign = False
    Left = 8
    Top = 12
    Caption = '         方案名'
    FocusControl = edConName
  end
  object edConName: TEdit
    Left = 104
    Top = 8
    Width = 298
    Height = 21
    Color = 11534335
    MaxLength = 20
    TabOrder = 0
  end
  object gbDateFields: TGroupBox
    Left = 8
    Top = 36
    Width = 396
    Height = 100
    Caption = '日期字段'
    TabOrder = 1
    object lblPeriod13: TLabel
      Left = 8
      Top = 20
      Caption = '      条件'
    end
    object cbodatecondition: TComboBox
      Left = 80
      Top = 16
      Width = 306
      Height = 21
      Style = csDropDownList
      TabOrder = 0
      OnChange = cbodateconditionChange
    end
    object pnEdit: TPanel
      Left = 2
      Top = 42
      Width = 392
      Height = 54
      BevelOuter = bvNone
      TabOrder = 1
        object edSetDate: TBitCheckBox
          Left = 4
          Top = 6
          Width = 76
          Height = 17
          Caption = '变动日期'
          TabOrder = 0
          OnClick = edSetDateClick
        end
        object lblPeriod15: TLabel
          Left = 110
          Top = 8
          Caption = '=预定运行日'
        end
        object seSetDay1: TSpinEdit
          Left = 186
          Top = 4
          Width = 38
          Height = 21
          Enabled = False
          MaxLength = 3
          MaxValue = 99
          MinValue = -99
          TabOrder = 1
          Value = 0
          OnChange = seSetDay1Change
          OnEnter = seSetDay1Enter
          OnExit = seSetDay1Exit
        end
        object cboSetDay1: TComboBox
          Left = 227
          Top = 4
          Width = 40
          Height = 21
          Enabled = False
          Style = csDropDownList
          Items.Strings = ('周' '月')
          TabOrder = 2
          OnChange = cboSetDay1Change
          OnEnter = seSetDay1Enter
        end
        object cboSetDay2: TComboBox
          Left = 270
          Top = 4
          Width = 64
          Height = 21
          Enabled = False
          Style = csDropDownList
          Items.Strings = ('加/减' '第一天' '最后一天')
          TabOrder = 3
          OnChange = cboSetDay2Change
          OnEnter = seSetDay1Enter
        end
        object seSetDay2: TSpinEdit
          Left = 337
          Top = 4
          Width = 38
          Height = 21
          Hint = '时间: 时'
          Enabled = False
          MaxLength = 4
          MaxValue = 999
          MinValue = -999
          TabOrder = 4
          Value = 0
          OnChange = seSetDay1Change
          OnEnter = seSetDay1Enter
        end
        object lblPeriod16: TLabel
          Left = 378
          Top = 8
          Caption = '天'
        end
    end
    object pnSp: TPanel
      Left = 2
      Top = 42
      Width = 392
      Height = 54
      BevelOuter = bvNone
      TabOrder = 2
        object spDate_B: TBitCheckBox
          Left = 4
          Top = 4
          Width = 76
          Height = 17
          Caption = '起始日期'
          TabOrder = 0
          OnClick = spDate_BClick
        end
        object lblPeriodB: TLabel
          Left = 60
          Top = 6
          Caption = '        =预定运行日'
        end
        object seSetDay_B1: TSpinEdit
          Left = 186
          Top = 2
          Width = 38
          Height = 21
          Hint = '时间: 时'
          Enabled = False
          MaxLength = 3
          MaxValue = 99
          MinValue = -99
          TabOrder = 1
          Value = 0
          OnChange = seSetDay_B1Change
          OnEnter = seSetDay_B1Enter
          OnExit = seSetDay_B1Exit
        end
        object cboSetDay_B1: TComboBox
          Left = 227
          Top = 2
          Width = 40
          Height = 21
          Enabled = False
          Style = csDropDownList
          Items.Strings = ('周' '月')
          TabOrder = 2
          OnChange = seSetDay_B1Change
          OnEnter = seSetDay_B1Enter
        end
        object cboSetDay_B2: TComboBox
          Left = 270
          Top = 2
          Width = 64
          Height = 21
          Enabled = False
          Style = csDropDownList
          Items.Strings = ('加/减' '第一天' '最后一天')
          TabOrder = 3
          OnChange = cboSetDay_B2Change
          OnEnter = seSetDay_B1Enter
        end
        object seSetDay_B2: TSpinEdit
          Left = 337
          Top = 2
          Width = 38
          Height = 21
          Hint = '时间: 时'
          Enabled = False
          MaxLength = 4
          MaxValue = 999
          MinValue = -999
          TabOrder = 4
          Value = 0
          OnChange = seSetDay_B1Change
          OnEnter = seSetDay_B1Enter
          OnExit = seSetDay_B1Exit
        end
        object lblPeriodB1: TLabel
          Left = 378
          Top = 6
          Caption = '天'
        end
        object spDate_E: TBitCheckBox
          Left = 4
          Top = 29
          Width = 76
          Height = 17
          Caption = '截止日期'
          TabOrder = 5
          OnClick = spDate_EClick
        end
        object lblPeriodE: TLabel
          Left = 60
          Top = 31
          Caption = '        =预定运行日'
        end
        object seSetDay_E1: TSpinEdit
          Left = 186
          Top = 27
          Width = 38
          Height = 21
          Hint = '时间: 时'
          Enabled = False
          MaxLength = 3
          MaxValue = 99
          MinValue = -99
          TabOrder = 6
          Value = 0
          OnChange = seSetDay_B1Change
          OnEnter = seSetDay_B1Enter
          OnExit = seSetDay_B1Exit
        end
        object cboSetDay_E1: TComboBox
          Left = 227
          Top = 27
          Width = 40
          Height = 21
          Enabled = False
          Style = csDropDownList
          Items.Strings = ('周' '月')
          TabOrder = 7
          OnChange = seSetDay_B1Change
          OnEnter = seSetDay_B1Enter
        end
        object cboSetDay_E2: TComboBox
          Left = 270
          Top = 27
          Width = 64
          Height = 21
          Enabled = False
          Style = csDropDownList
          Items.Strings = ('加/减' '第一天' '最后一天')
          TabOrder = 8
          OnChange = cboSetDay_E2Change
          OnEnter = seSetDay_B1Enter
        end
        object seSetDay_E2: TSpinEdit
          Left = 337
          Top = 27
          Width = 38
          Height = 21
          Hint = '时间: 时'
          Enabled = False
          MaxLength = 4
          MaxValue = 999
          MinValue = -999
          TabOrder = 9
          Value = 0
          OnChange = seSetDay_B1Change
          OnEnter = seSetDay_B1Enter
          OnExit = seSetDay_B1Exit
        end
        object lblPeriodE1: TLabel
          Left = 378
          Top = 31
          Caption = '天'
        end
    end
  end
  object btnOk: TBitBtn
    Left = 244
    Top = 146
    Width = 75
    Height = 25
    Hint = '确定'
    Caption = '确定'
    TabOrder = 2
    OnClick = btnOkClick
  end
  object btnCancel: TBitBtn
    Left = 328
    Top = 146
    Width = 75
    Height = 25
    Hint = '取消'
    Caption = '取消'
    Cancel = True
    ModalResult = 2
    TabOrder = 3
  end
end
)";

} // namespace

// The strings here have to match the object and handler names in kFormText. A component or handler
// that is renamed must be renamed in both places, and in the class.
KQ_IMPLEMENT_CLASS(TfrmGeneCondition, [](kq::TClassBuilder<TfrmGeneCondition>& c) {
  c.Field("lblCondition", &TfrmGeneCondition::lblCondition);
  c.Field("edConName", &TfrmGeneCondition::edConName);
  c.Field("gbDateFields", &TfrmGeneCondition::gbDateFields);
  c.Field("lblPeriod13", &TfrmGeneCondition::lblPeriod13);
  c.Field("cbodatecondition", &TfrmGeneCondition::cbodatecondition);
  c.Field("pnEdit", &TfrmGeneCondition::pnEdit);
  c.Field("edSetDate", &TfrmGeneCondition::edSetDate);
  c.Field("lblPeriod15", &TfrmGeneCondition::lblPeriod15);
  c.Field("seSetDay1", &TfrmGeneCondition::seSetDay1);
  c.Field("cboSetDay1", &TfrmGeneCondition::cboSetDay1);
  c.Field("cboSetDay2", &TfrmGeneCondition::cboSetDay2);
  c.Field("seSetDay2", &TfrmGeneCondition::seSetDay2);
  c.Field("lblPeriod16", &TfrmGeneCondition::lblPeriod16);
  c.Field("pnSp", &TfrmGeneCondition::pnSp);
  c.Field("spDate_B", &TfrmGeneCondition::spDate_B);
  c.Field("lblPeriodB", &TfrmGeneCondition::lblPeriodB);
  c.Field("seSetDay_B1", &TfrmGeneCondition::seSetDay_B1);
  c.Field("cboSetDay_B1", &TfrmGeneCondition::cboSetDay_B1);
  c.Field("cboSetDay_B2", &TfrmGeneCondition::cboSetDay_B2);
  c.Field("seSetDay_B2", &TfrmGeneCondition::seSetDay_B2);
  c.Field("lblPeriodB1", &TfrmGeneCondition::lblPeriodB1);
  c.Field("spDate_E", &TfrmGeneCondition::spDate_E);
  c.Field("lblPeriodE", &TfrmGeneCondition::lblPeriodE);
  c.Field("seSetDay_E1", &TfrmGeneCondition::seSetDay_E1);
  c.Field("cboSetDay_E1", &TfrmGeneCondition::cboSetDay_E1);
  c.Field("cboSetDay_E2", &TfrmGeneCondition::cboSetDay_E2);
  c.Field("seSetDay_E2", &TfrmGeneCondition::seSetDay_E2);
  c.Field("lblPeriodE1", &TfrmGeneCondition::lblPeriodE1);
  c.Field("btnOk", &TfrmGeneCondition::btnOk);
  c.Field("btnCancel", &TfrmGeneCondition::btnCancel);
  c.Method<&TfrmGeneCondition::FormKeyPress>("FormKeyPress");
  c.Method<&TfrmGeneCondition::btnOkClick>("btnOkClick");
  c.Method<&TfrmGeneCondition::cbodateconditionChange>("cbodateconditionChange");
  c.Method<&TfrmGeneCondition::edSetDateClick>("edSetDateClick");
  c.Method<&TfrmGeneCondition::spDate_BClick>("spDate_BClick");
  c.Method<&TfrmGeneCondition::spDate_EClick>("spDate_EClick");
  c.Method<&TfrmGeneCondition::seSetDay1Change>("seSetDay1Change");
  c.Method<&TfrmGeneCondition::seSetDay1Enter>("seSetDay1Enter");
  c.Method<&TfrmGeneCondition::seSetDay1Exit>("seSetDay1Exit");
  c.Method<&TfrmGeneCondition::cboSetDay1Change>("cboSetDay1Change");
  c.Method<&TfrmGeneCondition::cboSetDay2Change>("cboSetDay2Change");
  c.Method<&TfrmGeneCondition::seSetDay_B1Change>("seSetDay_B1Change");
  c.Method<&TfrmGeneCondition::seSetDay_B1Enter>("seSetDay_B1Enter");
  c.Method<&TfrmGeneCondition::seSetDay_B1Exit>("seSetDay_B1Exit");
  c.Method<&TfrmGeneCondition::cboSetDay_B2Change>("cboSetDay_B2Change");
  c.Method<&TfrmGeneCondition::cboSetDay_E2Change>("cboSetDay_E2Change");
  c.Resource(kq::TFormResource::Parse(kFormText));
})

TfrmGeneCondition::TfrmGeneCondition(kq::TComponent* AOwner) : TKQForm(AOwner) {}

TfrmGeneCondition::~TfrmGeneCondition() = default;

// The caller takes over the returned dialog and has to free it; ShowSaveSchemeDialog does so
// through TOwned. ConvertForm runs before the owner's caption and the combo items are put in, so
// that pass does not touch them.
TfrmGeneCondition* TfrmGeneCondition::CreateDialog(const AnsiString& FieldList, TfrmBaseGene* Owner, int SkipCount) {
  auto* dialog = kq::Create<TfrmGeneCondition>(Owner);
  try {
    dialog->ConvertForm();
    dialog->SetCaption(Owner->Caption());
    // The list and the skip count must be in place before SetDateEnv, which works out from them
    // how many names get a rule.
    dialog->FFieldList = FieldList;
    dialog->FSkipCount = SkipCount;
    dialog->SetDateEnv();
    dialog->FReplace = false;
  } catch (...) {
    // The caller has no pointer yet, so a half-built dialog is freed here before the error goes
    // on.
    dialog->Free();
    throw;
  }
  return dialog;
}

// The cast is unchecked. It holds because CreateDialog accepts only a TfrmBaseGene as owner, so a
// dialog created directly needs such an owner too.
TfrmBaseGene* TfrmGeneCondition::OwnerForm() const { return static_cast<TfrmBaseGene*>(Owner()); }

namespace {

// Switch, count, unit, mode and days of one date's rule, each followed by
// the separator.
template <class E>
AnsiString RuleFields(const E& Editors) {
  // The trailing separator lets a second group or the last field be appended directly. A
  // switched-on rule of 2 in the second unit, mode 0 and -3 days gives Y|2|1|0|-3| with | for the
  // separator.
  return Switch(Editors.Switch) + kSep + Editors.Count->Text() + kSep + Index(Editors.Unit) + kSep +
         Index(Editors.Mode) + kSep + Editors.Days->Text() + kSep;
}

} // namespace

// Gives eight fields: kind "1", the name, the rule in 3 to 7, and Last in 8. The values come from
// the live editors, so these must hold the wanted rule when this is called.
AnsiString TfrmGeneCondition::SingleEntry(const AnsiString& Name, const AnsiString& Last) const {
  return AnsiString("1") + kSep + Name + kSep + RuleFields(SingleEditors()) + Last;
}

// Gives thirteen fields: kind "0", the name, the begin date's rule in 3 to 7, the end date's in 8
// to 12, and Last in 13. cbodateconditionChange relies on the starts at 3 and 8.
AnsiString TfrmGeneCondition::RangeEntry(const AnsiString& Name, const AnsiString& Last) const {
  return AnsiString("0") + kSep + Name + kSep + RuleFields(BeginEditors()) + RuleFields(EndEditors()) + Last;
}

// First is 3 for a single or begin date and 8 for an end date. ModeChanged comes last because it
// reads the mode that was just loaded.
void TfrmGeneCondition::LoadRule(const TRuleEditors& E, const AnsiString& Entry, int First) {
  E.Switch->SetChecked(Field(Entry, First) == "Y");
  // The combo box is passed as sender because it is not the switch, so SwitchClicked sets the
  // enabling without saving. A save at this point would combine the new switch with the previous
  // rule's numbers.
  SwitchClicked(E, cbodatecondition);
  E.Count->SetText(Field(Entry, First + 1));
  // Text that is not a number raises here. cbodateconditionChange catches it, and its closing
  // SaveRule is then skipped.
  E.Unit->SetItemIndex(kq::StrToInt(Field(Entry, First + 2)));
  E.Mode->SetItemIndex(kq::StrToInt(Field(Entry, First + 3)));
  E.Days->SetText(Field(Entry, First + 4));
  ModeChanged(E);
}

void TfrmGeneCondition::SwitchClicked(const TRuleEditors& E, kq::TObject* Sender) {
  // The element type is spelled out because spin edits and combo boxes are different pointer
  // types, from which a braced list could not deduce a common one.
  for (kq::TWinControl* c : std::initializer_list<kq::TWinControl*>{E.Count, E.Unit, E.Mode, E.Days})
    c->SetEnabled(E.Switch->Checked());
  // The check boxes have no OnEnter handler, so FEditing may still be false when one is clicked.
  // Comparing the sender tells a click from a load instead.
  if (Sender == E.Switch) SaveRule();
}

// With the first-day or last-day mode (index 1 or 2) the days editor is greyed, but its number
// stays in the stored rule and is there again when the mode goes back to 0.
void TfrmGeneCondition::ModeChanged(const TRuleEditors& E) {
  E.Days->SetEnabled(E.Mode->ItemIndex() == 0);
  // During a load FEditing is false, so only a change after the user entered an editor is stored.
  if (FEditing) SaveRule();
}

// Each new entry is composed from the editors as they stand, so they must be at their defaults
// before the loop. The combos are set to 0 here; the switches and spin edits still have their form
// defaults when CreateDialog calls this.
void TfrmGeneCondition::SetDateEnv() {
  FEditing = false;
  for (kq::TComboBox* c : {cboSetDay1, cboSetDay2, cboSetDay_B1, cboSetDay_B2, cboSetDay_E1, cboSetDay_E2})
    c->SetItemIndex(0);
  TfrmBaseGene* owner = OwnerForm();
  kq::TStringList* rules = owner->FDateEnvList.get();
  // The rules and the combo items are cleared together and later added in pairs, because the item
  // index is also the index of the rule.
  rules->Clear();
  cbodatecondition->Items()->Clear();

  // The captions of the owner's own options: [caption, control name] pairs.
  const int ownCount = owner->FOptionCount - owner->FFrameOptionCount;
  Variant captions;
  // Without options captions stays a non-array, which the IsArray test in the loop below uses to
  // skip the caption search.
  if (owner->FOptionCount >= 1) {
    captions = kq::VarArrayCreate({1, owner->FOptionCount});
    try {
      // An error here is not fatal: elements left unfilled read as empty captions, and the fields
      // concerned fall back to other texts.
      owner->GetOptionTexts(captions, ownCount);
    } catch (const kq::Exception&) {
    }
  }
  // Part 0 is the caption, part 1 the control's name. A missing or malformed pair gives an empty
  // text, which matches no component found by name.
  auto caption = [&](int i, int part) -> AnsiString {
    try {
      const Variant pair = captions[i];
      return pair.IsArray() ? kq::VarToStr(pair[part]) : AnsiString();
    } catch (const kq::Exception&) {
      return {};
    }
  };

  // The last names of the list are the framework's own date fields.
  const int count = CountDelimitedFields(FFieldList, ",") - FSkipCount;
  // With five names and a skip count of 2, k runs from 1 to 3. The count comes from FFieldList and
  // the names from the owner's FDateFields, so the two lists must run in step. A count of zero or
  // less builds no rules.
  for (int k = 1; k <= count; ++k) {
    // Trimming allows blanks around the commas of the list.
    const AnsiString name = kq::Trim(GetDelimitedField(owner->FDateFields, ",", k));
    kq::TComponent* c = owner->FindComponent(name);
    // A name without a component gets neither an item nor a rule, so the two lists stay aligned.
    if (!c) continue;
    // A select panel stands for a pair of dates and gets one range rule covering both.
    if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
      cbodatecondition->Items()->Add(GetStrPropByName(panel, "Caption"));
      // The closing "D" is not shown or edited in this dialog; SaveRule carries it over unchanged.
      rules->Add(RangeEntry(c->Name(), "D"));
      continue;
    }
    // Of the remaining components only edits can hold a date, so other kinds are passed over.
    if (!dynamic_cast<kq::TCustomEdit*>(c)) continue;
    bool named = false;
    // The search goes on after a match, so a control listed by two options gets two items, each
    // with its own rule.
    for (int i = 1; captions.IsArray() && i <= ownCount; ++i)
      if (caption(i, 1) == c->Name()) {
        cbodatecondition->Items()->Add(caption(i, 0));
        rules->Add(SingleEntry(c->Name(), "D"));
        named = true;
      }
    if (named) continue;
    // Fallbacks for an edit that no option names: its own Caption property, then the label that
    // points to it, then the bare component name.
    AnsiString text = c->Name();
    if (HasProperty(c, "Caption")) {
      text = GetStrPropByName(c, "Caption");
    } else {
      // The first label whose FocusControl is this edit wins; if there is none, the component name
      // stays.
      for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TDBLabel*>(owner->Components(i)); label && label->FocusControl() == c) {
          text = label->Caption();
          break;
        }
    }
    cbodatecondition->Items()->Add(text);
    rules->Add(SingleEntry(c->Name(), "D"));
  }
  // With no date to shift, the group is greyed and the rule list stays empty; a name can still be
  // entered and confirmed.
  if (cbodatecondition->Items()->Count() == 0) {
    gbDateFields->SetEnabled(false);
    return;
  }
  cbodatecondition->SetItemIndex(0);
  // Called directly so that the first rule is loaded and the right panel is shown before the
  // dialog opens.
  cbodateconditionChange(cbodatecondition);
  gbDateFields->SetEnabled(true);
}

// Loads the newly chosen rule into the editors. The previous rule needs no saving here, since its
// edits were stored as they were made.
void TfrmGeneCondition::cbodateconditionChange(kq::TObject*) {
  try {
    // Filling the editors can set off their change handlers. With the flag off they do not write a
    // half-loaded rule over the stored one.
    FEditing = false;
    // A copy is taken, so both halves of a range are read from the entry as it was when loading
    // began.
    const AnsiString entry = OwnerForm()->FDateEnvList->Strings(cbodatecondition->ItemIndex());
    // Only "0" marks a range; another kind is handled as a single date.
    if (Field(entry, 1) != "0") {
      pnSp->SetVisible(false);
      LoadRule(SingleEditors(), entry, 3);
    } else {
      pnSp->SetVisible(true);
      LoadRule(BeginEditors(), entry, 3);
      LoadRule(EndEditors(), entry, 8);
    }
    pnEdit->SetVisible(!pnSp->Visible());
    SaveRule();
  } catch (const kq::Exception&) {
    // The editors keep what was set before the error.
  }
}

// Rebuilds the whole entry from the editors, keeping its kind, name and last field. No caller
// therefore has to say which editor changed.
void TfrmGeneCondition::SaveRule() {
  kq::TStringList* rules = OwnerForm()->FDateEnvList.get();
  const int i = cbodatecondition->ItemIndex();
  // Covers an empty list and a combo with nothing chosen (index -1); there is no rule to write
  // then.
  if (i < 0 || i >= rules->Count()) return;
  const AnsiString entry = rules->Strings(i);
  // Counting the fields finds the last one in either layout: number 8 in a single rule, number 13
  // in a range.
  const AnsiString last = Field(entry, CountDelimitedFields(entry, kSep));
  if (Field(entry, 1) != "0") {
    pnSp->SetVisible(false);
    rules->SetStrings(i, SingleEntry(Field(entry, 2), last));
  } else {
    pnSp->SetVisible(true);
    rules->SetStrings(i, RangeEntry(Field(entry, 2), last));
  }
  pnEdit->SetVisible(!pnSp->Visible());
}

// The real sender is passed on by the three click handlers, so a click on the switch itself is
// saved by SwitchClicked.
void TfrmGeneCondition::edSetDateClick(kq::TObject* Sender) { SwitchClicked(SingleEditors(), Sender); }
void TfrmGeneCondition::spDate_BClick(kq::TObject* Sender) { SwitchClicked(BeginEditors(), Sender); }
void TfrmGeneCondition::spDate_EClick(kq::TObject* Sender) { SwitchClicked(EndEditors(), Sender); }
void TfrmGeneCondition::cboSetDay2Change(kq::TObject*) { ModeChanged(SingleEditors()); }
void TfrmGeneCondition::cboSetDay_B2Change(kq::TObject*) { ModeChanged(BeginEditors()); }
void TfrmGeneCondition::cboSetDay_E2Change(kq::TObject*) { ModeChanged(EndEditors()); }

// Serves both spin edits of the single date, the count and the days.
void TfrmGeneCondition::seSetDay1Change(kq::TObject*) {
  if (FEditing) SaveRule();
}

void TfrmGeneCondition::cboSetDay1Change(kq::TObject*) {
  if (FEditing) SaveRule();
}

// Serves the spin edits and unit combos of both range dates; the mode combos have handlers of
// their own because they also enable the days editor.
void TfrmGeneCondition::seSetDay_B1Change(kq::TObject*) {
  if (FEditing) SaveRule();
}

// Leaving an editor does not clear the flag. It stays set until another date is chosen or the
// rules are rebuilt.
void TfrmGeneCondition::seSetDay1Enter(kq::TObject*) { FEditing = true; }

// Shared by the eight count, unit, mode and days editors of the begin and end dates.
void TfrmGeneCondition::seSetDay_B1Enter(kq::TObject*) { FEditing = true; }

void TfrmGeneCondition::seSetDay1Exit(kq::TObject* Sender) { seSetDay_B1Exit(Sender); }

// Makes sure a field left empty or half typed ends up as a number: "", "-" and "00" all become
// "0". Another valid number keeps the text as typed, since the trimmed copy serves only the test.
void TfrmGeneCondition::seSetDay_B1Exit(kq::TObject* Sender) {
  auto* edit = dynamic_cast<kq::TCustomEdit*>(Sender);
  if (!edit) return;
  int n = 0;
  if (!kq::TryStrToInt(kq::Trim(edit->Text()), n) || n == 0) edit->SetText("0");
}

// The checks run from cheap to costly: blank, length, then the database lookup. Each early return
// leaves the modal result unset, so the dialog stays open with the focus back on the name.
void TfrmGeneCondition::btnOkClick(kq::TObject*) {
  TfrmBaseGene* owner = OwnerForm();
  const AnsiString name = edConName->Text();
  auto refuse = [&](const AnsiString& package, const char* key, const char* text) {
    ConverterMessageDlg(GetLangMsg(package, key, kq::GB(text), true), kq::mtError, {kq::mbOK});
    edConName->SetFocus();
  };
  // Trimming serves only this test; a name with outer blanks is accepted and returned with them.
  if (kq::Trim(name).empty()) return refuse("TfrmGeneCondition", "sEmptyProjName", "方案名不可空白!");
  // The edit limits what is typed; a name put in by other means is held to
  // the same length in the database code page.
  const Variant dbName = KqConverter ? KqConverter->ConvertUIToDB(Variant(name)) : Variant(name);
  // The size is counted in bytes. In a double-byte code page ten Chinese characters make 20 and
  // pass, while eleven make 22 and are refused.
  if (kq::VarToStr(dbName).size() > 20) return refuse("TfrmBaseGene", "sProjNameError", "方案名长度不可大于20!");
  Variant found;
  // The lookup combines the name with the current user and program, so an equal name stored under
  // another user or program does not raise the question.
  const bool exists = owner->ValidatorQuery(
      "GENES", "01", false, found,
      kq::VarArrayOf({Variant(name), Variant(owner->FUserID), Variant(owner->FProgramCode)}));
  if (exists) {
    const AnsiString ask =
        GetLangMsg("TfrmGeneCondition", "sReplaceProj", kq::GB("此方案名已存在！是否将原来的方案替换为此方案?"), true);
    // Any answer but OK counts as a no and lets the user choose another name.
    if (ConverterMessageDlg(ask, kq::mtConfirmation, {kq::mbOK, kq::mbCancel}) != kq::mrOk) {
      edConName->SetFocus();
      return;
    }
    // Set just before the dialog closes, so a declined question cannot leave a replace decision
    // behind.
    FReplace = true;
  }
  SetModalResult(kq::mrOk);
}

// The form has KeyPreview on, so it sees Enter before the focused control does and moves the focus
// to the next one in tab order.
void TfrmGeneCondition::FormKeyPress(kq::TObject*, char& Key) {
  if (Key == '\r') Perform(kq::WM_NEXTDLGCTL, 0, 0);
}

// The date rules are not part of the answer. They are already in the owner's FDateEnvList, and
// cancelling does not clear them there. TOwned frees the dialog on each way out, exceptions
// included.
Variant ShowSaveSchemeDialog(const AnsiString& DateFieldList, TfrmBaseGene* Owner, int SkipCount) {
  kq::TOwned<TfrmGeneCondition> dialog(TfrmGeneCondition::CreateDialog(DateFieldList, Owner, SkipCount));
  Variant answer = kq::VarArrayCreate({0, 2});
  if (dialog->ShowModal() == kq::mrCancel) {
    // OK refuses a blank name, so an empty element 0 reliably tells the caller that the dialog was
    // cancelled.
    for (int i = 0; i <= 2; ++i) answer.PutElement({i}, Variant(AnsiString()));
    return answer;
  }
  // The dialog is closed by now but not yet freed, so its controls can still be read.
  answer.PutElement({0}, Variant(dialog->edConName->Text()));
  answer.PutElement({1}, Variant(DateFieldList));
  answer.PutElement({2}, Variant(dialog->FReplace));
  return answer;
}

} // namespace kqr
