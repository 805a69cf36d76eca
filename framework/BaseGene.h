#pragma once
// BaseGene: TfrmBaseGene, the generic report-options form every program's
// form descends from. It is the hosted form: created by the controller,
// started once with the host's start array (user, company, database, host
// window, a fifth element), connected to the application server, shown and
// hidden by the host, driven by run parameters, and freed by every close.
//
// Besides the lifecycle it carries what every options form shares: the
// message codes and their dialogs, the system settings and the wrappers of
// the host's data objects, the date, year-month and required fields (their
// bodies are the procedures of BaseGeneU.h), keys and page changes.
//
// The virtual operations are declared in their fixed order; a program form
// overrides them. The condition schemes (save, restore, the scheme list
// beside the pages) are in BaseGeneScheme.cpp, the in-process run in
// BaseGeneRun.cpp.
#include <cstdint>
#include <utility>
#include <vector>

#include "controls/SelectPnl.h"
#include "framework/KQForm.h"
#include "framework/MidasConn.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/DBClient.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/wwControls.h"

namespace kqr {

using kq::WideString;

// The colour of a required field (a light yellow).
inline constexpr kq::TColor kRequiredColor = 0xAFFFFF;

// The glyph pictures of the form files' OK and Cancel buttons: a strip of
// `images` 16 x 16 images on the olive transparent colour, the second one
// greyed.
kq::TOwned<kq::TBitmap> ButtonPicture(bool ok, int images);

class TfrmBaseGene : public TKQForm {
  KQ_CLASS(TfrmBaseGene, TKQForm)
public:
  explicit TfrmBaseGene(kq::TComponent* AOwner);
  ~TfrmBaseGene() override;
  // Flattens the form's F2 buttons once the description is applied.
  void AfterConstruction() override;

  // ---- virtual operations, in their fixed order --------------------------
  virtual void ArrangeSystemPage();
  virtual bool BuildJobParams();
  virtual void InitProgramInfo();
  virtual void InsertPhrase(kq::TWinControl* Control);
  virtual void SetRequiredFields(const AnsiString& List);
  virtual bool RunServerJob(const AnsiString& JobNo, const AnsiString& ProgramCode, const AnsiString& ExtName,
                            const AnsiString& CompanyID, const AnsiString& UserID,
                            const AnsiString& ServerObjectName, const AnsiString& ProgramKind,
                            const AnsiString& DBName, const Variant& Values, int RunNumber,
                            const AnsiString& MainJobNo);
#if KQ_GEN >= 9
  virtual void HookDataSetFields();
#endif
  virtual void InitEnvironment();
  // The start operation with the host's start array; false on a form that
  // has started already, for an exception inside (recorded), and when no
  // server could be reached.
  virtual bool Initialize(const Variant& StartArray);
  virtual void ExtraHook();
  virtual bool GetOptionValues(Variant& Values, int OwnCount);
  // Run-parameter values without the component check: false here.
  virtual bool ApplyHostValues(const Variant& Values);
  virtual void ResetPrintMode();
  virtual bool GetEnvValues(Variant& Env, int Count);
  virtual bool GetOptionTexts(Variant& Captions, int OwnCount);
  virtual void AfterProgramEnv();
  virtual void F2GetData(const AnsiString& Code, const AnsiString& Query, const Variant& Params,
                         const AnsiString& Extra, bool IsList, Variant& Result);
  // Names the application server's object; nothing here, so a bare form
  // never connects.
  virtual void SetServerName(TSocketConnection* Connection);
  virtual bool SaveCondition(const AnsiString& ControlList, const AnsiString& SchemeName, bool Replace);
  virtual bool LoadCondition(const AnsiString& ControlList, const AnsiString& ValueText);
  virtual bool LoadConditionList();
  virtual bool AfterLoadCondition();
  // A host mode above 2: true and nothing done here.
  virtual bool RunDirect(int Mode);
  virtual void BeforeLoadValue(kq::TComponent* Component, const AnsiString& Line);
  virtual void AfterLoadValue(kq::TComponent* Component, const AnsiString& Value);

  // The dynamic methods.
  virtual void DoF2Key(kq::Word KeyCode, kq::TWinControl* Control);
  virtual void CreateHostObjects();
  virtual void CreateF2Window();

  // ---- the controller's side -------------------------------------------------
  // Stores the module's path; a module that is not a plug-in library starts
  // the stand-alone test mode at once.
  void SetModuleFileName(const AnsiString& Path);
  // The run parameters: only element 1 (R) of [anything, R] is read.
  void ApplyHostParams(const Variant& Params);

