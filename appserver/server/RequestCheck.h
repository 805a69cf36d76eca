#pragma once
// The shape of a job request as the options forms build it, checked before
// anything is stored: elements 0 to 2 (4 for a periodic job), the
// environment counting from 1 with its own count in element 2, captions
// and values counting from 1 to the option count of element 3. Numbers may
// arrive as texts (a form converted for a Big5 database turns them into
// texts); element 12 is the notify list, or the older build's alarm mode
// 1 to 4.
#include <string>

#include "appserver/server/Store.h"
#include "platform/base/Variant.h"

namespace kq::mortek {

// Fills the job's fields from the request (texts narrowed with codePage);
// false with the reason when the request cannot be taken.
bool CheckRequest(const Variant& request, unsigned codePage, JobRecord& job, std::string& reason);

// Reading helpers shared with the server's other methods.
bool ReadInteger(const Variant& v, long long& out);
bool ReadDateTime(const Variant& v, double& out);
// A scalar as bytes in the code page (an 8-bit string as it is, an OLE
// string narrowed, a number as its decimal text); false for Empty, Null,
// arrays and objects.
bool ReadText(const Variant& v, unsigned codePage, std::string& out);
// [A-Za-z0-9_]{1,64}: a database name that can name a file.
bool IsSafeName(const std::string& name);

} // namespace kq::mortek
