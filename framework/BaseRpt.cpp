// TfrmBaseRpt: the form description, creation and showing, the program
// information, the start (footer and sign-off defaults, kind "F", the
// date types, the report font, the direct-run buttons), the framework
// options, the environment's output elements, the scheme controls, the
// footer and sign-off ids and the system page.
#include "framework/BaseRpt.h"

#include "framework/BaseGeneU.h"
#include "platform/base/CodePage.h"
#include "platform/com/Automation.h"
#include "platform/vcl/FormLoader.h"
#include "runtime/LibStrs.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {

namespace {

// A footer or a sign-off group, its controls named after Prefix ("Note",
// "SignIn"); the label and line offsets of the two differ by a pixel.
AnsiString BlockText(const char* Group, const char* Caption, const char* Prefix, const char* IdHint,
                     const char* ButtonHint, const char* Line1, const char* Line2, const char* Line3,
                     const char* EveryPage, int Top, int TabOrder, int LabelLeft, int LineTop, int CheckTop) {
  // Prefix is spliced into every control name: "Note" gives lblNoteID, edNoteID, btnNote,
  // lblNote1, edNote1 and chkNoteEPPrint. These must match the names registered with c.Field
  // below.
  const AnsiString p(Prefix);
  const char* lines[] = {Line1, Line2, Line3};
  AnsiString s = AnsiString("      object ") + Group + ": TGroupBox\n        Left = 8\n        Top = " +
                 kq::IntToStr(Top) + "\n        Width = 420\n        Height = 99\n        Caption = '" + Caption +
                 "'\n        TabOrder = " + kq::IntToStr(TabOrder) + "\n";
  s += "        object lbl" + p + "ID: TLabel\n          Left = 22\n          Top = 16\n          Caption = '" +
       "编号" + "'\n        end\n";
  // Both id edits share edNoteIDEnter but have their own exit handler, so FEnteredId holds the
  // text of whichever id edit was entered last.
  s += "        object ed" + p + "ID: TEdit\n          Left = 53\n          Top = 12\n          Width = 65\n" +
       "          Height = 21\n          Hint = '" + IdHint + "'\n          MaxLength = 6\n          TabOrder = 0\n" +
       "          OnEnter = edNoteIDEnter\n          OnExit = ed" + p + "IDExit\n        end\n";
  s += "        object btn" + p + ": TF2Button\n          Left = 120\n          Top = 12\n          Width = 21\n" +
       "          Height = 21\n          Hint = '" + ButtonHint + "'\n          AutoAlign = True\n" +
       "          F2Control = ed" + p + "ID\n          GlyphIndex = 81\n        end\n";
  // Rows are 20 pixels apart. The third edit (i = 2) has Top 34 + 40 = 74 and TabOrder 4. The id
  // edit has TabOrder 0 and the tick box below has 1, so the three lines start at 2.
  for (int i = 0; i < 3; ++i) {
    const AnsiString n = kq::IntToStr(i + 1);
    s += "        object lbl" + p + n + ": TLabel\n          Left = " + kq::IntToStr(LabelLeft) +
         "\n          Top = " + kq::IntToStr(LineTop + 20 * i) + "\n          Caption = '" + lines[i] +
         "'\n        end\n";
    s += "        object ed" + p + n + ": TEdit\n          Left = 53\n          Top = " + kq::IntToStr(34 + 20 * i) +
         "\n          Width = 365\n          Height = 21\n          MaxLength = 255\n          TabOrder = " +
         kq::IntToStr(i + 2) + "\n        end\n";
  }
  s += "        object chk" + p + "EPPrint: TBitCheckBox\n          Left = 148\n          Top = " +
       kq::IntToStr(CheckTop) + "\n          Width = 261\n          Height = 17\n          Caption = '" + EveryPage +
       "'\n          TabOrder = 1\n        end\n      end\n";
  return s;
}

// The additions to TfrmBaseOpt's form file, in the source's UTF-8; the
// loader gets them in the form's code page.
AnsiString FormText() {
  // The description is built in nested pieces whose order matters. This literal leaves tsOption2
  // and pgOption open, so the two BlockText groups land on the system page as its children.
  AnsiString s = R"(
inherited frmBaseRpt: TfrmBaseRpt
  inherited pgOption: TExtPageControl
    inherited tsOption2: TTabSheet
      object lblDateType: TDBLabel
        Left = 224
        Top = 9
        Width = 52
        Height = 13
        AutoAlign = False
        Caption = '日期类型'
        FocusControl = cboDateType
      end
      object cboDateType: TComboBox
        Left = 280
        Top = 5
        Width = 148
        Height = 21
        Style = csDropDownList
        Items.Strings = ('公历 YYYYMMDD' '公历 MMDDYYYY' '公历 DDMMYYYY' '民国年 YYMMDD' '民国年 YYYMMDD')
        TabOrder = 1
      end
      object grpGenType: TGroupBox
        Left = 242
        Top = 31
        Width = 146
        Height = 62
        Hint = '信息生成的类型'
        Caption = '报表生成选项'
        TabOrder = 3
        object chkView: TBitCheckBox
          Left = 8
          Top = 13
          Width = 130
          Height = 17
          Hint = '生成报表档'
          Caption = '生成报表'
          Checked = True
          TabOrder = 0
          OnClick = chkViewClick
        end
        object chkHTML: TBitCheckBox
          Left = 8
          Top = 28
          Width = 130
          Height = 17
          Hint = '直接生成HTML'
          Caption = '可供网页浏览'
          TabOrder = 1
          OnClick = chkViewClick
        end
        object chkDirectPrint: TBitCheckBox
          Left = 8
          Top = 43
          Width = 130
          Height = 17
          Caption = '直接打印'
          Enabled = False
          TabOrder = 2
          OnClick = chkViewClick
        end
      end
)";
  s += BlockText("grpNote", "页脚", "Note", "[F2]页脚信息查询", "页脚信息查询", "页脚一", "页脚二", "页脚三",
                 "每页打印页脚", 152, 5, 10, 39, 15);
  s += BlockText("grpSignIn", "签核", "SignIn", "[F2]签核信息查询", "签核信息查询", "签核一", "签核二", "签核三",
                 "每页打印签核", 256, 6, 9, 38, 16);
  // The first two ends close tsOption2 and pgOption, so both groups have to be appended before
  // this piece. Panel1 stays open for the button that may follow and is closed by the last append.
  s += R"(    end
  end
  inherited Panel1: TPanel
    inherited btnOk: TBitBtn
      Left = 424
      Hint = '后台处理'
      Caption = '后台处理'
    end
    inherited btnCancel: TBitBtn
      Left = 516
    end
    object btnQuery: TBitBtn
      Left = 180
      Top = 6
      Width = 75
      Height = 25
      Hint = '直接查询'
      Caption = '直接查询'
      TabOrder = 4
      OnClick = btnQueryClick
    end
    object btnDesign: TBitBtn
      Left = 258
      Top = 6
      Width = 75
      Height = 25
      Hint = '设计报表'
      Caption = '设计报表'
      TabOrder = 5
      OnClick = btnDesignClick
    end
)";
#if KQ_GEN >= 9
  s += R"(    object btnWebDesign: TBitBtn
      Left = 98
      Top = 6
      Width = 75
      Height = 25
      Hint = 'web报表'
      Caption = 'web报表'
      TabOrder = 6
      OnClick = btnWebDesignClick
    end
)";
#endif
  s += "  end\nend\n";
  return s;
}

