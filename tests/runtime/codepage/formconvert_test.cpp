// The converter as a component: fonts by mode, the message dialog, and a
// fixture form converted GB -> Big5 under UI modes 0, 2 and 4 with the real
// conversion library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/BtnDBCombo.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Tabs.h"
#include "platform/vcl/TypInfo.h"
#include "runtime/codepage/CodeConverter.h"
#include "tests/runtime/LangEnvironment.h"

namespace kqr {
namespace {

using kq::AnsiString;
using kqr::test::cp;

// A control with a second hint and a title font (an edit with a button,
// a grid).
class TButtonHintProbe : public kq::TCustomControl {
  KQ_CLASS(TButtonHintProbe, kq::TCustomControl)
public:
  explicit TButtonHintProbe(kq::TComponent* owner) : TCustomControl(owner) {}
  const AnsiString& ButtonHint() const { return buttonHint_; }
  void SetButtonHint(const AnsiString& v) { buttonHint_ = v; }
  // Hands out the probe's own font, which stays its property; the setter copies the values of the
  // given font and does not keep the pointer.
  kq::TFont* TitleFont() const { return titleFont_.get(); }
  void SetTitleFont(kq::TFont* v) { titleFont_->Assign(v); }

private:
  AnsiString buttonHint_;
  kq::TOwned<kq::TFont> titleFont_{kq::Create<kq::TFont>()};
};
// The converter can't know this class, so it reaches the two extra members through their published
// names. An unpublished one would stay unconverted.
KQ_IMPLEMENT_CLASS(TButtonHintProbe, [](kq::TClassBuilder<TButtonHintProbe>& c) {
  kq::PublishStandard(c, {"Caption", "Font"});
  c.Property("ButtonHint", &TButtonHintProbe::ButtonHint, &TButtonHintProbe::SetButtonHint);
  c.Property("TitleFont", &TButtonHintProbe::TitleFont, &TButtonHintProbe::SetTitleFont);
})

// The selection panel of the input controls as the converter sees it: a
// group box of that class name with its word lists, its hint word, and a
// list view among its children. The setters record what they are handed.
class TSelectPanel : public kq::TGroupBox {
  KQ_CLASS(TSelectPanel, kq::TGroupBox)
public:
  explicit TSelectPanel(kq::TComponent* owner) : TGroupBox(owner) {
    // The panel is the list view's owner, so the raw pointer needs no clean-up here, unlike the
    // three word lists, which the class holds itself.
    list_ = new kq::TListView(this);
    list_->SetParent(this);
    // The lists are filled directly and not through the setters, so calls is still empty when a
    // conversion starts.
    for (const char* h : {"用户自定输入方式", "区间选择-起始信息"}) childHints_->Add(kq::GB(h));
    for (const char* w : {"起", "起"}) beginWords_->Add(kq::GB(w));
    for (const char* w : {"止", "止"}) finalWords_->Add(kq::GB(w));
    hintWord_ = kq::GB("区间选择");
    list_->Columns()->Add()->SetCaption(kq::GB("代码"));
    list_->Items()->Add()->SetCaption(kq::GB("现金"));
  }
  kq::TStrings* ChildHints() const { return childHints_.get(); }
  // Records nothing, unlike the three setters below: the hints are expected to be converted in
  // place, and the expected call list has no entry for them.
  void SetChildHints(kq::TStrings* v) { childHints_->Assign(v); }
  kq::TStrings* BeginWords() const { return beginWords_.get(); }
  void SetBeginWords(kq::TStrings* v) {
    // The name is noted before the value is taken over, so calls holds the order in which the
    // converter hands the words back.
    calls.push_back("SetBeginWords");
    beginWords_->Assign(v);
  }
  kq::TStrings* FinalWords() const { return finalWords_.get(); }
  void SetFinalWords(kq::TStrings* v) {
    calls.push_back("SetFinalWords");
    finalWords_->Assign(v);
  }
  const AnsiString& HintWord() const { return hintWord_; }
  void SetHintWord(const AnsiString& v) {
    calls.push_back("SetHintWord");
    hintWord_ = v;
  }
  kq::TListView* List() const { return list_; }
  // Read by the test after ConvertForm, and empty if the converter set none of the three
  // properties.
  std::vector<std::string> calls;

private:
  kq::TOwned<kq::TStringList> childHints_{kq::Create<kq::TStringList>()};
  kq::TOwned<kq::TStringList> beginWords_{kq::Create<kq::TStringList>()};
  kq::TOwned<kq::TStringList> finalWords_{kq::Create<kq::TStringList>()};
  AnsiString hintWord_;
  kq::TListView* list_;
};
KQ_IMPLEMENT_CLASS(TSelectPanel, [](kq::TClassBuilder<TSelectPanel>& c) {
  kq::PublishStandard(c, {"Caption", "Font"});
  c.Property("BeginWords", &TSelectPanel::BeginWords, &TSelectPanel::SetBeginWords);
  c.Property("ChildHints", &TSelectPanel::ChildHints, &TSelectPanel::SetChildHints);
  c.Property("FinalWords", &TSelectPanel::FinalWords, &TSelectPanel::SetFinalWords);
  c.Property("HintWord", &TSelectPanel::HintWord, &TSelectPanel::SetHintWord);
})

// A descendant, as the forms hold them.
class TDateSelectPanel : public TSelectPanel {
  KQ_CLASS(TDateSelectPanel, TSelectPanel)
public:
  using TSelectPanel::TSelectPanel;
};
// Registers no properties of its own; those of TSelectPanel are inherited. The form holds this
// class, so the converter has to recognise the panel by its ancestor.
KQ_IMPLEMENT_CLASS(TDateSelectPanel)

class TfrmConvDemo : public kq::TForm {
  KQ_CLASS(TfrmConvDemo, kq::TForm)
public:
  using TForm::TForm;
  // These pointers are null until the form loader fills them from the resource, matching each by
  // the name registered below.
  TCodeConverter* KqConverter = nullptr;
  kq::TLabel* lblHair = nullptr;
  kq::TEdit* edCode = nullptr;
  kq::TComboBox* cboDrop = nullptr;
  kq::TComboBox* cboList = nullptr;
  kq::TComboBox* cboSimple = nullptr;
  kq::TComboBox* cboEmpty = nullptr;
  kq::TListBox* lstKinds = nullptr;
  kq::TMemo* memNote = nullptr;
  kq::TPanel* pnlMain = nullptr;
  kq::TMainMenu* mnuMain = nullptr;
  kq::TMenuItem* miFile = nullptr;
  kq::TPopupMenu* pmList = nullptr;
  kq::TMenuItem* miCopy = nullptr;
  TButtonHintProbe* btnFind = nullptr;
  kq::TListView* lvRows = nullptr;
  kq::TTreeView* tvCodes = nullptr;
  kq::TStatusBar* sbInfo = nullptr;
  TDateSelectPanel* spDate = nullptr;
  kq::TStringGrid* sgData = nullptr;
  kq::TStringAlignGrid* agCells = nullptr;
  kq::TTabSet* tsKinds = nullptr;
  kq::TDBNavigator* navRows = nullptr;
  kq::TKqBtnDBCombo* cboAccount = nullptr;

