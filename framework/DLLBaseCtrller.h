#pragma once
// DLLBaseCtrller: the controller a plug-in hands to its host, and the one
// header the host and the plug-in share. The host reaches the public fields
// by offset and the operations by virtual slot, so the order of both is the
// contract: append nothing, reorder nothing (tests/framework freezes it).
// Nothing here depends on the generation a plug-in is built for.
//
// Slots (Itanium ABI, counted in pointers from the vptr): 0 and 1 the
// destructor of TObject, 2 ClassType, 3 AfterConstruction,
// 4 BeforeDestruction, then the 18 operations below from slot 5 on.
//
// The host frees a controller with Free() (platform/vcl/Classes.h).
#include <cstdint>

#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"

namespace kqr {

class TDLLBaseController;

// The host's callback: "procedure(Code: Integer; Controller:
// TDLLBaseController) of object", a {code, data} method pointer. Unset
// (no code) means no events are delivered.
KQ_EVENT_TYPE(TDLLEvent, std::int32_t, TDLLBaseController*)

// Event codes delivered through FOnEvent.
inline constexpr std::int32_t evFormCreated = 0x100;
inline constexpr std::int32_t evFormShow = 0x110;
inline constexpr std::int32_t evFormHide = 0x120;
inline constexpr std::int32_t evFormDestroy = 0x130;
inline constexpr std::int32_t evUserEvent = 0x140;

// 16-bit booleans of the contract: -1 true, 0 false.
using WordBool = std::int16_t;
inline constexpr WordBool WordTrue = -1;
inline constexpr WordBool WordFalse = 0;

class TDLLBaseController : public kq::TObject {
  KQ_CLASS(TDLLBaseController, kq::TObject)
public:
  TDLLBaseController();
  ~TDLLBaseController() override;

  // Public fields, in contract order.
  kq::Variant FHostApp;            // the host's application object
  std::int32_t FResultCode = 0;    // the form's result code at its destruction
  kq::Variant FResultValue;        // the form's result value (wide strings)
  TDLLEvent FOnEvent;              // the host's callback

  // 1..11: the concrete controller implements these.
  // The version label; Result stays as passed when there is no form.
  virtual void GetVersion(kq::WideString& Result) = 0;
  virtual WordBool GetFormVisible() = 0;
  virtual void SetFormVisible(WordBool Value) = 0;
  virtual kq::HWND GetFormHandle() = 0;
  // 0 started, -1 refused; an unset form class raises.
  virtual std::int32_t StartForm(const kq::Variant& StartArray) = 0;
  // The form gets [true, Params[1]]: 0, or -1 when nothing could be done.
  virtual std::int32_t ApplyParams(const kq::Variant& Params) = 0;
  // Kinds 5 and 9 hand the form [false, Data]; Reserved is not read.
  virtual std::int32_t PostHostData(std::int32_t Kind, std::uint32_t Reserved,
                                    const kq::Variant& Data) = 0;
  // The modal result as an integer variant; 2 without a form.
  virtual kq::Variant ShowFormModal() = 0;
  virtual void FreeForm() = 0;
  // Info := [user, company, program code, program name] (0..3) and 0;
  // -1 with Info untouched when there is no form.
  virtual std::int32_t GetFormInfo(kq::Variant& Info) = 0;
  virtual bool FormFreed() = 0;

  // 12..18: each of the first five fires its event through FireEvent.
  virtual void DoFormCreated(kq::TObject* Sender);
  virtual void DoFormShow(kq::TObject* Sender);
  virtual void DoFormHide(kq::TObject* Sender);
  virtual void DoFormDestroy(kq::TObject* Sender);
  virtual void DoUserEvent(kq::TObject* Sender);
  // Calls FOnEvent(Code, this) when it is set.
  virtual void FireEvent(std::int32_t Code);
  virtual void DoNothing();
};

// The class GetController instantiates; set by the controller unit's
// initialisation (InitDLLRPCtrller), empty until then.
extern kq::TClassOf<TDLLBaseController> DLLControllerClass;

// The plug-in's one export (DLLFunc.h): a new controller per call; raises
// kq::Exception when DLLControllerClass is unset.
using TGetControllerProc = TDLLBaseController* (*)();
inline constexpr const char* GetControllerExportName = "GetController";

} // namespace kqr