// An empty array also passes, so callers that need at least one column compare the bounds as well.
bool HasRow(const Variant& row) { return !VarIsEmptyOrNull(row) && row.IsArray(); }

// A column of a row as text; "" past its end.
AnsiString Column(const Variant& row, int i) {
  // The index is the array's own, not an offset from its low bound. A row shorter than expected
  // reads as empty text instead of raising, and the callers rely on that.
  if (!row.IsArray() || i < kq::VarArrayLowBound(row, 1) || i > kq::VarArrayHighBound(row, 1)) return {};
  const Variant v = row[i];
  // A nested array or an object in the column counts as empty text and is kept away from VarToStr.
  return v.IsArray() || v.IsDispatch() ? AnsiString() : kq::VarToStr(v);
}

// The first row of a lookup answer: the answer itself when it is one row
// of values.
Variant FirstRow(const Variant& answer) {
  // An empty array gives an empty Variant, which the IsArray test in LookupBlock then turns away.
  if (!answer.IsArray() || kq::VarArrayHighBound(answer, 1) < kq::VarArrayLowBound(answer, 1)) return Variant();
  // Only the first element is examined. An answer [["A1", "x"], ["A2", "y"]] gives ["A1", "x"],
  // while the flat answer ["A1", "x"] starts with text and is returned whole.
  const Variant first = answer[kq::VarArrayLowBound(answer, 1)];
  return first.IsArray() ? first : answer;
}

