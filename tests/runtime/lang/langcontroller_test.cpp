// The language controller: package folders and names, a fixture form
// translated by property path in three languages, messages by (class, key),
// broken packages, and the controller's own state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/vcl/BtnDBCombo.h"
#include "platform/vcl/Collection.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/lang/LanguageController.h"
#include "tests/runtime/LangEnvironment.h"

namespace kqr {
namespace {

using kq::AnsiString;
using kqr::test::cp;

// A grid-like component whose columns are a collection of items with a
// title object: "Columns.Items_1.Title.Caption".
class TTitleProbe : public kq::TPersistent {
  KQ_CLASS(TTitleProbe, kq::TPersistent)
public:
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }

private:
  AnsiString caption_;
};
// Registering the property by name is what lets a text path such as "Title.Caption" end here; the
// C++ accessors alone would not be found.
KQ_IMPLEMENT_CLASS(TTitleProbe, [](kq::TClassBuilder<TTitleProbe>& c) {
  c.Property("Caption", &TTitleProbe::Caption, &TTitleProbe::SetCaption);
})

class TColumnProbe : public kq::TCollectionItem {
  KQ_CLASS(TColumnProbe, kq::TCollectionItem)
public:
  explicit TColumnProbe(kq::TCollection* c) : TCollectionItem(c) {}
  TTitleProbe* Title() const { return title_.get(); }

private:
  // Created together with the column and owned by it, so Title() is valid for the column's whole
  // life.
  kq::TOwned<TTitleProbe> title_{kq::Create<TTitleProbe>()};
};
KQ_IMPLEMENT_CLASS(TColumnProbe, [](kq::TClassBuilder<TColumnProbe>& c) {
  // No setter: a path can pass through the title object to its Caption, but cannot replace the
  // object itself.
  c.Property("Title", &TColumnProbe::Title, nullptr);
})

class TColumnsProbe : public kq::TComponent {
  KQ_CLASS(TColumnsProbe, kq::TComponent)
public:
  explicit TColumnsProbe(kq::TComponent* owner) : TComponent(owner) {
    // Three items exist before any package is read, so indexes 0 to 2 are valid, and "Items_3" is
    // the first one past the end.
    for (int i = 0; i < 3; ++i) columns_->Add();
  }
  kq::TCollection* Columns() const { return columns_.get(); }
  // The cast holds because the collection's factory below creates nothing but TColumnProbe items.
  // An index outside 0 to 2 is the caller's mistake.
  TTitleProbe* Title(int i) const { return static_cast<TColumnProbe*>(columns_->Items(i))->Title(); }

private:
  // The collection calls this factory for each Add(). It is a member with an initializer, so it
  // already exists when the constructor's body adds the columns.
  kq::TOwned<kq::TCollection> columns_{
      new kq::TCollection([](kq::TCollection* c) { return new TColumnProbe(c); }, this)};
};
KQ_IMPLEMENT_CLASS(TColumnsProbe, [](kq::TClassBuilder<TColumnsProbe>& c) {
  c.Property("Columns", &TColumnsProbe::Columns, nullptr);
})

class TfrmLangDemo : public kq::TForm {
  KQ_CLASS(TfrmLangDemo, kq::TForm)
public:
  using TForm::TForm;
  // These pointers are filled when the form's resource is loaded, matched by the names registered
  // below. They are null until then.
  TKqLangController* LangController = nullptr;
  kq::TGroupBox* gbMain = nullptr;
  kq::TLabel* lblName = nullptr;
  kq::TComboBox* cboKind = nullptr;
  kq::TKqBtnDBCombo* cboBtn = nullptr;
  kq::TMemo* memNote = nullptr;
  TColumnsProbe* gdCols = nullptr;
  kq::TListView* lvList = nullptr;
  kq::TTreeView* tvTree = nullptr;
  kq::TLabel* lblInner = nullptr;  // owned by gbMain

  // Runs after the resource has filled the fields, which it relies on when it uses gbMain, cboKind
  // and the others. It adds what the resource text does not give: a label with another owner, the
  // selections, the list columns and rows, and the tree nodes.
  void AfterConstruction() override {
    inherited::AfterConstruction();
    // The owner is the panel and not the form, so a walk over the form's own components alone
    // would miss this label.
    lblInner = new kq::TLabel(gbMain);
    lblInner->SetName("lblInner");
    lblInner->SetCaption(kq::GB("内部标签"));
    // Both combo boxes start on item 1, so a lost or reset selection would show up after
    // translating.
    cboKind->SetItemIndex(1);
    cboBtn->SetItemIndex(1);
    for (const char* c : {"代码内置", "名称内置", "备注内置"}) lvList->Columns()->Add()->SetCaption(kq::GB(c));
    for (const char* c : {"第一笔内置", "第二笔内置"}) lvList->Items()->Add()->SetCaption(kq::GB(c));
    // The absolute order is root 0, its child 1, and then 2 for the last node, which is added
    // beside the root and not beneath it. The tree indexes in the packages count this way.
    kq::TTreeNode* root = tvTree->Items()->Add(nullptr, kq::GB("根内置"));
    tvTree->Items()->AddChild(root, kq::GB("枝内置"));
    tvTree->Items()->Add(root, kq::GB("叶内置"));
  }

  // The base form's order: the package by name, opened when its file is
  // there, then the walk.
  void Translate(const AnsiString& package) {
    LangController->SetLangPackageName(package);
    // With no file the controller stays inactive, and GetReader on the next line then raises
    // LanguageControllerError. A test that calls this has to have the package in place.
    if (kq::FileExists(LangController->FileName())) LangController->SetActive(true);
    LangController->GetReader()->LoadComponent(this);
  }
};

// The captions and hints contain 内置 ("built in"), which tells them apart from the texts of the
// packages, so a text that was left alone is visible at once.
const char* const kLangDemo = R"(
object frmLangDemo: TfrmLangDemo
  Caption = '语言样例内置'
  Hint = '内置提示'
  object LangController: TKqLangController
  end
  object gbMain: TGroupBox
    Caption = '主要内置'
    Hint = '主要提示内置'
    object lblName: TLabel
      Caption = '名称内置'
    end
  end
  object cboKind: TComboBox
    Items.Strings = ('甲' '乙')
  end
  object cboBtn: TKqBtnDBCombo
    Items.Strings = ('丙' '丁' '戊')
  end
  object memNote: TMemo
  end
  object gdCols: TColumnsProbe
  end
  object lvList: TListView
  end
  object tvTree: TTreeView
  end
end
)";

