// Property access by name over the published tables, and the simulated
// click.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {
namespace {

using kq::AnsiString;
using kq::TMethod;
using kq::TNotifyEvent;
using kq::TObject;

// gaLow, gaMid and gaHigh have the ordinals 0, 1 and 2, so the Gauge row of OrdinalsByName writes
// the number 2 and must find gaHigh.
enum TGauge { gaLow, gaMid, gaHigh };
KQ_DECLARE_ENUM_TYPE(, TGauge)
KQ_IMPLEMENT_ENUM_TYPE(TGauge, "gaLow", "gaMid", "gaHigh")
using TGauges = kq::TSet<TGauge>;
KQ_DECLARE_SET_TYPE(, TGauges)
KQ_IMPLEMENT_SET_TYPE(TGauges)

// One published property of each kind, and a record of the mouse.
class TRttiProbe : public kq::TCustomControl {
  KQ_CLASS(TRttiProbe, kq::TCustomControl)
public:
  // The 40 by 20 bounds keep both points used by the click test, (0,0) and (3,4), inside the
  // control.
  explicit TRttiProbe(kq::TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 40, 20); }
  int Count() const { return count_; }
  void SetCount(int v) { count_ = v; }
  TGauge Gauge() const { return gauge_; }
  void SetGauge(TGauge v) { gauge_ = v; }
  TGauges Gauges() const { return gauges_; }
  void SetGauges(TGauges v) { gauges_ = v; }
  char Mark() const { return mark_; }
  void SetMark(char v) { mark_ = v; }
  kq::TFont* Other() const { return other_; }
  void SetOther(kq::TFont* v) { other_ = v; }
  const AnsiString& ReadOnlyText() const { return readOnly_; }

  // Shared record of WndProc, Handler and Clicked in the order they ran. Tests compare the whole
  // vector, so an extra, lost or reordered call fails.
  std::vector<std::string> seen;
  void Handler(TObject*) { seen.push_back("handler"); }
  void Clicked(TObject*) { seen.push_back("click"); }

  // The button messages are noted before the inherited handler runs, because that handler fires
  // OnClick on the release. Noting them afterwards would put "click" ahead of "up" in seen.
  void WndProc(kq::TMessage& m) override {
    if (m.Msg == kq::WM_LBUTTONDOWN) seen.push_back("down " + std::to_string(m.WParam) + "," + std::to_string(m.LParam));
    if (m.Msg == kq::WM_LBUTTONUP) seen.push_back("up " + std::to_string(m.WParam) + "," + std::to_string(m.LParam));
    inherited::WndProc(m);
    // Set after the inherited call so that the base handling cannot overwrite it. The click test
    // looks for this 77 as the answer of SimulateClick.
    if (m.Msg == kq::WM_LBUTTONUP) m.Result = 77;
  }

private:
  int count_ = 0;
  TGauge gauge_ = gaLow;
  TGauges gauges_;
  char mark_ = 'a';
  kq::TFont* other_ = nullptr;
  AnsiString readOnly_ = "fixed";
};

// Only what is published here or by a base class can be found by name. Name and Left are not
// listed, yet the tests find them, so they come from the bases.
KQ_IMPLEMENT_CLASS(TRttiProbe, [](kq::TClassBuilder<TRttiProbe>& c) {
  kq::PublishStandard(c, {"Caption", "Color", "Font", "OnClick", "OnEnter", "OnExit"});
  c.Property("Count", &TRttiProbe::Count, &TRttiProbe::SetCount);
  c.Property("Gauge", &TRttiProbe::Gauge, &TRttiProbe::SetGauge);
  c.Property("Gauges", &TRttiProbe::Gauges, &TRttiProbe::SetGauges);
  c.Property("Mark", &TRttiProbe::Mark, &TRttiProbe::SetMark);
  c.Property("Other", &TRttiProbe::Other, &TRttiProbe::SetOther);
  // The null setter makes the property readable but not writable, which StringsByName needs for
  // its exception case.
  c.Property("ReadOnlyText", &TRttiProbe::ReadOnlyText, nullptr);
})

