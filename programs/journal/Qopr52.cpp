// TfrmQopr52: the form description, the program information, the start,
// the journal's options and the report variant, the rules between its
// controls, the page-end controls, the saved-control list and the restore
// hook.
#include "programs/journal/Qopr52.h"

#include <string>

#include "platform/vcl/FormLoader.h"
#include "programs/journal/Qopr52Queries.h"

namespace kqr {

namespace {

// An accounting-item kind: its check box over a group with the level edit,
// the box for last-level items only and the code range; hidden at first.
std::string ItemKindText(const char* Kind, const char* Group, const char* Level, const char* LastOnly,
                         const char* Panel, const char* Name, const char* Left, const char* Column,
                         const char* KindTab, const char* GroupTab) {
  // The text is a template whose marks are filled in below, so handler names follow the controls:
  // with Kind "chk03" the box gets OnClick = chk03Click. Both level edits share ed05KeyPress. The
  // group itself starts enabled and only its children are disabled, because ItemKindClick switches
  // the children one by one.
  std::string s = R"(      object @KIND@: TBitCheckBox
        Left = @X@
        Top = 258
        Width = @W@
        Height = 17
        Caption = '@NAME@'
        TabOrder = @T1@
        Visible = False
        OnClick = @KIND@Click
      end
      object @GROUP@: TGroupBox
        Left = @X@
        Top = 276
        Width = @W@
        Height = 110
        TabOrder = @T2@
        Visible = False
        object @LEVEL@: TKqEdit
          Left = 64
          Top = 12
          Width = 36
          Height = 21
          Caption = '项目级次'
          LabelPosition = lpLeft
          Enabled = False
          TabOrder = 0
          Visible = False
          OnExit = @LEVEL@Exit
          OnKeyPress = ed05KeyPress
        end
        object @LAST@: TBitCheckBox
          Left = 108
          Top = 14
          Width = @W112@
          Height = 17
          Caption = '仅打印末级项目'
          Enabled = False
          TabOrder = 1
          Visible = False
          OnClick = @LAST@Click
        end
        object @PANEL@: TSelectPanel
          Left = 4
          Top = 38
          Width = @W8@
          Height = 66
          ChildHints.Strings = ('用户自定输入方式' '[F2]@NAME@信息查询' '@NAME@信息查询' '[F2]@NAME@信息查询' '@NAME@信息查询' '[F2]@NAME@信息查询' '@NAME@信息查询' '多选-删除一笔信息' '多选-删除己选信息')
          Enabled = False
          GlyphIndex = 8
          Style = sp_Range
          UserChoice = True
          UseVertical = True
          ValueType = vt_String
          TabOrder = 2
          Visible = False
        end
      end
)";
  // The widths stay marks of the column, filled in with the form's others.
  const std::string column(Column);
  // A width mark only gains its column letter here: with Column "L", @W8@ becomes @LW8@, which
  // FormText later turns into a number. The closing @ keeps @W@ from matching inside @W8@ or
  // @W112@.
  const std::pair<std::string, std::string> marks[] = {
      {"@KIND@", Kind},      {"@GROUP@", Group},  {"@LEVEL@", Level},    {"@LAST@", LastOnly},
      {"@PANEL@", Panel},    {"@NAME@", Name},    {"@X@", Left},         {"@T1@", KindTab},
      {"@T2@", GroupTab},    {"@W8@", "@" + column + "W8@"}, {"@W112@", "@" + column + "W112@"},
      {"@W@", "@" + column + "W@"}};
  // The search goes on behind the inserted value, so text just put in is not scanned again for the
  // same mark.
  for (const auto& [mark, value] : marks)
    for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + value.size()))
      s.replace(at, mark.size(), value);
  return s;
}

