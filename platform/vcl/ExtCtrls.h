#pragma once
// Panels, bevels and splitters.
#include "platform/base/Api.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

namespace kq {

class KQ_API TCustomPanel : public TCustomControl {
  KQ_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(TComponent* AOwner);
  ~TCustomPanel() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut v);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut v);
  // The width of each bevel that is on (at least 1).
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);

  // Aligned children stay inside the border and the bevels.
  void AdjustClientRect(TRect& Rect) const override;

protected:
  void Paint() override;

private:
  void Changed();
  TAlignment alignment_ = taCenter;
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
};

class KQ_API TPanel : public TCustomPanel {
  KQ_CLASS(TPanel, TCustomPanel)
public:
  using TCustomPanel::TCustomPanel;
  ~TPanel() override;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
KQ_DECLARE_ENUM_TYPE(KQ_API, TBevelShape)
enum TBevelStyle { bsLowered, bsRaised };
KQ_DECLARE_ENUM_TYPE(KQ_API, TBevelStyle)

class KQ_API TBevel : public TGraphicControl {
  KQ_CLASS(TBevel, TGraphicControl)
public:
  explicit TBevel(TComponent* AOwner);
  ~TBevel() override;
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape v);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle v);

protected:
  void Paint() override;

private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// Dragging the splitter resizes the control aligned on its side right
// before it; OnMoved follows the drag.
class KQ_API TSplitter : public TGraphicControl {
  KQ_CLASS(TSplitter, TGraphicControl)
public:
  explicit TSplitter(TComponent* AOwner);
  ~TSplitter() override;
  int MinSize() const { return minSize_; }
  void SetMinSize(int v) { minSize_ = v < 1 ? 1 : v; }
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool v);
  // The control the splitter resizes (nullptr when none touches it).
  TControl* ResizedControl() const;
  // The cursor follows the direction the splitter moves in.
  void Loaded() override;

  TNotifyEvent OnMoved;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  int minSize_ = 30;
  bool beveled_ = false;
  TControl* dragged_ = nullptr;
  TPoint downAt_;
  int startSize_ = 0;
};

} // namespace kq
