/*
 * Turns stored rows into trees of decoded leaves and prints those trees. MakeJobTree and
 * MakeSchemeTree do the decoding: row texts become UTF-8, numbers and times become Scalars, and a
 * job's request goes through DecodeVariant and the recursive MakeElement. PrintText and PrintJson
 * only walk the finished trees, through TextWriter and JsonWriter, which share ScalarText and so
 * quote and escape alike. A request that fails to decode is kept as an error text in its own tree,
 * and the other jobs are still printed.
 */
#include "appserver/kqstore/StoreTree.h"

#include <charconv>
#include <cstdio>

#include "appserver/wire/Wire.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"

namespace kq::kqstore {
namespace {

// The request's texts are widened with this code page (the form's rule).
constexpr unsigned kRequestCodePage = 936;

// Without a precision to_chars writes the fewest digits that read back as the same value, whatever
// the locale.
std::string Shortest(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// A separate overload because a float needs fewer digits: 0.1f prints as 0.1 here, but as
// 0.10000000149011612 once widened to double.
std::string Shortest(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// The value counts ten-thousandths: -12345 prints as -1.2345 and 50 as 0.0050. The sign is taken
// off first, so -5000 keeps it as -0.5000, and negating in unsigned arithmetic holds even for the
// lowest long long.
std::string CurrencyText(long long scaled) {
  bool negative = scaled < 0;
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                          : static_cast<unsigned long long>(scaled);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "", magnitude / 10000, magnitude % 10000);
  return buffer;
}

Scalar Text(std::string utf8) { return {std::move(utf8), true}; }
// A literal is printed as it stands, without escaping, so only text built here from numbers and
// fixed words should go through it.
Scalar Literal(std::string text) { return {std::move(text), false}; }

// The mask drops the flag bits above the base type. These names are printed, so changing one
// breaks the comparison with expected files.
const char* KindName(TVarType type) {
  switch (type & varTypeMask) {
    case varEmpty: return "empty";
    case varNull: return "null";
    case varSmallint: return "smallint";
    case varInteger: return "integer";
    case varSingle: return "single";
    case varDouble: return "double";
    case varCurrency: return "currency";
    case varDate: return "date";
    case varOleStr: return "string";
    case varDispatch: return "dispatch";
    case varBoolean: return "boolean";
    case varByte: return "byte";
    case varInt64: return "int64";
    case varString: return "ansistring";
    default: return "unknown";
  }
}

// Cut at each separator; a last piece without one is kept when it is not
// empty.
std::vector<std::string> Cut(const std::string& text, std::string_view separator, unsigned codePage) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // "A;B;" gives A and B, "A;;B" gives A, an empty piece and B, and an empty text gives none. The
  // bytes are cut before decoding: in the double-byte pages 936 and 950 a second byte is 0x40 or
  // above, so it cannot be mistaken for ';', CR or LF.
  while (start < text.size()) {
    std::size_t at = text.find(separator, start);
    if (at == std::string::npos) at = text.size();
    pieces.push_back(BytesToUtf8(codePage, std::string_view(text).substr(start, at - start)));
    start = at + separator.size();
  }
  return pieces;
}

void AppendEscaped(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

std::string ScalarText(const Scalar& s) {
  if (!s.quoted) return s.text;
  std::string out;
  AppendEscaped(out, s.text);
  return out;
}

// Bounds 0 to 2 and 1 to 3 give "0..2,1..3".
std::string BoundsText(const std::vector<std::pair<int, int>>& bounds) {
  std::string out;
  for (const auto& [low, high] : bounds) {
    if (!out.empty()) out += ',';
    out += std::to_string(low) + ".." + std::to_string(high);
  }
  return out;
}

// --- the indented text --------------------------------------------------

class TextWriter {
public:
  // Two spaces per level. Texts pass through ScalarText first, which escapes line breaks, so a
  // value stays on its line.
  void Line(int depth, const std::string& text) {
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    out_ += text;
    out_ += '\n';
  }
  // from skips leading fields that the caller has already put in its heading line.
  void Fields(int depth, const std::vector<Field>& fields, std::size_t from) {
    for (std::size_t i = from; i < fields.size(); ++i) Line(depth, fields[i].name + " " + ScalarText(fields[i].value));
  }
  // An array prints its bounds and then its elements one level deeper, so an array of one integer
  // gives "REQUEST array 0..0" and below it "[0] integer 5". An Empty has no value and prints its
  // kind alone.
  void Value(int depth, const std::string& label, const Element& e) {
    std::string line = label + " " + e.kind;
    if (!e.bounds.empty()) line += " " + BoundsText(e.bounds);
    if (e.value) line += " " + ScalarText(*e.value);
    Line(depth, line);
    for (const auto& [index, element] : e.elements) Value(depth + 1, "[" + index + "]", element);
  }
  // The heading carries the count and the items are numbered from 1, so an empty list still prints
  // a line ending in 0.
  void List(int depth, const std::string& label, const std::vector<std::string>& items) {
    Line(depth, label + " " + std::to_string(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i)
      Line(depth + 1, "[" + std::to_string(i + 1) + "] " + ScalarText(Text(items[i])));
  }
  std::string Take() { return std::move(out_); }

private:
  std::string out_;
};

// --- JSON -----------------------------------------------------------------

class JsonWriter {
public:
  // Opens an object or array; members and items are separated as they come.
  void Open(char bracket) {
    // The separator belongs to the enclosing container, so it is written before the new
    // container's own flag is pushed.
    Separate();
    out_ += bracket;
    first_.push_back(true);
  }
  void Close(char bracket) {
    // The flag is popped before the line break, which puts the bracket at the parent's
    // indentation. A container that got no item closes on the same line, as "[]".
    bool empty = first_.back();
    first_.pop_back();
    if (!empty) Newline();
    out_ += bracket;
  }
  void Key(const std::string& key) {
    Separate();
    AppendEscaped(out_, key);
    out_ += ": ";
    // Tells the next Separate that a value follows its key, so neither a comma nor a line break
    // comes between them.
    afterKey_ = true;
  }
  // Inside the class this method hides the type of the same name, hence the qualified
  // kqstore::Scalar.
  void Scalar(const kqstore::Scalar& s) {
    Separate();
    out_ += ScalarText(s);
  }
  void Member(const std::string& key, const kqstore::Scalar& s) {
    Key(key);
    Scalar(s);
  }
  // Bounds tell an array from a plain value. The elements go out as one flat list without their
  // index labels; the list order and the bounds give the position.
  void Value(const Element& e) {
    if (e.bounds.empty()) {
      // A plain value on one line.
      std::string line = "{\"kind\": " + ScalarText(Text(e.kind));
      if (e.value) line += ", \"value\": " + ScalarText(*e.value);
      Scalar(Literal(line + "}"));
      return;
    }
    Open('{');
    Member("kind", Text(e.kind));
    std::string bounds = "[";
    for (const auto& [low, high] : e.bounds) {
      if (bounds.size() > 1) bounds += ", ";
      bounds += "[" + std::to_string(low) + ", " + std::to_string(high) + "]";
    }
    Member("bounds", Literal(bounds + "]"));
    Key("elements");
    Open('[');
    for (const auto& item : e.elements) Value(item.second);
    Close(']');
    Close('}');
  }
  void Texts(const std::string& key, const std::vector<std::string>& items) {
    Key(key);
    Open('[');
    for (const auto& item : items) Scalar(Text(item));
    Close(']');
  }
  std::string Take() {
    out_ += '\n';
    return std::move(out_);
  }

private:
  // Called before each key, value or opening bracket. At the top level no container is open and
  // nothing is written; inside one, every item but the first gets a comma, and each starts a new
  // line.
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    Newline();
  }
  void Newline() {
    out_ += '\n';
    out_.append(first_.size() * 2, ' ');
  }
  std::string out_;
  // One flag per open container, true until its first item; the depth also sets the indentation.
  std::vector<bool> first_;
  bool afterKey_ = false;
};

} // namespace

std::string TimeText(double dateTime) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDate(dateTime, year, month, day);
  // A year of 0 is taken as no calendar date, and the raw number is printed instead.
  if (year == 0) return Shortest(dateTime);
  DecodeTime(dateTime, hour, minute, second, ms);
  char buffer[40];
  if (ms)
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second, ms);
  else
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  return buffer;
}

