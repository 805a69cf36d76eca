#pragma once
// TExtPageControl: the page control of the options forms. It draws its
// own tabs: the active one in the active caption's colours and bold, the
// others in the inactive caption's colours, unless OnDrawTab draws them.
#include "platform/vcl/ComCtrls.h"

namespace kqr {

class TExtPageControl : public kq::TPageControl {
  KQ_CLASS(TExtPageControl, kq::TPageControl)
public:
  explicit TExtPageControl(kq::TComponent* AOwner);
  ~TExtPageControl() override;

protected:
  // The platform asks for every tab to be drawn.
  void CreateParams(kq::TCreateParams& Params) override;
  // OnDrawTab when assigned, else the built-in drawing.
  void DrawTab(int TabIndex, const kq::TRect& Rect, bool Active) override;

private:
  void DrawTabBuiltIn(int TabIndex, const kq::TRect& Rect, bool Active);
};

} // namespace kqr
