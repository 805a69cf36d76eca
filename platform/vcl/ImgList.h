#pragma once
// Image lists: images of one size, each with its transparent parts, drawn
// by index (tool bars, list views, menus).
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Classes.h"

namespace kq {

class KQ_API TCustomImageList : public TComponent {
  KQ_CLASS(TCustomImageList, TComponent)
public:
  explicit TCustomImageList(TComponent* AOwner);
  ~TCustomImageList() override;

  // 16 x 16 unless set; changing a size empties the list.
  int Width() const { return width_; }
  void SetWidth(int v);
  int Height() const { return height_; }
  void SetHeight(int v);
  int Count() const { return static_cast<int>(images_.size()); }
  // The colour behind images drawn by GetBitmap (clNone: none).
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor v) { bkColor_ = v; }
  bool Masked() const { return masked_; }
  void SetMasked(bool v) { masked_ = v; }

  // Cuts Image into Width-wide pieces and appends them; white pixels of
  // Mask (when given) are transparent. Answers the index of the first new
  // image, -1 when none was added.
  int Add(TBitmap* Image, TBitmap* Mask);
  // The same with the pixels of MaskColor transparent.
  int AddMasked(TBitmap* Image, TColor MaskColor);
  void Delete(int Index);
  void Clear();
  // Image Index on a Width x Height bitmap (what was there stays behind
  // the transparent parts, or BkColor when set). Nothing for a bad index.
  void GetBitmap(int Index, TBitmap* Image) const;
  // Draws image Index at (X, Y); a disabled image is drawn in the shadow
  // colour.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true) const;

  TNotifyEvent OnChange;

private:
  struct Entry {
    TOwned<TBitmap> bitmap;
  };
  void Changed();
  int width_ = 16;
  int height_ = 16;
  TColor bkColor_ = clNone;
  bool masked_ = true;
  std::vector<Entry> images_;
};

class KQ_API TImageList : public TCustomImageList {
  KQ_CLASS(TImageList, TCustomImageList)
public:
  using TCustomImageList::TCustomImageList;
  ~TImageList() override;
};

} // namespace kq
