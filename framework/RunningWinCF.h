#pragma once
// RunningWinCF: TfrmRunningWinC, the small wait window a report form shows
// while a designed or web report opens.
#include "framework/KQForm.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr {

class TfrmRunningWinC : public TKQForm {
  KQ_CLASS(TfrmRunningWinC, TKQForm)
public:
  explicit TfrmRunningWinC(kq::TComponent* AOwner);
  ~TfrmRunningWinC() override;

  // Starts or stops the find-file animation.
  void SetAnimating(bool On);

  kq::TLabel* Label1 = nullptr;
  kq::TAnimate* Animate1 = nullptr;
};

} // namespace kqr
