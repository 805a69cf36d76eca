// The date picker of the lookup window in an interactive run: a calendar
// month the user moves through with the keys and the mouse, Enter or a
// double click taking the day, Esc or Cancel answering nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserDriver.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

TDrawGrid* DaysOf(TCustomForm* form) {
  auto* grid = dynamic_cast<TDrawGrid*>(form->FindComponent("grdDays"));
  if (!grid) throw Exception("the date picker has no grdDays");
  return grid;
}

AnsiString MonthOf(TCustomForm* form) {
  auto* label = dynamic_cast<TLabel*>(form->FindComponent("lblMonth"));
  if (!label) throw Exception("the date picker has no lblMonth");
  return label->Caption();
}

TControl* ControlOf(TCustomForm* form, const char* name) {
  auto* control = dynamic_cast<TControl*>(form->FindComponent(name));
  if (!control) throw Exception(std::string("the date picker has no ") + name);
  return control;
}

// The mouse on a cell of the month grid (column 0 is Sunday, row 0 the
// weekday names).
void PressCell(TCustomForm* form, int col, int row, bool twice) {
  TDrawGrid* grid = DaysOf(form);
  const TRect r = grid->CellRect(col, row);
  const TPoint p = form->ScreenToClient(grid->ClientToScreen(Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  form->DispatchMouseDown(mbLeft, {}, p.X, p.Y);
  form->DispatchMouseUp(mbLeft, {}, p.X, p.Y);
  if (!twice) return;
  form->DispatchMouseDown(mbLeft, {}, p.X, p.Y, true);
  form->DispatchMouseUp(mbLeft, {}, p.X, p.Y);
}

void Press(TCustomForm* form, std::initializer_list<Word> keys) {
  for (Word k : keys) TUserDriver::PressKey(form, k);
}

class DatePicker : public ::testing::Test {
protected:
  void SetUp() override {
    host.CreateDatabase();
    host.platform.setClock(EncodeDate(2024, 6, 18) + 0.5);
  }
  // ShowInputDay as the framework calls it: [years from 1911, start, database].
  std::string Pick(const char* start, bool yearsFrom1911 = false) {
    Variant request = VarArrayOf({Variant(yearsFrom1911), Variant(start), Variant("DEMO01")});
    Variant answer = CallMethod(host.Lookup(), "ShowInputDay", request);
    EXPECT_EQ(answer.Type(), varOleStr);
    return answer.AsAnsiString();
  }
  HostFixture host;
  TScriptedModalDriver user;
};

TEST_F(DatePicker, OpensOnTheCallersMonthWithItsDayChosen) {
  struct Seen {
    AnsiString caption, month;
    int col = -1, row = -1;
    bool gridFocused = false;
  } seen;
  user.OnModal([&](TCustomForm* form) {
    seen.caption = form->Caption();
    seen.month = MonthOf(form);
    seen.col = DaysOf(form)->Col();
    seen.row = DaysOf(form)->Row();
    seen.gridFocused = form->ActiveControl() == DaysOf(form);
    // The whole month is in view, Sunday's column too.
    for (int col = 0; col < 7; ++col)
      for (int row = 0; row < 7; ++row) EXPECT_FALSE(IsRectEmpty(DaysOf(form)->CellRect(col, row))) << col << row;
    Press(form, {VK_RETURN});
  });
  EXPECT_EQ(Pick("20240515"), "20240515");
  EXPECT_EQ(seen.caption, GB("选择日期"));
  EXPECT_EQ(seen.month, GB("2024年5月"));
  // 1 May 2024 is a Wednesday: the 15th is the Wednesday of the third week.
  EXPECT_EQ(seen.col, 3);
  EXPECT_EQ(seen.row, 3);
  EXPECT_TRUE(seen.gridFocused);

  // A start that is no date (the framework sends today then, but the host
  // does not rely on it) opens on today.
  for (const char* start : {"", "20241301", "2024051", "abcdefgh", "2024x5x1"}) {
    user.OnModal([](TCustomForm* form) { Press(form, {VK_RETURN}); });
    EXPECT_EQ(Pick(start), "20240618") << start;
  }
  // Years counted from 1911 show as such.
  user.OnModal([&](TCustomForm* form) {
    seen.month = MonthOf(form);
    Press(form, {VK_RETURN});
  });
  EXPECT_EQ(Pick("20240515", true), "20240515");
  EXPECT_EQ(seen.month, GB("民国113年5月"));
  EXPECT_TRUE(user.Idle());
}

TEST_F(DatePicker, TheUserMovesAndTakesTheDay) {
  using Act = std::function<void(TCustomForm*)>;
  const struct Case {
    const char* what;
    const char* start;
    Act act;
    const char* expected;  // "" nothing taken
    const char* month;     // the month shown before the answer
  } cases[] = {
      {"arrows by a day and a week", "20240515",
       [](TCustomForm* f) { Press(f, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP, VK_UP, VK_RETURN}); }, "20240509",
       "2024年5月"},
      {"left from the first into the month before", "20240501", [](TCustomForm* f) { Press(f, {VK_LEFT, VK_RETURN}); },
       "20240430", "2024年4月"},
      {"down across the year end", "20241228", [](TCustomForm* f) { Press(f, {VK_DOWN, VK_RETURN}); }, "20250104",
       "2025年1月"},
      {"PgDn across the year end", "20241215", [](TCustomForm* f) { Press(f, {VK_NEXT, VK_RETURN}); }, "20250115",
       "2025年1月"},
      {"PgUp back across it", "20250110", [](TCustomForm* f) { Press(f, {VK_PRIOR, VK_PRIOR, VK_RETURN}); },
       "20241110", "2024年11月"},
      {"PgDn to a shorter month keeps the month", "20240131", [](TCustomForm* f) { Press(f, {VK_NEXT, VK_RETURN}); },
       "20240229", "2024年2月"},
      {"the month buttons (the day lowered to February's last)", "20241231",
       [](TCustomForm* f) {
         TUserDriver::Click(ControlOf(f, "btnNext"));
         TUserDriver::Click(ControlOf(f, "btnNext"));
         TUserDriver::Click(ControlOf(f, "btnPrior"));
         Press(f, {VK_RETURN});
       },
       "20250128", "2025年1月"},
      {"a click on a day, then OK", "20240515",
       [](TCustomForm* f) {
         PressCell(f, 5, 4, false);  // the Friday of the fourth week
         TUserDriver::Click(ControlOf(f, "btnOk"));
       },
       "20240524", "2024年5月"},
      {"a double click on a day", "20240515", [](TCustomForm* f) { PressCell(f, 1, 2, true); }, "20240506",
       "2024年5月"},
      {"a click on a day of the next month shows that month", "20240515",
       [](TCustomForm* f) {
         PressCell(f, 6, 5, false);  // 1 June, on May's last row
         Press(f, {VK_RETURN});
       },
       "20240601", "2024年6月"},
      {"a click on the weekday names changes nothing", "20240515",
       [](TCustomForm* f) {
         PressCell(f, 0, 0, true);
         EXPECT_EQ(f->ModalResult(), mrNone);
         Press(f, {VK_RETURN});
       },
       "20240515", "2024年5月"},
      {"Esc cancels", "20240515", [](TCustomForm* f) { Press(f, {VK_DOWN, VK_ESCAPE}); }, "", "2024年5月"},
      {"the Cancel button", "20240515",
       [](TCustomForm* f) {
         Press(f, {VK_NEXT});
         TUserDriver::Click(ControlOf(f, "btnCancel"));
       },
       "", "2024年6月"},
  };
  for (const Case& c : cases) {
    AnsiString month;
    user.OnModal([&](TCustomForm* form) {
      c.act(form);
      month = MonthOf(form);
    });
    EXPECT_EQ(Pick(c.start), c.expected) << c.what;
    EXPECT_EQ(month, GB(c.month)) << c.what;
  }
  EXPECT_TRUE(user.Idle());
}

TEST_F(DatePicker, StaysInsideTheDatesTheSystemKnows) {
  user.OnModal([](TCustomForm* f) { Press(f, {VK_UP, VK_PRIOR, VK_LEFT, VK_RETURN}); });
  EXPECT_EQ(Pick("17530103"), "17530101");
  user.OnModal([](TCustomForm* f) { Press(f, {VK_DOWN, VK_NEXT, VK_RIGHT, VK_RETURN}); });
  EXPECT_EQ(Pick("99991229"), "99991231");
}

TEST_F(DatePicker, ABatchRunKeepsItsScriptedAnswer) {
  host.UseScript("ShowInputDay text 20240520\n");
  EXPECT_EQ(Pick("20240515"), "20240520");
  EXPECT_EQ(Pick("20240515"), "") << "an empty queue cancels, no dialog shows";
  EXPECT_TRUE(user.Shown().empty());
}

} // namespace
} // namespace kq::test
