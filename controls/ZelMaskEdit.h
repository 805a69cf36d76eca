#pragma once
// TZelMaskEdit: the range edits of the selection panel, a masked edit
// whose OnChange can be held back while the panel rewrites its text.
#include "platform/vcl/Mask.h"

namespace kqr {

class TZelMaskEdit : public kq::TMaskEdit {
  KQ_CLASS(TZelMaskEdit, kq::TMaskEdit)
public:
  explicit TZelMaskEdit(kq::TComponent* AOwner);
  ~TZelMaskEdit() override;

  // While set, a change of the text fires no OnChange.
  bool Suppress() const { return suppress_; }
  void SetSuppress(bool v) { suppress_ = v; }

protected:
  void Change() override;

private:
  bool suppress_ = false;
};

} // namespace kqr
