#pragma once
// The options form in-process: a test form of its own program (TSTU01), a
// host object and an application server whose answers each test sets, and
// a fixture with the platform's registry and client INI in a private
// folder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "framework/BaseGene.h"
#include "platform/com/Automation.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kqtest {

using kq::AnsiString;
using kq::Variant;

// TSTU01's options form: frmTSTU01 with a few controls on its first page;
// it records OK presses and direct runs, and names the server the test
// gives it.
class TfrmTstUnit : public kqr::TfrmBaseGene {
  KQ_CLASS(TfrmTstUnit, kqr::TfrmBaseGene)
public:
  explicit TfrmTstUnit(kq::TComponent* AOwner);
  ~TfrmTstUnit() override;

  void SetServerName(kqr::TSocketConnection* Connection) override;
  bool RunDirect(int Mode) override;
  void btnOkClick(kq::TObject* Sender);
  void edCodeExit(kq::TObject* Sender);
  void edCodeEnter(kq::TObject* Sender);

  kq::TEdit* edCode = nullptr;
  kq::TMemo* meNotes = nullptr;
  kq::TMaskEdit* meDate = nullptr;
  kq::TEdit* edDate2 = nullptr;
  kq::TEdit* edDate = nullptr;
  kqr::TSelectPanel* spRange = nullptr;
  kq::TComboBox* cbKind = nullptr;
  kq::TCheckBox* chkFlag = nullptr;
  kq::TLabel* lblInfo = nullptr;
  kq::TDrawGrid* dgRows = nullptr;

  static AnsiString serverName;  // what SetServerName names
  std::vector<int> runDirect;
  int okClicks = 0;
  std::vector<std::string> log;  // "edCode.Exit", ...
};

// A form that frees itself (a close posts its release) or is freed at the
// end of the scope, whichever comes first.
class FormHolder {
public:
  explicit FormHolder(TfrmTstUnit* form) : form_(form), handle_(form->Handle()) {}
  ~FormHolder();
  FormHolder(const FormHolder&) = delete;
  FormHolder& operator=(const FormHolder&) = delete;
  TfrmTstUnit* operator->() const { return form_; }
  TfrmTstUnit* get() const { return form_; }
  // The form is gone (released by its close).
  bool Freed() const;

private:
  TfrmTstUnit* form_;
  kq::HWND handle_;
};

class FormTest : public ::testing::Test {
public:
  // [user, company, database, window, fifth] (bounds 0..count-1).
  static Variant StartArray(int count = 5);

protected:
  FormTest();
  ~FormTest() override;

  // The client INI with the server address and port (and extra lines).
  void WriteClientIni(const std::string& address, int port = 211, const std::string& extra = {});
  // A form of the test program, its module a plug-in library, with the
  // fake host object; not started.
  std::unique_ptr<FormHolder> NewForm(const std::string& module = "/opt/kqr/TSTU01C.so");
  // A new form, started with the five-element array; the start's answer
  // must be true.
  std::unique_ptr<FormHolder> StartedForm();
  static void Pump() { kq::Application()->ProcessMessages(); }

  kq::test::PlatformFixture platform;
  kq::TScriptedModalDriver modal;
  FakeHost host;
  // "MortekS.dmMortek" created in-process: how often, the last object.
  int serversCreated = 0;
};

// The language packages' folder of the client (code page 936: CHS).
std::string LangDir(const kq::test::PlatformFixture& p, const std::string& lang = "CHS");

} // namespace kqtest
