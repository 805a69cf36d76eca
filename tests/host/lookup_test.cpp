// The lookup window, the date picker, the phrase list, the code tree and
// the job-queue manager: answers from the host script in a batch run (the
// calls recorded), from the pick dialog otherwise.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/UserDriver.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The lists the tests choose from, each found by the code and kind in its heading. Binds names
// what fills ?1, ?2 in order: p1 and p2 come from the request's parameter array, extra is the
// caller's text and user is the calling user. The rows a statement gives are what a script's pick
// counts through or the pick dialog shows, so their ORDER BY decides which row a number means.
constexpr const char* kLookups = R"ini(
[Lookup CMSMF 01]
Statement=SELECT MF001, MF002 FROM $$CMSMF WHERE MF001 LIKE ?1 || '%' ORDER BY MF001
Columns=MF001,MF002
Binds=extra
[Lookup ACTMA 14]
Statement=SELECT MA001, MA002, MA023 FROM $$ACTMA WHERE MA011 = ?1 AND MA023 = ?2 ORDER BY MA001
Columns=MA001,MA002,MA023
Binds=p1,p2
[Lookup KQRMA 04]
Statement=SELECT MA001, MA002, MA003, MA004 FROM KQRMA WHERE MA001 <> ?1 ORDER BY MA001
Columns=MA001,MA002,MA003,MA004
Binds=user
[Lookup ACTMF 05]
Statement=SELECT MF001, MF002 FROM $$ACTMF WHERE MF015 = ?1 AND MF007 = 'Y' ORDER BY MF001
Columns=MF001,MF002
Binds=p1
)ini";

class Lookups : public ::testing::Test {
protected:
  void SetUp() override {
    host.CreateDatabase();
    host.UseCatalogue(kLookups);
  }
  // Calls by member name through a Variant, so the tests take the argument and answer path of a
  // late-bound caller.
  Variant F2(const Variant& request) { return CallMethod(host.Lookup(), "F2GetData", request); }
  HostFixture host;
};

TEST_F(Lookups, ScriptAnswersPickRowsOfTheOfferedList) {
  // Answers are used in the order they stand here, one per call. The # line is skipped, and the
  // member's case does not matter (f2getdata).
  host.UseScript(
      "# the journal's account panel, then the currency, then the user\n"
      "F2GetData pick 2\n"
      "f2getdata code USD\n"
      "F2GetData pick 1,2\n"
      "F2GetData cancel\n"
      "F2GetData pick 1\n"
      "F2GetData text RMB\n");
  struct Step {
    const char* what;
    Variant request;
    Rows expected;  // empty: the answer is Empty
  };
  // These become p1 and p2, the values asked of MA011 and MA023, which leaves the two bank
  // accounts.
  Variant bankAccounts = VarArrayOf({Variant("Y"), Variant("2")});
  // The order has to match the script above: the first five answers serve these steps, and the
  // sixth serves the text call after the loop.
  const std::vector<Step> steps = {
      {"second bank account", LookupRequest("ACTMA", "14", bankAccounts, false, ""),
       {{"10020102", GB("工商银行美元户"), "2"}}},
      {"currency by code", LookupRequest("CMSMF", "01", Variant(), false, ""), {{"USD", GB("美元")}}},
      {"a list selection", LookupRequest("ACTMA", "14", bankAccounts, true, ""),
       {{"10020101", GB("工商银行人民币户"), "2"}, {"10020102", GB("工商银行美元户"), "2"}}},
      {"cancelled", LookupRequest("CMSMF", "01", Variant(), false, ""), {}},
      {"users other than the caller", LookupRequest("KQRMA", "04", Variant(), false, ""),
       {{"796", GB("王会计"), "13900000000", "wang@example.com"}}},
  };
  for (const Step& s : steps) {
    Variant answer = F2(s.request);
    // Cancelling gives an Empty Variant, not an array without rows, so the two outcomes are
    // checked apart.
    if (s.expected.empty()) EXPECT_TRUE(answer.IsEmpty()) << s.what << ": " << answer;
    else EXPECT_EQ(RowTexts(answer), s.expected) << s.what;
  }
  // A text answer comes back as a plain string and not as an array of rows.
  Variant text = F2(LookupRequest("CMSMF", "01", Variant(), false, ""));
  EXPECT_EQ(text.Type(), varOleStr);
  EXPECT_EQ(text.AsAnsiString(), "RMB");
  EXPECT_TRUE(F2(LookupRequest("CMSMF", "01", Variant(), false, "")).IsEmpty()) << "an empty queue cancels";

  const auto& calls = host.context->script->Calls();
  // Five steps, the text answer and the call that found the queue empty: the last is recorded too.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0].member, "F2GetData");
  EXPECT_EQ(calls[0].arguments.GetElement({0}), steps[0].request);
  EXPECT_EQ(RowTexts(calls[0].answer), steps[0].expected);
}