class LibRtti : public ::testing::Test {
protected:
  // Must stay declared before probe: members are initialised in declaration order, and the probe's
  // initialiser already uses the form as owner and parent.
  kq::TOwned<kq::TForm> form{kq::Create<kq::TForm>(nullptr, 0)};
  TRttiProbe* probe = [this] {
    auto* p = new TRttiProbe(form.get());
    p->SetName("Probe1");
    p->SetParent(form.get());
    return p;
  }();
};

// Lookup ignores case but needs the whole name: "caption" is found, "Captionx" is not. An empty
// name or a null object answers false instead of failing.
TEST_F(LibRtti, HasPropertyFollowsThePublishedTable) {
  struct Row {
    const TObject* object;
    const char* name;
    bool expected;
  };
  const Row rows[] = {
      {probe, "Caption", true},  {probe, "caption", true},   {probe, "OnExit", true},
      {probe, "Name", true},     {probe, "Other", true},     {probe, "Text", false},
      {probe, "Left", true},     {probe, "Captionx", false}, {probe, "", false},
      {nullptr, "Caption", false},
  };
  for (const Row& r : rows) EXPECT_EQ(HasProperty(r.object, r.name), r.expected) << r.name;
}

TEST_F(LibRtti, StringsByName) {
  SetStrPropByName(probe, "CAPTION", "abc");
  EXPECT_EQ(probe->Caption(), "abc");
  EXPECT_EQ(GetStrPropByName(probe, "Caption"), "abc");
  // Four bytes above 0x7F must come back unchanged, so the text may not be converted or cut on its
  // way through the property.
  SetStrPropIfExists(probe, "Caption", "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(GetStrPropByName(probe, "caption"), "\xD6\xD0\xCE\xC4");

  // Missing: empty, no change, no exception.
  EXPECT_EQ(GetStrPropByName(probe, "Text"), "");
  EXPECT_EQ(GetStrPropByName(nullptr, "Caption"), "");
  EXPECT_EQ(GetStrPropByName(probe, ""), "");
  EXPECT_NO_THROW(SetStrPropByName(probe, "Text", "x"));
  EXPECT_NO_THROW(SetStrPropByName(nullptr, "Caption", "x"));
  EXPECT_NO_THROW(SetStrPropIfExists(probe, "Missing", "x"));
  // The caption is still the last one written, so none of the writes to missing names landed on
  // another property.
  EXPECT_EQ(probe->Caption(), "\xD6\xD0\xCE\xC4");

  // Another kind reads as empty and is not written.
  probe->SetCount(5);
  // Numbers are not converted to or from text: Count holds 5 but reads as "", and writing "9"
  // leaves the 5 in place.
  EXPECT_EQ(GetStrPropByName(probe, "Count"), "");
  SetStrPropByName(probe, "Count", "9");
  EXPECT_EQ(probe->Count(), 5);
  // A read-only property is the platform's error.
  EXPECT_EQ(GetStrPropByName(probe, "ReadOnlyText"), "fixed");
  EXPECT_THROW(SetStrPropByName(probe, "ReadOnlyText", "x"), kq::EPropertyError);
}

TEST_F(LibRtti, OrdinalsByName) {
  kq::TFont other;
  struct Row {
    const char* name;
    long long value;
    // Reads through the plain getter, past the lookup by name. Comparing both ways catches a
    // setter and getter that agree with each other but miss the real field.
    std::function<long long()> read;
  };
  // Each kind travels as a long long: -42 must keep its sign, a set goes as its bits, a character
  // as its code, and an object as its address.
  const Row rows[] = {
      {"Count", -42, [&] { return static_cast<long long>(probe->Count()); }},
      {"Gauge", gaHigh, [&] { return static_cast<long long>(probe->Gauge()); }},
      {"Gauges", TGauges{gaLow, gaHigh}.Bits(), [&] { return static_cast<long long>(probe->Gauges().Bits()); }},
      {"Mark", 'Z', [&] { return static_cast<long long>(probe->Mark()); }},
      {"Color", 0x0000FF, [&] { return static_cast<long long>(probe->Color()); }},
      {"Other", static_cast<long long>(reinterpret_cast<std::intptr_t>(&other)),
       [&] { return static_cast<long long>(reinterpret_cast<std::intptr_t>(probe->Other())); }},
  };
  for (const Row& r : rows) {
    SetOrdPropByName(probe, r.name, r.value);
    EXPECT_EQ(r.read(), r.value) << r.name;
    EXPECT_EQ(GetOrdPropByName(probe, r.name), r.value) << r.name;
  }
  // A missing property reads 0, as a property holding 0 does.
  probe->SetCount(0);
  EXPECT_EQ(GetOrdPropByName(probe, "Missing"), 0);
  EXPECT_EQ(GetOrdPropByName(probe, "Count"), 0);
  // HasProperty tells the two zeros apart: it is false for Missing, while the reads of Missing and
  // Count both gave 0.
  EXPECT_FALSE(HasProperty(probe, "Missing"));
  EXPECT_EQ(GetOrdPropByName(nullptr, "Count"), 0);
  EXPECT_NO_THROW(SetOrdPropByName(probe, "Missing", 3));
  EXPECT_NO_THROW(SetOrdPropByName(nullptr, "Count", 3));
  // A string property is not an ordinal.
  probe->SetCaption("7");
  // The caption "7" is not parsed into 7, and writing 8 does not turn it into "8".
  EXPECT_EQ(GetOrdPropByName(probe, "Caption"), 0);
  SetOrdPropByName(probe, "Caption", 8);
  EXPECT_EQ(probe->Caption(), "7");
}

TEST_F(LibRtti, MethodsByName) {
  const TMethod handler = TNotifyEvent::Of<&TRttiProbe::Handler>(probe).Method;
  SetMethodPropByName(*probe, "OnExit", handler);
  EXPECT_EQ(probe->OnExit.Method, handler);
  EXPECT_EQ(GetMethodPropByName(*probe, "onexit"), handler);
  // Calling the event shows that the stored method kept both its code and its object: the entry
  // appears in this probe's seen.
  probe->OnExit(probe);
  EXPECT_EQ(probe->seen, std::vector<std::string>{"handler"});

  // Kept, replaced and put back, as the field checks do with handlers.
  const TMethod kept = GetMethodPropByName(*probe, "OnExit");
  // Writing an empty TMethod clears the event. That makes the later comparison meaningful, since
  // the handler can only be back if the write of kept restored it.
  SetMethodPropByName(*probe, "OnExit", TMethod{});
  EXPECT_FALSE(probe->OnExit);
  SetMethodPropByName(*probe, "OnExit", kept);
  EXPECT_EQ(probe->OnExit.Method, handler);

  // A missing event is an empty method, and setting one does nothing.
  const TMethod missing = GetMethodPropByName(*probe, "OnChange");
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_FALSE(kq::Assigned(missing));
  // OnEnter is published but was never assigned, so it gives the same empty method as the missing
  // OnChange. The result alone does not tell them apart.
  EXPECT_TRUE(GetMethodPropByName(*probe, "OnEnter").IsEmpty());
  EXPECT_NO_THROW(SetMethodPropByName(*probe, "OnChange", handler));
  // Not a method property: empty, unchanged.
  EXPECT_TRUE(GetMethodPropByName(*probe, "Caption").IsEmpty());
}

TEST_F(LibRtti, SimulateClickPressesAndReleasesAtOnce) {
  probe->OnClick = TNotifyEvent::Of<&TRttiProbe::Clicked>(probe);
  form->Show();
  // The 77 is set only for WM_LBUTTONUP, so the returned value is the answer to the release and
  // not to the press.
  const std::intptr_t answer = SimulateClick(*probe, 0, 0);
  EXPECT_EQ(answer, 77);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"down 0,0", "up 0,0", "click"}));
  // Nothing was queued: the click ran inside the call.
  EXPECT_FALSE(kq::Application()->HasPendingMessages());

  probe->seen.clear();
  // MakeLParam puts y in the high word: 4 * 65536 + 3 = 262147. MK_LBUTTON is 1, and both messages
  // must carry the same pair.
  SimulateClick(*probe, kq::MK_LBUTTON, kq::MakeLParam(3, 4));
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"down 1,262147", "up 1,262147", "click"}));
}

} // namespace
} // namespace kqr
