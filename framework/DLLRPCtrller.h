#pragma once
// DLLRPCtrller: the controller of a report-options form. It creates the
// form from frmBaseGeneClass, hooks the form's show, hide and destroy events
// and reports them to the host; when the form is destroyed it keeps the
// form's result code and value in its own public fields.
#include "framework/BaseGene.h"
#include "framework/DLLBaseCtrller.h"

namespace kqr {

class TDLLRPCtrller : public TDLLBaseController {
  KQ_CLASS(TDLLRPCtrller, TDLLBaseController)
public:
  TDLLRPCtrller();
  ~TDLLRPCtrller() override;
  // Frees a form still held, while the whole controller is intact.
  void BeforeDestruction() override;

  void GetVersion(kq::WideString& Result) override;
  WordBool GetFormVisible() override;
  void SetFormVisible(WordBool Value) override;
  kq::HWND GetFormHandle() override;
  std::int32_t StartForm(const kq::Variant& StartArray) override;
  std::int32_t ApplyParams(const kq::Variant& Params) override;
  std::int32_t PostHostData(std::int32_t Kind, std::uint32_t Reserved, const kq::Variant& Data) override;
  kq::Variant ShowFormModal() override;
  void FreeForm() override;
  std::int32_t GetFormInfo(kq::Variant& Info) override;
  bool FormFreed() override;

  void DoFormShow(kq::TObject* Sender) override;
  void DoFormHide(kq::TObject* Sender) override;
  void DoFormDestroy(kq::TObject* Sender) override;

  TfrmBaseGene* FForm = nullptr;     // null until started and once destroyed
  kq::TNotifyEvent FOldOnShow;       // the form's own handlers, chained
  kq::TNotifyEvent FOldOnHide;
  kq::TNotifyEvent FOldOnDestroy;

private:
  void HookFormEvents();
};

// The class of the form StartForm creates; the library main block sets it.
extern kq::TClassOf<TfrmBaseGene> frmBaseGeneClass;

// The unit's initialisation: DLLControllerClass := TDLLRPCtrller. Its
// finalisation resets nothing.
void InitDLLRPCtrller();

} // namespace kqr
