/*
 * Parses an INI file into memory in the constructor and answers every later read from there by
 * linear search. Sections and entries are stored in file order, duplicates included, and the two
 * find methods return the first match. The typed reads build on them: ReadBool uses ReadInteger,
 * which uses find.
 */
#include "platform/base/IniFile.h"

#include "platform/base/FileSystem.h"

namespace kq {
namespace {

// Only a matching pair goes: a lone quote or "abc' stays as it is. The caller trims first, so
// blanks inside the quotes survive.
AnsiString unquote(AnsiString value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

} // namespace

TIniFile::TIniFile(std::string_view fileName) : fileName_(fileName) {
  std::string bytes;
  if (!ReadFileBytes(fileName_, bytes)) return;
  Section* current = nullptr;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    // Trim also takes the CR of a CR LF line end.
    AnsiString line = Trim(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // The name starts after "[", so its length is close - 1; without a "]" the rest of the line
      // is the name.
      AnsiString name = Trim(std::string_view(line).substr(1, close == std::string::npos
                                                                  ? std::string::npos
                                                                  : close - 1));
      sections_.push_back({std::move(name), {}});
      // Taken anew after each push_back, since growth of the vector moves the sections and leaves
      // older pointers dangling. A repeated header starts a second section, whose keys find does
      // not reach.
      current = &sections_.back();
      continue;
    }
    size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    // Only the first "=" splits: "a=b=c" is key "a" with value "b=c".
    current->entries.push_back({Trim(std::string_view(line).substr(0, eq)),
                                unquote(Trim(std::string_view(line).substr(eq + 1)))});
  }
}

TIniFile::~TIniFile() = default;

const TIniFile::Section* TIniFile::find(std::string_view section) const {
  for (const Section& s : sections_)
    if (SameText(s.name, section)) return &s;
  return nullptr;
}

const TIniFile::Entry* TIniFile::find(std::string_view section, std::string_view ident) const {
  const Section* s = find(section);
  if (!s) return nullptr;
  for (const Entry& e : s->entries)
    if (SameText(e.name, ident)) return &e;
  return nullptr;
}

AnsiString TIniFile::ReadString(std::string_view section, std::string_view ident,
                                std::string_view fallback) const {
  const Entry* e = find(section, ident);
  return e ? e->value : AnsiString(fallback);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int fallback) const {
  const Entry* e = find(section, ident);
  int value = 0;
  return e && TryStrToInt(e->value, value) ? value : fallback;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool fallback) const {
  // Any number but 0 is true. A word such as "yes" is not an integer and gives the fallback.
  return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const {
  const Section* s = find(section);
  return s && !s->entries.empty();
}

bool TIniFile::SectionHeaderExists(std::string_view section) const { return find(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
  return find(section, ident) != nullptr;
}

std::vector<AnsiString> TIniFile::ReadSection(std::string_view section) const {
  std::vector<AnsiString> names;
  if (const Section* s = find(section))
    for (const Entry& e : s->entries) names.push_back(e.name);
  return names;
}

std::vector<AnsiString> TIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<AnsiString> lines;
  // Values are looked up by name, so a key that occurs twice is listed twice with its first value:
  // "a=1" and "a=2" give "a=1", "a=1".
  for (const AnsiString& name : ReadSection(section))
    lines.push_back(name + "=" + ReadString(section, name, ""));
  return lines;
}

std::vector<AnsiString> TIniFile::ReadSections() const {
  std::vector<AnsiString> names;
  for (const Section& s : sections_)
    if (find(s.name) == &s) names.push_back(s.name);
  return names;
}

} // namespace kq
