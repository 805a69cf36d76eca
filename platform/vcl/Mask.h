#pragma once
// The masked edit and the platform's mask language.
//
// A mask is "mask[;save[;blank]]". In the mask part each of these stands
// for one character the user types: 0 a digit, 9 a digit or nothing, # a
// digit, a sign or nothing, L a letter, l a letter or nothing, A a letter or
// digit, a a letter, digit or nothing, C any character, c any character or
// nothing. "/" and ":" stand for the process's date and time separators,
// "\" makes the next character a literal, ">" upper-cases what follows and
// "<" lower-cases it ("<>" stops either), "!" puts the characters of a
// shorter text given without literals at the end instead of the start;
// every other character is a literal. "save" is "0" when Text leaves the
// literals out (anything else keeps them; the default); "blank" is the
// character EditText shows for a position nobody typed ("_" by default).
//
// EditText is what the box shows: literals, typed characters and blanks.
// Text is the same with each blank as a space, without the literals when
// the mask does not save them.
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/StdCtrls.h"

namespace kq {

// A parsed mask; "/" and ":" take the separators in force when it is made.
class KQ_API TEditMaskInfo {
public:
  explicit TEditMaskInfo(std::string_view mask);

  bool IsMasked() const { return !positions_.empty(); }
  // Positions of the edit text, each one byte.
  int Length() const { return static_cast<int>(positions_.size()); }
  bool IsLiteral(int position) const;
  bool SaveLiterals() const { return saveLiterals_; }
  char Blank() const { return blank_; }
  // c as typed at an input position: case applied; false when the mask
  // character does not take it.
  bool Accept(int position, char c, char& stored) const;

  // The typed characters (0 for none), one per position (literals 0).
  using Values = std::vector<char>;
  Values FromText(std::string_view text) const;
  Values FromEditText(std::string_view editText) const;
  AnsiString TextOf(const Values& values) const;
  AnsiString EditTextOf(const Values& values) const;
  // The next input position at or after p (Length() when none) and the
  // last one before p (-1 when none).
  int NextInput(int p) const;
  int PrevInput(int p) const;

private:
  struct Position {
    bool literal = false;
    char ch = 0;      // the literal, or the mask character
    int caseMode = 0;  // 0 as typed, 1 upper, 2 lower
  };
  std::vector<Position> positions_;
  bool saveLiterals_ = true;
  bool reverse_ = false;
  char blank_ = '_';
};

// What Text reads after Text := value in an edit with this mask;
// FormatMaskText(mask, "") is the text of a cleared edit.
KQ_API AnsiString FormatMaskText(std::string_view mask, std::string_view value);

class KQ_API TCustomMaskEdit : public TCustomEdit {
  KQ_CLASS(TCustomMaskEdit, TCustomEdit)
public:
  explicit TCustomMaskEdit(TComponent* AOwner);
  ~TCustomMaskEdit() override;

  const AnsiString& EditMask() const { return editMask_; }
  // The text stays: what the box showed is read again through the new mask
  // (OnChange fires when that changes what it shows).
  void SetEditMask(const AnsiString& v);
  bool IsMasked() const;
  // What the box shows.
  AnsiString EditText() const { return TCustomEdit::GetText(); }
  void SetEditText(const AnsiString& v);

protected:
  AnsiString GetText() const override;
  void SetTextValue(const AnsiString& v) override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  // Typing overwrites the position at the caret (literals skipped).
  void DefaultChar(char Key) override;

private:
  // Empties the input positions of the selection; the caret to its start.
  bool ClearSelection(const TEditMaskInfo& info, TEditMaskInfo::Values& values);
  void Store(const TEditMaskInfo& info, const TEditMaskInfo::Values& values, int caret);
  AnsiString editMask_;
};

class KQ_API TMaskEdit : public TCustomMaskEdit {
  KQ_CLASS(TMaskEdit, TCustomMaskEdit)
public:
  using TCustomMaskEdit::TCustomMaskEdit;
  ~TMaskEdit() override;
};

} // namespace kq