bool IsTickBox(const kq::TControl* c) {
  return dynamic_cast<const kq::TCustomCheckBox*>(c) || dynamic_cast<const TBitCheckBox*>(c);
}

// The caption pair of a kind-"F" option: the language text as it stands.
Variant FontCaption(const TfrmBaseRpt* Form, const char* Key, const char* Default) {
  // The second element is empty, where the other captions of GetOptionTexts carry a control's
  // name: the font, size and width are fields of the form and have no control on the page.
  const Variant pair =
      kq::VarArrayOf({Variant(Form->GetLangMsg("TfrmBaseRpt", Key, kq::GB(Default), false)), Variant(AnsiString())});
  return Form->DecodeServerVar(pair);
}

} // namespace

// The controls only the current generation's form file has.
void PublishCurrentReportFields([[maybe_unused]] kq::TClassBuilder<TfrmBaseRpt>& c) {
#if KQ_GEN >= 9
  // The field, its handler, the header's member and the button in FormText all hang on the same
  // KQ_GEN condition and have to change together.
  c.Field("btnWebDesign", &TfrmBaseRpt::btnWebDesign);
  c.Method<&TfrmBaseRpt::btnWebDesignClick>("btnWebDesignClick");
#endif
}

// The form text refers to controls and handlers by string, as in OnExit = edSignInIDExit. The
// compiler checks only the member pointers, so a rename has to be carried into these strings and
// into FormText by hand.
KQ_IMPLEMENT_CLASS(TfrmBaseRpt, [](kq::TClassBuilder<TfrmBaseRpt>& c) {
  c.Field("lblDateType", &TfrmBaseRpt::lblDateType);
  c.Field("cboDateType", &TfrmBaseRpt::cboDateType);
  c.Field("grpGenType", &TfrmBaseRpt::grpGenType);
  c.Field("chkView", &TfrmBaseRpt::chkView);
  c.Field("chkHTML", &TfrmBaseRpt::chkHTML);
  c.Field("chkDirectPrint", &TfrmBaseRpt::chkDirectPrint);
  c.Field("grpNote", &TfrmBaseRpt::grpNote);
  c.Field("lblNoteID", &TfrmBaseRpt::lblNoteID);
  c.Field("edNoteID", &TfrmBaseRpt::edNoteID);
  c.Field("btnNote", &TfrmBaseRpt::btnNote);
  c.Field("lblNote1", &TfrmBaseRpt::lblNote1);
  c.Field("lblNote2", &TfrmBaseRpt::lblNote2);
  c.Field("lblNote3", &TfrmBaseRpt::lblNote3);
  c.Field("edNote1", &TfrmBaseRpt::edNote1);
  c.Field("edNote2", &TfrmBaseRpt::edNote2);
  c.Field("edNote3", &TfrmBaseRpt::edNote3);
  c.Field("chkNoteEPPrint", &TfrmBaseRpt::chkNoteEPPrint);
  c.Field("grpSignIn", &TfrmBaseRpt::grpSignIn);
  c.Field("lblSignInID", &TfrmBaseRpt::lblSignInID);
  c.Field("edSignInID", &TfrmBaseRpt::edSignInID);
  c.Field("btnSignIn", &TfrmBaseRpt::btnSignIn);
  c.Field("lblSignIn1", &TfrmBaseRpt::lblSignIn1);
  c.Field("lblSignIn2", &TfrmBaseRpt::lblSignIn2);
  c.Field("lblSignIn3", &TfrmBaseRpt::lblSignIn3);
  c.Field("edSignIn1", &TfrmBaseRpt::edSignIn1);
  c.Field("edSignIn2", &TfrmBaseRpt::edSignIn2);
  c.Field("edSignIn3", &TfrmBaseRpt::edSignIn3);
  c.Field("chkSignInEPPrint", &TfrmBaseRpt::chkSignInEPPrint);
  c.Field("btnQuery", &TfrmBaseRpt::btnQuery);
  c.Field("btnDesign", &TfrmBaseRpt::btnDesign);
  PublishCurrentReportFields(c);
  c.Method<&TfrmBaseRpt::FormCreate>("FormCreate");
  c.Method<&TfrmBaseRpt::FormShow>("FormShow");
  c.Method<&TfrmBaseRpt::chkViewClick>("chkViewClick");
  c.Method<&TfrmBaseRpt::edNoteIDEnter>("edNoteIDEnter");
  c.Method<&TfrmBaseRpt::edNoteIDExit>("edNoteIDExit");
  c.Method<&TfrmBaseRpt::edSignInIDExit>("edSignInIDExit");
  c.Method<&TfrmBaseRpt::btnPeriodClick>("btnPeriodClick");
  c.Method<&TfrmBaseRpt::btnQueryClick>("btnQueryClick");
  c.Method<&TfrmBaseRpt::btnDesignClick>("btnDesignClick");
  c.Resource(kq::TFormResource::Parse(FormText()));
})

