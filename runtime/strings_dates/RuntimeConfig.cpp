/*
 * Keeps the scrambler key in one settings object, filled from the environment on first use and
 * then shared by all callers. A scoped replacement saves the whole object and puts it back on
 * destruction, so nested replacements must end in reverse order.
 */
#include "runtime/strings_dates/RuntimeConfig.h"

#include <cstdlib>
#include <utility>

namespace kqr {

const std::string& RuntimeConfig::BuiltInScrambleKey() {
  static const std::string key = "Tq7#Corvane!Sa";
  return key;
}

RuntimeConfig RuntimeConfig::FromEnvironment() {
  RuntimeConfig config;
  const char* key = std::getenv("KQR_SCRAMBLE_KEY");
  config.scrambleKey = key && *key ? std::string(key) : BuiltInScrambleKey();
  return config;
}

RuntimeConfig& runtimeConfig() {
  static RuntimeConfig config = RuntimeConfig::FromEnvironment();
  return config;
}

ScopedRuntimeConfig::ScopedRuntimeConfig(RuntimeConfig replacement) : saved_(runtimeConfig()) {
  runtimeConfig() = std::move(replacement);
}

ScopedRuntimeConfig::~ScopedRuntimeConfig() { runtimeConfig() = std::move(saved_); }

} // namespace kqr
