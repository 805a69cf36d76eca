// The controller as the host drives it, through a real dlopen of the test
// plug-in (tests/fixtures/testplugin/TestGeneForm.h says what its form does).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestPlugin.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kqtest {
namespace {

using kq::VarArrayOf;
using kq::Variant;
using kqr::TDLLBaseController;
using kqr::WordFalse;
using kqr::WordTrue;
using Codes = std::vector<std::int32_t>;
using Entries = std::vector<std::string>;

// Tests compare the whole text, so the carriage return after the first line is part of what the
// plug-in has to raise.
const char* const kDLLControllerClassError = "KQR DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible";
const char* const kFormClassError = "KQR DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible";

// The job number the test form submits, as the host reads it: a wide string.
Variant JobNumber() { return Variant(u"000000010001"); }
// Run parameters R = [mode].
Variant RunParams(int mode) { return VarArrayOf({Variant(mode)}); }

// The message of the kq::Exception f raises; "" when it raises none.
std::string MessageOf(const std::function<void()>& f) {
  // Catches kq::Exception and its descendants; another exception type passes through and fails the
  // test by itself. An exception with an empty message would look the same as none, so callers
  // compare with a full text.
  try {
    f();
  } catch (const kq::Exception& e) {
    return e.Message();
  }
  return {};
}

// Members are destroyed in reverse order: the plug-in goes before the modal driver and the
// platform it runs on. Controllers are locals of the test bodies, so they are gone before the
// plug-in object is destroyed.
class ControllerTest : public ::testing::Test {
protected:
  // GetController gives the exported function and the second pair of parentheses calls it. A call
  // makes a new controller, which the returned pointer then owns.
  ControllerPtr NewController() { return ControllerPtr(plugin.GetController()()); }
  // A closing form is freed from the message queue, not inside the call that closes it, so tests
  // pump before they expect FormFreed to be true.
  static void Pump() { kq::Application()->ProcessMessages(); }

