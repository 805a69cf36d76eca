/*
 * Draws controls on a canvas the caller supplies, together with the classic 3-D edges, glyphs and
 * arrows. PaintControl picks the route by class: controls with a Paint method go through PaintTo,
 * other windowed ones get WM_PAINT with the canvas in the message, which PaintMessageCanvas takes
 * out again. The ctl_detail helpers set the pen, brush or font colours they need and leave them
 * changed on the canvas.
 */
#include "platform/vcl/CtlPaint.h"

#include "platform/vcl/Paint.h"

namespace kq {

// Gives nullptr when the message carries no object or one that is not a canvas, so a WM_PAINT
// handler has to test the result.
TCanvas* PaintMessageCanvas(const TMessage& Message) { return dynamic_cast<TCanvas*>(Message.Object); }

void PaintControl(TControl& Control, TCanvas& Canvas) {
  if (auto* g = dynamic_cast<TGraphicControl*>(&Control)) {
    g->PaintTo(Canvas);
    return;
  }
  // Must come before the TWinControl test: a TCustomControl is a TWinControl too and would
  // otherwise never reach PaintTo.
  if (auto* c = dynamic_cast<TCustomControl*>(&Control)) {
    c->HandleNeeded();
    c->PaintTo(Canvas);
    return;
  }
  if (auto* w = dynamic_cast<TWinControl*>(&Control)) {
    w->HandleNeeded();
    Canvas.SetFont(w->Font());
    w->Perform(WM_PAINT, 0, &Canvas);
  }
}

namespace ctl_detail {

void FillSolid(TCanvas& c, const TRect& r, TColor color) {
  c.Brush()->SetColor(color);
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(r);
}

// Right and Bottom are exclusive, so they step back first to name the last pixel. With (0, 0, 10,
// 10) and width 1 the lines run along 0 and 9, and r ends as (1, 1, 9, 9), ready for the next
// ring.
void Frame3D(TCanvas& c, TRect& r, TColor topLeft, TColor bottomRight, int width) {
  c.Pen()->SetWidth(1);
  for (int i = 0; i < width; ++i) {
    --r.Bottom;
    --r.Right;
    c.Pen()->SetColor(topLeft);
    c.MoveTo(r.Left, r.Bottom);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Top);
    c.Pen()->SetColor(bottomRight);
    c.LineTo(r.Right, r.Bottom);
    c.LineTo(r.Left - 1, r.Bottom);
    ++r.Left;
    ++r.Top;
  }
}

void SunkenBorder(TCanvas& c, TRect& r) {
  Frame3D(c, r, clBtnShadow, clBtnHighlight);
  Frame3D(c, r, cl3DDkShadow, cl3DLight);
}

void RaisedBorder(TCanvas& c, TRect& r) {
  Frame3D(c, r, cl3DLight, cl3DDkShadow);
  Frame3D(c, r, clBtnHighlight, clBtnShadow);
}

// r is a copy, so the caller's rectangle keeps its size although Frame3D shrinks this one.
void ButtonFace(TCanvas& c, TRect r, bool down, bool flat) {
  FillSolid(c, r, clBtnFace);
  if (flat && !down) return;
  if (down) {
    if (flat) {
      Frame3D(c, r, clBtnShadow, clBtnHighlight);
    } else {
      Frame3D(c, r, cl3DDkShadow, clBtnHighlight);
      Frame3D(c, r, clBtnShadow, cl3DLight);
    }
  } else {
    RaisedBorder(c, r);
  }
}

void TextIn(TCanvas& c, const TRect& r, std::string_view text, unsigned flags, TColor color) {
  // The clear brush keeps the background behind the letters; solid is put back for the fills that
  // follow.
  c.Brush()->SetStyle(bsClear);
  c.Font()->SetColor(color);
  TRect t = r;
  c.DrawText(text, t, flags);
  c.Brush()->SetStyle(bsSolid);
}

void CheckBoxGlyph(TCanvas& c, int x, int y, int state, bool enabled) {
  TRect r = Bounds(x, y, 13, 13);
  FillSolid(c, r, state == 2 || !enabled ? clBtnFace : clWindow);
  TRect f = r;
  SunkenBorder(c, f);
  if (state == 0) return;
  c.Pen()->SetColor(state == 2 || !enabled ? clGrayText : clWindowText);
  // The check mark: a short stroke down and a long one up, three pixels thick.
  for (int i = 0; i < 3; ++i) {
    c.MoveTo(x + 3, y + 5 + i);
    c.LineTo(x + 5, y + 7 + i);
    c.LineTo(x + 10, y + 2 + i);
  }
}

void RadioGlyph(TCanvas& c, int x, int y, bool checked, bool enabled) {
  // An octagon approximates the circle of the classic look.
  auto ring = [&](int inset, TColor upper, TColor lower) {
    // Ring 0 spans offsets 0 to 11, ring 1 offsets 1 to 10, so the second lies just inside the
    // first.
    const int a = x + inset, b = y + inset, s = 11 - 2 * inset;
    c.Pen()->SetColor(upper);
    c.MoveTo(a, b + s - 3);
    c.LineTo(a, b + 3);
    c.LineTo(a + 3, b);
    c.LineTo(a + s - 2, b);
    c.Pen()->SetColor(lower);
    c.MoveTo(a + s, b + 3);
    c.LineTo(a + s, b + s - 2);
    c.LineTo(a + s - 3, b + s);
    c.LineTo(a + 2, b + s);
  };
  c.Brush()->SetColor(enabled ? clWindow : clBtnFace);
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(Bounds(x + 2, y + 2, 8, 8));
  ring(0, clBtnShadow, clBtnHighlight);
  ring(1, cl3DDkShadow, cl3DLight);
  if (checked) {
    c.Brush()->SetColor(enabled ? clWindowText : clGrayText);
    c.FillRect(Bounds(x + 4, y + 4, 4, 4));
  }
}

void DownArrow(TCanvas& c, const TRect& r, TColor color) {
  const int cx = (r.Left + r.Right) / 2;
  const int cy = (r.Top + r.Bottom) / 2 - 1;
  c.Pen()->SetColor(color);
  // Four rows, each one pixel shorter at both ends: from cx - 3 to cx + 4 at the top, down to cx
  // to cx + 1 at the tip.
  for (int i = 0; i < 4; ++i) {
    c.MoveTo(cx - 3 + i, cy + i);
    c.LineTo(cx + 4 - i, cy + i);
  }
}

void UpArrow(TCanvas& c, const TRect& r, TColor color) {
  const int cx = (r.Left + r.Right) / 2;
  const int cy = (r.Top + r.Bottom) / 2 + 1;
  c.Pen()->SetColor(color);
  for (int i = 0; i < 4; ++i) {
    c.MoveTo(cx - 3 + i, cy - i);
    c.LineTo(cx + 4 - i, cy - i);
  }
}

} // namespace ctl_detail
} // namespace kq
