/*
 * Turns a form's description text into a tree and applies that tree to a live component. Parser
 * reads the text by recursive descent into a TDescObject, which TFormResource keeps for repeated
 * use. Reader then walks the tree, setting properties by name and creating child components with
 * the root as owner; references between components are queued and resolved after the whole tree
 * has been read. InitInheritedComponent runs one Reader for each class that has a description,
 * ancestors first, so a descendant's description finds the components made before it. Syntax
 * errors carry a line number, property errors a dotted path.
 */
#include "platform/vcl/FormLoader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <cstring>

#include "platform/base/CodePage.h"
#include "platform/vcl/Collection.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/NameText.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/TypInfo.h"

namespace kq {

EParserError::~EParserError() = default;
// Answers for its own name and leaves other names to the base class, so the answer covers the
// whole ancestry.
bool EParserError::IsClass(const char* c) const {
  return std::strcmp(c, "EParserError") == 0 || EReadError::IsClass(c);
}

using vcl_detail::SameName;

// ---- parser -------------------------------------------------------------------

namespace {

// The cast matters where char is signed: byte 0xC4 would otherwise be -60 and pass for ASCII.
bool IsAsciiText(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Holds a view of the text, so the text must outlive the parser. The tree it returns owns copies
// of its strings and does not depend on the text.
class Parser {
public:
  explicit Parser(std::string_view text) : s_(text) {}

  // Accepts exactly one root object. Blanks and comments may follow its end, but other text is an
  // error.
  TDescObject ParseRoot() {
    SkipBlanks();
    TDescObject root = ParseObject();
    SkipBlanks();
    if (pos_ < s_.size()) Fail("text after the last end");
    return root;
  }

private:
  [[noreturn]] void Fail(const std::string& what) const {
    // The line is where scanning stands. The token readers skip blanks first, so a missing token
    // is reported on the line of whatever comes next.
    throw EParserError("Line " + std::to_string(line_) + ": " + what);
  }

  // The one place that counts lines. The comment branch stops in front of the newline, so that the
  // newline branch counts it on the next round.
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  bool AtEnd() const { return pos_ >= s_.size(); }
  // Gives a zero character at the end of the text, so callers can compare the result with a
  // delimiter without a bounds test of their own.
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

  static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  // An identifier, dots allowed inside (paths, references).
  std::string Ident() {
    SkipBlanks();
    if (!IdentStart(Peek())) Fail("identifier expected");
    size_t start = pos_;
    // A dot is taken when a letter or underscore follows it: "Font.Style" is one identifier, while
    // in "Font." the dot stays unread.
    while (!AtEnd() && (IdentChar(Peek()) || (Peek() == '.' && pos_ + 1 < s_.size() && IdentStart(s_[pos_ + 1]))))
      ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // Consumes the word on a match. On a mismatch the blanks before it are still skipped, which
  // callers use to test for the end of the text straight afterwards.
  bool Keyword(std::string_view word) {
    SkipBlanks();
    // substr is cut short near the end of the text, so a shorter piece means the word cannot fit.
    if (s_.substr(pos_, word.size()).size() != word.size()) return false;
    if (!SameName(s_.substr(pos_, word.size()), word)) return false;
    size_t after = pos_ + word.size();
    // The word must end here: "endpoint" is not taken for "end".
    if (after < s_.size() && IdentChar(s_[after])) return false;
    pos_ = after;
    return true;
  }

  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++pos_;
  }

  TDescObject ParseObject() {
    Nested nested(*this);
    TDescObject obj;
    // Callers have already skipped the blanks, so this is the line of the opening keyword.
    obj.line = line_;
    if (Keyword("inherited"))
      obj.inherited = true;
    else if (!Keyword("object"))
      Fail("'object' or 'inherited' expected");
    obj.name = Ident();
    SkipBlanks();
    if (Peek() == ':') {
      ++pos_;
      obj.className = Ident();
    } else {
      // "object TClassName" without a name
      obj.className = obj.name;
      obj.name.clear();
    }
    while (true) {
      SkipBlanks();
      if (AtEnd()) Fail("'end' expected");
      if (Keyword("end")) break;
      // Keyword consumes what it matches, but ParseObject has to read the opening word itself to
      // set the inherited flag. Position and line are therefore put back together before the
      // recursion.
      size_t save = pos_;
      int saveLine = line_;
      if (Keyword("object") || Keyword("inherited")) {
        pos_ = save;
        line_ = saveLine;
        obj.children.push_back(ParseObject());
        continue;
      }
      obj.properties.push_back(ParseProperty());
    }
    return obj;
  }

  TDescProperty ParseProperty() {
    TDescProperty p;
    // Depends on the caller having moved past blanks and comments; otherwise the line could be
    // that of an earlier token.
    p.line = line_;
    p.name = Ident();
    Expect('=');
    p.value = ParseValue();
    return p;
  }

  // Reads one quoted piece or one #n code. The caller must have seen a quote or a # at the current
  // position, because whatever is not a quote is treated as #.
  std::string StringPart() {
    std::string out;
    if (Peek() == '\'') {
      ++pos_;
      while (true) {
        // A quoted piece cannot run over a line break; long texts are split and joined with +.
        if (AtEnd() || Peek() == '\n') Fail("unterminated string");
        char c = s_[pos_++];
        if (c == '\'') {
          // Two quotes in a row stand for one: 'It''s' gives It's. A single one ends the piece.
          if (Peek() == '\'') {
            out += '\'';
            ++pos_;
            continue;
          }
          break;
        }
        out += c;
      }
      // Built-in texts are GB: the source's UTF-8 becomes code page 936.
      return IsAsciiText(out) ? out : Utf8ToBytes(CP_GBK, out);
    }
    // #n: one byte
    ++pos_;
    size_t start = pos_;
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek()))) ++pos_;
    if (start == pos_) Fail("character code expected after #");
    int code = 0;
    for (size_t i = start; i < pos_; ++i) {
      code = code * 10 + (s_[i] - '0');
      // Tested after each digit, so a long run of digits cannot overflow the int: #256 fails at
      // its third digit, and #13 goes through 1 to 13.
      if (code > 255) Fail("character code above 255");
    }
    // The byte is stored as it is, without the code page conversion that quoted text goes through.
    out += static_cast<char>(code);
    return out;
  }

