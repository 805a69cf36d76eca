// The save-scheme dialog in-process: the rules it builds for the owner's
// date fields, the rule editors, the name check and the replace question,
// and the generation form's save button that runs it and stores the scheme.
#include "FormTestSupport.h"
#include "OptForm.h"
#include "SchemeServer.h"
#include "framework/GeneCondition.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"

namespace kqtest {
namespace {

using kq::GB;
using kqr::TfrmGeneCondition;

// Owns a form through its window handle as well as its pointer. A dialog made with another form as
// owner can be destroyed by that owner first, so the destructor has to find out whether the form
// still exists.
template <class F>
class Holder {
public:
  explicit Holder(F* f) : f_(f), handle_(f->Handle()) {}
  ~Holder() {
    // The pointer is only compared here, not followed. If the form has already gone, the handle no
    // longer leads to it and a second Free is avoided.
    if (kq::FindControl(handle_) == f_) f_->Free();
  }
  F* operator->() const { return f_; }
  F* get() const { return f_; }

private:
  F* f_;
  kq::HWND handle_;
};

class GeneConditionTest : public FormTest {
protected:
  GeneConditionTest() {
    // The factory has to be registered before the form asks for its scheme server. The lambda
    // captures the fixture and hands out its SchemeServer, so the test can read what was stored.
    kq::RegisterComFactory("MortekS.dmMortek", [this] { return server.Object(); });
    // The fixed day makes the stored scheme date predictable: the save test expects "20261219".
    platform.setClock(kq::EncodeDate(2026, 12, 19));
  }

  // The generation test form (own date field spDate), started and shown.
  std::unique_ptr<Holder<TfrmTstOpt>> OptForm() {
    // The form gets no owner, so the Holder alone is responsible for freeing it.
    auto form = std::make_unique<Holder<TfrmTstOpt>>(kq::Create<TfrmTstOpt>(nullptr));
    (*form)->FHostObj = host.Object();
    (*form)->SetModuleFileName("/opt/kqr/TSTO01C.so");
    // This function returns a value, and ASSERT_TRUE may only be used in functions returning void,
    // so a failed start is recorded and the form is still returned.
    EXPECT_TRUE((*form)->Initialize(StartArray()));
    (*form)->Show();
    return form;
  }

  // A dialog of the form, shown without being modal so the editors can be
  // used.
  static std::unique_ptr<Holder<TfrmGeneCondition>> Dialog(kqr::TfrmBaseGene* owner) {
    // The date field list is passed when the dialog is created, and loading it fills FDateEnvList.
    // A test that wants another list must therefore change FDateFields before calling Dialog.
    auto d = std::make_unique<Holder<TfrmGeneCondition>>(
        TfrmGeneCondition::CreateDialog(owner->FDateFields, owner, 4));
    (*d)->Show();
    return d;
  }

  // Reads one field of the first rule, counted from 1. In a single-date rule 3 is the switch and 4
  // to 7 the numbers; a range rule goes on with 8 as the end date's switch and 9 to 12 as its
  // numbers.
  static AnsiString Rule(kqr::TfrmBaseGene* f, int field) {
    return kqr::GetDelimitedField(f->FDateEnvList->Strings(0), "\x03", field);
  }

