/*
 * Keeps a label beside the control it belongs to and captions it from that control's database
 * field. The setters for position, gap, focus control and the two automatic modes end in
 * UpdateLabel, which refreshes the caption and then the place. The data binding is found by
 * property name at run time, so a control of any class with suitable DataSource and DataField
 * properties works.
 */
#include "controls/DBLabel.h"

#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/vcl/DB.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/TypInfo.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_ENUM_TYPE(TPos, "psTop", "psLeft", "psRight", "psBottom")

KQ_IMPLEMENT_CLASS(TDBLabel, [](TClassBuilder<TDBLabel>& c) {
  c.Property("AutoAlign", &TDBLabel::AutoAlign, &TDBLabel::SetAutoAlign);
  c.Property("AutoCaption", &TDBLabel::AutoCaption, &TDBLabel::SetAutoCaption);
  c.Property("Gap", &TDBLabel::Gap, &TDBLabel::SetGap);
  c.Property("Pos", &TDBLabel::Pos, &TDBLabel::SetPos);
  c.Property("FocusControl", &TDBLabel::FocusControl, &TDBLabel::SetFocusControl);
})

TDBLabel::TDBLabel(TComponent* AOwner) : TLabel(AOwner) { SetCaption(GB("挂靠标签")); }

TDBLabel::~TDBLabel() = default;

void TDBLabel::SetAutoAlign(bool v) {
  autoAlign_ = v;
  UpdateLabel();
}

void TDBLabel::SetAutoCaption(bool v) {
  autoCaption_ = v;
  UpdateLabel();
}

void TDBLabel::SetGap(std::uint8_t v) {
  if (gap_ == v) return;
  gap_ = v;
  UpdateLabel();
}

void TDBLabel::SetPos(TPos v) {
  if (pos_ == v) return;
  pos_ = v;
  UpdateLabel();
}

void TDBLabel::SetFocusControl(TWinControl* v) {
  // Without a parent there is no component list to search, so the control is accepted unchecked.
  if (v && Parent()) {
    // Only the components the parent owns are looked at.
    for (int i = 0; i < Parent()->ComponentCount(); ++i) {
      auto* other = dynamic_cast<TDBLabel*>(Parent()->Components(i));
      if (!other || other->FocusControl() != v) continue;
      if (other != this) MessageDlg(GB("不能同时有两个 DBLabel 指到同一个 Control."), mtError, TMsgDlgButtons{mbOK});
      // Leaves for both matches: another label's control is refused, and the label's own needs no
      // second assignment.
      return;
    }
  }
  TLabel::SetFocusControl(v);
  if (v) UpdateLabel();
}

void TDBLabel::AlignToControl() {
  TWinControl* fc = FocusControl();
  if (!fc || !autoAlign_) return;
  const int lw = Width(), lh = Height();
  int left = fc->Left(), top = 0;
  switch (pos_) {
    case psTop: top = fc->Top() - lh - gap_; break;
    case psBottom: top = fc->Top() + fc->Height() + gap_; break;
    case psLeft:
    case psRight:
      // Centres the label vertically with whole-number halves: a control at top 40 with height 21
      // and a label of height 13 give 40 + 10 - 6 = 44.
      top = fc->Height() == lh ? fc->Top() : fc->Top() + fc->Height() / 2 - lh / 2;
      // With gap 4 and a control at left 100, a label 60 wide goes to 36; one 120 wide would go to
      // -24 and is held at 0.
      left = std::max(pos_ == psLeft ? fc->Left() - lw - gap_ : fc->Left() + fc->Width() + gap_, 0);
      break;
  }
  SetBounds(left, std::max(top, 0), lw, lh);
}

void TDBLabel::UpdateCaptionFromField() {
  TWinControl* fc = FocusControl();
  if (!autoCaption_ || !fc) return;
  try {
    const TPropInfo* source = GetPropInfo(fc, "DataSource");
    const TPropInfo* field = GetPropInfo(fc, "DataField");
    // The kinds are checked before the values are read, so a control without a matching pair of
    // properties simply keeps the label's caption.
    if (!source || source->Kind() != tkClass || !field || field->Kind() != tkString) return;
    auto* ds = dynamic_cast<TDataSource*>(GetObjectProp(fc, source));
    if (!ds || !ds->DataSet()) return;
    if (TField* f = ds->DataSet()->FindField(GetStrProp(fc, field))) SetCaption(f->DisplayLabel());
  } catch (const Exception&) {
    // The caption stays as it was.
  }
}

void TDBLabel::UpdateLabel() {
  // The caption comes first because it can change the width of an auto-sized label, and placement
  // on the left subtracts that width.
  UpdateCaptionFromField();
  AlignToControl();
}

} // namespace kqr
