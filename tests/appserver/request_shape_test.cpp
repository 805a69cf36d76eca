// The shapes of job request the server takes and those it refuses, in the
// current build's form and the older build's (alarm mode in element 12,
// numbers as texts).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/base/CodePage.h"
#include "platform/com/Automation.h"
#include "tests/appserver/Harness.h"
#include "tests/appserver/SampleRequest.h"
#include "tests/support/Fixture.h"

namespace kq::test {
namespace {

// Takes the environment out, changes it and puts it back, so the request carries the change even
// if indexing hands out a copy. The index counts from 1.
void SetEnv(Variant& request, int index, Variant value) {
  Variant env = request[0];
  env.PutElement({index}, std::move(value));
  request.PutElement({0}, env);
}

// Wraps a text in one-element arrays, one per level: Deep(2) is an array holding an array holding
// "x".
Variant Deep(int levels) {
  Variant v = Variant(u"x");
  for (int i = 0; i < levels; ++i) v = VarArrayOf({v});
  return v;
}

// One case of the table. A refusal is a part of the expected reason, not the whole text. When it
// is nullptr the three stored values must be set, because they are turned into strings for the
// comparison; a refused shape leaves them nullptr.
struct Shape {
  const char* name;
  std::function<Variant()> make;
  const char* refusal;       // nullptr: taken
  const char* alarmMode;     // stored ALARMMODE when taken
  const char* notify;        // stored NOTIFY when taken
  const char* periodic;      // stored PERIODIC when taken
};

// The fixture is a member, so it is set up before the session in the test body and outlives it.
class RequestShapes : public ::testing::TestWithParam<Shape> {
protected:
  PlatformFixture fixture_;
};

TEST_P(RequestShapes, AreTakenOrRefusedWithAReason) {
  ServerSession session(Transport::InProcess, fixture_.settings().serverDataDir);
  const Shape& shape = GetParam();
  std::string answer = CallMethod(session.Server(), "Request", shape.make()).AsAnsiString();
  std::string file = fixture_.settings().serverDataDir + "/DEMO.sqlite";
  if (shape.refusal) {
    EXPECT_EQ(answer, "ERROR");
    std::string why = CallMethod(session.Server(), "ErrorDescript").AsAnsiString();
    EXPECT_NE(why.find(shape.refusal), std::string::npos) << why;
    // A refusal may come before the store is created, and Query throws on a missing file. If the
    // file is there, it must hold no job.
    if (std::filesystem::exists(file)) {
      EXPECT_TRUE(Query(file, "SELECT 1 FROM KQRJOB").empty());
    }
    return;
  }
  // Each case starts with a new store, so a taken request is job 1.
  EXPECT_EQ(answer, "000000010001");
  Rows rows = Query(file, "SELECT ALARMMODE, NOTIFY, PERIODIC FROM KQRJOB");
  // Exactly one row is expected, so a request stored twice fails as well.
  EXPECT_EQ(rows, (Rows{{shape.alarmMode, shape.notify, shape.periodic}}));
}

// Puts a value in element 12 where the current form has the notify list. The cases below have
// modes 3 and 4 taken, and 0, 5 and the text "7" refused. With texts set, the environment's
// numbers are sent as texts too.
SampleRequest Older(Variant alarm, bool texts) {
  SampleRequest r;
  r.element12 = std::move(alarm);
  r.numbersAsTexts = texts;
  return r;
}

// The lambdas build their requests when a test runs, not while the table is registered. Each name
// becomes part of a test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestShapes,
    ::testing::Values(
        Shape{"ReportLevel", [] { return BuildRequest({}); }, nullptr, "0", "", "0"},
        Shape{"GenerationLevel",
              [] {
                SampleRequest r;
                // Leaves out elements 13 and 14; the job is stored with the same values as the
                // longer form.
                r.envCount = 12;
                return BuildRequest(r);
              },
              nullptr, "0", "", "0"},
        Shape{"NotifyList",
              [] {
                SampleRequest r;
                // The list must reach NOTIFY unchanged, with the alarm mode left at 0.
                r.element12 = Widened("<?xml version=\"1.0\" encoding=\"GB2312\"?><R1>796</R1>");
                return BuildRequest(r);
              },
              nullptr, "0", "<?xml version=\"1.0\" encoding=\"GB2312\"?><R1>796</R1>", "0"},
        // Only decimal texts are alarm modes.
        Shape{"NotifyListLikeAHexNumber",
              [] {
                SampleRequest r;
                // A conversion that accepts "x" as a hex prefix would read this as mode 1; it must
                // be kept as a list.
                r.element12 = Widened("x1");
                return BuildRequest(r);
              },
              nullptr, "0", "x1", "0"},
        Shape{"OlderAlarmMode", [] { return BuildRequest(Older(Variant(3), false)); }, nullptr, "3", "", "0"},
        Shape{"OlderNumbersAsTexts", [] { return BuildRequest(Older(Widened("4"), true)); }, nullptr, "4", "", "0"},
        Shape{"Periodic",
              [] {
                SampleRequest r;
                // The builder then sets generation mode 2 and adds elements 3 and 4.
                r.periodic = true;
                return BuildRequest(r);
              },
              nullptr, "0", "", "1"},
        Shape{"NotAnArray", [] { return Variant(u"QOPR52"); }, "not an array", nullptr, nullptr, nullptr},
        Shape{"FourElements",
              [] {
                Variant r = BuildRequest({});
                // Raises the upper bound from 2 to 3, which fits neither the three elements of a
                // single job nor the five of a periodic one.
                VarArrayRedim(r, 3);
                return r;
              },
              "not an array with elements 0 to 2", nullptr, nullptr, nullptr},
        Shape{"EnvironmentFromZero",
              [] {
                Variant r = BuildRequest({});
                // The elements are left unfilled, yet the reason must name the lower bound.
                Variant env = VarArrayCreate({0, 14});
                r.PutElement({0}, env);
                return r;
              },
              "counting from 1", nullptr, nullptr, nullptr},
        Shape{"OptionCountMismatch",
              [] {
                Variant r = BuildRequest({});
                // The environment now announces four options while captions and values still hold
                // three each. The captions are the ones reported.
                SetEnv(r, 3, Variant(4));
                return r;
              },
              "captions (element 1)", nullptr, nullptr, nullptr},
        Shape{"CaptionNotAPair",
              [] {
                Variant r = BuildRequest({});
                Variant captions = r[1];
                // A bare text where option 2 needs its caption and field name together.
                captions.PutElement({2}, Widened("alone"));
                r.PutElement({1}, captions);
                return r;
              },
              "caption 2", nullptr, nullptr, nullptr},
        Shape{"ValueMissing",
              [] {
                Variant r = BuildRequest({});
                Variant values = r[2];
                // Null replaces the "Y" of option 3; the array keeps its size, so the option count
                // still matches.
                values.PutElement({3}, Null());
                r.PutElement({2}, values);
                return r;
              },
              "value 3", nullptr, nullptr, nullptr},
        Shape{"AlarmModeZero", [] { return BuildRequest(Older(Variant(0), false)); }, "alarm mode", nullptr, nullptr,
              nullptr},
        Shape{"AlarmModeFive", [] { return BuildRequest(Older(Variant(5), false)); }, "alarm mode", nullptr, nullptr,
              nullptr},
        Shape{"AlarmModeSevenAsText", [] { return BuildRequest(Older(Widened("7"), true)); }, "alarm mode", nullptr,
              nullptr, nullptr},
        Shape{"Element12AnArray", [] { return BuildRequest(Older(VarArrayOf({Variant(1)}), false)); },
              "neither a notify list", nullptr, nullptr, nullptr},
        Shape{"GenerationModeThree",
              [] {
                Variant r = BuildRequest({});
                // The builder gives only 0 or 2 here.
                SetEnv(r, 10, Variant(3));
                return r;
              },
              "generation mode", nullptr, nullptr, nullptr},
        Shape{"NoUser",
              [] {
                SampleRequest s;
                // A single space, not an empty text: blanks alone count as empty.
                s.user = " ";
                return BuildRequest(s);
              },
              "the user) is empty", nullptr, nullptr, nullptr},
        Shape{"DatabaseNameWithSql",
              [] {
                SampleRequest s;
                // The name also picks the store's file, as DEMO gives DEMO.sqlite, so quotes and
                // semicolons must be refused as part of it.
                s.database = "DEMO';DROP TABLE KQRJOB;--";
                return BuildRequest(s);
              },
              "not a database name", nullptr, nullptr, nullptr},
        Shape{"RunTimeNotADate",
              [] {
                Variant r = BuildRequest({});
                // Element 11 normally holds a date value; this text cannot be read as one.
                SetEnv(r, 11, Widened("tomorrow"));
                return r;
              },
              "run time", nullptr, nullptr, nullptr},
        Shape{"PeriodicNotModeTwo",
              [] {
                SampleRequest s;
                s.periodic = true;
                Variant r = BuildRequest(s);
                // Elements 3 and 4 stay in place, so the request still has the periodic shape but
                // carries the mode of a single job.
                SetEnv(r, 10, Variant(0));
                return r;
              },
              "generation mode 2", nullptr, nullptr, nullptr},
        Shape{"NestedTooDeep",
              [] {
                Variant r = BuildRequest({});
                Variant values = r[2];
                // Arrays are allowed as values, as options 1 and 2 show, so the depth is what gets
                // refused: 40 levels against a limit of 32.
                values.PutElement({3}, Deep(40));
                r.PutElement({2}, values);
                return r;
              },
              "deeper than 32", nullptr, nullptr, nullptr}),
    [](const auto& p) { return p.param.name; });

} // namespace
} // namespace kq::test
