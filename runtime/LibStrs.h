#pragma once
// The runtime library's chief header. The runtime's routines and classes
// live in namespace kqr under the names the system's units give them
// (GetDelimitedField, TCorvaneIniC, ...); unit TalmorayU is
// runtime/strings_dates/TalmorayU.h, unit CorvaneINI runtime/ini/CorvaneINI.h.
#include "runtime/strings_dates/LibStrs.h"
