#pragma once
// kqhost --calls: every call the plug-in makes on the host's lookup window,
// date picker, phrase list, code tree, job-queue manager and CallHelp,
// printed as it returns, one line each:
//   call MEMBER(ARGUMENT, ...) -> ANSWER
//   call MEMBER(ARGUMENT, ...) raised "MESSAGE"
// Values: Empty, Null, numbers, True/False, "text" (the ANSI code page's
// bytes; control characters as \r, \n, \xNN), Date(YYYY-MM-DD hh:nn:ss),
// Currency(N), Dispatch, arrays as [LOW..HIGH: element, ...] (2-D:
// [L1..H1,L2..H2: ...], the last index running fastest).
#include <cstdio>
#include <string>

#include "host/objects/HostObjects.h"
#include "platform/base/Variant.h"

namespace kqhost {

std::string CallValueText(const kq::Variant& value);
std::string CallLine(const kq::host::ScriptCall& call);
// Prints each call of the context's objects to out as it returns.
void PrintCalls(kq::host::HostContext& context, std::FILE* out);

} // namespace kqhost