  SchemeServer server;
};

TEST_F(GeneConditionTest, OneRangeRuleForTheProgramsDatePanel) {
  auto form = OptForm();
  // Five names are listed but a single rule comes out below: the framework's own date fields get
  // none, which leaves spDate.
  EXPECT_EQ(kqr::CountDelimitedFields((*form)->FDateFields, ","), 5);
  auto d = Dialog(form->get());
  ASSERT_EQ((*form)->FDateEnvList->Count(), 1);
  // The leading "0" marks a range, followed by the name, a switch with four numbers for each end,
  // and a closing "D". The literals are split because a hex escape swallows following hex digits:
  // "\x030" would be one character, not a separator and a zero.
  EXPECT_EQ((*form)->FDateEnvList->Strings(0), "0\x03spDate\x03N\x03" "0\x03" "0\x03" "0\x03" "0\x03N\x03"
                                              "0\x03" "0\x03" "0\x03" "0\x03" "D");
  ASSERT_EQ((*d)->cbodatecondition->Items()->Count(), 1);
  EXPECT_EQ((*d)->cbodatecondition->Items()->Strings(0), (*form)->spDate->Caption());
  EXPECT_TRUE((*d)->pnSp->Visible());
  EXPECT_FALSE((*d)->pnEdit->Visible());
  EXPECT_TRUE((*d)->gbDateFields->Enabled());
  EXPECT_EQ((*d)->Caption(), (*form)->Caption());
  // After the load the day editors follow the mode (0), the others the switch.
  EXPECT_FALSE((*d)->seSetDay_B1->Enabled());
  EXPECT_TRUE((*d)->seSetDay_B2->Enabled());
}

TEST_F(GeneConditionTest, OnlyTheFrameworksDateFieldsGiveNoRules) {
  auto form = OptForm();
  (*form)->FDateFields = "edDate,meStartDate,meEndDate,edPrintDate";
  (*form)->FDateEnvList->Add("left over");
  auto d = Dialog(form->get());
  // The entry added beforehand must be gone, so the dialog empties the rule list before building
  // it and no rules pile up from an earlier run.
  EXPECT_EQ((*form)->FDateEnvList->Count(), 0);
  EXPECT_EQ((*d)->cbodatecondition->Items()->Count(), 0);
  EXPECT_FALSE((*d)->gbDateFields->Enabled());
}

TEST_F(GeneConditionTest, SingleDateFieldsAreNamedByTheirLabelOrName) {
  auto form = StartedForm();
  (*form)->Show();
  // The label is tied to meDate by its focus control, which is how the dialog finds "Run day" for
  // that field. No label points to edDate2, so its component name is shown instead.
  auto* label = kq::Create<kqr::TDBLabel>(form->get());
  label->SetParent((*form)->tsOption1);
  label->SetCaption("Run day");
  label->SetFocusControl((*form)->meDate);
  (*form)->FDateFields = "meDate,edDate2,edDate,meStartDate,meEndDate,edPrintDate";
  auto d = Dialog(form->get());
  ASSERT_EQ((*form)->FDateEnvList->Count(), 2);
  EXPECT_EQ((*d)->cbodatecondition->Items()->Strings(0), "Run day");
  EXPECT_EQ((*d)->cbodatecondition->Items()->Strings(1), "edDate2");
  // A single date has the leading "1" and just one group of switch and numbers, which makes 8
  // fields where a range has 13.
  EXPECT_EQ((*form)->FDateEnvList->Strings(1), "1\x03" "edDate2\x03N\x03" "0\x03" "0\x03" "0\x03" "0\x03" "D");
  EXPECT_TRUE((*d)->pnEdit->Visible());
  // The rule of the selected item: switched on by the user, then moved.
  kq::TUserDriver::Click((*d)->edSetDate);
  EXPECT_EQ(Rule(form->get(), 3), "Y");
  EXPECT_TRUE((*d)->seSetDay1->Enabled());
  kq::TUserDriver::Focus((*d)->seSetDay1);
  (*d)->seSetDay1->SetText("2");
  // The rule already holds the new number while the editor still has the focus, so no exit is
  // needed to store it.
  EXPECT_EQ(Rule(form->get(), 4), "2");
  kq::TUserDriver::Focus((*d)->cboSetDay2);
  kq::TUserDriver::PressKey(d->get(), kq::VK_DOWN);
  // Field 6 holds the index of the combo's item, here 1 after one step down. With that item the
  // day number has no use, so its editor is disabled until item 0 is back.
  EXPECT_EQ(Rule(form->get(), 6), "1");
  EXPECT_FALSE((*d)->seSetDay2->Enabled());
  kq::TUserDriver::PressKey(d->get(), kq::VK_UP);
  EXPECT_TRUE((*d)->seSetDay2->Enabled());
}

TEST_F(GeneConditionTest, RangeEditorsWriteTheirRule) {
  auto form = OptForm();
  auto d = Dialog(form->get());
  // Ticks the switch of the range's end date, which is field 8; the begin date's group in fields 3
  // to 7 is separate.
  kq::TUserDriver::Click((*d)->spDate_E);
  EXPECT_EQ(Rule(form->get(), 8), "Y");
  kq::TUserDriver::Focus((*d)->seSetDay_E1);
  (*d)->seSetDay_E1->SetText("-3");
  kq::TUserDriver::Focus((*d)->seSetDay_E2);
  EXPECT_EQ(Rule(form->get(), 9), "-3");
  (*d)->seSetDay_E2->SetText("x");
  kq::TUserDriver::Focus((*d)->seSetDay_E1);
  // Text that is no number counts as 0 in the rule.
  EXPECT_EQ(Rule(form->get(), 12), "0");
  (*d)->seSetDay_E1->SetText("");
  kq::TUserDriver::Focus((*d)->seSetDay_E2);
  // An emptied editor replaces the -3 stored before with 0; the old number does not survive.
  EXPECT_EQ(Rule(form->get(), 9), "0");
  // Unticking writes "N" at once and keeps the numbers.
  (*d)->seSetDay_E1->SetText("5");
  kq::TUserDriver::Click((*d)->spDate_E);
  EXPECT_EQ(Rule(form->get(), 8), "N");
  EXPECT_EQ(Rule(form->get(), 9), "5");
  EXPECT_FALSE((*d)->seSetDay_E1->Enabled());
}

TEST_F(GeneConditionTest, OkChecksTheNameAndAsksBeforeReplacing) {
  auto form = OptForm();
  // The key keeps the leading blank of " Old". The name is looked up and returned with that blank,
  // so it must not be trimmed on the left.
  host.rows["GENES/01/ Old"] = kq::VarArrayOf({Variant(" Old")});
  struct Case {
    const char* name;
    AnsiString typed;
    bool validatorFails;
    std::vector<kq::TModalResult> answers;  // the messages in turn
    AnsiString message;                     // the first one shown
    AnsiString answer0;                     // element 0 of the answer; "" the dialog stays
    bool replace;
  };
  // The length limit counts bytes: ten Chinese characters take two bytes each in the GB code page,
  // and the "x" makes 21, one over 20. When the lookup itself fails, the name passes as new: no
  // question is asked and the replace flag stays false.
  const Case cases[] = {
      {"blanks only", "   ", false, {kq::mrOk}, GB("方案名不可空白!"), "", false},
      {"new name", "New", false, {}, "", "New", false},
      {"existing, replaced", " Old", false, {kq::mrOk}, GB("此方案名已存在！是否将原来的方案替换为此方案?"),
       " Old", true},
      {"existing, kept", " Old", false, {kq::mrCancel}, GB("此方案名已存在！是否将原来的方案替换为此方案?"),
       "", false},
      {"the query fails", " Old", true, {}, "", " Old", false},
      {"21 bytes", GB("一二三四五六七八九十") + "x", false, {kq::mrOk}, GB("方案名长度不可大于20!"), "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.validatorRaises = c.validatorFails;
    const size_t shown = modal.Shown().size();
    // An empty answer0 stands for a dialog that refuses to close, so the expected name also
    // decides how the run is scripted.
    const bool stays = c.answer0.empty();
    bool stayed = false;
    // The steps are queued before the dialog opens, in the order they will be used: fill in and
    // press OK, answer the message, then deal with the dialog if it is still open.
    modal.OnModal([&](kq::TCustomForm* f) {
      auto* d = static_cast<TfrmGeneCondition*>(f);
      d->edConName->SetText(c.typed);
      kq::TUserDriver::Click(d->btnOk);
    });
    for (kq::TModalResult r : c.answers) modal.Answer(r);
    if (stays)
      modal.OnModal([&](kq::TCustomForm* f) {
        auto* d = static_cast<TfrmGeneCondition*>(f);
        // After a refusal the focus must be back in the name editor. Cancel then closes the dialog
        // so that the modal call below can return.
        stayed = d->ActiveControl() == d->edConName;
        kq::TUserDriver::Click(d->btnCancel);
      });
    const Variant answer = kqr::ShowSaveSchemeDialog((*form)->FDateFields, form->get(), 4);
    if (!c.message.empty()) {
      ASSERT_GT(modal.Shown().size(), shown + 1);
      // The dialog itself is entry number shown, so the first message it raises is the next one.
      EXPECT_EQ(kq::TrimRight(modal.Shown()[shown + 1].Message), c.message);
    } else {
      EXPECT_EQ(modal.Shown().size(), shown + 1);
    }
    if (stays) {
      EXPECT_TRUE(stayed);
      // A cancelled dialog still answers with an array, and its first three elements are empty.
      for (int i = 0; i <= 2; ++i) EXPECT_EQ(kq::VarToStr(answer[i]), "");
    } else {
      EXPECT_EQ(kq::VarToStr(answer[0]), c.answer0);
      EXPECT_EQ(kq::VarToStr(answer[1]), (*form)->FDateFields);
      EXPECT_EQ(answer[2].AsBoolean(), c.replace);
    }
    // Each queued step must have been used up, or it would run in the next case.
    EXPECT_TRUE(modal.Idle());
  }
}

TEST_F(GeneConditionTest, SaveButtonStoresTheShiftedDatesAndListsTheScheme) {
  auto form = OptForm();
  (*form)->spDate->edBegin->SetText("2026/12/03");
  (*form)->spDate->edFinal->SetText("2026/12/15");
  modal.OnModal([&](kq::TCustomForm* f) {
    auto* d = static_cast<TfrmGeneCondition*>(f);
    d->edConName->SetText("Month end");
    kq::TUserDriver::Click(d->spDate_E);
    kq::TUserDriver::Focus(d->seSetDay_E1);
    d->seSetDay_E1->SetText("1");
    d->cboSetDay_E1->SetItemIndex(1);
    // The two steps down select the month's last day for the end date, in addition to the shift of
    // 1 entered above.
    kq::TUserDriver::Focus(d->cboSetDay_E2);
    kq::TUserDriver::PressKey(d, kq::VK_DOWN);
    kq::TUserDriver::PressKey(d, kq::VK_DOWN);
    kq::TUserDriver::Click(d->btnOk);
  });
  kq::TUserDriver::Click((*form)->btnInsert);
  EXPECT_TRUE(modal.Idle());
  ASSERT_EQ(server.rows.size(), 1u);
  EXPECT_EQ(server.rows[0].name, "Month end");
  EXPECT_EQ(server.rows[0].date, "20261219");
  EXPECT_EQ(server.rows[0].controls, (*form)->FSchemeControls);
  // The end date 2026/12/15 moves one month on and then to the month's end, giving 20270131 across
  // the year change. The begin date's switch is still off, so 20261203 stays as typed. The search
  // is for a part of the text, since other controls store their values there too.
  EXPECT_NE(server.rows[0].values.find("sp_Range\x03" "20261203\x03" "20270131\r\n"), std::string::npos)
      << server.rows[0].values;
  ASSERT_EQ((*form)->lstCondition->Items()->Count(), 1);
  EXPECT_EQ((*form)->lstCondition->Items()->Item(0)->Caption(), "Month end");

  // Cancel saves nothing but the list is left as it was.
  modal.OnModal([](kq::TCustomForm* f) { kq::TUserDriver::Click(static_cast<TfrmGeneCondition*>(f)->btnCancel); });
  kq::TUserDriver::Click((*form)->btnInsert);
  // The one call comes from the first click; the cancelled run must not reach the server.
  EXPECT_EQ(std::count(server.calls.begin(), server.calls.end(), "InsertConTable"), 1);
}

} // namespace
} // namespace kqtest
