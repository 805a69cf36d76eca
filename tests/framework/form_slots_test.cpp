// The options form's virtual operations: one table, in its fixed order,
// right after the base form's two; the older generation has no
// HookDataSetFields, so everything after it comes one place earlier.
// Slots are read off the Itanium pointers-to-member ({1 + byte offset, adj}).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/BaseGene.h"
#include "framework/BaseOpt.h"

namespace kqtest {
namespace {

template <class M>
long Slot(M member) {
  struct Rep {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } rep{};
  static_assert(sizeof(M) == sizeof(Rep));
  std::memcpy(&rep, &member, sizeof rep);
  EXPECT_EQ(rep.ptr % sizeof(void*), 1u) << "not a virtual function";
  return static_cast<long>((rep.ptr - 1) / sizeof(void*));
}

using kqr::TfrmBaseGene;
using kqr::TfrmBaseOpt;
using kqr::TKQForm;

TEST(FormSlotsTest, TheVirtualOperationsFollowEachOtherInTheirOrder) {
  const long base = Slot(&TKQForm::TranslateComponent);
  EXPECT_EQ(Slot(&TKQForm::TranslateComponentNoBase), base + 1);
  const std::vector<long> slots = {
      Slot(&TfrmBaseGene::ArrangeSystemPage),
      Slot(&TfrmBaseGene::BuildJobParams),
      Slot(&TfrmBaseGene::InitProgramInfo),
      Slot(&TfrmBaseGene::InsertPhrase),
      Slot(&TfrmBaseGene::SetRequiredFields),
      Slot(&TfrmBaseGene::RunServerJob),
#if KQ_GEN >= 9
      Slot(&TfrmBaseGene::HookDataSetFields),
#endif
      Slot(&TfrmBaseGene::InitEnvironment),
      Slot(&TfrmBaseGene::Initialize),
      Slot(&TfrmBaseGene::ExtraHook),
      Slot(&TfrmBaseGene::GetOptionValues),
      Slot(&TfrmBaseGene::ApplyHostValues),
      Slot(&TfrmBaseGene::ResetPrintMode),
      Slot(&TfrmBaseGene::GetEnvValues),
      Slot(&TfrmBaseGene::GetOptionTexts),
      Slot(&TfrmBaseGene::AfterProgramEnv),
      Slot(&TfrmBaseGene::F2GetData),
      Slot(&TfrmBaseGene::SetServerName),
      Slot(&TfrmBaseGene::SaveCondition),
      Slot(&TfrmBaseGene::LoadCondition),
      Slot(&TfrmBaseGene::LoadConditionList),
      Slot(&TfrmBaseGene::AfterLoadCondition),
      Slot(&TfrmBaseGene::RunDirect),
      Slot(&TfrmBaseGene::BeforeLoadValue),
      Slot(&TfrmBaseGene::AfterLoadValue),
  };
  ASSERT_EQ(slots.size(), kqr::kIsCurrentGeneration ? 25u : 24u);
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], base + 2 + static_cast<long>(i)) << i;
  EXPECT_EQ(Slot(&TfrmBaseGene::InitEnvironment) - Slot(&TfrmBaseGene::ArrangeSystemPage),
            kqr::kIsCurrentGeneration ? 7 : 6);
}

// The generation-options level's own operations come after the whole of
// TfrmBaseGene's table (and its dynamic three), in their order; its
// overrides keep their places.
TEST(FormSlotsTest, TheGenerationLevelContinuesTheTable) {
  const std::vector<long> slots = {
      Slot(&TfrmBaseOpt::LoadPower),
      Slot(&TfrmBaseOpt::InitPeriodTab),
      Slot(&TfrmBaseOpt::BuildCyclePattern),
      Slot(&TfrmBaseOpt::StoreVariableField),
      Slot(&TfrmBaseOpt::CollectSchemeControls),
  };
  const long first = Slot(&TfrmBaseGene::CreateF2Window) + 1;
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], first + static_cast<long>(i)) << i;
  // One place earlier in the older generation, which lacks HookDataSetFields.
  EXPECT_EQ(Slot(&TfrmBaseOpt::LoadPower) - Slot(&TfrmBaseGene::ArrangeSystemPage),
            kqr::kIsCurrentGeneration ? 28 : 27);
  EXPECT_EQ(Slot(&TfrmBaseOpt::ArrangeSystemPage), Slot(&TfrmBaseGene::ArrangeSystemPage));
  EXPECT_EQ(Slot(&TfrmBaseOpt::SetRequiredFields), Slot(&TfrmBaseGene::SetRequiredFields));
  EXPECT_EQ(Slot(&TfrmBaseOpt::Initialize), Slot(&TfrmBaseGene::Initialize));
  EXPECT_EQ(Slot(&TfrmBaseOpt::GetEnvValues), Slot(&TfrmBaseGene::GetEnvValues));
  EXPECT_EQ(Slot(&TfrmBaseOpt::SetServerName), Slot(&TfrmBaseGene::SetServerName));
  EXPECT_EQ(Slot(&TfrmBaseOpt::DoF2Key), Slot(&TfrmBaseGene::DoF2Key));
}

} // namespace
} // namespace kqtest
