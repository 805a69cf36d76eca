#pragma once
// Published settings of the platform's controls that the component model
// keeps nowhere else and the radio controls publish: the reading order
// (BiDiMode), the anchors and the size constraints. The controls store
// them; only the reading order changes anything (the side a radio
// button's text stands on and the order of a radio group's columns).
#include "platform/vcl/Classes.h"

namespace kqr {

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
KQ_DECLARE_ENUM_TYPE(, TBiDiMode)

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = kq::TSet<TAnchorKind>;
KQ_DECLARE_ENUM_TYPE(, TAnchorKind)
KQ_DECLARE_SET_TYPE(, TAnchors)

class TSizeConstraints : public kq::TPersistent {
  KQ_CLASS(TSizeConstraints, kq::TPersistent)
public:
  TSizeConstraints();
  ~TSizeConstraints() override;
  int MaxHeight() const { return maxHeight_; }
  void SetMaxHeight(int v) { maxHeight_ = v; }
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int v) { maxWidth_ = v; }
  int MinHeight() const { return minHeight_; }
  void SetMinHeight(int v) { minHeight_ = v; }
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int v) { minWidth_ = v; }
  void Assign(kq::TPersistent* Source) override;

private:
  int maxHeight_ = 0;
  int maxWidth_ = 0;
  int minHeight_ = 0;
  int minWidth_ = 0;
};

// The settings as a part of a control class.
class TControlExtras {
public:
  TControlExtras();
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode v) {
    biDiMode_ = v;
    parentBiDiMode_ = false;
  }
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool v) { parentBiDiMode_ = v; }
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v) { anchors_ = v; }
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  void SetConstraints(TSizeConstraints* v) { constraints_->Assign(v); }
  // Right-to-left alignment and reading, as the platform derives them.
  bool UseRightToLeftAlignment() const { return biDiMode_ == bdRightToLeft; }
  bool UseRightToLeftReading() const { return biDiMode_ != bdLeftToRight; }

private:
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  TAnchors anchors_{akLeft, akTop};
  kq::TOwned<TSizeConstraints> constraints_;
};

} // namespace kqr
