#pragma once
// TranslatorU: the outside conversion library Kqlanguage, which maps texts
// between GB (code page 936) and Big5 (code page 950) both ways.
#include "platform/base/Module.h"
#include "platform/base/Strings.h"
#include "platform/outside/Kqlanguage.h"

namespace kqr {

using kq::AnsiString;

class TTranslator {
public:
  // Loads "Kqlanguage.dll" and looks up its procedures. Raises "Load
  // Library Kqlanguage.dll Error!" when it cannot be loaded and "Get
  // Library Procedure Address Error!" when GBtoBIG5 or BIG5toGB is missing;
  // a library loaded by then is freed again.
  TTranslator();
  ~TTranslator();
  TTranslator(const TTranslator&) = delete;
  TTranslator& operator=(const TTranslator&) = delete;

  // The library's conversion of S (any length; S unchanged when the
  // procedure is absent). Raises when the library cannot convert.
  AnsiString GBToBig5(const AnsiString& S) const;
  AnsiString Big5ToGB(const AnsiString& S) const;

  kq::HMODULE LibHandle() const { return lib_.handle; }

private:
  struct Library {
    kq::HMODULE handle = nullptr;
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();
  };

  void LoadLanguageLibrary();
  AnsiString Run(KqlConvertFn proc, const char* name, const AnsiString& S) const;

  Library lib_;
  KqlConvertFn gbToBig5_ = nullptr;
  KqlConvertFn big5ToGB_ = nullptr;
  KqlDataFn getBig5Data_ = nullptr;  // looked up; nothing calls them
  KqlDataFn getGBData_ = nullptr;
  KqlSaveOrderFn saveOrder_ = nullptr;
};

} // namespace kqr
