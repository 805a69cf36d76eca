#pragma once
// The editing state of a one-line text box, shared by edits, the edit part
// of combo boxes, grid cell editors and list-view caption editors: the
// text, the selection (anchor and caret), typing with a maximum length and
// a character case, and the keys that move the caret. Positions are byte
// offsets that never fall inside a double-byte character of the code page
// the text is in.
#include <string_view>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"
#include "platform/vcl/Graphics.h"

namespace kq {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
KQ_DECLARE_ENUM_TYPE(KQ_API, TEditCharCase)

class KQ_API TTextEditor {
public:
  const AnsiString& Text() const { return text_; }
  // Replaces the text (case applied); the caret goes to the start.
  void SetText(std::string_view text);
  int SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  int SelLength() const { return anchor_ < caret_ ? caret_ - anchor_ : anchor_ - caret_; }
  int Caret() const { return caret_; }
  // The fixed end of the selection (the caret is the moving one).
  int Anchor() const { return anchor_; }
  // Clamped to the text and to character boundaries.
  void SetSelStart(int start);
  void SetSelLength(int length);
  void SetSelection(int anchor, int caret);
  void SelectAll();
  AnsiString SelText() const;

  // Limits and rules; MaxLength 0 is no limit (bytes).
  int MaxLength = 0;
  TEditCharCase CharCase = ecNormal;
  // The code page double-byte characters are read in (the font's).
  unsigned CodePage = 936;

  // Replaces the selection by s, as typing or pasting does; false when the
  // result would exceed MaxLength (nothing changes). The caret ends after s.
  bool ReplaceSelection(std::string_view s);
  // A typed byte: a lead byte waits for its trail byte. Control characters
  // other than backspace are ignored. True when the text changed.
  bool TypeChar(char c);
  // Backspace: the selection, or the character before the caret.
  bool Backspace();
  // Delete: the selection, or the character after the caret.
  bool DeleteForward();
  // Arrow, Home and End keys; extend keeps the anchor (Shift). True when
  // the key is one of them.
  bool MoveKey(Word key, bool extend);
  // The caret position nearest to x pixels from the text's start.
  int PositionFromX(const TFont& font, int x) const;
  int XOfPosition(const TFont& font, int position) const;

  // The byte offset of the character boundary before / after p.
  int PrevBoundary(int p) const;
  int NextBoundary(int p) const;

  // s in the character case.
  AnsiString Cased(std::string_view s) const;

private:
  AnsiString text_;
  int anchor_ = 0;
  int caret_ = 0;
  int pendingLead_ = -1;
};

} // namespace kq
