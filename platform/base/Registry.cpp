/*
 * Answers registry reads from an INI file: opening a key joins root and path into a section name,
 * and later reads look up values in that section. The file, section and path members change
 * together, and a set file_ is what marks a key as open. An open that fails leaves the earlier key
 * open and untouched.
 */
#include "platform/base/Registry.h"

#include <cstring>

#include "platform/base/IniFile.h"
#include "platform/base/Settings.h"

namespace kq {

ERegistryException::~ERegistryException() = default;
bool ERegistryException::IsClass(const char* c) const {
  return std::strcmp(c, "ERegistryException") == 0 || Exception::IsClass(c);
}

namespace {

const char* rootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    case HKEY_CURRENT_CONFIG: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

std::string_view stripBackslashes(std::string_view s) {
  while (!s.empty() && s.front() == '\\') s.remove_prefix(1);
  while (!s.empty() && s.back() == '\\') s.remove_suffix(1);
  return s;
}

bool parseDword(std::string_view text, int& value) {
  // On a short text substr clamps and the comparison fails, so the substr(6) below is in range.
  if (!SameText(text.substr(0, 6), "dword:")) return false;
  std::string_view hex = text.substr(6);
  // Eight hex digits fill 32 bits exactly, so the sum below cannot overflow.
  if (hex.empty() || hex.size() > 8) return false;
  std::uint32_t n = 0;
  for (char c : hex) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    n = n * 16 + digit;
  }
  // For example, "dword:ffffffff" gives -1.
  value = static_cast<int>(n);  // a DWORD read as Integer wraps, as on the platform
  return true;
}

} // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  rootKey_ = root;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  const char* root = rootName(rootKey_);
  if (!root) return false;
  bool absolute = !key.empty() && key.front() == '\\';
  AnsiString path(stripBackslashes(key));
  // With "Software\KQR" open, "Corvane" leads to "Software\KQR\Corvane" but "\Corvane" to
  // "Corvane" below the root. An empty key opens the current one again.
  if (!absolute && file_ && !currentPath_.empty())
    path = path.empty() ? currentPath_ : currentPath_ + "\\" + path;
  AnsiString section = path.empty() ? AnsiString(root) : AnsiString(root) + "\\" + path;
  const std::string& fileName = platformSettings().registryFile;
  if (fileName.empty()) return false;
  auto file = std::make_unique<TIniFile>(fileName);
  // A key without values is still a key.
  if (!file->SectionHeaderExists(section)) return false;
  file_ = std::move(file);
  section_ = std::move(section);
  currentPath_ = std::move(path);
  return true;
}

void TRegistry::CloseKey() {
  file_.reset();
  section_.clear();
  currentPath_.clear();
}

bool TRegistry::ValueExists(std::string_view name) const {
  return file_ && file_->ValueExists(section_, name);
}

AnsiString TRegistry::ReadString(std::string_view name) const {
  return file_ ? file_->ReadString(section_, name, "") : AnsiString();
}

int TRegistry::ReadInteger(std::string_view name) const {
  // ReadString answers "" for a missing value and for an empty one, so the missing one is caught
  // first. An empty value reaches the second exception.
  if (!ValueExists(name))
    throw ERegistryException("Failed to get data for '" + AnsiString(name) + "'");
  AnsiString text = ReadString(name);
  int value = 0;
  // "dword:0000000a" gives 10. Text that fails as a dword is still tried by the rule of
  // TryStrToInt, which also takes "$0A" and "0x0A".
  if (parseDword(text, value) || TryStrToInt(text, value)) return value;
  throw ERegistryException("Invalid data type for '" + AnsiString(name) + "'");
}

} // namespace kq