TfrmBaseRpt::TfrmBaseRpt(kq::TComponent* AOwner) : TfrmBaseOpt(AOwner) {}

TfrmBaseRpt::~TfrmBaseRpt() = default;

// ---- creation and showing ---------------------------------------------------------------

void TfrmBaseRpt::FormCreate(kq::TObject* Sender) {
  TfrmBaseOpt::FormCreate(Sender);
  FExtName.clear();
  FEnteredId.clear();
#if KQ_GEN >= 9
  // This replaces the Left of the form text, so the button follows btnPeriod wherever the
  // inherited form puts it. With btnPeriod at 8 and 75 wide the result is 8 + 75 + 15 = 98.
  btnWebDesign->SetLeft(btnPeriod->Left() + btnPeriod->Width() + 15);
#endif
}

void TfrmBaseRpt::FormShow(kq::TObject* Sender) {
  TfrmBaseOpt::FormShow(Sender);
  for (TF2Button* b : {btnNote, btnSignIn}) {
    // The form text already sets AutoAlign to True, so setting true alone would be no change of
    // value. Going through false gives the setter one.
    b->SetAutoAlign(false);
    b->SetAutoAlign(true);
  }
#if KQ_GEN >= 9
  // Only the exact value "N" hides the button; an empty or different setting leaves it visible.
  btnWebDesign->SetVisible(GetSysInfo("SYS181") != "N");
#endif
}

// ---- program information and start-up --------------------------------------------------

void TfrmBaseRpt::InitProgramInfo() {
  TfrmBaseOpt::InitProgramInfo();
  // This has to cover the highest element that GetEnvValues writes, which is 14.
  FEnvCount = 14;
  // GetOptionTexts and GetOptionValues count back from the end of the framework options, so this
  // number fixes where their entries land. Initialize raises it by three for kind "F".
  FFrameOptionCount = 4;
  SetOptionCount(0);
  // This is the default kind. A derived form that is of kind "F" has to set it after this call and
  // before TfrmBaseOpt::Initialize returns, because Initialize tests it right afterwards.
  FProgramKind = "R";
  // The value 1 agrees with the form text, where chkView is the only output box that starts
  // ticked.
  FOutputFlags = 1;
  // FDateFormat counts from 1 and the list from 0, so format 1 selects the first entry.
  // GetOptionValues adds the 1 back.
  cboDateType->SetItemIndex(FDateFormat - 1);
  for (kq::TEdit* e : {edNote1, edNote2, edNote3, edSignIn1, edSignIn2, edSignIn3}) e->SetMaxLength(255);
  // The width grows relative to its current value, so each further call would widen the form by
  // another 80.
  if constexpr (kIsCurrentGeneration) SetWidth(Width() + 80);
}

bool TfrmBaseRpt::Initialize(const Variant& StartArray) {
  // The inherited start comes first, and the report's own steps run only if it succeeded. A
  // kq::Exception in them adds its text to the errors and turns the result into false.
  bool started = TfrmBaseOpt::Initialize(StartArray);
  if (started) {
    try {
      LoadReportDefaults();
      if (FProgramKind == "F") {
        // Both counts grow by the same three, for the font, its size and the report width. With
        // the usual four framework options there are then seven, which makes room for the entries
        // at last - 6 to last - 4.
        SetOptionCount(FOptionCount + 3);
        FFrameOptionCount += 3;
        btnQuery->SetVisible(false);
      }
      // The two date types counted from 1911, when the company has none.
      if (GetSysInfo("SYS026") == "2") {
        // The higher index goes first. Deleting 3 first would move entry 4 down to 3, and
        // Delete(4) would then point past the end of the list.
        cboDateType->Items()->Delete(4);
        cboDateType->Items()->Delete(3);
      }
      ChooseReportFont();
    } catch (const kq::Exception& e) {
      AddErrorText(e.Message());
      started = false;
    }
  }
  // These lines run after a failed start too, so the state of both buttons is settled on every
  // path that returns.
  btnQuery->SetEnabled(FLocalServer);
  btnDesign->SetEnabled(FLocalServer);
  // The lock can only take the query away. It has to follow the FLocalServer line, which would
  // otherwise set the button's state over it.
  if constexpr (kIsCurrentGeneration)
    if (DirectQueryLocked()) btnQuery->SetEnabled(false);
  return started;
}

