/*
 * Implements tool buttons and the bar that places them, the status bar with its panels, and a
 * still picture standing for an animation. A change to a tool button goes through Rearrange to the
 * bar's ArrangeButtons, which sets the bounds of all visible buttons again; while the bar loads
 * this is put off until Loaded. A change to a status panel travels through its collection to
 * TStatusPanels::Update, which repaints the whole bar. The three windowed controls answer WM_PAINT
 * themselves in WndProc, while a tool button draws in Paint. Menus and image lists are only
 * referred to, and Notification clears the pointers when they go.
 */
#include "platform/vcl/ComCtrls.h"

#include <algorithm>

#include "platform/vcl/CtlPaint.h"
#include "platform/vcl/Paint.h"

namespace kq {

using namespace ctl_detail;

// The names stand in the order of the enumerators in the header; a new enumerator needs its name
// at the same place.
KQ_IMPLEMENT_ENUM_TYPE(TToolButtonStyle, "tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider")
KQ_IMPLEMENT_ENUM_TYPE(TStatusPanelStyle, "psText", "psOwnerDraw")
KQ_IMPLEMENT_ENUM_TYPE(TStatusPanelBevel, "pbNone", "pbLowered", "pbRaised")
KQ_IMPLEMENT_ENUM_TYPE(TCommonAVI, "aviNone", "aviFindFolder", "aviFindFile", "aviFindComputer", "aviCopyFiles",
                       "aviCopyFile", "aviRecycleFile", "aviEmptyRecycle", "aviDeleteFile")

namespace {
// Shared by the layout, the painting and the hit test of a drop-down button, so that all three
// agree on where the arrow begins.
constexpr int kArrowWidth = 12;
}

// ---- TToolButton -----------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TToolButton, [](TClassBuilder<TToolButton>& c) {
  // The published names run alphabetically with the events last, so the standard ones are
  // published in pieces between the class's own.
  c.Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp);
  PublishStandard(c, {"Caption"});
  c.Property("Down", &TToolButton::Down, &TToolButton::SetDown);
  c.Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
  PublishStandard(c, {"Enabled"});
  c.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped);
  c.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex);
  PublishStandard(c, {"ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("Style", &TToolButton::Style, &TToolButton::SetStyle);
  PublishStandard(c, {"Visible"});
  c.Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap);
  PublishStandard(c, {"OnClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
})

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  // csClickEvents is not among the styles: MouseUp calls Click itself. The size below equals the
  // bar's default button size.
  SetControlStyle({csCaptureMouse, csSetCaption});
  SetBounds(Left(), Top(), 23, 22);
}

TToolButton::~TToolButton() = default;

// nullptr without a parent or when the parent is no tool bar, so each caller tests the result.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

// The button repaints itself as well, because without a bar, or when ArrangeButtons returns early,
// nothing else here would do it.
void TToolButton::Rearrange() {
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
  Invalidate();
}

void TToolButton::SetStyle(TToolButtonStyle v) {
  if (style_ == v) return;
  style_ = v;
  // A separator is 8 wide unless its description gives its width.
  if ((v == tbsSeparator || v == tbsDivider) && !IsLoading()) SetWidth(8);
  // Comes after the width is set, since ArrangeButtons takes a separator's width from the control
  // itself.
  Rearrange();
}

void TToolButton::SetImageIndex(int v) {
  imageIndex_ = v;
  Invalidate();
}

// Registers with the new menu and signs off from the old one, so that Notification hears when the
// menu goes and a later press finds nullptr instead of a dead pointer.
void TToolButton::SetDropdownMenu(TPopupMenu* v) {
  if (dropdownMenu_ == v) return;
  if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(this);
  dropdownMenu_ = v;
  if (v) v->FreeNotification(this);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dropdownMenu_) dropdownMenu_ = nullptr;
}

void TToolButton::SetDown(bool v) {
  if (down_ == v) return;
  down_ = v;
  if (v && grouped_ && Parent()) {
    // The other down button of the group comes up.
    TWinControl* p = Parent();
    // The group is made of all grouped check buttons with the same parent, wherever they stand;
    // separators do not divide it. Their down_ is written directly, as each needs only a repaint
    // and no further search.
    for (int i = 0; i < p->ControlCount(); ++i) {
      auto* b = dynamic_cast<TToolButton*>(p->Controls(i));
      if (b && b != this && b->grouped_ && b->style_ == tbsCheck && b->down_) {
        b->down_ = false;
        b->Invalidate();
      }
    }
  }
  Invalidate();
}