// The registered names have to match the object names in the resource. lblInner is left out
// because AfterConstruction creates it in code.
KQ_IMPLEMENT_CLASS(TfrmLangDemo, [](kq::TClassBuilder<TfrmLangDemo>& c) {
  c.Field("LangController", &TfrmLangDemo::LangController);
  c.Field("gbMain", &TfrmLangDemo::gbMain);
  c.Field("lblName", &TfrmLangDemo::lblName);
  c.Field("cboKind", &TfrmLangDemo::cboKind);
  c.Field("cboBtn", &TfrmLangDemo::cboBtn);
  c.Field("memNote", &TfrmLangDemo::memNote);
  c.Field("gdCols", &TfrmLangDemo::gdCols);
  c.Field("lvList", &TfrmLangDemo::lvList);
  c.Field("tvTree", &TfrmLangDemo::tvTree);
  c.Resource(kq::TFormResource::Parse(kLangDemo));
})

class LangController : public ::testing::Test {
protected:
  // Declared before fx, which refers to a member of it: members are initialized in the order they
  // are declared, so swapping the two would bind the reference too early.
  test::LangEnvironment env;
  kq::test::PlatformFixture& fx = env.fx;

  // The form has no owner component, so the returned TOwned is what frees it.
  kq::TOwned<TfrmLangDemo> NewForm() { return kq::TOwned<TfrmLangDemo>(kq::Create<TfrmLangDemo>(nullptr)); }
  std::string clientText() const { return fx.clientDir().string(); }
  std::string serverText() const { return fx.serverDir().string(); }
};

// ---- folders and file names -----------------------------------------------------

TEST_F(LangController, LanguageCodes) {
  struct Row {
    const char* codePage;
    const char* code;
  };
  // The code page is compared as exact text, without trimming: " 936" has no language code
  // although "936" has one.
  for (const Row& r : {Row{"936", "CHS"}, Row{"950", "CHT"}, Row{"437", "ENG"}, Row{"1252", ""}, Row{"", ""},
                       Row{" 936", ""}})
    EXPECT_EQ(CodePageToLangCode(r.codePage), r.code) << r.codePage;
}

TEST_F(LangController, FolderAndPackageFileByUICodePage) {
  // Only the server loses its folder, so for 437 the two sides differ: the client's folder is
  // given, while the server's is empty because a folder that does not exist is not returned.
  std::filesystem::remove_all(fx.serverDir() / "MultiLanguage" / "ENG");
  struct Row {
    const char* ui;
    std::string clientDir;
    std::string serverDir;
  };
  const Row rows[] = {
      {"936", clientText() + "\\MultiLanguage\\CHS\\", serverText() + "\\MultiLanguage\\CHS\\"},
      {"950", clientText() + "\\MultiLanguage\\CHT\\", serverText() + "\\MultiLanguage\\CHT\\"},
      // The server has no ENG folder: no folder at all.
      {"437", clientText() + "\\MultiLanguage\\ENG\\", ""},
      // No language code: the bare package name.
      {"1252", "", ""},
  };
  for (const Row& r : rows) {
    // The system code page stays 936 in each row, which shows that the folder follows the UI code
    // page alone.
    env.setCodePages(936, r.ui, "936");
    EXPECT_EQ(GetClientLangDir(), r.clientDir) << r.ui;
    EXPECT_EQ(GetServerLangDir(), r.serverDir) << r.ui;
    EXPECT_EQ(GetLangDir(false), r.clientDir) << r.ui;
    EXPECT_EQ(GetLangDir(true), r.serverDir) << r.ui;

    auto form = NewForm();
    TKqLangController& lc = *form->LangController;
    EXPECT_EQ(lc.DesignType(), dtClient);
    lc.SetLangPackageName("TfrmLangDemo");
    EXPECT_EQ(lc.FileName(), r.clientDir + "TfrmLangDemo.Lng") << r.ui;
    // The design type is switched before the next name is given, so that name is joined to the
    // server's folder. For 437 the folder is empty and the file name is the bare
    // "TfrmLangBase.Lng".
    lc.SetDesignType(dtServer);
    lc.SetLangPackageName("TfrmLangBase");
    EXPECT_EQ(lc.FileName(), r.serverDir + "TfrmLangBase.Lng") << r.ui;
  }
}

TEST_F(LangController, WithoutAFolderThePackageComesFromTheCurrentFolder) {
  // Kept as the platform does it: a bare name is opened in the process's
  // current folder.
  env.setCodePages(936, "1252", "936");
  // The fixture's own current folder is set, not the one of the test process, so nothing outside
  // the fixture's root is touched.
  fx.settings().currentDir = (fx.root() / "cwd").string();
  fx.writeFile("cwd/TfrmLangDemo.Lng", "<TfrmLangDemo Caption=\"from the current folder\"/>");
  auto form = NewForm();
  form->Translate("TfrmLangDemo");
  EXPECT_EQ(form->LangController->FileName(), "TfrmLangDemo.Lng");
  EXPECT_EQ(form->Caption(), "from the current folder");
}

// ---- a fixture form in three languages ------------------------------------------------

struct Expected {
  // ui selects the package folder, while acp is the system page whose bytes the texts must have
  // after loading. The members after these two are the expected texts, in UTF-8 as in this source.
  const char* ui;
  unsigned acp;
  const char* form;
  const char* formHint;
  const char* main;
  const char* name;
  const char* font;
  const char* inner;
  std::vector<const char*> kinds;
  const char* l0;
  const char* l1;
  const char* amount;
  const char* c0;
  const char* c2;
  const char* r0;
  const char* r1;
  const char* n0;
  const char* n2;
};

