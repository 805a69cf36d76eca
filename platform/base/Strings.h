#pragma once
// 8-bit strings with the platform runtime's semantics. An AnsiString holds
// bytes in a code page; positions count from 1 as the platform's do.
#include <string>
#include <string_view>

#include "platform/base/Api.h"

namespace kq {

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
// ASCII upper case that skips double-byte characters of the code page.
KQ_API AnsiString AnsiUpperCase(std::string_view s);
KQ_API bool AnsiSameText(std::string_view a, std::string_view b);

// StrToInt / StrToIntDef / TryStrToInt: strict decimal with optional sign
// and surrounding blanks (bytes <= 0x20); no "$hex"; out of range is no
// number. StrToInt raises EConvertError.
KQ_API int StrToInt(std::string_view s);
KQ_API int StrToIntDef(std::string_view s, int fallback);
KQ_API bool TryStrToInt(std::string_view s, int& value);
KQ_API bool TryStrToInt64(std::string_view s, long long& value);
KQ_API AnsiString IntToStr(long long value);
// Floats with '.' as the decimal point, optional exponent and surrounding
// blanks; no inf/nan, no hex, nothing else. Too large is no number; too
// small reads as 0. FloatToStr: 15 significant digits, "1E15", "1E-5".
KQ_API bool TryStrToFloat(std::string_view s, double& value);
KQ_API double StrToFloat(std::string_view s);
KQ_API AnsiString FloatToStr(double value);

} // namespace kq