// The form file: the journal's pages before the report form's system
// page. The two columns of the first page are narrower in the older
// generation's form, which is 80 pixels narrower.
AnsiString FormText() {
  // The form, its page control and its first page are marked inherited: they come from the base
  // form, and this text adds to them or overrides their properties.
  std::string s = R"(
inherited frmQopr52: TfrmQopr52
  Width = 600
)";
  // The current generation starts at 549, the height ShowAuxItemControls also uses when the item
  // kinds are shown.
  s += kIsCurrentGeneration ? "  Height = 549\n" : "  Height = 450\n";
  s += R"(  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object lbl01: TDBLabel
        Left = 8
        Top = 12
        Width = 52
        Height = 13
        AutoAlign = False
        Caption = '帐本类别'
        FocusControl = cbo01
      end
      object cbo01: TComboBox
        Left = 64
        Top = 8
        Width = @LW56@
        Height = 21
        Style = csDropDownList
        Items.Strings = ('1.现金日记帐' '2.银行存款日记帐' '3.一般日记帐')
        TabOrder = 0
        OnChange = cbo01Change
      end
      object spMA001: TSelectPanel
        Left = 8
        Top = 34
        Width = @LW@
        Height = 120
        Caption = '选择科目编号'
        BeginWords.Strings = ('起')
        CanOpenWin = True
        ChildHints.Strings = ('用户自定输入方式' '[F2]会计科目信息查询' '会计科目信息查询' '[F2]会计科目信息查询' '会计科目信息查询' '[F2]会计科目信息查询' '会计科目信息查询' '多选-删除一笔信息' '多选-删除己选信息')
        FinalWords.Strings = ('止')
        GlyphIndex = 84
        HintWord = '区间选择'
        Style = sp_Discrete
        UserChoice = True
        ValueType = vt_String
        TabOrder = 1
      end
      object rgMA023: TKqRadioGroup
        Left = @RX@
        Top = 230
        Width = @RW@
        Height = 40
        Caption = '选择打印'
        Columns = 2
        ItemIndex = 0
        Items.Strings = ('现金类科目' '非现金类科目')
        TabOrder = 2
        Visible = False
        OnClick = rgMA023Click
      end
      object spML002: TSelectPanel
        Left = 8
        Top = 158
        Width = @LW@
        Height = 66
        Caption = '选择日期'
        ChildHints.Strings = ('用户自定输入方式' '[F2]日期快手' '日期快手' '[F2]日期快手' '日期快手' '多选-己选择的信息' '多选-信息开窗' '多选-删除一笔信息' '多选-删除己选信息')
        DateSign = '/'
        GlyphIndex = 9
        HintWord = '区间选择'
        Style = sp_Range
        UserChoice = True
        UseVertical = True
        ValueType = vt_Date
        TabOrder = 3
        OnExit = spML002Exit
      end
)";
  // Only the current generation has this box. Together with the first item kind it takes tab
  // orders 4 to 6; the right column goes on from 7 in both generations, so the older form simply
  // leaves those numbers out.
  if (kIsCurrentGeneration) s += R"(      object chk02: TBitCheckBox
        Left = 8
        Top = 232
        Width = @LW@
        Height = 17
        Caption = '打印核算项目'
        TabOrder = 4
        OnClick = chk02Click
      end
)";
  // The right column starts here, its positions given by the @R marks. The currency edit and its
  // button start disabled to match the unchecked box above them; chkML012Click keeps the three in
  // step afterwards.
  s += R"(      object chkML012: TBitCheckBox
        Left = @RX@
        Top = 12
        Width = @RW@
        Height = 17
        Caption = '打印外币金额'
        TabOrder = 7
        OnClick = chkML012Click
      end
      object lblML012: TDBLabel
        Left = @RX@
        Top = 38
        Width = 52
        Height = 13
        AutoAlign = False
        Caption = '选择币种'
        FocusControl = edML012
      end
      object edML012: TEdit
        Left = @RX60@
        Top = 34
        Width = 60
        Height = 21
        Hint = '[F2] 币种信息查询'
        Enabled = False
        MaxLength = 4
        TabOrder = 8
        OnExit = edML012Exit
      end
      object btnML012: TF2Button
        Left = @RX122@
        Top = 34
        Width = 21
        Height = 21
        Hint = '币种信息查询'
        AutoAlign = True
        Enabled = False
        F2Control = edML012
        GlyphIndex = 44
      end
      object gbPage: TGroupBox
        Left = @RX@
        Top = 64
        Width = @RW@
        Height = 100
        Caption = '排页信息'
        TabOrder = 9
        object lblPageNo: TDBLabel
          Left = 8
          Top = 22
          Width = 120
          Height = 13
          AutoAlign = False
          Caption = '日记账每页打印行数'
          FocusControl = edPageNum
        end
        object edPageNum: TEdit
          Left = 140
          Top = 18
          Width = 40
          Height = 21
          MaxLength = 2
          TabOrder = 0
          Text = '30'
          OnExit = edPageNumExit
          OnKeyPress = edStartPageKeyPress
        end
        object chkOrder: TBitCheckBox
          Left = 8
          Top = 46
          Width = 150
          Height = 17
          Caption = '按年排页'
          Checked = True
          TabOrder = 1
          OnClick = chkOrderClick
        end
        object lblStartPage: TDBLabel
          Left = 8
          Top = 74
          Width = 120
          Height = 13
          AutoAlign = False
          Caption = '账薄起始页号'
          FocusControl = edStartPage
        end
        object edStartPage: TEdit
          Left = 140
          Top = 70
          Width = 40
          Height = 21
          TabOrder = 2
          Text = '1'
          OnExit = edStartPageExit
          OnKeyPress = edStartPageKeyPress
        end
      end
)";
  // Both groups must be added before the marks are replaced at the end, since they still carry @L
  // and @R width marks. The first group's left edge is the plain number 8, the second's is the
  // mark @RX@. These controls need the fields and handlers that PublishItemFields registers under
  // KQ_GEN >= 9, so kIsCurrentGeneration has to agree with that test.
  if (kIsCurrentGeneration) {
    s += ItemKindText("chk03", "grpgb10", "ed05", "chk06", "sp07", "核算项目(一)", "8", "L", "5", "6");
    s += ItemKindText("chk04", "grpgb31", "ed08", "chk09", "sp10", "核算项目(二)", "@RX@", "R", "10", "11");
  }
  // The first end closes the inherited option page. The advanced page has no column marks and is
  // the same in both generations.
  s += R"(    end
    object TabSheet1: TTabSheet
      Caption = '高级选项'
      PageIndex = 1
      object chkPrintNull: TBitCheckBox
        Left = 8
        Top = 12
        Width = 250
        Height = 17
        Caption = '打印当期无发生科目'
        TabOrder = 0
      end
      object chkMA010: TBitCheckBox
        Left = 8
        Top = 36
        Width = 250
        Height = 17
        Caption = '打印非货币性科目'
        TabOrder = 1
      end
      object rgMA0013: TKqRadioGroup
        Left = 8
        Top = 60
        Width = 200
        Height = 64
        Caption = '对方科目显示'
        ItemIndex = 0
        Items.Strings = ('编码 ' '名称+编码')
        TabOrder = 2
        OnClick = rgMA023Click
      end
      object chkPrintLastPage: TBitCheckBox
        Left = 8
        Top = 134
        Width = 250
        Height = 17
        Caption = '若最后一页未满页也打印'
        Checked = True
        TabOrder = 3
      end
    end
  end