void TToolButton::SetGrouped(bool v) { grouped_ = v; }

void TToolButton::SetWrap(bool v) {
  wrap_ = v;
  Rearrange();
}

// Empty for the other styles, so no point hits it. A button 35 wide has its arrow from 23 to 35.
TRect TToolButton::ArrowRect() const {
  if (style_ != tbsDropDown) return TRect{};
  return Rect(Width() - kArrowWidth, 0, Width(), Height());
}

// The state changes before the inherited Click, so whatever that runs already sees the new Down. A
// grouped button that is down stays down unless AllowAllUp is set, but the inherited Click still
// runs.
void TToolButton::Click() {
  if (style_ == tbsCheck) {
    if (!down_) {
      SetDown(true);
    } else if (!grouped_ || allowAllUp_) {
      SetDown(false);
    }
  }
  TGraphicControl::Click();
}

void TToolButton::SetParent(TWinControl* AParent) {
  // Must be read before the inherited call, which changes the parent ToolBar() looks at. The old
  // bar then closes the gap and the new one makes room.
  TToolBar* old = ToolBar();
  TGraphicControl::SetParent(AParent);
  if (old) old->ArrangeButtons();
  Rearrange();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || style_ == tbsSeparator || style_ == tbsDivider) return;
  // A press on the arrow opens the menu below the button's left edge and returns with pressed_
  // unset, so the release that follows does not click. Without a menu the arrow acts like the rest
  // of the button.
  if (style_ == tbsDropDown && dropdownMenu_ && PtInRect(ArrowRect(), Point(X, Y))) {
    const TPoint at = ClientToScreen(Point(0, Height()));
    dropdownMenu_->SetPopupComponent(this);
    dropdownMenu_->Popup(at.X, at.Y);
    return;
  }
  pressed_ = true;
  Invalidate();
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !pressed_) return;
  // Cleared before Click, so the button no longer counts as pressed while the click is handled. A
  // release outside the button drops the press without a click.
  pressed_ = false;
  Invalidate();
  if (PtInRect(ClientRect(), Point(X, Y))) Click();
}

void TToolButton::WndProc(TMessage& Message) {
  TGraphicControl::WndProc(Message);
  // Runs after the inherited handling. A new caption can change the button's width when captions
  // are shown, and a hidden button gives up its place.
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_VISIBLECHANGED) Rearrange();
}

void TToolButton::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  TToolBar* bar = ToolBar();
  if (style_ == tbsSeparator || style_ == tbsDivider) {
    if (style_ == tbsDivider) {
      // A line two pixels wide in the middle: from 3 to 5 in a divider 8 wide. A plain separator
      // draws nothing.
      TRect line = Rect(r.Width() / 2 - 1, 0, r.Width() / 2 + 1, r.Height());
      Frame3D(c, line, clBtnShadow, clBtnHighlight);
    }
    return;
  }
  const bool flat = bar && bar->Flat();
  // A button looks the same while the mouse holds it and while Down is set.
  const bool down = pressed_ || down_;
  ButtonFace(c, r, down, flat);
  const TRect body = style_ == tbsDropDown ? Rect(0, 0, r.Width() - kArrowWidth, r.Height()) : r;
  const bool enabled = EnabledInTree();
  // A disabled button takes DisabledImages and falls back to Images when there are none. A list is
  // found only when there is a bar, so the code below may use bar wherever images is set.
  TCustomImageList* images = bar ? (enabled || !bar->DisabledImages() ? bar->Images() : bar->DisabledImages()) : nullptr;
  const bool captions = bar && bar->ShowCaptions() && !Caption().empty();
  const int lh = TextMetrics().TextExtent(*Font(), {}).cy;
  // Centres picture and caption as one block with a pixel between them. In a body 40 high, a
  // picture of 16 and a text line of 13 start at (40 - 16 - 14) / 2 = 5, which puts the caption at
  // 22.
  int top = (body.Height() - (images ? images->Height() : 0) - (captions ? lh + 1 : 0)) / 2;
  if (down) top += 1;
  // The last argument of Draw is false only when a disabled button has to use the ordinary Images.
  if (images && imageIndex_ >= 0) {
    images->Draw(&c, body.Left + (body.Width() - images->Width()) / 2 + (down ? 1 : 0), top, imageIndex_,
                 enabled || bar->DisabledImages());
    top += images->Height() + 1;
  }
  if (captions) {
    TextIn(c, Rect(body.Left, top, body.Right, top + lh), Caption(), DT_CENTER | DT_SINGLELINE,
           enabled ? Font()->Color() : clGrayText);
  }
  if (style_ == tbsDropDown) DownArrow(c, ArrowRect(), enabled ? clBtnText : clGrayText);
}

