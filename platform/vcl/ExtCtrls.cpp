/*
 * Implements panels, decorative bevels and a splitter that resizes its neighbour. The panel's
 * AdjustClientRect and Paint count the bevels and border width in the same way, so a change to one
 * must be made in the other. Property setters that compare first skip the repaint when nothing
 * changes. A splitter drag runs from MouseDown, which picks the neighbour and notes the start,
 * through MouseMove, which resizes it, to MouseUp, which reports the move; the three share
 * dragged_, downAt_ and startSize_.
 */
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

#include "platform/vcl/CtlPaint.h"

namespace kq {

using namespace ctl_detail;

KQ_IMPLEMENT_ENUM_TYPE(TBevelShape, "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine",
                       "bsSpacer")
KQ_IMPLEMENT_ENUM_TYPE(TBevelStyle, "bsLowered", "bsRaised")

// ---- TCustomPanel ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomPanel)

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // This replaces the inherited style set instead of adding to it. csOpaque fits Paint, which
  // covers the whole client area.
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable});
  SetBounds(Left(), Top(), 185, 41);
  SetColor(clBtnFace);
}

TCustomPanel::~TCustomPanel() = default;

// For properties that change the inset of the client area: aligned children have to be laid out
// again as well as the panel repainted. Alignment moves only the caption, so its setter just
// invalidates.
void TCustomPanel::Changed() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
  if (bevelInner_ == v) return;
  bevelInner_ = v;
  Changed();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
  if (bevelOuter_ == v) return;
  bevelOuter_ = v;
  Changed();
}

void TCustomPanel::SetBevelWidth(int v) {
  // Clamped before the comparison, so setting 0 on a panel whose width is already 1 counts as no
  // change.
  if (v < 1) v = 1;
  if (bevelWidth_ == v) return;
  bevelWidth_ = v;
  Changed();
}

void TCustomPanel::SetBorderWidth(int v) {
  if (v < 0) v = 0;
  if (borderWidth_ == v) return;
  borderWidth_ = v;
  Changed();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  RecreateWnd();
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) const {
  TCustomControl::AdjustClientRect(Rect);
  // With a border of 3, bevels of width 2 and both bevels on, children are kept 3 + 2 + 2 = 7
  // pixels from each side. The default panel, with just the outer bevel, gives 1.
  int inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  Rect = InflateRect(Rect, -inset, -inset);
}

void TCustomPanel::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  // Each Frame3D call draws along the edge of r and shrinks it, so the next part lands inside the
  // last. The calls below must therefore keep their order: outer bevel, border, inner bevel, then
  // the fill of what remains.
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    const bool lowered = cut == bvLowered;
    Frame3D(c, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
  };
  if (borderStyle_ == bsSingle) {
    c.Brush()->SetColor(clWindowFrame);
    c.FrameRect(r);
    r = InflateRect(r, -1, -1);
  }
  bevel(bevelOuter_);
  // The same colour on both sides makes the border a flat band in the panel's own colour.
  Frame3D(c, r, Color(), Color(), borderWidth_);
  bevel(bevelInner_);
  FillSolid(c, r, Color());
  const int h = c.TextHeight("W");
  TRect t = r;
  // Centres one line of text. In a default panel 41 high, r runs from 1 to 40; with a text height
  // of 13 the line goes from 14 to 27.
  t.Top = (r.Top + r.Bottom - h) / 2;
  t.Bottom = t.Top + h;
  unsigned flags = DT_VCENTER | DT_SINGLELINE;
  flags |= alignment_ == taLeftJustify ? DT_LEFT : alignment_ == taRightJustify ? DT_RIGHT : DT_CENTER;
  TextIn(c, t, Caption(), flags, EnabledInTree() ? Font()->Color() : clGrayText);
}

KQ_IMPLEMENT_CLASS(TPanel, [](TClassBuilder<TPanel>& c) {
  PublishStandard(c, {"Align"});
  c.Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment);
  c.Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner);
  c.Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter);
  c.Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth);
  c.Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth);
  c.Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle, TypeInfoBorderStyle());
  PublishStandard(c, {"Caption", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font",
                      "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                      "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver",
                      "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                      "OnResize", "OnStartDock", "OnStartDrag"});
})
TPanel::~TPanel() = default;

// ---- TBevel ----------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TBevel, [](TClassBuilder<TBevel>& c) {
  PublishStandard(c, {"Align", "ParentShowHint"});
  c.Property("Shape", &TBevel::Shape, &TBevel::SetShape);
  PublishStandard(c, {"ShowHint"});
  c.Property("Style", &TBevel::Style, &TBevel::SetStyle);
  PublishStandard(c, {"Visible"});
})

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // Adds to the inherited styles, unlike the panel, which replaces them.
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(Left(), Top(), 50, 50);
}

TBevel::~TBevel() = default;

