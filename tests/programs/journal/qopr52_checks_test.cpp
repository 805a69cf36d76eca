// The journal's exit checks against the demo companies, as a case table:
// what the user leaves a field with, the message it gives (by the text
// the demo company keeps for its code), whether the focus stays and the
// check-failed flag after it.
#include <functional>

#include "JournalFixture.h"

namespace kqtest {
namespace {

enum Flag { Cleared, Set, Untouched };

struct CheckCase {
  const char* name;
  const char* database;
  // Puts the value in and answers the control the user leaves.
  std::function<kq::TWinControl*(TfrmQopr52*)> enter;
  const char* message;  // a piece of the message text (UTF-8); nullptr: none
  bool focusKept;
  Flag flag;  // the check-failed flag after the check
};

kq::TWinControl* Dates(TfrmQopr52* f, const char* first, const char* last) {
  kq::TUserDriver::Focus(f->spML002->edBegin);
  f->spML002->edBegin->SetText(first);
  f->spML002->edFinal->SetText(last);
  return f->spML002->edBegin;
}

kq::TWinControl* StartPage(TfrmQopr52* f, const char* text) {
  f->chkOrder->SetChecked(false);
  f->chkOrderClick(f->chkOrder);
  kq::TUserDriver::Focus(f->edStartPage);
  f->edStartPage->SetText(text);
  return f->edStartPage;
}

kq::TWinControl* PageLines(TfrmQopr52* f, const char* text) {
  kq::TUserDriver::Focus(f->edPageNum);
  f->edPageNum->SetText(text);
  return f->edPageNum;
}

kq::TWinControl* Currency(TfrmQopr52* f, const char* code) {
  f->chkML012->SetChecked(true);
  f->chkML012Click(f->chkML012);
  kq::TUserDriver::Focus(f->edML012);
  f->edML012->SetText(code);
  return f->edML012;
}

#if KQ_GEN >= 9
kq::TWinControl* Level(TfrmQopr52* f, bool second, const char* text) {
  f->chk02->SetChecked(true);
  f->chk02Click(f->chk02);
  kqr::TBitCheckBox* kind = second ? f->chk04 : f->chk03;
  kind->SetChecked(true);
  second ? f->chk04Click(kind) : f->chk03Click(kind);
  kqr::TKqEdit* level = second ? f->ed08 : f->ed05;
  kq::TUserDriver::Focus(level);
  level->SetText(text);
  return level;
}
#endif

class JournalChecks : public JournalTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(JournalChecks, LeavingTheField) {
  const CheckCase& c = GetParam();
  TfrmQopr52* form = Start(c.database);
  kq::TWinControl* field = c.enter(form);
  ASSERT_EQ(form->ActiveControl(), field);
  // Each case starts with the flag the other way round (a check that
  // leaves it alone must keep it set).
  form->FCheckFailed = c.flag != Set;
  if (c.message) modal.Answer(kq::mrOk);
  kq::TUserDriver::Focus(form->cbo01);
  const std::vector<AnsiString> shown = Messages();
  if (c.message) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(GB(c.message)), AnsiString::npos) << kq::BytesToUtf8(936, shown[0]);
  } else {
    EXPECT_TRUE(shown.empty()) << kq::BytesToUtf8(936, shown.empty() ? AnsiString() : shown[0]);
  }
  EXPECT_EQ(form->ActiveControl(), c.focusKept ? field : static_cast<kq::TWinControl*>(form->cbo01))
      << (form->ActiveControl() ? form->ActiveControl()->Name() : AnsiString("none"));
  EXPECT_EQ(form->FCheckFailed, c.flag != Cleared);
  EXPECT_TRUE(modal.Idle());
}

