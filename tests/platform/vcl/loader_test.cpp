// Form descriptions: a sample form built by the loader, its properties read
// and written by name, its handlers bound by name; inherited descriptions;
// loading order and errors.
#include <gtest/gtest.h>

#include "TestControls.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TypInfo.h"

namespace kq::vcltest {
namespace {

// Points at the running test's log between SetUp and TearDown and is null otherwise, which is why
// each handler checks it before writing.
Log* gLog = nullptr;

// The component fields start as null and are filled by the loader through the names registered
// below, so a field's registered name has to equal the component's name in the description.
class TfrmSample : public TForm {
  KQ_CLASS(TfrmSample, TForm)
public:
  using TForm::TForm;
  TTestGroupBox* gbMain = nullptr;
  TTestEdit* edName = nullptr;
  TTestEdit* edCode = nullptr;
  TTestCombo* cboKind = nullptr;
  TTestCheck* chkAll = nullptr;
  TTestPages* pgMain = nullptr;
  TTestSheet* tsFirst = nullptr;
  TTestSheet* tsSecond = nullptr;
  TTestLabel* lblName = nullptr;

  void FormCreate(TObject*) {
    // Logging the edit's text dates the call: "create abc" means the values were already loaded,
    // and "-" would mean the field was not yet bound.
    if (gLog) gLog->Add("create " + std::string(edName ? edName->Text() : "-"));
  }
  void edNameExit(TObject*) {
    if (gLog) gLog->Add("edNameExit");
  }
  void edCodeExit(TObject*) {
    if (gLog) gLog->Add("edCodeExit");
  }
  void chkAllClick(TObject*) {
    if (gLog) gLog->Add("chkAllClick");
  }
  void Loaded() override {
    inherited::Loaded();
    // Runs once for each description applied, and the name it logs is the one in force at that
    // moment, so a descendant logs first "frmSample" and then its own name.
    if (gLog) gLog->Add("loaded " + Name());
  }
};

// The order of entries is part of the test. ActiveControl, FocusControl and ActivePage name
// components that come later in the text, edName is created before edCode but has the higher
// TabOrder, and chkAll gets its OnClick before Checked. Sorting these lines would leave the
// deferred steps of the loader untested.
const char* const kSample = R"(
object frmSample: TfrmSample
  Left = 100
  Top = 80
  BorderStyle = bsDialog
  Caption = '样例' + ' form'
  ClientHeight = 200
  ClientWidth = 300
  Color = clBtnFace
  Font.Charset = 134
  Font.Height = -12
  Font.Name = 'SimSun'
  Font.Style = [fsBold]
  KeyPreview = True
  OnCreate = FormCreate
  ActiveControl = edName
  object gbMain: TTestGroupBox
    Left = 8
    Top = 8
    Width = 280
    Height = 100
    Caption = 'Main'
    TabOrder = 0
    object lblName: TTestLabel
      Left = 8
      Top = 18
      Caption = '&Name'
      FocusControl = edName
    end
    object edName: TTestEdit
      Left = 60
      Top = 16
      Width = 120
      Height = 21
      TabOrder = 1
      Text = 'abc'
      OnExit = edNameExit
    end
    object edCode: TTestEdit
      Left = 60
      Top = 40
      TabOrder = 0
      Color = clRed
      Text = 'it''s'#9'x'
      OnExit = edCodeExit
    end
    object cboKind: TTestCombo
      Left = 60
      Top = 64
      Style = csDropDownList
      Items.Strings = (
        'one'
        'two'
        'three')
      ItemIndex = 1
      TabOrder = 2
    end
  end
  object chkAll: TTestCheck
    Left = 8
    Top = 112
    Caption = 'All'
    OnClick = chkAllClick
    Checked = True
    TabOrder = 1
  end
  object pgMain: TTestPages
    Left = 8
    Top = 130
    Width = 280
    Height = 60
    ActivePage = tsSecond
    TabOrder = 2
    object tsFirst: TTestSheet
      Caption = 'First'
    end
    object tsSecond: TTestSheet
      Caption = 'Second'
    end
  end
end
)";

KQ_IMPLEMENT_CLASS(TfrmSample, [](TClassBuilder<TfrmSample>& c) {
  c.Field("gbMain", &TfrmSample::gbMain);
  c.Field("edName", &TfrmSample::edName);
  c.Field("edCode", &TfrmSample::edCode);
  c.Field("cboKind", &TfrmSample::cboKind);
  c.Field("chkAll", &TfrmSample::chkAll);
  c.Field("pgMain", &TfrmSample::pgMain);
  c.Field("tsFirst", &TfrmSample::tsFirst);
  c.Field("tsSecond", &TfrmSample::tsSecond);
  c.Field("lblName", &TfrmSample::lblName);
  // Event lines in the description name a handler as text, and this registration is what lets
  // "OnCreate = FormCreate" find the method.
  c.Method<&TfrmSample::FormCreate>("FormCreate");
  c.Method<&TfrmSample::edNameExit>("edNameExit");
  c.Method<&TfrmSample::edCodeExit>("edCodeExit");
  c.Method<&TfrmSample::chkAllClick>("chkAllClick");
  c.Resource(TFormResource::Parse(kSample));
})

// A descendant: the ancestor's description first, then its own.
class TfrmSampleChild : public TfrmSample {
  KQ_CLASS(TfrmSampleChild, TfrmSample)
public:
  using TfrmSample::TfrmSample;
  TTestEdit* edExtra = nullptr;
  void ChildCreate(TObject* sender) {
    // The child's OnCreate replaces the ancestor's, as an event holds one handler. Without this
    // call the ancestor's "create ..." line would be missing from the log.
    FormCreate(sender);
    if (gLog) gLog->Add("child create");
  }
  // Hides the ancestor's handler of the same name.
  void edNameExit(TObject*) {
    if (gLog) gLog->Add("child edNameExit");
  }
};

KQ_IMPLEMENT_CLASS(TfrmSampleChild, [](TClassBuilder<TfrmSampleChild>& c) {
  // Only what the child adds is listed here; the ancestor's fields and methods are still found
  // through TfrmSample. edNameExit is registered again under the same name so that a lookup
  // starting at the child finds this one first.
  c.Field("edExtra", &TfrmSampleChild::edExtra);
  c.Method<&TfrmSampleChild::ChildCreate>("ChildCreate");
  c.Method<&TfrmSampleChild::edNameExit>("edNameExit");
  // An "inherited" entry changes a component the ancestor's description has already created, while
  // "object" creates a new one. edExtra asks for TabOrder 0, a place edCode already holds in
  // gbMain, so it goes in front.
  c.Resource(TFormResource::Parse(R"(
inherited frmSampleChild: TfrmSampleChild
  Caption = 'Child'
  OnCreate = ChildCreate
  inherited gbMain: TTestGroupBox
    inherited edName: TTestEdit
      Text = 'child'
    end
    object edExtra: TTestEdit
      Top = 88
      TabOrder = 0
    end
  end
end
)"));
})

class LoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Descriptions name their component classes as text, so the TTest classes have to be
    // registered before a form is created from one.
    RegisterTestClasses();
    gLog = &log;
  }
  // The log is a member of the fixture and goes away with it, so the global pointer must not
  // outlive the test.
  void TearDown() override { gLog = nullptr; }
  Log log;
};

