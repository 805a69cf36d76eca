#pragma once
// DLLSvrCtrller: the contract between the options form and a report
// program's server library (the program code followed by "S.DLL", here
// "S.so"), which generates the report in-process. The form loads the
// library, calls its one export GetSvrController for a new controller,
// runs the job through it, reads its result text and deletes it before the
// library is unloaded. The form reaches the operations by virtual slot, so
// their order is the contract (tests/framework/svr_controller_abi_test.cpp
// freezes it). Nothing here depends on the generation.
//
// Slots (Itanium ABI, counted in pointers from the vptr): 0 and 1 are not
// used by the form, 2 GetResultText, 3 RunJob, 4 and 5 the destructor.
//
// Failure: RunJob raises an exception whose message is the reason. The
// form copies the message before it unloads the library, so the exception
// object may be of a class the library defines.
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"

namespace kqr {

class TDLLSvrController {
public:
  TDLLSvrController() = default;
  TDLLSvrController(const TDLLSvrController&) = delete;
  TDLLSvrController& operator=(const TDLLSvrController&) = delete;

  // 0, 1: a library's own; the form never calls them.
  virtual void Reserved0() {}
  virtual void Reserved1() {}
  // 2: what the run left for the user; empty when there is nothing to say.
  virtual kq::WideString GetResultText() = 0;
  // 3: runs the job with the run parameters (an array, every string wide).
  virtual void RunJob(const kq::Variant& Params) = 0;
  // 4, 5: frees the controller.
  virtual ~TDLLSvrController() = default;
};

// The export: a new controller on each call, owned by the caller.
using TGetSvrControllerProc = TDLLSvrController* (*)();

} // namespace kqr

// Declared here so a library's definition is checked against the type.
extern "C" kqr::TDLLSvrController* GetSvrController();
