#pragma once
// Painting a control on a canvas the caller supplies (the view's painter,
// a test's recording canvas), in the control's client coordinates.
//
// Graphic and custom controls run their Paint on it (PaintTo). The other
// windowed controls (edits, buttons, lists, page controls, ...) draw what
// the platform's own windows draw: they take WM_PAINT with the canvas as
// the message's object, and a descendant that paints over them handles
// WM_PAINT, lets the inherited handling draw first, then draws on the same
// canvas.
#include "platform/base/Api.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"

namespace kq {

KQ_API void PaintControl(TControl& Control, TCanvas& Canvas);
// The canvas a WM_PAINT message carries; nullptr when it carries none.
KQ_API TCanvas* PaintMessageCanvas(const TMessage& Message);

} // namespace kq
