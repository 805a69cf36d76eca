/*
 * Measures text with the same font conversion and decoding the canvas draws with; empty text is 0
 * wide but keeps the font's height.
 */
#include "platform/qt/QtTextMetrics.h"

#include <QFontMetrics>

#include "platform/qt/QtCanvas.h"

namespace kq::qt {

TQtTextMetrics::~TQtTextMetrics() = default;

TSize TQtTextMetrics::TextExtent(const TFont& font, std::string_view text) const {
  const QFontMetrics fm(ToQFont(font));
  const int width = text.empty() ? 0 : fm.horizontalAdvance(DecodeText(font, text));
  return {width, fm.height()};
}

} // namespace kq::qt