Element MakeElement(const Variant& v, unsigned codePage) {
  Element e;
  e.kind = v.IsArray() ? "array" : KindName(v.Type());
  if (v.IsArray()) {
    int dims = VarArrayDimCount(v);
    // Dimensions count from 1, while bounds is indexed from 0.
    for (int d = 1; d <= dims; ++d) e.bounds.emplace_back(VarArrayLowBound(v, d), VarArrayHighBound(v, d));
    if (dims == 1) {
      for (int i = e.bounds[0].first; i <= e.bounds[0].second; ++i)
        e.elements.emplace_back(std::to_string(i), MakeElement(v[i], codePage));
    } else if (dims == 2) {
      // The second index runs fastest: bounds 0..1 and 0..1 give "0,0", "0,1", "1,0", "1,1". JSON
      // readers depend on this order, as the labels are not printed there.
      for (int i = e.bounds[0].first; i <= e.bounds[0].second; ++i)
        for (int j = e.bounds[1].first; j <= e.bounds[1].second; ++j)
          e.elements.emplace_back(std::to_string(i) + "," + std::to_string(j),
                                  MakeElement(v.GetElement({i, j}), codePage));
    }
    return e;
  }
  // Empty and unlisted types leave value unset, so only their kind is printed.
  switch (v.Type()) {
    case varEmpty:
      break;
    case varNull:
      e.value = Literal("null");
      break;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
      e.value = Literal(std::to_string(v.AsInt64()));
      break;
    case varSingle:
      // The cast selects the float overload of Shortest; without it the digits of the widened
      // double would show.
      e.value = Literal(Shortest(static_cast<float>(v.AsDouble())));
      break;
    case varDouble:
      e.value = Literal(Shortest(v.AsDouble()));
      break;
    case varCurrency:
      e.value = Literal(CurrencyText(v.AsCurrency()));
      break;
    case varDate:
      e.value = Text(TimeText(v.AsDateTime()));
      break;
    case varBoolean:
      e.value = Literal(v.AsBoolean() ? "true" : "false");
      break;
    case varOleStr:
      // Narrowing with the page that widened the text brings its bytes back, and those then decode
      // with the database's page just as the varString case does.
      e.value = Text(BytesToUtf8(codePage, WideToMultiByte(kRequestCodePage, v.AsWideString())));
      break;
    case varString:
      e.value = Text(BytesToUtf8(codePage, v.AsAnsiString()));
      break;
    default:
      break;
  }
  return e;
}

