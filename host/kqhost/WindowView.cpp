// libkqhostview.so: the Qt view behind kqhost's WindowView.
#include "host/kqhost/WindowView.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"

namespace kqhost {
namespace {

class QtWindowView final : public WindowView {
public:
  bool SaveWindow(kq::TCustomForm* form, const std::string& file) override {
    QWidget* window = installer_.View().WindowOf(form);
    return window && window->grab().toImage().save(QString::fromLocal8Bit(file.c_str()));
  }
  void RunWhileShowing(kq::TCustomForm* form) override { installer_.RunWhileShowing(form); }

private:
  kq::qt::ViewInstaller installer_;
};

} // namespace
} // namespace kqhost

// A display to show windows on (DISPLAY or WAYLAND_DISPLAY is set).
extern "C" __attribute__((visibility("default"))) bool KqHostViewHasDisplay() {
  return kq::qt::ViewInstaller::HasDisplay();
}

// The caller owns the view and deletes it before it unloads the library.
extern "C" __attribute__((visibility("default"))) kqhost::WindowView* KqHostViewCreate() {
  return new kqhost::QtWindowView;
}
