#pragma once
// Installing the Qt view at start-up, for a host that wants windows:
//
//   kq::qt::ViewInstaller view;   // unless the host runs headless
//
// For its lifetime the model's forms show as real windows: it makes the
// QApplication when there is none (Qt's offscreen platform when there is
// no display), installs the view as the model's observer and modal driver
// and the real font metrics as the text metrics, and puts everything back
// as it was when it goes. The header needs no Qt; a plug-in never links
// this library.
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"

namespace kq::qt {

class TQtView;

struct ViewOptions {
  // The Qt platform plug-in ("xcb", "offscreen", ...); empty: Qt's own
  // choice (QT_QPA_PLATFORM), or "offscreen" when there is no display.
  std::string Platform;
  // The program's arguments for QApplication (argv[0] first); Qt takes the
  // options it knows.
  std::vector<std::string> Arguments;
};

class ViewInstaller {
public:
  explicit ViewInstaller(ViewOptions Options = {});
  ~ViewInstaller();
  ViewInstaller(const ViewInstaller&) = delete;
  ViewInstaller& operator=(const ViewInstaller&) = delete;

  // A display to show windows on (DISPLAY or WAYLAND_DISPLAY is set).
  static bool HasDisplay();
  TQtView& View();
  // True when this installer made the QApplication (and ends it).
  bool OwnsApplication() const;
  // The Qt platform in use ("offscreen", "xcb", ...).
  std::string PlatformName() const;
  // Runs the Qt event loop while the form shows (a form shown with Show;
  // ShowModal runs its own loop).
  void RunWhileShowing(TCustomForm* Form);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace kq::qt
