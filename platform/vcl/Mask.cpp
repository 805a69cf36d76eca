/*
 * Parses an edit mask into a row of positions, each a fixed literal or an input slot, and uses
 * that row to check, store and render text in a masked edit control. Between the text forms sits
 * an array of values, one per position, where 0 marks an empty slot. FromText reads text set by
 * the program and FromEditText reads the text on display; TextOf and EditTextOf turn values back
 * into strings. The control works from its mask string and the displayed text, parsing the mask
 * anew for each operation, so no parsed copy can go stale.
 */
#include "platform/vcl/Mask.h"

#include <algorithm>

#include "platform/base/DateTime.h"

namespace kq {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

TEditMaskInfo::TEditMaskInfo(std::string_view mask) {
  // The mask part ends at the first ";" that is not escaped; the flags
  // follow.
  size_t end = mask.size();
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '\\') {
      ++i;
      continue;
    }
    if (mask[i] == ';') {
      end = i;
      break;
    }
  }
  std::string_view part = mask.substr(0, end);
  // For "99-99;0;_" the flags are "0;_": the leading 0 turns literal saving off, and the character
  // after the second semicolon becomes the blank. A missing flag leaves the member at its initial
  // value.
  if (end < mask.size()) {
    std::string_view flags = mask.substr(end + 1);
    size_t semi = flags.find(';');
    std::string_view save = flags.substr(0, semi);
    if (!save.empty() && save[0] == '0') saveLiterals_ = false;
    if (semi != std::string_view::npos && semi + 1 < flags.size()) blank_ = flags[semi + 1];
  }
  const TFormatSettings fs = processFormatSettings().Snapshot();
  // The case mode sticks to the input positions that follow until another marker changes it. With
  // ">LL<>L", typing "abc" stores "ABc".
  int caseMode = 0;
  for (size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    switch (c) {
      case '\\':
        // An escaped character becomes a literal even if it is a mask code; a backslash at the
        // very end adds no position.
        if (i + 1 < part.size()) positions_.push_back({true, part[++i], 0});
        break;
      case '!': reverse_ = true; break;
      case '>':
        if (i + 1 < part.size() && part[i + 1] == '<') {
          caseMode = 0;
          ++i;
        } else {
          caseMode = 1;
        }
        break;
      case '<':
        if (i + 1 < part.size() && part[i + 1] == '>') {
          caseMode = 0;
          ++i;
        } else {
          caseMode = 2;
        }
        break;
      case '0':
      case '9':
      case '#':
      case 'L':
      case 'l':
      case 'A':
      case 'a':
      case 'C':
      case 'c': positions_.push_back({false, c, caseMode}); break;
      // The separator is fixed when the mask is parsed, so a different date separator changes what
      // is shown. An escaped slash stays a slash.
      case '/': positions_.push_back({true, fs.DateSeparator, 0}); break;
      case ':': positions_.push_back({true, fs.TimeSeparator, 0}); break;
      default: positions_.push_back({true, c, 0}); break;
    }
  }
}

bool TEditMaskInfo::IsLiteral(int position) const {
  return position >= 0 && position < Length() && positions_[static_cast<size_t>(position)].literal;
}

// Writes stored only on success, after applying the position's case mode. Codes 0 and 9 accept the
// same characters here, as do the upper and lower case forms of L, A and C.
bool TEditMaskInfo::Accept(int position, char c, char& stored) const {
  if (position < 0 || position >= Length()) return false;
  const Position& p = positions_[static_cast<size_t>(position)];
  if (p.literal) return false;
  bool ok = false;
  switch (p.ch) {
    case '0':
    case '9': ok = IsDigit(c); break;
    case '#': ok = IsDigit(c) || c == '+' || c == '-'; break;
    case 'L':
    case 'l': ok = IsLetter(c); break;
    case 'A':
    case 'a': ok = IsLetter(c) || IsDigit(c); break;
    // The casts keep bytes above 127 from turning negative where char is signed.
    default: ok = static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128; break;
  }
  if (!ok) return false;
  stored = c;
  if (p.caseMode == 1 && c >= 'a' && c <= 'z') stored = static_cast<char>(c - 32);
  if (p.caseMode == 2 && c >= 'A' && c <= 'Z') stored = static_cast<char>(c + 32);
  return true;
}