  void AfterConstruction() override {
    // Adds what the resource text does not hold: columns, items, tree nodes, cells and editors. It
    // relies on the components being loaded and bound, as it uses their pointers at once.
    inherited::AfterConstruction();
    // Chooses the second of the two loaded items, so that a later reset to 0 or -1 would be
    // noticed.
    cboList->SetItemIndex(1);
    for (const char* c : {"代码", "名称", "备注"}) lvRows->Columns()->Add()->SetCaption(kq::GB(c));
    // Three sub-items each: the third has no column and stays.
    for (const char* c : {"现金", "银行"}) {
      kq::TListItem* item = lvRows->Items()->Add();
      item->SetCaption(kq::GB(c));
      for (const char* sub : {"头发", "总账", "复制"}) item->SubItems()->Add(kq::GB(sub));
    }
    // The second Add names root only as a sibling, so the order becomes 0 for root, 1 for its
    // child and 2 for the second top-level node, the indexes the tests use.
    kq::TTreeNode* root = tvCodes->Items()->Add(nullptr, kq::GB("会计科目"));
    tvCodes->Items()->AddChild(root, kq::GB("现金"));
    tvCodes->Items()->Add(root, kq::GB("银行"));
    // The empty second panel checks that an empty text stays empty.
    for (const char* t : {"用户", ""}) sbInfo->Panels()->Add()->SetText(kq::GB(t));
    sgData->SetColCount(2);
    sgData->SetRowCount(2);
    sgData->SetCells(0, 0, kq::GB("现金"));
    sgData->SetCells(1, 0, kq::GB("银行"));
    // Cell (1, 1) is left unset on purpose and is expected to be empty after a conversion.
    sgData->SetCells(0, 1, kq::GB("头发"));
    agCells->SetColCount(2);
    agCells->SetRowCount(2);
    // Serves cells without a hint of their own too: cell (0, 0) answers with this text, while (1,
    // 1) gets its own below.
    agCells->SetHint(kq::GB("网格"));
    agCells->SetCells(0, 0, kq::GB("科目"));
    agCells->SetCells(1, 1, kq::GB("总账"));
    agCells->SetCellHint(1, 1, kq::GB("单元"));
    // One editor each for a cell, a column and a row. No other editors are made, so the tests can
    // check that a conversion adds none.
    agCells->CellEditor(0, 1)->Items()->Add(kq::GB("现金"));
    agCells->ColEditor(1)->Items()->Add(kq::GB("银行"));
    agCells->RowEditor(0)->Items()->Add(kq::GB("头发"));
    for (const char* t : {"日记账", "总账", "明细"}) tsKinds->Tabs()->Add(kq::GB(t));
    // The last tab is selected, so losing the selection while the list is replaced would show.
    tsKinds->SetTabIndex(2);
    for (const char* h : {"第一笔", "", "最后一笔"}) navRows->Hints()->Add(kq::GB(h));
  }
};

// The form as resource text. The combo boxes cover the cases of the conversion: the default style,
// a drop-down list, a simple box and one without items. Captions are expected as GB bytes once
// loaded.
const char* const kConvDemo = R"(
object frmConvDemo: TfrmConvDemo
  Caption = '现金日记账'
  Hint = '日记账'
  object KqConverter: TCodeConverter
    DesignType = dtClient
  end
  object lblHair: TLabel
    Caption = '头发'
    Hint = '乾坤'
  end
  object edCode: TEdit
    Hint = '代码'
    Text = '现金'
  end
  object cboDrop: TComboBox
    Items.Strings = ('现金' '银行')
  end
  object cboList: TComboBox
    Style = csDropDownList
    Items.Strings = ('现金' '银行')
  end
  object cboSimple: TComboBox
    Style = csSimple
    Items.Strings = ('现金')
  end
  object cboEmpty: TComboBox
  end
  object lstKinds: TListBox
    Items.Strings = ('日记账' '总账')
  end
  object memNote: TMemo
    Lines.Strings = ('乾坤' '头发')
  end
  object pnlMain: TPanel
    Caption = '主要'
  end
  object mnuMain: TMainMenu
    object miFile: TMenuItem
      Caption = '文件'
      Hint = '文件菜单'
    end
  end
  object pmList: TPopupMenu
    object miCopy: TMenuItem
      Caption = '复制'
    end
  end
  object btnFind: TButtonHintProbe
    ButtonHint = '查询'
  end
  object lvRows: TListView
  end
  object tvCodes: TTreeView
  end
  object sbInfo: TStatusBar
  end
  object spDate: TDateSelectPanel
    Caption = '日期'
  end
  object sgData: TStringGrid
  end
  object agCells: TStringAlignGrid
  end
  object tsKinds: TTabSet
  end
  object navRows: TDBNavigator
  end
  object cboAccount: TKqBtnDBCombo
    ButtonHint = '科目开窗'
    Items.Strings = ('现金' '银行')
  end
end
)";

// Each entry ties an object name of the resource to its member. A component added to the text
// needs a member and an entry here too, or its pointer stays null.
KQ_IMPLEMENT_CLASS(TfrmConvDemo, [](kq::TClassBuilder<TfrmConvDemo>& c) {
  c.Field("KqConverter", &TfrmConvDemo::KqConverter);
  c.Field("lblHair", &TfrmConvDemo::lblHair);
  c.Field("edCode", &TfrmConvDemo::edCode);
  c.Field("cboDrop", &TfrmConvDemo::cboDrop);
  c.Field("cboList", &TfrmConvDemo::cboList);
  c.Field("cboSimple", &TfrmConvDemo::cboSimple);
  c.Field("cboEmpty", &TfrmConvDemo::cboEmpty);
  c.Field("lstKinds", &TfrmConvDemo::lstKinds);
  c.Field("memNote", &TfrmConvDemo::memNote);
  c.Field("pnlMain", &TfrmConvDemo::pnlMain);
  c.Field("mnuMain", &TfrmConvDemo::mnuMain);
  c.Field("miFile", &TfrmConvDemo::miFile);
  c.Field("pmList", &TfrmConvDemo::pmList);
  c.Field("miCopy", &TfrmConvDemo::miCopy);
  c.Field("btnFind", &TfrmConvDemo::btnFind);
  c.Field("lvRows", &TfrmConvDemo::lvRows);
  c.Field("tvCodes", &TfrmConvDemo::tvCodes);
  c.Field("sbInfo", &TfrmConvDemo::sbInfo);
  c.Field("spDate", &TfrmConvDemo::spDate);
  c.Field("sgData", &TfrmConvDemo::sgData);
  c.Field("agCells", &TfrmConvDemo::agCells);
  c.Field("tsKinds", &TfrmConvDemo::tsKinds);
  c.Field("navRows", &TfrmConvDemo::navRows);
  c.Field("cboAccount", &TfrmConvDemo::cboAccount);
  c.Resource(kq::TFormResource::Parse(kConvDemo));
})

// The screen's fonts are the process's; each test gets them back.
class ScreenFontsKept {
public:
  ScreenFontsKept() {
    // Copies the values and not the pointers, since the font objects belong to the screen and are
    // changed in place.
    for (size_t i = 0; i < fonts().size(); ++i) saved_[i]->Assign(fonts()[i]);
  }
  ~ScreenFontsKept() {
    // Relies on fonts() giving the same order as in the constructor, because each saved font goes
    // back by its index.
    for (size_t i = 0; i < fonts().size(); ++i) fonts()[i]->Assign(saved_[i].get());
  }
  // The number of entries must match the size of saved_; a fourth font here would run past that
  // array.
  static std::vector<kq::TFont*> fonts() {
    return {kq::Screen()->IconFont(), kq::Screen()->HintFont(), kq::Screen()->MenuFont()};
  }

private:
  kq::TOwned<kq::TFont> saved_[3] = {kq::TOwned<kq::TFont>(kq::Create<kq::TFont>()),
                                     kq::TOwned<kq::TFont>(kq::Create<kq::TFont>()),
                                     kq::TOwned<kq::TFont>(kq::Create<kq::TFont>())};
};

class FormConvert : public ::testing::Test {
protected:
  // Stands first because fx refers into it. It also outlives the screen fonts' keeper, so the
  // fonts are put back while the environment still exists.
  test::LangEnvironment env;
  kq::test::PlatformFixture& fx = env.fx;
  ScreenFontsKept screenFonts;