TEST_F(LangController, TranslatesTheFixtureFormByPropertyPath) {
  // The third row pairs English packages with system page 936, which shows that the package's
  // language and the system's code page need not agree.
  const Expected rows[] = {
      {"936", 936, "语言样例", "样例窗体", "主要", "名称", "SimSun", "内部",
       {"现金", "银行", "", "", "", "张堃"}, "第一行", "第二行", "金额", "代码", "备注", "第一笔", "第二笔", "根", "叶"},
      {"950", 950, "語言樣例", "樣例窗體", "主要", "名稱", "MingLiU", "內部",
       {"現金", "銀行", "", "", "", "日記賬"}, "第一行", "第二行", "金額", "代碼", "備註", "第一筆", "第二筆", "根", "葉"},
      {"437", 936, "Language demo", "Demo form", "Main", "Name", "Arial", "Inner",
       {"Cash", "Bank", "", "", "", "Journal"}, "Line one", "Line two", "Amount", "Code", "Remark", "Row one", "Row two",
       "Root", "Leaf"},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.ui);
    env.setCodePages(e.acp, e.ui, "936");
    // A new form for each language: translating overwrites the built-in texts, so a reused form
    // could pass with texts left from the row before.
    auto form = NewForm();
    form->Translate("TfrmLangDemo");
    // The document element sets the form; the panel's element the panel.
    EXPECT_EQ(form->Caption(), cp(e.acp, e.form));
    EXPECT_EQ(form->Hint(), cp(e.acp, e.formHint));
    EXPECT_EQ(form->gbMain->Caption(), cp(e.acp, e.main));
    // Only the first of two elements named lblName counts.
    EXPECT_EQ(form->lblName->Caption(), cp(e.acp, e.name));
    EXPECT_EQ(form->lblName->Font()->Name(), e.font);
    // A set and an enumeration with blanks around them.
    EXPECT_EQ(form->lblName->Font()->Style(), kq::TFontStyles{kq::fsBold});
    EXPECT_EQ(form->lblName->Alignment(), kq::taCenter);
    // A component owned by another one is reached through its owner.
    EXPECT_EQ(form->lblInner->Caption(), cp(e.acp, e.inner));
    // Items_5 on a two-item list: three empty lines between, the selection
    // kept.
    ASSERT_EQ(form->cboKind->Items()->Count(), 6);
    // The expected list has blanks at 2, 3 and 4: the list held items 0 and 1, and setting index 5
    // had to fill the gap before it.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(form->cboKind->Items()->Get(i), cp(e.acp, e.kinds[static_cast<size_t>(i)]));
    EXPECT_EQ(form->cboKind->ItemIndex(), 1);
    // A colour by identifier and by number; an unknown property in between
    // stops nothing.
    EXPECT_EQ(form->memNote->Color(), kq::clRed);
    EXPECT_EQ(form->memNote->Font()->Color(), 255);
    ASSERT_EQ(form->memNote->Lines()->Count(), 2);
    EXPECT_EQ(form->memNote->Lines()->Get(0), cp(e.acp, e.l0));
    EXPECT_EQ(form->memNote->Lines()->Get(1), cp(e.acp, e.l1));
    // Collection item 1 of Columns, then its title.
    EXPECT_EQ(form->gdCols->Title(1)->Caption(), cp(e.acp, e.amount));
    // The title next to it stays empty, so the index picked one item and did not set the whole
    // collection.
    EXPECT_EQ(form->gdCols->Title(0)->Caption(), "");
    // List-view columns and items, tree nodes by absolute index.
    EXPECT_EQ(form->lvList->Columns()->Items(0)->Caption(), cp(e.acp, e.c0));
    // Column 1 keeps its built-in text, as tree node 1 does below, while the neighbours on both
    // sides change. It is compared through kq::GB in each row, even on the 950 system, because
    // AfterConstruction sets it from GB bytes.
    EXPECT_EQ(form->lvList->Columns()->Items(1)->Caption(), kq::GB("名称内置"));
    EXPECT_EQ(form->lvList->Columns()->Items(2)->Caption(), cp(e.acp, e.c2));
    EXPECT_EQ(form->lvList->Items()->Item(0)->Caption(), cp(e.acp, e.r0));
    EXPECT_EQ(form->lvList->Items()->Item(1)->Caption(), cp(e.acp, e.r1));
    EXPECT_EQ(form->tvTree->Items()->Item(0)->Text(), cp(e.acp, e.n0));
    EXPECT_EQ(form->tvTree->Items()->Item(1)->Text(), kq::GB("枝内置"));
    EXPECT_EQ(form->tvTree->Items()->Item(2)->Text(), cp(e.acp, e.n2));
  }
}

TEST_F(LangController, ExcludedComponentsKeepTheirTextsButNotWhatTheyOwn) {
  auto form = NewForm();
  // Upper case and blanks on purpose: the exclusion has to match gbMain all the same.
  form->LangController->ExcludeControls()->Add(" GBMAIN ");
  form->Translate("TfrmLangDemo");
  EXPECT_EQ(form->gbMain->Caption(), kq::GB("主要内置"));
  EXPECT_EQ(form->gbMain->Hint(), kq::GB("主要提示内置"));
  // Exclusion stops at the named component. lblInner is owned by the panel and lblName lies on it,
  // and both are still translated.
  EXPECT_EQ(form->lblInner->Caption(), kq::GB("内部"));
  EXPECT_EQ(form->lblName->Caption(), kq::GB("名称"));

  // A change of the list reaches the open reader at once.
  auto other = NewForm();
  other->LangController->SetLangPackageName("TfrmLangDemo");
  other->LangController->SetActive(true);
  // The name is added after SetActive, when the reader already exists, so a list copied once at
  // opening would miss it.
  other->LangController->ExcludeControls()->Add("lblName");
  EXPECT_TRUE(other->LangController->GetReader()->IsExcluded(" lblname "));
  other->LangController->GetReader()->LoadComponent(other.get());
  EXPECT_EQ(other->lblName->Caption(), kq::GB("名称内置"));
  EXPECT_EQ(other->gbMain->Caption(), kq::GB("主要"));

  // SetExcludeControls copies; none empties the list.
  kq::TOwned<kq::TStringList> names(kq::Create<kq::TStringList>());
  names->Add("memNote");
  other->LangController->SetExcludeControls(names.get());
  // Changes the caller's list after handing it over; the controller's count of 1 below shows that
  // it kept a copy.
  names->Add("cboKind");
  EXPECT_EQ(other->LangController->ExcludeControls()->Count(), 1);
  other->LangController->SetExcludeControls(nullptr);
  EXPECT_EQ(other->LangController->ExcludeControls()->Count(), 0);
}