end
)";
  // The columns: the left one from 8, the right one beside it.
  const int leftWidth = kIsCurrentGeneration ? 246 : 205;
  // The left column ends at 8 + 246 = 254 in the current generation, so 262 leaves a gap of 8; in
  // the older one it ends at 8 + 205 = 213, and 218 leaves 5.
  const int rightLeft = kIsCurrentGeneration ? 262 : 218;
  const int rightWidth = kIsCurrentGeneration ? 240 : 205;
  // Widths inside a column are taken from the column's width. The book box starts at 64, which is
  // 56 to the right of the column's edge at 8, so @LW56@ becomes 246 - 56 = 190 and the box ends
  // at 254 with the panels below it. In the older generation it is 149 and ends at 213.
  const std::pair<const char*, int> marks[] = {
      {"@LW56@", leftWidth - 56},   {"@LW112@", leftWidth - 110}, {"@LW8@", leftWidth - 8},
      {"@LW@", leftWidth},          {"@RX60@", rightLeft + 60},   {"@RX122@", rightLeft + 122},
      {"@RX@", rightLeft},          {"@RW112@", rightWidth - 114}, {"@RW8@", rightWidth - 8},
      {"@RW@", rightWidth}};
  // Resuming at the same place is enough here, because the values are plain digits and cannot
  // contain a mark. A mark used in the text but missing from the table would stay in the form
  // description as it is.
  for (const auto& [mark, value] : marks)
    for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at))
      s.replace(at, std::char_traits<char>::length(mark), std::to_string(value));
  return AnsiString(s);
}

// Options pass check boxes on as the letters "Y" and "N", not as booleans.
Variant YesNo(const TBitCheckBox* Box) { return Variant(AnsiString(Box->Checked() ? "Y" : "N")); }

// One caption entry is a two-element array: the text shown to the user, then the control's name.
Variant Pair(const AnsiString& Caption, const char* Name) {
  return kq::VarArrayOf({Variant(Caption), Variant(AnsiString(Name))});
}

// The journal's saved controls, in the order a scheme restores them.
constexpr const char* kSchemeControls =
    "cbo01.itemindex;rgMA023.ItemIndex;spMA001.Style;spML002.Style;chkML012.Checked;edML012.Text;edPageNum.Text;"
    "chkOrder.Checked;edStartPage.Text;chkPrintNull.Checked;chkMA010.Checked;rgMA0013.ItemIndex;"
    "chkPrintLastPage.Checked;";