TEditMaskInfo::Values TEditMaskInfo::FromText(std::string_view text) const {
  Values v(positions_.size(), 0);
  auto take = [&](size_t pos, char c) {
    char stored = 0;
    if (c != ' ' && c != blank_ && Accept(static_cast<int>(pos), c, stored)) v[pos] = stored;
  };
  if (saveLiterals_) {
    size_t j = 0;
    for (size_t i = 0; i < positions_.size() && j < text.size(); ++i) {
      if (positions_[i].literal) {
        // A literal consumes a character only if it matches, so text without literals still lines
        // up: "1234" and "12-34" both fill "99-99" the same way.
        if (text[j] == positions_[i].ch) ++j;
        continue;
      }
      // The character is used up even when rejected, which leaves that slot empty and keeps later
      // ones in step.
      take(i, text[j++]);
    }
    return v;
  }
  std::vector<size_t> inputs;
  for (size_t i = 0; i < positions_.size(); ++i)
    if (!positions_[i].literal) inputs.push_back(i);
  size_t skip = 0;
  // Reverse fill aligns short text to the right: "12" in "!999;0" gives skip = 1, so the first
  // slot stays empty.
  if (reverse_ && text.size() < inputs.size()) skip = inputs.size() - text.size();
  for (size_t k = 0; k + skip < inputs.size() && k < text.size(); ++k) take(inputs[k + skip], text[k]);
  return v;
}

// Column i of the displayed text is position i, so literals are skipped by index and not compared.
TEditMaskInfo::Values TEditMaskInfo::FromEditText(std::string_view editText) const {
  Values v(positions_.size(), 0);
  for (size_t i = 0; i < positions_.size() && i < editText.size(); ++i) {
    if (positions_[i].literal) continue;
    const char c = editText[i];
    char stored = 0;
    if (c != ' ' && c != blank_ && Accept(static_cast<int>(i), c, stored)) v[i] = stored;
  }
  return v;
}

AnsiString TEditMaskInfo::TextOf(const Values& values) const {
  AnsiString out;
  for (size_t i = 0; i < positions_.size(); ++i) {
    if (positions_[i].literal) {
      if (saveLiterals_) out += positions_[i].ch;
      continue;
    }
    // Empty slots become spaces to hold their columns; FromText reads a space back as empty.
    out += values[i] ? values[i] : ' ';
  }
  return out;
}

AnsiString TEditMaskInfo::EditTextOf(const Values& values) const {
  AnsiString out;
  for (size_t i = 0; i < positions_.size(); ++i) {
    if (positions_[i].literal) {
      out += positions_[i].ch;
      continue;
    }
    out += values[i] ? values[i] : blank_;
  }
  return out;
}

// The search includes p itself and returns Length() when no slot is left. PrevInput starts before
// p and returns -1.
int TEditMaskInfo::NextInput(int p) const {
  for (int i = std::max(p, 0); i < Length(); ++i)
    if (!positions_[static_cast<size_t>(i)].literal) return i;
  return Length();
}

int TEditMaskInfo::PrevInput(int p) const {
  for (int i = std::min(p, Length()) - 1; i >= 0; --i)
    if (!positions_[static_cast<size_t>(i)].literal) return i;
  return -1;
}

AnsiString FormatMaskText(std::string_view mask, std::string_view value) {
  TEditMaskInfo info(mask);
  if (!info.IsMasked()) return AnsiString(value);
  return info.TextOf(info.FromText(value));
}

// ---- TCustomMaskEdit -------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomMaskEdit)

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
TCustomMaskEdit::~TCustomMaskEdit() = default;

bool TCustomMaskEdit::IsMasked() const { return TEditMaskInfo(editMask_).IsMasked(); }

void TCustomMaskEdit::SetEditMask(const AnsiString& v) {
  if (v == editMask_) return;
  // The old text must be read before the mask changes. It is then refitted column by column, and
  // the base setter is called directly because this class's override would parse it with FromText.
  const AnsiString shown = EditText();
  editMask_ = v;
  TEditMaskInfo info(v);
  if (info.IsMasked()) {
    TCustomEdit::SetTextValue(info.EditTextOf(info.FromEditText(shown)));
  }
  Editor().SetSelStart(0);
  Invalidate();
}

void TCustomMaskEdit::SetEditText(const AnsiString& v) {
  TEditMaskInfo info(editMask_);
  TCustomEdit::SetTextValue(info.IsMasked() ? info.EditTextOf(info.FromEditText(v)) : v);
}