void TBevel::SetShape(TBevelShape v) {
  if (shape_ == v) return;
  shape_ = v;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
  if (style_ == v) return;
  style_ = v;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas& c = *Canvas();
  // c1 colours the top and left side and c2 the bottom and right, so swapping them turns a sunken
  // look into a raised one.
  const TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = Width();
  const int h = Height();
  auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
    c.Pen()->SetColor(color);
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox: {
      TRect r = ClientRect();
      Frame3D(c, r, c1, c2);
      break;
    }
    case bsFrame: {
      // Two one-colour rectangles set one pixel apart form a groove or ridge. At 50 by 50 the
      // first covers 0 to 48 and the second 1 to 49. r is assigned anew because Frame3D has shrunk
      // it.
      TRect r = Rect(0, 0, w - 1, h - 1);
      Frame3D(c, r, c1, c1);
      r = Rect(1, 1, w, h);
      Frame3D(c, r, c2, c2);
      break;
    }
    case bsTopLine:
      // LineTo leaves out its end point, so ending at w still paints the last column, w - 1. The
      // second line lies right beside the first to give the etched look.
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    // Draws nothing; the control only takes up room in the layout.
    case bsSpacer: break;
  }
}

// ---- TSplitter -------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TSplitter, [](TClassBuilder<TSplitter>& c) {
  PublishStandard(c, {"Align"});
  c.Property("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled);
  PublishStandard(c, {"Color"});
  c.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize);
  PublishStandard(c, {"ParentColor", "Visible"});
  c.Property("OnMoved", &TSplitter::OnMoved);
})

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle({csCaptureMouse});
  SetAlign(alLeft);
  SetBounds(Left(), Top(), 3, 100);
  // Matches the alLeft alignment set above; Loaded corrects it when the alignment read in is top
  // or bottom.
  SetCursor(crHSplit);
}

TSplitter::~TSplitter() = default;

void TSplitter::SetBeveled(bool v) {
  if (beveled_ == v) return;
  beveled_ = v;
  Invalidate();
}

TControl* TSplitter::ResizedControl() const {
  TWinControl* p = Parent();
  if (!p) return nullptr;
  for (int i = 0; i < p->ControlCount(); ++i) {
    TControl* c = p->Controls(i);
    // Only visible siblings with the splitter's own alignment qualify, and the edges must meet
    // exactly. For alLeft, a panel at 0 with width 120 matches a splitter at 120, but not one at
    // 121. The first match in the parent's order is returned; an alignment other than the four
    // sides finds none.
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    bool touches = false;
    switch (Align()) {
      case alLeft: touches = c->Left() + c->Width() == Left(); break;
      case alRight: touches = c->Left() == Left() + Width(); break;
      case alTop: touches = c->Top() + c->Height() == Top(); break;
      case alBottom: touches = c->Top() == Top() + Height(); break;
      default: break;
    }
    if (touches) return c;
  }
  return nullptr;
}

void TSplitter::Loaded() {
  TGraphicControl::Loaded();
  // Runs after the properties have been read, so Align is final. Cursors other than the two split
  // cursors are left alone.
  if (Cursor() == crHSplit || Cursor() == crVSplit) SetCursor(Align() == alTop || Align() == alBottom ? crVSplit : crHSplit);
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  dragged_ = ResizedControl();
  // Kept in screen coordinates because the splitter itself moves as its neighbour is resized,
  // which would shift client coordinates under the mouse.
  downAt_ = ClientToScreen(Point(X, Y));
  if (dragged_) startSize_ = (Align() == alLeft || Align() == alRight) ? dragged_->Width() : dragged_->Height();
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!dragged_ || !Shift.Contains(ssLeft)) return;
  const TPoint at = ClientToScreen(Point(X, Y));
  int delta = 0;
  int room = 0;
  const TRect client = Parent()->ClientRect();
  // On the right and bottom the neighbour lies beyond the splitter, so moving left or up makes it
  // larger and the sign is reversed.
  switch (Align()) {
    case alLeft: delta = at.X - downAt_.X; room = client.Width(); break;
    case alRight: delta = downAt_.X - at.X; room = client.Width(); break;
    case alTop: delta = at.Y - downAt_.Y; room = client.Height(); break;
    case alBottom: delta = downAt_.Y - at.Y; room = client.Height(); break;
    default: return;
  }
  // Leaves minSize_ and the splitter's own thickness free: room 400, minimum 30 and thickness 3
  // give 367. The outer max is needed because std::clamp requires its upper limit not to be below
  // the lower; a room of 40 would give 7 and becomes 30.
  const int maxSize = std::max(minSize_, room - minSize_ - ((Align() == alLeft || Align() == alRight) ? Width() : Height()));
  // Counted from the size at the press, not from the last step, so overshoot past a limit does not
  // add up. From 120, a move of +300 stops at 367 and one of -100 at 30.
  const int size = std::clamp(startSize_ + delta, minSize_, maxSize);
  if (Align() == alLeft || Align() == alRight) {
    dragged_->SetWidth(size);
  } else {
    dragged_->SetHeight(size);
  }
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !dragged_) return;
  // Read back from the control, so the comparison uses the size it really has. A drag that ends at
  // the starting size raises no event.
  const int size = (Align() == alLeft || Align() == alRight) ? dragged_->Width() : dragged_->Height();
  // Cleared before OnMoved, so the handler runs with the drag already over.
  dragged_ = nullptr;
  if (size != startSize_) OnMoved(this);
}

void TSplitter::Paint() {
  TCanvas& c = *Canvas();
  FillSolid(c, ClientRect(), Color());
  if (!beveled_) return;
  TRect r = ClientRect();
  Frame3D(c, r, clBtnHighlight, clBtnShadow);
}

} // namespace kq
