// Mouse, keys and input-method text through Qt events reach the model as a
// user's input: the model decides focus, text and clicks.
#include <QInputMethodEvent>
#include <QTest>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/base/CodePage.h"

namespace kq::qttest {
namespace {

class InputTest : public ViewTest {
protected:
  // This is SetUp and not a constructor because ASSERT_NE returns from its function; when it fails
  // here, GoogleTest does not run the test body.
  void SetUp() override {
    form.reset(Create<TSampleForm>(nullptr));
    form->Show();
    Pump();
    window = Window(form.get());
    ASSERT_NE(window, nullptr);
    // Showing the form has logged "edName.Enter". Clearing the log lets each test's expected list
    // start with its own input.
    form->log.clear();
  }
  TOwned<TSampleForm> form;
  QWidget* window = nullptr;
};

// Each typed character is a change of its own, so four keys log four lines. The click on OK moves
// the focus first, hence the exit and enter lines before "btnOk.Click". The form is shown without
// ShowModal, so mrOk just stays in ModalResult and no close query follows.
TEST_F(InputTest, ClickTypeAndClickAButton) {
  ASSERT_EQ(form->ActiveControl(), form->edName);
  QTest::keyClicks(window, "Ab 1");
  EXPECT_EQ(form->edName->Text(), "Ab 1");
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(form->btnOk));
  EXPECT_EQ(form->ActiveControl(), form->btnOk);
  EXPECT_EQ(form->ModalResult(), mrOk);
  EXPECT_EQ(form->log, (std::vector<std::string>{"edName.Change A", "edName.Change Ab", "edName.Change Ab ",
                                                  "edName.Change Ab 1", "edName.Exit", "btnOk.Enter",
                                                  "btnOk.Click"}));
  // A click back in the edit puts the focus there again.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(form->edName));
  EXPECT_EQ(form->ActiveControl(), form->edName);
}

// The EAbort from OnExit stops the click's focus change, so neither "btnOk.Enter" nor
// "btnOk.Click" follows "edName.Exit". refuseEmptyExit stays on to the end: Tab gets out later
// only because the text is "x" by then.
TEST_F(InputTest, AnExitRefusedWithAbortKeepsTheFocus) {
  form->refuseEmptyExit = true;
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(form->btnOk));
  EXPECT_EQ(form->ActiveControl(), form->edName);
  EXPECT_TRUE(form->edName->Focused());
  EXPECT_EQ(form->log, (std::vector<std::string>{"edName.Exit"}));
  // The caret is still the edit's: typing goes there.
  QTest::keyClicks(window, "x");
  EXPECT_EQ(form->edName->Text(), "x");
  QTest::keyClick(window, Qt::Key_Tab);
  EXPECT_EQ(form->ActiveControl(), form->cbKind);
}

TEST_F(InputTest, TabShiftTabEnterAndEscapeAreTheModelsKeys) {
  QTest::keyClick(window, Qt::Key_Tab);
  EXPECT_EQ(form->ActiveControl(), form->cbKind);
  QTest::keyClick(window, Qt::Key_Tab);
  EXPECT_EQ(form->ActiveControl(), form->chkActive);
  QTest::keyClick(window, Qt::Key_Space);
  EXPECT_TRUE(form->chkActive->Checked());
  // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a modifier, so the view has to map it
  // back to a Tab with Shift.
  QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(form->ActiveControl(), form->cbKind);
  QTest::keyClick(window, Qt::Key_Down);
  EXPECT_EQ(form->cbKind->ItemIndex(), 1);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(form->ModalResult(), mrCancel);
  // Takes back Escape's result, so Return starts from the same state as Escape did.
  form->SetModalResult(mrNone);
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_EQ(form->ModalResult(), mrOk);
  // Neither Escape nor Return moves the focus to a button, so "btnOk.Enter" is absent. Escape
  // leaves no line at all because btnCancel has no OnClick handler.
  EXPECT_EQ(form->log, (std::vector<std::string>{"edName.Exit", "chkActive.Click on", "cbKind.Change Weekly",
                                                  "btnOk.Click"}));
}

TEST_F(InputTest, AcceleratorsAndControlKeys) {
  QTest::keyClicks(window, "abc");
  // Ctrl+letter makes a control character the edit does not insert.
  QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(form->edName->Text(), "abc");
  // Shift+Home selects back to the start; what is typed replaces it.
  QTest::keyClick(window, Qt::Key_Home, Qt::ShiftModifier);
  // Qt's key code is the same for both cases of a letter; without Shift it types a small z.
  QTest::keyClick(window, Qt::Key_Z);
  EXPECT_EQ(form->edName->Text(), "z");
  QTest::keyClick(window, Qt::Key_Backspace);
  EXPECT_EQ(form->edName->Text(), "");
  // Alt+A: the check box's accelerator.
  QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(form->chkActive->Checked());
}