  // The first character decides the kind of value. Lists call this again for their elements, and
  // collections do so through ParseProperty, so each level counts towards the nesting limit.
  TDescValue ParseValue() {
    Nested nested(*this);
    SkipBlanks();
    TDescValue v;
    char c = Peek();
    if (c == '\'' || c == '#') {
      v.kind = TDescValue::vString;
      // Parts written next to each other make one string; "+" joins
      // parts across lines.
      while (true) {
        v.text += StringPart();
        // Pieces join when nothing separates them: 'a'#13'b' gives three bytes. In a list, ('a'
        // 'b') stays two strings, because after a blank a + is needed to join.
        if (Peek() == '\'' || Peek() == '#') continue;
        size_t save = pos_;
        int saveLine = line_;
        SkipBlanks();
        if (Peek() == '+') {
          ++pos_;
          SkipBlanks();
          if (Peek() != '\'' && Peek() != '#') Fail("string expected after +");
          continue;
        }
        // No + followed, so the lookahead is undone. Line and position go back as a pair, or
        // newlines would be counted twice.
        pos_ = save;
        line_ = saveLine;
        break;
      }
      return v;
    }
    if (c == '[') {
      ++pos_;
      v.kind = TDescValue::vSet;
      SkipBlanks();
      // The empty set is handled apart because the loop below insists on an identifier, also after
      // a comma: "[a,]" is an error.
      if (Peek() == ']') {
        ++pos_;
        return v;
      }
      while (true) {
        v.items.push_back(Ident());
        SkipBlanks();
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect(']');
        break;
      }
      return v;
    }
    if (c == '(') {
      ++pos_;
      v.kind = TDescValue::vList;
      while (true) {
        SkipBlanks();
        if (Peek() == ')') {
          ++pos_;
          break;
        }
        // List elements are separated by blanks alone. Testing for the end here names the missing
        // bracket instead of a missing value.
        if (AtEnd()) Fail("')' expected");
        v.list.push_back(ParseValue());
      }
      return v;
    }
    if (c == '<') {
      ++pos_;
      v.kind = TDescValue::vCollection;
      while (true) {
        SkipBlanks();
        if (Peek() == '>') {
          ++pos_;
          break;
        }
        if (!Keyword("item")) Fail("'item' expected");
        std::vector<TDescProperty> props;
        // The failed keyword test has skipped the blanks, so the end test in the loop also sees a
        // text that stops after trailing blanks.
        while (!Keyword("end")) {
          if (AtEnd()) Fail("'end' expected");
          props.push_back(ParseProperty());
        }
        v.collection.push_back(std::move(props));
      }
      return v;
    }
    if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
      size_t start = pos_;
      if (c == '-' || c == '+') ++pos_;
      bool isFloat = false;
      if (Peek() == '$') {
        ++pos_;
        while (!AtEnd() && std::isxdigit(static_cast<unsigned char>(Peek()))) ++pos_;
      } else {
        // A sign continues the number directly after an exponent letter: "1e-5" is one number,
        // while "3-2" stops after the 3. Malformed sequences such as "1.2.3" are collected whole
        // and refused by InRange.
        while (!AtEnd() && (std::isdigit(static_cast<unsigned char>(Peek())) || Peek() == '.' || Peek() == 'e' ||
                            Peek() == 'E' || ((Peek() == '-' || Peek() == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E')))) {
          if (Peek() == '.' || Peek() == 'e' || Peek() == 'E') isFloat = true;
          ++pos_;
        }
      }
      v.kind = isFloat ? TDescValue::vFloat : TDescValue::vInteger;
      v.text = std::string(s_.substr(start, pos_ - start));
      if (v.text == "-" || v.text == "+" || v.text == "$") Fail("number expected");
      if (!InRange(v)) Fail("invalid number or out of range: " + v.text);
      return v;
    }
    if (IdentStart(c)) {
      v.kind = TDescValue::vIdent;
      v.text = Ident();
      return v;
    }
    Fail("value expected");
  }

  // Integers are 64-bit at most (hex: the bit pattern), floats finite.
  static bool InRange(const TDescValue& v) {
    std::string_view t = v.text;
    bool negative = !t.empty() && t.front() == '-';
    // from_chars takes no leading plus, and no minus for an unsigned type, so the sign is removed
    // and remembered.
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
    if (v.kind == TDescValue::vFloat) {
      double d = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      // The whole text must be used: "1.2.3" stops at the second dot and fails. A value too large
      // for a double, such as 1e999, gives an error code.
      return ec == std::errc() && p == t.data() + t.size();
    }
    int base = 10;
    if (!t.empty() && t.front() == '$') {
      base = 16;
      t.remove_prefix(1);
    }
    unsigned long long u = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), u, base);
    if (ec != std::errc() || p != t.data() + t.size()) return false;
    unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    // Decimals reach 9223372036854775807, and one further with a minus sign. Hex may fill all 64
    // bits, so $FFFFFFFFFFFFFFFF passes.
    return base == 16 || u <= limit + (negative ? 1 : 0);
  }