// ---- TToolBar --------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TToolBar, [](TClassBuilder<TToolBar>& c) {
  PublishStandard(c, {"Align"});
  c.Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight);
  c.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth);
  PublishStandard(c, {"Caption", "Color"});
  c.Property("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages);
  PublishStandard(c, {"Enabled"});
  c.Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat);
  PublishStandard(c, {"Font"});
  c.Property("Images", &TToolBar::Images, &TToolBar::SetImages);
  c.Property("Indent", &TToolBar::Indent, &TToolBar::SetIndent);
  PublishStandard(c, {"ParentColor", "ParentFont", "ParentShowHint", "PopupMenu"});
  c.Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions);
  PublishStandard(c, {"ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnEnter", "OnExit",
                      "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize"});
})

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption});
  SetAlign(alTop);
  SetBounds(Left(), Top(), 150, 29);
}

TToolBar::~TToolBar() = default;

// Children of other classes may sit on the bar; they are neither counted nor placed.
int TToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (dynamic_cast<TToolButton*>(Controls(i))) ++n;
  return n;
}

// Index counts tool buttons only, so it can differ from the index in Controls: with a button, an
// edit field and a button, Buttons(1) is Controls(2). A negative index matches nothing and raises
// too.
TToolButton* TToolBar::Buttons(int Index) const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) {
      if (n++ == Index) return b;
    }
  }
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TToolBar::SetButtonWidth(int v) {
  // At least 1, so that a button keeps some width whatever the caller gives; SetButtonHeight does
  // the same for the height.
  buttonWidth_ = std::max(1, v);
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(int v) {
  buttonHeight_ = std::max(1, v);
  ArrangeButtons();
}

void TToolBar::SetFlat(bool v) {
  flat_ = v;
  // Flat changes only the look of the buttons, so a repaint is enough and no layout is needed.
  Invalidate();
}

void TToolBar::SetShowCaptions(bool v) {
  showCaptions_ = v;
  ArrangeButtons();
}

void TToolBar::SetIndent(int v) {
  indent_ = std::max(0, v);
  ArrangeButtons();
}

void TToolBar::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v) v->FreeNotification(this);
  ArrangeButtons();
}

void TToolBar::SetDisabledImages(TCustomImageList* v) {
  if (disabledImages_ == v) return;
  if (disabledImages_) disabledImages_->RemoveFreeNotification(this);
  disabledImages_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Two separate tests, because one list may serve as both Images and DisabledImages.
  if (AComponent == images_) images_ = nullptr;
  if (AComponent == disabledImages_) disabledImages_ = nullptr;
}

// Walks the buttons with a running position. With the default sizes, a button, a separator and a
// drop-down button stand at 0, 23 and 31, and the row ends at 31 + 23 + 12 = 66.
void TToolBar::ArrangeButtons() {
  // arranging_ turns away calls that come back in while the buttons are being moved. During
  // loading the layout waits for Loaded, and a bar being destroyed needs none.
  if (arranging_ || IsLoading() || HasState(csDestroying)) return;
  arranging_ = true;
  try {
    int x = indent_;
    int y = 0;
    for (int i = 0; i < ButtonCount(); ++i) {
      TToolButton* b = Buttons(i);
      // A hidden button takes no room, and its Wrap does not break the row either.
      if (!b->Visible()) continue;
      int w = buttonWidth_;
      if (b->Style() == tbsSeparator || b->Style() == tbsDivider) {
        w = b->Width();
      } else {
        // The caption is measured without its hotkey mark. A caption 30 wide gives a button of 38,
        // and a drop-down button of 50.
        if (showCaptions_) w = std::max(w, TextMetrics().TextExtent(*b->Font(), StripHotkey(b->Caption())).cx + 8);
        if (b->Style() == tbsDropDown) w += kArrowWidth;
      }
      b->SetBounds(x, y, w, buttonHeight_);
      x += w;
      // The row ends after this button. Only Wrap starts a new row; the bar's own width is not
      // looked at.
      if (b->Wrap()) {
        x = indent_;
        y += buttonHeight_;
      }
    }
  } catch (...) {
    // A flag left set would make every later call return at once, and the bar would never be
    // arranged again.
    arranging_ = false;
    throw;
  }
  arranging_ = false;
  Invalidate();
}

