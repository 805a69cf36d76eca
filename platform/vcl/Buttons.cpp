/*
 * Draws and runs the two glyph button classes. Both keep their own copy of a glyph strip and hand
 * it to DrawGlyphAndCaption, which picks one image by state and lays it out with the caption. The
 * speed button follows the mouse itself: MouseDown starts a press, MouseUp settles Down and then
 * calls Click, and buttons of one group keep in step through CM_BUTTONPRESSED, sent to their
 * siblings under the same parent. The bit button takes its pressed look from its base, paints
 * itself on WM_PAINT and gets caption, result and default or cancel role from its kind.
 */
#include "platform/vcl/Buttons.h"

#include <algorithm>

#include "platform/vcl/CtlPaint.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"

namespace kq {

using namespace ctl_detail;

KQ_IMPLEMENT_ENUM_TYPE(TButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom")
KQ_IMPLEMENT_ENUM_TYPE(TButtonState, "bsUp", "bsDisabled", "bsDown", "bsExclusive")
KQ_IMPLEMENT_ENUM_TYPE(TBitBtnKind, "bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                       "bkRetry", "bkIgnore", "bkAll")

namespace {

// Guesses the number of images from the strip's shape, taking the images to be square. 64x16 gives
// 4 and 16x16 gives 1; 80x16 would be 5, more than a strip may hold, so it counts as one wide
// image. 40x16 is no whole multiple and keeps the current count.
int GlyphCountFor(const TBitmap& b, int current) {
  if (b.Height() <= 0 || b.Width() % b.Height() != 0) return current;
  const int n = b.Width() / b.Height();
  return n > 4 ? 1 : std::max(n, 1);
}

// Glyph image `index` and the caption laid out in r as the platform's
// glyph buttons do.
void DrawGlyphAndCaption(TCanvas& c, TRect r, const TBitmap& glyph, int numGlyphs, int index, std::string_view caption,
                         TButtonLayout layout, int margin, int spacing, bool enabled, TColor face, TColor textColor) {
  int gw = 0;
  int gh = 0;
  if (!glyph.Empty()) {
    gw = glyph.Width() / std::max(numGlyphs, 1);
    gh = glyph.Height();
  }
  // DT_CALCRECT only measures: it sets the right and bottom of calc from the text and draws
  // nothing.
  TRect calc = Rect(0, 0, r.Width(), 0);
  if (!caption.empty()) c.DrawText(caption, calc, DT_SINGLELINE | DT_CALCRECT);
  const int tw = caption.empty() ? 0 : calc.Width();
  const int th = caption.empty() ? 0 : calc.Height();
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  // The gap counts only when there is both a glyph and a caption, so that either one alone is
  // centred exactly.
  const int space = (gw == 0 || tw == 0) ? 0 : spacing;
  int gx = 0, gy = 0, tx = 0, ty = 0;
  if (horizontal) {
    const int total = gw + space + tw;
    // A negative margin centres the pair. With r 100 wide, a glyph of 16, spacing 4 and text of
    // 30, total is 50 and start is 25; a glyph on the left then sits at 25 and the text at 45.
    int start = margin < 0 ? (r.Width() - total) / 2 : margin;
    gy = (r.Height() - gh) / 2;
    ty = (r.Height() - th) / 2;
    if (layout == blGlyphLeft) {
      gx = start;
      tx = start + gw + space;
    } else {
      // With the glyph on the right the margin is measured from the right edge: the text starts so
      // far left that text, gap and glyph end margin pixels before that edge.
      tx = margin < 0 ? start : r.Width() - margin - total;
      gx = tx + tw + space;
    }
  } else {
    const int total = gh + space + th;
    int start = margin < 0 ? (r.Height() - total) / 2 : margin;
    gx = (r.Width() - gw) / 2;
    tx = (r.Width() - tw) / 2;
    if (layout == blGlyphTop) {
      gy = start;
      ty = start + gh + space;
    } else {
      ty = margin < 0 ? start : r.Height() - margin - total;
      gy = ty + th + space;
    }
  }
  if (gw > 0) {
    // A strip need not hold an image for each state: with two images, the pressed index 2 falls
    // back to image 0.
    if (index >= numGlyphs) index = 0;
    const TRect src = Rect(index * gw, 0, (index + 1) * gw, gh);
    c.Brush()->SetColor(face);
    // BrushCopy swaps the transparent colour for the brush colour. The style has to be solid,
    // since a clear brush would leave those pixels as they were.
    c.Brush()->SetStyle(bsSolid);
    c.BrushCopy(Bounds(r.Left + gx, r.Top + gy, gw, gh), glyph, src, glyph.TransparentColor());
  }
  if (tw > 0) {
    const TRect tr = Bounds(r.Left + tx, r.Top + ty, tw, th);
    if (!enabled) {
      // Disabled text looks engraved: a highlight copy one pixel down and right first, then the
      // shadow copy over it. The other order would let the highlight cover the shadow.
      TextIn(c, OffsetRect(tr, 1, 1), caption, DT_SINGLELINE, clBtnHighlight);
      TextIn(c, tr, caption, DT_SINGLELINE, clBtnShadow);
    } else {
      TextIn(c, tr, caption, DT_SINGLELINE, textColor);
    }
  }
}

} // namespace

// ---- TSpeedButton --------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TSpeedButton, [](TClassBuilder<TSpeedButton>& c) {
  c.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp);
  c.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex);
  // SetDown turns true into false while GroupIndex is 0, so a Down value takes effect only once
  // the group has been set.
  c.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown);
  PublishStandard(c, {"Caption", "Enabled"});
  c.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat);
  PublishStandard(c, {"Font"});
  c.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  c.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout);
  c.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin);
  c.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs);
  PublishStandard(c, {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing);
  c.Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent);
  PublishStandard(c, {"Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
})

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(new TBitmap()) {
  // Mouse capture is what brings MouseUp here even when the button is released outside, where the
  // press must be cancelled.
  SetControlStyle({csCaptureMouse, csDoubleClicks});
  SetBounds(Left(), Top(), 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* v) {
  glyph_->Assign(v);
  // A null or empty bitmap leaves the count as it was; a strip that GlyphCountFor can read
  // overrides an earlier SetNumGlyphs.
  if (v && v->Height() > 0) numGlyphs_ = GlyphCountFor(*v, numGlyphs_);
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int v) {
  v = std::clamp(v, 1, 4);
  if (numGlyphs_ == v) return;
  numGlyphs_ = v;
  Invalidate();
}

void TSpeedButton::SetFlat(bool v) {
  if (flat_ == v) return;
  flat_ = v;
  Invalidate();
}

// Tells the other speed buttons under the same parent about this button's group, Down and
// AllowAllUp. The call goes straight to each WndProc, so they have settled by the time it returns.
// It does nothing without a group or a parent.
void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m;
  m.Msg = CM_BUTTONPRESSED;
  m.WParam = groupIndex_;
  m.Object = this;
  TWinControl* p = Parent();
  for (int i = 0; i < p->ControlCount(); ++i) {
    TControl* c = p->Controls(i);
    if (c != this && dynamic_cast<TSpeedButton*>(c)) c->WndProc(m);
  }
}

void TSpeedButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  // A down button that may not be released by itself ignores the request; it comes up when another
  // button of its group goes down and its message arrives in WndProc.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  state_ = v ? bsExclusive : bsUp;
  Invalidate();
  if (v) UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v) {
  if (groupIndex_ == v) return;
  groupIndex_ = v;
  // Joining a group while down brings up the button that was down there, and passes this button's
  // AllowAllUp on to the group.
  UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
  if (allowAllUp_ == v) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

void TSpeedButton::SetLayout(TButtonLayout v) {
  layout_ = v;
  Invalidate();
}

void TSpeedButton::SetMargin(int v) {
  // Anything below -1 becomes -1, which DrawGlyphAndCaption takes as centred.
  margin_ = v < -1 ? -1 : v;
  Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
  spacing_ = v;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A button that is already down keeps its bsExclusive look while pressed.
  if (!down_) {
    state_ = bsDown;
    Invalidate();
  }
  dragging_ = true;
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // dragging_ is set only by a left press on an enabled button, so a release without such a press
  // does nothing.
  if (!dragging_ || Button != mbLeft) return;
  dragging_ = false;
  const bool doClick = PtInRect(ClientRect(), Point(X, Y));
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
  } else if (doClick) {
    // Toggles the button. If it was down and AllowAllUp is false, SetDown refuses and the button
    // stays down, but the click below still happens.
    SetDown(!down_);
    if (down_) Invalidate();
    // Set again from down_ because SetDown may have returned early and left state_ alone.
    state_ = down_ ? bsExclusive : bsUp;
  } else {
    // Released outside: the press is dropped and the look goes back to what down_ says.
    state_ = down_ ? bsExclusive : bsUp;
    Invalidate();
  }
  // Last, so that a click handler reads the settled Down value.
  if (doClick) Click();
}

void TSpeedButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_BUTTONPRESSED:
      if (Message.WParam == groupIndex_) {
        auto* sender = dynamic_cast<TSpeedButton*>(Message.Object);
        if (sender && sender != this) {
          // The message also comes from SetGroupIndex and SetAllowAllUp, so this button gives way
          // only if the sender really is down.
          if (sender->Down() && down_) {
            down_ = false;
            state_ = bsUp;
            Invalidate();
          }
          // Assigned directly, not through SetAllowAllUp, which would broadcast again and set the
          // group's buttons calling one another.
          allowAllUp_ = sender->AllowAllUp();
        }
      }
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && Enabled() && Visible() && Parent() &&
          Parent()->Showing()) {
        Click();
        Message.Result = 1;
      }
      return;
    default: break;
  }
  TGraphicControl::WndProc(Message);
}