  // Objects and values nest at most kMaxNesting deep: the parser recurses
  // for each level, and the stack is not the place to find out.
  static constexpr int kMaxNesting = 200;
  // Counts one level for as long as the parsing call lives, however that call ends. Objects and
  // values share the counter: level 200 passes and level 201 fails.
  struct Nested {
    explicit Nested(Parser& p) : parser(p) {
      if (++parser.depth_ > kMaxNesting) parser.Fail("nested too deep");
    }
    ~Nested() { --parser.depth_; }
    Parser& parser;
  };

  std::string_view s_;
  size_t pos_ = 0;
  int line_ = 1;
  int depth_ = 0;
};

} // namespace

// The result is shared and const, so one parsed description can serve many instances of a form.
// The parser is a temporary that ends once the tree is complete.
std::shared_ptr<const TFormResource> TFormResource::Parse(std::string_view text) {
  auto r = std::make_shared<TFormResource>();
  r->root_ = Parser(text).ParseRoot();
  return r;
}

// ---- reader -------------------------------------------------------------------

namespace {

// A component reference waiting for its target. The pointers are not owned, so instance and
// property info must still exist when ResolveFixups runs; the path is kept for the error text.
struct Fixup {
  TObject* instance;
  const TPropInfo* prop;
  std::string name;
  std::string path;
};

// Meant for one Read: the list of components and the queue of references belong to a single
// description. The root is borrowed, not owned.
class Reader {
public:
  explicit Reader(TComponent* root) : root_(root) {}

