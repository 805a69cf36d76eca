#pragma once
// The framework library's init and fini. A plug-in's load hook calls the
// init functions of its libraries in dependency order (runtime, controls,
// framework), then runs its library main block; its unload hook calls the
// fini functions in reverse. See docs/ARCHITECTURE.md.
namespace kqr {

// The unit initialisations: DLLRPCtrller sets DLLControllerClass.
void InitFramework();
// The unit finalisations, in reverse order; the controller unit's resets
// nothing.
void FiniFramework();

} // namespace kqr
