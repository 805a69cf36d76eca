#pragma once
// Modules loaded by name, as LoadLibrary does it: "Name.dll" maps case-blind
// to "Name.so"; the search covers the loading module's folder, the
// executable's folder and KQR_LIBRARY_PATH, never the current folder.
#include <string>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

using HMODULE = void*;  // the dlopen handle; nullptr when loading failed

// `caller` is any address inside the loading module (its folder is searched
// first); nullptr means the executable.
KQ_API HMODULE LoadLibrary(const AnsiString& name, const void* caller = nullptr);
// Counts loads: the module goes away when the last load is freed.
KQ_API bool FreeLibrary(HMODULE module);
KQ_API void* GetProcAddress(HMODULE module, const char* procName);
// The full path of the module that contains `address`.
KQ_API AnsiString GetModuleFileName(const void* address);
// The folder of the running executable (the setting, when set), ending "/".
KQ_API AnsiString ExecutableDir();
// The text of the last dlopen failure, for error messages.
KQ_API AnsiString LastModuleError();

} // namespace kq
