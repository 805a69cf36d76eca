#pragma once
// Qopr52: TfrmQopr52, the journal-print options form (cash journal, bank
// deposit journal, general journal) on the report form. It adds the
// journal's controls and their start state, its own options, the report
// variant, the rules between its controls, the page-end controls, the
// saved-control list and the restore hook (Qopr52.cpp), and what it asks
// of the accounting tables: the start-up reads, the exit checks and the
// lookups (Qopr52Checks.cpp).
//
// The older generation's form has no accounting-item controls, 13 options
// and only the fiscal-year test on its dates.
#include <cstdint>

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "controls/KqRadioGroup.h"
#include "controls/SelectPnl.h"
#include "framework/BaseRpt.h"
#include "platform/vcl/StdCtrls.h"
#if KQ_GEN >= 9
#include "controls/KqrEdit.h"
#endif

namespace kqr {

class TfrmQopr52 : public TfrmBaseRpt {
  KQ_CLASS(TfrmQopr52, TfrmBaseRpt)
public:
  explicit TfrmQopr52(kq::TComponent* AOwner);
  ~TfrmQopr52() override;

  // The journal's own options, before the report form's.
  static constexpr int kOwnOptionCount = kIsCurrentGeneration ? 22 : 13;

  // ---- overrides -------------------------------------------------------------------
  void InitProgramInfo() override;
  bool Initialize(const Variant& StartArray) override;
  bool GetOptionValues(Variant& Values, int OwnCount) override;
  bool GetOptionTexts(Variant& Captions, int OwnCount) override;
  void AfterProgramEnv() override;
  void BeforeLoadValue(kq::TComponent* Component, const AnsiString& Line) override;
  void AfterLoadValue(kq::TComponent* Component, const AnsiString& Value) override;
  void DoF2Key(kq::Word KeyCode, kq::TWinControl* Control) override;

#if KQ_GEN >= 9
  // Shows or hides the accounting-item controls, clears both item kinds
  // and sets the form's height and the page-end controls.
  void ShowAuxItemControls(bool Show);
#endif

  // ---- published handlers ----------------------------------------------------------
  void cbo01Change(kq::TObject* Sender);
  void rgMA023Click(kq::TObject* Sender);
  void chkML012Click(kq::TObject* Sender);
  void chkOrderClick(kq::TObject* Sender);
  void edStartPageKeyPress(kq::TObject* Sender, char& Key);
  void spML002Exit(kq::TObject* Sender);
  void edML012Exit(kq::TObject* Sender);
  void edStartPageExit(kq::TObject* Sender);
  void edPageNumExit(kq::TObject* Sender);
#if KQ_GEN >= 9
  void chk02Click(kq::TObject* Sender);
  void chk03Click(kq::TObject* Sender);
  void chk04Click(kq::TObject* Sender);
  void chk06Click(kq::TObject* Sender);
  void chk09Click(kq::TObject* Sender);
  void ed05KeyPress(kq::TObject* Sender, char& Key);
  void ed05Exit(kq::TObject* Sender);
  void ed08Exit(kq::TObject* Sender);
#endif

  // ---- components of the form description --------------------------------------
  TDBLabel* lbl01 = nullptr;
  kq::TComboBox* cbo01 = nullptr;
  TSelectPanel* spMA001 = nullptr;
  TKqRadioGroup* rgMA023 = nullptr;
  TSelectPanel* spML002 = nullptr;
  TBitCheckBox* chkML012 = nullptr;
  TDBLabel* lblML012 = nullptr;
  kq::TEdit* edML012 = nullptr;
  TF2Button* btnML012 = nullptr;
  kq::TGroupBox* gbPage = nullptr;
  TDBLabel* lblPageNo = nullptr;
  kq::TEdit* edPageNum = nullptr;
  TBitCheckBox* chkOrder = nullptr;
  TDBLabel* lblStartPage = nullptr;
  kq::TEdit* edStartPage = nullptr;
#if KQ_GEN >= 9
  TBitCheckBox* chk02 = nullptr;
  TBitCheckBox* chk03 = nullptr;
  kq::TGroupBox* grpgb10 = nullptr;
  TKqEdit* ed05 = nullptr;
  TBitCheckBox* chk06 = nullptr;
  TSelectPanel* sp07 = nullptr;
  TBitCheckBox* chk04 = nullptr;
  kq::TGroupBox* grpgb31 = nullptr;
  TKqEdit* ed08 = nullptr;
  TBitCheckBox* chk09 = nullptr;
  TSelectPanel* sp10 = nullptr;
#endif
  kq::TTabSheet* TabSheet1 = nullptr;
  TBitCheckBox* chkPrintNull = nullptr;
  TBitCheckBox* chkMA010 = nullptr;
  TKqRadioGroup* rgMA0013 = nullptr;
  TBitCheckBox* chkPrintLastPage = nullptr;

  // ---- state -----------------------------------------------------------------------------
#if KQ_GEN >= 9
  AnsiString FStartPeriod;  // the ledger's first period "YYYYMM"; "" when none
  std::int32_t FMaxLevel1 = 1;  // the deepest accounting-item level of kind 1
  std::int32_t FMaxLevel2 = 1;
#endif

private:
  // The start and end of the current accounting period into the date panel.
  void ReadCurrentPeriod();
  // The first day ("YYYYMMDD") of the fiscal year whose period holds the
  // date; "" when no period holds it.
  AnsiString FiscalYearStart(const AnsiString& YMD);
  // A message of the journal's checks with the language text as argument.
  void ShowCheckMsg(const char* Number, const char* Key, const char* Default);
  void SetPageEnd(std::initializer_list<kq::TControl*> Controls);
  // Moves the focus back, unless the control cannot take it.
  static void FocusBack(kq::TWinControl* Control);
  // The focus stays in the control the user is leaving (a silent abort).
  [[noreturn]] static void RefuseExit(kq::TWinControl* Control);
#if KQ_GEN >= 9
  void ReadStartPeriod();
  std::int32_t ReadMaxLevel(const char* Sql);
  // An item kind's controls follow its check box.
  void ItemKindClick(TBitCheckBox* Kind, TKqEdit* Level, TBitCheckBox* LastOnly, TSelectPanel* Panel);
  void LastOnlyClick(TBitCheckBox* LastOnly, TKqEdit* Level);
  void LevelExit(TKqEdit* Level, std::int32_t MaxLevel);
  // The first page's last control that can take the focus, then the
  // advanced page's last.
  void RebuildPageEnd();
  void ShowCodeTree(kq::TWinControl* Control, const char* Kind, TKqEdit* Level, TBitCheckBox* LastOnly);
#endif
};

} // namespace kqr