TEST_F(Lookups, TheCallersTextNarrowsTheList) {
  host.UseScript("F2GetData pick 1\nF2GetData pick 2\n");
  EXPECT_EQ(RowTexts(F2(LookupRequest("CMSMF", "01", Variant(), false, "US"))), (Rows{{"USD", GB("美元")}}));
  // The text US narrows the three currencies to one, so row 2 does not exist. The number is
  // refused, not brought back into range.
  EXPECT_THROW(F2(LookupRequest("CMSMF", "01", Variant(), false, "US")), EOleError) << "one row offered";
}

TEST_F(Lookups, TheOlderBuildsSeventeenElementsAreTaken) {
  host.UseScript("F2GetData pick 1\n");
  // The list leaves out its own caller. With 796 calling, the first row is 801, whereas in the
  // script test, with the caller in the request, it was 796.
  host.context->session.user = "796";
  Variant request = LookupRequest("KQRMA", "04", Variant(), false, "");
  // The second argument is the new upper bound, so elements 0 to 16 remain and 17 and 18 are cut
  // off.
  VarArrayRedim(request, 16);
  // Without element 18 the session's user is the caller.
  EXPECT_EQ(RowTexts(F2(request)), (Rows{{"801", GB("李出纳"), "", "li@example.com"}}));
}

TEST_F(Lookups, ScriptMistakesAndUnknownListsRaise) {
  // One answer for each of the four calls below. The last is a good pick, so what fails there is
  // the unknown list.
  host.UseScript("F2GetData pick 4\nF2GetData pick 1,2\nF2GetData code EUR\nF2GetData pick 1\n");
  Variant currencies = LookupRequest("CMSMF", "01", Variant(), false, "");
  EXPECT_THROW(F2(currencies), EOleError) << "three currencies are offered, not four";
  EXPECT_THROW(F2(currencies), EOleError) << "a single selection takes one row";
  EXPECT_THROW(F2(currencies), EOleError) << "no EUR row";
  EXPECT_THROW(F2(LookupRequest("XXXMF", "01", Variant(), false, "")), EOleError);
  // These are refused while the script is being read, before any call is made. Row numbers start
  // at 1, so 0 is an error.
  for (const char* bad : {"F2GetData choose 1", "F2GetData pick 0", "F2GetData pick 1,x", "OpenReport number x"})
    EXPECT_THROW(host::HostScript::Parse(bad), Exception) << bad;
  // Blanks around the numbers are no mistake.
  for (const char* good : {"F2GetData pick 1 , 2 ", "OpenReport number 7 \r"})
    EXPECT_NO_THROW(host::HostScript::Parse(good)) << good;
}

TEST_F(Lookups, DatePickerAndPhrasesAnswerTexts) {
  host.UseScript(
      "ShowInputDay text 20240515\n"
      "ShowInputDay cancel\n"
      "GetPhrase pick 3\n"
      "GetPhrase text \xD7\xD4\xB6\xA8\n");
  Variant day = VarArrayOf({Variant(false), Variant("20240501"), Variant("DEMO01")});
  Variant first = CallMethod(host.Lookup(), "ShowInputDay", day);
  EXPECT_EQ(first.Type(), varOleStr);
  EXPECT_EQ(first.AsAnsiString(), "20240515");
  // Cancelling the date picker gives an empty string, where a cancelled F2GetData gives Empty.
  EXPECT_EQ(CallMethod(host.Lookup(), "ShowInputDay", day).AsAnsiString(), "");
  EXPECT_EQ(CallMethod(host.Lookup(), "ShowInputDay", day).AsAnsiString(), "") << "an empty queue cancels";

  // Named variables, because the user and the database are passed by reference; the handle goes by
  // value.
  Variant user("DEMO"), db("DEMO01");
  Variant handle(static_cast<long long>(4242));
  // The user DEMO is offered the two common phrases and then one of their own, which is the third.
  Variant phrase = CallMethod(host.Lookup(), "GetPhrase", ByRef(user), ByRef(db), handle);
  EXPECT_EQ(phrase.Type(), varOleStr);
  EXPECT_EQ(phrase.AsAnsiString(), GB("演示用户的常用语"));
  // The bytes come back just as the script gave them.
  EXPECT_EQ(CallMethod(host.Lookup(), "GetPhrase", ByRef(user), ByRef(db), handle).AsAnsiString(), "\xD7\xD4\xB6\xA8");
  EXPECT_EQ(CallMethod(host.Lookup(), "GetPhrase", ByRef(user), ByRef(db), handle).AsAnsiString(), "");
  Variant other("796");
  // Push adds to the script in use without replacing it. The GetPhrase queue has run out by now,
  // so this is the next answer.
  host.context->script->Push("GetPhrase", host::ScriptAnswer::Pick({3}));
  EXPECT_THROW(CallMethod(host.Lookup(), "GetPhrase", ByRef(other), ByRef(db), handle), EOleError)
      << "the other user has only the two common phrases";
}

