#pragma once
// Glyph buttons: the speed button (a graphic control that can stay down,
// alone or in a group) and the bit button (a push button with a glyph and
// a kind that gives it a caption and a modal result).
//
// A glyph is a strip of NumGlyphs images of equal width: up, disabled,
// clicked, down. A missing image falls back to the first. The glyph's
// transparent colour shows the button face.
#include "platform/base/Api.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/StdCtrls.h"

namespace kq {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
KQ_DECLARE_ENUM_TYPE(KQ_API, TButtonLayout)
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
KQ_DECLARE_ENUM_TYPE(KQ_API, TButtonState)
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
KQ_DECLARE_ENUM_TYPE(KQ_API, TBitBtnKind)

class KQ_API TSpeedButton : public TGraphicControl {
  KQ_CLASS(TSpeedButton, TGraphicControl)
public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;

  TBitmap* Glyph() const { return glyph_.get(); }
  // A copy of v; a strip whose width is a multiple of its height (at most
  // four images) sets NumGlyphs.
  void SetGlyph(TBitmap* v);
  int NumGlyphs() const { return numGlyphs_; }
  // 1 to 4.
  void SetNumGlyphs(int v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  // A button of a group (GroupIndex not 0) stays down; another button of
  // the group going down brings it up. Setting Down fires nothing.
  bool Down() const { return down_; }
  void SetDown(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  // The down button of the group may be clicked up.
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  // -1 centres glyph and caption together.
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  TButtonState State() const { return state_; }

  void Click() override;
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  void UpdateExclusive();
  TOwned<TBitmap> glyph_;
  int numGlyphs_ = 1;
  bool flat_ = false;
  bool down_ = false;
  bool dragging_ = false;
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  bool transparent_ = true;
  TButtonState state_ = bsUp;
};

class KQ_API TBitBtn : public TButton {
  KQ_CLASS(TBitBtn, TButton)
public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;

  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* v);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  // A kind other than bkCustom sets Default (OK, Yes), Cancel (Cancel,
  // No), the modal result and, unless loading left a caption, the caption.
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);

  // A close button closes its form instead.
  void Click() override;
  void WndProc(TMessage& Message) override;

private:
  void PaintBitButton(TCanvas& Canvas);
  TOwned<TBitmap> glyph_;
  int numGlyphs_ = 1;
  TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
};

} // namespace kq
