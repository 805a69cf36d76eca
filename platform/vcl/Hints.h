#pragma once
// Hints as the platform shows them: which control's hint shows over a
// point of a form and its text, where the mouse may go while it stays, and
// the hint window's size and drawing. The view runs the pauses
// (Application's HintPause before the first hint, HintShortPause from one
// hint to the next, HintHidePause until it goes) and shows the window.
#include "platform/base/Api.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Forms.h"

namespace kq {

// A hint about to show. CM_HINTSHOW carries it (as the message's Object)
// to the hint control, which may change it, or refuse the hint with a
// Result other than 0.
class KQ_API THintInfo : public TObject {
  KQ_CLASS(THintInfo, TObject)
public:
  THintInfo();
  ~THintInfo() override;

  TControl* HintControl = nullptr;
  // The mouse, in the hint control's client coordinates.
  TPoint CursorPos;
  // The hint stays while the mouse stays in here (the hint control's
  // client coordinates): the whole control, or a part of it (a grid's
  // cell).
  TRect CursorRect;
  AnsiString HintStr;
  TColor HintColor = clInfoBk;
  // Milliseconds the hint shows.
  int HideTimeout = 0;
};

// The part of a hint before its first "|".
KQ_API AnsiString GetShortHint(const AnsiString& Hint);
// The first Hint that is not empty, from the control up its parents.
KQ_API AnsiString GetHint(const TControl* Control);
// The control whose hint shows over a control: the first from it up its
// parents whose ShowHint is set; nullptr for none.
KQ_API TControl* GetHintControl(TControl* Control);
// The hint over (X, Y) of the form's client area (disabled controls
// included); false when none shows: the application's ShowHint is off, no
// control up from the one under the mouse has ShowHint set, the text is
// empty, or the hint control refuses it.
KQ_API bool HintAt(TCustomForm& Form, int X, int Y, THintInfo& Info);

// The hint window: its size for a text in the screen's hint font (the
// text's extent, 3 pixels around it and the window's 1-pixel border), and
// its drawing (background, border, text) on a canvas of that size.
KQ_API TSize HintWindowSize(const AnsiString& Hint);
KQ_API void PaintHintWindow(TCanvas& Canvas, const AnsiString& Hint, TColor Color);

} // namespace kq
