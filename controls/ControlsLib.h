#pragma once
// The controls library's init and fini, called from a plug-in's load and
// unload hooks after the runtime's and before the framework's (see
// framework/Framework.h).
namespace kqr {

// Puts the glyph library in force and registers the control classes for
// form descriptions.
void InitControls();
// Unregisters the classes and lets go of the glyph library.
void FiniControls();

} // namespace kqr