void TToolBar::Loaded() {
  TWinControl::Loaded();
  // Makes up for the calls turned away during loading. It follows the inherited Loaded, since
  // ArrangeButtons still does nothing as long as IsLoading holds.
  ArrangeButtons();
}

void TToolBar::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    // Only the background is drawn here, and the message goes no further. Without a canvas nothing
    // is drawn.
    if (TCanvas* c = PaintMessageCanvas(Message)) FillSolid(*c, ClientRect(), Color());
    return;
  }
  TWinControl::WndProc(Message);
  // Comes after the inherited handling and covers children joining or leaving the bar.
  if (Message.Msg == CM_CONTROLLISTCHANGE) ArrangeButtons();
}

// ---- TStatusBar --------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TStatusPanel, [](TClassBuilder<TStatusPanel>& c) {
  c.Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment);
  c.Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel);
  c.Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle);
  c.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  c.Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth);
})

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}
TStatusPanel::~TStatusPanel() = default;

void TStatusPanel::SetText(const AnsiString& v) {
  // An unchanged text causes no repaint, which matters to programs that set their status text
  // again and again.
  if (text_ == v) return;
  text_ = v;
  Changed(false);
}

void TStatusPanel::SetWidth(int v) {
  width_ = v;
  // true, because the panels to the right of this one move as well.
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel v) {
  bevel_ = v;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle v) {
  style_ = v;
  Changed(false);
}

// Copies the fields directly instead of through the setters, so the bar is told once and not five
// times. A source of another class is left to the inherited Assign.
void TStatusPanel::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TStatusPanel*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  text_ = src->text_;
  width_ = src->width_;
  alignment_ = src->alignment_;
  bevel_ = src->bevel_;
  style_ = src->style_;
  Changed(false);
}

KQ_IMPLEMENT_CLASS(TStatusPanels)

TStatusPanels::TStatusPanels(TStatusBar* AOwner)
    : TCollection([](TCollection* c) { return new TStatusPanel(c); }, AOwner), statusBar_(AOwner) {}

TStatusPanels::~TStatusPanels() = default;

// The cast holds because the factory handed to TCollection makes TStatusPanel items.
TStatusPanel* TStatusPanels::Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }

TStatusPanel* TStatusPanels::Items(int Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }

// The item does not matter: PaintBar draws the bar as a whole, so any change repaints all of it.
void TStatusPanels::Update(TCollectionItem*) {
  if (statusBar_) statusBar_->Invalidate();
}

KQ_IMPLEMENT_CLASS(TStatusBar, [](TClassBuilder<TStatusBar>& c) {
  PublishStandard(c, {"Align", "Color", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
  PublishStandard(c, {"ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel);
  c.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  c.Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip);
  PublishStandard(c, {"Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize"});
})

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner), panels_(new TStatusPanels(this)) {
  // csOpaque fits PaintBar, which fills the whole client area before it draws anything else.
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
  SetColor(clBtnFace);
  SetAlign(alBottom);
  SetBounds(Left(), Top(), 150, 19);
}

TStatusBar::~TStatusBar() = default;

// Copies the items; the bar keeps its own collection and does not take over v.
void TStatusBar::SetPanels(TStatusPanels* v) { panels_->Assign(v); }

void TStatusBar::SetSimplePanel(bool v) {
  simplePanel_ = v;
  Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& v) {
  simpleText_ = v;
  Invalidate();
}

void TStatusBar::SetSizeGrip(bool v) {
  sizeGrip_ = v;
  Invalidate();
}

void TStatusBar::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    if (TCanvas* c = PaintMessageCanvas(Message)) PaintBar(*c);
    return;
  }
  TWinControl::WndProc(Message);
}

