// kqstore: prints what the application server stored in a data folder, its
// jobs or its schemes, as a canonical tree (see StoreTree.h), so a run can
// be compared with an expected file. It only reads.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "appserver/kqstore/StoreReader.h"
#include "appserver/kqstore/StoreTree.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/base/Strings.h"

namespace {

// The usage text documents these numbers for scripts; change both together.
enum ExitCode { kOk = 0, kUsage = 1, kNoData = 2, kUndecodable = 3 };

const char* const kUsageText =
    "usage: kqstore [--data DIR] [--database NAME] [--code-page [NAME=]CP]... [--json] jobs [--last N]\n"
    "       kqstore [--data DIR] [--database NAME] [--code-page [NAME=]CP]... [--json] schemes\n"
    "       kqstore --help\n"
    "  jobs                 the stored jobs (KQRJOB) by job number: the row and the\n"
    "                       whole request, every element with its kind and bounds\n"
    "  --last N             only the N highest job numbers of each database\n"
    "  schemes              the condition schemes (GENES) by program, user and name;\n"
    "                       the control list by entry, the value text by line\n"
    "  --data DIR           the server's data folder (default: KQR_SERVER_DATA)\n"
    "  --database NAME      only NAME.sqlite (default: every database of the folder)\n"
    "  --code-page CP       the database code page the texts are decoded from to\n"
    "                       UTF-8: 936, 950, 1252 or 437 (default: KQR_ACP, else 936)\n"
    "  --code-page NAME=CP  the code page of database NAME alone\n"
    "  --json               the same tree as JSON\n"
    "The databases are opened read-only.\n"
    "exit: 0 printed, 1 command line, 2 the folder or a database is missing or\n"
    "unreadable, 3 a stored request does not decode (it is printed as undecodable)\n";

struct Options {
  std::string data;
  std::string database;
  // 0 stands for not given, in which case main falls back to GetACP.
  unsigned codePage = 0;
  std::map<std::string, unsigned> databaseCodePages;
  bool json = false;
  std::string what;  // "jobs" or "schemes"
  std::optional<int> last;
};

// False means that the command line is not understood, and main then prints the usage. Options may
// come before or after the word jobs or schemes, except --last, which has to follow jobs.
bool Parse(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it. As the last argument an option has no value, so
    // this returns false, no other branch matches and the final else refuses the line.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--data" && value(v)) {
      o.data = v;
    } else if (a == "--database" && value(v)) {
      o.database = v;
    } else if (a == "--code-page" && value(v)) {
      std::size_t equals = v.find('=');
      // "950" sets the page for all databases, "SALES=950" for SALES alone, and "=950" is refused.
      // A later setting replaces an earlier one for the same target.
      std::string number = equals == std::string::npos ? v : v.substr(equals + 1);
      int cp = 0;
      // The sign is tested before the cast, which would turn a negative number into a large
      // unsigned one.
      if (!kq::TryStrToInt(number, cp) || cp <= 0 || !kq::IsKnownCodePage(static_cast<unsigned>(cp))) return false;
      if (equals == std::string::npos)
        o.codePage = static_cast<unsigned>(cp);
      else if (equals > 0)
        o.databaseCodePages[v.substr(0, equals)] = static_cast<unsigned>(cp);
      else
        return false;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--last" && o.what == "jobs" && value(v)) {
      int n = 0;
      if (!kq::TryStrToInt(v, n) || n < 0) return false;
      o.last = n;
    } else if ((a == "jobs" || a == "schemes") && o.what.empty()) {
      o.what = a;
    } else {
      return false;
    }
  }
  return !o.what.empty();
}

void Fail(const std::string& text) { std::fprintf(stderr, "kqstore: %s\n", text.c_str()); }

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsageText, stdout);
    return kOk;
  }
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  // --data wins over the configured folder.
  if (o.data.empty()) o.data = kq::platformSettings().serverDataDir;
  if (o.data.empty()) {
    Fail("no data folder: give --data DIR or set KQR_SERVER_DATA");
    return kUsage;
  }
  unsigned codePage = o.codePage ? o.codePage : kq::GetACP();
  try {
    std::vector<std::filesystem::path> files;
    if (!o.database.empty()) {
      // A name, never a path: the same rule as the server's.
      if (o.database.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
              std::string::npos ||
          o.database.size() > 64) {
        Fail("\"" + o.database + "\" is not a database name");
        return kUsage;
      }
      std::error_code ec;
      // DatabaseFiles makes this check itself, but it is not called for a single name. Whether the
      // file exists is left to StoreReader.
      if (!std::filesystem::is_directory(o.data, ec)) throw kq::Exception("no data folder " + o.data);
      files.push_back(std::filesystem::path(o.data) / (o.database + ".sqlite"));
    } else {
      files = kq::kqstore::DatabaseFiles(o.data);
    }
    // All trees are built before anything is printed, so a failure in a later database leaves
    // standard output empty and not cut short.
    std::vector<kq::kqstore::DatabaseTree> trees;
    bool undecodable = false;
    for (const auto& file : files) {
      // Lives for one round of the loop, so each database is closed before the next is opened.
      kq::kqstore::StoreReader reader(file);
      kq::kqstore::DatabaseTree tree;
      tree.name = file.stem().string();
      auto own = o.databaseCodePages.find(tree.name);
      // The page given for this name comes first, then the general --code-page, then GetACP. With
      // "--code-page 936 --code-page SALES=950", SALES is decoded with 950 and the others with
      // 936.
      tree.codePage = own != o.databaseCodePages.end() ? own->second : codePage;
      if (o.what == "jobs") {
        // Set even when no job follows: the printers tell an empty list from one that was not
        // asked for.
        tree.jobs.emplace();
        for (const auto& job : reader.Jobs(o.last)) {
          tree.jobs->push_back(kq::kqstore::MakeJobTree(job, tree.codePage));
          if (!tree.jobs->back().request) undecodable = true;
        }
      } else {
        tree.schemes.emplace();
        for (const auto& scheme : reader.Schemes())
          tree.schemes->push_back(kq::kqstore::MakeSchemeTree(scheme, tree.codePage));
      }
      trees.push_back(std::move(tree));
    }
    std::string out = o.json ? kq::kqstore::PrintJson(trees) : kq::kqstore::PrintText(trees);
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The output is complete in both cases; the exit code alone reports that some request printed
    // as undecodable.
    return undecodable ? kUndecodable : kOk;
  } catch (const std::exception& e) {
    Fail(e.what());
    return kNoData;
  }
}
