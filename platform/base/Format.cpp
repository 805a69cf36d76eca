/*
 * Turns a format text and a list of typed arguments into one string. Format hands both to a
 * Formatter, whose run copies plain text and sends what follows each "%" to specifier; that parses
 * index, width and precision, and convert picks the argument and its renderer. Doubles first
 * become decimal digits (toDecimal), are rounded as decimals (roundTo) and only then laid out. A
 * malformed specifier or an unfit argument throws Invalid from any depth, and Format raises
 * EConvertError instead of returning part of a text.
 */
#include "platform/base/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"

namespace kq {
namespace {

// Larger widths or precisions are taken for a broken format rather than
// honoured with a huge allocation.
constexpr int kMaxWidth = 1 << 16;

class Invalid {};

// A double as its first 15 significant decimal digits (as the platform
// prints doubles: 2.675 is 2.67500000000000 here, so it rounds to 2.68):
// value = d[0].d[1]d[2]... * 10^exp.
struct Decimal {
  AnsiString digits;
  int exp = 0;
};

// Expects a finite value without sign; callers deal with both first. 1234.5 gives the digits
// 123450000000000 and exp 3. The loop keeps digits only, so it does not matter which decimal point
// the C locale prints.
Decimal toDecimal(double magnitude) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", magnitude);
  Decimal d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  if (*p == 'e') d.exp = std::atoi(p + 1);
  return d;
}

// Keeps `keep` significant digits, rounding half away from zero. The digits
// may vanish (the value rounds to zero) or carry into a new leading digit.
void roundTo(Decimal& d, int keep) {
  const int size = static_cast<int>(d.digits.size());
  if (keep >= size) {
    d.digits.append(static_cast<size_t>(keep - size), '0');
    return;
  }
  // The value is less than a tenth of the last place kept, so it cannot round up: 0.001 with no
  // decimals has exp -3 and keep -2.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
  if (i >= 0) {
    ++d.digits[static_cast<size_t>(i)];
  } else {
    // All kept digits were 9 and are now 0: 9.99 kept to 2 digits goes "99", "00", "100", then
    // "10" with exp 1. With keep 0 the new "1" is the only digit and must stay, as when 0.6 rounds
    // to 1.
    d.digits.insert(d.digits.begin(), '1');
    ++d.exp;
    if (keep > 0) d.digits.pop_back();
  }
}

// An empty digit string, left when rounding drops everything, counts as zero too.
bool isZero(const Decimal& d) { return d.digits.find_first_not_of('0') == AnsiString::npos; }

// Zeros stand on both sides of the stored digits. Large values (1E20) need them after the 15
// digits, 0.05 needs them before its first digit, and a carry in roundTo can leave fixedText one
// digit short.
char digitAt(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)]
                                                                   : '0';
}