void TStatusBar::PaintBar(TCanvas& c) {
  const TRect client = ClientRect();
  FillSolid(c, client, Color());
  const TColor textColor = EnabledInTree() ? Font()->Color() : clGrayText;
  auto panel = [&](TRect r, const AnsiString& text, TAlignment align, TStatusPanelBevel bevel) {
    if (bevel != pbNone) {
      // Frame3D works on a copy, so the text below is inset from the panel's full rectangle.
      TRect f = r;
      Frame3D(c, f, bevel == pbLowered ? clBtnShadow : clBtnHighlight, bevel == pbLowered ? clBtnHighlight : clBtnShadow);
    }
    // With DT_NOPREFIX an "&" in the text shows as itself and not as an underline.
    const unsigned a = align == taRightJustify ? DT_RIGHT : align == taCenter ? DT_CENTER : DT_LEFT;
    TextIn(c, InflateRect(r, -2, -1), text, a | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, textColor);
  };
  // A bar without panels shows SimpleText too, but without a bevel; only SimplePanel gives it the
  // lowered frame.
  if (simplePanel_ || panels_->Count() == 0) {
    panel(Rect(0, 2, client.Right, client.Bottom), simpleText_, taLeftJustify, simplePanel_ ? pbLowered : pbNone);
    return;
  }
  int x = 0;
  for (int i = 0; i < panels_->Count(); ++i) {
    const TStatusPanel* p = panels_->Items(i);
    const bool last = i == panels_->Count() - 1;
    // The last panel runs to the right edge whatever its Width. Three panels of 50 in a bar 300
    // wide cover 0 to 50, 52 to 102 and 104 to 300.
    const int right = last ? client.Right : x + p->Width();
    panel(Rect(x, 2, right, client.Bottom), p->Text(), p->Alignment(), p->Bevel());
    x = right + 2;
  }
}

// ---- TAnimate --------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TAnimate, [](TClassBuilder<TAnimate>& c) {
  c.Property("Active", &TAnimate::Active, &TAnimate::SetActive);
  PublishStandard(c, {"Align"});
  c.Property("Center", &TAnimate::Center, &TAnimate::SetCenter);
  PublishStandard(c, {"Color"});
  c.Property("CommonAVI", &TAnimate::CommonAVI, &TAnimate::SetCommonAVI);
  PublishStandard(c, {"ParentColor", "ParentShowHint"});
  c.Property("Repetitions", &TAnimate::Repetitions, &TAnimate::SetRepetitions);
  PublishStandard(c, {"ShowHint"});
  c.Property("Transparent", &TAnimate::Transparent, &TAnimate::SetTransparent);
  PublishStandard(c, {"Visible"});
})

TAnimate::TAnimate(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(Left(), Top(), 100, 80); }

TAnimate::~TAnimate() = default;

void TAnimate::SetCommonAVI(TCommonAVI v) {
  if (commonAVI_ == v) return;
  commonAVI_ = v;
  // Keeps the rule that an active control has an animation; SetActive holds to it from the other
  // side.
  if (v == aviNone) active_ = false;
  Invalidate();
}

void TAnimate::SetActive(bool v) {
  // Done before the comparison, so a refused start on a stopped control changes nothing and causes
  // no repaint.
  if (v && commonAVI_ == aviNone) v = false;
  if (active_ == v) return;
  active_ = v;
  Invalidate();
}

// The frame numbers are not used. Count is only stored, and Active stays true until Stop,
// SetActive(false) or aviNone ends it.
void TAnimate::Play(int, int, int Count) {
  repetitions_ = Count;
  SetActive(true);
}

void TAnimate::Stop() { SetActive(false); }

void TAnimate::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    if (TCanvas* c = PaintMessageCanvas(Message)) {
      FillSolid(*c, ClientRect(), Color());
      // With aviNone only the background shows. The box is 24 by 24 in the middle: in the default
      // 100 by 80 its corner is at (38, 28). Active is not looked at, so a running and a stopped
      // control look alike.
      if (commonAVI_ != aviNone) {
        // The animation's first frame stands for all of it: a page and a lens.
        const TRect r = Bounds(ClientRect().Width() / 2 - 12, ClientRect().Height() / 2 - 12, 24, 24);
        FillSolid(*c, r, clWindow);
        // FrameRect draws with the brush, so the brush takes the border colour first.
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(r);
      }
    }
    return;
  }
  TWinControl::WndProc(Message);
}

} // namespace kq
