// ShowModal under the view runs a nested Qt loop until the model sets the
// modal result; popup menus and message dialogs go through the same
// driver. Every loop here is ended by an event queued before it starts.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UserDriver.h"

namespace kq::qttest {
namespace {

using ModalTest = ViewTest;

// Runs f once the next loop (a modal one) delivers queued events.
template <class F>
void Queue(F f) {
  // A queued call only puts f into the event queue of qApp, so the application must exist already;
  // the ViewTest fixture has made it. The lambdas capture the test's locals by reference, which
  // works because the modal call that runs them returns before those locals go.
  QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
}

TEST_F(ModalTest, TheViewIsTheModalDriverWhileInstalled) {
  EXPECT_EQ(Application()->ModalDriver(), static_cast<TModalDriver*>(&View()));
  EXPECT_EQ(Application()->Observer(), static_cast<TModelObserver*>(&View()));
}

TEST_F(ModalTest, APostedMessageEndsTheModalLoop) {
  TOwned<TSampleForm> dlg(Create<TSampleForm>(nullptr));
  // Posted before the form is shown, so the message waits in the queue until the modal loop
  // delivers it.
  ASSERT_TRUE(PostMessage(dlg->btnOk->Handle(), BM_CLICK));
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_FALSE(dlg->Visible());
  ASSERT_NE(Window(dlg.get()), nullptr);
  EXPECT_FALSE(Window(dlg.get())->isVisible());
  // BM_CLICK clicks the button without giving it the focus, so there is no "btnOk.Enter".
  // "edName.Enter" comes from showing the form.
  EXPECT_EQ(dlg->log, (std::vector<std::string>{"edName.Enter", "btnOk.Click", "Form.CloseQuery yes"}));
}

TEST_F(ModalTest, AClickInTheModalWindowEndsTheLoop) {
  TOwned<TSampleForm> owner(Create<TSampleForm>(nullptr));
  owner->Show();
  Pump();
  TOwned<TSampleForm> dlg(Create<TSampleForm>(nullptr));
  // Both flags start as the opposite of what is expected, so the test fails if the queued block
  // never runs.
  bool shownModal = false;
  bool ownerActive = true;
  Queue([&] {
    QWidget* w = Window(dlg.get());
    ASSERT_NE(w, nullptr);
    // Qt blocks the other windows; the model has taken the owner's focus.
    shownModal = w->isVisible() && QGuiApplication::modalWindow() == w->windowHandle();
    ownerActive = owner->Active();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, At(dlg->btnCancel));
  });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_TRUE(shownModal);
  EXPECT_FALSE(ownerActive);
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  EXPECT_TRUE(Window(owner.get())->isVisible());
}

TEST_F(ModalTest, ARefusedCloseKeepsTheLoopRunning) {
  TOwned<TSampleForm> dlg(Create<TSampleForm>(nullptr));
  dlg->allowClose = false;
  // Counts the queued blocks that ran, not loops: there is one ShowModal here, and both blocks run
  // inside it.
  int loopsEntered = 0;
  Queue([&] {
    ++loopsEntered;
    QTest::keyClick(Window(dlg.get()), Qt::Key_Escape);
    // Queued from within the first block so that it runs in a later delivery. That it runs at all,
    // with the window still visible, shows that the refused Escape did not end the loop.
    Queue([&] {
      ++loopsEntered;
      EXPECT_TRUE(Window(dlg.get())->isVisible());
      dlg->allowClose = true;
      QTest::keyClick(Window(dlg.get()), Qt::Key_Return);
    });
  });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(loopsEntered, 2);
  // Escape shows up only through the refused query, as btnCancel has no OnClick handler.
  EXPECT_EQ(dlg->log, (std::vector<std::string>{"edName.Enter", "Form.CloseQuery no", "btnOk.Click",
                                                "Form.CloseQuery yes"}));
}

TEST_F(ModalTest, AModalFormInsideAModalForm) {
  TOwned<TSampleForm> outer(Create<TSampleForm>(nullptr));
  TOwned<TSampleForm> inner(Create<TSampleForm>(nullptr));
  int innerResult = -1;
  Queue([&] {
    // The Escape must be queued before inner->ShowModal, which does not return until the inner
    // loop ends. Only then do the lines after it run, still inside the outer loop, and their
    // Return ends that one.
    Queue([&] { QTest::keyClick(Window(inner.get()), Qt::Key_Escape); });
    innerResult = inner->ShowModal();
    EXPECT_TRUE(Window(outer.get())->isVisible());
    QTest::keyClick(Window(outer.get()), Qt::Key_Return);
  });
  EXPECT_EQ(outer->ShowModal(), mrOk);
  EXPECT_EQ(innerResult, mrCancel);
}

TEST_F(ModalTest, AMessageDialogIsAModalWindow) {
  QString title;
  std::vector<std::string> buttons;
  Queue([&] {
    // MessageDlg makes its form itself and hands out no pointer, so the test finds it as the
    // active form while the dialog is up.
    TCustomForm* f = Screen()->ActiveForm();
    ASSERT_NE(f, nullptr);
    QWidget* w = Window(f);
    ASSERT_NE(w, nullptr);
    title = w->windowTitle();
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<TDialogButton*>(f->Components(i))) buttons.push_back(b->Name());
    // Return presses Yes, hence mrYes below.
    QTest::keyClick(w, Qt::Key_Return);
  });
  EXPECT_EQ(MessageDlg("Save the scheme?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}), mrYes);
  EXPECT_EQ(title, QString("Confirm"));
  EXPECT_EQ(buttons, (std::vector<std::string>{"Yes", "No"}));
}

class PopupTest : public ViewTest {
protected:
  void SetUp() override {
    form.reset(Create<TSampleForm>(nullptr));
    menu = new TPopupMenu(form.get());
    // A caption of "-" makes a separator. The form owns the menu and its items, so the test frees
    // none of them.
    for (const char* caption : {"&Copy", "-", "&Paste"}) {
      auto* item = new TMenuItem(form.get());
      item->SetCaption(caption);
      item->OnClick = TNotifyEvent::Of<&PopupTest::Holder::Clicked>(&holder);
      menu->Items()->Add(item);
    }
    form->edName->SetPopupMenu(menu);
    form->Show();
    Pump();
  }
  // Declared before form and therefore destroyed after it: the form's menu items hold handlers
  // that point at holder.
  struct Holder : TObject {
    std::vector<std::string> clicked;
    void Clicked(TObject* Sender) { clicked.push_back(static_cast<TMenuItem*>(Sender)->Caption()); }
  } holder;
  TOwned<TSampleForm> form;
  TPopupMenu* menu = nullptr;
};

TEST_F(PopupTest, ARightClickShowsTheMenuAndAChosenItemIsClicked) {
  QStringList shown;
  // Queued before the right click because that click returns only when the menu has closed.
  Queue([&] {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(m, nullptr);
    for (QAction* a : m->actions()) shown << (a->isSeparator() ? QString("-") : a->text());
    // The first Down goes to Copy, the second passes over the separator to Paste, and Return
    // chooses it.
    QTest::keyClick(m, Qt::Key_Down);
    QTest::keyClick(m, Qt::Key_Down);
    QTest::keyClick(m, Qt::Key_Return);
  });
  QTest::mouseClick(Window(form.get()), Qt::RightButton, Qt::NoModifier, At(form->edName));
  EXPECT_EQ(shown, (QStringList{"&Copy", "-", "&Paste"}));
  EXPECT_EQ(holder.clicked, (std::vector<std::string>{"&Paste"}));
  EXPECT_EQ(menu->PopupComponent(), form->edName);
}

TEST_F(PopupTest, AMenuDismissedClicksNothing) {
  // Shows that a menu did appear; without it the empty click list would also pass when no menu
  // came up.
  bool popped = false;
  Queue([&] {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(m, nullptr);
    popped = true;
    QTest::keyClick(m, Qt::Key_Escape);
  });
  QTest::mouseClick(Window(form.get()), Qt::RightButton, Qt::NoModifier, At(form->edName));
  EXPECT_TRUE(popped);
  EXPECT_TRUE(holder.clicked.empty());
}

} // namespace
} // namespace kq::qttest