  kq::test::PlatformFixture platform;
  // A modal form or dialog nothing answers fails the test.
  kq::TScriptedModalDriver modal;
  TestPlugin plugin{"TSTG01C"};
};

TEST_F(ControllerTest, TwoControllersAreIndependent) {
  EventLog logA, logB;
  // Declared after the logs and therefore destroyed before them: b still has its form when the
  // test ends, and the events of freeing it need a live log.
  ControllerPtr a = NewController();
  ControllerPtr b = NewController();
  ASSERT_NE(a.get(), b.get());
  // State of a controller no form was started on: it reports the form as freed, and result, host
  // object and callback are unset.
  for (TDLLBaseController* c : {a.get(), b.get()}) {
    EXPECT_TRUE(c->FormFreed());
    EXPECT_EQ(c->FResultCode, 0);
    EXPECT_TRUE(c->FResultValue.IsEmpty());
    EXPECT_TRUE(c->FHostApp.IsEmpty());
    EXPECT_TRUE(c->FOnEvent.Method.IsEmpty());
  }
  logA.Attach(a.get());
  logB.Attach(b.get());
  ASSERT_EQ(a->StartForm(StartArray("C01")), 0);
  ASSERT_EQ(b->StartForm(StartArray("C02")), 0);
  EXPECT_NE(a->GetFormHandle(), b->GetFormHandle());

  // Element 1 holds the run parameters. Mode 2 submits and closes without a dialog, which leaves
  // result code 1 and the job number.
  ASSERT_EQ(a->ApplyParams(VarArrayOf({Variant(), RunParams(2)})), 0);
  Pump();
  EXPECT_TRUE(a->FormFreed());
  EXPECT_EQ(a->FResultCode, 1);
  EXPECT_EQ(a->FResultValue, JobNumber());
  EXPECT_FALSE(b->FormFreed());
  EXPECT_EQ(b->FResultCode, 0);
  EXPECT_TRUE(b->FResultValue.IsEmpty());
  // The form was never shown, so no 0x110 or 0x120 stands between the start and the destruction.
  EXPECT_EQ(logA.Codes(), (Codes{0x100, 0x130}));
  EXPECT_EQ(logB.Codes(), (Codes{0x100}));
  for (const EventLog::Event& e : logA.events) EXPECT_EQ(e.controller, a.get());
  // The first argument of StartArray comes back as element 1, so "C02" shows that b's form kept
  // its own start values.
  Variant info;
  ASSERT_EQ(b->GetFormInfo(info), 0);
  EXPECT_EQ(info[1], Variant(u"C02"));
}

TEST_F(ControllerTest, WithoutCallbackNothingIsDelivered) {
  // Never set, and set with an object but no code: both are unset.
  for (bool dataOnly : {false, true}) {
    SCOPED_TRACE(dataOnly ? "data without code" : "never set");
    EventLog log;
    ControllerPtr c = NewController();
    // Set by hand because Attach would install the callback as well, and this test is about its
    // absence.
    c->FHostApp = log.HostObject();
    // The method pointer now has an object but a null code address. The controller has to decide
    // by the code half, since calling on the strength of the object alone would jump through null.
    if (dataOnly) c->FOnEvent.Method.Data = &log;
    ASSERT_EQ(c->StartForm(StartArray()), 0);
    c->SetFormVisible(WordTrue);
    EXPECT_EQ(c->GetFormVisible(), WordTrue);
    c->SetFormVisible(WordFalse);
    // With a callback this call delivers 0x140, as the ordered test below shows.
    c->DoUserEvent(nullptr);
    c->FreeForm();
    EXPECT_TRUE(c->FormFreed());
    EXPECT_TRUE(log.events.empty());
    // The form's own handlers ran all the same.
    EXPECT_EQ(log.entries, (Entries{"form.Initialize", "form.OnShow", "form.OnHide", "form.OnDestroy"}));
  }
}

TEST_F(ControllerTest, EventsOfOneFormArriveInOrder) {
  EventLog log;
  ControllerPtr c = NewController();
  log.Attach(c.get());
  ASSERT_EQ(c->StartForm(StartArray()), 0);
  // Two rounds show that showing and hiding report on each change and not just the first time.
  for (int i = 0; i < 2; ++i) {
    c->SetFormVisible(WordTrue);
    c->SetFormVisible(WordFalse);
  }
  c->DoUserEvent(nullptr);
  // Freed while shown: hidden first, then destroyed.
  c->SetFormVisible(WordTrue);
  c->FreeForm();
  // The order is part of the contract: 0x100 precedes the form's Initialize, while 0x110, 0x120
  // and 0x130 follow the form's own OnShow, OnHide and OnDestroy. A host that hears 0x130
  // therefore knows the form's handler has already run.
  EXPECT_EQ(log.entries, (Entries{"0x100", "form.Initialize",                      //
                                  "form.OnShow", "0x110", "form.OnHide", "0x120",  //
                                  "form.OnShow", "0x110", "form.OnHide", "0x120",  //
                                  "0x140",                                         //
                                  "form.OnShow", "0x110", "form.OnHide", "0x120",  //
                                  "form.OnDestroy", "0x130"}));
  EXPECT_TRUE(c->FormFreed());
}

TEST_F(ControllerTest, StartGivesTheFormItsModuleFileAndHostObject) {
  EventLog log;
  ControllerPtr c = NewController();
  log.Attach(c.get());
  ASSERT_EQ(c->StartForm(StartArray()), 0);
  // The form reached the host object it was given before it started.
  EXPECT_EQ(log.entries, (Entries{"0x100", "form.Initialize"}));
  // Checked first because equivalent() throws on a path that does not exist. It compares the files
  // and not their spelling, so a relative path or a link to the plug-in would pass too.
  ASSERT_FALSE(log.moduleFileName.empty());
  EXPECT_TRUE(std::filesystem::equivalent(log.moduleFileName, plugin.Path())) << log.moduleFileName;
}

TEST_F(ControllerTest, RefusedStartKeepsTheFormUntilFreed) {
  EventLog log;
  ControllerPtr c = NewController();
  log.Attach(c.get());
  // The form refuses this start, yet it has been created by then: 0x100 went out before Initialize
  // ran. A host that gets -1 still has a form to free.
  EXPECT_EQ(c->StartForm(StartArray("C01", "NODB")), -1);
  EXPECT_FALSE(c->FormFreed());
  EXPECT_EQ(log.Codes(), (Codes{0x100}));
  c->FreeForm();
  EXPECT_TRUE(c->FormFreed());
  EXPECT_EQ(log.Codes(), (Codes{0x100, 0x130}));
}

TEST_F(ControllerTest, SecondStartIsRefusedAndChangesNothing) {
  EventLog log;
  ControllerPtr c = NewController();
  log.Attach(c.get());
  ASSERT_EQ(c->StartForm(StartArray("C01")), 0);
  kq::HWND handle = c->GetFormHandle();
  // Refused because a form exists, whatever the start values. The unchanged handle and "C01" below
  // show that the first form was neither replaced nor initialised again.
  EXPECT_EQ(c->StartForm(StartArray("C02")), -1);
  EXPECT_EQ(c->GetFormHandle(), handle);
  Variant info;
  ASSERT_EQ(c->GetFormInfo(info), 0);
  EXPECT_EQ(info[1], Variant(u"C01"));
  c->SetFormVisible(WordTrue);
  c->SetFormVisible(WordFalse);
  c->FreeForm();
  EXPECT_EQ(log.entries, (Entries{"0x100", "form.Initialize", "form.OnShow", "0x110", "form.OnHide", "0x120",
                                  "form.OnDestroy", "0x130"}));

  // Without a form a start makes a fresh one.
  ASSERT_EQ(c->StartForm(StartArray("C03")), 0);
  // The log runs on over both forms: four codes of the first, then 0x100 of the new one.
  EXPECT_EQ(log.Codes(), (Codes{0x100, 0x110, 0x120, 0x130, 0x100}));
  ASSERT_EQ(c->GetFormInfo(info), 0);
  EXPECT_EQ(info[1], Variant(u"C03"));
}

// One way to end a form and the result it must leave. In this table 1 goes with a submitted job, 2
// with a cancel and 0 with a plain close; just the submitted ones carry a job number.
struct CloseCase {
  const char* name;
  // An ASSERT inside such a function leaves only that function, so the test body goes on to its
  // own checks.
  std::function<void(kq::TScriptedModalDriver&, TDLLBaseController*)> close;
  std::int32_t resultCode;
  Variant resultValue;
};

TEST_F(ControllerTest, ClosingTheFormByAnyMeansFreesItAndKeepsTheResult) {
  const std::vector<CloseCase> cases = {
      {"run parameters through ApplyParams",
       [](auto&, TDLLBaseController* c) { ASSERT_EQ(c->ApplyParams(VarArrayOf({Variant(), RunParams(2)})), 0); },
       1, JobNumber()},
      {"run parameters through PostHostData",
       [](auto&, TDLLBaseController* c) { ASSERT_EQ(c->PostHostData(5, 0, RunParams(1)), 0); }, 1, JobNumber()},
      {"Esc", [](auto&, TDLLBaseController* c) { kq::TUserDriver::PressKey(FormOf(c), kq::VK_ESCAPE); }, 2,
       Variant()},
      {"Close", [](auto&, TDLLBaseController* c) { FormOf(c)->Close(); }, 0, Variant()},
      {"dialog answered Yes",
       [](kq::TScriptedModalDriver& m, TDLLBaseController* c) {
         // The answer is queued before the call, because mode 3 opens its dialog inside
         // ApplyParams and that does not return until the dialog is answered.
         m.Answer(kq::mrYes);
         ASSERT_EQ(c->ApplyParams(VarArrayOf({Variant(), RunParams(3)})), 0);
       },
       1, JobNumber()},
      {"dialog answered No",
       [](kq::TScriptedModalDriver& m, TDLLBaseController* c) {
         // Answering No closes the form as well, with the same result as Esc.
         m.Answer(kq::mrNo);
         ASSERT_EQ(c->ApplyParams(VarArrayOf({Variant(), RunParams(3)})), 0);
       },
       2, Variant()},
  };
  for (const CloseCase& k : cases) {
    SCOPED_TRACE(k.name);
    EventLog log;
    ControllerPtr c = NewController();
    log.Attach(c.get());
    ASSERT_EQ(c->StartForm(StartArray()), 0);
    c->SetFormVisible(WordTrue);
    k.close(modal, c.get());
    Pump();

    EXPECT_TRUE(c->FormFreed());
    // The 42 is a marker: a GetFormInfo that fails must leave the caller's variant as it was.
    Variant info(42);
    EXPECT_EQ(c->GetFormInfo(info), -1);
    EXPECT_EQ(info, Variant(42));
    EXPECT_EQ(c->GetFormVisible(), WordFalse);
    EXPECT_EQ(c->GetFormHandle(), 0);
    EXPECT_EQ(c->FResultCode, k.resultCode);
    EXPECT_EQ(c->FResultValue, k.resultValue);
    EXPECT_EQ(log.Codes(), (Codes{0x100, 0x110, 0x120, 0x130}));
    // The host finds the final result when 0x130 arrives.
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back().resultCode, k.resultCode);
    EXPECT_EQ(log.events.back().resultValue, k.resultValue);

    // The result stays until the next form is destroyed.
    ASSERT_EQ(c->StartForm(StartArray()), 0);
    EXPECT_EQ(c->FResultCode, k.resultCode);
    // This form submitted nothing, so its destruction writes 0 and Empty over the earlier result.
    // A host has to read a result before the next form goes.
    c->FreeForm();
    EXPECT_EQ(c->FResultCode, 0);
    EXPECT_TRUE(c->FResultValue.IsEmpty());
  }
  EXPECT_TRUE(modal.Idle());
  // The driver belongs to the fixture and counts over the whole loop: of the six cases, the two
  // with mode 3 each open one dialog.
  ASSERT_EQ(modal.Shown().size(), 2u);
  EXPECT_TRUE(modal.Shown()[0].IsMessageDialog);
  EXPECT_EQ(modal.Shown()[0].Message, "Submit the job?");
}

