/*
 * Sets the Qt view up in the constructor and takes it down in reverse order in the destructor. The
 * constructor makes a QApplication only if no application object exists, then installs the text
 * metrics, the observer and the modal driver, and only after that adopts forms already showing.
 * All state sits in Impl, and the other methods just forward to it or to Qt.
 */
#include "platform/qt/ViewInstaller.h"

#include <cstdlib>

#include <QApplication>
#include <QGuiApplication>

#include "platform/qt/QtTextMetrics.h"
#include "platform/qt/QtView.h"

namespace kq::qt {

struct ViewInstaller::Impl {
  // QApplication keeps argc and argv for its lifetime: they come first.
  std::vector<std::string> args;
  std::vector<char*> argv;
  int argc = 0;
  std::unique_ptr<QApplication> app;
  TQtTextMetrics metrics;
  std::unique_ptr<TScopedTextMetrics> scopedMetrics;
  std::unique_ptr<TQtView> view;
  std::unique_ptr<TScopedModalDriver> scopedDriver;
  TModelObserver* previousObserver = nullptr;
};

bool ViewInstaller::HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

ViewInstaller::ViewInstaller(ViewOptions Options) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  if (!QCoreApplication::instance()) {
    d.args = Options.Arguments;
    if (d.args.empty()) d.args.push_back("kqhost");
    std::string platform = Options.Platform;
    const char* fromEnv = std::getenv("QT_QPA_PLATFORM");
    // Falls back to offscreen only when the options, the environment and the display all leave the
    // choice open.
    if (platform.empty() && !(fromEnv && *fromEnv) && !HasDisplay()) platform = "offscreen";
    if (!platform.empty()) {
      d.args.push_back("-platform");
      d.args.push_back(platform);
    }
    // Pointers are taken only after the last push_back, because a growing vector would move the
    // strings and leave argv dangling.
    for (std::string& a : d.args) d.argv.push_back(a.data());
    d.argv.push_back(nullptr);
    d.argc = static_cast<int>(d.args.size());
    d.app = std::make_unique<QApplication>(d.argc, d.argv.data());
    // Windows close through the model; the last one closing ends nothing.
    QGuiApplication::setQuitOnLastWindowClosed(false);
  }
  d.scopedMetrics = std::make_unique<TScopedTextMetrics>(d.metrics);
  d.view = std::make_unique<TQtView>();
  d.previousObserver = Application()->Observer();
  Application()->SetObserver(d.view.get());
  d.scopedDriver = std::make_unique<TScopedModalDriver>(d.view.get());
  d.view->AdoptShownForms();
  // Messages posted before the view came are delivered by its loop too.
  if (Application()->HasPendingMessages()) d.view->MessagePosted();
}

ViewInstaller::~ViewInstaller() {
  Impl& d = *impl_;
  // The view's windows must be gone before the QApplication is, so app is reset last.
  d.scopedDriver.reset();
  // An observer that someone else has set meanwhile stays in place.
  if (Application()->Observer() == d.view.get()) Application()->SetObserver(d.previousObserver);
  d.view.reset();
  d.scopedMetrics.reset();
  d.app.reset();
}

TQtView& ViewInstaller::View() { return *impl_->view; }

bool ViewInstaller::OwnsApplication() const { return impl_->app != nullptr; }

std::string ViewInstaller::PlatformName() const { return QGuiApplication::platformName().toStdString(); }

void ViewInstaller::RunWhileShowing(TCustomForm* Form) { impl_->view->RunWhileShowing(Form); }

} // namespace kq::qt
