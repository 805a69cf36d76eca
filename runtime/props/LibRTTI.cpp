/*
 * Reads and writes published properties by name, so that a caller needs no knowledge of the
 * object's class. The property routines first resolve the name through Find and pass the resulting
 * property record to the platform's typed getter or setter. When Find gives null, a read returns
 * an empty value and a write does nothing. No state is kept between calls, so the name is looked
 * up anew each time.
 */
#include "runtime/props/LibRTTI.h"

#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"

namespace kqr {

namespace {

const kq::TPropInfo* Find(const kq::TObject* object, std::string_view name) {
  // The null test here lets the routines below pass their object on unchecked.
  if (!object || name.empty()) return nullptr;
  return kq::GetPropInfo(object, name);
}

} // namespace

bool HasProperty(const kq::TObject* component, std::string_view propName) {
  return Find(component, propName) != nullptr;
}

AnsiString GetStrPropByName(const kq::TObject* component, std::string_view propName) {
  const kq::TPropInfo* p = Find(component, propName);
  return p ? kq::GetStrProp(component, p) : AnsiString();
}

void SetStrPropByName(kq::TObject* component, std::string_view propName, const AnsiString& value) {
  if (const kq::TPropInfo* p = Find(component, propName)) kq::SetStrProp(component, p, value);
}

void SetStrPropIfExists(kq::TObject* component, std::string_view propName, const AnsiString& value) {
  SetStrPropByName(component, propName, value);
}

long long GetOrdPropByName(const kq::TObject* control, std::string_view propName) {
  const kq::TPropInfo* p = Find(control, propName);
  return p ? kq::GetOrdProp(control, p) : 0;
}

void SetOrdPropByName(kq::TObject* object, std::string_view propName, long long value) {
  if (const kq::TPropInfo* p = Find(object, propName)) kq::SetOrdProp(object, p, value);
}

kq::TMethod GetMethodPropByName(const kq::TObject& object, std::string_view propName) {
  const kq::TPropInfo* p = Find(&object, propName);
  return p ? kq::GetMethodProp(&object, p) : kq::TMethod{};
}

void SetMethodPropByName(kq::TObject& object, std::string_view propName, const kq::TMethod& value) {
  if (const kq::TPropInfo* p = Find(&object, propName)) kq::SetMethodProp(&object, p, value);
}

std::intptr_t SimulateClick(kq::TControl& control, std::intptr_t wParam, std::intptr_t lParam) {
  // The press has to go first, because a control takes a release as a click only after a press.
  // Its answer is dropped.
  control.Perform(kq::WM_LBUTTONDOWN, wParam, lParam);
  return control.Perform(kq::WM_LBUTTONUP, wParam, lParam);
}

} // namespace kqr