// ---- messages ----------------------------------------------------------------------------

TEST_F(LangController, MessagesByClassAndKeyWithTheirDefaults) {
  struct Row {
    const char* ui;
    const char* package;
    const char* key;
    std::string expected;
  };
  // The default is no text of a package, so getting it back means that no message was found.
  const std::string dflt = kq::GB("内置默认");
  // The key SaveOK exists in both packages with different texts, so the first rows prove that the
  // package name picks the file.
  const Row rows[] = {
      {"437", "TfrmLangDemo", "SaveOK", "Saved."},
      {"437", "TfrmLangBase", "SaveOK", "Scheme saved."},
      {"437", "TfrmLangBase", "NoCode", "The code may not be empty!"},
      {"936", "TfrmLangBase", "SaveOK", kq::GB("方案已保存。")},
      {"936", "TfrmLangDemo", "SaveOK", kq::GB("已保存。")},
      // An empty message is the empty text, not the default.
      {"936", "TfrmLangDemo", "NoText", ""},
      // No such key, no such package, no language folder at all.
      {"936", "TfrmLangDemo", "NoSuchKey", dflt},
      {"936", "TfrmNoPackage", "SaveOK", dflt},
      {"1252", "TfrmLangBase", "SaveOK", dflt},
  };
  for (const Row& r : rows) {
    env.setCodePages(936, r.ui, "936");
    EXPECT_EQ(ReadLangMsg(false, r.package, r.key, dflt), r.expected) << r.ui << " " << r.package << " " << r.key;
  }
  // The server side reads its own folder.
  std::filesystem::remove(fx.serverDir() / "MultiLanguage" / "CHS" / "TfrmLangBase.Lng");
  // The server's package is gone while the client's file of the same name remains. The server read
  // must give the default and not borrow the client's text.
  env.setCodePages(936, "936", "936");
  EXPECT_EQ(ReadLangMsg(true, "TfrmLangBase", "SaveOK", dflt), dflt);
  EXPECT_EQ(ReadLangMsg(false, "TfrmLangBase", "SaveOK", dflt), kq::GB("方案已保存。"));
  // Big5 texts on a Big5 system.
  env.setCodePages(950, "950", "950");
  // The expected bytes are Big5, since the text is delivered in the system's code page, 950 here.
  EXPECT_EQ(ReadLangMsg(false, "TfrmLangBase", "NoCode", "x"), cp(950, "代碼不可空白!"));
}

TEST_F(LangController, ReadXmlMsgNeverRaises) {
  // The SaveOK element is never closed, so the file is not well formed, although the wanted
  // message can be seen in it. The default has to come back, not the half-read text.
  const std::string broken = fx.writeFile("broken.Lng", "<Root><SaveOK Msg=\"x\"></Root>").string();
  const std::string noRoot = fx.writeFile("empty.Lng", "").string();
  // SaveOK occurs twice. The search goes through the document in order and down into each element,
  // so the nested one is met before the one beside its parent.
  const std::string good = fx.writeFile("good.Lng", "<Root><A><SaveOK Msg=\"deep\"/></A><SaveOK Msg=\"late\"/></Root>").string();
  struct Row {
    std::string file;
    const char* key;
    const char* expected;
  };
  // In the good file "A" exists but has no Msg attribute, which gives the default. An attribute
  // that is there but empty would give the empty text instead.
  const Row rows[] = {
      {broken, "SaveOK", "dflt"},          {noRoot, "SaveOK", "dflt"},
      {(fx.root() / "none.Lng").string(), "SaveOK", "dflt"},
      {good, "SaveOK", "deep"},            {good, "A", "dflt"},
      {good, "no such key", "dflt"},       {good, "", "dflt"},
  };
  for (const Row& r : rows) EXPECT_EQ(ReadXmlMsg(r.file, r.key, "dflt"), r.expected) << r.file << " " << r.key;
}

// ---- the controller's state ---------------------------------------------------------------

struct EventLog : kq::TComponent {
  // The events bound in Hook hold this object's address, so the log has to exist for as long as
  // the controller can still raise one of them.
  explicit EventLog(kq::TComponent* owner) : TComponent(owner) {}
  std::vector<std::string> lines;
  void BeforeOpen(kq::TObject*) { lines.push_back("BeforeOpen"); }
  void AfterOpen(kq::TObject*) { lines.push_back("AfterOpen"); }
  void BeforeClose(kq::TObject*) { lines.push_back("BeforeClose"); }
  void AfterClose(kq::TObject*) { lines.push_back("AfterClose"); }
  // A line reads phase, component, element, as in "before frmLangDemo Doc", so one comparison
  // checks the order and also which element was applied to which component.
  void BeforeLoad(kq::TComponent* c, const XmlNode& n) { lines.push_back("before " + c->Name() + " " + n.NodeName()); }
  void AfterLoad(kq::TComponent* c, const XmlNode& n) { lines.push_back("after " + c->Name() + " " + n.NodeName()); }
  void Hook(TLanguageController& lc) {
    lc.BeforeOpen = kq::TNotifyEvent::Of<&EventLog::BeforeOpen>(this);
    lc.AfterOpen = kq::TNotifyEvent::Of<&EventLog::AfterOpen>(this);
    lc.BeforeClose = kq::TNotifyEvent::Of<&EventLog::BeforeClose>(this);
    lc.AfterClose = kq::TNotifyEvent::Of<&EventLog::AfterClose>(this);
    lc.BeforeLoadComponent = TLoadComponentEvent::Of<&EventLog::BeforeLoad>(this);
    lc.AfterLoadComponent = TLoadComponentEvent::Of<&EventLog::AfterLoad>(this);
  }
};

