// Forms, messages and dialogs: posted and sent messages, close actions,
// modal forms through the scripted driver, OnShow/OnHide counts, message
// dialogs and their buttons.
#include <gtest/gtest.h>

#include <map>

#include "TestControls.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/UserDriver.h"

namespace kq::vcltest {
namespace {

// The tests push forms through three routes: the application's message queue, the scripted modal
// driver and simulated input, then compare what the form's handlers counted. The handlers are
// bound by the names in the form resource, so Create returns a form with two buttons already
// wired. A test steers the form through its public fields, choosing the close action or refusing
// the close, and passes pointers to its own locals to learn of things that happen while the form
// is dying. The queue, the title and the exception handler belong to the application and are
// shared by the tests, so a test that installs its own exception handler takes it out again.
class TCountForm : public TForm {
  KQ_CLASS(TCountForm, TForm)
public:
  using TForm::TForm;
  // Writes through the test's pointer, because once the form is gone its own fields can no longer
  // be read.
  ~TCountForm() override {
    if (destroyed) *destroyed = true;
  }
  int shows = 0;
  int hides = 0;
  // Counts calls of OnClose, not completed closes: a call answered with caNone counts as well.
  int closes = 0;
  int destroys = 0;
  TCloseAction action = caHide;
  bool allowClose = true;
  // Borrowed from the test and null when nobody watches. The target must outlive the form, since
  // the destructor writes to it.
  bool* destroyed = nullptr;
  // Borrowed in the same way; the log must live until OnDestroy has run.
  std::vector<std::string>* events = nullptr;
  TDialogButton* btnOk = nullptr;
  TDialogButton* btnCancel = nullptr;