bool TfrmBaseRpt::DirectQueryLocked() {
  Variant row;
  ValidatorQuery("ADMMB", "11", false, row, kq::VarArrayOf({Variant(kq::UpperCase(FProgramCode))}));
  // No row, an empty row, a row without column 3 or any value other than "Y" all mean that the
  // query is not locked.
  return HasRow(row) && kq::VarArrayHighBound(row, 1) >= kq::VarArrayLowBound(row, 1) && Column(row, 3) == "Y";
}

void TfrmBaseRpt::LoadReportDefaults() {
  // Both blocks start unlocked, so a program without a row of defaults leaves its footer and
  // sign-off open for editing.
  btnNote->SetEnabled(true);
  btnSignIn->SetEnabled(true);
  Variant row;
  ValidatorQuery("CMSMT", "01", false, row, kq::VarArrayOf({Variant(FProgramCode)}));
  if (HasRow(row) && kq::VarArrayHighBound(row, 1) >= kq::VarArrayLowBound(row, 1)) {
    row = DecodeServerVar(row);
    // The row holds two runs of the same layout, six columns apart. The footer has its id in 0,
    // its permission in 1 and its lines in 3 to 5; the sign-off has them in 6, 7 and 9 to 11.
    edNoteID->SetText(Column(row, 0));
    edNote1->SetText(Column(row, 3));
    edNote2->SetText(Column(row, 4));
    edNote3->SetText(Column(row, 5));
    // Anything but "Y" locks the block, including a row too short to have the column.
    btnNote->SetEnabled(Column(row, 1) == "Y");
    edSignInID->SetText(Column(row, 6));
    edSignIn1->SetText(Column(row, 9));
    edSignIn2->SetText(Column(row, 10));
    edSignIn3->SetText(Column(row, 11));
    btnSignIn->SetEnabled(Column(row, 7) == "Y");
  }
  // The button's Enabled state doubles as the block's lock: the edits become read-only from it
  // here, and DoF2Key asks it before a lookup. Code that changes a button later has to set the
  // ReadOnly of its edits as well.
  for (kq::TEdit* e : {edNoteID, edNote1, edNote2, edNote3}) e->SetReadOnly(!btnNote->Enabled());
  for (kq::TEdit* e : {edSignInID, edSignIn1, edSignIn2, edSignIn3}) e->SetReadOnly(!btnSignIn->Enabled());
}

void TfrmBaseRpt::ChooseReportFont() {
  // Modes other than 0, 2 and 4 leave FReportFont as it was, which is empty on a new form.
  // GetOptionValues sends the name for kind "F".
  switch (GetUIConvertMode()) {
    case 0: FReportFont = kq::GB("宋体"); break;
    // The Big5 name as the report library has always been given it.
    case 2: FReportFont = GetSysCodePage() == "950" ? AnsiString("\x7F\x0B\x30") : AnsiString("MingLiU"); break;
    case 4: FReportFont = "SimSun"; break;
    default: break;
  }
}

// ---- footer and sign-off ----------------------------------------------------------------

bool TfrmBaseRpt::LoadBlock(const char* Kind, const AnsiString& Id, bool Report, kq::TEdit* IdEdit,
                            kq::TEdit* const (&Lines)[3], const char* MissingMsg) {
  // The edits are emptied before the query, so an unknown id leaves no lines of the previous block
  // behind.
  IdEdit->SetText("");
  for (kq::TEdit* e : Lines) e->SetText("");
  // An empty id is valid and means no block: the edits stay empty and no query is made.
  if (Id.empty()) return true;
  Variant row;
  if (ValidatorQuery("CMSMS", "01", false, row, kq::VarArrayOf({Variant(AnsiString(Kind)), Variant(Id)})) &&
      HasRow(row)) {
    IdEdit->SetText(Id);
    // In this answer the lines are in columns 1 to 3. The lookup answer read by LookupBlock has
    // them one column further on.
    for (int i = 0; i < 3; ++i) Lines[i]->SetText(Column(row, i + 1));
    return true;
  }
  // Without Report an unknown id also returns true, so true does not prove that the id was found.
  // Only the emptied edits show it.
  if (!Report) return true;
  ShowMsg("W", "000004", {Variant(MsgTextOrEmpty(this, "R", MissingMsg))});
  return false;
}

