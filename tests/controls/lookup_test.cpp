// Which controls a form serves lookup requests for.
#include "ControlsTestSupport.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr::test {
namespace {

using namespace kq;

TEST_F(ControlsTest, LookupRequestsServeOnlyTheFormsOwnControls) {
  auto* panel = Make<TPanel>();
  auto* onPanel = Make<TEdit>(panel);  // owned by the form, parented by the panel
  // Owned by the panel only (as a composite control's parts are), parented
  // by another panel of the form.
  auto* inner = Create<TEdit>(panel);
  inner->SetParent(Make<TPanel>());
  // Parented on the form without an owner.
  TOwned<TEdit> orphan(Create<TEdit>(nullptr));
  orphan->SetParent(form);

  TOwned<TLookupForm> other(Create<TLookupForm>());
  TEdit* foreign = Create<TEdit>(other.get());
  foreign->SetParent(other.get());

  for (TWinControl* c : std::vector<TWinControl*>{onPanel, inner, orphan.get()}) {
    EXPECT_TRUE(SendLookupRequest(c, c));
  }
  EXPECT_EQ(form->Served, (std::vector<TWinControl*>{onPanel, inner, orphan.get()}));
  EXPECT_EQ(onPanel->Text(), "X");

  // A request naming another form's control, sent to this form, is refused.
  form->Perform(WM_F2KEY, 0, static_cast<TObject*>(foreign));
  // So is one that names no control (a bare number).
  SendMessage(form->Handle(), WM_F2KEY, 0, 12345);
  form->Perform(WM_F2KEY, 0, static_cast<TObject*>(form));
  EXPECT_EQ(form->Refused, 3);
  EXPECT_EQ(foreign->Text(), "");

  // The foreign control's own requests go to its own form.
  EXPECT_TRUE(SendLookupRequest(foreign, foreign));
  EXPECT_EQ(other->Served, std::vector<TWinControl*>{foreign});
  EXPECT_EQ(form->Served.size(), 3u);
}

TEST_F(ControlsTest, LookupFormIsTheOwnerFormFirst) {
  TOwned<TLookupForm> other(Create<TLookupForm>());
  auto* edit = Make<TEdit>();  // owned by form
  // Owned by form, standing on the other form: the owner decides.
  auto* moved = Create<TEdit>(form);
  moved->SetParent(other.get());
  EXPECT_EQ(LookupForm(edit), form);
  EXPECT_EQ(LookupForm(moved), form);
  TOwned<TEdit> loose(Create<TEdit>(nullptr));
  EXPECT_EQ(LookupForm(loose.get()), nullptr);
  EXPECT_FALSE(SendLookupRequest(loose.get(), loose.get()));
  loose->SetParent(other.get());
  EXPECT_EQ(LookupForm(loose.get()), other.get());
  EXPECT_EQ(WM_F2KEY, 1034u);
  EXPECT_EQ(WM_F3KEY, 1035u);
  EXPECT_EQ(WM_F4KEY, 1036u);
}

} // namespace
} // namespace kqr::test