JobTree MakeJobTree(const StoredJob& j, unsigned cp) {
  auto text = [cp](const std::string& bytes) { return Text(BytesToUtf8(cp, bytes)); };
  auto number = [](long long n) { return Literal(std::to_string(n)); };
  auto time = [](double t) { return Text(TimeText(t)); };
  JobTree tree;
  // JOBNO has to stay first: PrintText takes the front field as the heading and prints the rest
  // from index 1.
  tree.fields = {
      {"JOBNO", text(j.jobNo)},
      {"MAINJOBNO", text(j.mainJobNo)},
      {"KIND", text(j.kind)},
      {"PROGRAM", text(j.program)},
      {"COMPANY", text(j.company)},
      {"USERID", text(j.user)},
      {"DBNAME", text(j.database)},
      {"SERVEROBJ", text(j.serverObject)},
      {"PROGKIND", text(j.programKind)},
      {"GENMODE", number(j.genMode)},
      {"BUILT", time(j.built)},
      {"RUNTIME", time(j.runTime)},
      {"NOTIFY", text(j.notify)},
      {"ALARMMODE", number(j.alarmMode)},
      {"PERIODIC", number(j.periodic)},
      {"OPTIONCOUNT", number(j.optionCount)},
      {"COMPUTER", text(j.computer)},
      {"STATUS", text(j.status)},
      {"STATUSTEXT", text(j.statusText)},
      {"STATUSTIME", j.statusTime ? time(*j.statusTime) : Literal("null")},
      {"CREATED", time(j.created)},
  };
  try {
    // request is assigned only after the whole variant is converted, so a failure midway leaves it
    // unset and not half filled. The printers and main test it to recognise an undecodable
    // request.
    tree.request = MakeElement(wire::DecodeVariant(j.request), cp);
  } catch (const std::exception& e) {
    tree.requestError = e.what();
  }
  return tree;
}