  void FormShow(TObject*) { ++shows; }
  void FormHide(TObject*) { ++hides; }
  // Hands the action chosen by the test back through the reference; the caller acts on it after
  // this returns.
  void FormClose(TObject*, TCloseAction& a) {
    ++closes;
    a = action;
  }
  // Asked before OnClose, so a refusal here leaves the closes counter unchanged.
  void FormCloseQuery(TObject*, bool& canClose) { canClose = allowClose; }
  void FormDestroy(TObject*) {
    ++destroys;
    // The component count shows how early the event comes: 2 means both buttons are still owned by
    // the form.
    if (events) events->push_back("OnDestroy with " + std::to_string(ComponentCount()) + " components");
  }
  // A button handler that closes the form: the form outlives the handler.
  void btnOkClick(TObject*) {
    // The lines after Close still read the form's fields, so caFree must not destroy it before
    // this handler has returned.
    Close();
    if (events) events->push_back(std::string("after Close, visible ") + (Visible() ? "yes" : "no"));
  }
};

// The strings registered here are the ones the resource text uses. Renaming a handler or a button
// means changing both places.
KQ_IMPLEMENT_CLASS(TCountForm, [](TClassBuilder<TCountForm>& c) {
  c.Field("btnOk", &TCountForm::btnOk);
  c.Field("btnCancel", &TCountForm::btnCancel);
  c.Method<&TCountForm::FormShow>("FormShow");
  c.Method<&TCountForm::FormHide>("FormHide");
  c.Method<&TCountForm::FormClose>("FormClose");
  c.Method<&TCountForm::FormCloseQuery>("FormCloseQuery");
  c.Method<&TCountForm::FormDestroy>("FormDestroy");
  c.Method<&TCountForm::btnOkClick>("btnOkClick");
  c.Resource(TFormResource::Parse(R"(
object frmCount: TCountForm
  Caption = 'Count'
  ClientWidth = 200
  ClientHeight = 100
  OnShow = FormShow
  OnHide = FormHide
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnDestroy = FormDestroy
  object btnOk: TDialogButton
    Left = 8
    Top = 60
    Caption = 'OK'
    Default = True
    OnClick = btnOkClick
  end
  object btnCancel: TDialogButton
    Left = 100
    Top = 60
    Caption = 'Cancel'
    Cancel = True
    ModalResult = mrCancel
  end
end
)"));
})

class FormsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTestClasses();
    // The queue outlives a single test, so a message left by an earlier one would otherwise be
    // delivered by the next ProcessMessages.
    Application()->ClearMessages();
  }
  void TearDown() override { Application()->ClearMessages(); }
};

TEST_F(FormsTest, APostedCloseClosesOnlyWhenMessagesAreProcessed) {
  TOwned<TCountForm> f(Create<TCountForm>(nullptr));
  f->Show();
  // Posting only queues the message: the form is still visible and OnClose has not run until
  // ProcessMessages below.
  EXPECT_TRUE(PostMessage(f->Handle(), WM_CLOSE));
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(f->closes, 0);
  Application()->ProcessMessages();
  EXPECT_FALSE(f->Visible());
  EXPECT_EQ(f->closes, 1);
  EXPECT_EQ(f->hides, 1);
  // Refused by OnCloseQuery: nothing happens.
  f->Show();
  // The form has been shown again, so a refused close must leave it visible and closes at 1, the
  // count from the first round.
  f->allowClose = false;
  f->Close();
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(f->closes, 1);
}

TEST_F(FormsTest, CloseWithCaFreeFreesAfterTheCallerReturns) {
  bool destroyed = false;
  std::vector<std::string> events;
  // Held by a raw pointer because caFree makes the form free itself. After ProcessMessages the
  // pointer dangles, so the last checks read only the test's locals.
  auto* f = Create<TCountForm>(Application());
  f->destroyed = &destroyed;
  f->events = &events;
  f->action = caFree;
  f->Show();
  // Runs btnOkClick, which calls Close and then logs from the living form. It is still visible
  // there because caFree leaves the work to the queue.
  TUserDriver::Click(f->btnOk);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(events, (std::vector<std::string>{"after Close, visible yes"}));
  Application()->ProcessMessages();
  EXPECT_TRUE(destroyed);
  // OnDestroy ran first, with the components still there.
  EXPECT_EQ(events, (std::vector<std::string>{"after Close, visible yes", "OnDestroy with 2 components"}));
}

TEST_F(FormsTest, AModalFormClosedByCancelReportsModalResult2) {
  TOwned<TCountForm> f(Create<TCountForm>(nullptr));
  TScriptedModalDriver script;
  // Steps are queued before ShowModal, which uses them up while it runs. This button has no
  // OnClick; its ModalResult of mrCancel alone ends the loop.
  script.ClickButton("btnCancel");
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(f->ModalResult(), mrCancel);
  EXPECT_FALSE(f->Visible());
}

TEST_F(FormsTest, ModalCloseSetsTheResultAndTheActionRunsAfterTheLoop) {
  TOwned<TCountForm> f(Create<TCountForm>(nullptr));
  TScriptedModalDriver script;
  // Close on a modal form: mrCancel at once, OnClose when the loop ends.
  int closesSeenByScript = -1;
  script.OnModal([&](TCustomForm* form) {
    form->Close();
    closesSeenByScript = f->closes;
  });
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(closesSeenByScript, 0);
  EXPECT_EQ(f->closes, 1);
  // caNone from OnClose keeps the form open: the script acts again.
  f->action = caNone;
  // The first answer ends the loop, but OnClose says caNone and the form stays open. The next step
  // only changes the action and sets no result, so a second mrOk is needed. That makes two more
  // OnClose calls: 1 + 2 = 3.
  script.Answer(mrOk);
  script.OnModal([&](TCustomForm*) { f->action = caHide; });
  script.Answer(mrOk);
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_TRUE(script.Idle());
  EXPECT_EQ(f->closes, 3);
  // A form whose script ran out fails instead of waiting.
  EXPECT_THROW(f->ShowModal(), EModalScriptMissing);
  // The failure leaves ShowModal as an exception, and the form must still come out hidden and
  // without its modal state.
  EXPECT_FALSE(f->Visible());
  EXPECT_FALSE(f->FormState().Contains(fsModal));
}

TEST_F(FormsTest, OnShowAndOnHideCountRealVisibilityChanges) {
  bool destroyed = false;
  auto* f = Create<TCountForm>(nullptr);
  f->destroyed = &destroyed;
  TScriptedModalDriver script;
  struct Step {
    const char* what;
    std::function<void()> act;
    // Running totals since the form was created, not the change made by this step.
    int shows;
    int hides;
  };
  // Each step starts from the state the one before it left, so the order matters. The modal run
  // adds one show and one hide, taking 1, 1 to 2, 2.
  const Step steps[] = {
      {"show", [&] { f->Show(); }, 1, 0},
      {"show again", [&] { f->Show(); }, 1, 0},
      {"hide", [&] { f->Hide(); }, 1, 1},
      {"hide again", [&] { f->Hide(); }, 1, 1},
      {"modal",
       [&] {
         script.Answer(mrOk);
         f->ShowModal();
       },
       2, 2},
      {"show before free", [&] { f->Show(); }, 3, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(f->shows, s.shows);
    EXPECT_EQ(f->hides, s.hides);
  }
  // Freeing a shown form hides it first, then OnDestroy.
  std::vector<std::string> events;
  // Attached only now, with the form shown, so the log holds just what Free causes.
  f->events = &events;
  f->Free();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(events, (std::vector<std::string>{"OnDestroy with 2 components"}));
}

TEST_F(FormsTest, AMessageToAFreedControlIsDropped) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  auto* gone = new TTestEdit(f.get());
  gone->SetParent(f.get());
  auto* kept = new TTestEdit(f.get());
  kept->SetParent(f.get());
  // Taken while the control lives, since it cannot be asked for its handle after Free.
  HWND goneHandle = gone->Handle();
  EXPECT_TRUE(PostMessage(goneHandle, WM_USER + 1));
  EXPECT_TRUE(PostMessage(kept->Handle(), WM_USER + 1));
  // One message for this control is already in the queue. It must vanish without disturbing the
  // one queued behind it for the other edit.
  gone->Free();
  EXPECT_EQ(FindControl(goneHandle), nullptr);
  Application()->ProcessMessages();
  EXPECT_EQ(kept->userMessages, 1);
  EXPECT_FALSE(PostMessage(goneHandle, WM_USER + 1));
  // A send returns 0 for the dead handle and for the live control alike, so only the rise of
  // userMessages from 1 to 2 shows that the second one arrived.
  EXPECT_EQ(SendMessage(goneHandle, WM_USER + 1), 0);
  EXPECT_EQ(SendMessage(kept->Handle(), WM_USER + 1), 0);
  EXPECT_EQ(kept->userMessages, 2);
  // Handles are stable and distinct.
  EXPECT_EQ(kept->Handle(), kept->Handle());
  EXPECT_NE(kept->Handle(), f->Handle());
}

TEST_F(FormsTest, PostedMessagesArriveInOrderAndHandlersMayPostMore) {
  struct TPoster : TTestEdit {
    using TTestEdit::TTestEdit;
    std::vector<unsigned> got;
    void WndProc(TMessage& m) override {
      // Takes just the test's own range, 10 to 19 above WM_USER; other messages go on to the edit.
      if (m.Msg >= WM_USER + 10 && m.Msg < WM_USER + 20) {
        // Noted before the throw below, so the failing message 11 still appears in the list.
        got.push_back(m.Msg - WM_USER);
        // Message 11 is already queued at this point, so 12 lands behind it and the order is 10,
        // 11, 12.
        if (m.Msg == WM_USER + 10) PostMessage(Handle(), WM_USER + 12);
        if (m.Msg == WM_USER + 11) throw Exception("handler failed");
        return;
      }
      TTestEdit::WndProc(m);
    }
  };
  struct Recorder : TComponent {
    using TComponent::TComponent;
    std::vector<std::string> seen;
    void OnError(TObject*, const Exception& e) { seen.push_back(e.Message()); }
  };
  Recorder rec(nullptr);
  // With a handler set, the error is recorded instead of being shown as a dialog. It points at a
  // local, so it is cleared at the end of the test.
  Application()->OnException = TExceptionEvent::Of<&Recorder::OnError>(&rec);
  TOwned<TForm> f(new TForm(nullptr, 0));
  auto* p = new TPoster(f.get());
  p->SetParent(f.get());
  PostMessage(p->Handle(), WM_USER + 10);
  PostMessage(p->Handle(), WM_USER + 11);
  // One call also delivers what handlers post while it runs, and an exception from one message
  // does not stop the next.
  Application()->ProcessMessages();
  EXPECT_EQ(p->got, (std::vector<unsigned>{10, 11, 12}));
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"handler failed"}));
  EXPECT_FALSE(Application()->HasPendingMessages());
  Application()->OnException = {};
}