bool TfrmBaseRpt::LoadFooter(const AnsiString& Id, bool Report) {
  // The braced list becomes a temporary array that lives until the call returns, so LoadBlock may
  // use Lines during the call but must not keep the reference.
  return LoadBlock("1", Id, Report, edNoteID, {edNote1, edNote2, edNote3}, "100235");
}

bool TfrmBaseRpt::LoadSignOff(const AnsiString& Id, bool Report) {
  return LoadBlock("2", Id, Report, edSignInID, {edSignIn1, edSignIn2, edSignIn3}, "100236");
}

void TfrmBaseRpt::edNoteIDEnter(kq::TObject* Sender) {
  // A null Sender or one that is not a control leaves the remembered text unchanged.
  if (auto* c = dynamic_cast<kq::TControl*>(Sender)) FEnteredId = c->Text();
}

void TfrmBaseRpt::edNoteIDExit(kq::TObject*) {
  // Leaving the edit with the same id loads nothing. This keeps lines the user has typed over the
  // loaded ones when he only passes through the id.
  if (edNoteID->Text() == FEnteredId) return;
  // After an unknown id the focus goes back to the edit, which LoadBlock has emptied by then.
  // Entering it again remembers the empty text, so the user can leave it blank without a second
  // message.
  if (!LoadFooter(edNoteID->Text(), true) && edNoteID->CanFocus()) edNoteID->SetFocus();
}

void TfrmBaseRpt::edSignInIDExit(kq::TObject*) {
  // The comparison with the shared FEnteredId holds because entering this edit has replaced
  // whatever the footer's id edit left there.
  if (edSignInID->Text() == FEnteredId) return;
  if (!LoadSignOff(edSignInID->Text(), true) && edSignInID->CanFocus()) edSignInID->SetFocus();
}

void TfrmBaseRpt::LookupBlock(const char* Kind, kq::TEdit* IdEdit, kq::TEdit* const (&Lines)[3]) {
  Variant answer;
  F2GetData("CMSMS", "01", kq::VarArrayOf({Variant(AnsiString(Kind))}), "", false, answer);
  // An answer without a row leaves the edits and FEnteredId as they were, unlike LoadBlock, which
  // empties the edits first.
  if (VarIsEmptyOrNull(answer)) return;
  const Variant row = FirstRow(answer);
  if (!row.IsArray()) return;
  IdEdit->SetText(Column(row, 0));
  // Remembering the chosen id makes the exit handler see no change, so it does not load the block
  // a second time. The text is read back from the edit because that is what the handler compares.
  FEnteredId = IdEdit->Text();
  // Column 0 is the id and the lines are in columns 2 to 4; column 1 is not read.
  for (int i = 0; i < 3; ++i) Lines[i]->SetText(Column(row, i + 2));
}

void TfrmBaseRpt::DoF2Key(kq::Word KeyCode, kq::TWinControl* Control) {
  // A locked footer or sign-off keeps its text: no lookup writes over it.
  if (Control && Control == edNoteID) {
    // On a locked block the key ends here and is not passed on to the inherited handler.
    if (btnNote->Enabled()) LookupBlock("1", edNoteID, {edNote1, edNote2, edNote3});
  } else if (Control && Control == edSignInID) {
    if (btnSignIn->Enabled()) LookupBlock("2", edSignInID, {edSignIn1, edSignIn2, edSignIn3});
  } else {
    // Every other control, and a null one, gets the inherited lookup.
    TfrmBaseOpt::DoF2Key(KeyCode, Control);
  }
}

// ---- output kinds and the variant ----------------------------------------------------------

