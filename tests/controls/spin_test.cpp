// The spin edit that keeps signs typed behind the digits out.
#include "ControlsTestSupport.h"
#include "controls/KqSpin.h"

namespace kqr::test {
namespace {

using namespace kq;

class SpinTest : public ControlsTest {
protected:
  SpinTest() {
    spin = Make<TKqSpinEdit>();
    spin->SetBounds(10, 10, 60, 21);
    rec.notify = [this](TObject*) { changes.push_back(spin->Text()); };
    spin->OnChange = rec.NotifyEvent();
    TUserDriver::Focus(spin);
  }
  TKqSpinEdit* spin;
  TRecorder rec;
  std::vector<std::string> changes;  // the text each OnChange saw
};

TEST_F(SpinTest, SignsBehindTheDigitsGo) {
  struct Row {
    const char* typed;
    const char* text;
  };
  for (const Row& r : {Row{"12+", "12"}, Row{"12-", "12"}, Row{"-5", "-5"}, Row{"-5-", "-5-"}, Row{"+7", "+7"},
                       // Setting the text put the caret at the start.
                       Row{"+7+", "+7+"}, Row{"3+-", "-3"}}) {
    SCOPED_TRACE(r.typed);
    spin->SetText("");
    spin->SetSelStart(0);
    TUserDriver::TypeText(form, r.typed);
    EXPECT_EQ(spin->Text(), r.text);
  }
}

TEST_F(SpinTest, EachNestedRunMayFireOnChange) {
  TUserDriver::TypeText(form, "12");
  EXPECT_EQ(changes, (std::vector<std::string>{"1", "12"}));
  changes.clear();
  TUserDriver::TypeText(form, "+");
  // The cut fires inside, then the outer run finishes.
  EXPECT_EQ(changes, (std::vector<std::string>{"12", "12"}));
}

TEST_F(SpinTest, ASignInTheMiddleCutsWhatFollows) {
  spin->SetText("1234");
  spin->SetSelStart(2);
  changes.clear();
  TUserDriver::TypeText(form, "+");
  EXPECT_EQ(spin->Text(), "12");
  EXPECT_EQ(changes.back(), "12");
}

TEST_F(SpinTest, BlankTextsAreSilent) {
  spin->SetText("5");
  changes.clear();
  spin->SetText("");
  spin->SetText("   ");
  EXPECT_TRUE(changes.empty());
  spin->SetText("8");
  EXPECT_EQ(changes, std::vector<std::string>{"8"});
  EXPECT_EQ(spin->Value(), 8);
  spin->SetMinValue(1);
  spin->SetText("-5-");
  EXPECT_EQ(spin->Value(), 1);  // unreadable: the minimum
}

} // namespace
} // namespace kqr::test