TEST_F(FormsTest, MessageDialogsCarryThePlatformButtons) {
  struct Case {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    const char* caption;
    std::vector<AnsiString> captions;
    std::vector<std::string> names;
    const char* defaultName;
    const char* cancelName;
  };
  // Dialogs of type mtCustom have no caption of their own and take the application's title.
  Application()->SetTitle("App");
  // The default and cancel buttons depend on the set: Abort, Retry, Ignore defaults to Retry; with
  // Yes and No alone, No acts as cancel; a single OK is both.
  const Case cases[] = {
      {mtConfirmation, mbYesNoCancel, "Confirm", {"&Yes", "&No", "Cancel"}, {"Yes", "No", "Cancel"}, "Yes", "Cancel"},
      {mtWarning, mbOKCancel, "Warning", {"OK", "Cancel"}, {"OK", "Cancel"}, "OK", "Cancel"},
      {mtError, mbAbortRetryIgnore, "Error", {"&Abort", "&Retry", "&Ignore"}, {"Abort", "Retry", "Ignore"}, "Retry", ""},
      {mtInformation, TMsgDlgButtons{mbYes, mbNo}, "Information", {"&Yes", "&No"}, {"Yes", "No"}, "Yes", "No"},
      {mtCustom, TMsgDlgButtons{mbOK}, "App", {"OK"}, {"OK"}, "OK", "OK"},
      {mtCustom, TMsgDlgButtons{mbAll, mbNoToAll, mbYesToAll, mbHelp}, "App", {"&All", "N&o to All", "Yes to &All", "&Help"},
       {"All", "NoToAll", "YesToAll", "Help"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TOwned<TMessageForm> d(CreateMessageDialog("Text", c.type, c.buttons));
    EXPECT_EQ(d->Caption(), c.caption);
    EXPECT_EQ(d->Message(), "Text");
    EXPECT_EQ(d->BorderStyle(), bsDialog);
    std::vector<AnsiString> captions;
    std::vector<std::string> names;
    // Below any valid position, so a first button at 0 would pass. After that each button must
    // start to the right of the one before.
    int left = -1;
    for (int i = 0; i < d->ComponentCount(); ++i) {
      auto* b = dynamic_cast<TDialogButton*>(d->Components(i));
      // The dialog also owns components that are not buttons, such as the icon and the text.
      if (!b) continue;
      captions.push_back(b->Caption());
      names.push_back(b->Name());
      EXPECT_GT(b->Left(), left);  // left to right
      left = b->Left();
      EXPECT_LE(b->Left() + b->Width(), d->ClientWidth());
      // Compared for each button, so this also fails when a second button is marked as default.
      EXPECT_EQ(b->Default(), b->Name() == c.defaultName);
      EXPECT_EQ(b->Cancel(), b->Name() == c.cancelName);
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(names, c.names);
  }
  // Modal results by button: the platform's numbers.
  struct Result {
    TMsgDlgBtn button;
    int result;
    const char* ident;
  };
  const Result results[] = {{mbOK, 1, "mrOk"},      {mbCancel, 2, "mrCancel"},   {mbAbort, 3, "mrAbort"},
                            {mbRetry, 4, "mrRetry"}, {mbIgnore, 5, "mrIgnore"},   {mbYes, 6, "mrYes"},
                            {mbNo, 7, "mrNo"},       {mbAll, 8, "mrAll"},         {mbNoToAll, 9, "mrNoToAll"},
                            {mbYesToAll, 10, "mrYesToAll"}, {mbHelp, 0, "mrNone"}};
  for (const Result& r : results) {
    SCOPED_TRACE(r.ident);
    TOwned<TMessageForm> d(CreateMessageDialog("x", mtCustom, TMsgDlgButtons{r.button}));
    TComponent* button = d->FindComponent(MsgDlgButtonName(r.button));
    // Fatal, because the property reads below need a real component.
    ASSERT_NE(button, nullptr);
    // The same property is read twice, as a number and as the identifier text, so the value and
    // its name are tied together: mbRetry gives 4 and "mrRetry".
    EXPECT_EQ(GetOrdProp(button, "ModalResult"), r.result);
    EXPECT_EQ(GetPropText(button, GetPropInfo(button, "ModalResult")), r.ident);
  }
}

TEST_F(FormsTest, MessageDialogsShowTheIconOfTheirKind) {
  struct Case {
    TMsgDlgType type;
    TColor mark;       // the colour of the sign inside
    TColor ground;     // the colour it stands on
    const char* name;
  };
  const Case cases[] = {{mtError, clWhite, clRed, "error"},
                        {mtWarning, clBlack, clYellow, "warning"},
                        {mtInformation, clBlue, clWhite, "information"},
                        {mtConfirmation, clBlue, clWhite, "confirmation"}};
  std::vector<std::vector<TColor>> pictures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOwned<TMessageForm> d(CreateMessageDialog("Text", c.type, TMsgDlgButtons{mbOK}));
    TDialogIcon* icon = d->Icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(d->FindComponent("Image"), icon);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Height(), 32);
    EXPECT_LE(icon->Left() + icon->Width(), d->MessageText()->Left());
    EXPECT_GT(icon->Left(), 0);
    // Painted over the dialog's face, through a raster canvas.
    TBitmap shot;
    shot.SetSize(32, 32);
    // Filled first so that pixels the icon leaves alone can be recognised, as the corner check
    // does.
    shot.Canvas()->Brush()->SetColor(clBtnFace);
    shot.Canvas()->FillRect(Rect(0, 0, 32, 32));
    PaintControl(*icon, *shot.Canvas());
    std::map<TColor, int> count;
    std::vector<TColor> pixels;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const TColor p = shot.PixelColor(x, y);
        // Indexing the map creates a missing colour with 0, so the later checks can ask for
        // colours that were never painted.
        ++count[p];
        pixels.push_back(p);
      }
    EXPECT_EQ(shot.PixelColor(0, 0), ColorToRGB(clBtnFace));  // the corners show the face
    // Lower bounds out of 32 * 32 = 1024 pixels, so small changes to the drawing do not break the
    // test.
    EXPECT_GT(count[c.ground], 250);
    EXPECT_GT(count[c.mark], 30);
    EXPECT_EQ(count[RGB(255, 0, 255)], 0);
    // Colours belonging to another kind of icon must be absent. For mtError, red is the ground, so
    // yellow and blue are the ones checked.
    for (TColor other : {clRed, clYellow, clBlue}) {
      if (other != c.mark && other != c.ground) {
        EXPECT_EQ(count[other], 0) << other;
      }
    }
    pictures.push_back(pixels);
  }
  // The indexes follow the order of cases. These two kinds share their colours, so the counts
  // cannot tell them apart and the pixels are compared instead.
  EXPECT_NE(pictures[2], pictures[3]);  // "i" and "?"
  // A plain dialog has none, and its text starts at the margin.
  TOwned<TMessageForm> plain(CreateMessageDialog("Text", mtCustom, TMsgDlgButtons{mbOK}));
  EXPECT_EQ(plain->Icon(), nullptr);
  EXPECT_EQ(plain->FindComponent("Image"), nullptr);
  TOwned<TMessageForm> error(CreateMessageDialog("Text", mtError, TMsgDlgButtons{mbOK}));
  // Without an icon the text moves to the place where the icon would stand.
  EXPECT_EQ(plain->MessageText()->Left(), error->Icon()->Left());
}

