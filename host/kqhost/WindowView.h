#pragma once
// kqhost's window view lives in its own library, libkqhostview.so, so that
// a headless run (--batch) loads neither it nor Qt: kqhost opens it only to
// show a window or to take a screenshot, from the lib/ folder beside its
// bin/ folder.
#include <memory>
#include <string>

namespace kq {
class TCustomForm;
}

namespace kqhost {

// For its lifetime the model's forms show as windows (the Qt view installed).
class WindowView {
public:
  virtual ~WindowView() = default;
  // Pictures the form's window into the file; false when it cannot.
  virtual bool SaveWindow(kq::TCustomForm* form, const std::string& file) = 0;
  // Runs the event loop while the form shows.
  virtual void RunWhileShowing(kq::TCustomForm* form) = 0;
};

// The library's two entry points.
extern "C" {
using WindowViewHasDisplayProc = bool (*)();
using WindowViewCreateProc = WindowView* (*)();
}
inline constexpr const char* kWindowViewLibrary = "libkqhostview.so";
inline constexpr const char* kWindowViewHasDisplay = "KqHostViewHasDisplay";
inline constexpr const char* kWindowViewCreate = "KqHostViewCreate";

} // namespace kqhost
