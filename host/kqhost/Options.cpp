/*
 * Turns the command line into Options, and the run parameters among them into the Variant handed
 * to the form. ParseOptions looks each option up in kOptions, whose entries carry the name, the
 * help and the function that stores the value, so parsing and UsageText work from one table.
 * Checks that combine options or touch files run after the last argument, which makes the order of
 * options irrelevant. WantsHelp has to be asked before ParseOptions, because "--help" is not in
 * the table and would be refused as unknown.
 */
#include "Options.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/base/Strings.h"

namespace kqhost {
namespace {

// A bad value: main puts the option's name in front.
class ValueError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

long long WholeNumber(const std::string& v) {
  long long n = 0;
  if (!kq::TryStrToInt64(v, n)) throw ValueError(Quoted(v) + " is not a whole number");
  return n;
}

// Every part trimmed; an empty part ("1,", "1,,x") is refused.
std::vector<std::string> SplitCommas(const std::string& s) {
  // The result has at least one part, since empty text raises; ParseRunParams relies on this when
  // it reads parts[0].
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    // Without a further comma the part runs to the end of the text. "2, 1,NAME" gives "2", "1" and
    // "NAME".
    std::string part = kq::Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (part.empty()) throw ValueError(Quoted(s) + " has an empty part");
    parts.push_back(part);
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// "2,1,NAME" gives mode 2, check 1 and one name. "2" alone leaves check unset, which
// BuildRunParams tells apart from a check of 0.
RunParamsSpec ParseRunParams(const std::string& text) {
  std::vector<std::string> parts = SplitCommas(text);
  RunParamsSpec spec;
  if (!kq::TryStrToInt(parts[0], spec.mode)) throw ValueError("the mode " + Quoted(parts[0]) + " is not a number");
  if (parts.size() > 1) {
    int check = 0;
    if (!kq::TryStrToInt(parts[1], check))
      throw ValueError("the check flag " + Quoted(parts[1]) + " is not a number");
    spec.check = check;
    // At least two parts exist here, so the start is valid; with exactly two the list of names is
    // empty.
    spec.names.assign(parts.begin() + 2, parts.end());
  }
  return spec;
}

// A null value makes ParseOptions leave the next argument alone; otherwise the text is the
// placeholder shown in the usage and in the "needs a value" message. apply is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct OptionSpec {
  const char* name;
  const char* value;  // nullptr: a flag
  const char* help;   // lines after the first are indented under it
  void (*apply)(Options&, const std::string&);
};

// The options in the order the usage lists them.
const std::array kOptions = {
    OptionSpec{"--batch", nullptr, "drive the form headless, answering every dialog",
               [](Options& o, const std::string&) { o.batch = true; }},
    OptionSpec{"--params", "MODE[,CHECK[,NAME...]]",
               "run parameters R for the started form: [MODE] or\n"
               "[MODE, [CHECK<>0, V]], V = [[[NAME, NAME]...], [\"\"...]];\n"
               "2,1,NAME presses OK once the component NAME is found",
               [](Options& o, const std::string& v) { o.params = ParseRunParams(v); }},
    OptionSpec{"--via", "post|apply",
               "hand R as PostHostData(5, 0, R) (default) or\n"
               "as ApplyParams([0, R])",
               [](Options& o, const std::string& v) {
                 // Compared exactly, so "Post" is refused.
                 if (v != "post" && v != "apply") throw ValueError("post or apply, not " + Quoted(v));
                 o.viaApply = v == "apply";
               }},
    OptionSpec{"--answers", "FILE",
               "dialog answers, one a line (OK, Cancel, Yes, No, ...,\n"
               "a number, popup ITEM, popup -); set NAME TEXT,\n"
               "check NAME on|off, key NAME KEY, click NAME and the\n"
               "other actions fill the next modal form before its answer",
               [](Options& o, const std::string& v) { o.answersFile = v; }},
    OptionSpec{"--user", "ID",
               "start element 0 (default: the host configuration's\n"
               "User, else DEMO)",
               [](Options& o, const std::string& v) { o.user = v; }},
    OptionSpec{"--company", "ID", "start element 1 (default: Company, else DEMO01)",
               [](Options& o, const std::string& v) { o.company = v; }},
    OptionSpec{"--database", "NAME", "start element 2 (default: Database, else the company)",
               [](Options& o, const std::string& v) { o.database = v; }},
    OptionSpec{"--hwnd", "N", "start element 3 (default: empty)",
               [](Options& o, const std::string& v) { o.hwnd = WholeNumber(v); }},
    OptionSpec{"--extra", "TEXT", "start element 4 (default: empty)",
               [](Options& o, const std::string& v) { o.extra = v; }},
    OptionSpec{"--start-elements", "N",
               "the start array has elements 0 to N-1, N from 1 to 5\n"
               "(default 5; fewer make the form refuse the start)",
               [](Options& o, const std::string& v) {
                 long long n = WholeNumber(v);
                 // The range is tested on the long long, before the cast to int could cut a large
                 // number down to one that looks valid.
                 if (n < 1 || n > 5) throw ValueError("a number from 1 to 5, not " + Quoted(v));
                 o.startElements = static_cast<int>(n);
               }},
    OptionSpec{"--config", "FILE", "host configuration (default: kqhost.ini beside kqhost)",
               [](Options& o, const std::string& v) { o.configFile = v; }},
    OptionSpec{"--host-script", "FILE",
               "what the host's lookups answer in a batch run\n"
               "(default: the configuration's Script)",
               [](Options& o, const std::string& v) { o.hostScript = v; }},
    OptionSpec{"--timeout", "SECONDS",
               "end a run that hangs (default: 300 with --batch,\n"
               "else never; 0: never)",
               [](Options& o, const std::string& v) {
                 char* end = nullptr;
                 // strtod sets errno on a range error but does not clear it, so a value left by an
                 // earlier call would make a good number fail.
                 errno = 0;
                 double s = std::strtod(v.c_str(), &end);
                 // Each test catches something the others let through: empty text leaves *end at
                 // the terminator, "10s" stops at the "s", "1e999" sets errno, and "inf" or "nan"
                 // parse without an error.
                 if (v.empty() || *end || errno || !std::isfinite(s) || s < 0)
                   throw ValueError("a number of seconds, not " + Quoted(v));
                 o.timeout = s;
               }},
    OptionSpec{"--screenshot", "FILE",
               "with the window view: show the form, save what its\n"
               "window shows (after the actions) as a PNG and close it\n"
               "(not with --batch)",
               [](Options& o, const std::string& v) { o.screenshot = v; }},
    OptionSpec{"--show", nullptr,
               "show the form as the host does, also headless, so its\n"
               "show handlers run",
               [](Options& o, const std::string&) { o.show = true; }},
    OptionSpec{"--actions", "FILE",
               "after the start, show the form and act on it as a user:\n"
               "focus NAME, type NAME TEXT, set NAME TEXT, key NAME KEY,\n"
               "click NAME, check NAME on|off, pick NAME ITEM,\n"
               "edit NAME OLD NEW, page NAME (PANEL.PART for a part of\n"
               "a selection panel); one a line, each logged as \"action\"",
               [](Options& o, const std::string& v) { o.actionsFile = v; }},
    OptionSpec{"--calls", nullptr,
               "print every call on the host's lookup window, date picker,\n"
               "phrase list, code tree and job-queue manager with its\n"
               "arguments and answer (\"call MEMBER(...) -> ANSWER\")",
               [](Options& o, const std::string&) { o.calls = true; }},
};

// Names match exactly, with case; null tells ParseOptions that the option is unknown.
const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& s : kOptions)
    if (name == s.name) return &s;
  return nullptr;
}

