#pragma once
// TKqEdit: an edit that owns its caption label and keeps it beside
// itself. Current generation only.
#include "controls/KqrEdit.h"

namespace kqr {

class TKqEdit : public kq::TEdit {
  KQ_CLASS(TKqEdit, kq::TEdit)
public:
  explicit TKqEdit(kq::TComponent* AOwner);
  ~TKqEdit() override;

  kq::TLabel* EditLabel() const { return link_.Label(); }
  int LabelSpacing() const { return link_.Spacing(); }
  void SetLabelSpacing(int v) { link_.SetSpacing(this, v); }
  TLabelPosition LabelPosition() const { return link_.Position(); }
  void SetLabelPosition(TLabelPosition v) { link_.SetPosition(this, v); }
  // The label's caption (not the edit's text).
  kq::AnsiString Caption() const { return link_.Caption(); }
  void SetCaption(const kq::AnsiString& v) { link_.SetCaption(this, v); }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(kq::TWinControl* AParent) override;
  void Notification(kq::TComponent* AComponent, kq::TOperation Operation) override;
  void WndProc(kq::TMessage& Message) override;

private:
  TEditLabelLink link_;
};

} // namespace kqr