  void Read(const TDescObject& desc) {
    root_->SetStateFlag(csLoading, true);
    root_->SetStateFlag(csReading, true);
    loaded_.push_back(root_);
    try {
      if (!desc.name.empty()) NameRoot(desc.name);
      ReadBody(root_, desc, root_->Name().empty() ? desc.name : root_->Name());
      // Reading ends before the references are applied, but csLoading stays set. Setters called
      // from ResolveFixups can thus still tell that the component is loading.
      root_->SetStateFlag(csReading, false);
      ResolveFixups();
    } catch (...) {
      // After a failure no touched component may be left marked as loading, since setters behave
      // differently in that state. Components created so far are not freed here; they stay with
      // their owner, the root.
      for (TComponent* c : loaded_) {
        c->SetStateFlag(csReading, false);
        c->SetStateFlag(csLoading, false);
      }
      throw;
    }
    for (TComponent* c : loaded_) c->Loaded();
  }

private:
  [[noreturn]] static void ReadError(const std::string& path, const std::string& what) {
    throw EReadError("Error reading " + path + ": " + what);
  }

  void NameRoot(const std::string& name) {
    // Each description names the root; another component of the owner
    // with that name makes it name_1, name_2, ...
    std::string candidate = name;
    if (TComponent* owner = root_->Owner()) {
      // With Form1 and Form1_1 already taken by others, the tries are Form1, Form1_1 and then
      // Form1_2, which is used. A root without an owner takes the name unchanged.
      for (int n = 1;; ++n) {
        TComponent* other = owner->FindComponent(candidate);
        // Finding the root itself is no clash: a descendant's description may repeat the name that
        // an ancestor's description already gave.
        if (!other || other == root_) break;
        candidate = name + "_" + std::to_string(n);
      }
    }
    root_->SetName(candidate);
  }

  // Looks first at the types of the published fields, from the root's class towards its ancestors,
  // and then in the class registry. A component class used for a field therefore needs no
  // registration of its own.
  TClass FindComponentClass(const std::string& className) const {
    for (TClass c = root_->ClassType(); c; c = c->Parent)
      for (const TFieldInfo& f : c->Fields) {
        TClass fc = f.ClassTypeFn ? f.ClassTypeFn() : nullptr;
        if (fc && SameName(fc->Name, className)) return fc;
      }
    if (TClass c = GetClass(className)) return c;
    throw EClassNotFound("Class " + className + " not found");
  }

  TComponent* ReadChild(TComponent* parent, const TDescObject& desc, const std::string& parentPath) {
    std::string path = parentPath + "." + desc.name;
    // The search covers the whole root, not just the parent, so names must be unique across all
    // nesting levels. A component without a name is not looked up.
    TComponent* comp = desc.name.empty() ? nullptr : root_->FindComponent(desc.name);
    if (desc.inherited) {
      // An inherited entry reuses the component it finds; the class name written in the
      // description is not compared with it.
      if (!comp) ReadError(path, "no inherited component named " + desc.name);
    } else {
      if (comp) ReadError(path, "A component named " + desc.name + " already exists");
      TClass cls = FindComponentClass(desc.className);
      // Checked before anything is created. It is also what lets the cast below be used without a
      // null test.
      if (!cls->InheritsFrom(TComponent::StaticClass())) ReadError(path, desc.className + " is not a component class");
      TObject* made = cls->Create(root_);
      comp = dynamic_cast<TComponent*>(made);
      // Set before the name is given, so that SetName already runs on a component marked as
      // loading.
      comp->SetStateFlag(csLoading, true);
      comp->SetStateFlag(csReading, true);
      try {
        comp->SetName(desc.name);
      } catch (const Exception& e) {
        // The component is not in loaded_ yet, so freeing it leaves no dangling pointer for the
        // cleanup in Read.
        comp->Free();
        ReadError(path, e.Message());
      }
    }
    comp->SetStateFlag(csLoading, true);
    comp->SetStateFlag(csReading, true);
    // A description can name the same inherited component twice; it must still get a single Loaded
    // call.
    if (std::find(loaded_.begin(), loaded_.end(), comp) == loaded_.end()) loaded_.push_back(comp);
    // Inherited components keep the parent they have, wherever their entry is nested.
    if (!desc.inherited) comp->SetParentComponent(parent);
    ReadBody(comp, desc, path);
    comp->SetStateFlag(csReading, false);
    return comp;
  }