std::string Why(int error) { return std::strerror(error); }

void CheckReadable(const char* option, const std::string& file) {
  std::error_code ec;
  // Tested first, because opening a folder for reading can succeed on Linux and fail only at the
  // first read. With ec the test does not throw: a missing file answers false, and the open below
  // reports it.
  if (std::filesystem::is_directory(file, ec)) throw UsageError(std::string(option) + ": " + file + " is a folder");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError(std::string(option) + ": cannot read " + file + ": " + Why(errno));
}

// The picture is saved at the end of the run: a place it cannot go is
// refused before anything starts.
void CheckWritable(const char* option, const std::string& file) {
  namespace fs = std::filesystem;
  fs::path p(file);
  // A bare name such as "form.png" has an empty parent path and belongs to the current folder.
  fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  std::error_code ec;
  if (fs::is_directory(p, ec)) throw UsageError(std::string(option) + ": " + file + " is a folder");
  bool exists = fs::exists(p, ec);
  // Overwriting needs write permission on the file itself, creating needs it on the folder. The
  // conditional yields a temporary string, which the reference keeps alive to the end of the
  // function.
  const std::string& target = exists ? file : folder.string();
  // Asks for permission only, so a refused or later abandoned run leaves no empty file behind. A
  // folder that does not exist fails here too.
  if (::access(target.c_str(), W_OK) != 0)
    throw UsageError(std::string(option) + ": cannot write " + file + ": " + Why(errno));
}

} // namespace

