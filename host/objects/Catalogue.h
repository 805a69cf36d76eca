#pragma once
// The catalogue behind the validator and the lookup window: for each
// (object, table code, query number) a parameterised statement, the
// answer's column layout and where each bound value comes from. It is data
// (catalogue.ini beside the library, or the file the host configuration
// names), so a new list is a new section, not new code:
//
//   [Validator ADMMB 01]
//   Statement=SELECT MB002, MB003 FROM ADMMB WHERE MB001 = ?1
//   Columns=MB002,MB003
//   Binds=p1
//
// Objects: "Validator" (QueryData, CheckValue) and "Lookup" (the lookup
// window's F2GetData and the code tree's ShowTree). Bind sources: p1..p99
// (the caller's parameters: the elements of an array, or a single value
// as p1; a missing one is Null), extra (the caller's text), company,
// database, user.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/objects/HostApi.h"
#include "platform/base/Variant.h"

namespace kq::host {

struct KQHOST_API CatalogueEntry {
  std::string object;
  std::string code;
  std::string kind;
  std::string statement;
  std::vector<std::string> columns;
  std::vector<std::string> binds;
};

// What a call offers to the entry's binds.
struct KQHOST_API BindSources {
  Variant params;
  std::string extra;
  std::string company;
  std::string database;
  std::string user;
};

class KQHOST_API Catalogue {
public:
  // Raises for a file that cannot be read and for a malformed section.
  static Catalogue Load(const std::string& file);

  // Case-blind on all three keys; nullptr when there is no such entry.
  const CatalogueEntry* Find(std::string_view object, std::string_view code, std::string_view kind) const;
  const std::vector<CatalogueEntry>& Entries() const { return entries_; }

  static std::vector<Variant> BindValues(const CatalogueEntry& entry, const BindSources& sources);

private:
  std::vector<CatalogueEntry> entries_;
};

} // namespace kq::host