TEST_F(Lookups, WithoutAScriptThePickDialogChooses) {
  ASSERT_NE(host.context->dialog, nullptr) << "the model's dialog by default";
  // Having no dialog is allowed and counts as choosing nothing.
  host.context->dialog = nullptr;
  EXPECT_TRUE(F2(LookupRequest("CMSMF", "01", Variant(), false, "")).IsEmpty()) << "no dialog: nothing picked";

  auto dialog = std::make_shared<RecordingPickDialog>();
  host.context->dialog = dialog;
  // The dialog's rows count from 0, unlike the script's pick, which counts from 1: 0 and 2 are the
  // first and third currency, HKD and USD.
  dialog->rows = {0, 2};
  EXPECT_EQ(RowTexts(F2(LookupRequest("CMSMF", "01", Variant(), true, ""))),
            (Rows{{"HKD", GB("港币")}, {"USD", GB("美元")}}));
  ASSERT_EQ(dialog->lists.size(), 1u);
  const host::PickList& list = dialog->lists[0];
  EXPECT_EQ(list.member, "F2GetData");
  EXPECT_EQ(list.code, "CMSMF");
  EXPECT_EQ(list.kind, "01");
  EXPECT_TRUE(list.multiple);
  EXPECT_EQ(list.columns, (std::vector<std::string>{"MF001", "MF002"}));
  EXPECT_EQ(list.rows.size(), 3u);

  // An empty choice is answered like a cancel, with Empty.
  dialog->rows = {};
  EXPECT_TRUE(F2(LookupRequest("CMSMF", "01", Variant(), false, "")).IsEmpty());

  dialog->date = "20240601";
  Variant day = VarArrayOf({Variant(true), Variant("20240501"), Variant("DEMO01")});
  EXPECT_EQ(CallMethod(host.Lookup(), "ShowInputDay", day).AsAnsiString(), "20240601");
  // The dialog is handed the request's second element as the date and its first as the flag.
  EXPECT_EQ(dialog->dates, (std::vector<std::pair<std::string, bool>>{{"20240501", true}}));
}

// Element 3 is the text already in the caller's field, and element 4 names the list to query with
// its parameters.
Variant TreeRequest(const Variant& query, const char* text) {
  return VarArrayOf({Variant("ACTMF"), Variant("DEMO01"), Variant("DEMO01"), Variant(text), query, Variant("DEMO")});
}

// The user at the model pick dialog.
TListView* RowsOf(TCustomForm* form) {
  // The cast gives null both when there is no such component and when it is of another class, so
  // one test covers the two.
  auto* rows = dynamic_cast<TListView*>(form->FindComponent("lvRows"));
  if (!rows) throw Exception("the pick dialog has no lvRows");
  return rows;
}