SchemeTree MakeSchemeTree(const StoredScheme& s, unsigned cp) {
  auto text = [cp](const std::string& bytes) { return Text(BytesToUtf8(cp, bytes)); };
  SchemeTree tree;
  // NCONDITION stays first, as the heading of the text form. SCONDITION and VCONDITION are not
  // fields but lists, cut below.
  tree.fields = {
      {"NCONDITION", text(s.name)},         {"CREATOR", text(s.creator)},
      {"PROGRAMME", text(s.programme)},     {"CREATE_DATE", text(s.createDate)},
  };
  tree.controls = Cut(s.controls, ";", cp);
  // Only CR LF ends a line; a lone LF stays inside its line and is printed as \n.
  tree.lines = Cut(s.values, "\r\n", cp);
  return tree;
}

std::string PrintText(const std::vector<DatabaseTree>& databases) {
  TextWriter w;
  for (const auto& db : databases) {
    w.Line(0, "database " + db.name + " (code page " + std::to_string(db.codePage) + ")");
    if (db.jobs)
      for (const auto& job : *db.jobs) {
        // The first field is in this heading, so Fields starts at 1.
        w.Line(1, "job " + job.fields.front().value.text);
        w.Fields(2, job.fields, 1);
        if (job.request)
          w.Value(2, "REQUEST", *job.request);
        else
          w.Line(2, "REQUEST undecodable " + ScalarText(Text(job.requestError)));
      }
    if (db.schemes)
      for (const auto& scheme : *db.schemes) {
        w.Line(1, "scheme " + ScalarText(scheme.fields.front().value));
        w.Fields(2, scheme.fields, 1);
        w.List(2, "SCONDITION", scheme.controls);
        w.List(2, "VCONDITION", scheme.lines);
      }
  }
  return w.Take();
}

std::string PrintJson(const std::vector<DatabaseTree>& databases) {
  JsonWriter w;
  // Each Open needs its Close with the matching bracket; the writer does not check this.
  w.Open('{');
  w.Key("databases");
  w.Open('[');
  for (const auto& db : databases) {
    w.Open('{');
    w.Member("database", Text(db.name));
    w.Member("codePage", Literal(std::to_string(db.codePage)));
    // Unset jobs leave the key out, while a set but empty list prints as "jobs": [].
    if (db.jobs) {
      w.Key("jobs");
      w.Open('[');
      for (const auto& job : *db.jobs) {
        w.Open('{');
        for (const auto& f : job.fields) w.Member(f.name, f.value);
        w.Key("REQUEST");
        if (job.request)
          w.Value(*job.request);
        else {
          // The error takes the place of the request under the same key and also has a "kind", so
          // a reader can test that one member in both cases.
          w.Open('{');
          w.Member("kind", Text("undecodable"));
          w.Member("error", Text(job.requestError));
          w.Close('}');
        }
        w.Close('}');
      }
      w.Close(']');
    }
    if (db.schemes) {
      w.Key("schemes");
      w.Open('[');
      for (const auto& scheme : *db.schemes) {
        w.Open('{');
        for (const auto& f : scheme.fields) w.Member(f.name, f.value);
        w.Texts("SCONDITION", scheme.controls);
        w.Texts("VCONDITION", scheme.lines);
        w.Close('}');
      }
      w.Close(']');
    }
    w.Close('}');
  }
  w.Close(']');
  w.Close('}');
  return w.Take();
}

} // namespace kq::kqstore
