#pragma once
// INI files read with the Windows profile rules: section and key names
// match case-blind, a value is the text after the first "=" trimmed, with
// one pair of surrounding quotes (' or ") removed; ";" lines are comments;
// the first match wins; CR LF or LF; bytes are taken as they are. An absent
// key gives the default, a present empty one gives "". A missing file
// reads as an empty one. Lines outside a section or without "=" carry
// nothing. The file is read once, when the object is made.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

class KQ_API TIniFile {
public:
  // The name goes through the path rules (FindNativePath), so
  // "CorvaneC.ini" finds "corvanec.INI".
  explicit TIniFile(std::string_view fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = default;
  TIniFile& operator=(const TIniFile&) = default;
  TIniFile(TIniFile&&) noexcept = default;
  TIniFile& operator=(TIniFile&&) noexcept = default;

  const AnsiString& FileName() const { return fileName_; }

  AnsiString ReadString(std::string_view section, std::string_view ident,
                        std::string_view fallback) const;
  // The value as StrToInt reads it ("31", "$1F", "0x1F"); one that is not
  // an integer gives the default.
  int ReadInteger(std::string_view section, std::string_view ident, int fallback) const;
  // As the platform does it: ReadInteger(default ? 1 : 0) != 0.
  bool ReadBool(std::string_view section, std::string_view ident, bool fallback) const;
  // True when the section holds a key: a bare "[name]" line is none.
  bool SectionExists(std::string_view section) const;
  // The "[name]" line is there, keys or not.
  bool SectionHeaderExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view ident) const;
  // Key names of a section in file order.
  std::vector<AnsiString> ReadSection(std::string_view section) const;
  // "name=value" per key of a section in file order, each value as
  // ReadString gives it.
  std::vector<AnsiString> ReadSectionValues(std::string_view section) const;
  // Section names in file order, each once.
  std::vector<AnsiString> ReadSections() const;

private:
  struct Entry {
    AnsiString name;
    AnsiString value;
  };
  struct Section {
    AnsiString name;
    std::vector<Entry> entries;
  };
  const Section* find(std::string_view section) const;
  const Entry* find(std::string_view section, std::string_view ident) const;

  AnsiString fileName_;
  std::vector<Section> sections_;
};

} // namespace kq
