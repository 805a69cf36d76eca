// The INI reader and the registry file: any bytes as a file, read with
// section and key names the input also gives.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"
#include "platform/base/Settings.h"

// The input is a section name, a key name and the file's bytes, separated by NUL. Later NULs stay
// in the file, which is read first as an INI file and then as the registry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = kq::fuzz::Text(data, size);
  const std::string section(kq::fuzz::Take(rest));
  const std::string key(kq::fuzz::Take(rest));
  const std::string file = kq::fuzz::WriteWorkFile("fuzz.ini", rest);
  try {
    kq::TIniFile ini(file);
    for (const auto& name : ini.ReadSection(section)) ini.ReadString(section, name, "");
    // The key comes from the input and may be absent from the section, so the defaults are
    // exercised too.
    ini.ReadInteger(section, key, 0);
    ini.ReadBool(section, key, false);
    ini.SectionExists(section);
    ini.ValueExists(section, key);
  } catch (const kq::Exception&) {
  }
  kq::ScopedSettings settings;
  // Set before the TRegistry below is made, so that it finds the fuzzed file.
  settings->registryFile = file;
  try {
    kq::TRegistry registry;
    registry.SetRootKey(kq::HKEY_LOCAL_MACHINE);
    if (registry.OpenKeyReadOnly(section)) {
      registry.ReadString(key);
      if (registry.ValueExists(key)) registry.ReadInteger(key);
    }
  } catch (const kq::Exception&) {
  }
  return 0;
}
