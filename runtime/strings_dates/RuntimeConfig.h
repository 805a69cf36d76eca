#pragma once
// The runtime library's own setting: the key of the stored-password
// scrambler (obfuscation only: whoever has the key, which every copy of
// the program carries, reads the password). Environment KQR_SCRAMBLE_KEY,
// read once; unset or empty gives the built-in key, which is what the
// platform's stored server INI files were written with.
#include <string>

namespace kqr {

struct RuntimeConfig {
  std::string scrambleKey;

  static const std::string& BuiltInScrambleKey();
  static RuntimeConfig FromEnvironment();
};

// The one settings object of this copy of the runtime.
RuntimeConfig& runtimeConfig();

// Replaces the settings for the lifetime of the object (tests).
class ScopedRuntimeConfig {
public:
  explicit ScopedRuntimeConfig(RuntimeConfig replacement);
  ~ScopedRuntimeConfig();
  ScopedRuntimeConfig(const ScopedRuntimeConfig&) = delete;
  ScopedRuntimeConfig& operator=(const ScopedRuntimeConfig&) = delete;

private:
  RuntimeConfig saved_;
};

} // namespace kqr
