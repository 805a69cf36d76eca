#pragma once
// The controls library's init and fini, called from a plug-in's load and
// unload hooks after the runtime's and before the framework's (see
// framework/Framework.h).
namespace kqr {

// Binds the glyph library (raises kq::Exception when ZxResD5 cannot be
// loaded: the plug-in must then fail to load) and registers the control
// classes for form descriptions.
void InitControls();
// Unregisters the classes and frees the glyph library.
void FiniControls();

} // namespace kqr