#if KQ_GEN >= 9
// The order matters, because AfterLoadValue runs the click rules of restored boxes. chk02 comes
// first, as its rule unchecks both kinds and so clears what hangs on them. Each kind then comes
// before its level, last-level box and panel, which an unchecked kind would empty. The list is
// appended to kSchemeControls, whose closing semicolon separates the two.
constexpr const char* kItemSchemeControls =
    "chk02.checked;chk03.checked;ed05.Text;chk06.checked;sp07.Style;chk04.checked;ed08.Text;chk09.checked;"
    "sp10.Style;";
#endif

} // namespace

// This stands apart from the registration below because an #if among a macro's arguments is
// undefined behaviour in C++. Without the item kinds the body is empty and the parameter unused,
// hence maybe_unused.
void PublishItemFields([[maybe_unused]] kq::TClassBuilder<TfrmQopr52>& c) {
#if KQ_GEN >= 9
  c.Field("chk02", &TfrmQopr52::chk02);
  c.Field("chk03", &TfrmQopr52::chk03);
  c.Field("grpgb10", &TfrmQopr52::grpgb10);
  c.Field("ed05", &TfrmQopr52::ed05);
  c.Field("chk06", &TfrmQopr52::chk06);
  c.Field("sp07", &TfrmQopr52::sp07);
  c.Field("chk04", &TfrmQopr52::chk04);
  c.Field("grpgb31", &TfrmQopr52::grpgb31);
  c.Field("ed08", &TfrmQopr52::ed08);
  c.Field("chk09", &TfrmQopr52::chk09);
  c.Field("sp10", &TfrmQopr52::sp10);
  c.Method<&TfrmQopr52::chk02Click>("chk02Click");
  c.Method<&TfrmQopr52::chk03Click>("chk03Click");
  c.Method<&TfrmQopr52::chk04Click>("chk04Click");
  c.Method<&TfrmQopr52::chk06Click>("chk06Click");
  c.Method<&TfrmQopr52::chk09Click>("chk09Click");
  c.Method<&TfrmQopr52::ed05KeyPress>("ed05KeyPress");
  c.Method<&TfrmQopr52::ed05Exit>("ed05Exit");
  c.Method<&TfrmQopr52::ed08Exit>("ed08Exit");
#endif
}

// The names registered here are the ones FormText uses for its objects and handlers, so renaming a
// control or handler means changing both places, and the scheme and option lists where they name
// it.
KQ_IMPLEMENT_CLASS(TfrmQopr52, [](kq::TClassBuilder<TfrmQopr52>& c) {
  c.Field("lbl01", &TfrmQopr52::lbl01);
  c.Field("cbo01", &TfrmQopr52::cbo01);
  c.Field("spMA001", &TfrmQopr52::spMA001);
  c.Field("rgMA023", &TfrmQopr52::rgMA023);
  c.Field("spML002", &TfrmQopr52::spML002);
  c.Field("chkML012", &TfrmQopr52::chkML012);
  c.Field("lblML012", &TfrmQopr52::lblML012);
  c.Field("edML012", &TfrmQopr52::edML012);
  c.Field("btnML012", &TfrmQopr52::btnML012);
  c.Field("gbPage", &TfrmQopr52::gbPage);
  c.Field("lblPageNo", &TfrmQopr52::lblPageNo);
  c.Field("edPageNum", &TfrmQopr52::edPageNum);
  c.Field("chkOrder", &TfrmQopr52::chkOrder);
  c.Field("lblStartPage", &TfrmQopr52::lblStartPage);
  c.Field("edStartPage", &TfrmQopr52::edStartPage);
  PublishItemFields(c);
  c.Field("TabSheet1", &TfrmQopr52::TabSheet1);
  c.Field("chkPrintNull", &TfrmQopr52::chkPrintNull);
  c.Field("chkMA010", &TfrmQopr52::chkMA010);
  c.Field("rgMA0013", &TfrmQopr52::rgMA0013);
  c.Field("chkPrintLastPage", &TfrmQopr52::chkPrintLastPage);
  c.Method<&TfrmQopr52::cbo01Change>("cbo01Change");
  c.Method<&TfrmQopr52::rgMA023Click>("rgMA023Click");
  c.Method<&TfrmQopr52::chkML012Click>("chkML012Click");
  c.Method<&TfrmQopr52::chkOrderClick>("chkOrderClick");
  c.Method<&TfrmQopr52::edStartPageKeyPress>("edStartPageKeyPress");
  c.Method<&TfrmQopr52::spML002Exit>("spML002Exit");
  c.Method<&TfrmQopr52::edML012Exit>("edML012Exit");
  c.Method<&TfrmQopr52::edStartPageExit>("edStartPageExit");
  c.Method<&TfrmQopr52::edPageNumExit>("edPageNumExit");
  // FormText has replaced its marks by the time it returns, so the parser sees finished numbers.
  c.Resource(kq::TFormResource::Parse(FormText()));
})

