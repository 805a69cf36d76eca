#pragma once
// What the labelled edits share: the side their caption label stands on
// and the link to the label they own (unit KqrEdit: TKqEdit, TKqDBEdit,
// TKqBtnDBEdit). Current generation only.
#include "platform/vcl/StdCtrls.h"

namespace kqr {

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
KQ_DECLARE_ENUM_TYPE(, TLabelPosition)

// The caption label of an edit: a TLabel the edit owns ("EditLabel"),
// whose focus control is the edit, kept beside it.
class TEditLabelLink {
public:
  // Makes the label.
  void Create(kq::TWinControl* Edit);
  kq::TLabel* Label() const { return label_; }
  int Spacing() const { return spacing_; }
  // A negative spacing is ignored.
  void SetSpacing(kq::TWinControl* Edit, int v);
  TLabelPosition Position() const { return position_; }
  // Nothing at all without a label.
  void SetPosition(kq::TWinControl* Edit, TLabelPosition v);
  kq::AnsiString Caption() const;
  void SetCaption(kq::TWinControl* Edit, const kq::AnsiString& v);
  // The label keeps its size and goes to the side; positions are not
  // clamped.
  void Place(const kq::TWinControl* Edit);
  // The label follows the edit's parent, enabling and visibility.
  void FollowParent(const kq::TWinControl* Edit);
  void FollowEnabled(const kq::TWinControl* Edit);
  void FollowVisible(const kq::TWinControl* Edit);
  // The label went away.
  void Forget(const kq::TComponent* Component);

private:
  kq::TLabel* label_ = nullptr;
  int spacing_ = 4;
  TLabelPosition position_ = lpLeft;
};

} // namespace kqr
