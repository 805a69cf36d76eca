// Condition schemes against the real application server, in-process and
// over kqappserver: a name another session stored after the list was read
// passes the list's own checks, and the server's refusal of the rename
// reaches the user.
#include <gtest/gtest.h>

#include <memory>

#include "FakeHost.h"
#include "OptForm.h"
#include "appserver/server/DmMortek.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/UserDriver.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/support/Fixture.h"

namespace {

using kq::AnsiString;
using kq::Variant;
using kqtest::TfrmTstOpt;

class SchemeServerTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    platform.writeCorvaneRegistry();
    platform.settings().serverDataDir = (platform.root() / "data").string();
    KqMortekInit();
    std::string address = "127.0.0.1";
    int port = 211;
    if (std::string(GetParam()) == "socket") {
      server = std::make_unique<kq::test::ServerProcess>(KQ_APPSERVER_EXE, (platform.root() / "data").string());
      address = "localhost";
      port = server->Port();
    }
    platform.writeFile("client/CorvaneC.ini", "[Server Information]\r\nComputerName=" + address +
                                                   "\r\nServerPort=" + std::to_string(port) + "\r\n");
  }
  void TearDown() override {
    for (TfrmTstOpt* f : forms) f->Free();
    kq::Application()->ClearMessages();
    server.reset();
    KqMortekFini();
  }

  // A started form of the test program; each form is a session of its own.
  TfrmTstOpt* Started() {
    auto* form = kq::Create<TfrmTstOpt>(nullptr);
    forms.push_back(form);
    form->FHostObj = host.Object();
    form->SetModuleFileName("/opt/kqr/TSTO01C.so");
    EXPECT_TRUE(form->Initialize(kq::VarArrayOf(
        {Variant("U796"), Variant("DEMO01"), Variant("DB01"), Variant(0), Variant()})));
    return form;
  }

  kq::test::PlatformFixture platform;
  kq::TScriptedModalDriver modal;
  kqtest::FakeHost host;
  std::unique_ptr<kq::test::ServerProcess> server;
  std::vector<TfrmTstOpt*> forms;
};

TEST_P(SchemeServerTest, ARenameOntoANameStoredMeanwhileIsRefused) {
  TfrmTstOpt* a = Started();
  TfrmTstOpt* b = Started();
  a->edCode->SetText("1001");
  EXPECT_TRUE(a->SaveCondition(a->FSchemeControls, "Alpha", false));
  EXPECT_TRUE(a->LoadConditionList());
  ASSERT_EQ(a->lstCondition->Items()->Count(), 1);
  kq::TListItem* item = a->lstCondition->Items()->Item(0);
  ASSERT_EQ(item->Caption(), "Alpha");

  // Another client stores Beta; Alpha it may not overwrite unasked.
  EXPECT_TRUE(b->SaveCondition(b->FSchemeControls, "Beta", false));
  EXPECT_FALSE(b->SaveCondition(b->FSchemeControls, "Alpha", false));

  modal.Answer(kq::mrOk);
  AnsiString typed = "Beta";
  try {
    a->lstConditionEdited(a->lstCondition, item, typed);
    ADD_FAILURE() << "the refusal was not raised";
  } catch (const kq::Exception& e) {
    EXPECT_EQ(e.Message(), "a scheme of the new name exists already");
  }
  EXPECT_EQ(typed, "Alpha");
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(kq::TrimRight(modal.Shown()[0].Message), kq::GB("更改方案名失败!"));

  // The client row kept its name: Alpha still opens.
  a->edCode->SetText("");
  a->lstCondition->SetSelected(item);
  a->btnOpenClick(nullptr);
  EXPECT_EQ(a->edCode->Text(), "1001");
  EXPECT_TRUE(a->LoadConditionList());
  EXPECT_EQ(a->lstCondition->Items()->Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Server, SchemeServerTest, ::testing::Values("local", "socket"));

} // namespace