TEST_F(InputTest, DoubleClickAndRightButtonReachTheControl) {
  // Notes the calls in the order they arrive. The button is written as its enum value, so the
  // expected lines have 0 for the left button and 1 for the right.
  struct Seen : TObject {
    std::vector<std::string> lines;
    void MouseDown(TObject*, TMouseButton b, TShiftState s, int x, int y) {
      lines.push_back("down " + std::to_string(b) + (s.Contains(ssDouble) ? " double" : "") +
                      (s.Contains(ssShift) ? " shift" : "") + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void DblClick(TObject*) { lines.push_back("dblclick"); }
  } seen;
  form->lblName->OnMouseDown = TMouseEvent::Of<&Seen::MouseDown>(&seen);
  form->lblName->OnDblClick = TNotifyEvent::Of<&Seen::DblClick>(&seen);
  // What Qt delivers for a double click: press, release, double click, release.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(form->lblName, 5, 6));
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(form->lblName, 5, 6));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, At(form->lblName, 5, 6));
  QTest::mouseClick(window, Qt::RightButton, Qt::ShiftModifier, At(form->lblName, 7, 8));
  // OnDblClick comes before the second OnMouseDown, and that one carries ssDouble. The coordinates
  // are the label's own: At turns 5,6 into window pixels for Qt, and the model has to turn them
  // back into 5,6.
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"down 0 5,6", "dblclick", "down 0 double 5,6", "down 1 shift 7,8"}));
}

TEST_F(InputTest, TheMouseCursorIsTheControlsOrTheScreens) {
  form->chkActive->SetCursor(crHandPoint);
  QTest::mouseMove(window, At(form->edName));
  EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
  QTest::mouseMove(window, At(form->chkActive));
  EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);
  // The point 2,2 is bare form, since pgMain starts at 8,8.
  QTest::mouseMove(window, QPoint(2, 2));
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  // A screen cursor other than crDefault wins over the control's, so edName now gives the wait
  // cursor instead of its I-beam.
  Screen()->SetCursor(crHourGlass);
  QTest::mouseMove(window, At(form->edName));
  // The screen's cursor is not part of the form, so it is put back here. The check after it reads
  // the shape that the last mouse move left on the window.
  Screen()->SetCursor(crDefault);
  EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
}

// One input-method commit: utf8 is the text Qt delivers, and codePage names the encoding in which
// the edit must hold it once its font has the charset.
struct CommitCase {
  const char* name;
  TFontCharset charset;
  const char* utf8;
  unsigned codePage;
};

// InputTest is already a GoogleTest fixture, so only the parameter interface is added to it; its
// SetUp still runs for each case.
class InputMethodTest : public InputTest, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(InputMethodTest, CommittedTextArrivesInTheControlsCodePage) {
  const CommitCase c = GetParam();
  // Set before the event is sent, because the font's charset decides the code page the committed
  // text is converted to.
  form->edName->Font()->SetCharset(c.charset);
  const QString committed = QString::fromUtf8(c.utf8);
  QInputMethodEvent e;
  e.setCommitString(committed);
  QCoreApplication::sendEvent(window, &e);
  EXPECT_EQ(form->edName->Text(), Utf8ToBytes(c.codePage, c.utf8));
  // Two characters of two bytes each make 4; left as UTF-8 they would take 6.
  EXPECT_EQ(form->edName->Text().size(), 4u);
}

// The name field becomes the end of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Charsets, InputMethodTest,
                         ::testing::Values(CommitCase{"gb", GB2312_CHARSET, "中文", 936},
                                           CommitCase{"big5", CHINESEBIG5_CHARSET, "報表", 950}),
                         [](const auto& p) { return std::string(p.param.name); });

// These mappings are plain functions and need no form or application. The modifiers matter for the
// key code: a 5 gives '5', but with KeypadModifier 0x65. Key_Percent with Shift goes back to the
// '5' key that makes it on a US keyboard, and an unknown key gives 0.
TEST(KeyMapTest, QtKeysBecomeVirtualKeys) {
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers mods;
    Word vk;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, 'A'},           {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
      {Qt::Key_5, Qt::NoModifier, '5'},           {Qt::Key_5, Qt::KeypadModifier, 0x65},
      {Qt::Key_Percent, Qt::ShiftModifier, '5'},  {Qt::Key_Return, Qt::NoModifier, VK_RETURN},
      {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN}, {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
      {Qt::Key_F4, Qt::AltModifier, VK_F4},       {Qt::Key_F12, Qt::NoModifier, VK_F12},
      {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT}, {Qt::Key_Delete, Qt::NoModifier, VK_DELETE},
      {Qt::Key_Minus, Qt::NoModifier, 0xBD},      {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},
      {Qt::Key_Control, Qt::ControlModifier, VK_CONTROL}, {Qt::Key_unknown, Qt::NoModifier, 0},
  };
  // The Qt key is printed on failure, as the loop would not show which row it was.
  for (const Case& c : cases) EXPECT_EQ(qt::VirtualKeyOf(c.qtKey, c.mods), c.vk) << c.qtKey;
  EXPECT_EQ(qt::ShiftStateOf(Qt::ShiftModifier | Qt::AltModifier, Qt::LeftButton),
            (TShiftState{ssShift, ssAlt, ssLeft}));
  EXPECT_EQ(qt::ShiftStateOf(Qt::ControlModifier, Qt::RightButton | Qt::MiddleButton),
            (TShiftState{ssCtrl, ssRight, ssMiddle}));
}

} // namespace
} // namespace kq::qttest