  // Events wait until the plain properties are set, so a handler named in this description is not
  // yet bound while those setters run. Children come last and find their parent fully configured.
  void ReadBody(TComponent* instance, const TDescObject& desc, const std::string& path) {
    std::vector<const TDescProperty*> events;
    for (const TDescProperty& p : desc.properties) {
      if (IsEvent(instance, p))
        events.push_back(&p);
      else
        ReadProperty(instance, p, path);
    }
    for (const TDescProperty* p : events) ReadProperty(instance, *p, path);
    for (const TDescObject& child : desc.children) ReadChild(instance, child, path);
  }

  // Whether the property names an event (the last step of the path is a
  // method property); unknown ones are read in place and fail there.
  static bool IsEvent(TObject* instance, const TDescProperty& p) {
    TObject* obj = instance;
    std::string_view name = p.name;
    while (true) {
      size_t dot = name.find('.');
      if (dot == std::string_view::npos) break;
      // A step that cannot be followed makes obj null. The loop still consumes the rest of the
      // path, and the answer is then false.
      const TPropInfo* info = obj ? GetPropInfo(obj, name.substr(0, dot)) : nullptr;
      obj = info ? GetObjectProp(obj, info) : nullptr;
      name.remove_prefix(dot + 1);
    }
    const TPropInfo* info = obj ? GetPropInfo(obj, name) : nullptr;
    return info && info->Kind() == tkMethod;
  }

  // Walks the dotted path to the object that holds the last name, then applies the value there.
  // Exceptions are rewritten to carry the full path.
  void ReadProperty(TObject* instance, const TDescProperty& p, const std::string& path) {
    std::string where = path + "." + p.name;
    try {
      TObject* obj = instance;
      std::string_view name = p.name;
      while (true) {
        size_t dot = name.find('.');
        if (dot == std::string_view::npos) break;
        std::string_view step = name.substr(0, dot);
        name.remove_prefix(dot + 1);
        const TPropInfo* info = GetPropInfo(obj, step);
        if (!info) throw EPropertyError("Property " + std::string(step) + " does not exist");
        TObject* next = info->Kind() == tkClass ? GetObjectProp(obj, info) : nullptr;
        if (!next) throw EPropertyError("Property " + std::string(step) + " holds no object");
        obj = next;
      }
      // "Strings" is treated as a name of its own on a string list: for "Items.Strings" the walk
      // ends at the list held by Items, and the value fills that list.
      if (auto* strings = dynamic_cast<TStrings*>(obj); strings && SameName(name, "Strings")) {
        if (p.value.kind != TDescValue::vList) throw EPropertyError("a list of strings expected");
        strings->BeginUpdate();
        strings->Clear();
        for (const TDescValue& item : p.value.list) {
          if (item.kind != TDescValue::vString && item.kind != TDescValue::vIdent && item.kind != TDescValue::vInteger)
            throw EPropertyError("a string expected in the list");
          strings->Add(item.text);
        }
        strings->EndUpdate();
        return;
      }
      const TPropInfo* info = GetPropInfo(obj, name);
      if (!info) throw EPropertyError("Property " + std::string(name) + " does not exist");
      Apply(obj, info, p.value, where);
    } catch (const EReadError&) {
      // Errors from collection items already carry their own, longer path, so they are not wrapped
      // a second time.
      throw;
    } catch (const Exception& e) {
      ReadError(where, e.Message());
    }
  }

  // The property's kind chooses the setter, and the value's kind must suit it. Each mismatch
  // leaves the switch and ends in the exception at the bottom.
  void Apply(TObject* obj, const TPropInfo* info, const TDescValue& v, const std::string& where) {
    using K = TDescValue;
    switch (info->Kind()) {
      case tkInteger:
      case tkChar:
      case tkEnumeration:
      case tkFloat:
        if (v.kind == K::vInteger || v.kind == K::vFloat || v.kind == K::vIdent ||
            (v.kind == K::vString && info->Kind() == tkChar)) {
          SetPropText(obj, info, v.text);
          return;
        }
        break;
      case tkSet:
        if (v.kind == K::vSet) {
          // The set is put back into text form for the setter: fsBold and fsItalic become
          // "[fsBold,fsItalic]", and no elements give "[]".
          std::string text = "[";
          for (size_t i = 0; i < v.items.size(); ++i) text += (i ? "," : "") + v.items[i];
          SetPropText(obj, info, text + "]");
          return;
        }
        break;
      case tkString:
        if (v.kind == K::vString) {
          SetStrProp(obj, info, v.text);
          return;
        }
        break;
      case tkClass:
        if (v.kind == K::vIdent) {
          // The component named may stand later in the description and not exist yet, so the
          // assignment is put off.
          fixups_.push_back({obj, info, v.text, where});
          return;
        }
        if (v.kind == K::vCollection) {
          ReadCollection(GetObjectProp(obj, info), v, where);
          return;
        }
        break;
      case tkMethod:
        if (v.kind == K::vIdent) {
          BindMethod(obj, info, v.text);
          return;
        }
        break;
      case tkUnknown: break;
    }
    throw EPropertyError("Invalid property value");
  }