TEST_F(ControllerTest, PostHostDataTakesKindsFiveAndNine) {
  struct Case {
    std::int32_t kind;
    std::int32_t answer;
    bool applied;
  };
  // Kinds 5 and 9 are accepted. 4 and 6 are the neighbours of 5, which a range test in place of
  // two equalities would let in.
  for (const Case& k : {Case{5, 0, true}, Case{9, 0, true}, Case{4, -1, false}, Case{0, -1, false},
                        Case{6, -1, false}}) {
    SCOPED_TRACE(k.kind);
    EventLog log;
    ControllerPtr c = NewController();
    log.Attach(c.get());
    // Without a form even an accepted kind answers -1.
    EXPECT_EQ(c->PostHostData(k.kind, 0, RunParams(2)), -1) << "without a form";
    ASSERT_EQ(c->StartForm(StartArray()), 0);
    // The second argument is at its largest value here and 0 elsewhere, and the answer is the
    // same.
    EXPECT_EQ(c->PostHostData(k.kind, 0xFFFFFFFFu, RunParams(2)), k.answer);
    Pump();
    EXPECT_EQ(c->FormFreed(), k.applied);
    EXPECT_EQ(c->FResultCode, k.applied ? 1 : 0);
    EXPECT_EQ(log.Codes(), k.applied ? (Codes{0x100, 0x130}) : (Codes{0x100}));
  }
}

