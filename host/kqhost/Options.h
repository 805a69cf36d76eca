#pragma once
// kqhost's command line: one table of options (Options.cpp) gives the
// parsing, the checks of each value and the usage text, so `kqhost --help`
// lists exactly what is parsed.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Variant.h"

namespace kqhost {

// MODE[,CHECK[,NAME...]] of --params.
struct RunParamsSpec {
  int mode = 0;
  std::optional<int> check;
  std::vector<std::string> names;
};

struct Options {
  std::string plugin;
  bool batch = false;
  std::optional<RunParamsSpec> params;
  bool viaApply = false;
  std::string answersFile;
  std::optional<std::string> user, company, database;
  std::optional<long long> hwnd;
  std::optional<std::string> extra;
  int startElements = 5;
  std::string configFile;
  std::string hostScript;
  std::optional<double> timeout;  // unset: 300 s in a batch run, else none
  std::string screenshot;
  bool show = false;
  std::string actionsFile;
  bool calls = false;
};

// A command line kqhost cannot run: the text is one line naming the option.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Raises UsageError for an unknown option, a missing or bad value, options
// that exclude each other, and --config, --answers or --screenshot files
// (and --actions) that cannot be read or written.
Options ParseOptions(const std::vector<std::string>& args);
bool WantsHelp(const std::vector<std::string>& args);
std::string UsageText();

// R for the started form: [MODE] or [MODE, [CHECK<>0, V]],
// V = [[[NAME, NAME]...], [""...]] (Empty without names).
kq::Variant BuildRunParams(const RunParamsSpec& spec);

} // namespace kqhost
