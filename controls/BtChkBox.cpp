/*
 * A check box that paints its own mark from one of three bitmaps, for checked, unchecked and
 * grayed. Clicks, the space bar and the accelerator all end in Toggle, which picks the next state;
 * setters store a value and invalidate, and Paint later draws everything from the stored fields.
 * Each bitmap has a count of one or two images side by side, the second being for the disabled
 * look. The built-in images are drawn from character art and return when a glyph is set to null.
 */
#include "controls/BtChkBox.h"

#include <cstring>

#include "platform/vcl/Canvas.h"

namespace kqr {

using namespace kq;

namespace {

// 19 x 14, one character a pixel: '.' olive (transparent), 'W' white, 'G'
// grey, 'S' silver, 'B' blue.
const char* const kChecked[14] = {
    "WWWWWWWWWWWWG.B....", "WSSSSSSSSSSSGBB....", "WSSSSSSSSSSSBBB....", "WSSSSSSSSSSBBB.....",
    "WSSSSSSSSSBBB......", "WSSBSSSSSBBBG......", "WSSBBSSSBBBSG......", "WSSBBBSBBBSSG......",
    "WSSSBBBBBSSSG......", "WSSSSBBBSSSSG......", "WSSSSSBSSSSSG......", "WSSSSSSSSSSSG......",
    "GGGGGGGGGGGGG......", "...................",
};
const char* const kUnchecked[14] = {
    "WWWWWWWWWWWWG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......",
    "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......",
    "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......",
    "GGGGGGGGGGGGG......", "...................",
};
// The mark runs over the frame into the last two rows, so this image needs the full 14 rows. As in
// the other two, the bottom left pixel is '.', which automatic transparency relies on.
const char* const kGrayed[14] = {
    "WWWWWWWWWWWWG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......",
    "WSSSSBBBBSSSG......", "WSSSBBSSBBSSG......", "WSSSSSSSBBSSG......", "WSSSSSSBBSSSG......",
    "WSSSSSBBSSSSG......", "WSSSSSBBSSSSG......", "WSSSSSSSSSSSG......", "WSSSSSSSSSSSG......",
    "GGGGGGBBGGGGG......", "......BB...........",
};

// Any character without a case of its own becomes olive, the transparent colour.
TColor ArtColor(char c) {
  switch (c) {
    case 'W': return RGB(255, 255, 255);
    case 'G': return RGB(128, 128, 128);
    case 'S': return RGB(192, 192, 192);
    case 'B': return RGB(0, 0, 255);
    default: return RGB(128, 128, 0);
  }
}

} // namespace

bool LoadCheckBoxImage(TBitmap& bitmap, const char* name) {
  const char* const* art = nullptr;
  if (std::strcmp(name, "CHECKED") == 0) art = kChecked;
  else if (std::strcmp(name, "UNCHECKED") == 0) art = kUnchecked;
  else if (std::strcmp(name, "GRAYED") == 0) art = kGrayed;
  // An unknown name, including one in lower case, leaves the bitmap untouched.
  if (!art) return false;
  bitmap.SetPixelFormat(pf24bit);
  // The size must match the art: the loops index 14 rows of 19 characters without checking.
  bitmap.SetSize(19, 14);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 19; ++x) bitmap.SetPixelColor(x, y, ArtColor(art[y][x]));
  // In the VCL this mode takes the transparent colour from the bottom left pixel, here olive.
  bitmap.SetTransparentMode(tmAuto);
  return true;
}