TfrmQopr52::TfrmQopr52(kq::TComponent* AOwner) : TfrmBaseRpt(AOwner) {}

TfrmQopr52::~TfrmQopr52() = default;

// ---- program information and start-up --------------------------------------------------

void TfrmQopr52::InitProgramInfo() {
  // The base class goes first, so the settings below are the ones that stand.
  TfrmBaseRpt::InitProgramInfo();
  // GetOptionTexts and GetOptionValues fill elements 1 to 13, or 1 to 22 when KQ_GEN is 9 or more.
  // A new option needs an entry in both and a matching count.
  SetOptionCount(kOwnOptionCount);
  // The date panel is named twice: as a date field, and as a field the user has to fill in.
  SetDateFields("spML002");
  SetRequiredFields("spML002");
}

bool TfrmQopr52::Initialize(const Variant& StartArray) {
  // A refused or repeated start leaves what the user entered alone.
  if (!TfrmBaseRpt::Initialize(StartArray)) return false;
  // A kq::Exception from the steps below becomes an error text and a false result. Controls set
  // before the failure keep their new values.
  try {
    spML002->edBegin->SetMaxLength(10);
    spML002->edFinal->SetMaxLength(10);
    edML012->SetMaxLength(4);
    edML012->SetEnabled(false);
    btnML012->SetEnabled(false);
    chkML012->SetChecked(false);
    chkPrintNull->SetChecked(false);
    chkMA010->SetChecked(false);
    rgMA0013->SetItemIndex(0);
    chkPrintLastPage->SetChecked(true);
    // Without a current period the dates stay as they are.
    try {
      // This has its own try, so a failure here does not end the start, while one in
      // ReadStartPeriod or ReadMaxLevel further down does.
      ReadCurrentPeriod();
    } catch (const kq::Exception&) {
    }
    // Follows the same rule as chkOrderClick: paging by year fixes the start page at 1 and locks
    // the edit. The page-end list is left for later in this method.
    if (chkOrder->Checked()) {
      edStartPage->SetEnabled(false);
      edStartPage->SetText("1");
    } else {
      edStartPage->SetEnabled(true);
    }
#if KQ_GEN >= 9
    ReadStartPeriod();
    // The level is 1 before the query runs, so a query that throws leaves 1 behind and not a value
    // from before.
    FMaxLevel1 = 1;
    FMaxLevel1 = ReadMaxLevel(qopr52::kMaxLevel1Sql);
    FMaxLevel2 = 1;
    FMaxLevel2 = ReadMaxLevel(qopr52::kMaxLevel2Sql);
    chk02->SetChecked(false);
    chk03->SetChecked(true);
    chk04->SetChecked(true);
    // Hides the item kinds, unchecks both and, through their click rules, empties and disables the
    // level edits and panels.
    ShowAuxItemControls(false);
    // Has to come after ShowAuxItemControls, which has just emptied both level edits. They now
    // show 1 but stay disabled until their kind is checked.
    ed05->SetText("1");
    ed08->SetText("1");
    FPageEndControls.push_back(chkOrder);
    FPageEndControls.push_back(chkPrintLastPage);
#else
    SetPageEnd({chkOrder, chkPrintLastPage});
#endif
    // Starts on the first book kind, which GetOptionValues reports as 1.
    cbo01->SetItemIndex(0);
  } catch (const kq::Exception& e) {
    AddErrorText(e.Message());
    return false;
  }
  return true;
}

// ---- options -----------------------------------------------------------------------------

