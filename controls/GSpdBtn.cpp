/*
 * Turns a glyph number into the button's picture and image count, taking the pixels from the bound
 * glyph library. SetGlyphIndex shows the number first, and LoadGlyph removes it once a picture has
 * arrived.
 */
#include "controls/GSpdBtn.h"

#include <algorithm>

#include "controls/GlyphLib.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/Dialogs.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TGSpeedButton, [](TClassBuilder<TGSpeedButton>& c) {
  c.Property("GlyphIndex", &TGSpeedButton::GlyphIndex, &TGSpeedButton::SetGlyphIndex);
  c.Property("HintIndex", &TGSpeedButton::HintIndex, &TGSpeedButton::SetHintIndex);
  c.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
})

TGSpeedButton::TGSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

TGSpeedButton::~TGSpeedButton() = default;

void TGSpeedButton::SetGlyphIndex(int v) {
  if (v == glyphIndex_) return;
  glyphIndex_ = v;
  SetCaption(IntToStr(v));
  try {
    LoadGlyph(v);
  } catch (const Exception&) {
    MessageDlg(GB("读取 BMP 发生错误"), mtError, TMsgDlgButtons{mbOK});
  }
}

void TGSpeedButton::LoadGlyph(int index) {
  // With no library bound the maximum is 0, so every positive number ends here and clears the
  // picture.
  if (index == 0 || index > GetMaxBmpID()) {
    SetGlyph(nullptr);
    return;
  }
  TBitmap* glyph = Glyph();
  if (!LoadBmp(*glyph, index)) return;
  SetCaption("");
  // Guards the division below; SetGlyphIndex catches the exception and shows the message.
  if (glyph->Height() == 0) throw EInvalidGraphic("Glyph " + IntToStr(index) + " has no height");
  // Images are taken as square: 64 by 16 gives 4, and 100 by 16 gives 6, held at 4.
  SetNumGlyphs(std::clamp(glyph->Width() / glyph->Height(), 1, 4));
  Invalidate();
}

} // namespace kqr
