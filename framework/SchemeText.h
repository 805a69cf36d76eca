#pragma once
// SchemeText: the text forms of a condition scheme, read without a form.
//
// The control list is "component.property;" entries; the value text has one
// line per entry, each ended by CR LF; a selection panel's rows are saved
// as records ended by #4 whose cells are separated by #1. These routines
// only cut texts: they never raise and keep no state.
#include <string_view>
#include <vector>

#include "platform/base/Strings.h"

namespace kqr {

using kq::AnsiString;

struct TSchemeEntry {
  AnsiString Component;  // trimmed
  AnsiString Property;   // trimmed
  // Both parts are there; an unusable entry still owns its line.
  bool Usable() const { return !Component.empty() && !Property.empty(); }
};

// The entries of a control list, in order: cut at ";" (a rest after the
// last ";" is an entry of its own), each split at its first ".".
std::vector<TSchemeEntry> ParseSchemeControls(std::string_view List);

// Cuts the next line off Text (up to CR LF; without one, all of it).
AnsiString CutSchemeLine(AnsiString& Text);

// The rows of a saved row text: records cut at #4 (an empty piece after
// the last #4 is no record), cells at #1. A record without cells gives no row, or an
// empty row when KeepEmptyRecords.
std::vector<std::vector<AnsiString>> ParseSchemeRows(std::string_view Rows, bool KeepEmptyRecords);

} // namespace kqr
