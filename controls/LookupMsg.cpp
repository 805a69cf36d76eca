/*
 * Carries a lookup request from a control to its form: SendLookupRequest finds the form and
 * performs the message on it, and the form calls LookupRequestTarget to learn which control to
 * serve.
 */
#include "controls/LookupMsg.h"

namespace kqr {

kq::TCustomForm* LookupForm(const kq::TComponent* component) {
  // Starts at the component itself, so a form is its own lookup form.
  for (const kq::TComponent* c = component; c; c = c->Owner())
    if (auto* form = dynamic_cast<kq::TCustomForm*>(const_cast<kq::TComponent*>(c))) return form;
  return kq::GetParentForm(dynamic_cast<const kq::TControl*>(component));
}

bool SendLookupRequest(const kq::TComponent* from, kq::TWinControl* target) {
  kq::TCustomForm* form = LookupForm(from);
  if (!form) return false;
  form->Perform(WM_F2KEY, 0, static_cast<kq::TObject*>(target));
  return true;
}

kq::TWinControl* LookupRequestTarget(const kq::TCustomForm& form, const kq::TMessage& message) {
  auto* control = dynamic_cast<kq::TWinControl*>(message.Object);
  // The form itself does not count as a control to be served.
  if (!control || control == &form) return nullptr;
  for (const kq::TComponent* c = control->Owner(); c; c = c->Owner())
    if (c == &form) return control;
  // Reached when the owners do not lead to the form, as for a control created without an owner but
  // placed on it.
  for (const kq::TControl* c = control->Parent(); c; c = c->Parent())
    if (c == &form) return control;
  return nullptr;
}

} // namespace kqr
