// Shows the save-scheme dialog of the generation test form in the Qt view
// (Qt's offscreen platform without a display), with a name typed and the
// end date's rule switched on, and saves what its window shows to the PNG
// named on the command line (scripts/schemes-screenshot). Runs under the
// client set-up of scripts/hosted-env.sh.
#include <cstdio>

#include <QImage>
#include <QWidget>

#include "OptForm.h"
#include "controls/ControlsLib.h"
#include "framework/Framework.h"
#include "framework/GeneCondition.h"
#include "platform/base/CodePage.h"
#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"
#include "platform/vcl/UserDriver.h"
#include "runtime/lang/LanguageController.h"

int main(int argc, char** argv) {
  using namespace kq;
  if (argc != 2) {
    std::fputs("usage: kqframework_scheme_shot FILE.png\n", stderr);
    return 1;
  }
  qt::ViewInstaller installer(qt::ViewOptions{{}, {argv[0]}});
  kqr::InitLanguageController();
  kqr::InitControls();
  kqr::InitFramework();
  bool saved = false;
  {
    TOwned<kqtest::TfrmTstOpt> form(Create<kqtest::TfrmTstOpt>(nullptr));
    form->SetCaption(GB("测试选项[示范公司]"));
    form->FDateFields = "spDate,edDate,meStartDate,meEndDate,edPrintDate";
    TScriptedModalDriver user;
    user.OnModal([&](TCustomForm* f) {
      auto* d = static_cast<kqr::TfrmGeneCondition*>(f);
      d->edConName->SetText(GB("月底方案"));
      TUserDriver::Click(d->spDate_E);
      TUserDriver::Focus(d->seSetDay_E1);
      d->seSetDay_E1->SetText("1");
      Application()->ProcessMessages();
      if (QWidget* window = installer.View().WindowOf(f))
        saved = window->grab().toImage().save(QString::fromLocal8Bit(argv[1]));
      TUserDriver::Click(d->btnCancel);
    });
    kqr::ShowSaveSchemeDialog(form->FDateFields, form.get(), 4);
  }
  kqr::FiniFramework();
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s (platform %s)\n", argv[1], installer.PlatformName().c_str());
  return 0;
}
