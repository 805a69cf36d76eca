#pragma once
// Internal drawing helpers of the standard controls: the plain classic look
// (raised and sunken 3-D edges, button faces, check marks).
#include <string_view>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Types.h"

namespace kq::ctl_detail {

// Top-left edge in one colour, bottom-right in the other, Width pixels
// inwards; Rect shrinks by the frame.
void Frame3D(TCanvas& c, TRect& r, TColor topLeft, TColor bottomRight, int width = 1);
// The 2-pixel sunken border of edits and lists.
void SunkenBorder(TCanvas& c, TRect& r);
void RaisedBorder(TCanvas& c, TRect& r);
// A push-button face; down draws it pressed.
void ButtonFace(TCanvas& c, TRect r, bool down, bool flat = false);
void FillSolid(TCanvas& c, const TRect& r, TColor color);
// One line of text in r with DrawText flags, in the given colour (clear
// brush).
void TextIn(TCanvas& c, const TRect& r, std::string_view text, unsigned flags, TColor color);
// The 13 x 13 box of a check box at (x, y); state 0 unchecked, 1 checked,
// 2 grayed.
void CheckBoxGlyph(TCanvas& c, int x, int y, int state, bool enabled);
// The 12 x 12 circle of a radio button at (x, y).
void RadioGlyph(TCanvas& c, int x, int y, bool checked, bool enabled);
// A small down arrow centred in r (drop-down buttons).
void DownArrow(TCanvas& c, const TRect& r, TColor color);
void UpArrow(TCanvas& c, const TRect& r, TColor color);

} // namespace kq::ctl_detail
