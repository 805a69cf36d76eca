/*
 * Hands the host a new controller of DLLControllerClass, which must be set before the call.
 */
#include "framework/DLLFunc.h"

#include "platform/base/Exceptions.h"

extern "C" kqr::TDLLBaseController* GetController() {
  if (!kqr::DLLControllerClass)
    throw kq::Exception("KQR DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
  return kqr::DLLControllerClass.Create(nullptr);
}
