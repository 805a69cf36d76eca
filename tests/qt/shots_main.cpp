// Shows what the window view draws of focus and of the message dialogs and
// saves each window as a PNG in the folder named on the command line
// (scripts/window-screenshots runs it on Qt's offscreen platform):
//   focused-button.png        the sample form with the focus on its OK button
//   hint.png                  the same with the OK button's hint showing
//   dialog-<kind>.png         a message dialog of each kind
#include <algorithm>
#include <cstdio>
#include <string>

#include <QImage>
#include <QPainter>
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
    // The mouse resting on the OK button: its hint below the pointer.
    form->SetShowHint(true);
    form->btnOk->SetHint(GB("提交报表作业"));
    QWidget* window = installer.View().WindowOf(form.get());
    const QPoint over(form->btnOk->Left() + 30, form->btnOk->Top() + 10);
    installer.View().HintMouseMove(form.get(), over, window->mapToGlobal(over));
    installer.View().ShowPendingHint();
    if (QWidget* hint = installer.View().HintWindow()) {
      QImage shot = window->grab().toImage();
      QImage tip = hint->grab().toImage();
      const QPoint at = window->mapFromGlobal(hint->pos());
      QImage both(std::max(shot.width(), at.x() + tip.width()), std::max(shot.height(), at.y() + tip.height()),
                  QImage::Format_RGB32);
      both.fill(Qt::white);
      QPainter p(&both);
      p.drawImage(0, 0, shot);
      p.drawImage(at, tip);
      p.end();
      const std::string file = folder + "/hint.png";
      ok = both.save(QString::fromLocal8Bit(file.c_str())) && ok;
      std::printf("%s (%dx%d)\n", file.c_str(), both.width(), both.height());
    } else {
      ok = false;
    }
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