TEST_F(LoaderTest, BuildsTheSampleFormInListedOrder) {
  TOwned<TfrmSample> f(Create<TfrmSample>(nullptr));
  EXPECT_EQ(f->Name(), "frmSample");
  // Published fields point at the components of their names.
  ASSERT_NE(f->edName, nullptr);
  ASSERT_NE(f->cboKind, nullptr);
  // Owner and parent are separate: the form owns every component directly, however deep it is
  // nested, while Parent follows the nesting in the text.
  EXPECT_EQ(f->edName->Owner(), f.get());
  EXPECT_EQ(f->edName->Parent(), f->gbMain);
  EXPECT_EQ(f->gbMain->Parent(), f.get());
  EXPECT_EQ(f->tsSecond->Parent(), f->pgMain);
  // Owned in creation order.
  std::vector<std::string> names;
  // A container comes first, then its children, then its next sibling: gbMain and its four
  // controls precede chkAll.
  for (int i = 0; i < f->ComponentCount(); ++i) names.push_back(f->Components(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"gbMain", "lblName", "edName", "edCode", "cboKind", "chkAll", "pgMain",
                                              "tsFirst", "tsSecond"}));
  // Values: strings (936 bytes, quotes and #codes), numbers, sets, colours,
  // string lists, the client size after the border style.
  EXPECT_EQ(f->Caption(), GB("样例 form"));
  // Inside quotes a doubled quote stands for one, and #9 is a tab; adjoining pieces join without a
  // plus sign, so 'it''s'#9'x' reads as it's, tab, x.
  EXPECT_EQ(f->edCode->Text(), "it's\tx");
  EXPECT_EQ(f->BorderStyle(), bsDialog);
  EXPECT_EQ(f->ClientWidth(), 300);
  EXPECT_EQ(f->ClientHeight(), 200);
  // The description sets only the client width of 300; the other 6 pixels are the dialog frame, so
  // the result depends on the border style being taken into account.
  EXPECT_EQ(f->Width(), 306);
  EXPECT_EQ(f->Font()->Name(), "SimSun");
  EXPECT_EQ(f->Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(f->edCode->Color(), clRed);
  EXPECT_EQ(f->cboKind->Items()->Count(), 3);
  // Indexes count from zero: string 2 is the third line, and ItemIndex 1 selects "two".
  EXPECT_EQ(f->cboKind->Items()->Strings(2), "three");
  EXPECT_EQ(f->cboKind->ItemIndex(), 1);
  // Children follow the form's font.
  EXPECT_EQ(f->edName->Font()->Name(), "SimSun");
  EXPECT_TRUE(f->edName->ParentFont());
  // References resolved at the end.
  EXPECT_EQ(f->ActiveControl(), f->edName);
  EXPECT_EQ(f->pgMain->ActivePage(), f->tsSecond);
  EXPECT_EQ(f->lblName->FocusControl(), f->edName);
  // Tab order as listed, not as created.
  EXPECT_EQ(f->edCode->TabOrder(), 0);
  EXPECT_EQ(f->edName->TabOrder(), 1);
  // Events come after the plain properties: Checked did not click; Loaded
  // before OnCreate, which sees the loaded values; no state left.
  EXPECT_TRUE(f->chkAll->Checked());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"loaded frmSample", "create abc"}));
  for (int i = 0; i < f->ComponentCount(); ++i) {
    EXPECT_FALSE(f->Components(i)->HasState(csLoading));
    EXPECT_FALSE(f->Components(i)->HasState(csReading));
  }
  EXPECT_FALSE(f->HasState(csLoading));
}

