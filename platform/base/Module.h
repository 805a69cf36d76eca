#pragma once
// Modules loaded by name, as LoadLibrary does it: "Name.dll" maps case-blind
// to "Name.so"; the search covers the loading module's folder, the
// executable's folder and KQR_LIBRARY_PATH, never the current folder.
#include <string>
#include <string_view>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

using HMODULE = void*;  // the dlopen handle; nullptr when loading failed

// The file name a library name stands for here: ".dll" (any case) becomes
// ".so", a name without extension gets ".so", a trailing "." means none;
// folders are kept as written.
KQ_API AnsiString MapModuleName(std::string_view name);
// The file-exists test of a library name, after the mapping.
KQ_API bool ModuleFileExists(std::string_view name);

// `caller` is any address inside the loading module (its folder is searched
// first); nullptr means the executable. A name with an absolute folder
// ("\opt\kqr\Name.dll", "/opt/kqr/Name.dll") is used as given after the
// mapping; a drive letter or UNC prefix finds nothing.
KQ_API HMODULE LoadLibrary(const AnsiString& name, const void* caller = nullptr);
// Counts loads: the module goes away when the last load is freed.
KQ_API bool FreeLibrary(HMODULE module);
KQ_API void* GetProcAddress(HMODULE module, const char* procName);
// The full path of the module that contains `address`; nullptr or an
// address in the executable gives the executable's file (in the folder
// of the setting, when set).
KQ_API AnsiString GetModuleFileName(const void* address);
// The folder of the running executable (the setting, when set), ending "/".
KQ_API AnsiString ExecutableDir();
// Runs the body of a library's load or unload hook. Nothing may leave a
// hook (the host would end): an exception is written to standard error as
// "NAME: TEXT", NAME the library's file name, and the answer is false.
KQ_API bool RunModuleHook(void (*body)()) noexcept;
// The text of the last failure of this thread's module calls.
KQ_API AnsiString LastModuleError();

} // namespace kq
