#pragma once
// The lookup request: window message 1034 (WM_F2KEY) sent synchronously to
// the form that owns a control, naming the control (typed, in the
// message's Object) whose lookup window the form is to open. The form
// treats it as F2 pressed in that control and writes the choice into the
// control before the call returns. 1035 and 1036 are the F3 and F4
// variants that only the dialog base answers; no control sends them.
#include "platform/vcl/Forms.h"

namespace kqr {

inline constexpr unsigned WM_F2KEY = kq::WM_USER + 10;
inline constexpr unsigned WM_F3KEY = kq::WM_USER + 11;
inline constexpr unsigned WM_F4KEY = kq::WM_USER + 12;

// The form that receives a component's lookup requests: the first form in
// its owner chain, else the form it stands on; nullptr for none.
kq::TCustomForm* LookupForm(const kq::TComponent* component);

// Sends WM_F2KEY with WParam 0 and `target` to `from`'s lookup form and
// waits for it; false when there is no form to ask.
bool SendLookupRequest(const kq::TComponent* from, kq::TWinControl* target);

// The control a lookup request message names, when the receiving form may
// serve it: its owner chain or its parent chain leads to `form` (so the
// edits and the list of a panel on the form qualify). nullptr for a
// message that names nothing or a control of another form: the request is
// refused.
kq::TWinControl* LookupRequestTarget(const kq::TCustomForm& form, const kq::TMessage& message);

} // namespace kqr
