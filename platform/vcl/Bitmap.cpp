/*
 * Stores an image as one packed byte buffer whose layout follows from the pixel format, the size
 * and the stride, and converts it between monochrome and 24-bit and to and from BMP files.
 * Resizing, format changes and loading build a new buffer first and swap it in at the end, so the
 * old pixels stay readable meanwhile. Pixel reads and writes go through the current format and
 * stride, which must therefore change together with the buffer. The canvas, once made, also
 * supplies the two colours that format changes use.
 */
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/base/FileSystem.h"
#include "platform/vcl/Canvas.h"

namespace kq {

// IsClass compares the exact name and then asks the base, so a class answers to its own name and
// to those its base accepts.
#define KQ_GRAPHICS_EXCEPTION_IMPL(Name, Base)                                      \
  Name::~Name() = default;                                                            \
  bool Name::IsClass(const char* c) const { return std::strcmp(c, #Name) == 0 || Base::IsClass(c); }

KQ_GRAPHICS_EXCEPTION_IMPL(EInvalidGraphic, Exception)
KQ_GRAPHICS_EXCEPTION_IMPL(EInvalidGraphicOperation, Exception)

namespace {

constexpr std::uint32_t kBitmapFileHeaderSize = 14;
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;

// Builds the value from the highest byte down: 36 00 00 00 gives 0x36, which is 54. The cast to
// unsigned char stops bytes from 0x80 up being sign-extended. There is no bounds check, so the
// caller must have checked the length.
std::uint32_t ReadLE(const std::string& b, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

// Appends the lowest byte first. Nothing is positioned, so header fields must be written in file
// order.
void WriteLE(std::string& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFFu);
}

[[noreturn]] void Invalid() { throw EInvalidGraphic("Bitmap image is not valid"); }

} // namespace

KQ_IMPLEMENT_CLASS(TBitmap)

TBitmap::TBitmap() = default;
// Defined here, with Canvas.h included, because the header only forward-declares the TRasterCanvas
// that canvas_ owns.
TBitmap::~TBitmap() = default;

// Rows in memory are packed to whole bytes without further padding: 10 pixels take 2 bytes in
// monochrome and 30 in colour. BMP rows are padded to 4 bytes, so the two sizes can differ.
int TBitmap::StrideFor(TPixelFormat format, int width) {
  return format == pf1bit ? (width + 7) / 8 : width * 3;
}

void TBitmap::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  const int stride = StrideFor(format_, width);
  // Filling with 0xFF makes new pixels white in both formats.
  std::vector<std::uint8_t> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height), 0xFF);
  const int keepRows = std::min(height, height_);
  const int keepWidth = std::min(width, width_);
  for (int y = 0; y < keepRows; ++y) {
    const std::uint8_t* from = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
    std::uint8_t* to = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    if (format_ == pf24bit) {
      std::memcpy(to, from, static_cast<size_t>(keepWidth) * 3);
    } else {
      // The target bits already are 1, so only black pixels need copying. Going bit by bit leaves
      // the pixels beyond the old width white even when they share a byte with old ones.
      for (int x = 0; x < keepWidth; ++x) {
        const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
        if (!(from[x / 8] & mask)) to[x / 8] = static_cast<std::uint8_t>(to[x / 8] & ~mask);
      }
    }
  }
  width_ = width;
  height_ = height;
  stride_ = stride;
  pixels_ = std::move(pixels);
}

void TBitmap::SetWidth(int value) { Resize(value, height_); }
void TBitmap::SetHeight(int value) { Resize(width_, value); }
void TBitmap::SetSize(int width, int height) { Resize(width, height); }

TColor TBitmap::ConversionTextColor() const {
  return canvas_ ? ColorToRGB(canvas_->TextColor()) : clBlack;
}

TColor TBitmap::ConversionBkColor() const {
  return canvas_ ? ColorToRGB(canvas_->BkColor()) : clWhite;
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == format_) return;
  const int stride = StrideFor(value, width_);
  std::vector<std::uint8_t> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height_), 0);
  const TColor text = ConversionTextColor();
  const TColor bk = ConversionBkColor();
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* to = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width_; ++x) {
      // PixelColor still decodes with the old format_ and stride_, which is why they are replaced
      // only after the loop.
      const TColor c = PixelColor(x, y);
      if (value == pf1bit) {
        // The match is exact, unlike the brightness test in SetPixelColor: with a white
        // background, RGB(200, 200, 200) becomes black here, while SetPixelColor would store it as
        // white.
        if (c == bk) to[x / 8] = static_cast<std::uint8_t>(to[x / 8] | (0x80u >> (x & 7)));
      } else {
        const TColor out = c == clWhite ? bk : text;
        to[x * 3] = static_cast<std::uint8_t>(GetBValue(out));
        to[x * 3 + 1] = static_cast<std::uint8_t>(GetGValue(out));
        to[x * 3 + 2] = static_cast<std::uint8_t>(GetRValue(out));
      }
    }
  }
  format_ = value;
  stride_ = stride;
  pixels_ = std::move(pixels);
}

