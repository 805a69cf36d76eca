#pragma once
// What the controls' tests share: a shown form that records the lookup
// requests it gets, handler logs, and finders for recorded canvas calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/LookupMsg.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kqr::test {

// A form that answers lookup requests the way the options forms do:
// a request for one of its controls writes Answer into that control's
// text before the request returns; others are counted as refused.
class TLookupForm : public kq::TForm {
  KQ_CLASS(TLookupForm, kq::TForm)
public:
  TLookupForm();
  ~TLookupForm() override;
  void WndProc(kq::TMessage& Message) override;

  std::vector<kq::TWinControl*> Served;
  // Where the focus was when each request arrived.
  std::vector<kq::TWinControl*> FocusAtRequest;
  int Refused = 0;
  kq::AnsiString Answer = "X";
};

// Handlers write what they saw here, in order.
struct Log {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
  void Clear() { lines.clear(); }
};

// Handler methods that run what the test gives them, so events can be
// bound as method pointers.
class TRecorder : public kq::TObject {
public:
  std::function<void(kq::TObject*)> notify;
  std::function<void(kq::TObject*, char&)> keyPress;
  std::function<void(kq::TObject*, kq::Word&, kq::TShiftState)> key;
  std::function<void(kq::TObject*, kq::TMouseButton, kq::TShiftState, int, int)> mouse;

  void Notify(kq::TObject* Sender) {
    if (notify) notify(Sender);
  }
  void KeyPress(kq::TObject* Sender, char& Key) {
    if (keyPress) keyPress(Sender, Key);
  }
  void Key(kq::TObject* Sender, kq::Word& Key, kq::TShiftState Shift) {
    if (key) key(Sender, Key, Shift);
  }
  void Mouse(kq::TObject* Sender, kq::TMouseButton Button, kq::TShiftState Shift, int X, int Y) {
    if (mouse) mouse(Sender, Button, Shift, X, Y);
  }
  kq::TNotifyEvent NotifyEvent() { return kq::TNotifyEvent::Of<&TRecorder::Notify>(this); }
  kq::TKeyPressEvent KeyPressEvent() { return kq::TKeyPressEvent::Of<&TRecorder::KeyPress>(this); }
  kq::TKeyEvent KeyEvent() { return kq::TKeyEvent::Of<&TRecorder::Key>(this); }
  kq::TMouseEvent MouseEvent() { return kq::TMouseEvent::Of<&TRecorder::Mouse>(this); }
};

// Each test gets its own platform settings and a shown form.
class ControlsTest : public ::testing::Test {
protected:
  ControlsTest();
  ~ControlsTest() override;

  template <class T>
  T* Make(kq::TWinControl* parent = nullptr) {
    T* c = kq::Create<T>(form);
    c->SetParent(parent ? parent : form);
    return c;
  }

  kq::test::PlatformFixture platform;
  TLookupForm* form;
};

// The controls library started as a plug-in starts it (glyph library from
// the flavour's delivery folder, classes registered), stopped at the end.
class ControlsLibScope {
public:
  explicit ControlsLibScope(kq::test::PlatformFixture& platform);
  ~ControlsLibScope();
  ControlsLibScope(const ControlsLibScope&) = delete;
  ControlsLibScope& operator=(const ControlsLibScope&) = delete;
};

// The recorded calls of one kind.
std::vector<kq::TCanvasOp> OpsNamed(const kq::TRecordingCanvas& canvas, const std::string& op);

} // namespace kqr::test
