#pragma once
// TStrings (the list interface controls publish as Items and Lines) and
// TStringList (the list itself), with the platform's text forms: Text,
// CommaText, DelimitedText and Name=Value lines.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"
#include "platform/vcl/Classes.h"

namespace kq {

class KQ_API TStrings : public TPersistent {
  KQ_CLASS(TStrings, TPersistent)
public:
  TStrings();
  ~TStrings() override;

  virtual int Count() const = 0;
  // Strings[index] and Objects[index]; an index outside the list raises
  // EStringListError.
  virtual AnsiString Get(int index) const = 0;
  virtual void Put(int index, const AnsiString& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  AnsiString Strings(int index) const { return Get(index); }
  void SetStrings(int index, const AnsiString& s) { Put(index, s); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }

  // The index of the new line.
  virtual int Add(const AnsiString& s);
  virtual int AddObject(const AnsiString& s, TObject* object);
  virtual void Insert(int index, const AnsiString& s) = 0;
  virtual void InsertObject(int index, const AnsiString& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  // The line and its object from curIndex to newIndex.
  virtual void Move(int curIndex, int newIndex);
  void AddStrings(TStrings* strings);
  // Strings and objects of another TStrings.
  void Assign(TPersistent* Source) override;

  // Case-blind unless the list says otherwise (TStringList.CaseSensitive);
  // -1 when not found.
  virtual int IndexOf(std::string_view s) const;
  // The first line "name=..." whose name part matches; -1 when none.
  virtual int IndexOfName(std::string_view name) const;

  // The part before the first "=", "" for a line without one.
  AnsiString Names(int index) const;
  // The part after "name=" of the first line with that name, "" for none.
  AnsiString Values(std::string_view name) const;
  // Replaces or appends "name=value"; an empty value deletes the line.
  void SetValues(std::string_view name, std::string_view value);
  // The part after the first "=" (the whole line when it has none).
  AnsiString ValueFromIndex(int index) const;
  // "name=value" in place; an empty value deletes the line.
  void SetValueFromIndex(int index, std::string_view value);

  // Every line followed by CR LF (a list that is the view of a text, as a
  // memo's lines, answers that text). Setting splits at CR LF, LF or CR; a
  // last line without a line break counts when it is not empty.
  virtual AnsiString Text() const;
  virtual void SetText(std::string_view text);
  // The lines separated by Delimiter; a line with a character up to the
  // blank, the quote character or the delimiter is quoted (inner quotes
  // doubled), and a single empty line is written as two quote characters.
  // Setting splits at delimiters and blanks outside quotes; a trailing
  // delimiter adds an empty line.
  AnsiString DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char value) { delimiter_ = value; }
  char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char value) { quoteChar_ = value; }
  // DelimitedText with "," and '"', whatever Delimiter and QuoteChar are.
  AnsiString CommaText() const;
  void SetCommaText(std::string_view text);

  // Change notifications wait until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();

protected:
  int UpdateCount() const { return updateCount_; }
  // Told true by the outermost BeginUpdate and false by its EndUpdate.
  virtual void SetUpdateState(bool updating);
  // < 0, 0, > 0; case-blind by default.
  virtual int CompareStrings(std::string_view a, std::string_view b) const;
  [[noreturn]] static void IndexError(int index);

private:
  AnsiString JoinDelimited(char delimiter, char quoteChar) const;
  void SplitDelimited(std::string_view text, char delimiter, char quoteChar);

  int updateCount_ = 0;
  char delimiter_ = ',';
  char quoteChar_ = '"';
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// < 0 when the line at index1 goes first.
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

class KQ_API TStringList : public TStrings {
  KQ_CLASS(TStringList, TStrings)
public:
  TStringList();
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Get(int index) const override;
  // Raises EStringListError on a sorted list.
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  // On a sorted list the line goes to its place; a duplicate is then
  // ignored (the existing line's index is answered), accepted, or raises
  // EStringListError, as Duplicates says.
  int Add(const AnsiString& s) override;
  int AddObject(const AnsiString& s, TObject* object) override;
  // Raises EStringListError on a sorted list.
  void Insert(int index, const AnsiString& s) override;
  void InsertObject(int index, const AnsiString& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  // Raises EStringListError on a sorted list.
  void Move(int curIndex, int newIndex) override;
  int IndexOf(std::string_view s) const override;

  // Binary search of a sorted list: true when found, index the line found
  // (with dupAccept the first of equal lines) or where s would go.
  virtual bool Find(std::string_view s, int& index) const;
  // Stable; nothing happens on a list that is Sorted or has fewer than two
  // lines.
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }
  // Changing it re-sorts a sorted list.
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  // An owning list frees the objects of the lines it deletes, and all of
  // them when it is freed.
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool value) { ownsObjects_ = value; }

  // OnChanging before and OnChange after every change, outside updates;
  // BeginUpdate tells OnChanging and EndUpdate OnChange once.
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  int CompareStrings(std::string_view a, std::string_view b) const override;
  void InsertItem(int index, const AnsiString& s, TObject* object);

private:
  struct Item {
    AnsiString text;
    TObject* object = nullptr;
  };
  void CheckIndex(int index) const;
  void SortBy(const TStringListSortCompare& compare);
  void FreeObject(TObject* object) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupIgnore;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
};

} // namespace kq
