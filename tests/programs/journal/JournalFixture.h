#pragma once
// The journal form in-process: the host's own objects over the demo
// companies (DEMO01 complete, DEMO02 without a first period), a pick
// dialog that records what it offers, an application server that records
// the requests it is handed, and a scripted answer for every message box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/com/Automation.h"
#include "platform/vcl/UserDriver.h"
#include "programs/journal/Qopr52.h"
#include "tests/host/HostFixture.h"

namespace kqtest {

using kq::AnsiString;
using kq::GB;
using kq::Variant;
using kqr::TfrmQopr52;

// The application server's side a submission uses; its requests are kept.
class RecordingServer : public kq::AutomationObject {
public:
  RecordingServer();
  std::vector<Variant> requests;
};

// The code-lookup server "SelkorC.Class1": every ShowTree argument kept,
// the answer set by the test.
class RecordingTree : public kq::AutomationObject {
public:
  RecordingTree();
  std::vector<Variant> calls;
  AnsiString answer;
};

class JournalTest : public ::testing::Test {
protected:
  JournalTest();
  ~JournalTest() override;

  // A journal form started on the database, shown; the start must succeed.
  // DEMO02 is its own company; every other database is a copy of DEMO01's.
  TfrmQopr52* Start(const std::string& database = "DEMO01");
  // The same form class, not started (its module the deliverable).
  TfrmQopr52* NewForm();
  // The form's request after collecting it; the test fails without one.
  Variant Collect(TfrmQopr52* form);
  // The message boxes shown so far, their texts.
  std::vector<AnsiString> Messages() const;

  kq::test::HostFixture host;
  kq::TScriptedModalDriver modal;
  std::shared_ptr<kq::test::RecordingPickDialog> dialog;
  std::shared_ptr<RecordingServer> server;
  std::shared_ptr<RecordingTree> tree;

private:
  std::vector<kq::HWND> forms_;
};

// A variant as one line of text: arrays in brackets, texts quoted and
// shown as UTF-8, control characters as #n.
std::string Render(const Variant& v);

} // namespace kqtest