TEST_F(LangController, EventsInOrder) {
  // The document element is not named after the form and gbMain stands before frmLangDemo. The
  // form is still handled first and gbMain last, because the walk follows the components and not
  // the file.
  fx.writeFile("client/MultiLanguage/CHS/TfrmSmall.Lng",
               "<Doc Caption=\"c\"><gbMain Caption=\"g\"/><frmLangDemo Hint=\"h\"/></Doc>");
  auto form = NewForm();
  EventLog log(nullptr);
  TKqLangController& lc = *form->LangController;
  // The events are bound before the controller is opened; otherwise BeforeOpen and AfterOpen would
  // be missing from the log.
  log.Hook(lc);
  lc.SetLangPackageName("TfrmSmall");
  lc.SetActive(true);
  lc.SetActive(true);  // no change, no events
  lc.GetReader()->LoadComponent(form.get());
  lc.SetActive(false);
  lc.SetActive(false);
  const std::vector<std::string> expected = {
      "BeforeOpen",
      "AfterOpen",
      // The document element, then the element named after the form.
      "before frmLangDemo Doc",
      "after frmLangDemo Doc",
      "before frmLangDemo frmLangDemo",
      "after frmLangDemo frmLangDemo",
      "before gbMain gbMain",
      "after gbMain gbMain",
      "BeforeClose",
      "AfterClose",
  };
  // Comparing the whole list also proves what is absent: the second SetActive(true) and
  // SetActive(false) add nothing, and components without an element in the package raise no load
  // events.
  EXPECT_EQ(log.lines, expected);
  EXPECT_EQ(form->Caption(), "c");
  EXPECT_EQ(form->Hint(), "h");
  EXPECT_FALSE(lc.GetActive());
  // Closing drops the parsed document as well, so nothing of the package stays behind in the
  // controller.
  EXPECT_FALSE(lc.Document().has_value());
}

TEST_F(LangController, BrokenPackagesLeaveTheControllerInactive) {
  // gbMain is never closed, so the file can be opened but not parsed. The missing package in the
  // second round fails earlier and has to leave the same state.
  fx.writeFile("client/MultiLanguage/CHS/TfrmBroken.Lng", "<TfrmLangDemo Caption=\"x\"><gbMain></TfrmLangDemo>");
  auto form = NewForm();
  EventLog log(nullptr);
  TKqLangController& lc = *form->LangController;
  log.Hook(lc);
  struct Row {
    const char* package;
    bool exists;
  };
  for (const Row& r : {Row{"TfrmBroken", true}, Row{"TfrmMissing", false}}) {
    // The log is emptied for each package, since the check below expects the events of one attempt
    // only.
    log.lines.clear();
    lc.SetLangPackageName(r.package);
    try {
      lc.SetActive(true);
      // Reached only when SetActive did not raise; the failure is recorded here because leaving
      // the try block normally would otherwise pass unnoticed.
      ADD_FAILURE() << "no error for " << r.package;
    } catch (const LanguageControllerError& e) {
      EXPECT_FALSE(std::string(e.Message()).empty());
      EXPECT_STREQ(e.ClassName(), "LanguageControllerError");
    }
    EXPECT_FALSE(lc.GetActive());
    // BeforeOpen comes before the file is touched, so it is logged even for a failed attempt.
    // AfterOpen belongs to success and must be missing.
    EXPECT_EQ(log.lines, std::vector<std::string>{"BeforeOpen"});
    EXPECT_THROW(lc.CheckActive(), LanguageControllerError);
    try {
      lc.GetReader();
      ADD_FAILURE();
    } catch (const LanguageControllerError& e) {
      EXPECT_EQ(e.Message(), "No active LanguageController!");
    }
  }
  // The built-in texts stay.
  EXPECT_EQ(form->Caption(), kq::GB("语言样例内置"));
  EXPECT_EQ(form->gbMain->Caption(), kq::GB("主要内置"));

  // An empty file name.
  TKqLangController bare(nullptr);
  try {
    // No package name was ever set, so the file name is empty. That has its own message, raised as
    // the same error class.
    bare.SetActive(true);
    ADD_FAILURE();
  } catch (const LanguageControllerError& e) {
    EXPECT_EQ(e.Message(), "Cannot Find File !");
  }
}

TEST_F(LangController, ANewNameOrFileMakesTheControllerInactive) {
  auto form = NewForm();
  TKqLangController& lc = *form->LangController;
  lc.SetLangPackageName("TfrmLangDemo");
  lc.SetActive(true);
  ASSERT_TRUE(lc.GetActive());
  lc.SetLangPackageName("TfrmLangDemo");  // the same name: still open
  EXPECT_TRUE(lc.GetActive());
  // Another name closes the controller and does not open the new package; that takes a
  // SetActive(true) of its own, as two lines below.
  lc.SetLangPackageName("TfrmLangBase");
  EXPECT_FALSE(lc.GetActive());
  lc.SetActive(true);
  ASSERT_TRUE(lc.GetActive());
  // Setting the file name it already has is no change and keeps the package open.
  lc.SetFileName(lc.FileName());
  EXPECT_TRUE(lc.GetActive());
  // No such file has been written. The change of name alone closes the controller, without a look
  // at the disk.
  lc.SetFileName(fx.root().string() + "/other.Lng");
  EXPECT_FALSE(lc.GetActive());
}

TEST_F(LangController, ActiveFromADescriptionWaitsForLoaded) {
  // The remembered value is applied once the whole description is read.
  TKqLangController lc(nullptr);
  // This flag marks a component whose description is still being read. While it is set,
  // SetActive(true) is only remembered, as the file name may not be complete yet.
  lc.SetStateFlag(kq::csLoading, true);
  lc.SetLangPackageName("TfrmLangDemo");
  lc.SetActive(true);
  EXPECT_FALSE(lc.GetActive());
  // The flag goes off first, as at the end of a real load, and then Loaded applies the remembered
  // value and opens the package.
  lc.SetStateFlag(kq::csLoading, false);
  lc.Loaded();
  EXPECT_TRUE(lc.GetActive());
}