bool WantsHelp(const std::vector<std::string>& args) {
  // Found at any position, even where it would be the value of another option.
  return std::find(args.begin(), args.end(), "--help") != args.end();
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only arguments in option position get here; values were consumed with their option, so a
    // file name after "--config" is not taken for the plug-in.
    if (a.empty() || a[0] != '-') {
      if (!o.plugin.empty()) throw UsageError("one plug-in only: " + o.plugin + " and " + a);
      o.plugin = a;
      continue;
    }
    const OptionSpec* spec = FindOption(a);
    if (!spec) throw UsageError("unknown option " + a + " (kqhost --help lists them)");
    std::string value;
    if (spec->value) {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value: " + spec->value);
      // Taken as it stands, even with a leading "-", so "--hwnd -1" works. It also means that an
      // option whose value was forgotten swallows the option after it.
      value = args[++i];
    }
    try {
      // The entries assign, so when an option is repeated the last one counts.
      spec->apply(o, value);
    } catch (const ValueError& e) {
      // The entry does not know its option's name, so it is added here: --timeout: a number of
      // seconds, not "10s".
      throw UsageError(a + ": " + e.what());
    }
  }
  if (o.plugin.empty()) throw UsageError("no plug-in named (kqhost --help)");
  if (o.batch && !o.screenshot.empty())
    throw UsageError("--screenshot shows the form in the window view: not with --batch");
  // N elements have the indexes 0 to N-1, so element 3 needs at least 4 of them, and --extra's
  // element 4 needs 5.
  if (o.hwnd && o.startElements < 4) throw UsageError("--hwnd is start element 3: not with --start-elements below 4");
  if (o.extra && o.startElements < 5) throw UsageError("--extra is start element 4: not with --start-elements below 5");
  if (!o.configFile.empty()) CheckReadable("--config", o.configFile);
  if (!o.answersFile.empty()) CheckReadable("--answers", o.answersFile);
  if (!o.actionsFile.empty()) CheckReadable("--actions", o.actionsFile);
  if (!o.hostScript.empty()) CheckReadable("--host-script", o.hostScript);
  if (!o.screenshot.empty()) CheckWritable("--screenshot", o.screenshot);
  return o;
}

std::string UsageText() {
  constexpr size_t kHelpColumn = 23;
  std::string text =
      "usage: kqhost [options] PLUGIN\n"
      "       kqhost --help\n";
  for (const OptionSpec& s : kOptions) {
    std::string head = std::string("  ") + s.name + (s.value ? std::string(" ") + s.value : std::string());
    std::string help = s.help;
    size_t first = help.find('\n');
    // Cut off before help is shortened to its first line, as both come from the same string.
    std::string rest = first == std::string::npos ? std::string() : help.substr(first + 1);
    help = help.substr(0, first);
    // The head shares a line with its help only if a blank still fits between them, so up to 22
    // characters. "  --user ID" has 11 and gets 12 blanks; "--params" with its long placeholder
    // goes on a line of its own.
    if (head.size() + 1 > kHelpColumn) {
      text += head + "\n" + std::string(kHelpColumn, ' ');
    } else {
      text += head + std::string(kHelpColumn - head.size(), ' ');
    }
    text += help + "\n";
    size_t start = 0;
    // Indents the remaining help lines to the same column. The bound on start keeps a trailing
    // line break from adding a blank line.
    while (start < rest.size()) {
      size_t nl = rest.find('\n', start);
      text += std::string(kHelpColumn, ' ') + rest.substr(start, nl == std::string::npos ? nl : nl - start) + "\n";
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  text +=
      "prints \"event 0x...\" per event, 'dialog KIND \"CAPTION\": TEXT -> ANSWER' per\n"
      "message dialog (KIND: error, warning, information, confirmation, plain),\n"
      "\"action LINE\" per action, \"call ...\" per host call (--calls), then\n"
      "FResultCode= and FResultValue=\n"
      "exit: 0 done, 1 command line (or an actions or answers line the form cannot\n"
      "take), 2 not loaded, 3 the start failed, 4 the form was left open (closed),\n"
      "5 raised while running, 6 the set-up or the company database is missing, or\n"
      "no display for a window, 124 the watchdog\n";
  return text;
}

kq::Variant BuildRunParams(const RunParamsSpec& spec) {
  // No check flag gives the short form: "2" becomes [2].
  if (!spec.check) return kq::VarArrayOf({kq::Variant(spec.mode)});
  // Stays unassigned when no names were given, so "2,1" still yields a pair of the flag and a
  // value.
  kq::Variant values;
  if (!spec.names.empty()) {
    int n = static_cast<int>(spec.names.size());
    // Both bounds are inclusive. names and texts have the same length, and index k in one belongs
    // to index k in the other.
    kq::Variant names = kq::VarArrayCreate({0, n - 1});
    kq::Variant texts = kq::VarArrayCreate({0, n - 1});
    for (int k = 0; k < n; ++k) {
      const std::string& name = spec.names[static_cast<size_t>(k)];
      // The name fills both places of its pair: for A and B, names becomes [[A, A], [B, B]].
      names.PutElement({k}, kq::VarArrayOf({kq::Variant(name), kq::Variant(name)}));
      texts.PutElement({k}, kq::Variant(""));
    }
    values = kq::VarArrayOf({names, texts});
  }
  // The flag is passed as a Boolean, so a check of 5 has the same effect as 1. "2,1,A" gives [2,
  // [True, [[[A, A]], [""]]]].
  return kq::VarArrayOf({kq::Variant(spec.mode), kq::VarArrayOf({kq::Variant(*spec.check != 0), values})});
}

} // namespace kqhost