  // The form has no owner, so the returned handle is what frees it. Its converter is created with
  // it, so the code pages must be set before this call.
  kq::TOwned<TfrmConvDemo> NewForm() { return kq::TOwned<TfrmConvDemo>(kq::Create<TfrmConvDemo>(nullptr)); }
};

// ---- fonts, types, dialog ------------------------------------------------------------------

TEST_F(FormConvert, SetFontCharsetByMode) {
  const TCodeConverter conv;
  struct Row {
    int mode;
    const char* name;
    int charset;
  };
  // Modes 0, 1 and 4 give the GB charset 134, modes 2 and 3 the Big5 charset 136. Above 4 the font
  // is left alone, up to 255, the largest value the parameter can hold.
  const Row rows[] = {{0, "SimSun", 134}, {1, "SimSun", 134}, {2, "SimSun", 136}, {3, "SimSun", 136},
                      {4, "SimSun", 134}, {5, "Arial", 0},    {7, "Arial", 0},    {255, "Arial", 0}};
  for (const Row& r : rows) {
    kq::TFont font;
    // Starts from a name and charset that no mode sets, so an untouched font can be told from a
    // changed one.
    font.SetName("Arial");
    font.SetCharset(0);
    conv.SetFontCharset(static_cast<std::uint8_t>(r.mode), &font);
    EXPECT_EQ(font.Name(), r.name) << r.mode;
    EXPECT_EQ(font.Charset(), r.charset) << r.mode;
  }
  // A null font is accepted and ignored.
  EXPECT_NO_THROW(conv.SetFontCharset(2, nullptr));
}

TEST_F(FormConvert, IsPropOfType) {
  auto form = NewForm();
  struct Row {
    const kq::TObject* object;
    const char* prop;
    const char* type;
    bool expected;
  };
  // Property and type names are compared without regard to case, but the type must be the declared
  // one: a caption is a TCaption, not a String. The type also separates the two Style properties,
  // which share a name. An unknown or empty name and a null object give false.
  const Row rows[] = {
      {form->lblHair, "Font", "TFont", true},          {form->lblHair, "font", "tfont", true},
      {form->cboDrop, "Items", "TStrings", true},      {form->cboDrop, "Style", "TComboBoxStyle", true},
      {form->lstKinds, "Style", "TListBoxStyle", true}, {form->lstKinds, "Style", "TComboBoxStyle", false},
      {form->btnFind, "TitleFont", "TFont", true},     {form->lblHair, "TitleFont", "TFont", false},
      {form->lblHair, "Caption", "TCaption", true},    {form->lblHair, "Caption", "String", false},
      {form->lblHair, "", "TFont", false},             {nullptr, "Font", "TFont", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsPropOfType(r.object, r.prop, r.type), r.expected) << r.prop << " " << r.type;
}

TEST_F(FormConvert, TheConverterIsAComponentOfItsForm) {
  auto form = NewForm();
  ASSERT_NE(form->KqConverter, nullptr);
  EXPECT_EQ(form->KqConverter->Owner(), form.get());
  EXPECT_EQ(form->KqConverter->ClassName(), "TCodeConverter");
  // Reads and writes the property through its text, as a form resource does, and then checks the
  // value behind it.
  EXPECT_EQ(kq::GetPropText(form->KqConverter, kq::GetPropInfo(form->KqConverter, "DesignType")), "dtClient");
  kq::SetPropText(form->KqConverter, kq::GetPropInfo(form->KqConverter, "DesignType"), "dtServer");
  EXPECT_EQ(form->KqConverter->DesignType(), dtServer);
}

// Records the dialog the converter shows and answers it.
class DialogScript : public kq::TModalDriver {
public:
  std::string text, caption, fontName;
  // Stays -1 if no dialog is shown, since a real charset replaces it.
  int charset = -1;
  bool ActModal(kq::TCustomForm* form) override {
    auto* dlg = dynamic_cast<kq::TMessageForm*>(form);
    // Other modal forms are declined, so they are neither recorded nor answered.
    if (!dlg) return false;
    // Everything is copied while the dialog exists; after the modal call returns it can no longer
    // be asked.
    text = dlg->Message();
    caption = dlg->Caption();
    fontName = dlg->Font()->Name();
    charset = dlg->Font()->Charset();
    // Gives the dialog its result, which comes back to the caller as the answer of ShowMessageDlg.
    dlg->SetModalResult(kq::mrNo);
    return true;
  }
  bool ActPopup(kq::TPopupMenu*, int, int) override { return false; }
};

TEST_F(FormConvert, ShowMessageDlg) {
  struct Row {
    unsigned system;
    const char* ui;
    const char* suffix;
    int charset;
  };
  // Six spaces follow the text on a 936 system or under a 936 interface, and none in the other two
  // rows. The charset depends on the interface page alone: 950 gives 136, the others 134, even the
  // unrelated page 437.
  const Row rows[] = {{936, "936", "      ", 134}, {936, "950", "      ", 136}, {950, "936", "      ", 134},
                      {950, "950", "", 136}, {950, "437", "", 134}};
  for (const Row& r : rows) {
    env.setCodePages(r.system, r.ui, "936");
    auto form = NewForm();
    // Minimised beforehand to show that the converter brings its form back to normal for the
    // dialog.
    form->SetWindowState(kq::wsMinimized);
    DialogScript script;
    // Must be installed before the dialog opens, as it stands in for the user. It is renewed for
    // each row, together with the record.
    kq::TScopedModalDriver driver(&script);
    const int answer = form->KqConverter->ShowMessageDlg("Msg", kq::mtConfirmation, {kq::mbYes, kq::mbNo});
    EXPECT_EQ(answer, kq::mrNo);
    EXPECT_EQ(script.text, std::string("Msg") + r.suffix) << r.system << " " << r.ui;
    // The dialog takes the caption of the converter's form.
    EXPECT_EQ(script.caption, form->Caption());
    EXPECT_EQ(script.fontName, "SimSun");
    EXPECT_EQ(script.charset, r.charset) << r.ui;
    EXPECT_EQ(form->WindowState(), kq::wsNormal);
  }
  // An empty text shows nothing.
  DialogScript script;
  kq::TScopedModalDriver driver(&script);
  // mrNone and the untouched charset together show that the driver was never asked.
  EXPECT_EQ(NewForm()->KqConverter->ShowMessageDlg("", kq::mtError, {kq::mbOK}), kq::mrNone);
  EXPECT_EQ(script.charset, -1);
}

// ---- the fixture form under modes 0, 2 and 4 ---------------------------------------------

struct FontState {
  std::string name;
  int charset;
};

// Takes a copy by value: the font object is changed in place, so a kept pointer would compare the
// font with itself.
FontState StateOf(const kq::TFont* f) { return {f->Name(), f->Charset()}; }

TEST_F(FormConvert, ModeZeroChangesNothing) {
  for (const char* db : {"936", "950"}) {
    SCOPED_TRACE(db);
    // A GB interface over a Big5 database has a translator for the values
    // it sends, and still leaves the form alone.
    env.setCodePages(936, "936", db);
    auto form = NewForm();
    ASSERT_EQ(form->KqConverter->UIConvertMode(), 0);
    // The UI mode is 0 in both rounds, so the translator is there for the database page alone.
    EXPECT_EQ(form->KqConverter->Translator() != nullptr, std::string(db) == "950");
    const FontState label = StateOf(form->lblHair->Font());
    const FontState screen = StateOf(kq::Screen()->HintFont());
    // Read before the conversion, because the count belongs to the application and may have been
    // raised by earlier forms.
    const int hintWindow = kq::Application()->HintWindowGeneration();
    form->KqConverter->ConvertForm(form.get(), true);
    EXPECT_EQ(form->Caption(), kq::GB("现金日记账"));
    EXPECT_EQ(form->lblHair->Caption(), kq::GB("头发"));
    EXPECT_EQ(form->lblHair->Font()->Name(), label.name);
    EXPECT_EQ(form->lblHair->Font()->Charset(), label.charset);
    EXPECT_EQ(kq::Screen()->HintFont()->Name(), screen.name);
    EXPECT_EQ(kq::Application()->HintWindowGeneration(), hintWindow);
    EXPECT_EQ(form->cboDrop->Style(), kq::csDropDown);
    EXPECT_EQ(form->lstKinds->Style(), kq::lbStandard);
    EXPECT_FALSE(form->mnuMain->OwnerDraw());
    EXPECT_EQ(form->memNote->Lines()->Get(1), kq::GB("头发"));
  }
  // The values still go to the Big5 database converted.
  env.setCodePages(936, "936", "950");
  // The form is created anew after the pages are set, so that its converter works with DB mode 1.
  auto form = NewForm();
  EXPECT_EQ(form->KqConverter->ConvertUIToDB(Variant(kq::GB("现金日记账"))).AsAnsiString(),
            "\xB2\x7B\xAA\xF7\xA4\xE9\xB0\x4F\xBD\xE3");
}

// One combination of pages with the mode and charset it must lead to. The charset follows the
// interface page: 136 for 950 and 134 for 936.
struct ModeCase {
  unsigned system;
  const char* ui;
  int mode;
  int charset;
};

TEST_F(FormConvert, ModesTwoAndFour) {
  for (const ModeCase& m : {ModeCase{936, "950", 2, 136}, ModeCase{950, "950", 2, 136}, ModeCase{950, "936", 4, 134}}) {
    SCOPED_TRACE(std::to_string(m.system) + " " + m.ui);
    env.setCodePages(m.system, m.ui, "936");
    auto form = NewForm();
    TCodeConverter& conv = *form->KqConverter;
    ASSERT_EQ(conv.UIConvertMode(), m.mode);
    // Both modes set fonts and owner drawing, but only mode 2 changes texts. Under mode 4 the
    // expected texts are therefore the GB originals, and the expected charset is 134.
    const bool big5 = m.mode == 2;
    // A built-in text as the form shows it after the conversion.
    auto shown = [&](const char* gb, const char* big5Text) { return big5 ? cp(950, big5Text) : kq::GB(gb); };
    const int hintWindow = kq::Application()->HintWindowGeneration();
    // Kept for the comparison after the conversion: the hint window is renewed twice, yet ShowHint
    // must end as it was.
    const bool showHint = kq::Application()->ShowHint();

    conv.ConvertForm(form.get(), true);

    // The form's own caption only on a Big5 system; its hint by the mode.
    EXPECT_EQ(form->Caption(), m.system == 950 ? cp(950, "現金日記賬") : kq::GB("现金日记账"));
    EXPECT_EQ(form->Hint(), shown("日记账", "日記賬"));
    EXPECT_EQ(form->lblHair->Caption(), shown("头发", "頭髮"));
    EXPECT_EQ(form->lblHair->Hint(), shown("乾坤", "乾坤"));
    EXPECT_EQ(form->edCode->Hint(), shown("代码", "代碼"));
    EXPECT_EQ(form->edCode->Text(), kq::GB("现金"));  // an edit's text never
    EXPECT_EQ(form->pnlMain->Caption(), shown("主要", "主要"));
    EXPECT_EQ(form->miFile->Caption(), shown("文件", "文件"));
    EXPECT_EQ(form->miFile->Hint(), shown("文件菜单", "文件菜單"));
    EXPECT_EQ(form->miCopy->Caption(), shown("复制", "複製"));
    EXPECT_EQ(form->btnFind->ButtonHint(), shown("查询", "查詢"));
    // The count is asserted first, so a lost item stops the test before Get is asked for an index
    // that is not there.
    ASSERT_EQ(form->lstKinds->Items()->Count(), 2);
    EXPECT_EQ(form->lstKinds->Items()->Get(0), shown("日记账", "日記賬"));
    EXPECT_EQ(form->lstKinds->Items()->Get(1), shown("总账", "總賬"));
    ASSERT_EQ(form->memNote->Lines()->Count(), 2);
    EXPECT_EQ(form->memNote->Lines()->Get(0), shown("乾坤", "乾坤"));
    EXPECT_EQ(form->memNote->Lines()->Get(1), shown("头发", "頭髮"));
    EXPECT_EQ(form->cboList->Items()->Get(0), shown("现金", "現金"));
    // Three column captions, two item captions and four sub-items.
    EXPECT_EQ(form->lvRows->Columns()->Items(0)->Caption(), shown("代码", "代碼"));
    EXPECT_EQ(form->lvRows->Columns()->Items(2)->Caption(), shown("备注", "備註"));
    for (int k = 0; k < 2; ++k) {
      kq::TListItem* item = form->lvRows->Items()->Item(k);
      EXPECT_EQ(item->Caption(), k == 0 ? shown("现金", "現金") : shown("银行", "銀行"));
      EXPECT_EQ(item->SubItems()->Get(0), shown("头发", "頭髮"));
      EXPECT_EQ(item->SubItems()->Get(1), shown("总账", "總賬"));
      // Three columns cover the caption and two sub-items. The third sub-item has no column, so it
      // keeps its GB text in mode 2 as well.
      EXPECT_EQ(item->SubItems()->Get(2), kq::GB("复制"));
    }
    EXPECT_EQ(form->tvCodes->Items()->Item(0)->Text(), shown("会计科目", "會計科目"));
    EXPECT_EQ(form->tvCodes->Items()->Item(1)->Text(), shown("现金", "現金"));
    EXPECT_EQ(form->tvCodes->Items()->Item(2)->Text(), shown("银行", "銀行"));
    EXPECT_EQ(form->sbInfo->Panels()->Items(0)->Text(), shown("用户", "用戶"));
    EXPECT_EQ(form->sbInfo->Panels()->Items(1)->Text(), "");
    // The selection panel: hints in place, the word lists and the hint word
    // through their setters, then its list view.
    TSelectPanel* sp = form->spDate;
    EXPECT_EQ(sp->Caption(), shown("日期", "日期"));
    EXPECT_EQ(sp->ChildHints()->Get(0), shown("用户自定输入方式", "用戶自定輸入方式"));
    EXPECT_EQ(sp->ChildHints()->Get(1), shown("区间选择-起始信息", "區間選擇-起始信息"));
    EXPECT_EQ(sp->BeginWords()->Get(1), shown("起", "起"));
    EXPECT_EQ(sp->FinalWords()->Get(0), shown("止", "止"));
    EXPECT_EQ(sp->HintWord(), shown("区间选择", "區間選擇"));
    const std::vector<std::string> setters = {"SetBeginWords", "SetFinalWords", "SetHintWord"};
    // In mode 2 each setter is called exactly once and in this order; a second call would convert
    // the words twice. In mode 4 none is called.
    EXPECT_EQ(sp->calls, big5 ? setters : std::vector<std::string>());
    EXPECT_EQ(sp->List()->Columns()->Items(0)->Caption(), shown("代码", "代碼"));
    EXPECT_EQ(sp->List()->Items()->Item(0)->Caption(), shown("现金", "現金"));
    EXPECT_EQ(sp->Font()->Charset(), m.charset);

    // The tab set's list as one text, its tab kept.
    ASSERT_EQ(form->tsKinds->Tabs()->Count(), 3);
    EXPECT_EQ(form->tsKinds->Tabs()->Get(0), shown("日记账", "日記賬"));
    EXPECT_EQ(form->tsKinds->Tabs()->Get(2), shown("明细", "明細"));
    // Replacing the list as a whole must not lose the tab chosen when the form was built.
    EXPECT_EQ(form->tsKinds->TabIndex(), 2);

    // The navigator's hints; the data-aware combo box's list, style and
    // button hint, but no forced selection (it is no TComboBox).
    EXPECT_EQ(form->navRows->Hints()->Get(0), shown("第一笔", "第一筆"));
    EXPECT_EQ(form->navRows->Hints()->Get(1), "");
    EXPECT_EQ(form->navRows->Hints()->Get(2), shown("最后一笔", "最後一筆"));
    EXPECT_EQ(form->cboAccount->ButtonHint(), shown("科目开窗", "科目開窗"));
    EXPECT_EQ(form->cboAccount->Items()->Get(1), shown("银行", "銀行"));
    EXPECT_EQ(form->cboAccount->Style(), kq::csOwnerDrawVariable);
    EXPECT_EQ(form->cboAccount->ItemIndex(), -1);

    // Grids: every cell by column, then row.
    EXPECT_EQ(form->sgData->Cells(0, 0), shown("现金", "現金"));
    EXPECT_EQ(form->sgData->Cells(1, 0), shown("银行", "銀行"));
    EXPECT_EQ(form->sgData->Cells(0, 1), shown("头发", "頭髮"));
    EXPECT_EQ(form->sgData->Cells(1, 1), "");
    // The align grid: cells, hints (the grid's own one converted once),
    // fonts of every cell, column and row, and the editors' lists.
    kq::TStringAlignGrid* ag = form->agCells;
    EXPECT_EQ(ag->Hint(), shown("网格", "網格"));
    EXPECT_EQ(ag->Cells(0, 0), shown("科目", "科目"));
    EXPECT_EQ(ag->Cells(1, 1), shown("总账", "總賬"));
    EXPECT_EQ(ag->CellHint(1, 1), shown("单元", "單元"));
    EXPECT_EQ(ag->CellHint(0, 0), shown("网格", "網格"));
    // In mode 2 the cell receives a hint of its own, made from the grid's hint. In mode 4 it has
    // none and still answers with the grid's.
    EXPECT_EQ(ag->HasCellHint(0, 0), big5);
    EXPECT_EQ(ag->FindCellEditor(0, 1)->Items()->Get(0), shown("现金", "現金"));
    EXPECT_EQ(ag->FindColEditor(1)->Items()->Get(0), shown("银行", "銀行"));
    EXPECT_EQ(ag->FindRowEditor(0)->Items()->Get(0), shown("头发", "頭髮"));
    // The lookup returns null where no editor was made, which shows that the conversion visits
    // existing editors without creating new ones.
    EXPECT_EQ(ag->FindCellEditor(1, 0), nullptr);
    for (int c = 0; c < 2; ++c)
      for (int r = 0; r < 2; ++r) EXPECT_EQ(ag->HasCellFont(c, r), big5) << c << "," << r;
    // Only mode 2 gives the cells, columns and rows fonts of their own, so there is nothing to
    // compare in mode 4.
    if (big5) {
      for (kq::TFont* f : {ag->CellFont(1, 0), ag->ColFont(0), ag->FixedColFont(1), ag->RowFont(1), ag->FixedRowFont(0)}) {
        EXPECT_EQ(f->Name(), "SimSun");
        EXPECT_EQ(f->Charset(), 136);
      }
    }

    // Fonts and title fonts of the components, and the screen's.
    for (kq::TFont* f : {form->lblHair->Font(), form->cboDrop->Font(), form->memNote->Font(), form->btnFind->Font(),
                         form->btnFind->TitleFont(), kq::Screen()->IconFont(), kq::Screen()->HintFont(),
                         kq::Screen()->MenuFont()}) {
      EXPECT_EQ(f->Name(), "SimSun");
      EXPECT_EQ(f->Charset(), m.charset);
    }
    // Counted from the value read before the conversion, not from zero.
    EXPECT_EQ(kq::Application()->HintWindowGeneration(), hintWindow + 2);
    EXPECT_EQ(kq::Application()->ShowHint(), showHint);

    // Owner-drawn lists and menus; combo boxes get a selection only when
    // their texts were converted.
    EXPECT_EQ(form->cboDrop->Style(), big5 ? kq::csOwnerDrawFixed : kq::csOwnerDrawVariable);
    // In mode 2 the full pass ends with the fixed style and selects the first item. In mode 4 it
    // stops at the variable style and leaves the box without a selection.
    EXPECT_EQ(form->cboDrop->ItemIndex(), big5 ? 0 : -1);
    EXPECT_EQ(form->cboList->Style(), kq::csOwnerDrawFixed);
    // The selection made while the form was built is kept; only a box without one is moved to its
    // first item.
    EXPECT_EQ(form->cboList->ItemIndex(), 1);
    // A simple box keeps its style in both modes, though mode 2 still selects its item.
    EXPECT_EQ(form->cboSimple->Style(), kq::csSimple);
    EXPECT_EQ(form->cboSimple->ItemIndex(), big5 ? 0 : -1);
    EXPECT_EQ(form->cboEmpty->Style(), big5 ? kq::csOwnerDrawFixed : kq::csOwnerDrawVariable);
    // There is no item to select, so the index stays -1 although the style changes as for a filled
    // box.
    EXPECT_EQ(form->cboEmpty->ItemIndex(), -1);
    EXPECT_EQ(form->lstKinds->Style(), kq::lbOwnerDrawFixed);
    EXPECT_TRUE(form->mnuMain->OwnerDraw());
    EXPECT_TRUE(form->pmList->OwnerDraw());
  }
}

TEST_F(FormConvert, WithoutDataTreesAndGridsKeepTheirTexts) {
  env.setCodePages(936, "950", "936");
  auto form = NewForm();
  // The second argument decides about data: with false the tree and both grids are passed over,
  // including the cell fonts, while list view columns and captions are still converted.
  form->KqConverter->ConvertForm(form.get(), false);
  EXPECT_EQ(form->tvCodes->Items()->Item(0)->Text(), kq::GB("会计科目"));
  EXPECT_EQ(form->sgData->Cells(0, 0), kq::GB("现金"));
  EXPECT_EQ(form->agCells->Cells(0, 0), kq::GB("科目"));
  EXPECT_FALSE(form->agCells->HasCellFont(0, 0));
  EXPECT_EQ(form->lvRows->Columns()->Items(0)->Caption(), cp(950, "代碼"));
  EXPECT_EQ(form->lblHair->Caption(), cp(950, "頭髮"));
}

TEST_F(FormConvert, ConvertingTwiceConvertsTwice) {
  // A second pass reads Big5 bytes as GB: the base form converts once.
  env.setCodePages(936, "950", "936");
  auto form = NewForm();
  form->KqConverter->ConvertForm(form.get(), true);
  // A copy, because the second pass changes the label's caption.
  const std::string once = form->lblHair->Caption();
  EXPECT_EQ(once, cp(950, "頭髮"));
  form->KqConverter->ConvertForm(form.get(), true);
  // Only the difference is checked, since the garbled text itself is of no interest.
  EXPECT_NE(form->lblHair->Caption(), once);
}

TEST_F(FormConvert, ComboBoxesKeepTheirSelectionThroughItemsAndStyle) {
  env.setCodePages(936, "950", "936");
  auto form = NewForm();
  TCodeConverter& conv = *form->KqConverter;
  // The second item, so that both a lost selection and a fallback to the first would fail the
  // checks.
  form->cboDrop->SetItemIndex(1);
  // Called alone, this step changes the texts and keeps the selection; choosing a first item
  // belongs to the full form pass.
  conv.ConvertItems(form->cboDrop, 2);
  EXPECT_EQ(form->cboDrop->ItemIndex(), 1);
  EXPECT_EQ(form->cboDrop->Items()->Get(1), cp(950, "銀行"));
  conv.ConvertStyle(form->cboDrop, 2);
  // On its own the style step gives the variable style. The fixed one seen after ConvertForm in
  // mode 2 comes from the full pass.
  EXPECT_EQ(form->cboDrop->Style(), kq::csOwnerDrawVariable);
  EXPECT_EQ(form->cboDrop->ItemIndex(), 1);
  // Mode 0 leaves the style.
  conv.ConvertStyle(form->cboList, 0);
  EXPECT_EQ(form->cboList->Style(), kq::csDropDownList);
  // Components without the properties are skipped.
  for (kq::TComponent* c : {static_cast<kq::TComponent*>(form->mnuMain), static_cast<kq::TComponent*>(form->KqConverter)}) {
    EXPECT_NO_THROW(conv.ConvertFont(c, 2));
    EXPECT_NO_THROW(conv.ConvertItems(c, 2));
    EXPECT_NO_THROW(conv.ConvertLines(c, 2));
    EXPECT_NO_THROW(conv.ConvertPanels(c, 2));
    EXPECT_NO_THROW(conv.ConvertStyle(c, 2));
    EXPECT_NO_THROW(conv.ConvertCaption(c, 2));
  }
}

} // namespace
} // namespace kqr