TEST_F(LoaderTest, PropertiesByNameCaseBlindWithEnumAndColourNames) {
  TOwned<TfrmSample> f(Create<TfrmSample>(nullptr));
  TComponent* ed = f->FindComponent("EDNAME");
  ASSERT_EQ(ed, f->edName);
  EXPECT_EQ(GetStrProp(ed, "text"), "abc");
  SetStrProp(ed, "TEXT", "changed");
  EXPECT_EQ(f->edName->Text(), "changed");
  TComponent* combo = f->FindComponent("cbokind");
  EXPECT_EQ(GetEnumProp(combo, "style"), "csDropDownList");
  // The blanks around the name are deliberate: they are dropped before the value is looked up.
  SetEnumProp(combo, "Style", " csSimple ");
  EXPECT_EQ(f->cboKind->Style(), csSimple);
  EXPECT_EQ(GetPropInfo(combo, "Style")->TypeName(), "TComboBoxStyle");
  EXPECT_EQ(GetPropInfo(combo, "Items")->TypeName(), "TStrings");
  const TPropInfo* color = GetPropInfo(f->edCode, "COLOR");
  EXPECT_EQ(color->TypeName(), "TColor");
  EXPECT_EQ(GetPropText(f->edCode, color), "clRed");
  SetPropText(f->edCode, color, "clBtnFace");
  EXPECT_EQ(f->edCode->Color(), clBtnFace);
  // A plain number is accepted in place of a colour name. Red is the low byte of a TColor, so 255
  // is clRed.
  SetPropText(f->edCode, color, "255");
  EXPECT_EQ(f->edCode->Color(), clRed);
  // Through a class property: Font.Name, Font.Style.
  TObject* font = GetObjectProp(f.get(), "Font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetPropInfo(f.get(), "Font")->TypeName(), "TFont");
  SetStrProp(font, "Name", "Tahoma");
  EXPECT_EQ(f->Font()->Name(), "Tahoma");
  EXPECT_EQ(f->edName->Font()->Name(), "Tahoma");  // ParentFont follows
  EXPECT_EQ(GetSetProp(font, "Style"), "[fsBold]");
  EXPECT_EQ(GetEnumProp(f.get(), "BorderStyle"), "bsDialog");
  EXPECT_EQ(GetEnumProp(f.get(), "KeyPreview"), "True");
  // Read-only and missing.
  EXPECT_FALSE(IsPublishedProp(ed, "Caption"));  // an edit has Text, not Caption
  EXPECT_TRUE(IsPublishedProp(f->chkAll, "caption"));
  // Asking whether a property exists answers false for an unknown name, but reading one raises, so
  // code that is unsure has to ask first.
  EXPECT_THROW(GetStrProp(ed, "Nothing"), EPropertyError);
}

TEST_F(LoaderTest, HandlersReadComparedKeptAndReassignedByName) {
  TOwned<TfrmSample> f(Create<TfrmSample>(nullptr));
  TMethod exitName = GetMethodProp(f->edName, "OnExit");
  TMethod exitCode = GetMethodProp(f->edCode, "onexit");
  // A method value is a code address together with the instance it runs on, and both take part in
  // the comparison. exitName and exitCode share the form and differ only in the code.
  EXPECT_EQ(exitName, (TMethod{f->MethodAddress("edNameExit"), f.get()}));
  EXPECT_NE(exitName, exitCode);
  EXPECT_EQ(f->MethodName(exitName.Code), "edNameExit");
  // The description gives cboKind no OnExit, and an unassigned event reads as an empty method and
  // not as an error.
  EXPECT_TRUE(GetMethodProp(f->cboKind, "OnExit").IsEmpty());
  // Redirect, run, put back: the kept handler is the one that runs again.
  SetMethodProp(f->edName, "OnExit", exitCode);
  // Drops the "loaded" and "create" lines from building the form, so that only the two calls below
  // are compared.
  log.Clear();
  f->edName->OnExit(f->edName);
  SetMethodProp(f->edName, "OnExit", exitName);
  f->edName->OnExit(f->edName);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edCodeExit", "edNameExit"}));
  // An event made from the member pointer equals one bound through its name, so the two ways can
  // be mixed in comparisons.
  EXPECT_EQ(f->edName->OnExit, TNotifyEvent::Of<&TfrmSample::edNameExit>(f.get()));
}

TEST_F(LoaderTest, InheritedFormAppliesTheAncestorFirst) {
  TOwned<TfrmSampleChild> f(Create<TfrmSampleChild>(nullptr));
  EXPECT_EQ(f->Name(), "frmSampleChild");
  EXPECT_EQ(f->Caption(), "Child");
  EXPECT_EQ(f->edName->Text(), "child");
  EXPECT_EQ(f->edCode->Text(), "it's\tx");  // untouched ancestor value
  ASSERT_NE(f->edExtra, nullptr);
  EXPECT_EQ(f->edExtra->Parent(), f->gbMain);
  EXPECT_EQ(f->edExtra->TabOrder(), 0);
  // Loaded after each description; OnCreate once, the descendant's handler.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"loaded frmSample", "loaded frmSampleChild", "create child",
                                                  "child create"}));
  // Handlers bind to the most-derived method of the name.
  log.Clear();
  // Only the ancestor's description assigns this event, yet the child's method runs: the name is
  // looked up from the class of the form being built, not from the class whose description holds
  // the line.
  f->edName->OnExit(f->edName);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"child edNameExit"}));
}

