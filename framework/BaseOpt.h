#pragma once
// BaseOpt: TfrmBaseOpt, the generation-options level of the options form.
// On the system page it adds when the job runs (queue, at once, at a given
// time), the notify controls and the switch into periodic mode with its
// own last page; on OK it has the job request built, hands it to the
// application server and keeps the job number as the form's result. At
// start-up it reads the database kind and the user's rights on the
// program, and it builds the list of controls a condition scheme saves.
//
// Its virtual operations continue TfrmBaseGene's table in their fixed
// order (LoadPower first).
#include <cstdint>
#include <vector>

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/KqEdit.h"
#include "controls/KqRadioButton.h"
#include "controls/KqRadioGroup.h"
#include "framework/BaseGene.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr {

class TfrmBaseOpt : public TfrmBaseGene {
  KQ_CLASS(TfrmBaseOpt, TfrmBaseGene)
public:
  explicit TfrmBaseOpt(kq::TComponent* AOwner);
  ~TfrmBaseOpt() override;

  // ---- overrides -------------------------------------------------------------------
  void ArrangeSystemPage() override;
  bool BuildJobParams() override;
  void InitProgramInfo() override;
  // Keeps the generation-time and period entries apart from the program's:
  // a rebuilding handler replaces the framework's entries, a program
  // setting its list keeps them.
  void SetRequiredFields(const AnsiString& List) override;
  bool RunServerJob(const AnsiString& JobNo, const AnsiString& ProgramCode, const AnsiString& ExtName,
                    const AnsiString& CompanyID, const AnsiString& UserID, const AnsiString& ServerObjectName,
                    const AnsiString& ProgramKind, const AnsiString& DBName, const Variant& Values,
                    int RunNumber, const AnsiString& MainJobNo) override;
  bool Initialize(const Variant& StartArray) override;
  // Elements 9 to 12: program kind, generation mode, run time, notify list
  // (the older generation: the alarm mode).
  bool GetEnvValues(Variant& Env, int Count) override;
  void AfterProgramEnv() override;
  void SetServerName(TSocketConnection* Connection) override;

  // ---- operations introduced here, in their fixed order ---------------------
  // The user's rights on the program from the server, into SetProgramEnv.
  virtual void LoadPower();
  virtual void InitPeriodTab();
  virtual void BuildCyclePattern();
  virtual void StoreVariableField();
  // Appends "name.property;" for the option controls a scheme saves.
  virtual void CollectSchemeControls();

  // The date fields of the generation time and the period take the date
  // picker.
  void DoF2Key(kq::Word KeyCode, kq::TWinControl* Control) override;

  // The machine's name as the direct query reports it; "Unknown" when it
  // cannot be had.
  AnsiString GetLocalComputerName() const;

  // ---- published handlers ----------------------------------------------------------
  void FormCreate(kq::TObject* Sender);
  void FormShow(kq::TObject* Sender);
  void FormDestroy(kq::TObject* Sender);
  void btnOkClick(kq::TObject* Sender);
  void btnCancelClick(kq::TObject* Sender);
  // The save dialog, then the scheme saved and the list refreshed.
  void btnInsertClick(kq::TObject* Sender);
  void btnSpdClick(kq::TObject* Sender);
  void miOKExitClick(kq::TObject* Sender);
  void miOKNoExitClick(kq::TObject* Sender);
  void rdoQueueClick(kq::TObject* Sender);
  void rdoExceptTimeClick(kq::TObject* Sender);
  void edDateEnter(kq::TObject* Sender);
  void edDateExit(kq::TObject* Sender);
  // The period page (BaseOptPeriod.cpp).
  void btnPeriodClick(kq::TObject* Sender);
  void pgOptionChange(kq::TObject* Sender);
  void tsPeriodOptionShow(kq::TObject* Sender);
  void rdoEverydayClick(kq::TObject* Sender);
  void rdoEveryWeekClick(kq::TObject* Sender);
  void rdoEveryMonthClick(kq::TObject* Sender);
  void rdomonth_1Click(kq::TObject* Sender);
  void rdomonth_2Click(kq::TObject* Sender);
  void rbCycleRang_1Click(kq::TObject* Sender);
  void rbCycleRang_2Click(kq::TObject* Sender);
  void rbCycleRang_3Click(kq::TObject* Sender);
  void meCycleRang_2Change(kq::TObject* Sender);
  void meEndDateChange(kq::TObject* Sender);
  void meEndDateExit(kq::TObject* Sender);
  void cboconditionChange(kq::TObject* Sender);
  void spChangeDate_BClick(kq::TObject* Sender);
  void spChangeDate_EClick(kq::TObject* Sender);
  void edChangeDateClick(kq::TObject* Sender);
  void cboDay2Change(kq::TObject* Sender);
  void cboDay_B2Change(kq::TObject* Sender);
  void cboDay_E2Change(kq::TObject* Sender);
  void seDay1Change(kq::TObject* Sender);
  void seDay_B1Change(kq::TObject* Sender);
  void seDay1Enter(kq::TObject* Sender);
  void seDay_B1Enter(kq::TObject* Sender);
  void meDayExit(kq::TObject* Sender);
  void meMonth_DExit(kq::TObject* Sender);
  void sePeriodHourExit(kq::TObject* Sender);
  void seDay_B1Exit(kq::TObject* Sender);
#if KQ_GEN >= 9
  void rbEveryHourClick(kq::TObject* Sender);
  void edEveryHourExit(kq::TObject* Sender);
  void edEveryHourKeyPress(kq::TObject* Sender, char& Key);
  // The notify tick and button (bodies in BaseOptNotify.cpp).
  void chkNotifyClick(kq::TObject* Sender);
  void btnNotifyClick(kq::TObject* Sender);
#endif

