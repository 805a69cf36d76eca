#pragma once
// The registry, read-only, backed by an INI-style file
// (PlatformSettings::registryFile) with one section per key:
//   [HKEY_LOCAL_MACHINE\Software\KQR\Corvane]
//   ClientPath=/srv/kqr/client/
//   Retries=dword:0000000a
// Key paths and value names match case-blind; values follow the INI rules
// (trimmed, one pair of quotes removed). A missing file or section is a key
// that cannot be opened. The file is read again at every open.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/Api.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"

namespace kq {

class TIniFile;

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

KQ_EXCEPTION_CLASS(ERegistryException, Exception)

class KQ_API TRegistry {
public:
  TRegistry();  // RootKey HKEY_CURRENT_USER, no key open
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return rootKey_; }
  // Closes the open key, as changing the root does on the platform.
  void SetRootKey(HKEY root);

  // A path starting with "\" is taken from the root; otherwise it is below
  // the open key, or the root when none is open.
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey();
  // The open key's path below the root ("" when none is open).
  const AnsiString& CurrentPath() const { return currentPath_; }

  bool ValueExists(std::string_view name) const;
  // "" when no key is open or the value is missing.
  AnsiString ReadString(std::string_view name) const;
  // A decimal text or "dword:" and up to eight hex digits; raises
  // ERegistryException when the value is missing or neither.
  int ReadInteger(std::string_view name) const;

private:
  HKEY rootKey_ = HKEY_CURRENT_USER;
  AnsiString currentPath_;
  AnsiString section_;
  std::unique_ptr<TIniFile> file_;  // set while a key is open
};

} // namespace kq
