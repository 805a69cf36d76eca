// The report form's wait window in the Qt view (Qt's offscreen platform),
// saved as a PNG to the file named on the command line
// (scripts/waitwin-screenshot). The form shows it as a design run does and
// no event loop runs before the shot: what the window holds then is what
// the showing itself painted, as while the report opens.
#include <cstdio>
#include <string>

#include <QImage>
#include <QScreen>
#include <QWidget>

#include "framework/BaseRpt.h"
#include "framework/RunningWinCF.h"
#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"

int main(int argc, char** argv) {
  using namespace kq;
  if (argc != 2) {
    std::fputs("usage: kqframework_waitwin_shot FILE\n", stderr);
    return 1;
  }
  qt::ViewInstaller installer(qt::ViewOptions{{}, {argv[0]}});
  TOwned<kqr::TfrmBaseRpt> form(Create<kqr::TfrmBaseRpt>(nullptr));
  form->Show();
  Application()->ProcessMessages();
  form->ShowRunningWindow();
  QWidget* window = installer.View().WindowOf(form->RunningWindow());
  if (!window) {
    std::fputs("the wait window has no window\n", stderr);
    return 1;
  }
  const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s (%dx%d)\n", argv[1], shot.width(), shot.height());
  form->HideRunningWindow();
  return 0;
}