  // ---- start-up and program ------------------------------------------------------
  // The module is the plug-in library (".so", or ".dll", any case).
  bool IsDllModule() const;
  // The program code the module's file name gives ("QOPR52C.so": "QOPR52").
  AnsiString GetModuleCode() const;
  void SetProgramCode(const AnsiString& Code);
  void SetOptionCount(int n);
  bool CheckComponentList(const Variant& Values);
  bool ConfigureConnection(TSocketConnection* Connection);
  bool ConnectAppServer();
  // The module file's properties: the opener's properties sheet, or a
  // small dialog with its path, size, time and version.
  void ShowFileProperties();

  // ---- in-process generation (bodies in BaseGeneRun) ----------------------------
  // The program's server library in the work folders, refreshed from the
  // host's newer copy: the first folder whose copy is current, else the
  // one fetched into the "S_PKG" folder (or the first).
  bool FindServerDll(const AnsiString& ProgramCode, const std::vector<AnsiString>& Folders, AnsiString& Path);

  // ---- message codes -------------------------------------------------------------
  void ReportMsgCode(const AnsiString& Code);
  // Code ("E;000013") with Argument as its one argument, ";" and all.
  void ReportMsgCode(const AnsiString& Code, const AnsiString& Argument);
  void AddErrorText(const AnsiString& Text);
  AnsiString GetMsgText(const AnsiString& Letter, const AnsiString& Number);
  int ShowMsg(const AnsiString& Letter, const AnsiString& Number, const std::vector<Variant>& Args,
              kq::TMsgDlgButtons Buttons = {});
  int MsgDlg(const AnsiString& Text, kq::TMsgDlgType Kind, kq::TMsgDlgButtons Buttons);

  // ---- system settings and host data --------------------------------------------
  // The value of a setting; an empty name loads the settings.
  AnsiString GetSysInfo(const AnsiString& Name);
  std::int32_t GetDateFormatCode();
  AnsiString GetDateSeparator();
  void SetFormCaption(const AnsiString& Name);
  AnsiString LoadProgramInfo();
  bool ValidatorQuery(const AnsiString& Table, const AnsiString& Kind, bool IsQuery, Variant& Result,
                      const Variant& Params);
  void GetCounterValue(const AnsiString& Name, Variant& Params, Variant& Result);
  Variant DecodeUiVar(const Variant& V) const;
  Variant DecodeServerVar(const Variant& V) const;
  bool ShowHelp();

  // ---- option values and the program environment (bodies in BaseGeneU) -------
  // Values[Index] := [#4, begin, end], both "YYYYMMDD" and in ascending order.
  void PutDateRange(const AnsiString& BeginText, const AnsiString& EndText, Variant& Values, int Index) const;
  // Values[Index] := the panel's range as typed, or its list.
  void PutSelectPanelValue(TSelectPanel* Panel, Variant& Values, int Index) const;
  static bool IsRangeMode(const TSelectPanel* Panel);
  // The list form [Marker, [caption, sub-items...]...]; Index below 0
  // replaces Target, else it goes into Target[Index].
  static void ListItemsToVarArray(kq::TListItems* Items, Variant& Target, int Index, const AnsiString& Marker);
  // The answer of the server's GetPower: rights fields, then AfterProgramEnv.
  void SetProgramEnv(const Variant& Reply);

  // ---- lookups (bodies in BaseGeneU) -------------------------------------------
  // The host's date picker from Text; Text back when nothing was picked.
  AnsiString PickDate(const AnsiString& Text);
  void FillSelectPanelFromF2(kq::TWinControl* Control, const AnsiString& Code, const AnsiString& Query,
                             const Variant& Params, const AnsiString& Extra, bool AllColumns);
  bool ValidateValue(const Variant& Table, const Variant& Query, const Variant& Params, const AnsiString& Letter,
                     int Index, Variant& Result);

  // ---- date, year-month and required fields (bodies in BaseGeneU) ------------
  void SetDateFields(const AnsiString& Names);
  bool CheckRequiredFields(const AnsiString& List);
  bool CheckDateField(kq::TWinControl* Control, bool Entering);
  bool CheckYearMonthField(kq::TWinControl* Control, bool Entering);
  AnsiString DateTextToYMD(const AnsiString& Text) const;
  AnsiString YearMonthTextToYM(const AnsiString& Text) const;
  AnsiString GetDateEditMask() const;
  AnsiString GetYearMonthEditMask() const;
  AnsiString GetEmptyDateText() const;
  AnsiString GetEmptyYearMonthText() const;
  void SaveControlColors(kq::TWinControl* Container);
  void RestoreControlColors(kq::TWinControl* Container);
  bool IsPageEndControl(const kq::TControl* Control) const;

