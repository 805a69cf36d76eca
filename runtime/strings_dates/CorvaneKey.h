#pragma once
// The platform's registry key (private to runtime/).
#include "platform/base/Registry.h"
#include "platform/base/Strings.h"

namespace kqr::corvane {

inline constexpr const char* kKey = "Software\\KQR\\Corvane";

// ClientPath, else ServerPath, as stored; "" when neither or no key.
inline kq::AnsiString ClientOrServerPath() {
  kq::TRegistry reg;
  reg.SetRootKey(kq::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(kKey)) return {};
  kq::AnsiString path = reg.ReadString("ClientPath");
  if (path.empty()) path = reg.ReadString("ServerPath");
  reg.CloseKey();
  return path;
}

} // namespace kqr::corvane
