#include "controls/KqSpin.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TKqSpinEdit)

TKqSpinEdit::TKqSpinEdit(TComponent* AOwner) : TSpinEdit(AOwner) {}

TKqSpinEdit::~TKqSpinEdit() = default;

void TKqSpinEdit::Change() {
  // Only the first occurrence of each sign counts; the last character
  // goes, whatever it is.
  for (char sign : {'+', '-'}) {
    const AnsiString text = Text();
    const size_t at = text.find(sign);
    if (at != AnsiString::npos && at > 0) SetText(text.substr(0, text.size() - 1));
  }
  if (!Trim(Text()).empty()) TSpinEdit::Change();
}

} // namespace kqr
