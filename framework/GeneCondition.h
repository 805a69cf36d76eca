#pragma once
// GeneCondition: TfrmGeneCondition, the modal dialog that asks for a
// condition scheme's name before it is saved, and lets the user give each
// of the options form's own date fields a date rule (a shift of its date
// by weeks or months, then to a month's first or last day or by days).
//
// The rules are written straight into the options form's date-environment
// list, one entry per item of cbodatecondition, where SaveCondition
// applies them to the dates when the scheme is stored. OK checks the name
// and asks before a scheme of that name is replaced.
#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "framework/BaseGene.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr {

class TfrmGeneCondition : public TKQForm {
  KQ_CLASS(TfrmGeneCondition, TKQForm)
public:
  explicit TfrmGeneCondition(kq::TComponent* AOwner);
  ~TfrmGeneCondition() override;

  // The dialog of Owner for the date-field list FieldList, whose last
  // SkipCount names get no rule; its rules are built.
  static TfrmGeneCondition* CreateDialog(const AnsiString& FieldList, TfrmBaseGene* Owner, int SkipCount);

  // Rebuilds the owner's date-environment list with a switched-off rule
  // for each of the owner's own date fields, and the combo items.
  void SetDateEnv();
  // Writes the editors back into the selected rule.
  void SaveRule();

  // ---- published handlers -------------------------------------------------------
  void FormKeyPress(kq::TObject* Sender, char& Key);
  void btnOkClick(kq::TObject* Sender);
  void cbodateconditionChange(kq::TObject* Sender);
  void edSetDateClick(kq::TObject* Sender);
  void spDate_BClick(kq::TObject* Sender);
  void spDate_EClick(kq::TObject* Sender);
  void seSetDay1Change(kq::TObject* Sender);
  void seSetDay1Enter(kq::TObject* Sender);
  void seSetDay1Exit(kq::TObject* Sender);
  void cboSetDay1Change(kq::TObject* Sender);
  void cboSetDay2Change(kq::TObject* Sender);
  void seSetDay_B1Change(kq::TObject* Sender);
  void seSetDay_B1Enter(kq::TObject* Sender);
  void seSetDay_B1Exit(kq::TObject* Sender);
  void cboSetDay_B2Change(kq::TObject* Sender);
  void cboSetDay_E2Change(kq::TObject* Sender);

  // ---- components of the form description --------------------------------------
  TDBLabel* lblCondition = nullptr;
  kq::TEdit* edConName = nullptr;
  kq::TGroupBox* gbDateFields = nullptr;
  kq::TLabel* lblPeriod13 = nullptr;
  kq::TComboBox* cbodatecondition = nullptr;
  kq::TPanel* pnEdit = nullptr;
  TBitCheckBox* edSetDate = nullptr;
  kq::TLabel* lblPeriod15 = nullptr;
  kq::TSpinEdit* seSetDay1 = nullptr;
  kq::TComboBox* cboSetDay1 = nullptr;
  kq::TComboBox* cboSetDay2 = nullptr;
  kq::TSpinEdit* seSetDay2 = nullptr;
  kq::TLabel* lblPeriod16 = nullptr;
  kq::TPanel* pnSp = nullptr;
  TBitCheckBox* spDate_B = nullptr;
  kq::TLabel* lblPeriodB = nullptr;
  kq::TSpinEdit* seSetDay_B1 = nullptr;
  kq::TComboBox* cboSetDay_B1 = nullptr;
  kq::TComboBox* cboSetDay_B2 = nullptr;
  kq::TSpinEdit* seSetDay_B2 = nullptr;
  kq::TLabel* lblPeriodB1 = nullptr;
  TBitCheckBox* spDate_E = nullptr;
  kq::TLabel* lblPeriodE = nullptr;
  kq::TSpinEdit* seSetDay_E1 = nullptr;
  kq::TComboBox* cboSetDay_E1 = nullptr;
  kq::TComboBox* cboSetDay_E2 = nullptr;
  kq::TSpinEdit* seSetDay_E2 = nullptr;
  kq::TLabel* lblPeriodE1 = nullptr;
  kq::TBitBtn* btnOk = nullptr;
  kq::TBitBtn* btnCancel = nullptr;

  // ---- state -----------------------------------------------------------------------------
  AnsiString FFieldList;
  std::int32_t FSkipCount = 0;
  bool FReplace = false;
  // Set when the user enters a rule editor; edits reach the rule only
  // while it is set.
  bool FEditing = false;

private:
  // The five editors of one date's rule: the switch, the weeks or months,
  // their unit, the mode and the days.
  struct TRuleEditors {
    TBitCheckBox* Switch;
    kq::TSpinEdit* Count;
    kq::TComboBox* Unit;
    kq::TComboBox* Mode;
    kq::TSpinEdit* Days;
  };
  TRuleEditors SingleEditors() const { return {edSetDate, seSetDay1, cboSetDay1, cboSetDay2, seSetDay2}; }
  TRuleEditors BeginEditors() const { return {spDate_B, seSetDay_B1, cboSetDay_B1, cboSetDay_B2, seSetDay_B2}; }
  TRuleEditors EndEditors() const { return {spDate_E, seSetDay_E1, cboSetDay_E1, cboSetDay_E2, seSetDay_E2}; }

  TfrmBaseGene* OwnerForm() const;
  // The rule entries the editors give now.
  AnsiString SingleEntry(const AnsiString& Name, const AnsiString& Last) const;
  AnsiString RangeEntry(const AnsiString& Name, const AnsiString& Last) const;
  // Fields First to First + 4 of Entry into the editors, with the switch's
  // and the mode's handlers run as a load runs them.
  void LoadRule(const TRuleEditors& E, const AnsiString& Entry, int First);
  // The switch's click: the four editors follow it; a click of the user
  // writes the rule.
  void SwitchClicked(const TRuleEditors& E, kq::TObject* Sender);
  // The mode's change: the days editor only for adding or subtracting.
  void ModeChanged(const TRuleEditors& E);
};

// Shows the dialog modally: [the name as typed, DateFieldList, the replace
// decision], or three empty texts when it was cancelled.
Variant ShowSaveSchemeDialog(const AnsiString& DateFieldList, TfrmBaseGene* Owner, int SkipCount);

} // namespace kqr
