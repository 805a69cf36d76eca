/*
 * Turns TColor values into plain RGB, and into text and back, with two constant tables: the system
 * colours by index, and the identifiers paired with their values. ColorToString looks for an
 * identifier first and falls back to hex digits; StringToColor takes the same two steps in the
 * other direction, so a text written by the one is read back by the other as the same value. The
 * tables are fixed at compile time, so the calls share no changing state and need no order.
 */
#include "platform/vcl/Colors.h"

#include <array>
#include <cstdio>

#include "platform/base/Exceptions.h"

namespace kq {

namespace {

// The classic "Windows Standard" scheme.
constexpr std::array<TColor, COLOR_COUNT> kSystemColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(192, 192, 192),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};

struct ColorIdent {
  TColor color;
  std::string_view name;
};

// Each value stands here once, so the first match in ColorToIdent is the only one. The count is 16
// plain colours, 25 system colours, clNone and clDefault, 43 in all, and must grow with a new
// entry.
constexpr std::array<ColorIdent, 43> kIdents = {{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
}};

// Answers false and leaves value alone when the text is no 32-bit integer. Blanks and control
// characters are dropped at both ends only, so "- 5" fails.
bool ParseInteger(std::string_view text, long long& value) {
  std::string_view s = text;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // The prefix is looked for after the sign, so "+$FF" gives 255. A bare "$" or "0x" leaves no
  // digits and fails at the empty test below.
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  unsigned long long v = 0;
  for (char ch : s) {
    int digit;
    if (ch >= '0' && ch <= '9') digit = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
    else return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Testing after each digit keeps v within 32 bits, so the next multiplication cannot overflow,
    // however long the text is.
    if (v > 0xFFFFFFFFull) return false;
  }
  // Hex texts carry the bit pattern ("$80000014" is a system colour);
  // decimal texts are signed 32-bit values.
  long long signedValue = static_cast<long long>(v);
  // "$80000014" comes out as -2147483628, which is clBtnHighlight. A minus sign has no meaning for
  // a bit pattern and is refused.
  if (base == 16) {
    if (negative) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
  }
  if (negative) signedValue = -signedValue;
  // "-2147483648" still passes here, "2147483648" does not.
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = signedValue;
  return true;
}

} // namespace

TColor GetSysColor(int index) {
  if (index < 0 || index >= COLOR_COUNT) return clBlack;
  return kSystemColors[static_cast<size_t>(index)];
}

TColor ColorToRGB(TColor color) {
  // The system colour flag is the sign bit, so such values are negative. The low byte is the
  // index: clBtnFace, 0x8000000F, gives 15 and so RGB(192, 192, 192).
  if (color < 0) return GetSysColor(static_cast<int>(static_cast<unsigned>(color) & 0xFFu));
  return color;
}

std::optional<AnsiString> ColorToIdent(TColor color) {
  for (const auto& entry : kIdents)
    if (entry.color == color) return AnsiString(entry.name);
  return std::nullopt;
}

std::optional<TColor> IdentToColor(std::string_view ident) {
  for (const auto& entry : kIdents)
    if (SameText(entry.name, ident)) return entry.color;
  return std::nullopt;
}

AnsiString ColorToString(TColor color) {
  if (auto ident = ColorToIdent(color)) return *ident;
  char buffer[16];
  // The cast prints the bit pattern instead of a sign; "$", 8 digits and the closing zero take 10
  // of the 16 bytes.
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
  return buffer;
}

TColor StringToColor(std::string_view text) {
  // The identifier is looked up with the text as given; trimming happens only in ParseInteger.
  if (auto color = IdentToColor(text)) return *color;
  long long value = 0;
  if (!ParseInteger(text, value))
    throw EConvertError("'" + AnsiString(text) + "' is not a valid integer value");
  return static_cast<TColor>(value);
}

} // namespace kq
