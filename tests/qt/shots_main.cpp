// Shows what the window view draws of focus and of the message dialogs and
// saves each window as a PNG in the folder named on the command line
// (scripts/window-screenshots runs it on Qt's offscreen platform):
//   focused-button.png        the sample form with the focus on its OK button
//   dialog-<kind>.png         a message dialog of each kind
#include <cstdio>
#include <string>

#include <QImage>
#include <QWidget>

#include "SampleForm.h"
#include "platform/base/CodePage.h"
#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UserDriver.h"

namespace {

using namespace kq;

bool Save(qt::ViewInstaller& installer, TCustomForm* form, const std::string& file) {
  QWidget* window = installer.View().WindowOf(form);
  if (!window) return false;
  const QImage shot = window->grab().toImage();
  if (!shot.save(QString::fromLocal8Bit(file.c_str()))) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
  }
  std::printf("%s (%dx%d)\n", file.c_str(), shot.width(), shot.height());
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  qt::ViewInstaller installer(qt::ViewOptions{{}, {argv[0]}});
  bool ok = true;
  {
    TOwned<qttest::TSampleForm> form(Create<qttest::TSampleForm>(nullptr));
    form->Show();
    TUserDriver::Focus(form->btnOk);
    ok = Save(installer, form.get(), folder + "/focused-button.png") && ok;
  }
  struct Kind {
    TMsgDlgType type;
    const char* name;
    const char* text;
    TMsgDlgButtons buttons;
  };
  const Kind kinds[] = {
      {mtError, "error", "日期或时间不正确: 2024/13/01", TMsgDlgButtons{mbOK}},
      {mtWarning, "warning", "执行参数指定的元件不存在", mbOKCancel},
      {mtInformation, "information", "报表作业已提交, 作业编号: 1001", TMsgDlgButtons{mbOK}},
      {mtConfirmation, "confirmation", "确定要删除这个条件方案吗?", mbOKCancel},
  };
  for (const Kind& k : kinds) {
    TOwned<TMessageForm> dialog(CreateMessageDialog(GB(k.text), k.type, k.buttons));
    dialog->SetCaption(GB("现金日记账"));
    dialog->Show();
    ok = Save(installer, dialog.get(), folder + "/dialog-" + k.name + ".png") && ok;
  }
  return ok ? 0 : 1;
}