TEST_F(ControllerTest, ApplyParamsHandsOnElementOne) {
  // Bounds 1 to 2, so index 1 is the first element here and the second in an array from 0. The
  // controller goes by index, not by position.
  Variant oneBased = kq::VarArrayCreate({1, 2});
  oneBased.PutElement({1}, RunParams(2));
  struct Case {
    const char* name;
    Variant params;
    std::int32_t answer;
    bool applied;
  };
  const std::vector<Case> cases = {
      {"[anything, R]", VarArrayOf({Variant(), RunParams(2)}), 0, true},
      {"[R, anything]: only element 1 is read", VarArrayOf({RunParams(2), Variant(0)}), 0, false},
      {"element 1 of an array from 1", oneBased, 0, true},
      {"one element", VarArrayOf({RunParams(2)}), -1, false},
      {"Null", kq::Null(), -1, false},
      {"Empty", Variant(), -1, false},
      {"not an array", Variant(2), -1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ControllerPtr c = NewController();
    EXPECT_EQ(c->ApplyParams(VarArrayOf({Variant(), RunParams(2)})), -1) << "without a form";
    ASSERT_EQ(c->StartForm(StartArray()), 0);
    // An answer of 0 means that element 1 could be read, not that the form acted on it: [R,
    // anything] answers 0 and the form stays. A one-element array has just index 0, so it answers
    // -1.
    EXPECT_EQ(c->ApplyParams(k.params), k.answer);
    Pump();
    EXPECT_EQ(c->FormFreed(), k.applied);
  }
}

TEST_F(ControllerTest, ShowFormModal) {
  ControllerPtr c = NewController();
  // Without a form the call returns the integer 2, the code a cancel gives, and opens nothing.
  Variant none = c->ShowFormModal();
  EXPECT_EQ(none.Type(), kq::varInteger);
  EXPECT_EQ(none, Variant(2));
  EXPECT_TRUE(modal.Shown().empty());

  EventLog log;
  log.Attach(c.get());
  ASSERT_EQ(c->StartForm(StartArray()), 0);
  // The scripted OK ends the modal loop, and its modal result 1 is what ShowFormModal returns.
  modal.Answer(kq::mrOk);
  EXPECT_EQ(c->ShowFormModal(), Variant(1));
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].ClassName, "TfrmTestGene");
  // The close at the end of the modal loop frees the form.
  Pump();
  EXPECT_TRUE(c->FormFreed());
  EXPECT_EQ(log.Codes(), (Codes{0x100, 0x110, 0x120, 0x130}));
}

