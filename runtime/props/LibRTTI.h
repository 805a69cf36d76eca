#pragma once
// LibRTTI: a control's published properties read and written by name, so
// the framework can treat controls of unrelated classes alike (Text,
// Caption, Color, OnExit), and a left click simulated on a control.
//
// Names are matched as the type information matches them (case-blind).
// Each routine works on properties of its own kind only: a property of
// another kind reads as empty and is not written. A missing property or
// object never raises; writing a read-only property raises the platform's
// EPropertyError.
#include <cstdint>
#include <string_view>

#include "platform/base/Strings.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"

namespace kqr {

using kq::AnsiString;

// The object's class publishes a property of that name.
bool HasProperty(const kq::TObject* component, std::string_view propName);

AnsiString GetStrPropByName(const kq::TObject* component, std::string_view propName);
void SetStrPropByName(kq::TObject* component, std::string_view propName, const AnsiString& value);
// The base form's spelling of SetStrPropByName.
void SetStrPropIfExists(kq::TObject* component, std::string_view propName, const AnsiString& value);

// Integers, enumerations, sets (their bits), characters and object
// references (the object's address); 0 when missing, so a caller that must
// tell a missing property from a 0 asks HasProperty first.
long long GetOrdPropByName(const kq::TObject* control, std::string_view propName);
void SetOrdPropByName(kq::TObject* object, std::string_view propName, long long value);

// An empty method (both parts empty) when the event is missing.
kq::TMethod GetMethodPropByName(const kq::TObject& object, std::string_view propName);
void SetMethodPropByName(kq::TObject& object, std::string_view propName, const kq::TMethod& value);

// WM_LBUTTONDOWN then WM_LBUTTONUP with the same parameters, straight to the
// control's message handler (not queued), so its click runs at once; the
// answer to the second message.
std::intptr_t SimulateClick(kq::TControl& control, std::intptr_t wParam, std::intptr_t lParam);

} // namespace kqr