bool TfrmQopr52::GetOptionTexts(Variant& Captions, int OwnCount) {
  // The base class prepares Captions first; if it refuses, no element is written here.
  if (!TfrmBaseRpt::GetOptionTexts(Captions, OwnCount)) return false;
  try {
    // Each element number must name the same control here and in GetOptionValues, since the two
    // arrays are matched by position. Element 4, for instance, is chkML012 in both.
    Captions.PutElement({1}, Pair(rgMA023->Caption(), "rgMA023"));
    Captions.PutElement({2}, Pair(spMA001->Caption(), "spMA001"));
    Captions.PutElement({3}, Pair(spML002->Caption(), "spML002"));
    Captions.PutElement({4}, Pair(chkML012->Caption(), "chkML012"));
    // A plain TEdit has no caption of its own, so the label beside it supplies the text while the
    // name stays that of the edit. The page edits and the book box below do the same.
    Captions.PutElement({5}, Pair(lblML012->Caption(), "edML012"));
    Captions.PutElement({6}, Pair(chkPrintNull->Caption(), "chkPrintNull"));
    Captions.PutElement({7}, Pair(chkMA010->Caption(), "chkMA010"));
    Captions.PutElement({8}, Pair(rgMA0013->Caption(), "rgMA0013"));
    Captions.PutElement({9}, Pair(chkPrintLastPage->Caption(), "chkPrintLastPage"));
    Captions.PutElement({10}, Pair(lblStartPage->Caption(), "edStartPage"));
    Captions.PutElement({11}, Pair(lblPageNo->Caption(), "edPageNum"));
    Captions.PutElement({12}, Pair(chkOrder->Caption(), "chkOrder"));
    Captions.PutElement({13}, Pair(lbl01->Caption(), "cbo01"));
#if KQ_GEN >= 9
    Captions.PutElement({14}, Pair(chk02->Caption(), "chk02"));
    Captions.PutElement({15}, Pair(chk03->Caption(), "chk03"));
    // The level edits are TKqEdit controls with their own caption, so they need no label.
    Captions.PutElement({16}, Pair(ed05->Caption(), "ed05"));
    Captions.PutElement({17}, Pair(chk06->Caption(), "chk06"));
    // The panels have no caption: the item kind's box above them names them.
    Captions.PutElement({18}, Pair(chk03->Caption(), "sp07"));
    Captions.PutElement({19}, Pair(chk04->Caption(), "chk04"));
    Captions.PutElement({20}, Pair(ed08->Caption(), "ed08"));
    Captions.PutElement({21}, Pair(chk09->Caption(), "chk09"));
    Captions.PutElement({22}, Pair(chk04->Caption(), "sp10"));
#endif
  } catch (const kq::Exception&) {
    // Captions may be partly filled by now, so its content means nothing after a false result.
    return false;
  }
  return true;
}

// Collects what the user entered, in the numbering of GetOptionTexts. Single choices go out
// counted from 1, check boxes as "Y" or "N", and selection panels through PutSelectPanelValue.
bool TfrmQopr52::GetOptionValues(Variant& Values, int OwnCount) {
  if (!TfrmBaseRpt::GetOptionValues(Values, OwnCount)) return false;
  try {
    // The first choice, index 0, goes out as 1; with nothing chosen, index -1 goes out as 0.
    Values.PutElement({1}, Variant(rgMA023->ItemIndex() + 1));
    PutSelectPanelValue(spMA001, Values, 2);
    // The date panel is passed on as a range built from its two edits, unlike the code panels.
    PutDateRange(spML002->edBegin->Text(), spML002->edFinal->Text(), Values, 3);
    Values.PutElement({4}, YesNo(chkML012));
    Values.PutElement({5}, Variant(edML012->Text()));
    Values.PutElement({6}, YesNo(chkPrintNull));
    Values.PutElement({7}, YesNo(chkMA010));
    Values.PutElement({8}, Variant(rgMA0013->ItemIndex() + 1));
    Values.PutElement({9}, YesNo(chkPrintLastPage));
    Values.PutElement({10}, Variant(edStartPage->Text()));
    Values.PutElement({11}, Variant(edPageNum->Text()));
    Values.PutElement({12}, YesNo(chkOrder));
    // The book kind travels as number and text together: the first item gives 1 and '1.现金日记帐'.
    Values.PutElement({13}, kq::VarArrayOf({Variant(cbo01->ItemIndex() + 1), Variant(cbo01->Text())}));
#if KQ_GEN >= 9
    Values.PutElement({14}, YesNo(chk02));
    Values.PutElement({15}, YesNo(chk03));
    // The level is wrapped in a one-element array and trimmed, so " 2 " arrives as "2". It is
    // empty when the kind is off or only last-level items are wanted, because the click rules
    // clear the edit.
    Values.PutElement({16}, kq::VarArrayOf({Variant(kq::Trim(ed05->Text()))}));
    Values.PutElement({17}, YesNo(chk06));
    PutSelectPanelValue(sp07, Values, 18);
    Values.PutElement({19}, YesNo(chk04));
    Values.PutElement({20}, kq::VarArrayOf({Variant(kq::Trim(ed08->Text()))}));
    Values.PutElement({21}, YesNo(chk09));
    PutSelectPanelValue(sp10, Values, 22);
#endif
    // The foreign currency choice selects the name "B", otherwise "A". It is set after the values,
    // so a kq::Exception while collecting them leaves the earlier name in place.
    SetExtName(chkML012->Checked() ? "B" : "A");
  } catch (const kq::Exception&) {
    return false;
  }
  return true;
}