TEST_F(LangController, APackageThatSwitchesItsOwnControllerOffFinishesItsWalk) {
  // Three ways for a package to close its own controller: the property itself, the same with
  // blanks and lower case, and a different package name, which closes it as a side effect.
  for (const char* attribute : {"Active=\"False\"", "Active=\" false \"", "LangPackageName=\"TfrmLangBase\""}) {
    SCOPED_TRACE(attribute);
    // The LangController element is applied after the form's caption and before gbMain and
    // lblName, so the controller closes in the middle of the walk with work still to do.
    fx.writeFile("client/MultiLanguage/CHS/TfrmSelfOff.Lng",
                 std::string("<TfrmLangDemo Caption=\"before\"><LangController ") + attribute +
                     "/><gbMain Caption=\"after\"/><lblName Caption=\"last\"/></TfrmLangDemo>");
    auto form = NewForm();
    // The reader and its document have to outlast the controller's closing; otherwise the two
    // later elements would be read from something already freed.
    form->Translate("TfrmSelfOff");
    EXPECT_FALSE(form->LangController->GetActive());
    EXPECT_EQ(form->Caption(), "before");
    EXPECT_EQ(form->gbMain->Caption(), "after");
    EXPECT_EQ(form->lblName->Caption(), "last");
    // The controller still works afterwards.
    form->LangController->SetLangPackageName("TfrmLangDemo");
    // The package was closed by its own content, so it takes a new SetActive(true) before
    // GetReader can be used again.
    form->LangController->SetActive(true);
    form->LangController->GetReader()->LoadComponent(form.get());
    EXPECT_EQ(form->gbMain->Caption(), kq::GB("主要"));
  }
}

TEST_F(LangController, IndexesBeyondReasonAreRefusedAndLogged) {
  // The combo box starts with two items. The attributes cover an index far too large, a negative
  // one, one too long for an integer, the edge, one that is no number, and one that is inside the
  // list once the edge has been applied.
  fx.writeFile("client/MultiLanguage/CHS/TfrmIndex.Lng",
               "<TfrmLangDemo><cboKind Items_2000000000=\"huge\" Items_-1=\"negative\" Items_99999999999999999999=\"overflow\" "
               "Items_10002=\"edge\" Items_x=\"no number\" Items_3=\"three\"/></TfrmLangDemo>");
  auto form = NewForm();
  form->Translate("TfrmIndex");
  // Only 10002 (within 10,000 of the count) and 3 apply; a negative index
  // and one that is no number are no index, which sets nothing here.
  kq::TStrings* items = form->cboKind->Items();
  // Setting index 10002 gives 10003 items. "Items_3" then only replaces a blank that is already
  // there and adds nothing.
  ASSERT_EQ(items->Count(), 10003);
  EXPECT_EQ(items->Get(0), kq::GB("甲"));
  EXPECT_EQ(items->Get(1), kq::GB("乙"));
  EXPECT_EQ(items->Get(2), "");
  EXPECT_EQ(items->Get(3), "three");
  EXPECT_EQ(items->Get(10002), "edge");
  EXPECT_EQ(form->cboKind->ItemIndex(), 1);
  // Only the huge and the overflowing index are reported. The negative one and the one that is no
  // number leave no line.
  const std::vector<std::string> lines = test::alertLines(fx, "libstrs");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Items_2000000000"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("cboKind"), std::string::npos) << lines[0];
  // rfind with start position 0 can match only at the beginning, so this tests that the line
  // starts with the time stamp of the fixture's clock.
  EXPECT_EQ(lines[0].rfind("[2024/03/05 12:00:00:000] ", 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find("Items_99999999999999999999"), std::string::npos) << lines[1];
}

TEST_F(LangController, TheGrowthBoundHoldsForTheWholeFile) {
  // Indexes in one file draw on a shared allowance. cboKind goes from 2 to 6001 items, 5999 more.
  // cboBtn would need another 4998, or 10,997 together, and is refused. The memo's 3001 lines
  // bring the sum to 9000 and fit, although the memo stands first in the file.
  fx.writeFile("client/MultiLanguage/CHS/TfrmGrow.Lng",
               "<TfrmLangDemo><memNote Lines_0=\"first\" Lines_3000=\"three\"/>"
               "<cboKind Items_6000=\"six\" Items_1=\"kept\"/><cboBtn Items_5000=\"too many\"/></TfrmLangDemo>");
  auto form = NewForm();
  form->Translate("TfrmGrow");
  // Components are walked in their order: cboKind, cboBtn, memNote.
  EXPECT_EQ(form->cboKind->Items()->Count(), 6001);
  // The second attribute lies inside the grown list, so it changes a line and uses up nothing.
  EXPECT_EQ(form->cboKind->Items()->Get(6000), "six");
  EXPECT_EQ(form->cboKind->Items()->Get(1), "kept");
  // What is left of the file's bound is too little for the second list.
  EXPECT_EQ(form->cboBtn->Items()->Count(), 3);
  const std::vector<std::string> log = test::alertLines(fx, "libstrs");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Items_5000 of cboBtn"), std::string::npos) << log[0];
  // The memo's lines grew by one new text each time.
  kq::TStrings* lines = form->memNote->Lines();
  ASSERT_EQ(lines->Count(), 3001);
  EXPECT_EQ(lines->Get(0), "first");
  EXPECT_EQ(lines->Get(1), "");
  EXPECT_EQ(lines->Get(2999), "");
  EXPECT_EQ(lines->Get(3000), "three");
  // A new walk has a bound of its own.
  auto again = NewForm();
  // Both forms together grow by far more than one file may, so this passes only if the allowance
  // starts afresh with each walk.
  again->Translate("TfrmGrow");
  EXPECT_EQ(again->memNote->Lines()->Count(), 3001);
}

TEST_F(LangController, AnIndexPastTheEndLeavesThePathOnTheContainer) {
  // Kept as the platform's reader does it: the rest of the path applies to
  // the list view, the tree view or the collection itself.
  fx.writeFile("client/MultiLanguage/CHS/TfrmPast.Lng",
               "<TfrmLangDemo><lvList Items_9.Hint=\"items\" Columns_3.Caption=\"no caption\"/>"
               "<tvTree Items_3.Hint=\"tree\" Columns_0.Hint=\"columns\"/>"
               "<gdCols Columns.Items_3.Title.Caption=\"x\" Columns.Items_0.Title.Caption=\"first\"/></TfrmLangDemo>");
  auto form = NewForm();
  form->Translate("TfrmPast");
  // The list view has two rows, so "Items_9" finds none and the remaining "Hint" is set on the
  // list view itself.
  EXPECT_EQ(form->lvList->Hint(), "items");
  // The same rule sends "Caption" to the list view, where it changes no column: the last one keeps
  // its built-in text.
  EXPECT_EQ(form->lvList->Columns()->Items(2)->Caption(), kq::GB("备注内置"));
  // Both attributes ended on the tree view. "Items_3" is one past the last node and "Columns_0"
  // names nothing there, so the later "columns" overwrites "tree".
  EXPECT_EQ(form->tvTree->Hint(), "columns");
  // The attribute with the index past the end comes first in the element; its failure does not
  // keep the next one from being applied.
  EXPECT_EQ(form->gdCols->Title(0)->Caption(), "first");
  EXPECT_EQ(form->gdCols->Title(2)->Caption(), "");
}

TEST_F(LangController, ComboBoxReadersKeepTheSelection) {
  // Typing a text that is no item drops the current item; the combo-box
  // readers put it back once the element is applied.
  fx.writeFile("client/MultiLanguage/CHS/TfrmCombo.Lng",
               "<TfrmLangDemo><cboKind Text=\"typed\" Items_1=\"two\"/><cboBtn Text=\"typed\" Items_2=\"three\"/>"
               "</TfrmLangDemo>");
  auto form = NewForm();
  form->cboKind->SetText("typed");
  EXPECT_EQ(form->cboKind->ItemIndex(), -1);  // what the readers undo
  // The selection is put back by hand, so the translation starts from item 1 and the check below
  // sees only what the readers did.
  form->cboKind->SetItemIndex(1);
  form->Translate("TfrmCombo");
  struct Row {
    kq::TCustomComboBox* combo;
    int count;
    const char* changed;
    int line;
  };
  // Text is applied before the item in each element, so the selection is lost halfway. Index 1 at
  // the end shows that it was saved before the first attribute and restored after the last.
  for (const Row& r : {Row{form->cboKind, 2, "two", 1}, Row{form->cboBtn, 3, "three", 2}}) {
    SCOPED_TRACE(r.combo->Name());
    EXPECT_EQ(r.combo->ItemIndex(), 1);
    ASSERT_EQ(r.combo->Items()->Count(), r.count);
    EXPECT_EQ(r.combo->Items()->Get(r.line), r.changed);
  }
  const XmlNode none;
  // An empty node is enough, since the reader is chosen by the component's class. The temporary
  // reader lives until the end of the statement, so the cast pointer is still valid when compared.
  EXPECT_NE(dynamic_cast<TwwDBCustomComboBoxRead*>(TReaderFactory::CreateReader(form->cboBtn, none).get()), nullptr);
  EXPECT_NE(dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateReader(form->cboKind, none).get()), nullptr);
}