TEST_F(ControllerTest, FreeingTheControllerFreesTheFormFirst) {
  EventLog log;
  ControllerPtr c = NewController();
  // Kept because reset() empties c. After that the pointer serves for comparison with the event's
  // sender and is not dereferenced.
  TDLLBaseController* raw = c.get();
  log.Attach(raw);
  ASSERT_EQ(c->StartForm(StartArray()), 0);
  c->SetFormVisible(WordTrue);
  int forms = kq::Screen()->FormCount();
  c.reset();
  EXPECT_EQ(kq::Screen()->FormCount(), forms - 1);
  EXPECT_EQ(log.entries, (Entries{"0x100", "form.Initialize", "form.OnShow", "0x110", "form.OnHide", "0x120",
                                  "form.OnDestroy", "0x130"}));
  EXPECT_EQ(log.events.back().controller, raw);
}

TEST_F(ControllerTest, OperationsWithoutAForm) {
  EventLog log;
  ControllerPtr c = NewController();
  log.Attach(c.get());
  kq::WideString version = u"as passed";
  // A parameter the caller passes in keeps its text when there is no form to fill it; GetFormInfo
  // below behaves the same way.
  c->GetVersion(version);
  EXPECT_EQ(version, u"as passed");
  EXPECT_EQ(c->GetFormVisible(), WordFalse);
  c->SetFormVisible(WordTrue);
  EXPECT_EQ(c->GetFormHandle(), 0);
  // Freeing what does not exist is allowed and reports nothing, as the empty log at the end shows.
  c->FreeForm();
  Variant info(u"untouched");
  EXPECT_EQ(c->GetFormInfo(info), -1);
  EXPECT_EQ(info, Variant(u"untouched"));
  EXPECT_TRUE(c->FormFreed());
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ControllerTest, OperationsWithAForm) {
  ControllerPtr c = NewController();
  ASSERT_EQ(c->StartForm(StartArray("C01", "DB01")), 0);

  kq::WideString version = u"as passed";
  c->GetVersion(version);
  EXPECT_EQ(version, u"870401-0.00.00");

  Variant info;
  ASSERT_EQ(c->GetFormInfo(info), 0);
  ASSERT_EQ(kq::VarArrayDimCount(info), 1);
  EXPECT_EQ(kq::VarArrayLowBound(info, 1), 0);
  EXPECT_EQ(kq::VarArrayHighBound(info, 1), 3);
  EXPECT_EQ(info, VarArrayOf({Variant(u"U796"), Variant(u"C01"), Variant(u"TSTG01"), Variant(u"Test options")}));

  kq::TCustomForm* form = FormOf(c.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClassName(), "TfrmTestGene");
  EXPECT_EQ(c->GetFormVisible(), WordFalse);

  // Minimised beforehand, so that showing has something to restore: the form must end up in its
  // normal state and active, not just visible.
  form->SetWindowState(kq::wsMinimized);
  c->SetFormVisible(WordTrue);
  EXPECT_EQ(c->GetFormVisible(), WordTrue);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->WindowState(), kq::wsNormal);
  EXPECT_EQ(kq::Screen()->ActiveForm(), form);
  // Hiding is not closing: the form still exists afterwards.
  c->SetFormVisible(WordFalse);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(c->FormFreed());
}

// A plain TEST, since the ControllerTest fixture would load its own plug-in and this one needs
// another.
TEST(ControllerClassesTest, UnsetControllerClassRaisesFromGetController) {
  kq::test::PlatformFixture platform;
  TestPlugin plugin("TSTNOCTL");
  EXPECT_EQ(MessageOf([&] { plugin.GetController()(); }), kDLLControllerClassError);
}

TEST(ControllerClassesTest, UnsetFormClassRaisesFromStartFormAndCreatesNothing) {
  kq::test::PlatformFixture platform;
  TestPlugin plugin("TSTNOFRM");
  EventLog log;
  ControllerPtr c(plugin.GetController()());
  log.Attach(c.get());
  // Counted before the failing start, to show that no half-made form is left on the screen list.
  int forms = kq::Screen()->FormCount();
  // Getting the controller works in this plug-in; the unset form class comes to light when a form
  // is to be made. That happens before 0x100, so the log stays empty.
  EXPECT_EQ(MessageOf([&] { c->StartForm(StartArray()); }), kFormClassError);
  EXPECT_TRUE(c->FormFreed());
  EXPECT_EQ(kq::Screen()->FormCount(), forms);
  EXPECT_TRUE(log.events.empty());
}

} // namespace
} // namespace kqtest
