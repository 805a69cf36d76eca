#pragma once
// Code pages: the process ANSI code page (GetACP) and byte <-> UTF-16
// conversion with the Windows semantics (never throws; what cannot convert
// becomes '?').
#include <string>
#include <string_view>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

// 0 stands for the ANSI code page, as in the platform's conversion calls.
constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_GBK = 936;
constexpr unsigned CP_BIG5 = 950;
constexpr unsigned CP_LATIN1 = 1252;
constexpr unsigned CP_OEM_US = 437;

// The process ANSI code page (the platform setting).
KQ_API unsigned GetACP();
KQ_API bool IsKnownCodePage(unsigned codePage);
// True when b starts a double-byte character in the code page (936 and
// 950: 0x81-0xFE; 1252 and 437 have none).
KQ_API bool IsLeadByte(unsigned codePage, unsigned char b);

// MultiByteToWideChar / WideCharToMultiByte with flags 0. An invalid or
// truncated sequence, and a character the code page lacks, become '?'.
// A code page that is not known converts to the empty text.
KQ_API WideString MultiByteToWide(unsigned codePage, std::string_view bytes);
KQ_API AnsiString WideToMultiByte(unsigned codePage, std::u16string_view text);
// With the ANSI code page.
KQ_API WideString AnsiToWide(std::string_view bytes);
KQ_API AnsiString WideToAnsi(std::u16string_view text);

// UTF-8 <-> UTF-16 and UTF-8 <-> a code page (for sources, files, the view).
// Ill-formed UTF-8 and unpaired surrogates become '?'.
KQ_API WideString Utf8ToWide(std::string_view utf8);
KQ_API std::string WideToUtf8(std::u16string_view text);
KQ_API std::string BytesToUtf8(unsigned codePage, std::string_view bytes);
KQ_API AnsiString Utf8ToBytes(unsigned codePage, std::string_view utf8);

// A UTF-8 source literal as its code page 936 bytes, converted once and
// cached for the life of the process (built-in texts are GB). Always 936,
// whatever the ANSI code page; safe from any thread.
KQ_API const AnsiString& GB(const char* utf8Literal);

} // namespace kq