// ---- readers and paths -------------------------------------------------------------------

TEST_F(LangController, LoadPropertyByPositionOrName) {
  auto form = NewForm();
  XmlDocument doc;
  // Positions follow the order of the attributes from zero: 0 is Caption, 1 is Hint, 2 is Tag.
  ASSERT_TRUE(doc.LoadXml("<x Caption=\"c\" Hint=\"h\" Tag=\"7\"/>"));
  TComponentRead reader(form->gbMain, doc.DocumentElement());
  EXPECT_EQ(reader.GetComponent(), form->gbMain);
  // A floating value is not taken as a position even when it is whole. Like the two calls after
  // it, it is ignored without an error.
  reader.LoadProperty(Variant(2.0));      // neither a position nor a name
  reader.LoadProperty(Variant(5));        // no such position
  reader.LoadProperty(Variant("caption"));  // names are case-sensitive
  EXPECT_EQ(form->gbMain->Caption(), kq::GB("主要内置"));
  // Position 1 given as a short, and position 2 as a byte below: narrower integer types count as
  // positions too.
  reader.LoadProperty(Variant(static_cast<short>(1)));
  EXPECT_EQ(form->gbMain->Hint(), "h");
  reader.LoadProperty(Variant(static_cast<unsigned char>(2)));
  EXPECT_EQ(form->gbMain->Tag(), 7);
  reader.LoadProperty(Variant("Caption"));
  EXPECT_EQ(form->gbMain->Caption(), "c");

  // The factory picks the combo-box reader, which keeps the selection.
  const auto combo = TReaderFactory::CreateReader(form->cboKind, doc.DocumentElement());
  EXPECT_NE(dynamic_cast<TCustomComboBoxRead*>(combo.get()), nullptr);
  // A component that is no combo box gets a reader without the step that saves the selection.
  EXPECT_EQ(dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateReader(form->gbMain, {}).get()), nullptr);
}

TEST_F(LangController, FindComponentNodeTakesTheFirstElementAnywhere) {
  XmlDocument doc;
  // The nested "b" stands earlier in the document than the one directly under the root, so a
  // search level by level would give "top" and fail here.
  ASSERT_TRUE(doc.LoadXml("<r><a n=\"1\"><b n=\"deep\"/></a><b n=\"top\"/></r>"));
  TLangReader reader(doc);
  EXPECT_EQ(reader.FindComponentNode("b").GetAttribute("n"), "deep");
  EXPECT_EQ(reader.FindComponentNode("r").NodeName(), "r");
  EXPECT_FALSE(reader.FindComponentNode("c"));
  EXPECT_FALSE(reader.FindComponentNode(""));
  // A reader on a document with no root gives an empty node instead of raising.
  EXPECT_FALSE(TLangReader(XmlDocument()).FindComponentNode("b"));
}

