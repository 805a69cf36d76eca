// TStrings and TStringList: the text forms, Name=Value lines, sorting with
// duplicates, objects and change notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/vcl/StringList.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

using Lines = std::vector<std::string>;

Lines LinesOf(const TStrings& list) {
  Lines out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

// Lines go in through Add on a list that is still unsorted, so they keep the given order and
// repeated lines stay. The returned owner frees the list when the test lets go of it.
TOwned<TStringList> ListOf(const Lines& lines) {
  TOwned<TStringList> list(Create<TStringList>());
  for (const auto& line : lines) list->Add(line);
  return list;
}

class StringListTest : public ::testing::Test {
protected:
  test::PlatformFixture fixture;  // code page 936
};

TEST_F(StringListTest, CommaAndDelimitedTextWritten) {
  struct Row {
    Lines lines;
    std::string comma;
    std::string semicolon;
  };
  // A line is quoted when it holds a blank, a control character, a quote or the current delimiter,
  // so "d,e" is quoted in the comma form and bare in the semicolon form. Inner quotes are doubled.
  // An empty line among others is written as nothing, but a lone empty line becomes a pair of
  // quotes, which keeps it apart from the empty list.
  const Row rows[] = {
      {{"a", "", "b c", "d,e", "f\"g", " ", "h\ti", "x=y"},
       "a,,\"b c\",\"d,e\",\"f\"\"g\",\" \",\"h\ti\",x=y",
       "a;;\"b c\";d,e;\"f\"\"g\";\" \";\"h\ti\";x=y"},
      {{""}, "\"\"", "\"\""},
      {{"", ""}, ",", ";"},
      {{}, "", ""},
      {{GB("中文"), "a;b"}, GB("中文") + ",a;b", GB("中文") + ";\"a;b\""},
  };
  for (const auto& row : rows) {
    auto list = ListOf(row.lines);
    EXPECT_EQ(list->CommaText(), row.comma);
    list->SetDelimiter(';');
    EXPECT_EQ(list->DelimitedText(), row.semicolon);
    EXPECT_EQ(list->CommaText(), row.comma);  // whatever the delimiter is
  }
}

TEST_F(StringListTest, CommaTextRead) {
  struct Row {
    std::string text;
    Lines lines;
  };
  // Blanks outside quotes separate lines just as commas do, and blanks around a comma add no line.
  // A closing quote ends its line at once, so "q"r gives q and r, while a quote inside a bare word
  // is an ordinary character. An unclosed quote runs to the end of the text. A trailing comma adds
  // a last empty line: a single comma gives two.
  const Row rows[] = {
      {"a,b c,\"d e\",,\"x\"\"y\",  z  ,\"q\"r,", {"a", "b", "c", "d e", "", "x\"y", "z", "q", "r", ""}},
      {"", {}},
      {",", {"", ""}},
      {" a , b ", {"a", "b"}},
      {"\"a", {"a"}},
      {"a\"b\"c,d", {"a\"b\"c", "d"}},
      {"\"a\"b,c", {"a", "b", "c"}},
      {"a\tb,c", {"a", "b", "c"}},
      {"\"\"", {""}},
      {"\"a,b\" , \"\"", {"a,b", ""}},
      {GB("中 文") + ",x", {GB("中"), GB("文"), "x"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // The list starts with a line so that the check also shows the old content being replaced,
    // even by an empty text.
    auto list = ListOf({"old"});
    list->SetCommaText(row.text);
    EXPECT_EQ(LinesOf(*list), row.lines);
    EXPECT_EQ(list->Delimiter(), ',');
  }
}

TEST_F(StringListTest, CommaTextRoundTrips) {
  const Lines cases[] = {
      {"", ""}, {""}, {"a", ""}, {"", "a"}, {"a b", "\"", ",", "x"}, {" lead", "trail ", "tab\t", "\"q\""},
      {GB("起始"), GB("终止 值")},
  };
  for (const auto& lines : cases) {
    auto list = ListOf(lines);
    auto back = ListOf({"x", "y"});
    back->SetCommaText(list->CommaText());
    EXPECT_EQ(LinesOf(*back), lines) << list->CommaText();
  }
}

TEST_F(StringListTest, DelimitersInsideDoubleByteCharactersAreNoDelimiters) {
  const std::string withTrail = "\x81|";  // a GBK character whose trail byte is '|'
  auto list = ListOf({withTrail, "b"});
  list->SetDelimiter('|');
  // The bytes are 81 7C 7C 62. The first 7C belongs to the character before it, so only the second
  // separates, and the first line needs no quotes.
  EXPECT_EQ(list->DelimitedText(), withTrail + "|b");
  list->SetDelimitedText(withTrail + "|b|\"c|d\"");
  EXPECT_EQ(LinesOf(*list), (Lines{withTrail, "b", "c|d"}));

  fixture.setCodePage(1252);
  // Code page 1252 has no lead bytes, so the same four bytes now split at both bars and leave an
  // empty line between them. The same list follows the change of code page at the next call.
  list->SetDelimitedText(withTrail + "|b");
  EXPECT_EQ(LinesOf(*list), (Lines{"\x81", "", "b"}));
}

TEST_F(StringListTest, TextSplitsAtAnyLineBreakAndJoinsWithCrLf) {
  struct Row {
    std::string text;
    Lines lines;
  };
  // CR LF counts as one break, but LF CR is two, and CR CR LF is a lone CR followed by a pair. A
  // break ends a line rather than starting one, so a final break adds no empty line. The row built
  // with a length of 6 carries a NUL and a character after it, and reading stops at the NUL.
  const Row rows[] = {
      {"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
      {"a\r\n\r\n", {"a", ""}},
      {"", {}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {std::string("a\r\nb\0c", 6), {"a", "b"}},
      {"last", {"last"}},
  };
  for (const auto& row : rows) {
    auto list = ListOf({"old"});
    list->SetText(row.text);
    EXPECT_EQ(LinesOf(*list), row.lines);
  }
  // Each line, the last included, gets its CR LF, which is what separates a list with one empty
  // line from an empty list.
  EXPECT_EQ(ListOf({"a", "b"})->Text(), "a\r\nb\r\n");
  EXPECT_EQ(ListOf({""})->Text(), "\r\n");
  EXPECT_EQ(ListOf({})->Text(), "");
}

TEST_F(StringListTest, NamesAndValues) {
  auto list = ListOf({"Abc", "x=1", "Y=2", "noeq", "=v", "z==3"});
  struct Row {
    const char* name;
    const char* valueFromIndex;
  };
  // The first equals sign splits the line, so z==3 has the value =3. A line without one has an
  // empty name, yet ValueFromIndex returns the whole line for it.
  const Row rows[] = {{"", "Abc"}, {"x", "1"}, {"Y", "2"}, {"", "noeq"}, {"", "v"}, {"z", "=3"}};
  for (int i = 0; i < list->Count(); ++i) {
    EXPECT_EQ(list->Names(i), rows[i].name) << i;
    EXPECT_EQ(list->ValueFromIndex(i), rows[i].valueFromIndex) << i;
  }
  EXPECT_EQ(list->Values("X"), "1");
  EXPECT_EQ(list->Values("y"), "2");
  EXPECT_EQ(list->Values("z"), "=3");
  EXPECT_EQ(list->Values(""), "v");
  EXPECT_EQ(list->Values("none"), "");
  EXPECT_EQ(list->IndexOfName("x"), 1);
  EXPECT_EQ(list->IndexOfName("noeq"), -1);
  // The empty name finds =v at 4 and passes over Abc and noeq: a line without an equals sign never
  // matches by name, although Names returns an empty text for it.
  EXPECT_EQ(list->IndexOfName(""), 4);

  // Setting a value rewrites the whole line with the name as passed, so x=1 becomes X=new. An
  // unknown name is appended, and an empty value deletes the line or, when there is none, does
  // nothing.
  list->SetValues("X", "new");
  list->SetValues("q", "add");
  list->SetValues("Y", "");
  list->SetValues("none", "");
  EXPECT_EQ(LinesOf(*list), (Lines{"Abc", "X=new", "noeq", "=v", "z==3", "q=add"}));
  // The name kept is what Names returns, which is empty for Abc, so the line turns into =vv. The
  // empty value at index 2 deletes noeq.
  list->SetValueFromIndex(0, "vv");
  list->SetValueFromIndex(2, "");
  EXPECT_EQ(LinesOf(*list), (Lines{"=vv", "X=new", "=v", "z==3", "q=add"}));

  list->SetCaseSensitive(true);
  EXPECT_EQ(list->IndexOfName("x"), -1);
  EXPECT_EQ(list->Values("X"), "new");
}

TEST_F(StringListTest, IndexOfIsCaseBlindOnAsciiLettersOnly) {
  const std::string trailA = "\xB0\x61";  // trail byte 'a'
  auto list = ListOf({"Abc", trailA});
  EXPECT_EQ(list->IndexOf("ABC"), 0);
  EXPECT_EQ(list->IndexOf("abc"), 0);
  // The two texts differ only in the trail byte, 41 against 61. Folding case byte by byte would
  // make them equal although they are different characters.
  EXPECT_EQ(list->IndexOf("\xB0\x41"), -1);
  EXPECT_EQ(list->IndexOf(trailA), 1);
  EXPECT_EQ(list->IndexOf("ab"), -1);
  list->SetCaseSensitive(true);
  EXPECT_EQ(list->IndexOf("abc"), -1);
  EXPECT_EQ(list->IndexOf("Abc"), 0);
  list->SetCaseSensitive(false);

  fixture.setCodePage(1252);  // no double-byte characters: 0x61 is a letter
  EXPECT_EQ(list->IndexOf("\xB0\x41"), 1);
}

TEST_F(StringListTest, SortedListsAndDuplicates) {
  auto list = ListOf({"c", "B", "_x", "A", "b", "a"});
  // Lines compare as if in capitals, which puts the underscore (5F) after the letters (41 to 5A).
  // Lines equal but for case keep their earlier order and are both kept, whatever Duplicates says
  // about later additions.
  list->SetSorted(true);
  EXPECT_EQ(LinesOf(*list), (Lines{"A", "a", "B", "b", "c", "_x"}));

  int index = -1;
  EXPECT_TRUE(list->Find("b", index));
  EXPECT_EQ(index, 2);
  // A failed Find still sets the index, to the place where the line would be inserted: bb belongs
  // after b at 3, so 4.
  EXPECT_FALSE(list->Find("bb", index));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(list->IndexOf("C"), 4);
  EXPECT_EQ(list->IndexOf("bb"), -1);

  EXPECT_EQ(list->Add("a"), 0);  // dupIgnore: the line found
  EXPECT_EQ(list->Count(), 6);
  EXPECT_EQ(list->Add("Ab"), 2);
  list->SetDuplicates(dupAccept);
  EXPECT_TRUE(list->Find("b", index));
  EXPECT_EQ(index, 3);  // the first of the equal lines
  // An accepted duplicate goes in front of its equals, at the index Find reports.
  EXPECT_EQ(list->Add("B"), 3);
  EXPECT_EQ(LinesOf(*list), (Lines{"A", "a", "Ab", "B", "B", "b", "c", "_x"}));
  list->SetDuplicates(dupError);
  EXPECT_THROW(list->Add("C"), EStringListError);
  // The text zz is not in the list, so this is not the duplicate check: a sorted list refuses a
  // position chosen by the caller, for Insert, Put and Move alike. The count below shows that the
  // failed calls added nothing.
  EXPECT_THROW(list->Insert(0, "zz"), EStringListError);
  EXPECT_THROW(list->Put(0, "zz"), EStringListError);
  EXPECT_THROW(list->Move(0, 1), EStringListError);
  EXPECT_EQ(list->Count(), 8);

  list->SetCaseSensitive(true);  // re-sorts byte-wise
  EXPECT_EQ(LinesOf(*list), (Lines{"A", "Ab", "B", "B", "_x", "a", "b", "c"}));
  EXPECT_EQ(list->IndexOf("b"), 6);

  auto equal = ListOf({"b", "c", "B", "a", "b"});
  equal->SetSorted(true);
  equal->SetDuplicates(dupAccept);
  // The sorted order is a, b, B, b, c. The three middle lines are equal without regard to case, so
  // the search for B answers 1, the first of them, and not the exact match at 2.
  EXPECT_TRUE(equal->Find("B", index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(equal->IndexOf("B"), 1);

  list->SetSorted(false);
  list->Insert(0, "zz");
  EXPECT_EQ(list->Get(0), "zz");
}

TEST_F(StringListTest, SortAndCustomSortAreStable) {
  auto list = ListOf({"ccc", "a", "bb", "d", "B"});
  std::vector<TObject*> objects;
  for (int i = 0; i < list->Count(); ++i) {
    objects.push_back(Create<TObject>());
    list->PutObject(i, objects.back());
  }
  // The comparison receives two indexes, not texts, and looks the lines up itself. Comparing by
  // length leaves a, d and B equal, and they must stay in that order.
  list->CustomSort([](TStringList& l, int a, int b) {
    return static_cast<int>(l.Get(a).size()) - static_cast<int>(l.Get(b).size());
  });
  EXPECT_EQ(LinesOf(*list), (Lines{"a", "d", "B", "bb", "ccc"}));
  // Objects travel with their lines: a came from index 1 and ccc from index 0.
  EXPECT_EQ(list->Objects(0), objects[1]);
  EXPECT_EQ(list->Objects(4), objects[0]);
  list->Sort();
  EXPECT_EQ(LinesOf(*list), (Lines{"a", "B", "bb", "ccc", "d"}));
  EXPECT_EQ(list->Objects(1), objects[4]);
  // The list does not own its objects by default, so the test frees them.
  for (TObject* o : objects) o->Free();
}

// Hooks both events of one list when constructed and counts the calls. It also notes the list's
// Count at each call, which is how the end of the test tells a call before the change from one
// after it.
class Watch : public TObject {
public:
  explicit Watch(TStringList& list) : list_(list) {
    list.OnChanging = TNotifyEvent::Of<&Watch::Changing>(this);
    list.OnChange = TNotifyEvent::Of<&Watch::Change>(this);
  }
  void Changing(TObject* sender) {
    EXPECT_EQ(sender, &list_);
    ++changing;
    countAtChanging = list_.Count();
  }
  void Change(TObject* sender) {
    EXPECT_EQ(sender, &list_);
    ++change;
    countAtChange = list_.Count();
  }
  int changing = 0, change = 0, countAtChanging = -1, countAtChange = -1;

private:
  TStringList& list_;
};

TEST_F(StringListTest, ChangeNotifications) {
  auto list = ListOf({"b", "a"});
  Watch watch(*list);
  auto other = ListOf({"x", "y"});
  struct Step {
    const char* what;
    std::function<void()> act;
    int changes;
  };
  // The steps share one list and run in this order, so each starts from what the previous ones
  // left; moving or dropping one can change what a later one reports. The number is the calls
  // expected of each of the two events.
  const Step steps[] = {
      {"add", [&] { list->Add("c"); }, 1},
      {"insert", [&] { list->Insert(0, "d"); }, 1},
      {"put the same text", [&] { list->Put(0, "d"); }, 1},
      {"put an object", [&] { list->PutObject(0, nullptr); }, 1},
      {"delete", [&] { list->Delete(0); }, 1},
      {"exchange", [&] { list->Exchange(0, 1); }, 1},
      {"move", [&] { list->Move(0, 2); }, 1},
      {"move in place", [&] { list->Move(1, 1); }, 0},
      {"update with two adds", [&] { list->BeginUpdate(); list->Add("e"); list->Add("f"); list->EndUpdate(); }, 1},
      {"nested updates", [&] {
         // Only the outermost pair reports. The inner EndUpdate leaves one update open, so the
         // second Delete is still covered by it.
         list->BeginUpdate(); list->BeginUpdate(); list->Delete(0); list->EndUpdate(); list->Delete(0); list->EndUpdate();
       }, 1},
      {"empty update", [&] { list->BeginUpdate(); list->EndUpdate(); }, 1},
      {"unbalanced end", [&] { list->EndUpdate(); }, 0},
      {"text", [&] { list->SetText("x\ny\nz"); }, 1},
      {"comma text", [&] { list->SetCommaText("p,q"); }, 1},
      {"value of a new name", [&] { list->SetValues("n", "1"); }, 1},
      {"delete a missing value", [&] { list->SetValues("missing", ""); }, 0},
      {"sort", [&] { list->Sort(); }, 1},
      {"sorted", [&] { list->SetSorted(true); }, 1},
      {"sorted again", [&] { list->SetSorted(true); }, 0},
      {"sort a sorted list", [&] { list->Sort(); }, 0},
      {"assign", [&] { list->Assign(other.get()); }, 1},
      {"add strings", [&] { list->AddStrings(other.get()); }, 1},
      {"clear", [&] { list->Clear(); }, 1},
      {"clear an empty list", [&] { list->Clear(); }, 0},
      {"sort an empty list", [&] { list->SetSorted(false); list->Sort(); }, 0},
  };
  for (const auto& step : steps) {
    watch.changing = watch.change = 0;
    step.act();
    EXPECT_EQ(watch.changing, step.changes) << step.what;
    EXPECT_EQ(watch.change, step.changes) << step.what;
  }

  // OnChanging sees the list before the change, OnChange after it.
  list->Add("one");
  // The steps end with an empty list, so one Add must show 0 before and 1 after.
  EXPECT_EQ(watch.countAtChanging, 0);
  EXPECT_EQ(watch.countAtChange, 1);
}

// Counts its own destruction in an integer of the test, which has to outlive the object.
class Tracked : public TObject {
public:
  explicit Tracked(int* frees) : frees_(frees) {}
  ~Tracked() override { ++*frees_; }

private:
  int* frees_;
};

TEST_F(StringListTest, ObjectsAreFreedOnlyByAnOwningList) {
  int frees = 0;
  Tracked* kept = Create<Tracked>(&frees);
  {
    auto list = ListOf({});
    list->AddObject("a", kept);
    list->Delete(0);
    list->AddObject("a", kept);
    list->Clear();
    // This line is left in the list on purpose, so that the list's own destruction is covered as
    // well as Delete and Clear.
    list->AddObject("a", kept);
  }
  EXPECT_EQ(frees, 0);
  kept->Free();
  EXPECT_EQ(frees, 1);

  frees = 0;
  {
    auto list = ListOf({});
    list->SetOwnsObjects(true);
    list->AddObject("a", Create<Tracked>(&frees));
    list->AddObject("b", Create<Tracked>(&frees));
    list->AddObject("c", Create<Tracked>(&frees));
    list->AddObject("d", Create<Tracked>(&frees));
    // Move gives b, c, d, a and Exchange then c, b, d, a. Neither may free anything, so Delete(0)
    // frees the object of c as the first one.
    list->Move(0, 3);
    list->Exchange(0, 1);
    EXPECT_EQ(frees, 0);
    list->Delete(0);
    EXPECT_EQ(frees, 1);
    list->InsertObject(0, "e", Create<Tracked>(&frees));
    EXPECT_EQ(LinesOf(*list), (Lines{"e", "b", "d", "a"}));
    list->Clear();
    EXPECT_EQ(frees, 5);
    // Clear freed the four objects then in the list, making 5; this one is freed with the list and
    // makes 6.
    list->AddObject("f", Create<Tracked>(&frees));
  }
  EXPECT_EQ(frees, 6);
}

TEST_F(StringListTest, DuplicatesDecideOnlyForASortedList) {
  struct Row {
    bool sorted;
    TDuplicates duplicates;
    bool raises;
    int index;  // of the added line
    Lines after;
  };
  // In the sorted list a, B, c the line b equals B at 1: ignoring returns that index, accepting
  // inserts before it, and the error leaves the list alone. Unsorted, b is appended at 3 under
  // either setting. The index of the raising row is not used.
  const Row rows[] = {
      {true, dupIgnore, false, 1, {"a", "B", "c"}},
      {true, dupAccept, false, 1, {"a", "b", "B", "c"}},
      {true, dupError, true, 0, {"a", "B", "c"}},
      {false, dupError, false, 3, {"c", "a", "B", "b"}},
      {false, dupIgnore, false, 3, {"c", "a", "B", "b"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.sorted << " " << row.duplicates);
    auto list = ListOf({"c", "a", "B"});
    list->SetDuplicates(row.duplicates);
    list->SetSorted(row.sorted);
    if (row.raises) {
      try {
        list->Add("b");
        // This failure does not end the test, so the lines are still compared below.
        ADD_FAILURE() << "no exception";
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
        EXPECT_STREQ(e.ClassName(), "EStringListError");
      }
    } else {
      EXPECT_EQ(list->Add("b"), row.index);
    }
    EXPECT_EQ(LinesOf(*list), row.after);
  }
}

TEST_F(StringListTest, IndexErrorsAndAssign) {
  auto list = ListOf({"a", "b"});
  EXPECT_THROW(list->Get(-1), EStringListError);
  EXPECT_THROW(list->Get(2), EStringListError);
  EXPECT_THROW(list->Delete(2), EStringListError);
  // Insert accepts the count itself as an index, which appends, as Insert(2) does below; one past
  // that raises. Exchange and Move need both indexes to name existing lines.
  EXPECT_THROW(list->Insert(3, "x"), EStringListError);
  EXPECT_THROW(list->Exchange(0, 2), EStringListError);
  EXPECT_THROW(list->Move(0, 2), EStringListError);
  EXPECT_THROW(list->PutObject(5, nullptr), EStringListError);
  list->Insert(2, "c");
  EXPECT_EQ(LinesOf(*list), (Lines{"a", "b", "c"}));
  try {
    list->Get(7);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (7)");
  }

  TObject* marker = Create<TObject>();
  auto source = ListOf({"x"});
  source->PutObject(0, marker);
  // Assign replaces the lines and takes over the object pointers without copying the objects. Both
  // lists then refer to the marker and neither owns it, so the test frees it once.
  list->Assign(source.get());
  EXPECT_EQ(LinesOf(*list), (Lines{"x"}));
  EXPECT_EQ(list->Objects(0), marker);
  TOwned<TComponent> component(Create<TComponent>(nullptr));
  EXPECT_THROW(list->Assign(component.get()), EConvertError);
  marker->Free();
}

} // namespace
} // namespace kq