  void Loaded() override;

  // ---- components of the form description --------------------------------------
  kq::TGroupBox* grpGenTime = nullptr;
  TKqRadioButton* rdoRealTime = nullptr;
  TKqRadioButton* rdoQueue = nullptr;
  TKqRadioButton* rdoExceptTime = nullptr;
  kq::TPanel* pnlTime = nullptr;
  kq::TMaskEdit* edDate = nullptr;
  TF2Button* btnDate = nullptr;
  kq::TSpinEdit* edHour = nullptr;
  kq::TSpinEdit* edMin = nullptr;
  kq::TSpinEdit* edSec = nullptr;
  kq::TLabel* lalHour = nullptr;
  kq::TLabel* lblMin = nullptr;
  kq::TLabel* lblSec = nullptr;
#if KQ_GEN >= 9
  TBitCheckBox* chkNotify = nullptr;
  TF2Button* btnNotify = nullptr;
#endif
  kq::TGroupBox* grpAlarm = nullptr;
  TBitCheckBox* chkAlarm = nullptr;
  TBitCheckBox* chkKqPager = nullptr;
  kq::TTabSheet* tsPeriodOption = nullptr;
  kq::TSpeedButton* btnPeriod = nullptr;
  kq::TSpeedButton* btnSpd = nullptr;
  kq::TPopupMenu* pmOKExit = nullptr;
  kq::TMenuItem* miOKExit = nullptr;
  kq::TMenuItem* miOKNoExit = nullptr;
  // The period page.
  kq::TLabel* lblPeriod1 = nullptr;
  kq::TSpinEdit* sePeriodHour = nullptr;
  kq::TSpinEdit* sePeriodMin = nullptr;
  kq::TGroupBox* gbCycleStyle = nullptr;
  TKqRadioButton* rdoEveryday = nullptr;
  TKqRadioButton* rdoEveryWeek = nullptr;
  TKqRadioButton* rdoEveryMonth = nullptr;
  kq::TPanel* pnDay = nullptr;
  kq::TMaskEdit* meDay = nullptr;
  kq::TPanel* pnWeek = nullptr;
  kq::TMaskEdit* meWeek = nullptr;
  kq::TComboBox* cboDayofWeek = nullptr;
  kq::TPanel* pnMonth = nullptr;
  kq::TRadioButton* rdomonth_1 = nullptr;
  kq::TMaskEdit* meMonth_M1 = nullptr;
  kq::TMaskEdit* meMonth_D = nullptr;
  kq::TRadioButton* rdomonth_2 = nullptr;
  kq::TMaskEdit* meMonth_M2 = nullptr;
  kq::TComboBox* cbo1Month_M2 = nullptr;
  kq::TComboBox* cbo2Month_M2 = nullptr;
#if KQ_GEN >= 9
  TKqRadioButton* rbEveryHour = nullptr;
  kq::TPanel* pnEveryHour = nullptr;
  TDBLabel* lblEveryHour = nullptr;
  TKqEdit* edEveryHour = nullptr;
  kq::TLabel* lblEveryHourEx = nullptr;
#endif
  kq::TGroupBox* gbCycleRang = nullptr;
  kq::TLabel* lblPeriod11 = nullptr;
  kq::TMaskEdit* meStartDate = nullptr;
  TF2Button* btnStartDate = nullptr;
  kq::TRadioButton* rbCycleRang_1 = nullptr;
  kq::TRadioButton* rbCycleRang_2 = nullptr;
  kq::TMaskEdit* meCycleRang_2 = nullptr;
  kq::TLabel* lblPeriod12 = nullptr;
  kq::TRadioButton* rbCycleRang_3 = nullptr;
  kq::TMaskEdit* meEndDate = nullptr;
  TF2Button* btnEndDate = nullptr;
  kq::TGroupBox* gbDynamicFields = nullptr;
  kq::TLabel* lblPeriod13 = nullptr;
  kq::TComboBox* cbocondition = nullptr;
  kq::TPanel* pnSp = nullptr;
  TBitCheckBox* spChangeDate_B = nullptr;
  kq::TSpinEdit* seDay_B1 = nullptr;
  kq::TComboBox* cboDay_B1 = nullptr;
  kq::TComboBox* cboDay_B2 = nullptr;
  kq::TSpinEdit* seDay_B2 = nullptr;
  TBitCheckBox* spChangeDate_E = nullptr;
  kq::TSpinEdit* seDay_E1 = nullptr;
  kq::TComboBox* cboDay_E1 = nullptr;
  kq::TComboBox* cboDay_E2 = nullptr;
  kq::TSpinEdit* seDay_E2 = nullptr;
  kq::TPanel* pnEdit = nullptr;
  TBitCheckBox* edChangeDate = nullptr;
  kq::TSpinEdit* seDay1 = nullptr;
  kq::TComboBox* cboDay1 = nullptr;
  kq::TComboBox* cboDay2 = nullptr;
  kq::TSpinEdit* seDay2 = nullptr;
#if KQ_GEN >= 9
  kq::TBitBtn* btnOK01 = nullptr;  // the stay glyph
  kq::TBitBtn* btnOK02 = nullptr;  // the close glyph
#endif

