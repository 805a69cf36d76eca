// The notify settings of the generation-options form: the notify tick and
// the button that opens the notify dialog with the portal settings.
#include "framework/BaseOpt.h"
#include "framework/KqNotify.h"

namespace kqr {

namespace {

// A setting of KQRINTMA through the host's counter; Value keeps what it
// held when the answer has no row.
void ReadPortalSetting(TfrmBaseOpt& Form, const char* Statement, AnsiString& Value) {
  Variant params = kq::VarArrayOf({Variant(AnsiString(Statement)), Variant("MA003")});
  Variant answer;
  Form.GetCounterValue("SimpleSQL", params, answer);
  if (!kq::VarIsArray(answer) || kq::VarArrayHighBound(answer, 1) < kq::VarArrayLowBound(answer, 1)) return;
  const Variant row = answer.GetElement({kq::VarArrayLowBound(answer, 1)});
  if (!kq::VarIsArray(row) || kq::VarArrayHighBound(row, 1) < kq::VarArrayLowBound(row, 1)) return;
  Value = kq::VarToStr(row.GetElement({kq::VarArrayLowBound(row, 1)}));
}

} // namespace

void TfrmBaseOpt::chkNotifyClick(kq::TObject*) {
  btnNotify->SetEnabled(chkNotify->Checked());
  if (chkNotify->Checked() && FNotifyXml.empty()) FNotifyXml = DefaultNotifyXml(FUserID);
}

void TfrmBaseOpt::btnNotifyClick(kq::TObject*) {
  ReadPortalSetting(*this, "SELECT MA003 FROM KQRINTMA WHERE MA001='StartupPortal' ", FStartupPortal);
  ReadPortalSetting(*this, "SELECT MA003 FROM KQRINTMA WHERE MA001='Portal WS' ", FPortalWS);
  AnsiString edited;
  ShowNotifyDialog(this, FNotifyXml, FStartupPortal, edited, FPortalWS);
  FNotifyXml = edited;
}

} // namespace kqr
