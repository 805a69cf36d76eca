#pragma once
// DLLFunc: the plug-in's one export.
#include "framework/DLLBaseCtrller.h"

// A new instance of DLLControllerClass per call; the library keeps no list
// of them. Raises kq::Exception when the class is unset.
extern "C" __attribute__((visibility("default"))) kqr::TDLLBaseController* GetController();
