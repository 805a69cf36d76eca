/*
 * Cuts scheme texts from the front, piece by piece, until nothing is left, so an empty text gives
 * an empty result. Control entries and value lines belong together by position, so neither parser
 * may drop an unusable piece silently.
 */
#include "framework/SchemeText.h"

namespace kqr {

namespace {

AnsiString Trimmed(std::string_view s) { return kq::Trim(AnsiString(s)); }

} // namespace

std::vector<TSchemeEntry> ParseSchemeControls(std::string_view List) {
  std::vector<TSchemeEntry> entries;
  while (!List.empty()) {
    const size_t semi = List.find(';');
    const std::string_view raw = List.substr(0, semi);
    List = semi == std::string_view::npos ? std::string_view() : List.substr(semi + 1);
    const AnsiString entry = Trimmed(raw);
    const size_t dot = entry.find('.');
    TSchemeEntry e;
    // Without a dot both parts stay empty, yet the entry is still added to keep later entries on
    // their own lines. "a.b.c" gives component a and property b.c.
    if (dot != AnsiString::npos) {
      e.Component = Trimmed(std::string_view(entry).substr(0, dot));
      e.Property = Trimmed(std::string_view(entry).substr(dot + 1));
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

AnsiString CutSchemeLine(AnsiString& Text) {
  const size_t end = Text.find("\r\n");
  AnsiString line;
  if (end == AnsiString::npos) {
    // The swap leaves Text empty, which ends a caller's loop.
    line.swap(Text);
  } else {
    line = Text.substr(0, end);
    Text.erase(0, end + 2);
  }
  return line;
}

std::vector<std::vector<AnsiString>> ParseSchemeRows(std::string_view Rows, bool KeepEmptyRecords) {
  std::vector<std::vector<AnsiString>> rows;
  while (!Rows.empty()) {
    const size_t end = Rows.find('\x04');
    std::string_view record = Rows.substr(0, end);
    Rows = end == std::string_view::npos ? std::string_view() : Rows.substr(end + 1);
    std::vector<AnsiString> cells;
    while (!record.empty()) {
      const size_t sep = record.find('\x01');
      cells.emplace_back(record.substr(0, sep));
      if (sep == std::string_view::npos) break;
      record.remove_prefix(sep + 1);
      // A trailing #1 means one more, empty cell: "a" #1 gives two cells. The loop would otherwise
      // stop here and lose it.
      if (record.empty()) cells.emplace_back();
    }
    if (cells.empty() && KeepEmptyRecords) cells.emplace_back();
    if (!cells.empty()) rows.push_back(std::move(cells));
  }
  return rows;
}

} // namespace kqr
