/*
 * Draws the tabs of a page control itself, through the OnDrawTab handler or the built-in colours.
 * The window style set at creation makes the platform request the drawing, and DrawTab picks
 * between the two ways.
 */
#include "controls/ExtPage.h"

#include "platform/vcl/Canvas.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TExtPageControl, [](TClassBuilder<TExtPageControl>& c) {
  c.Property("OnDrawTab", &TExtPageControl::OnDrawTab);
})

TExtPageControl::TExtPageControl(TComponent* AOwner) : TPageControl(AOwner) {}

TExtPageControl::~TExtPageControl() = default;

void TExtPageControl::CreateParams(TCreateParams& Params) {
  TPageControl::CreateParams(Params);
  // Added after the base class has filled in the parameters, so its other style bits are kept.
  Params.Style |= TCS_OWNERDRAWFIXED;
}

void TExtPageControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
  if (OnDrawTab)
    OnDrawTab(this, TabIndex, Rect, Active);
  else
    DrawTabBuiltIn(TabIndex, Rect, Active);
}

void TExtPageControl::DrawTabBuiltIn(int TabIndex, const TRect& Rect, bool Active) {
  TCanvas& c = *Canvas();
  TRect r = Rect;
  if (Active) {
    r = InflateRect(r, -2, -2);
    c.Font()->SetColor(clCaptionText);
    c.Font()->SetStyle(c.Font()->Style() + TFontStyles{fsBold});
    c.Brush()->SetColor(clActiveCaption);
  } else {
    c.Font()->SetColor(clInactiveCaptionText);
    // Bold is taken away explicitly because the canvas font may still carry it from the active
    // tab.
    c.Font()->SetStyle(c.Font()->Style() - TFontStyles{fsBold});
    c.Brush()->SetColor(clInactiveCaption);
  }
  c.FillRect(r);
  // The text centres in the filled area without its top two pixels.
  if (!Active) r.Top += 2;
  // Hidden pages have no tab: step over those before the tab's page.
  int hidden = 0;
  // Turns a tab number into a page number. With pages 0 and 2 visible and 1 hidden, tab 1 passes
  // one hidden page and becomes page 2.
  for (int visible = 0, i = 0; i < PageCount(); ++i) {
    if (!Pages(i)->TabVisible()) {
      ++hidden;
      continue;
    }
    if (visible == TabIndex) break;
    ++visible;
  }
  const int page = TabIndex + hidden;
  // A tab number without a page keeps its filled background and gets no text.
  if (page < 0 || page >= PageCount()) return;
  c.DrawText(Pages(page)->Caption(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

} // namespace kqr