KQ_IMPLEMENT_CLASS(TBitCheckBox, [](TClassBuilder<TBitCheckBox>& c) {
  c.Property("Alignment", &TBitCheckBox::Alignment, &TBitCheckBox::SetAlignment, TypeInfoLeftRight());
  c.Property("AllowGrayed", &TBitCheckBox::AllowGrayed, &TBitCheckBox::SetAllowGrayed);
  PublishStandard(c, {"Caption"});
  c.Property("Checked", &TBitCheckBox::Checked, &TBitCheckBox::SetChecked);
  c.Property("CheckedGlyph", &TBitCheckBox::CheckedGlyph, &TBitCheckBox::SetCheckedGlyph);
  c.Property("GrayedGlyph", &TBitCheckBox::GrayedGlyph, &TBitCheckBox::SetGrayedGlyph);
  c.Property("UncheckedGlyph", &TBitCheckBox::UncheckedGlyph, &TBitCheckBox::SetUncheckedGlyph);
  // The counts are published after the glyphs because setting a glyph can change its count; a
  // count applied afterwards has the last word.
  c.Property("CheckedNumGlyphs", &TBitCheckBox::CheckedNumGlyphs, &TBitCheckBox::SetCheckedNumGlyphs);
  c.Property("GrayedNumGlyphs", &TBitCheckBox::GrayedNumGlyphs, &TBitCheckBox::SetGrayedNumGlyphs);
  c.Property("UncheckedNumGlyphs", &TBitCheckBox::UncheckedNumGlyphs, &TBitCheckBox::SetUncheckedNumGlyphs);
  c.Property("State", &TBitCheckBox::State, &TBitCheckBox::SetState);
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font", "ParentColor", "ParentCtl3D",
                      "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                      "OnClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                      "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TBitCheckBox::TBitCheckBox(TComponent* AOwner)
    : TCustomControl(AOwner), checkedGlyph_(new TBitmap()), uncheckedGlyph_(new TBitmap()),
      grayedGlyph_(new TBitmap()) {
  // No mouse capture, no double clicks: a quick second click toggles again.
  SetControlStyle(TControlStyle{csClickEvents, csSetCaption});
  SetBounds(Left(), Top(), 97, 17);
  SetParentCtl3D(true);
  SetTabStop(true);
  // The images are loaded directly, not through SetGlyph, so the counts keep their initial values.
  LoadCheckBoxImage(*checkedGlyph_, "CHECKED");
  LoadCheckBoxImage(*uncheckedGlyph_, "UNCHECKED");
  LoadCheckBoxImage(*grayedGlyph_, "GRAYED");
}

TBitCheckBox::~TBitCheckBox() = default;

void TBitCheckBox::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TBitCheckBox::SetState(TCheckBoxState v) {
  if (state_ == v) return;
  state_ = v;
  Invalidate();
}

// Shared by the three glyph setters. An image is copied into the bitmap the control owns, so the
// caller keeps v; null brings back the built-in art.
void TBitCheckBox::SetGlyph(TOwned<TBitmap>& glyph, TBitmap* v, const char* resource, int& count) {
  if (v)
    glyph->Assign(v);
  else
    LoadCheckBoxImage(*glyph, resource);
  // A strip of whole images sets the count; an image without height has
  // no count to give.
  if (glyph->Height() > 0 && glyph->Width() % glyph->Height() == 0) SetCount(count, glyph->Width() / glyph->Height());
  Invalidate();
}

void TBitCheckBox::SetCheckedGlyph(TBitmap* v) { SetGlyph(checkedGlyph_, v, "CHECKED", checkedNum_); }
void TBitCheckBox::SetUncheckedGlyph(TBitmap* v) { SetGlyph(uncheckedGlyph_, v, "UNCHECKED", uncheckedNum_); }
void TBitCheckBox::SetGrayedGlyph(TBitmap* v) { SetGlyph(grayedGlyph_, v, "GRAYED", grayedNum_); }

void TBitCheckBox::SetCount(int& count, int v) {
  // Keeps the count at 1 or 2: 0 becomes 1 and 5 becomes 2. Paint divides by it, so it must never
  // be 0.
  count = v < 1 ? 1 : v > 2 ? 2 : v;
  Invalidate();
}

void TBitCheckBox::SetCheckedNumGlyphs(int v) { SetCount(checkedNum_, v); }
void TBitCheckBox::SetUncheckedNumGlyphs(int v) { SetCount(uncheckedNum_, v); }
void TBitCheckBox::SetGrayedNumGlyphs(int v) { SetCount(grayedNum_, v); }

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it grayed is
// skipped. A grayed state set through State still moves on to checked.
void TBitCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TBitCheckBox::Click() {
  // Toggles before the inherited Click raises OnClick, so the handler reads the new state.
  Toggle();
  TCustomControl::Click();
  // The VCL raises an exception when focus goes to a control that cannot take it, hence the two
  // tests.
  if (Showing() && CanFocus()) SetFocus();
}

void TBitCheckBox::KeyPress(char& Key) {
  // The inherited call runs OnKeyPress first. Key is a reference, so a handler can change it and
  // stop the space from toggling.
  TCustomControl::KeyPress(Key);
  if (Key == ' ') Click();
}

void TBitCheckBox::DoEnter() {
  // The focus rectangle depends on Focused, so gaining or losing focus needs a repaint.
  Invalidate();
  TCustomControl::DoEnter();
}

void TBitCheckBox::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

void TBitCheckBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGCHAR:
      // The accelerator toggles without OnClick.
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && Enabled() && CanFocus()) {
        SetFocus();
        // Moving the focus can fail, for example when the control being left takes it back; the
        // state then stays unchanged. The key still counts as handled.
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
      }
      break;
    case CM_CTL3DCHANGED:
      // The inherited handling goes first here and in the next group, so the later steps work with
      // the updated settings.
      TCustomControl::WndProc(Message);
      Realign();
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case CM_SYSCOLORCHANGE:
      TCustomControl::WndProc(Message);
      Invalidate();
      return;
    default: break;
  }
  TCustomControl::WndProc(Message);
}

