// Shows the notify dialog in the Qt view (Qt's offscreen platform without a
// display) and saves what its windows show as PNGs in the folder named on
// the command line (scripts/notify-screenshot):
//   notify-system.png   portal off: two system users, the lookup's type
//   portal-picker.png   portal on: the portal's users (the portal stand-in
//                       on loopback) in the picker
//   notify-portal.png   portal on: the picked portal user beside a system
//                       user of the list
#include <cstdio>
#include <string>

#include <QImage>
#include <QWidget>

#include "framework/KqNotify.h"
#include "framework/PortalUser.h"
#include "platform/base/CodePage.h"
#include "platform/base/Settings.h"
#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/PortalStandIn.h"

namespace {

using namespace kq;

bool Save(qt::ViewInstaller& installer, TCustomForm* form, const std::string& file) {
  Application()->ProcessMessages();
  QWidget* window = installer.View().WindowOf(form);
  if (!window || !window->grab().toImage().save(QString::fromLocal8Bit(file.c_str()))) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
  }
  std::printf("%s\n", file.c_str());
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kqframework_notify_shot FOLDER\n", stderr);
    return 1;
  }
  const std::string folder = argv[1];
  ScopedSettings settings;
  settings->libraryPath = {KQ_OUTSIDE_DIR};
  qt::ViewInstaller installer(qt::ViewOptions{{}, {argv[0]}});
  const AnsiString prolog = kqr::kNotifyProlog;
  bool ok = true;
  {
    TOwned<kqr::TfrmNotify> dialog(Create<kqr::TfrmNotify>(nullptr, AnsiString("N"), AnsiString()));
    dialog->LoadNotifyXml(prolog + "<Root><R1 ID=\"796\" Name=\"" + GB("王会计") +
                          "\" Mob=\"13900000000\" Mail=\"wang@example.com\" Type=\"1\" Msg=\"YNN\"/>"
                          "<R2 ID=\"801\" Name=\"" + GB("李出纳") +
                          "\" Mail=\"li@example.com\" Type=\"1\" Msg=\"YNY\"/></Root>");
    dialog->Show();
    TUserDriver::Focus(dialog->grReceive);
    ok = Save(installer, dialog.get(), folder + "/notify-system.png") && ok;
  }
  {
    test::PortalStandIn portal(test::PortalReply::TwoUsers);
    TOwned<kqr::TfrmNotify> dialog(Create<kqr::TfrmNotify>(nullptr, AnsiString("Y"), AnsiString(portal.url())));
    dialog->LoadNotifyXml(prolog + "<Root><R1 ID=\"796\" Name=\"" + GB("王会计") +
                          "\" Mob=\"13900000000\" Type=\"1\" Msg=\"YNN\"/></Root>");
    dialog->Show();
    TUserDriver::Focus(dialog->grReceive);
    TUserDriver::PressKey(dialog.get(), VK_DOWN);
    TScriptedModalDriver user;
    user.OnModal([&](TCustomForm* picker) {
      ok = Save(installer, picker, folder + "/portal-picker.png") && ok;
      TUserDriver::PressKey(picker, VK_RETURN);
    });
    TUserDriver::PressKey(dialog.get(), VK_F2);
    ok = Save(installer, dialog.get(), folder + "/notify-portal.png") && ok;
  }
  return ok ? 0 : 1;
}
