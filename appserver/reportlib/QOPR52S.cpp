// QOPR52S.so: the journal's report library, generating the journal report
// in-process for the options form (framework/DLLSvrCtrller.h). It reads the
// company database read-only through the host's CompanyDatabase (values
// bound, never spliced) and writes the report as an HTML file in the
// private temporary folder; the result text names the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/DLLSvrCtrller.h"
#include "host/objects/CompanyDatabase.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"

namespace {

using kq::AnsiString;
using kq::Variant;

// An option is an array whose first element is one of these characters: the first announces the
// two ends of a range, the second a list of codes.
constexpr char kRangeMarker = '\x04';
constexpr char kListMarker = '\x05';

// The run parameters as the form sends them (12 elements; "B" kinds are
// not this program's).
struct Request {
  AnsiString jobNo, company, user, database;
  Variant values;
};

// An array where a text is expected reads as empty, so a malformed option sets no condition.
AnsiString Text(const Variant& v) { return v.IsArray() ? AnsiString() : kq::VarToStr(v); }

Request ReadRequest(const Variant& params) {
  // Twelve elements counted from 0 make a high bound of 11. Elements 0, 2, 3 and 4 are the texts
  // and 5 holds the form's option values.
  if (!params.IsArray() || kq::VarArrayHighBound(params, 1) < 11)
    throw kq::Exception("QOPR52S: the run parameters are not the report form's");
  return {Text(params[0]), Text(params[2]), Text(params[3]), Text(params[4]), params[5]};
}

// An option outside the array comes back as an empty Variant. The conditions test IsArray first,
// so a missing option restricts nothing.
Variant Option(const Variant& values, int n) {
  if (!values.IsArray() || n < kq::VarArrayLowBound(values, 1) || n > kq::VarArrayHighBound(values, 1))
    return {};
  return values[n];
}

// column between the range's ends [#4, first, last] (element low + 1 and
// low + 2 of the option); an empty end is open.
void RangeCondition(const Variant& option, int low, const char* column, std::string& where,
                    std::vector<Variant>& binds) {
  // The caller must have checked that the option reaches low + 2.
  const AnsiString ends[2] = {kq::Trim(Text(option[low + 1])), kq::Trim(Text(option[low + 2]))};
  const char* const tests[2] = {" >= ?", " <= ?"};
  for (int i = 0; i < 2; ++i) {
    if (ends[i].empty()) continue;
    // The value is pushed first, so the new size is its placeholder number, and numbering runs on
    // across conditions. With one account end and both dates set, the text gets " AND B.TB004 >=
    // ?1", then " AND B.TB003 >= ?2" and " AND B.TB003 <= ?3".
    binds.emplace_back(ends[i]);
    where += std::string(" AND ") + column + tests[i] + std::to_string(binds.size());
  }
}

// The account condition: a range (an empty end is open) or a list
// [#5, [code, ...], ...]; anything else takes every account.
void AccountCondition(const Variant& option, std::string& where, std::vector<Variant>& binds) {
  if (!option.IsArray() || kq::VarArrayHighBound(option, 1) < kq::VarArrayLowBound(option, 1)) return;
  const int low = kq::VarArrayLowBound(option, 1);
  const AnsiString marker = Text(option[low]);
  if (marker == AnsiString(1, kRangeMarker) && kq::VarArrayHighBound(option, 1) >= low + 2) {
    RangeCondition(option, low, "B.TB004", where, binds);
  } else if (marker == AnsiString(1, kListMarker)) {
    std::string in;
    for (int i = low + 1; i <= kq::VarArrayHighBound(option, 1); ++i) {
      const Variant row = option[i];
      // An entry is either a row with the code as its first element or the bare code.
      const AnsiString code = row.IsArray() ? Text(row[kq::VarArrayLowBound(row, 1)]) : Text(row);
      if (code.empty()) continue;
      binds.emplace_back(code);
      in += (in.empty() ? "?" : ", ?") + std::to_string(binds.size());
    }
    // Two codes give " AND B.TB004 IN (?1, ?2)". When every code was empty no condition is added
    // and all accounts are taken.
    if (!in.empty()) where += " AND B.TB004 IN (" + in + ")";
  }
}

// The date range [#4, "YYYYMMDD", "YYYYMMDD"].
void DateCondition(const Variant& option, std::string& where, std::vector<Variant>& binds) {
  // Both ends must be present as elements, though each may be empty; a shorter option leaves the
  // dates open.
  if (!option.IsArray() || kq::VarArrayHighBound(option, 1) - kq::VarArrayLowBound(option, 1) < 2) return;
  RangeCondition(option, kq::VarArrayLowBound(option, 1), "B.TB003", where, binds);
}

// Database bytes as HTML text (UTF-8, the markup characters escaped).
std::string Html(const Variant& v) {
  // A NULL becomes an empty text. Escaping works on the database bytes, before they are turned
  // into UTF-8.
  return kq::BytesToUtf8(kq::GetACP(), kq::XmlEscaped(v.IsNull() ? std::string() : std::string(kq::VarToStr(v))));
}

// NULL and zero both give an empty cell, so an entry with only a debit shows nothing under Credit.
// 1234.5 prints as 1234.50.
std::string Amount(const Variant& v) {
  if (v.IsNull()) return "";
  const double d = v.AsDouble();
  if (d == 0) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", d);
  return text;
}

std::string DateText(const Variant& v) {
  const std::string d = kq::VarToStr(v);
  // "20240131" becomes "2024/01/31"; a text of any other length stays as it is.
  return d.size() == 8 ? d.substr(0, 4) + "/" + d.substr(4, 2) + "/" + d.substr(6, 2) : d;
}

// Builds the whole page in memory and writes nothing. The row indexes follow the SELECT list in
// RunJob, so the two have to change together.
std::string Report(const Request& r, const kq::host::QueryRows& rows) {
  const Variant dates = Option(r.values, 3);
  std::string period;
  if (dates.IsArray() && kq::VarArrayHighBound(dates, 1) - kq::VarArrayLowBound(dates, 1) >= 2) {
    const int low = kq::VarArrayLowBound(dates, 1);
    period = DateText(dates[low + 1]) + " - " + DateText(dates[low + 2]);
  }
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>QOPR52 " + Html(Variant(r.jobNo)) +
      "</title>\n<style>body{font-family:sans-serif}table{border-collapse:collapse}"
      "th,td{border:1px solid #888;padding:2px 6px}td.n{text-align:right}</style></head>\n<body>\n"
      "<h1>QOPR52</h1>\n<p>" + Html(Variant(r.company)) + " " + Html(Variant(r.database)) + " " + period +
      "</p>\n<table>\n<tr><th>Date</th><th>Voucher</th><th>Account</th><th>Name</th><th>Summary</th>"
      "<th>Debit</th><th>Credit</th></tr>\n";
  double debit = 0, credit = 0;
  for (const auto& row : rows.rows) {
    html += "<tr><td>" + DateText(row[0]) + "</td><td>" + Html(row[1]) + "-" + kq::VarToStr(row[2]) + "</td><td>" +
            Html(row[3]) + "</td><td>" + Html(row[4]) + "</td><td>" + Html(row[5]) + "</td><td class=\"n\">" +
            Amount(row[6]) + "</td><td class=\"n\">" + Amount(row[7]) + "</td></tr>\n";
    // A NULL amount counts as 0 in the totals.
    debit += row[6].IsNull() ? 0 : row[6].AsDouble();
    credit += row[7].IsNull() ? 0 : row[7].AsDouble();
  }
  // The entry count spans the five text columns, which puts the totals under Debit and Credit.
  html += "<tr><th colspan=\"5\">" + std::to_string(rows.rows.size()) + "</th><th>" + Amount(Variant(debit)) +
          "</th><th>" + Amount(Variant(credit)) + "</th></tr>\n</table>\n</body></html>\n";
  return html;
}

// Written afresh (no link followed), readable by the user alone.
void WriteReport(const std::string& file, const std::string& html) {
  // O_NOFOLLOW makes the open fail when the file name itself is a symbolic link, and O_TRUNC drops
  // the content of an earlier report of the same name.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw kq::Exception("QOPR52S: the report file " + file + " cannot be written");
  size_t done = 0;
  while (done < html.size()) {
    // write may take fewer bytes than offered, so the loop goes on from done until the whole text
    // is out.
    const ssize_t n = ::write(fd, html.data() + done, html.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw kq::Exception("QOPR52S: the report file " + file + " cannot be written");
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

class TQopr52SvrController final : public kqr::TDLLSvrController {
public:
  // Empty until a RunJob has succeeded.
  kq::WideString GetResultText() override { return kq::AnsiToWide(result_); }

  void RunJob(const Variant& Params) override {
    const Request r = ReadRequest(Params);
    // A condition that is always true, so each later one can begin with " AND " whether or not
    // others precede it.
    std::string where = "1 = 1";
    std::vector<Variant> binds;
    // Both calls append to the same where and binds; the placeholder numbers stay right only while
    // the two grow together.
    AccountCondition(Option(r.values, 2), where, binds);
    DateCondition(Option(r.values, 3), where, binds);
    kq::host::CompanyDatabase db(kq::host::HostConfig::Defaults(), r.database);
    // The LEFT JOIN keeps entries whose account has no row in ACTMA; their name is NULL and prints
    // as an empty cell. Sorting by account first groups the lines of an account, in date order.
    const kq::host::QueryRows rows = db.Select(
        "SELECT B.TB003, B.TB001, B.TB002, B.TB004, A.MA002, B.TB005, B.TB006, B.TB007 "
        "FROM $$ACTTB B LEFT JOIN $$ACTMA A ON A.MA001 = B.TB004 WHERE " + where +
            " ORDER BY B.TB004, B.TB003, B.TB001, B.TB002",
        binds);
    const AnsiString folder = kq::GetTempPath();
    if (folder.empty()) throw kq::Exception("QOPR52S: the private temporary folder cannot be used");
    // Without a job number the file is QOPR52-query.html, so each such run replaces the one
    // before.
    const std::string file = folder + "QOPR52-" + (r.jobNo.empty() ? std::string("query") : r.jobNo) + ".html";
    // The search starts after the folder part, whose own slashes are expected. A slash or ".."
    // from the job number could lead out of the folder and is refused before anything is written.
    if (file.find('/', folder.size()) != std::string::npos || r.jobNo.find("..") != std::string::npos)
      throw kq::Exception("QOPR52S: the job number " + r.jobNo + " names no file");
    // Report runs before WriteReport opens the file, so a failure while building the page leaves
    // an earlier file untouched. result_ is set last and names only a file that was fully written.
    WriteReport(file, Report(r, rows));
    result_ = "The journal report of " + std::to_string(rows.rows.size()) + " entries is in " + file;
  }

private:
  AnsiString result_;
};

} // namespace

// The C linkage keeps the plain name and the visibility exports it, so the host can find it in the
// loaded library by that name. Each call makes a new controller, which the caller owns.
extern "C" __attribute__((visibility("default"))) kqr::TDLLSvrController* GetSvrController() {
  return new TQopr52SvrController;
}
