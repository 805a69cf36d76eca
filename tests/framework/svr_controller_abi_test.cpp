// The server library's contract of framework/DLLSvrCtrller.h against a
// frozen copy. Built without a generation: the header must not need one.
// The slot of each operation is read off its pointer-to-member (Itanium:
// ptr = 1 + byte offset in the virtual table), as controller_abi_test.cpp
// does for the host contract.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "VirtualSlot.h"
#include "framework/DLLSvrCtrller.h"

#ifdef KQ_GEN
#error "the contract test is built without a generation"
#endif

namespace {

using kqr::TDLLSvrController;

struct FrozenOperations {
  using C = TDLLSvrController;
  void (C::*Reserved0)() = &C::Reserved0;
  void (C::*Reserved1)() = &C::Reserved1;
  kq::WideString (C::*GetResultText)() = &C::GetResultText;
  void (C::*RunJob)(const kq::Variant&) = &C::RunJob;
};

static_assert(std::is_same_v<kqr::TGetSvrControllerProc, TDLLSvrController* (*)()>);
static_assert(std::is_same_v<decltype(&::GetSvrController), TDLLSvrController* (*)()>);
static_assert(std::has_virtual_destructor_v<TDLLSvrController>);
static_assert(std::is_abstract_v<TDLLSvrController>);
// Nothing but the vptr: a library's fields follow it.
static_assert(sizeof(TDLLSvrController) == sizeof(void*));

using kqtest::SlotOf;

// A controller that records its destruction, to find the destructor's
// slots in the table a derived class gets.
struct Probe final : TDLLSvrController {
  explicit Probe(int* deleted) : deleted_(deleted) {}
  ~Probe() override { ++*deleted_; }
  kq::WideString GetResultText() override { return u"probe"; }
  void RunJob(const kq::Variant&) override {}
  int* deleted_;
};

TEST(SvrControllerContractTest, OperationsKeepTheirVirtualSlots) {
  const FrozenOperations op;
  EXPECT_EQ(SlotOf(op.Reserved0), 0);
  EXPECT_EQ(SlotOf(op.Reserved1), 1);
  EXPECT_EQ(SlotOf(op.GetResultText), 2);
  EXPECT_EQ(SlotOf(op.RunJob), 3);
}

TEST(SvrControllerContractTest, TheDeletingDestructorIsSlotFive) {
  // Slot 4 destroys, slot 5 destroys and frees: call 5 through the table.
  int deleted = 0;
  TDLLSvrController* c = new Probe(&deleted);
  using Deleting = void (*)(TDLLSvrController*);
  void** table = *reinterpret_cast<void***>(c);
  reinterpret_cast<Deleting>(table[5])(c);
  EXPECT_EQ(deleted, 1);
}

} // namespace