void DoubleClickRow(TCustomForm* form, int index) {
  TListView* rows = RowsOf(form);
  // The rectangle is in the list's own coordinates while the form's mouse calls take the form's,
  // so its middle is converted by way of the screen.
  const TRect r = rows->ItemRect(index);
  const TPoint p = form->ScreenToClient(rows->ClientToScreen(Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  form->DispatchMouseDown(mbLeft, {}, p.X, p.Y);
  form->DispatchMouseUp(mbLeft, {}, p.X, p.Y);
  // The second press carries the double-click flag. The plain click before it is needed too, since
  // a real double click begins with one.
  form->DispatchMouseDown(mbLeft, {}, p.X, p.Y, true);
  form->DispatchMouseUp(mbLeft, {}, p.X, p.Y);
}

// All keys of one call share the shift state, so a sequence that mixes plain and shifted keys
// takes several calls.
void Press(TCustomForm* form, std::initializer_list<Word> keys, TShiftState shift = {}) {
  for (Word k : keys) TUserDriver::PressKey(form, k, shift);
}

TEST_F(Lookups, TheModelPickDialogShowsTheListAndTakesTheUsersRow) {
  TScriptedModalDriver user;
  std::vector<std::string> seen;
  // Runs inside the F2 call below, while the dialog is up. It has to end by closing the dialog,
  // here with Enter, for F2 to return.
  user.OnModal([&](TCustomForm* form) {
    TListView* rows = RowsOf(form);
    EXPECT_EQ(rows->ViewStyle(), vsReport);
    for (int i = 0; i < rows->Columns()->Count(); ++i) seen.push_back(rows->Columns()->Items(i)->Caption());
    // In a report view the first column is the item's caption and the others are its sub-items, so
    // Strings(0) is the second column.
    for (int i = 0; i < rows->Items()->Count(); ++i)
      seen.push_back(rows->Items()->Item(i)->Caption() + "|" + rows->Items()->Item(i)->SubItems()->Strings(0));
    // The first row is selected and the list has the focus from the start, so Enter alone takes
    // HKD.
    EXPECT_EQ(rows->Selected(), rows->Items()->Item(0));
    EXPECT_EQ(form->ActiveControl(), rows);
    Press(form, {VK_RETURN});
  });
  EXPECT_EQ(RowTexts(F2(LookupRequest("CMSMF", "01", Variant(), false, ""))), (Rows{{"HKD", GB("港币")}}));
  EXPECT_EQ(seen, (std::vector<std::string>{"MF001", "MF002", "HKD|" + GB("港币"), "RMB|" + GB("人民币"),
                                            "USD|" + GB("美元")}));
  ASSERT_EQ(user.Shown().size(), 1u);
  EXPECT_EQ(user.Shown()[0].Caption, GB("选择"));

  using Act = std::function<void(TCustomForm*)>;
  // Each case gets a new dialog that starts on HKD, row 0, so one Down leads to RMB.
  const struct Case {
    const char* what;
    bool multiple;
    Act act;
    Rows expected;  // empty: nothing chosen
  } cases[] = {
      {"down and Enter", false, [](TCustomForm* f) { Press(f, {VK_DOWN, VK_RETURN}); }, {{"RMB", GB("人民币")}}},
      {"a double click", false, [](TCustomForm* f) { DoubleClickRow(f, 2); }, {{"USD", GB("美元")}}},
      {"the OK button", false,
       [](TCustomForm* f) {
         Press(f, {VK_DOWN});
         TUserDriver::Click(dynamic_cast<TControl*>(f->FindComponent("btnOk")));
       },
       {{"RMB", GB("人民币")}}},
      {"Esc", false, [](TCustomForm* f) { Press(f, {VK_DOWN, VK_ESCAPE}); }, {}},
      {"the Cancel button", false,
       [](TCustomForm* f) { TUserDriver::Click(dynamic_cast<TControl*>(f->FindComponent("btnCancel"))); }, {}},
      {"several rows", true,
       [](TCustomForm* f) {
         // Down moves to RMB, Shift+Down extends the selection to USD, and Enter takes both. HKD
         // drops out with the first, unshifted move.
         Press(f, {VK_DOWN});
         Press(f, {VK_DOWN}, {ssShift});
         Press(f, {VK_RETURN});
       },
       {{"RMB", GB("人民币")}, {"USD", GB("美元")}}},
  };
  for (const Case& c : cases) {
    // Queues one act for the one dialog the next call opens.
    user.OnModal(c.act);
    Variant answer = F2(LookupRequest("CMSMF", "01", Variant(), c.multiple, ""));
    if (c.expected.empty()) EXPECT_TRUE(answer.IsEmpty()) << c.what << ": " << answer;
    else EXPECT_EQ(RowTexts(answer), c.expected) << c.what;
  }
  // All queued acts were used, so each call did open its dialog.
  EXPECT_TRUE(user.Idle());
}

TEST_F(Lookups, TheModelPickDialogStartsAtTheCallersEntry) {
  TScriptedModalDriver user;
  Variant tree = Variant(host::CreateCodeTreeLookup(host.context));
  // Names the list ACTMF 05 and gives it "1" as p1, the value asked of MF015.
  Variant lastLevel = VarArrayOf({Variant("ACTMF"), Variant("05"), VarArrayOf({Variant("1")})});
  // 0102 is itself in the list and is taken as it is. 01 is not, so the dialog starts at 010101, a
  // code that begins with it.
  const std::pair<const char*, const char*> cases[] = {{"0102", "0102"}, {"01", "010101"}};
  for (const auto& [text, taken] : cases) {
    // Enter without moving takes whatever row the dialog started on.
    user.OnModal([](TCustomForm* f) { Press(f, {VK_RETURN}); });
    EXPECT_EQ(CallMethod(tree, "ShowTree", TreeRequest(lastLevel, text)).AsAnsiString(), taken) << text;
  }
  // A list nobody answers is a failure, never a wait.
  EXPECT_THROW(CallMethod(tree, "ShowTree", TreeRequest(lastLevel, "01")), Exception);
}


TEST_F(Lookups, CodeTreeAnswersTheChosenCodeOrTheTextItGot) {
  host.UseScript("ShowTree pick 2\nShowTree cancel\nShowTree text 0102\n");
  Variant tree = Variant(host::CreateCodeTreeLookup(host.context));
  Variant lastLevel = VarArrayOf({Variant("ACTMF"), Variant("05"), VarArrayOf({Variant("1")})});
  Variant code = CallMethod(tree, "ShowTree", TreeRequest(lastLevel, "01"));
  EXPECT_EQ(code.Type(), varOleStr);
  // The codes are sorted, so 010101 is row 1 and 010102 row 2.
  EXPECT_EQ(code.AsAnsiString(), "010102");
  // Cancelling hands back the text of the request and not an empty answer, so the caller's field
  // keeps its value. An empty queue does the same, as 0101 shows below.
  EXPECT_EQ(CallMethod(tree, "ShowTree", TreeRequest(lastLevel, "01")).AsAnsiString(), "01");
  EXPECT_EQ(CallMethod(tree, "ShowTree", TreeRequest(lastLevel, "01")).AsAnsiString(), "0102");
  EXPECT_EQ(CallMethod(tree, "ShowTree", TreeRequest(lastLevel, "0101")).AsAnsiString(), "0101");
  EXPECT_EQ(host.context->script->Calls().size(), 4u);
  EXPECT_EQ(host.context->script->Calls()[0].member, "ShowTree");
}

TEST_F(Lookups, JobQueueManagerTakesAWellFormedReport) {
  Variant manager = Variant(host::CreateJobQueueManager(host.context));
  // Wraps a job in the three-element array that OpenReport takes, so the cases can differ in the
  // job alone.
  auto report = [](const Variant& job) { return VarArrayOf({job, Variant("DEMO"), Variant(true)}); };
  Variant job = VarArrayOf({Variant("000000010001"), Variant("000000010001"), Variant("DEMO"), Variant(1)});
  Variant answer = CallMethod(manager, "OpenReport", report(job));
  EXPECT_EQ(answer.Type(), varInteger);
  // Zero is the answer for a report that was taken. No script is in use yet, so it comes from the
  // check of the arguments.
  EXPECT_EQ(answer.AsInteger(), 0);
  // A job with one element instead of four is answered with a number other than zero; nothing is
  // raised.
  EXPECT_NE(CallMethod(manager, "OpenReport", report(VarArrayOf({Variant("1")}))).AsInteger(), 0);
  EXPECT_NE(CallMethod(manager, "OpenReport", Variant("000000010001")).AsInteger(), 0);

  host.UseScript("OpenReport number 7\n");
  EXPECT_EQ(CallMethod(manager, "OpenReport", report(job)).AsInteger(), 7);
  // Once the queue is empty a good report gets 0 again: for this member, running out does not mean
  // cancel.
  EXPECT_EQ(CallMethod(manager, "OpenReport", report(job)).AsInteger(), 0);
  // Only the two calls made since the script was put in place are recorded, not the three before
  // it.
  ASSERT_EQ(host.context->script->Calls().size(), 2u);
  EXPECT_EQ(host.context->script->Calls()[0].arguments.GetElement({0}), report(job));
}

} // namespace
} // namespace kq::test
