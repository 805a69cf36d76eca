/*
 * Converts strings and variants between GB and Big5 by numeric modes read from the INI settings.
 * The constructor loads the settings and creates a translator only if one of the two modes is not
 * 0; after that the conversions just read this state. Values on their way to the screen use the
 * stored mode directly and let errors out. Values on their way back use the reversed mode through
 * a guard that logs an error and returns the input. Arrays are walked element by element, with
 * recursion for nested ones.
 */
#include "runtime/codepage/CodeConverter.h"

#include <exception>

#include "platform/base/Exceptions.h"
#include "runtime/ini/CorvaneINI.h"
#include "runtime/strings_dates/LibStrs.h"

namespace kqr {
namespace {

// The opposite direction of a "towards the UI" mode, for values going
// back: 1 (GB to Big5 there) is 2 here and the other way round.
std::uint8_t Reverse(std::uint8_t mode) { return mode == 1 ? 2 : mode == 2 ? 1 : 0; }

// A template lets the client and server readers share this code; a reader only needs these five
// members.
template <class Reader>
void CopySettings(const Reader& ini, AnsiString& system, AnsiString& ui, AnsiString& db,
                  std::uint8_t& uiMode, std::uint8_t& dbMode) {
  system = ini.SystemCodePage;
  ui = ini.UICodePage;
  db = ini.DBCodePage;
  uiMode = ini.UIConvertMode;
  dbMode = ini.DBConvertMode;
}

} // namespace

TCodeConverter::TCodeConverter(kq::TComponent* AOwner) : TComponent(AOwner) {
  LoadSettings();
  // Modes 3 and 4 also create the translator, although ConvertVariant changes no scalar under
  // them. A non-null translator therefore does not mean that texts get converted.
  if (uiConvertMode_ != 0 || dbConvertMode_ != 0) translator_ = std::make_unique<TTranslator>();
}

TCodeConverter::~TCodeConverter() = default;

void TCodeConverter::LoadSettings() {
  if (designType_ == dtServer) {
    const TCorvaneIniS ini;
    CopySettings(ini, systemCodePage_, uiCodePage_, dbCodePage_, uiConvertMode_, dbConvertMode_);
  } else {
    const TCorvaneIniC ini;
    CopySettings(ini, systemCodePage_, uiCodePage_, dbCodePage_, uiConvertMode_, dbConvertMode_);
  }
}

// The text of a scalar converted; Null has no text form and raises.
AnsiString TCodeConverter::ConvertText(std::uint8_t Mode, const Variant& V) const {
  const AnsiString text = V.AsAnsiString();
  // Any mode other than 1 ends in GBToBig5, so callers must let only 1 and 2 through, as
  // ConvertVariant and ConvertVarArray do.
  if (Mode == 1) return translator_->Big5ToGB(text);
  return translator_->GBToBig5(text);
}

Variant TCodeConverter::ConvertVariant(std::uint8_t Mode, const Variant& V) const {
  // Scalar Empty and Null leave here unchanged, before ConvertText could raise on a Null.
  if (Mode == 0 || !translator_ || V.IsEmpty() || V.IsNull()) return V;
  if (V.IsArray()) return ConvertVarArray(Mode, V);
  if (Mode == 1 || Mode == 2) return Variant(ConvertText(Mode, V));
  return V;
}

// One dimension: nested arrays recursively; with modes 1 and 2 every other
// element becomes its converted text (Empty an empty string, Null raises).
// Two dimensions: ConvertVariant per element, so Empty and Null stay.
// Three or more: unchanged.
Variant TCodeConverter::ConvertVarArray(std::uint8_t Mode, const Variant& V) const {
  // Results are written into the copy, because Guarded returns V itself when an element raises
  // halfway through.
  Variant copy = V;
  if (!translator_) return copy;
  const int dims = kq::VarArrayDimCount(copy);
  if (dims == 1) {
    for (int i = kq::VarArrayLowBound(copy, 1); i <= kq::VarArrayHighBound(copy, 1); ++i) {
      const Variant element = copy.GetElement({i});
      if (element.IsArray())
        copy.PutElement({i}, ConvertVarArray(Mode, element));
      else if (Mode == 1 || Mode == 2)
        copy.PutElement({i}, Variant(ConvertText(Mode, element)));
    }
  } else if (dims == 2) {
    for (int i = kq::VarArrayLowBound(copy, 1); i <= kq::VarArrayHighBound(copy, 1); ++i)
      for (int j = kq::VarArrayLowBound(copy, 2); j <= kq::VarArrayHighBound(copy, 2); ++j)
        copy.PutElement({i, j}, ConvertVariant(Mode, copy.GetElement({i, j})));
  }
  return copy;
}

// The guard covers the whole value: one failing element discards the elements already converted,
// so the caller never gets a mixture of two code pages.
Variant TCodeConverter::Guarded(const char* operation, std::uint8_t Mode, const Variant& V) const {
  try {
    return ConvertVariant(Mode, V);
  } catch (...) {
    const auto error = kq::CaptureException(std::current_exception());
    WriteLog("CodeConverter",
             AnsiString(operation) + ": " + error->ClassName() + ": " + error->Message() +
                 "; the value stays unconverted",
             "D");
    return V;
  }
}

Variant TCodeConverter::ConvertDBToUI(const Variant& V) const { return ConvertVariant(dbConvertMode_, V); }

Variant TCodeConverter::ConvertUIToDB(const Variant& V) const {
  // Modes 0, 3 and 4 all reverse to 0, so the value goes back without entering the guard.
  const std::uint8_t mode = Reverse(dbConvertMode_);
  return mode == 0 ? V : Guarded("ConvertUIToDB", mode, V);
}

Variant TCodeConverter::ConvertToUI(const Variant& V) const { return ConvertVariant(uiConvertMode_, V); }

Variant TCodeConverter::ConvertFromUI(const Variant& V) const {
  const std::uint8_t mode = Reverse(uiConvertMode_);
  return mode == 0 ? V : Guarded("ConvertFromUI", mode, V);
}

AnsiString TCodeConverter::Big5ToGB(const AnsiString& S) const {
  // An empty string returns before the translator is used, and a missing translator means there is
  // nothing to convert.
  if (S.empty() || !translator_) return S;
  return translator_->Big5ToGB(S);
}

AnsiString TCodeConverter::GBToBig5(const AnsiString& S) const {
  if (S.empty() || !translator_) return S;
  return translator_->GBToBig5(S);
}

} // namespace kqr
