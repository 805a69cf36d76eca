#pragma once
// Text metrics of the real screen fonts: what the painter canvas draws is
// as wide as the layout computed it. Needs a QGuiApplication.
#include "platform/vcl/Graphics.h"

namespace kq::qt {

class TQtTextMetrics final : public TTextMetrics {
public:
  ~TQtTextMetrics() override;
  // The advance of the decoded text in the screen font, and the font's
  // line height (ascent + descent).
  TSize TextExtent(const TFont& font, std::string_view text) const override;
};

} // namespace kq::qt