TEST_F(LoaderTest, ClassReferenceCreatesAndLoads) {
  RegisterClass(TfrmSample::StaticClass());
  // The lookup goes by text and ignores case, and it needs the RegisterClass call above. The
  // reference is typed as TForm, but it creates the class it was given.
  TClassOf<TForm> ref(FindClass("tfrmsample"));
  TOwned<TForm> f(ref.Create(nullptr));
  EXPECT_EQ(f->ClassName(), "TfrmSample");
  EXPECT_NE(f->FindComponent("edName"), nullptr);
}

TEST_F(LoaderTest, SecondInstanceGetsAUniqueName) {
  // Names have to be unique within one owner, so both forms need the same one for the clash to
  // arise. The owner also frees them, hence the plain pointers.
  TOwned<TComponent> owner(new TComponent(nullptr));
  auto* a = Create<TfrmSample>(owner.get());
  auto* b = Create<TfrmSample>(owner.get());
  EXPECT_EQ(a->Name(), "frmSample");
  EXPECT_EQ(b->Name(), "frmSample_1");
}

// A root that takes any description a test gives it.
class TfrmBare : public TForm {
  KQ_CLASS(TfrmBare, TForm)
public:
  using TForm::TForm;
  void Handler(TObject*) {}
  // Has a different signature on purpose: assigned to OnShow, it is found by name but does not fit
  // TNotifyEvent.
  void KeyHandler(TObject*, Word&, TShiftState) {}
};

