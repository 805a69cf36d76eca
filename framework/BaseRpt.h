#pragma once
// BaseRpt: TfrmBaseRpt, the report level of the options form, the one
// every report program's form derives from. On the system page it adds
// what printed reports share: which outputs to make (report file, web
// page, direct print), the date type printed on the report, a footer and a
// sign-off block (an id, three lines, "on every page") whose defaults come
// from the company's tables, and for programs of kind "F" the report font,
// size and width. These go out as framework options after the program's
// own; the output flags and the report variant are environment elements
// 13 and 14. At start-up it decides whether the direct query and design
// buttons are available; their runs, and the web report's, are in
// BaseRptRun.cpp.
#include <cstdint>

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "framework/BaseOpt.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr {

class TfrmRunningWinC;

class TfrmBaseRpt : public TfrmBaseOpt {
  KQ_CLASS(TfrmBaseRpt, TfrmBaseOpt)
public:
  explicit TfrmBaseRpt(kq::TComponent* AOwner);
  ~TfrmBaseRpt() override;

  // ---- overrides -------------------------------------------------------------------
  void ArrangeSystemPage() override;
  void InitProgramInfo() override;
  bool Initialize(const Variant& StartArray) override;
  bool GetOptionValues(Variant& Values, int OwnCount) override;
  // Nothing in the system calls it: a click on the direct-print box.
  void ResetPrintMode() override;
  // Elements 13 (output flags) and 14 (report variant) after the
  // generation elements.
  bool GetEnvValues(Variant& Env, int Count) override;
  bool GetOptionTexts(Variant& Captions, int OwnCount) override;
  // The generation level's list, then the edits and tick boxes of the
  // footer and the sign-off groups.
  void CollectSchemeControls() override;
  // The footer and sign-off ids take their lookups; a locked one takes none.
  void DoF2Key(kq::Word KeyCode, kq::TWinControl* Control) override;
  // Mode 3 presses design, 4 the query (when the form offers it), then the
  // form closes.
  bool RunDirect(int Mode) override;

  // The report variant: upper case, trimmed, at most 10 characters.
  void SetExtName(const AnsiString& Name);
  // Empties the footer and fills it from its id; false (after the message)
  // for an id the tables do not know when Report.
  bool LoadFooter(const AnsiString& Id, bool Report);
  bool LoadSignOff(const AnsiString& Id, bool Report);

  // ---- published handlers ----------------------------------------------------------
  void FormCreate(kq::TObject* Sender);
  void FormShow(kq::TObject* Sender);
  void chkViewClick(kq::TObject* Sender);
  void edNoteIDEnter(kq::TObject* Sender);
  void edNoteIDExit(kq::TObject* Sender);
  void edSignInIDExit(kq::TObject* Sender);
  // The direct runs (BaseRptRun.cpp), not offered in periodic mode.
  void btnPeriodClick(kq::TObject* Sender);
  void btnQueryClick(kq::TObject* Sender);
  void btnDesignClick(kq::TObject* Sender);
#if KQ_GEN >= 9
  void btnWebDesignClick(kq::TObject* Sender);
  // The report page of the web report site for the job, the values
  // percent-escaped.
  AnsiString WebReportAddress(const AnsiString& Site, const AnsiString& JobNo, double Now) const;
#endif
  // The wait window while a report opens: shown (created when there is
  // none) and freed.
  void ShowRunningWindow();
  void ShowWebRunningWindow();
  void HideRunningWindow();
  TfrmRunningWinC* RunningWindow() const { return FRunningWin; }

  // ---- components of the form description --------------------------------------
  TDBLabel* lblDateType = nullptr;
  kq::TComboBox* cboDateType = nullptr;
  kq::TGroupBox* grpGenType = nullptr;
  TBitCheckBox* chkView = nullptr;
  TBitCheckBox* chkHTML = nullptr;
  TBitCheckBox* chkDirectPrint = nullptr;
  kq::TGroupBox* grpNote = nullptr;
  kq::TLabel* lblNoteID = nullptr;
  kq::TEdit* edNoteID = nullptr;
  TF2Button* btnNote = nullptr;
  kq::TLabel* lblNote1 = nullptr;
  kq::TLabel* lblNote2 = nullptr;
  kq::TLabel* lblNote3 = nullptr;
  kq::TEdit* edNote1 = nullptr;
  kq::TEdit* edNote2 = nullptr;
  kq::TEdit* edNote3 = nullptr;
  TBitCheckBox* chkNoteEPPrint = nullptr;
  kq::TGroupBox* grpSignIn = nullptr;
  kq::TLabel* lblSignInID = nullptr;
  kq::TEdit* edSignInID = nullptr;
  TF2Button* btnSignIn = nullptr;
  kq::TLabel* lblSignIn1 = nullptr;
  kq::TLabel* lblSignIn2 = nullptr;
  kq::TLabel* lblSignIn3 = nullptr;
  kq::TEdit* edSignIn1 = nullptr;
  kq::TEdit* edSignIn2 = nullptr;
  kq::TEdit* edSignIn3 = nullptr;
  TBitCheckBox* chkSignInEPPrint = nullptr;
  kq::TBitBtn* btnQuery = nullptr;
  kq::TBitBtn* btnDesign = nullptr;
#if KQ_GEN >= 9
  kq::TBitBtn* btnWebDesign = nullptr;
#endif

  // ---- state -----------------------------------------------------------------------------
  std::uint8_t FOutputFlags = 1;  // 1 report file, 2 web page, 4 direct print
  AnsiString FExtName;            // the report variant
  AnsiString FReportFont;
  std::int32_t FFontSize = 0;
  std::int32_t FReportWidth = 0;
  AnsiString FEnteredId;  // a footer or sign-off id as its edit was entered

private:
  AnsiString ToUI(const AnsiString& Text) const;
  // Request1 with the computer name: the job number, "ERROR" when it raises.
  AnsiString RegisterJob();
  void ReportRegistrationFailure();
  bool RegisterForOpening(AnsiString& JobNo);
  // RunServerJob with the request's values; false after the failure's
  // message when it raised.
  bool GenerateReport(const AnsiString& JobNo);
  void ShowGenerationFailure(const char* DefaultText);
  void UpdateJobStatus(const AnsiString& JobNo);

  TfrmRunningWinC* FRunningWin = nullptr;  // owned by the form
  // A direct run is in progress: a click that reaches another one (the
  // older form leaves its buttons enabled) is ignored.
  bool FDirectRunning = false;
  // The program's footer and sign-off defaults and their locks.
  void LoadReportDefaults();
  void ChooseReportFont();
  // The direct query is locked by the program's settings.
  bool DirectQueryLocked();
  // One footer (kind "1") or sign-off ("2") by id into these edits.
  bool LoadBlock(const char* Kind, const AnsiString& Id, bool Report, kq::TEdit* IdEdit,
                 kq::TEdit* const (&Lines)[3], const char* MissingMsg);
  void LookupBlock(const char* Kind, kq::TEdit* IdEdit, kq::TEdit* const (&Lines)[3]);
};

} // namespace kqr
