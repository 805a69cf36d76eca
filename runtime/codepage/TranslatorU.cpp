/*
 * Loads the conversion library in the constructor and sends both directions through Run. Run gives
 * the library a callback that sizes the result string and exposes its buffer, so no length has to
 * be known beforehand.
 */
#include "runtime/codepage/TranslatorU.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"

namespace kqr {
namespace {

constexpr const char* kLibraryName = "Kqlanguage.dll";

// An address inside this module: the plug-in's own folder is searched first.
const char kModuleAnchor = 0;

// The library writes its result straight into our string.
char* intoString(void* context, size_t size) {
  // The context is the address of Run's result string. The resize must come before data(), because
  // it can move the buffer.
  auto* out = static_cast<AnsiString*>(context);
  out->resize(size);
  return out->data();
}

template <class Fn>
Fn lookUp(kq::HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(kq::GetProcAddress(module, name));
}

} // namespace

// The handle sits in a member of its own so that it is released even when the constructor throws:
// the TTranslator destructor does not run then, but those of finished members do.
TTranslator::Library::~Library() {
  if (handle) kq::FreeLibrary(handle);
}

TTranslator::TTranslator() { LoadLanguageLibrary(); }

TTranslator::~TTranslator() = default;

void TTranslator::LoadLanguageLibrary() {
  if (lib_.handle) return;
  lib_.handle = kq::LoadLibrary(kLibraryName, &kModuleAnchor);
  if (!lib_.handle) throw kq::Exception(kq::Format("Load Library %s Error!", {kLibraryName}));
  gbToBig5_ = lookUp<KqlConvertFn>(lib_.handle, "GBtoBIG5");
  big5ToGB_ = lookUp<KqlConvertFn>(lib_.handle, "BIG5toGB");
  getBig5Data_ = lookUp<KqlDataFn>(lib_.handle, "GetBIG5Data");
  getGBData_ = lookUp<KqlDataFn>(lib_.handle, "GetGBData");
  saveOrder_ = lookUp<KqlSaveOrderFn>(lib_.handle, "SaveOrder");
  // Only the two conversions are required; the other pointers may stay null.
  if (!gbToBig5_ || !big5ToGB_) throw kq::Exception("Get Library Procedure Address Error!");
}

AnsiString TTranslator::Run(KqlConvertFn proc, const char* name, const AnsiString& S) const {
  if (!proc) return S;
  AnsiString out;
  if (!proc(S.data(), S.size(), intoString, &out))
    throw kq::Exception(kq::Format("Library procedure %s failed!", {name}));
  return out;
}

AnsiString TTranslator::GBToBig5(const AnsiString& S) const { return Run(gbToBig5_, "GBtoBIG5", S); }

AnsiString TTranslator::Big5ToGB(const AnsiString& S) const { return Run(big5ToGB_, "BIG5toGB", S); }

} // namespace kqr
