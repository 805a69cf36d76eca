/*
 * Passes library start-up on to the controller unit; shutdown is empty.
 */
#include "framework/Framework.h"

#include "framework/DLLRPCtrller.h"

namespace kqr {

void InitFramework() { InitDLLRPCtrller(); }

void FiniFramework() {}

} // namespace kqr
