#pragma once
// TBitmap: our own pixel buffer, 24-bit colour or monochrome, with scan
// lines, a transparent colour and a raster canvas drawing on it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/base/Exceptions.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"

namespace kq {

class TCanvas;
class TRasterCanvas;

// An image file that cannot be read or written.
KQ_EXCEPTION_CLASS(EInvalidGraphic, Exception)
// An operation the image cannot do (a scan line outside the image).
KQ_EXCEPTION_CLASS(EInvalidGraphicOperation, Exception)

enum TPixelFormat { pf1bit, pf24bit };
enum TTransparentMode { tmAuto, tmFixed };

class KQ_API TBitmap : public TPersistent {
  KQ_CLASS(TBitmap, TPersistent)
public:
  // An empty 24-bit image.
  TBitmap();
  ~TBitmap() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int value);
  void SetHeight(int value);
  // Keeps the content of the top-left part both sizes share; new pixels
  // are white. Negative sizes count as 0.
  void SetSize(int width, int height);
  bool Empty() const { return width_ == 0 || height_ == 0; }

  TPixelFormat PixelFormat() const { return format_; }
  // Converts in place the way the platform converts through its canvas:
  // to monochrome, a pixel becomes 1 (white) exactly when it equals the
  // canvas's background colour (its brush colour unless SetBkColor said
  // otherwise) and 0 (black) otherwise; to colour, 0 becomes the canvas's
  // text colour (its font colour) and 1 the background colour.
  void SetPixelFormat(TPixelFormat value);
  bool Monochrome() const { return format_ == pf1bit; }
  void SetMonochrome(bool value) { SetPixelFormat(value ? pf1bit : pf24bit); }

  // Row `row` from the top. pf24bit: Width triples of blue, green, red;
  // pf1bit: (Width + 7) / 8 bytes, the leftmost pixel in the high bit, a
  // set bit white. Raises EInvalidGraphicOperation outside the image.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;
  int ScanLineSize() const { return stride_; }

  // The raster canvas on this image (made on first use, owned here).
  TCanvas* Canvas();

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  // tmAuto: the bottom-left pixel (clNone for an empty image); tmFixed:
  // the colour set. Setting a colour makes the mode tmFixed; setting
  // clDefault makes it tmAuto.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode value);

  // Uncompressed BMP files of 1 or 24 bits per pixel. A two-colour image
  // whose palette is not black and white loads as 24-bit. Raises
  // EInvalidGraphic for anything else and for a file that cannot be read
  // or written.
  void LoadFromFile(std::string_view fileName);
  void SaveToFile(std::string_view fileName) const;

  // Another bitmap's pixels, format and transparency; nullptr empties.
  void Assign(TPersistent* Source) override;

  // The colour of a pixel (black or white in a monochrome image); clNone
  // outside the image.
  TColor PixelColor(int x, int y) const;
  // Outside the image nothing happens; a monochrome image takes the
  // nearer of black and white.
  void SetPixelColor(int x, int y, TColor rgb);
  bool InImage(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // The colours a blit from this image converts with (its canvas's text
  // and background colour; black and white while it has no canvas).
  TColor ConversionTextColor() const;
  TColor ConversionBkColor() const;

private:
  void Resize(int width, int height);
  static int StrideFor(TPixelFormat format, int width);

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pf24bit;
  int stride_ = 0;
  std::vector<std::uint8_t> pixels_;
  bool transparent_ = false;
  TTransparentMode transparentMode_ = tmAuto;
  TColor transparentColor_ = clDefault;
  TOwned<TRasterCanvas> canvas_;
};

// The nearer of black and white, as a monochrome image stores a colour.
constexpr bool IsWhiteish(TColor rgb) {
  return GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb) >= 383;
}

} // namespace kq