TEST_F(FormsTest, ScriptsAnswerDialogsAndTheLogRecordsThem) {
  TScriptedModalDriver script;
  // Each dialog below uses up one step, in this order, so the steps and the calls must stay in
  // line.
  script.Answer(mrNo);
  script.OnModal([](TCustomForm* form) { TUserDriver::PressKey(form, VK_ESCAPE); });
  script.OnModal([](TCustomForm* form) { TUserDriver::PressKey(form, VK_RETURN); });
  script.OnModal([](TCustomForm* form) { TUserDriver::PressAccel(form, 'r'); });
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrNo);
  EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, mbYesNoCancel), mrCancel);  // Esc: the cancel button
  EXPECT_EQ(MessageDlg("Go on?", mtWarning, mbOKCancel), mrOk);             // Enter: the default button
  // The 'r' matches the accelerator in "&Retry". MB_ICONHAND is what makes the record's type
  // mtError further down.
  EXPECT_EQ(MessageBox("Failed", "Title", MB_ABORTRETRYIGNORE | MB_ICONHAND), IDRETRY);  // Alt+R
  // Fatal, since the checks below index into the records up to 3.
  ASSERT_EQ(script.Shown().size(), 4u);
  const TModalRecord& first = script.Shown()[0];
  EXPECT_TRUE(first.IsMessageDialog);
  EXPECT_EQ(first.DlgType, mtConfirmation);
  EXPECT_EQ(first.Caption, "Confirm");
  EXPECT_EQ(first.Message, "Save changes?");
  EXPECT_EQ(first.Buttons, (std::vector<AnsiString>{"&Yes", "&No", "Cancel"}));
  EXPECT_EQ(script.Shown()[3].Caption, "Title");
  EXPECT_EQ(script.Shown()[3].DlgType, mtError);
  // No script: a distinct failure, also from inside a handler.
  EXPECT_THROW(ShowMessage("unscripted"), EModalScriptMissing);
  TOwned<TCountForm> f(Create<TCountForm>(nullptr));
  f->Show();
  f->btnOk->OnClick = {};
  struct Opener : TComponent {
    using TComponent::TComponent;
    void Open(TObject*) { ShowMessage("from a click"); }
  };
  Opener opener(nullptr);
  f->btnOk->OnClick = TNotifyEvent::Of<&Opener::Open>(&opener);
  // The missing script must get out through the click. An ordinary exception from a handler would
  // stop at the application's handler, and the test would go on unaware.
  EXPECT_THROW(TUserDriver::Click(f->btnOk), EModalScriptMissing);
}

