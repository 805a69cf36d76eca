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

#include "controls/BtChkBox.h"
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
  void btnSpdClick(kq::TObject* Sender);
  void miOKExitClick(kq::TObject* Sender);
  void miOKNoExitClick(kq::TObject* Sender);
  void rdoQueueClick(kq::TObject* Sender);
  void rdoExceptTimeClick(kq::TObject* Sender);
  void edDateEnter(kq::TObject* Sender);
  void edDateExit(kq::TObject* Sender);
#if KQ_GEN >= 9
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
};

} // namespace kqr
