/*
 * Declares the test form to the class registry with its resource text, and sets up what it needs
 * to start in-process. The fixture's constructor writes the registry and the client INI and
 * registers a server factory; after that a form gets its host object and module name, and only
 * then is it initialized. Forms are held by a holder that copes with their freeing themselves, and
 * the fixture's destructor takes back what it left in process-wide state.
 */
#include "FormTestSupport.h"

#include "SchemeServer.h"

#include "platform/vcl/FormLoader.h"

namespace kqtest {

// ---- the test form ----------------------------------------------------------------------------

AnsiString TfrmTstUnit::serverName = "MortekS.dmMortek";

// The names given to Field and Method are the ones the resource text uses, so a control or handler
// renamed in one place must be renamed in the other. The inherited entries refer to objects of the
// base form, the object entries add new ones. edDate sits beside edCode but has TabOrder 8, so it
// comes last in the tab sequence.
KQ_IMPLEMENT_CLASS(TfrmTstUnit, [](kq::TClassBuilder<TfrmTstUnit>& c) {
  c.Field("edCode", &TfrmTstUnit::edCode);
  c.Field("meNotes", &TfrmTstUnit::meNotes);
  c.Field("meDate", &TfrmTstUnit::meDate);
  c.Field("edDate2", &TfrmTstUnit::edDate2);
  c.Field("edDate", &TfrmTstUnit::edDate);
  c.Field("spRange", &TfrmTstUnit::spRange);
  c.Field("cbKind", &TfrmTstUnit::cbKind);
  c.Field("chkFlag", &TfrmTstUnit::chkFlag);
  c.Field("lblInfo", &TfrmTstUnit::lblInfo);
  c.Field("dgRows", &TfrmTstUnit::dgRows);
  c.Method<&TfrmTstUnit::btnOkClick>("btnOkClick");
  c.Method<&TfrmTstUnit::edCodeExit>("edCodeExit");
  c.Method<&TfrmTstUnit::edCodeEnter>("edCodeEnter");
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmTSTU01: TfrmTstUnit
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object edCode: TEdit
        Left = 8
        Top = 8
        Width = 100
        Height = 21
        TabOrder = 0
        OnEnter = edCodeEnter
        OnExit = edCodeExit
      end
      object meNotes: TMemo
        Left = 8
        Top = 36
        Width = 200
        Height = 60
        TabOrder = 1
      end
      object meDate: TMaskEdit
        Left = 8
        Top = 100
        Width = 100
        Height = 21
        TabOrder = 2
      end
      object edDate2: TEdit
        Left = 120
        Top = 100
        Width = 100
        Height = 21
        TabOrder = 3
      end
      object spRange: TSelectPanel
        Left = 8
        Top = 128
        Width = 300
        Height = 60
        TabOrder = 4
      end
      object cbKind: TComboBox
        Left = 8
        Top = 196
        Width = 100
        Height = 21
        TabOrder = 5
      end
      object chkFlag: TCheckBox
        Left = 120
        Top = 196
        Width = 100
        Height = 17
        TabOrder = 6
      end
      object dgRows: TDrawGrid
        Left = 8
        Top = 220
        Width = 200
        Height = 40
        ColCount = 3
        RowCount = 2
        FixedCols = 1
        FixedRows = 0
        TabOrder = 7
      end
      object edDate: TEdit
        Left = 220
        Top = 8
        Width = 80
        Height = 21
        TabOrder = 8
      end
      object lblInfo: TLabel
        Left = 220
        Top = 40
        Caption = 'info'
      end
    end
  end
end
)"));
})

TfrmTstUnit::TfrmTstUnit(kq::TComponent* AOwner) : kqr::TfrmBaseGene(AOwner) {}

TfrmTstUnit::~TfrmTstUnit() = default;

// Reads the static at the time of the call, so a test that wants another server must set
// serverName before the form connects.
void TfrmTstUnit::SetServerName(kqr::TSocketConnection* Connection) { Connection->SetServerName(serverName); }

bool TfrmTstUnit::RunDirect(int Mode) {
  runDirect.push_back(Mode);
  return true;
}

void TfrmTstUnit::btnOkClick(kq::TObject*) { ++okClicks; }
void TfrmTstUnit::edCodeExit(kq::TObject*) { log.push_back("edCode.Exit"); }
void TfrmTstUnit::edCodeEnter(kq::TObject*) { log.push_back("edCode.Enter"); }

// A form already released by its close must not be freed a second time.
FormHolder::~FormHolder() {
  if (!Freed()) form_->Free();
}

// Looks up the handle saved at construction and never dereferences form_, which may dangle by now.
// A handle that finds nothing, or some other control, counts as freed.
bool FormHolder::Freed() const { return kq::FindControl(handle_) != form_; }

// ---- the fixture -----------------------------------------------------------------------------

FormTest::FormTest() {
  // The static outlives each test, so a name set by an earlier one is put back here.
  TfrmTstUnit::serverName = "MortekS.dmMortek";
  platform.writeCorvaneRegistry();
  WriteClientIni("127.0.0.1");
  // The factory captures this, so it may not stay registered longer than the fixture lives. Each
  // creation adds one to serversCreated and yields a new object.
  kq::RegisterComFactory("MortekS.dmMortek", [this] {
    ++serversCreated;
    auto server = std::make_shared<kq::AutomationObject>();
    AddEmptySchemes(*server);
    return kq::DispatchPtr(server);
  });
}

FormTest::~FormTest() {
  // The message queue belongs to the shared application object; messages still waiting would
  // otherwise be handled in a later test.
  kq::Application()->ClearMessages();
  kq::UnregisterComFactory("MortekS.dmMortek");
}

// extra follows ServerPort directly: plain key lines land in the same section, while text that
// starts with a bracketed header opens its own.
void FormTest::WriteClientIni(const std::string& address, int port, const std::string& extra) {
  platform.writeFile("client/CorvaneC.ini", "[Server Information]\r\nComputerName=" + address +
                                                "\r\nServerPort=" + std::to_string(port) + "\r\n" + extra);
}

std::unique_ptr<FormHolder> FormTest::NewForm(const std::string& module) {
  // The holder takes the form before anything else is set, so the form is freed even if a later
  // step throws.
  auto holder = std::make_unique<FormHolder>(kq::Create<TfrmTstUnit>(nullptr));
  (*holder)->FHostObj = host.Object();
  (*holder)->SetModuleFileName(module);
  return holder;
}

// A count of 3 gives bounds 0..2 with the user, company and database; elements past the fifth stay
// as VarArrayCreate left them.
Variant FormTest::StartArray(int count) {
  Variant a = kq::VarArrayCreate({0, count - 1});
  const Variant values[] = {Variant("U796"), Variant("DEMO01"), Variant("DB01"), Variant(0), Variant()};
  for (int i = 0; i < count && i < 5; ++i) a.PutElement({i}, values[i]);
  return a;
}

std::unique_ptr<FormHolder> FormTest::StartedForm() {
  auto form = NewForm();
  // EXPECT rather than ASSERT, which can't be used in a function that returns a value; after a
  // failed start the caller still gets the form.
  EXPECT_TRUE((*form)->Initialize(StartArray()));
  return form;
}

std::string LangDir(const kq::test::PlatformFixture& p, const std::string& lang) {
  // Ends in a slash, so a file name can be appended directly.
  return (p.clientDir() / "MultiLanguage" / lang).string() + "/";
}

} // namespace kqtest