KQ_IMPLEMENT_CLASS(TfrmBare, [](TClassBuilder<TfrmBare>& c) {
  // No description is registered here; tests construct the form first and then pass their own to
  // ReadComponentResource.
  c.Method<&TfrmBare::Handler>("Handler");
  c.Method<&TfrmBare::KeyHandler>("KeyHandler");
})

TEST_F(LoaderTest, ErrorsNameWhatFailed) {
  struct Case {
    const char* text;
    const char* expect;  // part of the message
  };
  // These texts are well formed, and the failure comes from applying them to the form. Malformed
  // texts, which fail while being parsed, have a test of their own below.
  const Case cases[] = {
      {"object f: TfrmBare\n  Colour = clRed\nend", "Error reading f.Colour: Property Colour does not exist"},
      {"object f: TfrmBare\n  object e: TNoSuchClass\n  end\nend", "Class TNoSuchClass not found"},
      {"object f: TfrmBare\n  OnShow = Missing\nend", "Method Missing not found"},
      {"object f: TfrmBare\n  OnShow = KeyHandler\nend", "does not fit TNotifyEvent"},
      {"object f: TfrmBare\n  ActiveControl = nowhere\nend", "Invalid reference nowhere"},
      {"object f: TfrmBare\n  Position = poSomewhere\nend", "Error reading f.Position"},
      {"object f: TfrmBare\n  Caption = 12\nend", "Invalid property value"},
      {"object f: TfrmBare\n  object e: TTestEdit\n  end\n  object e: TTestEdit\n  end\nend", "already exists"},
      {"object f: TfrmBare\n  inherited e: TTestEdit\n  end\nend", "no inherited component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets a new form, so whatever a failed read has left behind cannot affect the next
    // one.
    TOwned<TfrmBare> f(new TfrmBare(nullptr, 0));
    try {
      ReadComponentResource(f.get(), *TFormResource::Parse(c.text));
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.expect), std::string::npos) << e.Message();
    }
  }
}

TEST_F(LoaderTest, CollectionsGetOneItemPerEntry) {
  TOwned<TfrmBare> f(new TfrmBare(nullptr, 0));
  ReadComponentResource(f.get(), *TFormResource::Parse(R"(
object f: TfrmBare
  object lv: TTestList
    Columns = <
      item
        Caption = 'Name'
        Width = 80
      end
      item
        Caption = 'Code'
      end>
  end
end
)"));
  auto* lv = dynamic_cast<TTestList*>(f->FindComponent("lv"));
  ASSERT_NE(lv, nullptr);
  ASSERT_EQ(lv->Columns()->Count(), 2);
  auto* first = dynamic_cast<TTestColumn*>(lv->Columns()->Items(0));
  auto* second = dynamic_cast<TTestColumn*>(lv->Columns()->Items(1));
  EXPECT_EQ(first->Caption(), "Name");
  EXPECT_EQ(first->Width(), 80);
  EXPECT_EQ(second->Caption(), "Code");
  // The second entry gives no Width, so 50 is the column's default; values of the first item do
  // not carry over.
  EXPECT_EQ(second->Width(), 50);
  try {
    // Reads into the same form again, with "inherited" because lv already exists and "object"
    // would clash with its name. The message has to give the full path down to the item's index,
    // counted from zero.
    ReadComponentResource(f.get(), *TFormResource::Parse("object f: TfrmBare\n  inherited lv: TTestList\n"
                                                         "    Columns = <item Wide = 1 end>\n  end\nend"));
    ADD_FAILURE() << "read";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("f.lv.Columns[0].Wide"), std::string::npos) << e.Message();
  }
}

