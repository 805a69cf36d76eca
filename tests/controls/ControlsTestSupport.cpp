/*
 * Gives the controls' tests a shown form that answers lookup requests from its own WndProc and
 * passes other messages on to TForm. The fixture frees that form and then clears the application's
 * messages, so none is left for the next test. The library scope sets the library path before
 * InitControls, which needs it to find the glyphs.
 */
#include "ControlsTestSupport.h"

#include "controls/ControlsLib.h"

namespace kqr::test {

using namespace kq;

KQ_IMPLEMENT_CLASS(TLookupForm)

TLookupForm::TLookupForm() : TForm(nullptr, 0) {}
TLookupForm::~TLookupForm() = default;

void TLookupForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_F2KEY) {
    if (TWinControl* target = LookupRequestTarget(*this, Message)) {
      Served.push_back(target);
      // The focus is noted before the text is written, so handlers run by SetText cannot alter the
      // record.
      FocusAtRequest.push_back(FocusedControl());
      target->SetText(Answer);
    } else {
      ++Refused;
    }
    return;
  }
  TForm::WndProc(Message);
}

ControlsTest::ControlsTest() : form(kq::Create<TLookupForm>()) {
  form->SetBounds(0, 0, 600, 400);
  form->Show();
}

ControlsTest::~ControlsTest() {
  form->Free();
  Application()->ClearMessages();
}

ControlsLibScope::ControlsLibScope(kq::test::PlatformFixture& platform) {
  platform.settings().libraryPath = {KQ_TEST_DELIVER_DIR};
  InitControls();
}

ControlsLibScope::~ControlsLibScope() { FiniControls(); }

std::vector<TCanvasOp> OpsNamed(const TRecordingCanvas& canvas, const std::string& op) {
  std::vector<TCanvasOp> out;
  for (const TCanvasOp& o : canvas.Ops())
    if (o.Op == op) out.push_back(o);
  return out;
}

} // namespace kqr::test
