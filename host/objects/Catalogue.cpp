/*
 * Loads an INI file of statements, one section per entry, and supplies the values to bind when an
 * entry is used. Load raises on the first bad section, so a catalogue it returns holds only
 * entries with a statement, columns and known bind sources. Find looks entries up by object, code
 * and kind, and Load calls it as well to refuse duplicates. BindValues relies on the source names
 * having been checked in Load.
 */
#include "host/objects/Catalogue.h"

#include <filesystem>

#include "host/objects/CompanyDatabase.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IniFile.h"
#include "platform/base/Strings.h"

namespace kq::host {

namespace {

// Runs of blanks and tabs count as one separator and yield no empty words: "Lookup  12 3" gives
// three words.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = text.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find_first_of(" \t", start);
    out.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    pos = end == std::string_view::npos ? text.size() : end;
  }
  return out;
}

// The parameter number of "p7", else 0.
int ParamNumber(std::string_view source) {
  // A lone "p" has no number and gives 0, which can mean "not a parameter" because valid numbers
  // start at 1.
  if (source.size() < 2 || (source[0] != 'p' && source[0] != 'P')) return 0;
  // Decimal digits only: StrToInt would also read "p$A".
  int n = 0;
  // The range is 1 to 99, so "p0" and "p100" both give 0.
  return IsDigits(source.substr(1)) && TryStrToInt(source.substr(1), n) && n >= 1 && n <= 99 ? n : 0;
}

// Keep this list in step with BindValues: a name accepted here without a branch there would be
// bound to the user.
bool IsKnownSource(std::string_view source) {
  return ParamNumber(source) > 0 || SameText(source, "extra") || SameText(source, "company") ||
         SameText(source, "database") || SameText(source, "user");
}

// Numbers count from 1 whatever the array's low bound. With bounds 0 to 2, p3 reads index 0 + 3 -
// 1 = 2, and p4 gives index 3, past the end, so Null. A single value that is no array counts as
// p1.
Variant Param(const Variant& params, int number) {
  if (params.IsArray()) {
    if (VarArrayDimCount(params) != 1) return Null();
    int index = VarArrayLowBound(params, 1) + number - 1;
    return index <= VarArrayHighBound(params, 1) ? params.GetElement({index}) : Null();
  }
  if (params.IsEmpty() || params.IsNull()) return Null();
  return number == 1 ? params : Null();
}

} // namespace

Catalogue Catalogue::Load(const std::string& file) {
  if (!std::filesystem::is_regular_file(file)) throw Exception("cannot read the catalogue " + file);
  TIniFile ini(file);
  Catalogue c;
  for (const AnsiString& section : ini.ReadSections()) {
    // This never returns, so the code after each check can rely on it having passed.
    auto bad = [&](const std::string& why) {
      throw Exception("catalogue " + file + " [" + section + "]: " + why);
    };
    std::vector<std::string> key = Words(section);
    if (key.size() != 3) bad("the section names an object, a table code and a query number");
    if (!SameText(key[0], "Validator") && !SameText(key[0], "Lookup")) bad("the object is Validator or Lookup");
    CatalogueEntry e;
    e.object = key[0];
    e.code = key[1];
    e.kind = key[2];
    e.statement = ini.ReadString(section, "Statement", "");
    // Trim serves the test only; the statement is kept as it was read.
    if (Trim(e.statement).empty()) bad("no Statement");
    e.columns = SplitColumnList(ini.ReadString(section, "Columns", ""));
    if (e.columns.empty()) bad("no Columns");
    e.binds = SplitColumnList(ini.ReadString(section, "Binds", ""));
    for (const std::string& b : e.binds)
      if (!IsKnownSource(b)) bad("unknown bind source " + b);
    // Looked up before the entry is added, or it would find itself. Sections differing only in
    // case or spacing clash here.
    if (c.Find(e.object, e.code, e.kind)) bad("listed twice");
    c.entries_.push_back(std::move(e));
  }
  return c;
}

// The pointer refers to an element of entries_, so it must not outlive the catalogue.
const CatalogueEntry* Catalogue::Find(std::string_view object, std::string_view code,
                                      std::string_view kind) const {
  for (const CatalogueEntry& e : entries_)
    if (SameText(e.object, object) && SameText(e.code, code) && SameText(e.kind, kind)) return &e;
  return nullptr;
}

// Gives one value per bind, in the entry's order: p2 then company, with parameters 7 and 9, gives
// 9 and the company.
std::vector<Variant> Catalogue::BindValues(const CatalogueEntry& entry, const BindSources& sources) {
  std::vector<Variant> values;
  for (const std::string& b : entry.binds) {
    if (int n = ParamNumber(b)) values.push_back(Param(sources.params, n));
    else if (SameText(b, "extra")) values.emplace_back(sources.extra);
    else if (SameText(b, "company")) values.emplace_back(sources.company);
    else if (SameText(b, "database")) values.emplace_back(sources.database);
    else values.emplace_back(sources.user);
  }
  return values;
}

} // namespace kq::host
