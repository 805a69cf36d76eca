#pragma once
// PortalUser: TfrmPortalUser, the list of the portal's users from which the
// notify-user dialog picks one. Only the current generation has it.
#include "framework/KQDialog.h"
#include "platform/base/Variant.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/Buttons.h"

namespace kqr {

#if KQ_GEN >= 9

using kq::Variant;

class TfrmPortalUser : public TfrmKQDialog {
  KQ_CLASS(TfrmPortalUser, TfrmKQDialog)
public:
  explicit TfrmPortalUser(kq::TComponent* AOwner);
  ~TfrmPortalUser() override;
  void Loaded() override;

  // Every close, OK or not: [code, name] of the grid's current row.
  void FormCloseQuery(kq::TObject* Sender, bool& CanClose);

  kq::TStringAlignGrid* grUser = nullptr;
  kq::TBitBtn* BitBtn1 = nullptr;
  kq::TBitBtn* BitBtn2 = nullptr;

  Variant FSelected;
};

// Shows Users ([code, name] pairs, bounds 0 to n) for a choice. True when
// the list was closed with OK, Selected then the chosen [code, name]
// (bounds 0 to 1); otherwise False and Selected an empty text. An empty
// list offers nothing to choose: False without showing the picker.
bool PickPortalUser(kq::TComponent* Owner, const Variant& Users, Variant& Selected);

#endif

} // namespace kqr
