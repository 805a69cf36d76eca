#include "framework/DLLBaseCtrller.h"

namespace kqr {

kq::TClassOf<TDLLBaseController> DLLControllerClass;

KQ_IMPLEMENT_CLASS(TDLLBaseController)

TDLLBaseController::TDLLBaseController() = default;
TDLLBaseController::~TDLLBaseController() = default;

// Every event goes through the virtual FireEvent, so a descendant can
// redirect all of them in one place.
void TDLLBaseController::DoFormCreated(kq::TObject*) { FireEvent(evFormCreated); }
void TDLLBaseController::DoFormShow(kq::TObject*) { FireEvent(evFormShow); }
void TDLLBaseController::DoFormHide(kq::TObject*) { FireEvent(evFormHide); }
void TDLLBaseController::DoFormDestroy(kq::TObject*) { FireEvent(evFormDestroy); }
void TDLLBaseController::DoUserEvent(kq::TObject*) { FireEvent(evUserEvent); }

void TDLLBaseController::FireEvent(std::int32_t Code) {
  if (kq::Assigned(FOnEvent.Method)) FOnEvent(Code, this);
}

void TDLLBaseController::DoNothing() {}

} // namespace kqr
