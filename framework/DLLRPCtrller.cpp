#include "framework/DLLRPCtrller.h"

#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/base/Module.h"

namespace kqr {

kq::TClassOf<TfrmBaseGene> frmBaseGeneClass;

KQ_IMPLEMENT_CLASS(TDLLRPCtrller)

namespace {

// The library's own file, as GetModuleFileNameA gives it into a buffer of
// 261 characters: at most 260, up to the first NUL.
AnsiString ThisModuleFileName() {
  AnsiString path = kq::GetModuleFileName(&frmBaseGeneClass);
  return path.substr(0, std::min<std::size_t>(path.find('\0'), 260));
}

// The model's SetForegroundWindow: the form comes to the front and, when it
// may take the focus, becomes the active form.
void BringToForeground(kq::TCustomForm* form) {
  form->BringToFront();
  if (form->CanFocus()) form->SetFocus();
}

// A result value as the host reads it: strings as wide strings.
Variant AsOleVariant(const Variant& v) {
  if (v.Type() == kq::varString) return Variant(v.AsWideString());
  return v;
}

} // namespace

void InitDLLRPCtrller() { DLLControllerClass = TDLLRPCtrller::StaticClass(); }

TDLLRPCtrller::TDLLRPCtrller() = default;

TDLLRPCtrller::~TDLLRPCtrller() {
  // Only for a controller deleted without Free: BeforeDestruction has
  // freed the form otherwise.
  if (FForm) FreeForm();
}

void TDLLRPCtrller::BeforeDestruction() {
  // The form's destroy handler, the result copy and 0x130 run while the
  // controller is still whole.
  if (FForm) FreeForm();
  TDLLBaseController::BeforeDestruction();
}

void TDLLRPCtrller::GetVersion(kq::WideString& Result) {
  if (FForm) Result = Variant(FForm->FVersionLabel).AsWideString();
}

WordBool TDLLRPCtrller::GetFormVisible() { return FForm && FForm->Visible() ? WordTrue : WordFalse; }

void TDLLRPCtrller::SetFormVisible(WordBool Value) {
  if (!FForm) return;
  FForm->SetVisible(Value != 0);
  if (Value != 0 && FForm) {
    if (FForm->WindowState() == kq::wsMinimized) FForm->SetWindowState(kq::wsNormal);
    BringToForeground(FForm);
  }
}

kq::HWND TDLLRPCtrller::GetFormHandle() { return FForm ? FForm->Handle() : 0; }

std::int32_t TDLLRPCtrller::StartForm(const kq::Variant& StartArray) {
  std::int32_t result = -1;
  if (!FForm) {
    if (!frmBaseGeneClass) throw kq::Exception("KQR DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible");
    FForm = frmBaseGeneClass.Create(nullptr);
    FForm->SetModuleFileName(ThisModuleFileName());
    FForm->FHostObj = FHostApp;
    DoFormCreated(this);
    // The host may have freed the form from inside its 0x100 callback.
    if (!FForm) return result;
  }
  HookFormEvents();
  if (FForm->Initialize(StartArray)) result = 0;
  return result;
}

void TDLLRPCtrller::HookFormEvents() {
  // Installed through the virtual table (the thunk calls the virtual
  // member), so a descendant's override is what runs. A second start finds
  // its own handler in place and keeps the saved one, so the chain never
  // reaches the controller twice.
  auto hook = [](kq::TNotifyEvent& slot, kq::TNotifyEvent& saved, const kq::TNotifyEvent& own) {
    if (slot == own) return;
    saved = slot;
    slot = own;
  };
  hook(FForm->OnShow, FOldOnShow, kq::TNotifyEvent::Of<&TDLLBaseController::DoFormShow>(this));
  hook(FForm->OnHide, FOldOnHide, kq::TNotifyEvent::Of<&TDLLBaseController::DoFormHide>(this));
  hook(FForm->OnDestroy, FOldOnDestroy, kq::TNotifyEvent::Of<&TDLLBaseController::DoFormDestroy>(this));
}

std::int32_t TDLLRPCtrller::ApplyParams(const kq::Variant& Params) {
  if (!FForm || !kq::VarIsArray(Params)) return -1;
  try {
    FForm->ApplyHostParams(kq::VarArrayOf({Variant(true), Params[1]}));
    return 0;
  } catch (...) {
    return -1;
  }
}

std::int32_t TDLLRPCtrller::PostHostData(std::int32_t Kind, std::uint32_t, const kq::Variant& Data) {
  if (!FForm || (Kind != 5 && Kind != 9)) return -1;
  try {
    FForm->ApplyHostParams(kq::VarArrayOf({Variant(false), Data}));
    return 0;
  } catch (...) {
    return -1;
  }
}

kq::Variant TDLLRPCtrller::ShowFormModal() {
  if (!FForm) return Variant(static_cast<int>(kq::mrCancel));
  return Variant(FForm->ShowModal());
}

void TDLLRPCtrller::FreeForm() {
  if (!FForm || FForm->HasState(kq::csDestroying)) return;
  TfrmBaseGene* form = FForm;
  form->Free();
  // The destroy handler has let go of the form already, unless someone
  // unhooked it.
  FForm = nullptr;
}

std::int32_t TDLLRPCtrller::GetFormInfo(kq::Variant& Info) {
  if (!FForm) return -1;
  Variant info = kq::VarArrayCreate({0, 3});
  info.PutElement({0}, Variant(FForm->FUserID));
  info.PutElement({1}, Variant(FForm->FCompanyID));
  info.PutElement({2}, Variant(FForm->FProgramCode));
  info.PutElement({3}, Variant(FForm->FProgramName));
  Info = info;
  return 0;
}

bool TDLLRPCtrller::FormFreed() { return FForm == nullptr; }

void TDLLRPCtrller::DoFormShow(kq::TObject* Sender) {
  FOldOnShow(Sender);
  TDLLBaseController::DoFormShow(Sender);
}

void TDLLRPCtrller::DoFormHide(kq::TObject* Sender) {
  FOldOnHide(Sender);
  TDLLBaseController::DoFormHide(Sender);
}

void TDLLRPCtrller::DoFormDestroy(kq::TObject* Sender) {
  // The form is gone afterwards whatever the handlers do.
  struct LetGo {
    TfrmBaseGene*& form;
    ~LetGo() { form = nullptr; }
  } letGo{FForm};
  if (FForm) {
    FResultCode = FForm->FResultCode;
    FResultValue = AsOleVariant(FForm->FResultValue);
    FOldOnDestroy(Sender);
    TDLLBaseController::DoFormDestroy(Sender);
  }
}

} // namespace kqr