TEST_F(LangController, GetToken) {
  struct Row {
    const char* s;
    const char* delim;
    int n;
    std::string expected;
  };
  // The text has to hold a two-byte character without an underscore byte, so that the only split
  // is at the real delimiter.
  const std::string gbk = kq::GB("乙") + "_x";  // no '_' trail byte in GB, so the match is real
  const Row rows[] = {
      {"x;y;;z", ";", 3, ""},   {"x;y;;z", ";", 4, "z"}, {"x;y", ";", 3, ""},     {"xyz", ";", 1, "xyz"},
      {"x;y", ";", 0, ""},      {"x;y", ";", -1, ""},    {"a::b::c", "::", 2, "b"}, {"a::b::c", "::", 3, "c"},
      {"", ";", 1, ""},         {"Items_3", "_", 1, "Items"}, {"Items_3", "_", 2, "3"}, {"abc", "", 1, "abc"},
      {"abc", "", 2, ""},
  };
  // Tokens count from 1, and adjacent delimiters enclose an empty one: in "x;y;;z" token 3 is
  // empty and token 4 is "z". Numbers below 1 or past the end give the empty text. An empty
  // delimiter never splits, so token 1 is the whole text.
  for (const Row& r : rows) EXPECT_EQ(GetToken(r.s, r.delim, r.n), r.expected) << r.s << " " << r.n;
  EXPECT_EQ(GetToken(gbk, "_", 1), kq::GB("乙"));
}

TEST_F(LangController, GetTokenNeverMatchesATrailByte) {
  // 0x5F ('_') is a trail byte of code page 936 in 0x81 0x5F.
  const std::string text = std::string("\x81\x5F") + "A_B";
  // The bytes are 81 5F 41 5F 42. The first 5F is the second half of a character and is skipped,
  // so only the later one splits: token 1 is 81 5F 41 and token 2 is "B".
  EXPECT_EQ(GetToken(text, "_", 1), std::string("\x81\x5F") + "A");
  EXPECT_EQ(GetToken(text, "_", 2), "B");
}

TEST_F(LangController, SetPropPath) {
  auto form = NewForm();
  kq::TLabel* lbl = form->lblName;
  struct Row {
    const char* path;
    Variant value;
    bool ok;
  };
  // Text values are trimmed and converted to the property's type: a number, an identifier such as
  // clBlue, or a set whose members may come in whatever order.
  const Row rows[] = {
      {"Font.Name", Variant("Tahoma"), true},
      {"Font.Charset", Variant("134"), true},
      {"Font.Style", Variant("  [fsItalic, fsBold] "), true},
      {"Alignment", Variant(" taRightJustify "), true},
      {"Color", Variant("clBlue"), true},
      {"Font.Color", Variant(" 65280 "), true},
      {"Visible", Variant(false), true},
      {"Tag", Variant(12), true},
      // A missing last property is nothing; a missing object an error.
      {"NoSuch", Variant("x"), true},
      {"NoSuch.Name", Variant("x"), false},
      {"Caption.Name", Variant("x"), false},
      // A value the property does not take.
      {"Alignment", Variant("taNowhere"), false},
      {"Font.Height", Variant("tall"), false},
      {"Font", Variant("x"), false},
  };
  // The rows act on the same label one after another, so the checks below see the sum of them. A
  // refused row must change nothing: "taNowhere" comes after " taRightJustify " and the alignment
  // stays right.
  for (const Row& r : rows) EXPECT_EQ(TrySetPropPath(lbl, r.path, r.value), r.ok) << r.path;
  EXPECT_EQ(lbl->Font()->Name(), "Tahoma");
  EXPECT_EQ(lbl->Font()->Charset(), 134);
  EXPECT_EQ(lbl->Font()->Style(), (kq::TFontStyles{kq::fsBold, kq::fsItalic}));
  EXPECT_EQ(lbl->Alignment(), kq::taRightJustify);
  EXPECT_EQ(lbl->Color(), kq::clBlue);
  EXPECT_EQ(lbl->Font()->Color(), 65280);
  EXPECT_FALSE(lbl->Visible());
  EXPECT_EQ(lbl->Tag(), 12);
  // The same path for which TrySetPropPath returned false raises here; the Try form turns the
  // exception into a result.
  EXPECT_THROW(SetPropPath(lbl, "NoSuch.Name", Variant("x")), kq::Exception);
  EXPECT_FALSE(TrySetPropPath(nullptr, "Caption", Variant("x")));
  EXPECT_EQ(GetClassProp(lbl, "Font"), lbl->Font());
  // Caption exists but holds text and no object, so the answer is null, just as for a property
  // that does not exist.
  EXPECT_EQ(GetClassProp(lbl, "Caption"), nullptr);
  EXPECT_EQ(GetClassProp(lbl, "NoSuch"), nullptr);
  EXPECT_EQ(GetClassProp(nullptr, "Font"), nullptr);
}

TEST_F(LangController, FieldClassesAreKnownWhileTheLibraryIsLoaded) {
  const char* const names[] = {"TADTField", "TAggregateField", "TArrayField", "TAutoIncField", "TBCDField",
                               "TBinaryField", "TBlobField", "TBooleanField", "TBytesField", "TCurrencyField",
                               "TDateField", "TDataSetField", "TDateTimeField", "TFloatField", "TGraphicField",
                               "TIntegerField", "TLargeintField", "TMemoField", "TNumericField", "TObjectField",
                               "TReferenceField", "TSmallintField", "TStringField", "TTimeField", "TVarBytesField",
                               "TWordField"};
  // Needs a registry that no earlier test has left filled, so whoever calls InitLanguageController
  // has to call FiniLanguageController too.
  for (const char* n : names) EXPECT_EQ(kq::GetClass(n), nullptr) << n;
  InitLanguageController();
  // The older generation has no such registration.
  for (const char* n : names) EXPECT_EQ(kq::GetClass(n) != nullptr, kIsCurrentGeneration) << n;
  // Takes back what the initialization registered, which leaves the process as it was found for
  // the tests that follow.
  FiniLanguageController();
  for (const char* n : names) EXPECT_EQ(kq::GetClass(n), nullptr) << n;
}

} // namespace
} // namespace kqr