void TBitCheckBox::Paint() {
  TCanvas& c = *Canvas();
  const TRect client = ClientRect();
  c.Brush()->SetColor(Color());
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(client);
  // A clear brush keeps text from filling its background; otherwise the gray caption would cover
  // its own shadow below.
  c.Brush()->SetStyle(bsClear);

  const TBitmap* glyph = uncheckedGlyph_.get();
  int count = uncheckedNum_;
  if (state_ == cbChecked) {
    glyph = checkedGlyph_.get();
    count = checkedNum_;
  } else if (state_ == cbGrayed) {
    glyph = grayedGlyph_.get();
    count = grayedNum_;
  }
  // Width of one image in the strip: 28 pixels with a count of 2 give 14.
  const int g = glyph->Width() / count;

  const AnsiString caption = Caption();
  const int textHeight = c.TextHeight(caption);
  TRect r;
  r.Left = alignment_ == taRightJustify ? g + 4 : 1;
  // TextWidth also measures the '&' that marks the accelerator, but DrawText does not show it, so
  // one is taken off.
  r.Right = r.Left + c.TextWidth(caption) - (caption.find('&') != AnsiString::npos ? c.TextWidth("&") : 0);
  // Centres the caption with a small margin: client height 17 and text height 13 give top 0 and
  // bottom 16.
  r.Top = (ClientHeight() - textHeight) / 2 - 2;
  r.Bottom = r.Top + textHeight + 3;
  // Cuts a long caption at the client area, which also limits the focus rectangle built from r.
  r = IntersectRect(r, client);

  const TColor fontColor = c.Font()->Color();
  const unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  if (Enabled()) {
    c.DrawText(caption, r, flags);
  } else {
    if (Ctl3D()) {
      // The highlight copy, one pixel down and right, must be drawn first so that the gray text
      // lies over it.
      TRect shadow = OffsetRect(r, 1, 1);
      c.Font()->SetColor(clBtnHighlight);
      c.DrawText(caption, shadow, flags);
    }
    c.Font()->SetColor(clGrayText);
    c.DrawText(caption, r, flags);
  }
  c.Font()->SetColor(fontColor);
  // BrushCopy fills the transparent pixels with the brush colour, so the brush must be solid and
  // in the control's colour again before the glyph is drawn.
  c.Brush()->SetColor(Color());
  c.Brush()->SetStyle(bsSolid);

  if (Focused()) {
    // Grows the caption's rectangle by a pixel on each side, except where the left, top or bottom
    // edge has no room.
    TRect f = r;
    if (f.Left > 0) --f.Left;
    if (f.Top > 0) --f.Top;
    ++f.Right;
    if (f.Bottom < Height()) ++f.Bottom;
    c.DrawFocusRect(f);
  }

  // The glyph takes the side opposite the caption: the right end for taLeftJustify, otherwise the
  // left.
  const int left = alignment_ == taLeftJustify ? ClientWidth() - g : 0;
  const int top = (ClientHeight() - glyph->Height()) / 2;
  // A disabled control uses the second image only if there is one; with a single image the mark
  // looks the same as when enabled.
  const int image = (!Enabled() && count == 2) ? 1 : 0;
  c.BrushCopy(Bounds(left, top, g, glyph->Height()), *glyph, Bounds(image * g, 0, g, glyph->Height()),
              glyph->TransparentColor());
}

} // namespace kqr
