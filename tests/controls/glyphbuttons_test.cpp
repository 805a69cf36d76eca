// The glyph speed button and the F2 lookup button.
#include "ControlsTestSupport.h"
#include "controls/F2Button.h"
#include "controls/GlyphLib.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"

namespace kqr::test {
namespace {

using namespace kq;

class GlyphButtonTest : public ControlsTest {
protected:
  GlyphButtonTest() {
    platform.settings().libraryPath = {KQ_TEST_DELIVER_DIR};
    BindGlyphLibrary();
  }
  ~GlyphButtonTest() override { UnbindGlyphLibrary(); }
};

TEST_F(GlyphButtonTest, GlyphIndexLoadsTheNumberedGlyph) {
  auto* b = Make<TGSpeedButton>();
  EXPECT_EQ(b->GlyphIndex(), 0);
  EXPECT_EQ(b->Caption(), "");
  EXPECT_TRUE(b->Glyph()->Empty());
  b->SetGlyphIndex(9);  // 42 x 21 in the library, whose highest number is 100
  EXPECT_EQ(b->Caption(), "");
  EXPECT_EQ(b->Glyph()->Width(), 42);
  EXPECT_EQ(b->NumGlyphs(), 2);
  b->SetGlyphIndex(0);
  EXPECT_TRUE(b->Glyph()->Empty());
  EXPECT_EQ(b->Caption(), "0");
  b->SetCaption("kept");
  b->SetGlyphIndex(0);
  EXPECT_EQ(b->Caption(), "kept");
  b->SetGlyphIndex(101);
  EXPECT_EQ(b->Caption(), "101");
  EXPECT_TRUE(b->Glyph()->Empty());
  b->SetGlyphIndex(8);
  EXPECT_EQ(b->NumGlyphs(), 1);
  // A number without a picture keeps the caption and the glyph before.
  b->SetGlyphIndex(5);
  EXPECT_EQ(b->Caption(), "5");
  EXPECT_EQ(b->Glyph()->Width(), 21);
  EXPECT_EQ(b->GlyphIndex(), 5);
  b->SetHintIndex(12);
  EXPECT_EQ(b->HintIndex(), 12);
  EXPECT_TRUE(IsPublishedProp(b, "GlyphIndex"));
  EXPECT_TRUE(IsPublishedProp(b, "HintIndex"));
  EXPECT_TRUE(IsPublishedProp(b, "Glyph"));
}

int FakeMax() { return 50; }
// Glyph n is (n % 20 * 5) wide and (n / 20 * 5) high.
int FakeLoad(ZxAllocFn alloc, void* context, int id) {
  const int w = id % 20 * 5, h = id / 20 * 5;
  unsigned char* p = alloc(context, w, h, static_cast<size_t>(w * h * 3));
  return p ? 1 : 0;
}

TEST_F(GlyphButtonTest, BadGlyphShapes) {
  TScopedGlyphLibrary fake(&FakeMax, &FakeLoad);
  TScriptedModalDriver driver;
  driver.Answer(mrOk);
  auto* b = Make<TGSpeedButton>();
  b->SetGlyphIndex(10);  // 50 x 0: no height
  ASSERT_EQ(driver.Shown().size(), 1u);
  EXPECT_EQ(driver.Shown()[0].Message, GB("读取 BMP 发生错误"));
  EXPECT_EQ(driver.Shown()[0].DlgType, mtError);
  EXPECT_EQ(driver.Shown()[0].Buttons.size(), 1u);
  EXPECT_EQ(b->GlyphIndex(), 10);
  b->SetGlyphIndex(30);  // 50 x 5: ten images, clamped
  EXPECT_EQ(b->NumGlyphs(), 4);
  b->SetGlyphIndex(41);  // 5 x 10: narrower than high
  EXPECT_EQ(b->NumGlyphs(), 1);
  EXPECT_TRUE(driver.Idle());
}

TEST_F(GlyphButtonTest, F2ButtonDefaultsAndPlacement) {
  auto* b = Make<TF2Button>();
  EXPECT_EQ(b->GlyphIndex(), 8);
  EXPECT_TRUE(b->Flat());
  EXPECT_TRUE(b->AutoAlign());
  EXPECT_EQ(b->Gap(), 2);
  EXPECT_EQ(b->Caption(), "");
  auto* edit = Make<TEdit>();
  edit->SetBounds(60, 5, 75, 21);
  b->SetF2Control(edit);
  EXPECT_EQ(b->BoundsRect(), Bounds(137, 5, 21, 21));
  b->SetGap(6);
  EXPECT_EQ(b->Left(), 141);
  // Moving the edit later does not move the button (no hook at run time).
  edit->SetLeft(10);
  EXPECT_EQ(b->Left(), 141);
  b->SetAutoAlign(true);
  EXPECT_EQ(b->Left(), 91);
  b->SetAutoAlign(false);
  b->SetBounds(0, 0, 23, 23);
  b->SetGap(3);
  EXPECT_EQ(b->Left(), 0);
  // A freed control is forgotten.
  edit->Free();
  EXPECT_EQ(b->F2Control(), nullptr);
}

TEST_F(GlyphButtonTest, F2ButtonClicks) {
  auto* edit = Make<TEdit>();
  edit->SetBounds(60, 5, 75, 21);
  auto* b = Make<TF2Button>();
  b->SetF2Control(edit);
  auto* keeper = Make<TEdit>();
  keeper->SetBounds(60, 60, 75, 21);
  std::vector<std::string> log;
  TRecorder rec;
  rec.notify = [&](TObject*) { log.push_back("click focus=" + std::string(edit->Focused() ? "edit" : "other")); };
  b->OnClick = rec.NotifyEvent();

  TUserDriver::Click(b);
  EXPECT_EQ(log, std::vector<std::string>{"click focus=other"});
  ASSERT_EQ(form->Served, std::vector<TWinControl*>{edit});
  EXPECT_EQ(form->FocusAtRequest, std::vector<TWinControl*>{edit});
  EXPECT_EQ(edit->Text(), "X");

  // Disabled: only OnClick.
  edit->SetEnabled(false);
  TUserDriver::Click(b);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(form->Served.size(), 1u);
  // Enabled but hidden: it cannot take the focus, so nothing is asked.
  edit->SetEnabled(true);
  edit->SetVisible(false);
  TUserDriver::Click(b);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(form->Served.size(), 1u);
  // The focus refuses to leave another control: no request.
  edit->SetVisible(true);
  TUserDriver::Focus(keeper);
  TRecorder refuse;
  refuse.notify = [](TObject*) { throw EAbort("stay"); };
  keeper->OnExit = refuse.NotifyEvent();
  TUserDriver::Click(b);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(form->Served.size(), 1u);
  EXPECT_EQ(form->ActiveControl(), keeper);
  // A button serving nothing sends nothing.
  b->SetF2Control(nullptr);
  keeper->OnExit.Clear();
  TUserDriver::Click(b);
  EXPECT_EQ(form->Served.size(), 1u);
  EXPECT_EQ(form->Refused, 0);
}

TEST_F(GlyphButtonTest, OneF2ButtonPerControlOnTheForm) {
  TScriptedModalDriver driver;
  driver.Answer(mrOk);
  auto* edit = Make<TEdit>();
  auto* other = Make<TEdit>();
  auto* first = Make<TF2Button>();
  auto* second = Make<TF2Button>();
  first->SetF2Control(edit);
  second->SetF2Control(other);
  second->SetF2Control(edit);
  ASSERT_EQ(driver.Shown().size(), 1u);
  EXPECT_EQ(driver.Shown()[0].Message, GB("不能同时有两个 F2Button 指到同一个 Edit."));
  EXPECT_EQ(second->F2Control(), other);
  // Its own control again: refused without a word.
  first->SetF2Control(edit);
  EXPECT_EQ(driver.Shown().size(), 1u);
  EXPECT_EQ(first->F2Control(), edit);
  // On a panel the panel owns nothing, so the check sees no other button.
  auto* panel = Make<TPanel>();
  auto* third = Make<TF2Button>(panel);
  third->SetF2Control(edit);
  EXPECT_EQ(third->F2Control(), edit);
  EXPECT_EQ(driver.Shown().size(), 1u);
  EXPECT_TRUE(driver.Idle());
}

} // namespace
} // namespace kqr::test