void TfrmBaseRpt::chkViewClick(kq::TObject*) {
  // With no box ticked the user gets a message and FOutputFlags keeps its last value, so this
  // handler never stores 0.
  if (!chkView->Checked() && !chkHTML->Checked() && !chkDirectPrint->Checked()) {
    ShowMsg("I", "000005", {Variant(AnsiString())});
    return;
  }
  // The flags are rebuilt from all three boxes on each click. Report file and direct print
  // together give 1 | 0 | 4 = 5.
  FOutputFlags = static_cast<std::uint8_t>((chkView->Checked() ? 1 : 0) | (chkHTML->Checked() ? 2 : 0) |
                                           (chkDirectPrint->Checked() ? 4 : 0));
}

void TfrmBaseRpt::SetExtName(const AnsiString& Name) {
  // Trimming comes before the cut, so leading blanks do not use up any of the ten characters: "
  // ab" is stored as "AB".
  AnsiString name = kq::Trim(kq::UpperCase(Name));
  if (name.size() > 10) name.resize(10);
  FExtName = name;
}

void TfrmBaseRpt::ResetPrintMode() {
  TfrmBaseOpt::ResetPrintMode();
  SimulateClick(*chkDirectPrint, 0, 0);
}

// ---- the request ----------------------------------------------------------------------------

bool TfrmBaseRpt::GetOptionTexts(Variant& Captions, int OwnCount) {
  // The inherited level handles the array first; when it fails, nothing is added here.
  if (!TfrmBaseOpt::GetOptionTexts(Captions, OwnCount)) return false;
  // With 5 own options and 4 framework ones last is 9, so sign-off goes to 6, footer to 7 and date
  // type to 8. For kind "F" last is 12: font, size and width take 6 to 8 and the other three move
  // to 9 to 11. GetOptionValues must use the same positions, since a caption and its value are
  // matched only by index.
  const int last = OwnCount + FFrameOptionCount;
  if (FProgramKind == "F") {
    Captions.PutElement({last - 6}, FontCaption(this, "sFont", "字型"));
    Captions.PutElement({last - 5}, FontCaption(this, "sFontSize", "字型大小"));
    Captions.PutElement({last - 4}, FontCaption(this, "sRepWidth", "报表可印宽度"));
  }
  Captions.PutElement({last - 3}, kq::VarArrayOf({Variant(grpSignIn->Caption()), Variant("grpSignIn")}));
  Captions.PutElement({last - 2}, kq::VarArrayOf({Variant(grpNote->Caption()), Variant("grpNote")}));
  Captions.PutElement({last - 1}, kq::VarArrayOf({Variant(lblDateType->Caption()), Variant("cboDateType")}));
  return true;
}

bool TfrmBaseRpt::GetOptionValues(Variant& Values, int OwnCount) {
  if (!TfrmBaseOpt::GetOptionValues(Values, OwnCount)) return false;
  const int last = OwnCount + FFrameOptionCount;
  if (FProgramKind == "F") {
    Values.PutElement({last - 6}, Variant(FReportFont));
    Values.PutElement({last - 5}, Variant(FFontSize));
    Values.PutElement({last - 4}, Variant(FReportWidth));
  }
  // Each block travels as six elements in a fixed order: the caption of the every-page box, its
  // state, the id and the three lines.
  auto block = [](TBitCheckBox* everyPage, kq::TEdit* id, kq::TEdit* const (&lines)[3]) {
    return kq::VarArrayOf({Variant(everyPage->Caption()), Variant(everyPage->Checked()), Variant(id->Text()),
                           Variant(lines[0]->Text()), Variant(lines[1]->Text()), Variant(lines[2]->Text())});
  };
  Values.PutElement({last - 3}, block(chkSignInEPPrint, edSignInID, {edSignIn1, edSignIn2, edSignIn3}));
  Values.PutElement({last - 2}, block(chkNoteEPPrint, edNoteID, {edNote1, edNote2, edNote3}));
  // The date type goes out counted from 1 together with its text; a list with no selection
  // (ItemIndex -1) gives 0.
  Values.PutElement({last - 1},
                    kq::VarArrayOf({Variant(cboDateType->ItemIndex() + 1), Variant(cboDateType->Text())}));
  return true;
}

bool TfrmBaseRpt::GetEnvValues(Variant& Env, int Count) {
  // The inherited result is handed back unchanged, and it does not decide whether elements 13 and
  // 14 are written. Env must already reach index 14.
  const bool answer = TfrmBaseOpt::GetEnvValues(Env, Count);
  Env.PutElement({13}, Variant(static_cast<int>(FOutputFlags & 7)));
  Env.PutElement({14}, Variant(FExtName));
  return answer;
}