  // ---- condition schemes (bodies in BaseGeneScheme) ---------------------------
  // The control's dates after its rule in List: "YYYYMMDD", or for a range
  // panel begin #3 end; "" when List holds no rule for it.
  AnsiString GetDateEnvValue(const kq::TStringList* List, const kq::TComponent* Control) const;
  // An entry of a control list into its component and property names;
  // false when one of them is empty.
  static bool SplitCompProp(const AnsiString& Entry, AnsiString& CompName, AnsiString& PropName);
  // The panel's rows: caption, each sub-item after #1, then #4.
  static AnsiString ListItemsToText(const TSelectPanel* Panel);
  // The panel's rows from field Field (#3 separated) of Line; false when
  // the rows could not be added.
  static bool TextToListItems(const AnsiString& Line, TSelectPanel* Panel, int Field);
  void SetupConditionColumns();

  // ---- published handlers -------------------------------------------------------
  void FormCreate(kq::TObject* Sender);
  void FormDestroy(kq::TObject* Sender);
  void FormShow(kq::TObject* Sender);
  void FormClose(kq::TObject* Sender, kq::TCloseAction& Action);
  void FormKeyDown(kq::TObject* Sender, kq::Word& Key, kq::TShiftState Shift);
  void FormKeyPress(kq::TObject* Sender, char& Key);
  void FormResize(kq::TObject* Sender);
  void pgOptionChange(kq::TObject* Sender);
  void pgOptionChanging(kq::TObject* Sender, bool& AllowChange);
  void tsOption2Show(kq::TObject* Sender);
  void btnOkClick(kq::TObject* Sender);
  void btnCancelClick(kq::TObject* Sender);
  void CheckDateFieldEnter(kq::TObject* Sender);
  void CheckDateFieldExit(kq::TObject* Sender);
  void RequiredButtonClick(kq::TObject* Sender);
  void btnInsertClick(kq::TObject* Sender);
  void btnOpenClick(kq::TObject* Sender);
  void btnDeleteClick(kq::TObject* Sender);
  void lstConditionEdited(kq::TObject* Sender, kq::TListItem* Item, AnsiString& S);
  void lstConditionKeyDown(kq::TObject* Sender, kq::Word& Key, kq::TShiftState Shift);
  void ToolButton1Click(kq::TObject* Sender);
  void ViewIconExecute(kq::TObject* Sender);
  void ViewSmallIconExecute(kq::TObject* Sender);
  void ViewListExecute(kq::TObject* Sender);
  void ViewReportExecute(kq::TObject* Sender);

#if KQ_GEN >= 9
  // The hooks HookDataSetFields puts on string and memo fields.
  void DataSetFieldGetText(kq::TField* Sender, AnsiString& Text, bool DisplayText);
  void DataSetFieldSetText(kq::TField* Sender, const AnsiString& Text);
#endif

  bool WantLog() const { return FWantLog; }
  void SetWantLog(bool v) { FWantLog = v; }

  void WndProc(kq::TMessage& Message) override;
  // The form file's glyph pictures, before the creation handlers run.
  void Loaded() override;

  // ---- components of the form description --------------------------------------
  TExtPageControl* pgOption = nullptr;
  kq::TTabSheet* tsOption1 = nullptr;
  kq::TTabSheet* tsOption2 = nullptr;
  TDBLabel* lblToday = nullptr;
  TF2Button* btnPrintDate = nullptr;
  kq::TMaskEdit* edPrintDate = nullptr;
  kq::TPanel* Panel1 = nullptr;
  kq::TBitBtn* btnOk = nullptr;
  kq::TBitBtn* btnCancel = nullptr;
  kq::TPanel* pnlCondition = nullptr;
  kq::TLabel* lblCondition = nullptr;
  kq::TToolBar* ToolBar1 = nullptr;
  kq::TToolButton* btnInsert = nullptr;
  kq::TToolButton* btnOpen = nullptr;
  kq::TToolButton* btnDelete = nullptr;
  kq::TToolButton* ToolButton1 = nullptr;
  kq::TListView* lstCondition = nullptr;
  kq::TPopupMenu* muOperation = nullptr;
  kq::TMenuItem* N2 = nullptr;
  kq::TMenuItem* N3 = nullptr;
  kq::TPopupMenu* mnList = nullptr;
  kq::TMenuItem* N7 = nullptr;
  kq::TMenuItem* N8 = nullptr;
  kq::TMenuItem* N9 = nullptr;
  kq::TMenuItem* N10 = nullptr;
  kq::TSplitter* Splitter1 = nullptr;
  kq::TImageList* ImageList1 = nullptr;
  kq::TImageList* ImageList2 = nullptr;
  TSocketConnection* MainMidas = nullptr;
  TSimpleObjectBroker* ObjBroker = nullptr;
  kq::TwwClientDataSet* ClientDataSet1 = nullptr;

  // ---- published events ---------------------------------------------------------------
  kq::TNotifyEvent OnDateFieldEnter;
  kq::TNotifyEvent OnDateFieldExit;
  kq::TNotifyEvent OnRequiredExit;

