// The host contract of framework/DLLBaseCtrller.h against a frozen copy of
// it. Built without a generation (no KQ_GEN): the header must not need one.
//
// How the layout is checked, for the Itanium C++ ABI that GCC and Clang use
// on Linux:
// - fields: offsetof of each public field against a frozen struct that
//   spells out the expected memory (a vptr, then the four fields);
// - signatures: a frozen struct of pointers-to-member of the exact types,
//   initialised from the header's members (a drift does not compile);
// - slot order: a pointer to a virtual member function is {ptr, adj} with
//   ptr = 1 + the function's byte offset in the virtual table, so each
//   operation's slot is read off its pointer-to-member and compared with the
//   frozen slot number. controller_mirror_test.cpp then calls a real
//   controller through a hand-written mirror of the table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "VirtualSlot.h"
#include "framework/DLLBaseCtrller.h"

#ifdef KQ_GEN
#error "the contract test is built without a generation"
#endif

namespace {

using kqr::TDLLBaseController;

// The memory a host expects behind a controller pointer.
struct FrozenController {
  void* vptr;
  kq::Variant FHostApp;
  std::int32_t FResultCode;
  kq::Variant FResultValue;
  void* FOnEventCode;
  void* FOnEventData;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TDLLBaseController, FHostApp) == offsetof(FrozenController, FHostApp));
static_assert(offsetof(TDLLBaseController, FResultCode) == offsetof(FrozenController, FResultCode));
static_assert(offsetof(TDLLBaseController, FResultValue) == offsetof(FrozenController, FResultValue));
static_assert(offsetof(TDLLBaseController, FOnEvent) == offsetof(FrozenController, FOnEventCode));
static_assert(offsetof(TDLLBaseController, FOnEvent) + offsetof(kqr::TDLLEvent, Method) +
                  offsetof(kq::TMethod, Data) ==
              offsetof(FrozenController, FOnEventData));
#pragma GCC diagnostic pop
static_assert(offsetof(FrozenController, FHostApp) == sizeof(void*), "the fields follow the vptr");
static_assert(sizeof(TDLLBaseController) == sizeof(FrozenController));
static_assert(sizeof(kqr::TDLLEvent) == 2 * sizeof(void*));
static_assert(offsetof(kq::TMethod, Code) == 0);
static_assert(std::is_same_v<decltype(TDLLBaseController::FHostApp), kq::Variant>);
static_assert(std::is_same_v<decltype(TDLLBaseController::FResultCode), std::int32_t>);
static_assert(std::is_same_v<decltype(TDLLBaseController::FResultValue), kq::Variant>);
static_assert(std::is_same_v<kqr::TDLLEvent::Signature, void(std::int32_t, TDLLBaseController*)>);
static_assert(std::is_same_v<kqr::WordBool, std::int16_t>);
static_assert(sizeof(bool) == 1, "FormFreed answers an 8-bit boolean");
static_assert(std::is_same_v<kqr::TGetControllerProc, TDLLBaseController* (*)()>);

// The operations with their exact types, in slot order.
struct FrozenOperations {
  using C = TDLLBaseController;
  void (C::*GetVersion)(kq::WideString&) = &C::GetVersion;
  std::int16_t (C::*GetFormVisible)() = &C::GetFormVisible;
  void (C::*SetFormVisible)(std::int16_t) = &C::SetFormVisible;
  kq::HWND (C::*GetFormHandle)() = &C::GetFormHandle;
  std::int32_t (C::*StartForm)(const kq::Variant&) = &C::StartForm;
  std::int32_t (C::*ApplyParams)(const kq::Variant&) = &C::ApplyParams;
  std::int32_t (C::*PostHostData)(std::int32_t, std::uint32_t, const kq::Variant&) = &C::PostHostData;
  kq::Variant (C::*ShowFormModal)() = &C::ShowFormModal;
  void (C::*FreeForm)() = &C::FreeForm;
  std::int32_t (C::*GetFormInfo)(kq::Variant&) = &C::GetFormInfo;
  bool (C::*FormFreed)() = &C::FormFreed;
  void (C::*DoFormCreated)(kq::TObject*) = &C::DoFormCreated;
  void (C::*DoFormShow)(kq::TObject*) = &C::DoFormShow;
  void (C::*DoFormHide)(kq::TObject*) = &C::DoFormHide;
  void (C::*DoFormDestroy)(kq::TObject*) = &C::DoFormDestroy;
  void (C::*DoUserEvent)(kq::TObject*) = &C::DoUserEvent;
  void (C::*FireEvent)(std::int32_t) = &C::FireEvent;
  void (C::*DoNothing)() = &C::DoNothing;
};
static_assert(std::is_same_v<kq::HWND, std::intptr_t>);

static_assert(kqr::evFormCreated == 0x100 && kqr::evFormShow == 0x110 && kqr::evFormHide == 0x120 &&
              kqr::evFormDestroy == 0x130 && kqr::evUserEvent == 0x140);
static_assert(kqr::WordTrue == -1 && kqr::WordFalse == 0);

using kqtest::SlotOf;

struct Slot {
  const char* name;
  std::ptrdiff_t expected;
  std::ptrdiff_t actual;
};

TEST(ControllerContractTest, OperationsKeepTheirVirtualSlots) {
  const FrozenOperations op;
  // Slots 0 and 1 are TObject's destructor; 2 to 4 its other virtuals.
  const std::vector<Slot> slots = {
      {"ClassType", 2, SlotOf(&kq::TObject::ClassType)},
      {"AfterConstruction", 3, SlotOf(&kq::TObject::AfterConstruction)},
      {"BeforeDestruction", 4, SlotOf(&kq::TObject::BeforeDestruction)},
      {"GetVersion", 5, SlotOf(op.GetVersion)},
      {"GetFormVisible", 6, SlotOf(op.GetFormVisible)},
      {"SetFormVisible", 7, SlotOf(op.SetFormVisible)},
      {"GetFormHandle", 8, SlotOf(op.GetFormHandle)},
      {"StartForm", 9, SlotOf(op.StartForm)},
      {"ApplyParams", 10, SlotOf(op.ApplyParams)},
      {"PostHostData", 11, SlotOf(op.PostHostData)},
      {"ShowFormModal", 12, SlotOf(op.ShowFormModal)},
      {"FreeForm", 13, SlotOf(op.FreeForm)},
      {"GetFormInfo", 14, SlotOf(op.GetFormInfo)},
      {"FormFreed", 15, SlotOf(op.FormFreed)},
      {"DoFormCreated", 16, SlotOf(op.DoFormCreated)},
      {"DoFormShow", 17, SlotOf(op.DoFormShow)},
      {"DoFormHide", 18, SlotOf(op.DoFormHide)},
      {"DoFormDestroy", 19, SlotOf(op.DoFormDestroy)},
      {"DoUserEvent", 20, SlotOf(op.DoUserEvent)},
      {"FireEvent", 21, SlotOf(op.FireEvent)},
      {"DoNothing", 22, SlotOf(op.DoNothing)},
  };
  for (const Slot& s : slots) EXPECT_EQ(s.actual, s.expected) << s.name;
}

} // namespace
