#pragma once
// Opening a document, an address or a file's properties (ShellExecute).
#include "platform/base/Api.h"
#include "platform/base/Settings.h"

namespace kq {

// PlatformSettings::opener when set. Otherwise the desktop opener
// (xdg-open) is started with an argument vector, never a shell line, and
// only for the verb "open" (or none) on an http(s) address or an existing
// file; anything else is refused. True when the request was handed on.
KQ_API bool ShellOpen(const OpenRequest& request);

// KQR_OPENER_LOG's opener: appends "verb target" (an empty verb is "open")
// as one line to the file and starts nothing; false when the line cannot
// be written.
KQ_API Opener LoggingOpener(std::string file);

} // namespace kq
