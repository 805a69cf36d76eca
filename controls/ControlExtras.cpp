/*
 * Publishes the reading-order, anchor and size-limit types to the property system and implements
 * copying between size-limit objects. Each TControlExtras creates its own TSizeConstraints and
 * keeps it, so assigning constraints copies numbers into that object and the caller's object stays
 * independent.
 */
#include "controls/ControlExtras.h"

namespace kqr {

KQ_IMPLEMENT_ENUM_TYPE(TBiDiMode, "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                       "bdRightToLeftReadingOnly")
KQ_IMPLEMENT_ENUM_TYPE(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
KQ_IMPLEMENT_SET_TYPE(TAnchors)

KQ_IMPLEMENT_CLASS(TSizeConstraints, [](kq::TClassBuilder<TSizeConstraints>& c) {
  c.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight);
  c.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth);
  c.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight);
  c.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth);
})

TSizeConstraints::TSizeConstraints() = default;
TSizeConstraints::~TSizeConstraints() = default;

// Copies the four limits as they are, with no check of a minimum against its maximum. A null
// source or one of another class fails the cast and is left to the base class.
void TSizeConstraints::Assign(kq::TPersistent* Source) {
  if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
    maxHeight_ = s->maxHeight_;
    maxWidth_ = s->maxWidth_;
    minHeight_ = s->minHeight_;
    minWidth_ = s->minWidth_;
    return;
  }
  kq::TPersistent::Assign(Source);
}

TControlExtras::TControlExtras() : constraints_(new TSizeConstraints()) {}

} // namespace kqr