TEST_F(FormsTest, UnhandledErrorsAreShownAsErrorDialogsAbortsAreNot) {
  TScriptedModalDriver script;
  // One answer for two errors: the abort must open no dialog, and the record count of 1 confirms
  // it.
  script.Answer(mrOk);
  Application()->SetTitle("Host");
  Application()->Dispatch([] { throw EAbort("quiet"); });
  Application()->Dispatch([] { throw EConvertError("'x' is not a valid integer value"); });
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Message, "'x' is not a valid integer value");
  EXPECT_EQ(script.Shown()[0].DlgType, mtError);
  EXPECT_EQ(script.Shown()[0].Caption, "Host");
}

TEST_F(FormsTest, ModalFormsDisableTheOthersAndGiveTheFocusBack) {
  TOwned<TForm> main(new TForm(nullptr, 0));
  auto* ed = new TTestEdit(main.get());
  ed->SetParent(main.get());
  main->Show();
  EXPECT_TRUE(ed->Focused());
  TScriptedModalDriver script;
  // Both flags start as true, so the false values expected later can come only from the script
  // having run.
  bool mainActiveDuringModal = true;
  bool mainCanFocusDuringModal = true;
  script.OnModal([&](TCustomForm* dlg) {
    mainActiveDuringModal = main->Active();
    mainCanFocusDuringModal = main->CanFocus();
    // Checked inside the loop, because the active form is the main one again once ShowModal
    // returns.
    EXPECT_EQ(Screen()->ActiveForm(), dlg);
    dlg->SetModalResult(mrOk);
  });
  TOwned<TCountForm> dlg(Create<TCountForm>(nullptr));
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_FALSE(mainActiveDuringModal);
  EXPECT_FALSE(mainCanFocusDuringModal);
  EXPECT_EQ(Screen()->ActiveForm(), main.get());
  EXPECT_TRUE(ed->Focused());
  EXPECT_THROW(main->ShowModal(), EInvalidOperation);  // already visible
}

TEST_F(FormsTest, ReleaseFreesLaterAndPositionCentres) {
  bool destroyed = false;
  // A raw pointer, because Release leads to the form freeing itself; it must not be used after
  // ProcessMessages.
  auto* f = Create<TCountForm>(nullptr);
  f->destroyed = &destroyed;
  f->SetPosition(poScreenCenter);
  f->Show();
  // The screen measures 1024 by 768 here. A form 200 wide would stand at (1024 - 200) / 2 = 412.
  EXPECT_EQ(f->Left(), (1024 - f->Width()) / 2);
  EXPECT_EQ(f->Top(), (768 - f->Height()) / 2);
  f->Release();
  EXPECT_FALSE(destroyed);
  Application()->ProcessMessages();
  EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace kq::vcltest
