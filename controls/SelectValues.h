#pragma once
// How the selection panel reads the two ends of a range when it puts them
// in order: date texts by the panel's date type and separator, and
// decimal texts compared as numbers.
#include "platform/base/Strings.h"
#include "runtime/LibStrs.h"

namespace kqr {

// The day number of a date text (0 when it cannot be read). The text is
// trimmed; "" and the blank text of the mask give 0. It must hold the
// separator once (the day is then taken as "01", placed by the type) or
// twice; the fields are read as whole numbers by the type's order, the
// 1911-based types adding 1911 to the year; dt_NoneCare and a date that
// does not exist give 0.
double DateTextValue(const kq::AnsiString& text, TDateType type, const kq::AnsiString& sign,
                     const kq::AnsiString& blankText);

// Whether a date text is a whole valid date as the date fields' check takes
// it: all three fields given and, as "YYYYMMDD", a valid date text
// (IsValidYMDStr). The blank text and dt_NoneCare are not.
bool IsValidDateText(const kq::AnsiString& text, TDateType type, const kq::AnsiString& sign,
                     const kq::AnsiString& blankText);

// Compares two decimal texts (an optional sign, digits, an optional "."
// and digits; blanks around are ignored) by their value, exactly: < 0, 0
// or > 0. A text that is not such a number counts as 0.
int CompareDecimalTexts(const kq::AnsiString& a, const kq::AnsiString& b);

} // namespace kqr