void TfrmBaseRpt::CollectSchemeControls() {
  TfrmBaseOpt::CollectSchemeControls();
  for (const kq::TWinControl* group : {static_cast<kq::TWinControl*>(grpNote), static_cast<kq::TWinControl*>(grpSignIn)})
    for (int i = 0; i < group->ControlCount(); ++i) {
      // Only the direct children of the two groups are visited. Edits add entries such as
      // "edNote1.text;" and tick boxes "chkNoteEPPrint.checked;", while labels and the F2 buttons
      // match neither test and are left out.
      const kq::TControl* c = group->Controls(i);
      if (dynamic_cast<const kq::TCustomEdit*>(c))
        FSchemeControls += c->Name() + ".text;";
      else if (IsTickBox(c))
        FSchemeControls += c->Name() + ".checked;";
    }
}

// ---- the system page ------------------------------------------------------------------

void TfrmBaseRpt::ArrangeSystemPage() {
  // The inherited layout runs first because the lines below move some of the controls again. Many
  // of the numbers repeat those in FormText, so a change of layout has to be made in both places.
  TfrmBaseOpt::ArrangeSystemPage();
  // The form is only ever enlarged here; a larger size is kept.
  if (Height() < 460) SetHeight(460);
  if (Width() < 585) SetWidth(585);
  auto place = [](kq::TControl* c, int left, int top) {
    c->SetLeft(left);
    c->SetTop(top);
  };
  place(lblToday, 8, 9);
  place(edPrintDate, 70, 5);
  edPrintDate->SetWidth(75);
  edPrintDate->SetTabOrder(0);
  place(lblDateType, 224, 9);
  place(cboDateType, 280, 5);
  cboDateType->SetTabOrder(1);
  grpGenTime->SetTop(31);
  grpGenTime->SetWidth(225);
  grpGenTime->SetTabOrder(2);
  grpGenType->SetBounds(242, 31, 146, 62);
  grpGenType->SetTabOrder(3);
  // Positions inside a group box are relative to the box, so these three boxes move along with
  // grpGenType.
  place(chkView, 8, 13);
  place(chkHTML, 8, 28);
  place(chkDirectPrint, 8, 43);
#if KQ_GEN >= 9
  place(chkNotify, 241, 120);
  chkNotify->SetTabOrder(4);
  place(btnNotify, 350, 116);
#else
  place(grpAlarm, 242, 96);
  grpAlarm->SetWidth(146);
  grpAlarm->SetTabOrder(4);
#endif
  // The footer ends at 152 + 99 = 251, five pixels above the sign-off at 256. A taller footer
  // group would need the sign-off moved down.
  grpNote->SetBounds(8, 152, 420, 99);
  grpNote->SetTabOrder(5);
  grpSignIn->SetBounds(8, 256, 420, 99);
  grpSignIn->SetTabOrder(6);
  place(lblNoteID, 22, 16);
  place(lblSignInID, 22, 16);
  kq::TLabel* noteLabels[] = {lblNote1, lblNote2, lblNote3};
  kq::TLabel* signLabels[] = {lblSignIn1, lblSignIn2, lblSignIn3};
  kq::TEdit* noteLines[] = {edNote1, edNote2, edNote3};
  kq::TEdit* signLines[] = {edSignIn1, edSignIn2, edSignIn3};
  for (int i = 0; i < 3; ++i) {
    place(noteLabels[i], 10, 39 + 20 * i);
    place(signLabels[i], 9, 38 + 20 * i);
    // The height is passed back unchanged, so only the position and the width are set. At the form
    // text's height of 21 the third line ends at 74 + 21 = 95, within the group's 99.
    noteLines[i]->SetBounds(53, 34 + 20 * i, 365, noteLines[i]->Height());
    signLines[i]->SetBounds(53, 34 + 20 * i, 365, signLines[i]->Height());
  }
  edNoteID->SetBounds(53, 12, 65, edNoteID->Height());
  edSignInID->SetBounds(53, 12, 65, edSignInID->Height());
  chkNoteEPPrint->SetBounds(148, 15, 261, chkNoteEPPrint->Height());
  place(chkSignInEPPrint, 148, 16);
  // This comes last, when the date and id edits have their final places, so that AutoAlign is
  // switched on again against the new positions.
  for (TF2Button* b : {btnPrintDate, btnNote, btnSignIn}) {
    b->SetAutoAlign(false);
    b->SetAutoAlign(true);
  }
}

} // namespace kqr