// The pointer is good only until the buffer is replaced, as a size or format change, a load or an
// Assign does.
std::uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  return pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(stride_);
}

const std::uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  return pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(stride_);
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_.reset(Create<TRasterCanvas>(*this));
  return canvas_.get();
}

TColor TBitmap::PixelColor(int x, int y) const {
  if (!InImage(x, y)) return clNone;
  const std::uint8_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
  if (format_ == pf1bit) return (row[x / 8] & (0x80u >> (x & 7))) ? clWhite : clBlack;
  return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
}

void TBitmap::SetPixelColor(int x, int y, TColor rgb) {
  if (!InImage(x, y)) return;
  std::uint8_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
  if (format_ == pf1bit) {
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    row[x / 8] = static_cast<std::uint8_t>(IsWhiteish(rgb) ? (row[x / 8] | mask) : (row[x / 8] & ~mask));
    return;
  }
  row[x * 3] = static_cast<std::uint8_t>(GetBValue(rgb));
  row[x * 3 + 1] = static_cast<std::uint8_t>(GetGValue(rgb));
  row[x * 3 + 2] = static_cast<std::uint8_t>(GetRValue(rgb));
}

TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed) return transparentColor_;
  // An empty image has no bottom-left pixel to read.
  if (Empty()) return clNone;
  return PixelColor(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor value) {
  transparentColor_ = value;
  transparentMode_ = value == clDefault ? tmAuto : tmFixed;
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == transparentMode_) return;
  if (value == tmFixed) {
    // Fixed at the colour auto mode showed.
    transparentColor_ = TransparentColor();
  } else {
    transparentColor_ = clDefault;
  }
  // Set last, because TransparentColor() must still see tmAuto to return the bottom-left pixel.
  // For an empty image the colour is fixed at clNone.
  transparentMode_ = value;
}

void TBitmap::Assign(TPersistent* Source) {
  // Only the size and pixels go; the format, the transparency settings and the canvas stay.
  if (!Source) {
    width_ = height_ = stride_ = 0;
    pixels_.clear();
    return;
  }
  // The canvas is not copied, so later format changes here use this bitmap's own canvas colours,
  // not the source's.
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b == this) return;
    width_ = b->width_;
    height_ = b->height_;
    format_ = b->format_;
    stride_ = b->stride_;
    pixels_ = b->pixels_;
    transparent_ = b->transparent_;
    transparentMode_ = b->transparentMode_;
    transparentColor_ = b->transparentColor_;
    return;
  }
  inherited::Assign(Source);
}

