/*
 * Runs a modal two-column list and hands back the row the user stood on as a code and name pair.
 * The class block ties the grid, the buttons and the close handler to the form text, and Loaded
 * adds widths, headings and button pictures. PickPortalUser then fills the rows and shows the
 * form; closing it makes FormCloseQuery store the current row in FSelected, which is read while
 * the picker still exists.
 */
#include "framework/PortalUser.h"

#include "framework/BaseGene.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/FormLoader.h"

namespace kqr {

KQ_IMPLEMENT_CLASS(TfrmPortalUser, [](kq::TClassBuilder<TfrmPortalUser>& c) {
  c.Field("grUser", &TfrmPortalUser::grUser);
  c.Field("BitBtn1", &TfrmPortalUser::BitBtn1);
  c.Field("BitBtn2", &TfrmPortalUser::BitBtn2);
  c.Method<&TfrmPortalUser::FormCloseQuery>("FormCloseQuery");
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmPortalUser: TfrmPortalUser
  Caption = 'Portal 用户信息查询'
  ClientWidth = 359
  ClientHeight = 426
  OnCloseQuery = FormCloseQuery
  object grUser: TStringAlignGrid
    Left = 8
    Top = 8
    Width = 343
    Height = 372
    ColCount = 2
    DefaultRowHeight = 18
    FixedCols = 0
    RowCount = 2
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect]
    TabOrder = 0
  end
  object BitBtn1: TBitBtn
    Left = 104
    Top = 392
    Width = 75
    Height = 25
    Caption = '确定'
    Default = True
    ModalResult = mrOk
    TabOrder = 1
    NumGlyphs = 1
  end
  object BitBtn2: TBitBtn
    Left = 190
    Top = 392
    Width = 75
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = mrCancel
    TabOrder = 2
    NumGlyphs = 1
  end
end
)"));
})

TfrmPortalUser::TfrmPortalUser(kq::TComponent* AOwner) : TfrmKQDialog(AOwner) {}

TfrmPortalUser::~TfrmPortalUser() = default;

void TfrmPortalUser::Loaded() {
  TfrmKQDialog::Loaded();
  // What the form file carries beyond plain properties, once its own
  // description is read.
  if (!grUser) return;
  grUser->SetColWidths(0, 154);
  grUser->SetColWidths(1, 143);
  grUser->SetCells(0, 0, kq::GB("用户编号"));
  grUser->SetCells(1, 0, kq::GB("用户名称"));
  for (kq::TBitBtn* b : {BitBtn1, BitBtn2})
    if (b->Glyph()->Empty()) b->SetGlyph(ButtonPicture(b == BitBtn1, 1).get());
}

// The bool is left untouched, so this handler does not hold the form open. Cancel stores a row as
// well, which is why the caller has to look at the modal result before using FSelected.
void TfrmPortalUser::FormCloseQuery(kq::TObject*, bool&) {
  const int row = grUser->Row();
  FSelected = kq::VarArrayOf({Variant(grUser->Cells(0, row)), Variant(grUser->Cells(1, row))});
}

bool PickPortalUser(kq::TComponent* Owner, const Variant& Users, Variant& Selected) {
  // Cleared before any exit, so a False return cannot leave an earlier choice behind. Users and
  // Selected must be different variables, or this line would wipe the list.
  Selected = Variant(AnsiString());
  const int high = kq::VarIsArray(Users) ? kq::VarArrayHighBound(Users, 1) : -1;
  // With no user the current row would be the header.
  if (high < 0) return false;
  kq::TOwned<TfrmPortalUser> picker(kq::Create<TfrmPortalUser>(Owner));
  // One row for the header plus high + 1 users: three users have high = 2 and need 4 rows, with
  // user 0 in row 1.
  picker->grUser->SetRowCount(high + 2);
  for (int i = 0; i <= high; ++i) {
    const Variant user = Users.GetElement({i});
    picker->grUser->SetCells(0, i + 1, kq::VarToStr(user.GetElement({0})));
    picker->grUser->SetCells(1, i + 1, kq::VarToStr(user.GetElement({1})));
  }
  if (picker->ShowModal() != kq::mrOk) return false;
  Selected = picker->FSelected;
  return true;
}

} // namespace kqr