TEST_F(LoaderTest, MalformedTextsRaiseParserErrorsWithTheLine) {
  // Deeper than any form: the parser refuses it before the stack runs out.
  const std::string deepList = "object f: TfrmBare\n  Tag = " + std::string(30000, '(') + "\nend";
  std::string deepObjects;
  // None of these objects is closed by an "end", so each line opens inside the one before and the
  // nesting reaches 30000 levels.
  for (int i = 0; i < 30000; ++i) deepObjects += "object a: TTestEdit\n";
  // Besides the two deep texts there are numbers past their range (one below the lowest signed
  // 64-bit value, a hex number of more than 64 bits, an exponent no double can hold), and broken
  // structure: an open string or set, a property without a value, a missing "end", an unknown
  // keyword and text after the last "end".
  const std::string texts[] = {
      deepList,
      deepObjects,
      "object f: TfrmBare\n  Hint = #99999999999\nend",
      "object f: TfrmBare\n  Left = 99999999999999999999999\nend",
      "object f: TfrmBare\n  Left = -9223372036854775809\nend",
      "object f: TfrmBare\n  Left = $1FFFFFFFFFFFFFFFF\nend",
      "object f: TfrmBare\n  Left = 1e999\nend",
      "object f: TfrmBare\n  Caption = 'open\nend",
      "object f: TfrmBare\n  Caption\nend",
      "object f: TfrmBare\n  Font.Style = [fsBold\nend",
      "object f: TfrmBare\n  Left = 1\n",
      "thing f: TfrmBare\nend",
      "object f: TfrmBare\nend\nextra",
  };
  for (const std::string& t : texts) {
    // Cuts the trace to 80 characters, as the two deep texts run to tens of thousands.
    SCOPED_TRACE(t.substr(0, 80));
    try {
      TFormResource::Parse(t);
      ADD_FAILURE() << "parsed";
    } catch (const EParserError& e) {
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // message begins with "Line ".
      EXPECT_EQ(e.Message().rfind("Line ", 0), 0u) << e.Message();
    }
  }
  // The accepted side of the limits above: -9223372036854775808 is the lowest signed 64-bit value
  // and sixteen F digits just fill 64 bits. Comments are skipped both on a line of their own and
  // after an entry.
  auto ok = TFormResource::Parse(
      "// comment\nobject f: TfrmBare // trailing\n  Left = -3\n  Hint = #65#66'C'\n  Tag = -9223372036854775808\n"
      "  HelpContext = $FFFFFFFFFFFFFFFF\nend");
  // Left, Hint, Tag and HelpContext, kept in the order of the text, so index 1 is Hint: #65 and
  // #66 are A and B, joined with 'C'.
  EXPECT_EQ(ok->Root().properties.size(), 4u);
  EXPECT_EQ(ok->Root().properties[1].value.text, "ABC");
}

class TfrmBroken : public TfrmBare {
  KQ_CLASS(TfrmBroken, TfrmBare)
public:
  using TfrmBare::TfrmBare;
  ~TfrmBroken() override { ++destroyed; }
  // Counts over the whole process and is not reset, while the test below expects exactly 1, so no
  // other test may destroy a TfrmBroken before it.
  static inline int destroyed = 0;
};

KQ_IMPLEMENT_CLASS(TfrmBroken, [](TClassBuilder<TfrmBroken>& c) {
  // The text parses, and the edit exists by the time its unknown property Bad fails, so the error
  // strikes a form that is already partly built.
  c.Resource(TFormResource::Parse("object frmBroken: TfrmBroken\n  object e: TTestEdit\n    Bad = 1\n  end\nend"));
})

TEST_F(LoaderTest, AFailedDescriptionFailsTheCreation) {
  int forms = Screen()->FormCount();
  TOwned<TComponent> owner(new TComponent(nullptr));
  EXPECT_THROW(Create<TfrmBroken>(owner.get()), EReadError);
  // The exception must leave nothing behind: the half-built form is destroyed once, and both its
  // owner and the screen's form list are as they were before.
  EXPECT_EQ(TfrmBroken::destroyed, 1);
  EXPECT_EQ(owner->ComponentCount(), 0);
  EXPECT_EQ(Screen()->FormCount(), forms);
}