  // ---- state -----------------------------------------------------------------------------
  std::uint8_t FSQLType = 0;              // low byte of the server's SQLType
  kq::TOwned<kq::TStringList> FVarFields;  // variable date fields, once the period tab is prepared
  AnsiString FSavedRequired;
  AnsiString FTimeRequired;  // "edDate" while a given time is chosen
  AnsiString FPatternRequired;
  AnsiString FRangeRequired;
  Variant FCyclePattern;
  bool FVarFieldEditing = false;
  // Set while a generation-time or period handler passes its names on.
  bool FRebuildingRequired = false;
  bool FPeriodTabNeedsInit = false;
  AnsiString FFirstRunDate;  // "YYYYMMDD" of a periodic job's first run
  bool FCloseAfterOk = true;
#if KQ_GEN >= 9
  AnsiString FNotifyXml;
  AnsiString FPortalWS;
  AnsiString FStartupPortal;
#endif

protected:
  // Element 11 of a job at a given time; false for texts that make no
  // date-time. A periodic job takes its first run and the period's time.
  bool ReadRunTime(bool Periodic, Variant& RunTime);
  // Passes Names to SetRequiredFields as a rebuilding handler does.
  void RebuildRequired(const AnsiString& Names);
  // btnOk's glyph: the close or the stay one.
  void ShowOkGlyph(bool CloseAfter);
  // Elements 3 and 4 of a periodic request and its option values moved to
  // the first run; false (nothing to submit) when either cannot be made.
  bool AddPeriodElements();
  // The names of the cycle kind, the range and the generation time, joined
  // by commas (an empty part left out), after the saved list if asked.
  AnsiString PeriodRequired(bool WithSaved) const;
  // Passes the saved list and the period's names on (PeriodRequired(true)).
  void RebuildPeriodRequired();
  // Shows the panel of the chosen cycle kind and hides the others.
  void ShowCyclePanel(kq::TPanel* Shown, int Left, int Top);
  // Applies the enable and mode rules of one offset row.
  void ApplyRowRules(TBitCheckBox* Box, kq::TSpinEdit* N1, kq::TComboBox* Unit, kq::TComboBox* Mode,
                     kq::TSpinEdit* Days, bool EndRow);
  void ApplyModeRule(kq::TComboBox* Mode, kq::TSpinEdit* Days);
  // The fields of the current variable date entry; empty when none.
  std::vector<AnsiString> CurrentVarField() const;
};

} // namespace kqr