const CheckCase kCases[] = {
    {"range_in_one_fiscal_year", "DEMO01", [](auto* f) { return Dates(f, "2024/04/01", "2024/04/30"); }, nullptr,
     false, Cleared},
    {"range_from_the_fiscal_year_start", "DEMO01", [](auto* f) { return Dates(f, "2024/04/01", "2025/03/31"); },
     nullptr, false, Cleared},
    {"range_in_no_period", "DEMO01", [](auto* f) { return Dates(f, "2026/01/01", "2026/01/31"); }, nullptr, false, Cleared},
#if KQ_GEN >= 9
    {"range_across_fiscal_years", "DEMO01", [](auto* f) { return Dates(f, "2024/03/31", "2024/04/10"); },
     "起止日期不可跨不同会计年度", false, Set},
    {"range_before_the_first_period", "DEMO01", [](auto* f) { return Dates(f, "2023/03/01", "2023/03/31"); },
     "日期不可早于账簿的启用期间", false, Set},
    {"start_month_of_the_first_period", "DEMO01", [](auto* f) { return Dates(f, "2023/04/30", "2023/05/10"); },
     nullptr, false, Cleared},
    {"ledger_without_first_period", "DEMO02", [](auto* f) { return Dates(f, "2024/04/01", "2024/04/30"); },
     "账簿没有设定启用期间", false, Set},
    {"level_above_the_deepest", "DEMO01", [](auto* f) { return Level(f, false, "4"); }, "核算项目级次超出范围",
     false, Set},
    {"level_zero", "DEMO01", [](auto* f) { return Level(f, false, "0"); }, "核算项目级次超出范围", false, Set},
    {"level_in_range", "DEMO01", [](auto* f) { return Level(f, false, "3"); }, nullptr, false, Cleared},
    {"second_kind_level_above_the_deepest", "DEMO01", [](auto* f) { return Level(f, true, "3"); },
     "核算项目级次超出范围", false, Set},
#else
    // The older check knows only the fiscal year and sets no flag (the
    // date field's own check has cleared it).
    {"range_across_fiscal_years", "DEMO01", [](auto* f) { return Dates(f, "2024/03/31", "2024/04/10"); },
     "起止日期不可跨不同会计年度", false, Cleared},
    {"range_before_the_first_period", "DEMO01", [](auto* f) { return Dates(f, "2023/03/01", "2023/03/31"); },
     nullptr, false, Cleared},
#endif
    {"start_page_zero", "DEMO01", [](auto* f) { return StartPage(f, "00"); }, "账薄起始页号必须大于零", true, Untouched},
    {"start_page_empty", "DEMO01", [](auto* f) { return StartPage(f, ""); }, "账薄起始页号必须大于零", true, Untouched},
    {"start_page_five", "DEMO01", [](auto* f) { return StartPage(f, "5"); }, nullptr, false, Untouched},
    {"page_lines_zero", "DEMO01", [](auto* f) { return PageLines(f, "0"); }, "日记账每页打印行数必须大于零", true, Untouched},
    {"page_lines_forty", "DEMO01", [](auto* f) { return PageLines(f, "40"); }, nullptr, false, Untouched},
    {"unknown_currency", "DEMO01", [](auto* f) { return Currency(f, "EUR"); }, "资料检查不通过", true, Set},
    {"known_currency", "DEMO01", [](auto* f) { return Currency(f, "USD"); }, nullptr, false, Cleared},
};

INSTANTIATE_TEST_SUITE_P(Demo, JournalChecks, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

#if KQ_GEN >= 9
TEST_F(JournalTest, EmptiedLevelBecomesOneWithoutMessage) {
  TfrmQopr52* form = Start();
  form->chk02->SetChecked(true);
  form->chk02Click(form->chk02);
  form->chk03->SetChecked(true);
  form->chk03Click(form->chk03);
  kq::TUserDriver::Focus(form->ed05);
  form->ed05->SetText(" ");
  form->FCheckFailed = true;
  kq::TUserDriver::Focus(form->cbo01);
  EXPECT_EQ(form->ed05->Text(), "1");
  EXPECT_TRUE(form->FCheckFailed);  // an emptied level leaves the flag alone
  EXPECT_TRUE(Messages().empty());
}

// A currency refused while its edit cannot take the focus (a scheme being
// restored) sets the flag and raises nothing.
TEST_F(JournalTest, RefusedCurrencyInAnEditThatCannotTakeTheFocus) {
  TfrmQopr52* form = Start();
  form->edML012->SetText("EUR");
  modal.Answer(kq::mrOk);
  EXPECT_NO_THROW(form->edML012Exit(form->edML012));
  EXPECT_TRUE(form->FCheckFailed);
  EXPECT_EQ(Messages().size(), 1u);
}
#endif

} // namespace
} // namespace kqtest
