/*
 * Holds equally sized bitmaps that callers add, fetch and draw by index. Add cuts a wide image
 * into pieces and turns mask pixels into one transparent colour per piece, so after that no
 * separate mask is kept; AddMasked builds on Add and only sets the transparent colour. The list
 * owns its bitmaps, and adding or removing images fires OnChange.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>

namespace kq {

KQ_IMPLEMENT_CLASS(TCustomImageList)

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Changed() { OnChange(this); }

void TCustomImageList::SetWidth(int v) {
  if (v < 1 || v == width_) return;
  width_ = v;
  // Stored images have the old size and are not rescaled, so they go. On an empty list Clear does
  // nothing and OnChange stays silent.
  Clear();
}

void TCustomImageList::SetHeight(int v) {
  if (v < 1 || v == height_) return;
  height_ = v;
  Clear();
}

namespace {

// A colour the image does not use, for the parts a mask hides.
TColor UnusedColor(const TBitmap& b) {
  const TColor candidates[] = {RGB(255, 0, 255), RGB(1, 2, 3), RGB(254, 1, 253), RGB(0, 255, 1)};
  for (TColor c : candidates) {
    bool used = false;
    for (int y = 0; y < b.Height() && !used; ++y)
      for (int x = 0; x < b.Width() && !used; ++x) used = b.PixelColor(x, y) == c;
    if (!used) return c;
  }
  return candidates[0];
}

} // namespace

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->Empty()) return -1;
  const int first = Count();
  // Whole pieces only: an image 50 wide in a list of width 16 gives 3 pieces and its last 2
  // columns are dropped. One narrower than 16 still gives one piece, filled up with white.
  const int pieces = std::max(1, Image->Width() / width_);
  for (int k = 0; k < pieces; ++k) {
    TOwned<TBitmap> piece(new TBitmap());
    piece->SetSize(width_, height_);
    // Looked up over the whole image, not just this piece, so all pieces of one Add share the same
    // transparent colour.
    const TColor hidden = Mask ? UnusedColor(*Image) : clNone;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const int sx = k * width_ + x;
        TColor c = Image->InImage(sx, y) ? Image->PixelColor(sx, y) : clWhite;
        if (Mask && Mask->InImage(sx, y) && IsWhiteish(Mask->PixelColor(sx, y))) c = hidden;
        piece->SetPixelColor(x, y, c);
      }
    }
    if (Mask) {
      piece->SetTransparentColor(hidden);
      piece->SetTransparent(true);
    }
    images_.push_back({std::move(piece)});
  }
  Changed();
  return first;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  const int first = Add(Image, nullptr);
  if (first < 0) return first;
  const TColor rgb = ColorToRGB(MaskColor);
  for (size_t i = static_cast<size_t>(first); i < images_.size(); ++i) {
    TBitmap& b = *images_[i].bitmap;
    // With clDefault each piece takes its own pixel from column 0 of the last row, so pieces cut
    // from one image may have different transparent colours.
    b.SetTransparentColor(MaskColor == clDefault ? b.PixelColor(0, b.Height() - 1) : rgb);
    b.SetTransparent(true);
  }
  return first;
}

void TCustomImageList::Delete(int Index) {
  // Deleting with a bad index raises, while GetBitmap and Draw quietly do nothing.
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
  images_.erase(images_.begin() + Index);
  Changed();
}

void TCustomImageList::Clear() {
  if (images_.empty()) return;
  images_.clear();
  Changed();
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
  if (!Image || Index < 0 || Index >= Count()) return;
  Image->SetSize(width_, height_);
  TCanvas* c = Image->Canvas();
  // The background has to be filled before the image is drawn, since it shows only through the
  // transparent parts.
  if (bkColor_ != clNone) {
    c->Brush()->SetColor(bkColor_);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(Rect(0, 0, width_, height_));
  }
  c->Draw(0, 0, *images_[static_cast<size_t>(Index)].bitmap);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const {
  if (!Canvas || Index < 0 || Index >= Count()) return;
  const TBitmap& b = *images_[static_cast<size_t>(Index)].bitmap;
  if (Enabled) {
    Canvas->Draw(X, Y, b);
    return;
  }
  // Disabled: every visible pixel in the shadow colour.
  const TColor transparent = b.Transparent() ? b.TransparentColor() : clNone;
  // Pixels equal to the transparent colour are skipped, so the disabled image is a flat silhouette
  // in clBtnShadow and the canvas shows through around it.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.PixelColor(x, y) != transparent) Canvas->SetPixel(X + x, Y + y, clBtnShadow);
}

KQ_IMPLEMENT_CLASS(TImageList, [](TClassBuilder<TImageList>& c) {
  c.Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor, TypeInfoColor());
  c.Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight);
  c.Property("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked);
  c.Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth);
  c.Property("OnChange", &TCustomImageList::OnChange);
})
TImageList::~TImageList() = default;

} // namespace kq
