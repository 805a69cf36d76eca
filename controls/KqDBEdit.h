#pragma once
// TKqDBEdit: the data-aware edit with its own caption label. Current
// generation only.
#include "controls/KqrEdit.h"
#include "platform/vcl/DBCtrls.h"

namespace kqr {

class TKqDBEdit : public kq::TDBEdit {
  KQ_CLASS(TKqDBEdit, kq::TDBEdit)
public:
  explicit TKqDBEdit(kq::TComponent* AOwner);
  ~TKqDBEdit() override;

  kq::TLabel* EditLabel() const { return link_.Label(); }
  int LabelSpacing() const { return link_.Spacing(); }
  void SetLabelSpacing(int v) { link_.SetSpacing(this, v); }
  TLabelPosition LabelPosition() const { return link_.Position(); }
  void SetLabelPosition(TLabelPosition v) { link_.SetPosition(this, v); }
  // The label's caption (not the edit's text).
  kq::AnsiString Caption() const { return link_.Caption(); }
  void SetCaption(const kq::AnsiString& v) { link_.SetCaption(this, v); }
  // In a form designer the caption then takes the field's display label.
  void SetDataField(const kq::AnsiString& v) override;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(kq::TWinControl* AParent) override;
  void Notification(kq::TComponent* AComponent, kq::TOperation Operation) override;
  void WndProc(kq::TMessage& Message) override;

protected:
  // The parts beside the edit after every move and resize.
  virtual void PlaceParts() { link_.Place(this); }
  virtual void PartsFollowParent() { link_.FollowParent(this); }
  virtual void PartsFollowEnabled() { link_.FollowEnabled(this); }
  virtual void PartsFollowVisible() { link_.FollowVisible(this); }

private:
  TEditLabelLink link_;
};

} // namespace kqr