class TdmSample : public TDataModule {
  KQ_CLASS(TdmSample, TDataModule)
public:
  using TDataModule::TDataModule;
  TPopupMenu* pmMain = nullptr;
  TMenuItem* miOpen = nullptr;
  TImageList* ilMenu = nullptr;
  std::vector<std::string>* events = nullptr;
  void DataModuleCreate(TObject*) {
    // The count shows that the menu was loaded before OnCreate ran; the event reads "create 2".
    if (events) events->push_back("create " + std::to_string(pmMain->Items()->Count()));
  }
  void DataModuleDestroy(TObject*) {
    if (events) events->push_back("destroy");
  }
  void AfterConstruction() override {
    // Has to come before the inherited call: OnCreate runs while Create is still under way, when
    // the test has no pointer through which to set the member itself. Hence the static hand-over.
    events = sEvents;
    inherited::AfterConstruction();
  }
  static inline std::vector<std::string>* sEvents = nullptr;
};

KQ_IMPLEMENT_CLASS(TdmSample, [](TClassBuilder<TdmSample>& c) {
  c.Field("pmMain", &TdmSample::pmMain);
  c.Field("miOpen", &TdmSample::miOpen);
  c.Field("ilMenu", &TdmSample::ilMenu);
  c.Method<&TdmSample::DataModuleCreate>("DataModuleCreate");
  c.Method<&TdmSample::DataModuleDestroy>("DataModuleDestroy");
  // Images names a list that is read only after the menu. Menu items nest by position in the text,
  // so miRecent belongs to miOpen and not to the menu directly. Components without a registered
  // field, such as miClose, are created all the same and reached by index or caption.
  c.Resource(TFormResource::Parse(R"(
object dmSample: TdmSample
  OnCreate = DataModuleCreate
  OnDestroy = DataModuleDestroy
  object pmMain: TPopupMenu
    Images = ilMenu
    object miOpen: TMenuItem
      Caption = '&Open'
      ImageIndex = 1
      object miRecent: TMenuItem
        Caption = 'Recent'
        RadioItem = True
        Checked = True
      end
    end
    object miClose: TMenuItem
      Caption = 'Close'
    end
  end
  object ilMenu: TImageList
  end
end
)"));
})

TEST_F(LoaderTest, DataModulesLoadLikeFormsAndMenuItemsNest) {
  std::vector<std::string> events;
  TdmSample::sEvents = &events;
  auto* dm = Create<TdmSample>(nullptr);
  // The module has taken its own copy of the pointer, and clearing the static keeps modules
  // created later from writing to this test's local vector.
  TdmSample::sEvents = nullptr;
  ASSERT_NE(dm->pmMain, nullptr);
  EXPECT_EQ(dm->pmMain->Items()->Count(), 2);
  EXPECT_EQ(dm->pmMain->Items()->Items(0), dm->miOpen);
  EXPECT_EQ(dm->miOpen->Count(), 1);
  EXPECT_TRUE(dm->miOpen->Items(0)->Checked());
  EXPECT_EQ(dm->miOpen->GetParentMenu(), dm->pmMain);
  // The caption in the description is '&Open', so the search ignores both the accelerator mark and
  // case.
  EXPECT_EQ(dm->pmMain->Items()->Find("open"), dm->miOpen);
  // Freed by hand and not through TOwned, because "destroy" must be in the list before it is
  // compared.
  dm->Free();
  EXPECT_EQ(events, (std::vector<std::string>{"create 2", "destroy"}));
}

TEST_F(LoaderTest, AMenuFindsItsImagesByReferenceAndForgetsThemWhenFreed) {
  TOwned<TdmSample> dm(Create<TdmSample>(nullptr));
  TImageList* images = dm->ilMenu;
  ASSERT_NE(images, nullptr);
  // Named before it was read: resolved at the end of the read.
  EXPECT_EQ(dm->pmMain->Images(), images);
  EXPECT_EQ(GetObjectProp(dm->pmMain, "images"), images);
  EXPECT_EQ(dm->miOpen->ImageIndex(), 1);
  // miClose sets no ImageIndex, and -1 is the default that stands for no image.
  EXPECT_EQ(dm->pmMain->Items()->Find("Close")->ImageIndex(), -1);
  // Frees the list ahead of the module that owns it. The menu has to drop its reference by itself,
  // while ImageIndex is a plain number and keeps its value.
  images->Free();
  EXPECT_EQ(dm->pmMain->Images(), nullptr);
  EXPECT_EQ(dm->miOpen->ImageIndex(), 1);
}

} // namespace
} // namespace kq::vcltest