void TSpeedButton::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  const bool enabled = EnabledInTree();
  TButtonState shown = enabled ? state_ : bsDisabled;
  // down_ outranks an up state, so a button that is down is never shown as up while enabled.
  if (enabled && down_ && state_ == bsUp) shown = bsExclusive;
  const bool pressed = shown == bsDown || shown == bsExclusive;
  // A flat button at rest has no frame, and if it is also transparent no background is painted, so
  // what lies behind stays visible.
  if (!flat_ || pressed) {
    ButtonFace(c, r, pressed, flat_);
  } else if (!transparent_) {
    FillSolid(c, r, Color());
  }
  TRect inner = InflateRect(r, -2, -2);
  if (pressed) inner = OffsetRect(inner, 1, 1);
  // The values of TButtonState serve as image indices, so their order must stay that of the strip:
  // up, disabled, down, exclusive.
  DrawGlyphAndCaption(c, inner, *glyph_, numGlyphs_, static_cast<int>(shown), Caption(), layout_, margin_, spacing_,
                      enabled, clBtnFace, Font()->Color());
}

// ---- TBitBtn -------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TBitBtn, [](TClassBuilder<TBitBtn>& c) {
  c.Property("Cancel", &TButton::Cancel, &TButton::SetCancel);
  PublishStandard(c, {"Caption"});
  c.Property("Default", &TButton::Default, &TButton::SetDefault);
  PublishStandard(c, {"DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
  c.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind);
  c.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout);
  c.Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin);
  c.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, TypeInfoModalResult());
  c.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs);
  PublishStandard(c, {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing);
  PublishStandard(c, {"TabOrder", "TabStop", "Visible", "OnClick", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
                      "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag", "OnEndDrag"});
})

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(new TBitmap()) {}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(TBitmap* v) {
  glyph_->Assign(v);
  if (v && v->Height() > 0) numGlyphs_ = GlyphCountFor(*v, numGlyphs_);
  Invalidate();
}

void TBitBtn::SetNumGlyphs(int v) {
  v = std::clamp(v, 1, 4);
  if (numGlyphs_ == v) return;
  numGlyphs_ = v;
  Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind v) {
  // Setting the same kind again changes nothing, so a caption altered after the first call
  // survives.
  if (kind_ == v) return;
  if (v != bkCustom) {
    // Both tables are indexed by the kind itself and must keep the order and length of
    // TBitBtnKind. bkNo, for example, is 5 and gives "&No" and mrNo.
    static const char* const captions[] = {"",        "OK", "Cancel", "&Help",   "&Yes",   "&No",
                                           "&Close",  "Abort", "&Retry", "&Ignore", "&All"};
    static const TModalResult results[] = {mrNone, mrOk, mrCancel, mrNone,   mrYes,   mrNo,
                                           mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
    SetDefault(v == bkOK || v == bkYes);
    SetCancel(v == bkCancel || v == bkNo);
    // While loading, a caption that is already there wins over the standard one.
    if (!IsLoading() || Caption().empty()) SetCaption(captions[v]);
    SetModalResult(results[v]);
    numGlyphs_ = 2;
  }
  kind_ = v;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout v) {
  layout_ = v;
  Invalidate();
}

void TBitBtn::SetMargin(int v) {
  margin_ = v < -1 ? -1 : v;
  Invalidate();
}

void TBitBtn::SetSpacing(int v) {
  spacing_ = v;
  Invalidate();
}

void TBitBtn::Click() {
  // A close button on a form returns before the base Click; without a parent form it acts as an
  // ordinary button.
  if (kind_ == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) {
      form->Close();
      return;
    }
  }
  TButton::Click();
}

void TBitBtn::WndProc(TMessage& Message) {
  // The base class never sees WM_PAINT, so the whole face has to be drawn in PaintBitButton.
  if (Message.Msg == WM_PAINT) {
    if (TCanvas* c = PaintMessageCanvas(Message)) PaintBitButton(*c);
    return;
  }
  TButton::WndProc(Message);
}

void TBitBtn::PaintBitButton(TCanvas& c) {
  const TRect r = ClientRect();
  TRect f = r;
  // The active button gets a dark one-pixel frame, and the face shrinks by a pixel to make room
  // for it.
  if (IsActive()) {
    c.Brush()->SetColor(cl3DDkShadow);
    c.FrameRect(f);
    f = InflateRect(f, -1, -1);
  }
  const bool down = WindowPushed();
  ButtonFace(c, f, down);
  const bool enabled = EnabledInTree();
  TRect inner = InflateRect(f, -2, -2);
  if (down) inner = OffsetRect(inner, 1, 1);
  // Disabled outranks pressed. A strip with too few images is handled in DrawGlyphAndCaption.
  const int index = !enabled ? 1 : down ? 2 : 0;
  DrawGlyphAndCaption(c, inner, *glyph_, numGlyphs_, index, Caption(), layout_, margin_, spacing_, enabled, clBtnFace,
                      Font()->Color());
  // Measured from the full client rectangle, not from f, so the focus mark does not move when the
  // frame comes or goes.
  if (Focused()) c.DrawFocusRect(InflateRect(r, -4, -4));
}

} // namespace kq
