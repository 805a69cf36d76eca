// Code-page widening and narrowing of variant trees. An OLE array holds its
// texts as wide strings widened with the ANSI code page, so a text whose
// bytes are in another code page comes out wrong until it is re-read.
#include <exception>

#include "platform/base/CodePage.h"
#include "runtime/strings_dates/LibStrs.h"

namespace kqr {

WideString AnsiToWideCP(const AnsiString& text, unsigned codePage) {
  WideString wide;
  if (!text.empty() && kq::IsKnownCodePage(codePage)) wide = kq::MultiByteToWide(codePage, text);
  if (wide.empty()) return kq::AnsiToWide(text);
  if (auto nul = wide.find(u'\0'); nul != WideString::npos) wide.resize(nul);
  return wide;
}

AnsiString WideToAnsiCP(const WideString& text, unsigned codePage) {
  if (!kq::IsKnownCodePage(codePage)) return kq::WideToAnsi(text);
  AnsiString bytes = kq::WideToMultiByte(codePage, text);
  if (auto nul = bytes.find('\0'); nul != AnsiString::npos) bytes.resize(nul);
  return bytes;
}

namespace {

// An element's wide text back to its bytes, then read as the code page.
Variant rereadStep(const WideString& text, unsigned codePage) {
  return Variant(AnsiToWideCP(kq::WideToAnsi(text), codePage));
}

// The bytes in the code page; the array widens them again on the way in.
Variant narrowStep(const WideString& text, unsigned codePage) {
  return Variant(WideToAnsiCP(text, codePage));
}

// Converts the string elements of a copy in place: 1-D arrays to any depth,
// 2-D arrays one level only, arrays of more dimensions not at all.
Variant walkArray(Variant array, unsigned codePage, const StringStep& step) {
  const int dims = kq::VarArrayDimCount(array);
  if (dims == 1) {
    for (int i = kq::VarArrayLowBound(array, 1); i <= kq::VarArrayHighBound(array, 1); ++i) {
      Variant element = array.GetElement({i});
      if (element.IsArray())
        array.PutElement({i}, walkArray(std::move(element), codePage, step));
      else if (element.Type() == kq::varOleStr)
        array.PutElement({i}, step(element.AsWideString(), codePage));
    }
  } else if (dims == 2) {
    for (int i = kq::VarArrayLowBound(array, 1); i <= kq::VarArrayHighBound(array, 1); ++i)
      for (int j = kq::VarArrayLowBound(array, 2); j <= kq::VarArrayHighBound(array, 2); ++j) {
        Variant element = array.GetElement({i, j});
        if (element.Type() == kq::varOleStr) array.PutElement({i, j}, step(element.AsWideString(), codePage));
      }
  }
  return array;
}

AnsiString errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

} // namespace

Variant VarAnsiToWideArray(const Variant& array, unsigned codePage) {
  return walkArray(array, codePage, rereadStep);
}

Variant VarWideToAnsiArray(const Variant& array, unsigned codePage) {
  return walkArray(array, codePage, narrowStep);
}

Variant VarAnsiToWideCP(const Variant& v, unsigned codePage) {
  return VarAnsiToWideCP(v, codePage, rereadStep);
}

Variant VarAnsiToWideCP(const Variant& v, unsigned codePage, const StringStep& step) {
  try {
    if (v.IsEmpty() || v.IsNull()) return v;
    if (v.IsArray()) return walkArray(v, codePage, step);
    if (v.Type() == kq::varOleStr) return Variant(AnsiToWideCP(kq::WideToAnsi(v.AsWideString()), codePage));
    if (v.Type() == kq::varString) return Variant(AnsiToWideCP(v.AsAnsiString(), codePage));
    return v;
  } catch (...) {
    WriteLog("libstrs", "LINE[115] " + errorText(std::current_exception()), "D");
    return v;
  }
}

Variant VarWideToAnsiCP(const Variant& v, unsigned codePage) {
  return VarWideToAnsiCP(v, codePage, narrowStep);
}

Variant VarWideToAnsiCP(const Variant& v, unsigned codePage, const StringStep& step) {
  try {
    if (v.IsEmpty() || v.IsNull()) return v;
    if (v.IsArray()) return walkArray(v, codePage, step);
    if (v.Type() == kq::varOleStr || v.Type() == kq::varString)
      return Variant(WideToAnsiCP(v.AsWideString(), codePage));
    return v;
  } catch (...) {
    WriteLog("libstrs", "LINE[2735] " + errorText(std::current_exception()), "D");
    return v;
  }
}

} // namespace kqr