AnsiString TCustomMaskEdit::GetText() const {
  TEditMaskInfo info(editMask_);
  const AnsiString shown = TCustomEdit::GetText();
  if (!info.IsMasked()) return shown;
  return info.TextOf(info.FromEditText(shown));
}

void TCustomMaskEdit::SetTextValue(const AnsiString& v) {
  TEditMaskInfo info(editMask_);
  TCustomEdit::SetTextValue(info.IsMasked() ? info.EditTextOf(info.FromText(v)) : v);
}

// Returns false and leaves values alone when nothing is selected, so callers can fall back to a
// single slot. Zeroing a literal's entry does no harm, since rendering ignores it.
bool TCustomMaskEdit::ClearSelection(const TEditMaskInfo& info, TEditMaskInfo::Values& values) {
  const int start = SelStart();
  const int end = start + SelLength();
  if (end == start) return false;
  for (int i = start; i < end && i < info.Length(); ++i) values[static_cast<size_t>(i)] = 0;
  Editor().SetSelStart(start);
  return true;
}

void TCustomMaskEdit::Store(const TEditMaskInfo& info, const TEditMaskInfo::Values& values, int caret) {
  const AnsiString shown = info.EditTextOf(values);
  const bool changed = shown != EditText();
  TTextEditor& e = Editor();
  // The text goes in before the caret, so the caret refers to the new text, and UserChanged runs
  // last with both in place.
  if (changed) e.SetText(shown);
  e.SetSelStart(caret);
  if (changed) {
    UserChanged();
  } else {
    Invalidate();
  }
}

void TCustomMaskEdit::DefaultKeyDown(Word Key, TShiftState Shift) {
  TEditMaskInfo info(editMask_);
  if (!info.IsMasked() || Key != VK_DELETE) {
    TCustomEdit::DefaultKeyDown(Key, Shift);
    return;
  }
  if (ReadOnly()) return;
  TEditMaskInfo::Values values = info.FromEditText(EditText());
  if (!ClearSelection(info, values)) {
    // Delete blanks a slot without pulling later characters left. In "12-34" with the caret at 2,
    // the 3 is cleared and the caret stays at 2.
    const int p = info.NextInput(Editor().Caret());
    if (p >= info.Length()) return;
    values[static_cast<size_t>(p)] = 0;
  }
  Store(info, values, SelStart());
}

void TCustomMaskEdit::DefaultChar(char Key) {
  TEditMaskInfo info(editMask_);
  if (!info.IsMasked()) {
    TCustomEdit::DefaultChar(Key);
    return;
  }
  if (ReadOnly()) return;
  TEditMaskInfo::Values values = info.FromEditText(EditText());
  if (Key == 8) {
    if (!ClearSelection(info, values)) {
      // Backspace steps over literals: in "12-34" with the caret at 3, it clears the 2 and moves
      // the caret to 1.
      const int p = info.PrevInput(Editor().Caret());
      if (p < 0) return;
      values[static_cast<size_t>(p)] = 0;
      Store(info, values, p);
      return;
    }
    Store(info, values, SelStart());
    return;
  }
  if (static_cast<unsigned char>(Key) < 32) return;
  const int p = info.NextInput(SelStart());
  char stored = 0;
  // Checked before the selection is cleared, so a rejected key leaves the text and selection as
  // they were.
  if (p >= info.Length() || !info.Accept(p, Key, stored)) return;
  ClearSelection(info, values);
  values[static_cast<size_t>(p)] = stored;
  // Typing overwrites the slot, then the caret jumps past literals: filling column 1 of "99-99"
  // moves it to 3.
  Store(info, values, info.NextInput(p + 1));
}

// Binds published property names to inherited accessors. The strings are separate from the method
// names, so renaming a method need not change a published name.
KQ_IMPLEMENT_CLASS(TMaskEdit, [](TClassBuilder<TMaskEdit>& c) {
  c.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect);
  c.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, TypeInfoBorderStyle());
  c.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase);
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragKind", "DragMode"});
  c.Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
  PublishStandard(c, {"Enabled", "Font"});
  c.Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName);
  c.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint"});
  c.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar);
  PublishStandard(c, {"PopupMenu"});
  c.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
  PublishStandard(c, {"ShowHint", "TabOrder", "TabStop", "Text", "Visible"});
  c.Property("OnChange", &TCustomEdit::OnChange);
  PublishStandard(c, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter",
                      "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
                      "OnMouseUp", "OnStartDock", "OnStartDrag"});
})
TMaskEdit::~TMaskEdit() = default;

} // namespace kq