void TBitmap::LoadFromFile(std::string_view fileName) {
  std::string bytes;
  if (!ReadFileBytes(fileName, bytes))
    throw EInvalidGraphic("Cannot open file \"" + std::string(fileName) + "\"");
  if (bytes.size() < kBitmapFileHeaderSize + kBitmapInfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
    Invalid();
  const std::uint32_t dataOffset = ReadLE(bytes, 10, 4);
  const std::uint32_t headerSize = ReadLE(bytes, 14, 4);
  const auto width = static_cast<std::int32_t>(ReadLE(bytes, 18, 4));
  const auto rawHeight = static_cast<std::int32_t>(ReadLE(bytes, 22, 4));
  const std::uint32_t planes = ReadLE(bytes, 26, 2);
  const std::uint32_t bitCount = ReadLE(bytes, 28, 2);
  const std::uint32_t compression = ReadLE(bytes, 30, 4);
  std::uint32_t colorsUsed = ReadLE(bytes, 46, 4);
  // INT32_MIN is refused because negating it for a top-down image would overflow.
  if (headerSize < kBitmapInfoHeaderSize || planes != 1 || compression != 0 || width < 0 ||
      rawHeight == INT32_MIN || (bitCount != 1 && bitCount != 24))
    Invalid();
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  if (width > 0x8000 || height > 0x8000) Invalid();
  // Rounds up to whole 32-bit units: 10 monochrome pixels give 41 / 32 = 1 unit, 4 bytes; 3 colour
  // pixels give 103 / 32 = 3 units, 12 bytes.
  const size_t rowBytes = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  // Checks that every row lies inside the file. The offset is tested first so the subtraction
  // cannot wrap, and the divisor is at least 1 because a zero width gives rows of 0 bytes.
  if (dataOffset > bytes.size() || (bytes.size() - dataOffset) / std::max<size_t>(rowBytes, 1) <
                                       static_cast<size_t>(height))
    Invalid();

  TColor palette[2] = {clBlack, clWhite};
  bool asMono = bitCount == 1;
  bool inverted = false;
  if (bitCount == 1) {
    // With one colour used, palette[1] keeps its preset white.
    if (colorsUsed == 0 || colorsUsed > 2) colorsUsed = 2;
    const size_t paletteAt = kBitmapFileHeaderSize + headerSize;
    // The palette must end before the pixel data, whose offset is already known to lie within the
    // file, so the reads below stay in bounds.
    if (paletteAt + colorsUsed * 4 > dataOffset) Invalid();
    for (std::uint32_t i = 0; i < colorsUsed; ++i) {
      const size_t at = paletteAt + i * 4;
      palette[i] = RGB(static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 1]),
                       static_cast<unsigned char>(bytes[at]));
    }
    if (palette[0] == clBlack && palette[1] == clWhite) {
      inverted = false;
    } else if (palette[0] == clWhite && palette[1] == clBlack) {
      // White-then-black palettes stay monochrome, but their bits must be flipped, since a set bit
      // means white in the buffer.
      inverted = true;
    } else {
      asMono = false;
    }
  }

  // Decoding into a local image leaves this bitmap untouched if anything throws. The format is set
  // before Resize, which takes the stride from it.
  TBitmap image;
  image.format_ = asMono ? pf1bit : pf24bit;
  image.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    // A positive height means the file stores the bottom row first: with height 3, row 0 is read
    // from file row 2.
    const int fileRow = topDown ? y : height - 1 - y;
    const char* from = bytes.data() + dataOffset + static_cast<size_t>(fileRow) * rowBytes;
    std::uint8_t* to = image.ScanLine(y);
    if (bitCount == 24) {
      std::memcpy(to, from, static_cast<size_t>(width) * 3);
    } else if (asMono) {
      for (int i = 0; i < image.stride_; ++i) {
        auto b = static_cast<std::uint8_t>(from[i]);
        to[i] = inverted ? static_cast<std::uint8_t>(~b) : b;
      }
    } else {
      for (int x = 0; x < width; ++x) {
        const bool bit = (static_cast<unsigned char>(from[x / 8]) & (0x80u >> (x & 7))) != 0;
        image.SetPixelColor(x, y, palette[bit ? 1 : 0]);
      }
    }
  }
  // Only size, format and pixels are taken over; transparency settings and the canvas remain as
  // they were.
  width_ = image.width_;
  height_ = image.height_;
  format_ = image.format_;
  stride_ = image.stride_;
  pixels_ = std::move(image.pixels_);
}

void TBitmap::SaveToFile(std::string_view fileName) const {
  const std::uint32_t bitCount = format_ == pf1bit ? 1 : 24;
  const std::uint32_t paletteSize = format_ == pf1bit ? 8 : 0;
  const size_t rowBytes = ((static_cast<size_t>(width_) * bitCount + 31) / 32) * 4;
  const auto imageSize = static_cast<std::uint32_t>(rowBytes * static_cast<size_t>(height_));
  // A 10 by 2 monochrome image has its pixels at 14 + 40 + 8 = 62 and, with two 4-byte rows, a
  // file size of 70.
  const std::uint32_t dataOffset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + paletteSize;

  std::string out;
  out += "BM";
  WriteLE(out, dataOffset + imageSize, 4);
  WriteLE(out, 0, 4);
  WriteLE(out, dataOffset, 4);
  WriteLE(out, kBitmapInfoHeaderSize, 4);
  WriteLE(out, static_cast<std::uint32_t>(width_), 4);
  WriteLE(out, static_cast<std::uint32_t>(height_), 4);
  WriteLE(out, 1, 2);
  WriteLE(out, bitCount, 2);
  WriteLE(out, 0, 4);
  WriteLE(out, imageSize, 4);
  WriteLE(out, 0, 4);
  WriteLE(out, 0, 4);
  WriteLE(out, format_ == pf1bit ? 2 : 0, 4);
  WriteLE(out, 0, 4);
  if (format_ == pf1bit) {
    // Black then white matches the buffer's bit meaning, so rows go out unchanged and load again
    // as monochrome without inversion.
    WriteLE(out, 0x00000000, 4);
    WriteLE(out, 0x00FFFFFF, 4);
  }
  // The height is written as positive, so rows must go out bottom first.
  for (int y = height_ - 1; y >= 0; --y) {
    const std::uint8_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
    out.append(reinterpret_cast<const char*>(row), static_cast<size_t>(stride_));
    out.append(rowBytes - static_cast<size_t>(stride_), '\0');
  }

  const AnsiString native = FindNativePath(fileName);
  std::ofstream file;
  if (!native.empty()) file.open(native, std::ios::binary | std::ios::trunc);
  // If no native path was found the stream was never opened; the write then fails and ends in the
  // same exception. The flush brings out errors that buffering would otherwise hide until the
  // stream closes.
  if (!file || !file.write(out.data(), static_cast<std::streamsize>(out.size())) || !file.flush())
    throw EInvalidGraphic("Cannot create file \"" + std::string(fileName) + "\"");
}

} // namespace kq