// ---- schemes ----------------------------------------------------------------------------

void TfrmQopr52::AfterProgramEnv() {
  TfrmBaseRpt::AfterProgramEnv();
  // Assigned, not appended, so a repeated call does not double the list, and whatever the base
  // class put there is replaced.
  FSchemeControls = kSchemeControls;
#if KQ_GEN >= 9
  FSchemeControls += kItemSchemeControls;
#endif
}

void TfrmQopr52::BeforeLoadValue(kq::TComponent* Component, const AnsiString& Line) {
  TfrmBaseRpt::BeforeLoadValue(Component, Line);
}

// Reapplies the rules between the controls after a scheme value has been restored, by calling the
// handler a user's action would have reached. Controls without a branch, such as cbo01 and the
// selection panels, get only the base class's treatment.
void TfrmQopr52::AfterLoadValue(kq::TComponent* Component, const AnsiString& Value) {
  TfrmBaseRpt::AfterLoadValue(Component, Value);
  // The base class still gets the call for a null component; there is just no rule to apply.
  if (!Component) return;
  // The currency box takes its edit with it, as a click would.
  if (Component == chkML012) chkML012Click(Component);
  else if (Component == edML012) edML012Exit(Component);
  else if (Component == rgMA023) rgMA023Click(Component);
  else if (Component == edStartPage) edStartPageExit(Component);
  else if (Component == chkOrder) chkOrderClick(Component);
  else if (Component == edPageNum) edPageNumExit(Component);
#if KQ_GEN >= 9
  else if (Component == chk02) chk02Click(Component);
  else if (Component == chk03) chk03Click(Component);
  else if (Component == chk04) chk04Click(Component);
  else if (Component == chk06) {
    // Only with its kind checked. LastOnlyClick on an unchecked box enables the level edit and
    // writes 1 into it, which would bring the edit of a switched-off kind back to life.
    if (chk03->Checked()) chk06Click(Component);
  } else if (Component == chk09) {
    // The same guard for the second kind: chk09 has a say over ed08 only while chk04 is checked.
    if (chk04->Checked()) chk09Click(Component);
  }
#endif
}

// ---- the rules between the controls -------------------------------------------------------

void TfrmQopr52::SetPageEnd(std::initializer_list<kq::TControl*> Controls) {
  // Replaces the whole list. Callers pass the last control of the first page, then that of the
  // advanced page, so the first entry has to change whenever that page's last usable control does.
  FPageEndControls.assign(Controls.begin(), Controls.end());
}

// Another book kind drops the accounts listed so far in the account panel. AfterLoadValue does not
// call this for a restored cbo01.
void TfrmQopr52::cbo01Change(kq::TObject*) { spMA001->ListBox->ClearRows(); }

// Does nothing, but must exist: the form description names it for both rgMA023 and rgMA0013, and
// AfterLoadValue calls it.
void TfrmQopr52::rgMA023Click(kq::TObject*) {}

void TfrmQopr52::chkML012Click(kq::TObject*) {
  // Without foreign currency the code is emptied before the edit is locked, so GetOptionValues
  // does not pass on a currency that no longer applies. Checking the box only unlocks the edit and
  // its button.
  const bool foreign = chkML012->Checked();
  if (!foreign) edML012->SetText("");
  edML012->SetEnabled(foreign);
  btnML012->SetEnabled(foreign);
}

// Keeps the start page in step with paging by year, then moves the page end. Unchecking leaves the
// 1 in the edit as a starting value for the user to change.
void TfrmQopr52::chkOrderClick(kq::TObject*) {
  if (chkOrder->Checked()) {
    edStartPage->SetEnabled(false);
    edStartPage->SetText("1");
  } else {
    edStartPage->SetEnabled(true);
  }
#if KQ_GEN >= 9
  // While the item kinds are shown, the page ends at chk04 or sp10, and their own rules keep the
  // list.
  if (chk02->Checked()) return;
#endif
  // A disabled edit cannot be the last stop on the page, so with paging by year the box itself
  // takes that place.
  SetPageEnd({chkOrder->Checked() ? static_cast<kq::TControl*>(chkOrder) : edStartPage, chkPrintLastPage});
}

void TfrmQopr52::edStartPageKeyPress(kq::TObject*, char& Key) {
  // Digits, Backspace (8) and Enter (13) pass; a key set to 0 is swallowed. The lines-per-page
  // edit uses this handler too.
  if (Key != 8 && Key != 13 && (Key < '0' || Key > '9')) Key = 0;
}

