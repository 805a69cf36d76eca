#pragma once
// TGSpeedButton: a speed button whose picture is a numbered glyph of the
// glyph library, so forms keep only the number.
#include "platform/vcl/Buttons.h"

namespace kqr {

class TGSpeedButton : public kq::TSpeedButton {
  KQ_CLASS(TGSpeedButton, kq::TSpeedButton)
public:
  explicit TGSpeedButton(kq::TComponent* AOwner);
  ~TGSpeedButton() override;

  // 0 is no glyph. The number shows as the caption until its glyph is
  // loaded; a number the library does not hold leaves it there. An error
  // while loading shows "读取 BMP 发生错误" and the number stays.
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int v);
  // Kept with the button; nothing reads it.
  int HintIndex() const { return hintIndex_; }
  void SetHintIndex(int v) { hintIndex_ = v; }

private:
  void LoadGlyph(int index);
  int glyphIndex_ = 0;
  int hintIndex_ = 0;
};

} // namespace kqr
