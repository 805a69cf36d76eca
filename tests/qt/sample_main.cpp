// Shows the sample form in a real window and saves what the window shows
// to the PNG named on the command line (scripts/screenshot runs it under
// Xvfb). Without a file name it keeps the window open until it is closed.
#include <cstdio>
#include <string>

#include <QImage>
#include <QWidget>

#include "SampleForm.h"
#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"

int main(int argc, char** argv) {
  using namespace kq;
  qt::ViewInstaller installer(qt::ViewOptions{{}, {argv[0]}});
  TOwned<qttest::TSampleForm> form(Create<qttest::TSampleForm>(nullptr));
  form->Show();
  if (argc < 2) {
    installer.RunWhileShowing(form.get());
    return 0;
  }
  QWidget* window = installer.View().WindowOf(form.get());
  if (!window) return 1;
  const QImage shot = window->grab().toImage();
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s (%dx%d, platform %s)\n", argv[1], shot.width(), shot.height(), installer.PlatformName().c_str());
  return 0;
}
