/*
 * Edits one line of text held as bytes, in which a character may take one or two. SetText, typing
 * and pasting pass through Cased, and NextBoundary decides where characters begin and end for all
 * the caret and selection work. The selection is the span between anchor_ and caret_ in either
 * order; deleting a single character first turns it into a selection. Nothing here paints or
 * notifies: the bool results tell the caller whether the text changed or, for MoveKey, whether the
 * key was handled.
 */
#include "platform/vcl/TextEditor.h"

#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/vcl/Messages.h"

namespace kq {

KQ_IMPLEMENT_ENUM_TYPE(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")

AnsiString TTextEditor::Cased(std::string_view s) const {
  AnsiString out(s);
  if (CharCase == ecNormal) return out;
  for (size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    // A trail byte can have the value of an ASCII letter, so both bytes are skipped; changing it
    // would make another character. The length stays the same, which keeps offsets valid.
    if (IsLeadByte(CodePage, b) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    if (CharCase == ecUpperCase && b >= 'a' && b <= 'z') out[i] = static_cast<char>(b - 32);
    if (CharCase == ecLowerCase && b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b + 32);
  }
  return out;
}

// Scans from the start, because a byte alone doesn't show whether it is a trail byte. With a
// single-byte character followed by a double-byte one, 3 gives 1.
int TTextEditor::PrevBoundary(int p) const {
  if (p <= 0) return 0;
  int last = 0;
  for (int i = 0; i < p;) {
    last = i;
    i = NextBoundary(i);
  }
  return last;
}

// A lead byte at the very end, with no trail byte, counts as one byte.
int TTextEditor::NextBoundary(int p) const {
  const int n = static_cast<int>(text_.size());
  if (p >= n) return n;
  if (IsLeadByte(CodePage, static_cast<unsigned char>(text_[static_cast<size_t>(p)])) && p + 1 < n) return p + 2;
  return p + 1;
}

namespace {
// Clamps p, then rounds down to a boundary: an offset inside a double-byte character becomes its
// start.
int Snap(const TTextEditor& e, int p) {
  const int n = static_cast<int>(e.Text().size());
  p = std::clamp(p, 0, n);
  int q = 0;
  while (q < p) {
    int next = e.NextBoundary(q);
    if (next > p) break;
    q = next;
  }
  return q;
}
} // namespace

// A lead byte still waiting is dropped, or it would join the next byte typed into the new text.
// MaxLength is not applied here.
void TTextEditor::SetText(std::string_view text) {
  text_ = Cased(text);
  anchor_ = caret_ = 0;
  pendingLead_ = -1;
}

void TTextEditor::SetSelStart(int start) {
  anchor_ = caret_ = Snap(*this, start);
}

// The start becomes the anchor even after a backward selection, leaving the caret at the right
// end.
void TTextEditor::SetSelLength(int length) {
  int s = SelStart();
  anchor_ = s;
  caret_ = Snap(*this, s + std::max(length, 0));
}

void TTextEditor::SetSelection(int anchor, int caret) {
  anchor_ = Snap(*this, anchor);
  caret_ = Snap(*this, caret);
}

void TTextEditor::SelectAll() {
  anchor_ = 0;
  caret_ = static_cast<int>(text_.size());
}

AnsiString TTextEditor::SelText() const {
  return text_.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength()));
}

bool TTextEditor::ReplaceSelection(std::string_view s) {
  AnsiString ins = Cased(s);
  const size_t start = static_cast<size_t>(SelStart());
  const size_t len = static_cast<size_t>(SelLength());
  if (MaxLength > 0 && text_.size() - len + ins.size() > static_cast<size_t>(MaxLength)) {
    // Windows keeps what fits, never half a character.
    if (static_cast<size_t>(MaxLength) < text_.size() - len) return false;
    // Room is what MaxLength leaves beside the unselected text. With room 2, a single-byte
    // character followed by a double-byte one is cut to the first, as both need 3. If not even one
    // character fits, the selection stays too.
    const size_t room = static_cast<size_t>(MaxLength) - (text_.size() - len);
    size_t cut = 0;
    while (cut < ins.size()) {
      size_t step = IsLeadByte(CodePage, static_cast<unsigned char>(ins[cut])) && cut + 1 < ins.size() ? 2 : 1;
      if (cut + step > room) break;
      cut += step;
    }
    if (cut == 0) return false;
    ins.resize(cut);
  }
  if (ins.empty() && len == 0) return false;
  text_.replace(start, len, ins);
  anchor_ = caret_ = static_cast<int>(start + ins.size());
  return true;
}

bool TTextEditor::TypeChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Tested before the control and lead byte checks, since the byte after a lead byte is its trail
  // byte whatever its value. Both go in together, so the length limit can't split them.
  if (pendingLead_ >= 0) {
    const char both[2] = {static_cast<char>(pendingLead_), c};
    pendingLead_ = -1;
    return ReplaceSelection(std::string_view(both, 2));
  }
  if (b == 8) return Backspace();
  if (b < 32) return false;
  if (IsLeadByte(CodePage, b)) {
    pendingLead_ = b;
    return false;
  }
  return ReplaceSelection(std::string_view(&c, 1));
}

bool TTextEditor::Backspace() {
  if (SelLength() == 0) {
    if (caret_ == 0) return false;
    anchor_ = PrevBoundary(caret_);
  }
  text_.erase(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength()));
  anchor_ = caret_ = SelStart();
  return true;
}

bool TTextEditor::DeleteForward() {
  if (SelLength() == 0) {
    if (caret_ >= static_cast<int>(text_.size())) return false;
    anchor_ = NextBoundary(caret_);
  }
  const int s = SelStart();
  text_.erase(static_cast<size_t>(s), static_cast<size_t>(SelLength()));
  anchor_ = caret_ = s;
  return true;
}

// Without extend, Left and Right first collapse a selection to its edge: anchor 2 and caret 6 give
// 2 or 6, with no further step. True is returned even if the caret was already at the end of its
// way.
bool TTextEditor::MoveKey(Word key, bool extend) {
  int to = caret_;
  switch (key) {
    case VK_LEFT:
      to = (!extend && SelLength() > 0) ? SelStart() : PrevBoundary(caret_);
      break;
    case VK_RIGHT:
      to = (!extend && SelLength() > 0) ? SelStart() + SelLength() : NextBoundary(caret_);
      break;
    case VK_HOME: to = 0; break;
    case VK_END: to = static_cast<int>(text_.size()); break;
    default: return false;
  }
  caret_ = to;
  if (!extend) anchor_ = to;
  return true;
}

int TTextEditor::XOfPosition(const TFont& font, int position) const {
  // A negative position cast to size_t would measure the whole text.
  position = std::clamp(position, 0, static_cast<int>(text_.size()));
  return TextMetrics().TextExtent(font, std::string_view(text_).substr(0, static_cast<size_t>(position))).cx;
}

int TTextEditor::PositionFromX(const TFont& font, int x) const {
  int p = 0;
  int px = 0;
  const int n = static_cast<int>(text_.size());
  while (p < n) {
    int next = NextBoundary(p);
    int nx = XOfPosition(font, next);
    // The midpoint of each character divides the two sides: for one from 10 to 20, x 14 gives the
    // position before it and 15 the one after.
    if (x < (px + nx + 1) / 2) return p;
    p = next;
    px = nx;
  }
  return n;
}

} // namespace kq
