/*
 * Finds which control's hint shows over a point of a form and fills in its text, colour and
 * timing, then measures and paints the window for it. HintAt goes down from the form to the
 * deepest control under the point; GetHintControl and GetHint go up the parents from there.
 * PaintHintWindow takes its size from HintWindowSize, so the two agree on the margins.
 */
#include "platform/vcl/Hints.h"

namespace kq {

KQ_IMPLEMENT_CLASS(THintInfo)

THintInfo::THintInfo() = default;
THintInfo::~THintInfo() = default;

AnsiString GetShortHint(const AnsiString& Hint) {
  const size_t bar = Hint.find('|');
  return bar == AnsiString::npos ? Hint : Hint.substr(0, bar);
}

AnsiString GetHint(const TControl* Control) {
  for (const TControl* c = Control; c; c = c->Parent())
    if (!c->Hint().empty()) return c->Hint();
  return {};
}

TControl* GetHintControl(TControl* Control) {
  TControl* c = Control;
  while (c && !c->ShowHint()) c = c->Parent();
  // The design-time test looks at the control the walk ended on; a designing control gives no hint
  // and the search does not go on to its parents.
  if (c && c->HasState(csDesigning)) return nullptr;
  return c;
}

bool HintAt(TCustomForm& Form, int X, int Y, THintInfo& Info) {
  if (!Application()->ShowHint()) return false;
  // The deepest control under the mouse, disabled ones too.
  TControl* under = &Form;
  TPoint p = Point(X, Y);
  for (auto* w = static_cast<TWinControl*>(&Form); w;) {
    TControl* c = w->ControlAtPos(p, true);
    if (!c) break;
    under = c;
    // Makes the point relative to the child for the next ControlAtPos: (50, 40) over a panel at
    // (10, 20) becomes (40, 20).
    p = Point(p.X - c->Left(), p.Y - c->Top());
    w = dynamic_cast<TWinControl*>(c);
  }
  TControl* control = GetHintControl(under);
  if (!control) return false;
  Info.HintControl = control;
  Info.CursorPos = control->ScreenToClient(Form.ClientToScreen(Point(X, Y)));
  Info.CursorRect = control->ClientRect();
  Info.HintStr = GetShortHint(GetHint(control));
  Info.HintColor = Application()->HintColor();
  Info.HideTimeout = Application()->HintHidePause();
  // Sent once every field is filled, so the control sees the defaults it may change. The text is
  // tested afterwards, so a handler can also supply one or empty it.
  if (control->PerformWith(CM_HINTSHOW, 0, &Info) != 0) return false;
  return !Info.HintStr.empty();
}

namespace {

TRect HintTextRect(TCanvas& c, const AnsiString& Hint) {
  TRect r = Rect(0, 0, Screen()->Width(), 0);
  c.DrawText(Hint, r, DT_LEFT | DT_NOPREFIX | DT_CALCRECT);
  return r;
}

} // namespace

TSize HintWindowSize(const AnsiString& Hint) {
  TRecordingCanvas measure;
  measure.SetFont(Screen()->HintFont());
  const TRect r = HintTextRect(measure, Hint);
  return {r.Right + 6, r.Bottom + 6};
}

void PaintHintWindow(TCanvas& Canvas, const AnsiString& Hint, TColor Color) {
  const TSize size = HintWindowSize(Hint);
  const TRect all = Rect(0, 0, size.cx, size.cy);
  Canvas.Brush()->SetStyle(bsSolid);
  Canvas.Brush()->SetColor(Color);
  Canvas.FillRect(all);
  Canvas.Brush()->SetColor(clWindowFrame);
  Canvas.FrameRect(all);
  Canvas.SetFont(Screen()->HintFont());
  Canvas.Brush()->SetStyle(bsClear);
  TRect text = Rect(3, 3, size.cx - 1, size.cy - 1);
  Canvas.DrawText(Hint, text, DT_LEFT | DT_NOPREFIX);
}

} // namespace kq
