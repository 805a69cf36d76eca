#pragma once
// 8-bit strings with the platform runtime's semantics. An AnsiString holds
// bytes in a code page; positions count from 1 as the platform's do.
#include <string>
#include <string_view>

#include "platform/base/Api.h"

namespace kq {

struct TFormatSettings;

using AnsiString = std::string;
using WideString = std::u16string;

// Copy(s, index, count): index from 1; clamps instead of throwing.
KQ_API AnsiString Copy(std::string_view s, long index, long count);
// Position of sub in s from 1; 0 when not found; an empty sub is never found.
KQ_API int Pos(std::string_view sub, std::string_view s);
// As Pos, from a starting index (PosEx); 0 when offset is below 1 or past
// the end.
KQ_API int PosEx(std::string_view sub, std::string_view s, int offset = 1);
// Strips bytes <= 0x20.
KQ_API AnsiString Trim(std::string_view s);
KQ_API AnsiString TrimLeft(std::string_view s);
KQ_API AnsiString TrimRight(std::string_view s);
// ASCII letters only; never touches a byte of a double-byte character of
// the ANSI code page.
KQ_API AnsiString UpperCase(std::string_view s);
KQ_API AnsiString LowerCase(std::string_view s);
KQ_API int CompareText(std::string_view a, std::string_view b);
KQ_API bool SameText(std::string_view a, std::string_view b);
// Multibyte-aware search in the ANSI code page: a match never starts on a
// trail byte (AnsiPos). 0 when not found.
KQ_API int AnsiPos(std::string_view sub, std::string_view s);
// Letter case as the ANSI code page has it: under 1252 and 437 every letter
// of the page with a partner in it changes (e with acute to E with acute);
// under 936 and 950 only ASCII letters do, and a double-byte character
// never changes.
KQ_API AnsiString AnsiUpperCase(std::string_view s);
KQ_API AnsiString AnsiLowerCase(std::string_view s);
// AnsiUpperCase of both are equal.
KQ_API bool AnsiSameText(std::string_view a, std::string_view b);

// StrToInt / StrToIntDef / TryStrToInt: blanks (bytes <= 0x20) before the
// number, an optional sign, then decimal digits or hexadecimal ones after
// "$", "x" or "0x" (any letter case); nothing may follow. A decimal number
// out of range is no number; a hexadecimal one may use all the bits (so
// "$FFFFFFFF" is -1 as an int). StrToInt raises EConvertError.
KQ_API int StrToInt(std::string_view s);
KQ_API int StrToIntDef(std::string_view s, int fallback);
KQ_API bool TryStrToInt(std::string_view s, int& value);
KQ_API bool TryStrToInt64(std::string_view s, long long& value);
// One or more decimal digits and nothing else: for texts of our own formats
// that StrToInt's "$" and "x" must not read.
KQ_API bool IsDigits(std::string_view s);
KQ_API AnsiString IntToStr(long long value);
// Floats with the process DecimalSeparator (or the given settings' one) as
// the decimal point, an optional exponent and surrounding blanks; no
// inf/nan, no hex, nothing else. Too large is no number; too small reads
// as 0.
KQ_API bool TryStrToFloat(std::string_view s, double& value);
KQ_API bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings);
KQ_API double StrToFloat(std::string_view s);
// Format's "%g": 15 significant digits, scientific when there would be
// more than 15 digits before the decimal point or more than 3 zeros after
// it ("1E15", "1E-5"), with the process DecimalSeparator.
KQ_API AnsiString FloatToStr(double value);

// Text for an XML or HTML attribute or element: & < > " as entities, every
// other byte as it stands (the bytes keep their code page).
KQ_API AnsiString XmlEscaped(std::string_view text);

} // namespace kq