  // "<item ... end>": the collection is emptied and gets one item per entry.
  void ReadCollection(TObject* obj, const TDescValue& v, const std::string& where) {
    // The cast gives null both for an empty property and for an object of another class, so one
    // test covers both.
    auto* collection = dynamic_cast<TCollection*>(obj);
    if (!collection) throw EPropertyError("Property holds no collection");
    collection->BeginUpdate();
    try {
      collection->Clear();
      for (size_t i = 0; i < v.collection.size(); ++i) {
        TCollectionItem* item = collection->Add();
        std::string itemPath = where + "[" + std::to_string(i) + "]";
        // Item properties are applied in listed order, events included, without the two passes of
        // ReadBody. The index goes into the path, as in "Columns[2].Width".
        for (const TDescProperty& p : v.collection[i]) ReadProperty(item, p, itemPath);
      }
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
  }

  // Handlers are looked up in the root's class, not in the class of the object that has the event,
  // and are bound to the root.
  void BindMethod(TObject* obj, const TPropInfo* info, const std::string& name) {
    const TMethodInfo* m = root_->ClassType()->FindMethod(name);
    if (!m) throw EPropertyError("Method " + name + " not found in " + root_->ClassName());
    const std::type_info* want = info->PropType ? info->PropType->Signature : nullptr;
    // Signatures are compared when both sides supply one; otherwise the method is bound by name
    // alone.
    if (want && m->Signature && *want != *m->Signature)
      throw EPropertyError("Method " + name + " does not fit " + info->TypeName());
    // The cast goes through TObject first, so the untyped pointer holds the TObject address even
    // where a class has several bases.
    SetMethodProp(obj, info, TMethod{m->Code, static_cast<void*>(static_cast<TObject*>(root_))});
  }

  TComponent* FindReference(const std::string& name) const {
    if (SameName(name, root_->Name())) return root_;
    size_t dot = name.find('.');
    if (dot == std::string::npos) return root_->FindComponent(name);
    // "Form.Component": another root by its name.
    std::string rootName = name.substr(0, dot);
    std::string rest = name.substr(dot + 1);
    for (int i = 0; i < Screen()->FormCount(); ++i) {
      TCustomForm* f = Screen()->Forms(i);
      // The first form with that name decides. If it lacks the component, the search ends with
      // null, which ResolveFixups reports as an invalid reference.
      if (SameName(f->Name(), rootName)) return f->FindComponent(rest);
    }
    return nullptr;
  }

  // Stops at the first reference that fails; those assigned before it stay assigned.
  void ResolveFixups() {
    for (const Fixup& f : fixups_) {
      TComponent* target = FindReference(f.name);
      if (!target) ReadError(f.path, "Invalid reference " + f.name);
      try {
        SetObjectProp(f.instance, f.prop, target);
      } catch (const Exception& e) {
        ReadError(f.path, e.Message());
      }
    }
    fixups_.clear();
  }

  TComponent* root_;
  std::vector<TComponent*> loaded_;
  std::vector<Fixup> fixups_;
};

} // namespace

void ReadComponentResource(TComponent* Root, const TFormResource& Resource) { Reader(Root).Read(Resource.Root()); }

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  std::vector<TClass> chain;
  // Collects from the instance's class upwards, and the loop below goes through the list
  // backwards. For TfrmB derived from TfrmA derived from TForm, with TCustomForm excluded, the
  // order is TForm, TfrmA, TfrmB.
  for (TClass c = Instance->ClassType(); c && c != RootAncestor && c != TComponent::StaticClass(); c = c->Parent)
    chain.push_back(c);
  bool any = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!(*it)->Resource) continue;
    // Each description gets a Reader of its own, so the root's Loaded runs once for each
    // description in the chain.
    ReadComponentResource(Instance, *(*it)->Resource);
    any = true;
  }
  return any;
}

} // namespace kq
