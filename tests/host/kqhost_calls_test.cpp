// kqhost --calls: the lookup window, the date picker, the phrase list and
// the job-queue manager tell every call, in a batch run and at a window,
// also one that raised; and how kqhost prints it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/kqhost/CallLog.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

// Calls the host's lookup and job-queue objects by member name and checks the one line of text
// told for each call. SetUp hooks the context's onCall, CallLine turns the call into text, and the
// text is added to lines. Answers come from the script when one is in use and from the pick dialog
// otherwise; a call that raised is told as well. The script's own record is separate: it holds
// answered calls only, and no objects. The last test prints single values through CallValueText.
// This catalogue binds the request's extra text to ?1, so "US" leaves only the USD row.
constexpr const char* kCurrencies = R"ini(
[Lookup CMSMF 01]
Statement=SELECT MF001, MF002 FROM $$CMSMF WHERE MF001 LIKE ?1 || '%' ORDER BY MF001
Columns=MF001,MF002
Binds=extra
)ini";

class Calls : public ::testing::Test {
protected:
  void SetUp() override {
    host.CreateDatabase();
    host.UseCatalogue(kCurrencies);
    // The call is turned into text at once, so lines holds on to no argument or object of it.
    host.context->onCall = [this](const host::ScriptCall& call) { lines.push_back(kqhost::CallLine(call)); };
  }
  HostFixture host;
  std::vector<std::string> lines;
};

TEST_F(Calls, EveryCallIsToldWithItsArgumentsAndAnswer) {
  // Each call takes the next answer for its member.
  host.UseScript("F2GetData pick 1\nShowInputDay text 20240515\nOpenReport number 1\n");
  Variant request = LookupRequest("CMSMF", "01", Variant(), false, "US");
  CallMethod(host.Lookup(), "F2GetData", request);
  CallMethod(host.Lookup(), "ShowInputDay", VarArrayOf({Variant(false), Variant("20240501"), Variant("DEMO01")}));
  Variant job = VarArrayOf({VarArrayOf({Variant("000000010001"), Variant("000000010001"), Variant("796"), Variant(1)}),
                            Variant("796"), Variant(true)});
  // A separate object from the lookup, but on the same context, so its call reaches the same hook.
  CallMethod(Variant(host::CreateJobQueueManager(host.context)), "OpenReport", job);
  ASSERT_EQ(lines.size(), 3u);
  // Arrays print their bounds first: 0..18 for the request's nineteen elements, then 0..0 for the
  // single row, which is itself an array of two columns.
  EXPECT_EQ(lines[0],
            "call F2GetData([0..18: \"CMSMF\", \"01\", Empty, False, \"US\", \"DEMO01\", \"DEMO01\", 4242, 1, False, 1, "
            "\"\", \"\", \"\", \"\", True, True, Empty, \"DEMO\"]) -> [0..0: [0..1: \"USD\", \"" + GB("美元") + "\"]]");
  EXPECT_EQ(lines[1], "call ShowInputDay([0..2: False, \"20240501\", \"DEMO01\"]) -> \"20240515\"");
  EXPECT_EQ(lines[2],
            "call OpenReport([0..2: [0..3: \"000000010001\", \"000000010001\", \"796\", 1], \"796\", True]) -> 1");
  EXPECT_EQ(host.context->script->Calls().size(), 3u) << "the batch record stays as it was";
}

TEST_F(Calls, TheScriptsRecordKeepsNoObjectTheCallsAreToldWithThem) {
  host.UseScript("F2GetData pick 1\n");
  Variant request = LookupRequest("CMSMF", "01", Variant(), false, "US");
  request.PutElement({17}, host.Host());  // the current build sends the host object
  CallMethod(host.Lookup(), "F2GetData", request);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(", True, True, Dispatch, \"DEMO\"])"), std::string::npos) << lines[0];
  // Kept, the host object would keep the context that holds the record.
  ASSERT_EQ(host.context->script->Calls().size(), 1u);
  // The recorded arguments are an array with one element per argument, so {0} is the request. Only
  // the object in element 17 was replaced by Empty; its neighbour 18 is unchanged.
  Variant recorded = host.context->script->Calls()[0].arguments.GetElement({0});
  EXPECT_TRUE(recorded.GetElement({17}).IsEmpty());
  EXPECT_EQ(recorded.GetElement({18}), request.GetElement({18}));
}

TEST_F(Calls, AtAWindowTooAndAlsoWhenTheCallRaised) {
  host.context->dialog.reset();  // nothing is picked
  // With neither script nor dialog the call still succeeds, and answers Empty.
  CallMethod(host.Lookup(), "F2GetData", LookupRequest("CMSMF", "01", Variant(), false, ""));
  // A plain string where the request array belongs: the call raises, and its line ends in the
  // message instead of an answer.
  EXPECT_THROW(CallMethod(host.Lookup(), "F2GetData", Variant("CMSMF")), EOleError);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("]) -> Empty"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "call F2GetData(\"CMSMF\") raised \"F2GetData takes the lookup request array\"");
  // In a batch run the script's pick offers the list, which is missing.
  host.UseScript("F2GetData pick 1\n");
  EXPECT_THROW(CallMethod(host.Lookup(), "F2GetData", LookupRequest("NOSUCH", "01", Variant(), false, "")),
               EOleError);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find(" raised \"no lookup list NOSUCH/01\""), std::string::npos) << lines[2];
  EXPECT_TRUE(host.context->script->Calls().empty()) << "the script records answers only";
}

TEST(CallValues, ArePrintedCanonically) {
  // The numbers are pairs of lower and upper bound: 1..2 by 0..1. Values print with the last index
  // running fastest: (1,0), (1,1), (2,0), (2,1).
  Variant grid = VarArrayCreate({1, 2, 0, 1});
  grid.PutElement({1, 0}, Variant(1));
  grid.PutElement({1, 1}, Variant("a\"b"));
  grid.PutElement({2, 0}, Null());
  grid.PutElement({2, 1}, Variant(AnsiString("x\r\n\x03")));
  EXPECT_EQ(kqhost::CallValueText(grid), "[1..2,0..1: 1, \"a\\\"b\", Null, \"x\\r\\n\\x03\"]");
  // Dates count days from 30 December 1899, so 45292 is 1 January 2024 and the half is noon.
  EXPECT_EQ(kqhost::CallValueText(VarFromDateTime(45292.5)), "Date(2024-01-01 12:00:00)");
  EXPECT_EQ(kqhost::CallValueText(Variant(2.5)), "2.5");
  // Currency is held in ten-thousandths: 123400 / 10000 = 12.34.
  EXPECT_EQ(kqhost::CallValueText(VarFromCurrencyScaled(123400)), "Currency(12.34)");
  // An upper bound below the lower one makes an empty array, which still prints its bounds.
  EXPECT_EQ(kqhost::CallValueText(VarArrayCreate({0, -1})), "[0..-1:]");
}

} // namespace
} // namespace kq::test