  // ---- state -----------------------------------------------------------------------------
  Variant FHostObj;    // the host's application object
  Variant FCounter;    // the three objects it hands out; unassigned when absent
  Variant FValidator;
  Variant FF2Window;
  AnsiString FUserID;     // start element 0
  AnsiString FCompanyID;  // start element 1; set marks a started form
  AnsiString FDBName;     // start element 2
  AnsiString FProgramCode;  // upper case
  AnsiString FProgramName;
  AnsiString FCaptionName;
  AnsiString FCaptionSuffix;  // system setting KQR002
  AnsiString FVersionLabel;   // the constant build label
  AnsiString FModuleFileName;
  // The job-request settings.
  AnsiString FServerObjectName;
  std::int32_t FEnvCount = 0;
  std::int32_t FOptionCount = 0;
  std::int32_t FFrameOptionCount = 0;
  AnsiString FProgramKind;
  Variant FRequest;
  std::uint8_t FHostObjectFlags = 0;  // bit n set: value n is in the set
  WideString FBaseLimited;
  // Set by every caption collection; the design and web runs clear it.
  bool FQueryRun = false;
  // The program environment's fields (SetProgramEnv).
  AnsiString FPowerToken1;
  bool FPowerFlag2 = false;
  bool FPowerFlag3 = false;
  AnsiString FPowerRights;
  AnsiString FPowerToken5;
  AnsiString FPowerToken6;
  AnsiString FPowerValue2;
  AnsiString FPowerValue3;
  bool FRightsChar7 = false;  // the 7th / 8th rights character is not "N"
  bool FRightsChar8 = false;
  // The messages reported so far, each followed by "; ".
  AnsiString FMsgCodes;
  AnsiString FMsgTexts;
  std::int32_t FResultCode = 0;  // 0 nothing done, 1 job submitted, 2 cancelled
  Variant FResultValue;          // the job number text
  Variant FAppServer;            // unassigned until connected
  bool FLocalServer = false;     // the server object was created in-process
  kq::HWND FHostWnd = 0;         // start element 3
  Variant FStartExtra;           // start element 4; kept, never read
  std::int32_t FVersionType = 0;
  std::int32_t FProductID = 3;
  Variant FRunParams;            // the last run parameters R
  bool FUseCompCheck = true;
  bool FParamsApplied = false;
  bool FInteractive = true;
  kq::TOwned<kq::TStringList> FSysInfoList;  // name=value
  std::vector<kq::TControl*> FPageEndControls;
  // Date and required fields.
  AnsiString FDateFields;
  AnsiString FYearMonthFields;
  AnsiString FRequiredFields;
  bool FCheckFailed = false;
  std::int32_t FDateFormat = 1;
  AnsiString FDateSeparator = "/";
  // The handlers the hooked controls had, "Name.OnEnter" and so on; the
  // first entry of a name counts.
  std::vector<std::pair<AnsiString, kq::TMethod>> FSavedDateHandlers;
  std::vector<std::pair<AnsiString, kq::TMethod>> FSavedButtonHandlers;
  kq::TOwned<kq::TStringList> FSavedColors;  // "Name=colour"
  kq::TControl* FLastFocused = nullptr;
  bool FPageChanging = false;
  bool FSysPageArranged = false;
  kq::TOwned<kq::TStringList> FDateEnvList;
  // The scheme control list: "Component.property;" for each control a
  // condition scheme saves.
  AnsiString FSchemeControls;

protected:
  // The desktop owns the form's window: a top-level window of its own.
  void CreateParams(kq::TCreateParams& Params) override;

private:
  void RecordMsgCode(const AnsiString& Code, const AnsiString& Letter, AnsiString Number,
                     const std::vector<Variant>& Args);
  void FlattenF2Buttons();
  void SetHostParams(const Variant& StartArray);
  // The start's messages: reported, then the close request posted.
  void StartMessage(const AnsiString& Code);
  void RepaintHostWindow();
  // A control's own focus or, for a selection panel, its range start edit
  // or list.
  static void FocusInput(kq::TWinControl* Control);
  bool MessagesSilenced();
  // The line of one control-list entry in the value text.
  AnsiString SchemeValueLine(kq::TComponent* Component, const AnsiString& PropName) const;
  // Applies one line; false when the restore is to end here.
  bool ApplySchemeLine(kq::TComponent* Component, const AnsiString& PropName, const AnsiString& Line);
  void SetListViewStyle(kq::TViewStyle Style, kq::TMenuItem* Item);
  bool IsDateField(const kq::TComponent* Component) const;
  bool IsYearMonthField(const kq::TComponent* Component) const;

  bool FWantLog = false;
};

} // namespace kqr