#if KQ_GEN >= 9

// Shows or hides both item kinds as a block, resets them, fits the form's height and moves the
// page end. Both kinds come out unchecked either way, so showing them again does not bring back
// earlier entries.
void TfrmQopr52::ShowAuxItemControls(bool Show) {
  for (kq::TControl* c : std::initializer_list<kq::TControl*>{chk03, chk04, grpgb10, chk06, sp07, grpgb31, chk09,
                                                               sp10, ed05, ed08})
    c->SetVisible(Show);
  chk03->SetChecked(false);
  chk04->SetChecked(false);
  // The click rules are called directly, so the edits and panels are emptied and disabled without
  // relying on SetChecked to raise a click. chk04Click also sets a page end, which the last step
  // here replaces.
  chk03Click(chk03);
  chk04Click(chk04);
  // The system page needs 460 pixels once it is laid out.
  int height = Show ? 549 : 410;
  // Hiding the kinds asks for 410, which is raised to 460 once the system page is arranged; the
  // 549 for showing them is already enough.
  if (FSysPageArranged && height < 460) height = 460;
  SetHeight(height);
  // With the kinds shown, the page ends in the second group. Hidden, it ends at the paging
  // controls, by the same choice as in chkOrderClick.
  if (Show)
    SetPageEnd({chk04->Checked() ? static_cast<kq::TControl*>(sp10) : chk04, chkPrintLastPage});
  else
    SetPageEnd({chkOrder->Checked() ? static_cast<kq::TControl*>(chkOrder) : edStartPage, chkPrintLastPage});
}

// The shared rule of both item kinds, given the controls of one of them. Checking unlocks the
// group's contents; unchecking locks and empties them, so no leftover level or code reaches the
// report.
void TfrmQopr52::ItemKindClick(TBitCheckBox* Kind, TKqEdit* Level, TBitCheckBox* LastOnly, TSelectPanel* Panel) {
  if (Kind->Checked()) {
    Level->SetEnabled(true);
    // A level already entered, say 3, is kept; only a blank one becomes 1.
    if (kq::Trim(Level->Text()).empty()) Level->SetText("1");
    LastOnly->SetEnabled(true);
    Panel->SetEnabled(true);
    return;
  }
  Level->SetEnabled(false);
  Level->SetText("");
  LastOnly->SetEnabled(false);
  LastOnly->SetChecked(false);
  Panel->SetEnabled(false);
  // The panel's range edits and its list are separate stores, and both have to be emptied.
  Panel->edBegin->SetText("");
  Panel->edFinal->SetText("");
  Panel->ListBox->ClearRows();
}

// Last-level items only and a chosen level exclude each other: checking the box empties and locks
// the level, unchecking unlocks it and puts 1 into a blank edit. It does not look at the kind's
// own box, so callers must make sure that one is checked.
void TfrmQopr52::LastOnlyClick(TBitCheckBox* LastOnly, TKqEdit* Level) {
  if (LastOnly->Checked()) {
    Level->SetEnabled(false);
    Level->SetText("");
    return;
  }
  Level->SetEnabled(true);
  if (kq::Trim(Level->Text()).empty()) Level->SetText("1");
}

// The box decides whether item kinds are printed at all; each click resets both of them.
void TfrmQopr52::chk02Click(kq::TObject*) { ShowAuxItemControls(chk02->Checked()); }

void TfrmQopr52::chk03Click(kq::TObject*) { ItemKindClick(chk03, ed05, chk06, sp07); }

void TfrmQopr52::chk04Click(kq::TObject*) {
  FPageEndControls.clear();
  ItemKindClick(chk04, ed08, chk09, sp10);
  // An unchecked kind has its panel disabled, so the page then ends at chk04 itself; once checked,
  // sp10 is the last control.
  SetPageEnd({chk04->Checked() ? static_cast<kq::TControl*>(sp10) : chk04, chkPrintLastPage});
}

void TfrmQopr52::chk06Click(kq::TObject*) { LastOnlyClick(chk06, ed05); }

void TfrmQopr52::chk09Click(kq::TObject*) { LastOnlyClick(chk09, ed08); }

void TfrmQopr52::ed05KeyPress(kq::TObject*, char& Key) {
  // Serves both level edits. Unlike edStartPageKeyPress it also swallows Enter; only digits and
  // Backspace pass.
  if (Key != 8 && (Key < '0' || Key > '9')) Key = 0;
}

#endif

} // namespace kqr