AnsiString special(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

AnsiString fixedText(double value, int decimals, char separator) {
  if (!std::isfinite(value)) return special(value);
  Decimal d = toDecimal(std::fabs(value));
  // The integer part has exp + 1 digits, so 1234.5 with 2 decimals keeps 3 + 1 + 2 = 6 digits and
  // prints 1234.50.
  roundTo(d, d.exp + 1 + decimals);
  const bool zero = isZero(d);
  // The sign is chosen after rounding, so -0.001 with 2 decimals prints 0.00 without a minus.
  AnsiString out = value < 0 && !zero ? "-" : "";
  if (zero || d.exp < 0) {
    out += '0';
  } else {
    for (int j = 0; j <= d.exp; ++j) out += digitAt(d, j);
  }
  if (decimals > 0) {
    out += separator;
    for (int i = 1; i <= decimals; ++i) out += zero ? '0' : digitAt(d, d.exp + i);
  }
  return out;
}

// The padded form always has a sign and at least three digits (5 is "+005"); the other writes a
// sign only when negative.
AnsiString exponentText(int exp, bool padded) {
  AnsiString out = exp < 0 ? "-" : (padded ? "+" : "");
  char buf[16];
  std::snprintf(buf, sizeof buf, padded ? "%03d" : "%d", exp < 0 ? -exp : exp);
  return out + buf;
}

AnsiString scientificText(double value, int digits, char separator) {
  if (!std::isfinite(value)) return special(value);
  Decimal d = toDecimal(std::fabs(value));
  roundTo(d, digits);
  const bool zero = isZero(d);
  if (zero) d.exp = 0;
  AnsiString out = value < 0 && !zero ? "-" : "";
  // convert asks for at least 2 digits, so there is a first digit here and at least one after the
  // separator.
  out += d.digits[0];
  out += separator;
  out.append(d.digits, 1);
  return out + "E" + exponentText(d.exp, true);
}

AnsiString generalText(double value, int digits, char separator) {
  if (!std::isfinite(value)) return special(value);
  Decimal d = toDecimal(std::fabs(value));
  roundTo(d, digits);
  if (isZero(d)) return "0";
  const size_t last = d.digits.find_last_not_of('0');
  // Zeros dropped here come back through digitAt where they hold a place: 1200 is kept as "12"
  // with exp 3 and still prints 1200.
  d.digits.resize(last + 1);
  const int count = static_cast<int>(d.digits.size());
  AnsiString out = value < 0 ? "-" : "";
  // Plain while the digits before the point fit the precision and at most
  // three zeros follow the point (0.0001 is plain, 0.00001 is 1E-5).
  if (d.exp + 1 <= digits && d.exp >= -4) {
    if (d.exp >= 0) {
      for (int j = 0; j <= d.exp; ++j) out += digitAt(d, j);
      if (count > d.exp + 1) {
        out += separator;
        out.append(d.digits, static_cast<size_t>(d.exp + 1));
      }
    } else {
      out += '0';
      out += separator;
      out.append(static_cast<size_t>(-d.exp - 1), '0');
      out += d.digits;
    }
    return out;
  }
  out += d.digits[0];
  if (count > 1) {
    out += separator;
    out.append(d.digits, 1);
  }
  return out + "E" + exponentText(d.exp, false);
}

// Thousand separators into the integer digits of a fixed text.
AnsiString grouped(AnsiString text, char separator) {
  if (!separator) return text;
  const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t end = start;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // Works from the right so that an insertion does not move the places still to come:
  // "-1234567.89" becomes "-1234,567.89", then "-1,234,567.89". Stopping at start + 3 avoids a
  // separator before the first digit.
  for (size_t at = end; at > start + 3; at -= 3) text.insert(at - 3, 1, separator);
  return text;
}

AnsiString numberText(double value, int decimals, const TFormatSettings& settings) {
  return grouped(fixedText(value, decimals, settings.DecimalSeparator), settings.ThousandSeparator);
}

// The platform's currency patterns; '$' stands for CurrencyString and '1'
// for the digits.
AnsiString currencyText(double value, int decimals, const TFormatSettings& settings) {
  static constexpr const char* positive[] = {"$1", "1$", "$ 1", "1 $"};
  static constexpr const char* negative[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$",
                                             "1-$",  "1$-", "-1 $", "-$ 1", "1 $-", "$ 1-",
                                             "$ -1", "1- $", "($ 1)", "(1 $)"};
  if (!std::isfinite(value)) return special(value);
  AnsiString digits = numberText(value, decimals, settings);
  // The minus is read from the rounded text, so an amount that rounds to zero takes the positive
  // pattern. The patterns place their own sign, hence the erase.
  const bool minus = !digits.empty() && digits[0] == '-';
  if (minus) digits.erase(0, 1);
  const char* pattern = minus ? negative[std::clamp(settings.NegCurrFormat, 0, 15)]
                              : positive[std::clamp(settings.CurrencyFormat, 0, 3)];
  AnsiString out;
  // One pass over the pattern alone: a "$" or "1" inside CurrencyString or the digits is not
  // replaced again.
  for (const char* p = pattern; *p; ++p) {
    if (*p == '$') out += settings.CurrencyString;
    else if (*p == '1') out += digits;
    else out += *p;
  }
  return out;
}

AnsiString integerText(const FormatArg& arg, char type, int precision) {
  const std::int64_t v = arg.integer();
  const bool wide = arg.kind() == FormatArg::Kind::Int64;
  std::uint64_t magnitude = 0;
  bool negative = false;
  char buf[32];
  if (type == 'D') {
    negative = v < 0;
    // Negating as unsigned also works for the lowest 64-bit value, which has no positive
    // counterpart in the signed type.
    magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  } else {
    magnitude = wide ? static_cast<std::uint64_t>(v)
                     : static_cast<std::uint64_t>(static_cast<std::uint32_t>(v));
  }
  std::snprintf(buf, sizeof buf, type == 'X' ? "%llX" : "%llu",
                static_cast<unsigned long long>(magnitude));
  AnsiString digits = buf;
  // Precision counts digits without the sign: -5 with precision 3 is "-005".
  if (precision > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

// Holds views of the format and the arguments, which must outlive it. The argument position is not
// reset, so one object serves one run.
class Formatter {
public:
  Formatter(std::string_view format, std::span<const FormatArg> args)
      : format_(format), args_(args) {}

  AnsiString run() {
    AnsiString out;
    size_t i = 0;
    while (i < format_.size()) {
      const size_t percent = format_.find('%', i);
      if (percent == std::string_view::npos) {
        out.append(format_.substr(i));
        break;
      }
      out.append(format_.substr(i, percent - i));
      i = percent + 1;
      // specifier moves i past the type letter. Its result goes straight to the output and is not
      // scanned again, so a "%" in an argument stays text.
      out += specifier(i);
    }
    return out;
  }

private:
  AnsiString specifier(size_t& i) {
    if (i < format_.size() && format_[i] == '%') {
      ++i;
      return "%";
    }
    // Looks ahead with j because leading digits may be an index or a width. In "%2:d" the colon
    // makes 2 the next argument; in "%2d" i has not moved and the 2 is read again as the width.
    size_t j = i;
    int index = 0;
    if (readNumber(j, index) && j < format_.size() && format_[j] == ':') {
      next_ = static_cast<size_t>(index);
      i = j + 1;
    }
    bool left = false;
    if (i < format_.size() && format_[i] == '-') {
      left = true;
      ++i;
    }
    int width = 0;
    if (i < format_.size() && format_[i] == '*') {
      ++i;
      // A negative width argument counts by its size only; it does not switch to left alignment.
      width = std::abs(starValue());
    } else {
      readNumber(i, width);
    }
    int precision = -1;
    if (i < format_.size() && format_[i] == '.') {
      ++i;
      precision = 0;
      if (i < format_.size() && format_[i] == '*') {
        ++i;
        precision = starValue();
        // A negative precision argument means none was given, so the default of the type applies.
        if (precision < 0) precision = -1;
      } else {
        readNumber(i, precision);
      }
    }
    // readNumber can return a value above the limit after its last digit, so both are checked
    // again here. A format that ends before its type letter is malformed as well.
    if (width > kMaxWidth || precision > kMaxWidth || i >= format_.size()) throw Invalid();
    const char c = format_[i++];
    const char type = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return pad(convert(type, precision), width, left);
  }

  AnsiString convert(char type, int precision) {
    switch (type) {
    // Reached when something stands between the two signs, as in "%5%", which pads the sign to
    // five places and takes no argument.
    case '%': return "%";
    case 'D':
    case 'U':
    case 'X': return integerText(integerArg(), type, precision);
    case 'F':
      return fixedText(doubleArg(), precision < 0 ? 2 : std::min(precision, 18),
                       settings().DecimalSeparator);
    case 'N': return numberText(doubleArg(), precision < 0 ? 2 : std::min(precision, 18), settings());
    case 'M':
      return currencyText(doubleArg(),
                          std::clamp(precision < 0 ? settings().CurrencyDecimals : precision, 0, 18),
                          settings());
    case 'E':
      return scientificText(doubleArg(), precision < 0 ? 15 : std::clamp(precision, 2, 17),
                            settings().DecimalSeparator);
    case 'G':
      return generalText(doubleArg(), precision < 0 ? 15 : std::clamp(precision, 2, 15),
                         settings().DecimalSeparator);
    case 'S': {
      const AnsiString& text = arg(FormatArg::Kind::String).text();
      // The cut counts bytes, so it can fall inside a multi-byte character.
      if (precision >= 0 && static_cast<size_t>(precision) < text.size())
        return text.substr(0, static_cast<size_t>(precision));
      return text;
    }
    default: throw Invalid();
    }
  }

  static AnsiString pad(AnsiString text, int width, bool left) {
    if (static_cast<int>(text.size()) >= width) return text;
    const size_t fill = static_cast<size_t>(width) - text.size();
    if (left) text.append(fill, ' ');
    else text.insert(0, fill, ' ');
    return text;
  }

  bool readNumber(size_t& i, int& value) const {
    const size_t start = i;
    value = 0;
    while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
      // Testing before the multiplication keeps value far below the int limit however many digits
      // follow.
      if (value > kMaxWidth) throw Invalid();
      value = value * 10 + (format_[i] - '0');
      ++i;
    }
    return i > start;
  }

  const FormatArg& take() {
    // An index is not checked where it is set, so one past the end fails here, at the first
    // argument it is used for.
    if (next_ >= args_.size()) throw Invalid();
    return args_[next_++];
  }

  const FormatArg& arg(FormatArg::Kind kind) {
    // Kinds are not converted: an integer given to "%f" is refused, as is a double given to "%d".
    const FormatArg& a = take();
    if (a.kind() != kind) throw Invalid();
    return a;
  }

  const FormatArg& integerArg() {
    const FormatArg& a = take();
    if (!a.isInteger()) throw Invalid();
    return a;
  }

  const TFormatSettings& settings() {
    // One snapshot serves the whole run, so all numbers in a text share the same separators even
    // if the process settings change meanwhile.
    if (!settingsRead_) settingsRead_ = processFormatSettings().Snapshot();
    return *settingsRead_;
  }

  double doubleArg() { return arg(FormatArg::Kind::Double).floating(); }

  int starValue() {
    // Takes its argument from the shared position, so "%*.*f" uses width, precision and value in
    // that order.
    const std::int64_t v = integerArg().integer();
    if (v > kMaxWidth || v < -kMaxWidth) throw Invalid();
    return static_cast<int>(v);
  }

  std::string_view format_;
  std::span<const FormatArg> args_;
  // Read once, at the first number that needs them.
  std::optional<TFormatSettings> settingsRead_;
  size_t next_ = 0;
};

} // namespace

AnsiString Format(std::string_view format, std::span<const FormatArg> args) {
  try {
    return Formatter(format, args).run();
  } catch (const Invalid&) {
    throw EConvertError("Format '" + AnsiString(format) + "' invalid or incompatible with argument");
  }
}

AnsiString Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}

} // namespace kq
