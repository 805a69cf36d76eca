#pragma once
// KqNotify: the notify list and TfrmNotify, the dialog in which the user
// edits it. The notify list tells whom a finished job tells: "N" for
// nobody, else a GB2312-declared XML text, a root "Root" with one empty
// element R1, R2, ... per recipient carrying ID, Name, Mob, Mail, Type
// ("1" system user, "5" portal user) and Msg (three Y/N flags: message,
// SMS, mail). Recipients come from the system's users (the host's lookup
// of table KQRMA) or, with the portal switched on, from the portal's web
// service. Only the current generation has it.
#include "framework/KQForm.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr {

#if KQ_GEN >= 9

// The prolog every notify list begins with.
inline constexpr const char* kNotifyProlog = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// The type lines of the recipient kinds.
inline constexpr const char* kSystemUserType = "1.系统用户";
inline constexpr const char* kPortalUserType = "5.Portal用户";
// The web-service method that lists the portal's users.
inline constexpr const char* kPortalUsersMethod = "PORTAL.getAllUser";

// The list the options form starts with: the user alone, type 5, told by
// message only.
AnsiString DefaultNotifyXml(const AnsiString& UserID);
// The locale the portal is asked in: by the system code page.
AnsiString PortalLocale(const AnsiString& SysCodePage);
// The portal's user-list request for the user of the company.
AnsiString PortalUsersRequest(const AnsiString& UserID, const AnsiString& CompanyID, const AnsiString& Locale);

class TfrmNotify : public TKQForm {
  KQ_CLASS(TfrmNotify, TKQForm)
public:
  explicit TfrmNotify(kq::TComponent* AOwner);
  // With the caller's portal settings, in place before the creation
  // handling reads them.
  TfrmNotify(kq::TComponent* AOwner, const AnsiString& PortalFlag, const AnsiString& PortalUrl);
  ~TfrmNotify() override;
  void Loaded() override;

  // The grid as a notify list ("N" when no row has a recipient code).
  AnsiString BuildNotifyXml();
  // Fills the grid from a notify list; a text that is not one leaves one
  // empty row.
  void LoadNotifyXml(const AnsiString& Text);
  // The portal's reply to the user-list request; "" after any failure,
  // which is shown.
  AnsiString GetPortalUsers();
  // Portal users are offered: the flag is "Y" and there is an address.
  bool PortalOn() const;

  // The F2 hook: in the grid (or its cell editor) the recipient lookup.
  virtual void DoF2Key(kq::Word Key, kq::TWinControl* Control);

  // Published handlers.
  void FormCreate(kq::TObject* Sender);
  void FormKeyDown(kq::TObject* Sender, kq::Word& Key, kq::TShiftState Shift);
  void BitBtn1Click(kq::TObject* Sender);
  void grReceiveKeyDown(kq::TObject* Sender, kq::Word& Key, kq::TShiftState Shift);
  void grReceiveShowHintCell(kq::TObject* Sender, int ACol, int ARow, AnsiString& HintText, bool& CanShow);
  void grReceiveEditButtonClick(kq::TObject* Sender);

  kq::TStringAlignGrid* grReceive = nullptr;
  kq::TMemo* me01 = nullptr;  // the recipient type lines
  kq::TMemo* me04 = nullptr;  // line 0: the hint of the code column
  kq::TBitBtn* BitBtn1 = nullptr;
  kq::TBitBtn* BitBtn2 = nullptr;

  AnsiString FPortalFlag;
  AnsiString FPortalUrl;
  AnsiString FResultXml;

private:
  // Fills the current row with a user from the system or the portal.
  void LookupRecipient();
  void LookupSystemUser(int Row);
  void LookupPortalUser(int Row);
  AnsiString KeptTypeLine() const;
};

// Shows the dialog over CurrentXml for the options form Owner; ResultXml
// becomes the edited list on OK and stays CurrentXml otherwise.
void ShowNotifyDialog(kq::TComponent* Owner, const AnsiString& CurrentXml, const AnsiString& PortalFlag,
                      AnsiString& ResultXml, const AnsiString& PortalUrl);

#endif

} // namespace kqr
