// Shows the host's date picker in the Qt view (Qt's offscreen platform
// without a display), moves it a day as a user would, and saves what its
// window shows to the PNG named on the command line
// (scripts/datepicker-screenshot).
#include <cstdio>
#include <string>

#include <QImage>
#include <QWidget>

#include "host/objects/PickDialog.h"
#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"
#include "platform/vcl/UserDriver.h"

int main(int argc, char** argv) {
  using namespace kq;
  if (argc != 2) {
    std::fputs("usage: kqhost_datepicker_shot FILE.png\n", stderr);
    return 1;
  }
  qt::ViewInstaller installer(qt::ViewOptions{{}, {argv[0]}});
  bool saved = false;
  TScriptedModalDriver user;
  user.OnModal([&](TCustomForm* form) {
    TUserDriver::PressKey(form, VK_RIGHT);
    Application()->ProcessMessages();
    if (QWidget* window = installer.View().WindowOf(form))
      saved = window->grab().toImage().save(QString::fromLocal8Bit(argv[1]));
    TUserDriver::PressKey(form, VK_ESCAPE);
  });
  host::CreateModelPickDialog()->PickDate("20240515", false);
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s (platform %s)\n", argv[1], installer.PlatformName().c_str());
  return 0;
}
