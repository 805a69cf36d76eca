/*
 * Answers automation calls from the company databases, the catalogue, a dialog or a batch script.
 * KqHostObjInit registers factories whose objects share one HostContext, which holds the
 * configuration, session, open databases and catalogue. The application object hands out a
 * counter, a validator and a lookup window made along with it. Where something is picked from a
 * list, Choose takes the script's next answer in a batch run and asks the dialog otherwise.
 * Members wrapped in Recorded pass a raised error to onCall; on success they call Record
 * themselves.
 */
#include "host/objects/HostObjects.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "host/objects/CompanyDatabase.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Module.h"
#include "platform/base/Opener.h"
#include "platform/base/Strings.h"

namespace kq::host {
namespace {

using Args = std::span<VariantArg>;

// An answer text: the database's bytes as an OLE string, widened with the
// ANSI code page as the platform widens them.
Variant OleText(const std::string& bytes) { return Variant(AnsiToWide(bytes)); }

std::string Text(const Variant& v) {
  if (v.IsArray() || v.IsDispatch()) throw EOleError("a text was expected");
  return VarToStr(v);
}

// Zero for anything but a 1-D array, so the callers' length checks test the shape as well. Bounds
// 1 to 3 give 3, and the empty array's 0 to -1 gives 0.
int Count(const Variant& array) {
  if (!array.IsArray() || VarArrayDimCount(array) != 1) return 0;
  return VarArrayHighBound(array, 1) - VarArrayLowBound(array, 1) + 1;
}

// Element i counted from the array's low bound; Empty past its end.
Variant Element(const Variant& array, int i) {
  if (i < 0 || i >= Count(array)) return Variant();
  return array.GetElement({VarArrayLowBound(array, 1) + i});
}

// No values give an array with bounds 0 to -1, not an Empty variant, which several members use for
// "no answer".
Variant ArrayOf(const std::vector<Variant>& values) {
  if (values.empty()) return VarArrayCreate({0, -1});
  return VarArrayOf(std::span<const Variant>(values));
}

// An array of arrays, not a 2-D one: two rows of three columns give an outer array 0..1 whose
// elements are arrays 0..2.
Variant RowsToArray(const std::vector<std::vector<Variant>>& rows) {
  Variant out = VarArrayCreate({0, static_cast<int>(rows.size()) - 1});
  for (std::size_t r = 0; r < rows.size(); ++r) out.PutElement({static_cast<int>(r)}, ArrayOf(rows[r]));
  return out;
}

Variant ArgumentsOf(Args args) {
  std::vector<Variant> values;
  for (const VariantArg& a : args) values.push_back(a.Value());
  return ArrayOf(values);
}

// The candidates of a pick and the rows chosen from them, or a literal answer.
struct Choice {
  // When set, value is the whole answer and list and rows stay empty. Not literal and without rows
  // means nothing was chosen.
  bool literal = false;
  Variant value;
  PickList list;
  std::vector<int> rows;  // 0-based
};

// A pick: in a batch run the script's next answer for the member (a pick
// or a code needs the list offered), otherwise the host's pick dialog.
Choice Choose(HostContext& context, const std::string& member, const std::function<PickList()>& offer) {
  Choice c;
  if (context.Batch()) {
    std::optional<ScriptAnswer> a = context.script->Next(member);
    // A script that has no answer for the member counts as a cancel.
    if (!a || a->kind == ScriptAnswer::Kind::Cancel) return c;
    if (a->kind == ScriptAnswer::Kind::Text || a->kind == ScriptAnswer::Kind::Value) {
      c.literal = true;
      c.value = a->kind == ScriptAnswer::Kind::Text ? OleText(a->text) : a->value;
      return c;
    }
    // Queried only now: a cancel or a literal answer runs no statement and needs no catalogue
    // entry.
    c.list = offer();
    const int offered = static_cast<int>(c.list.rows.size());
    if (a->kind == ScriptAnswer::Kind::Pick) {
      if (a->rows.size() > 1 && !c.list.multiple)
        throw EOleError("host script: " + member + " takes one row");
      for (int row : a->rows) {
        if (row > offered)
          throw EOleError("host script: " + member + " offers " + std::to_string(offered) + " rows, not " +
                          std::to_string(row));
        // Script rows count from 1: of five offered, row 5 becomes index 4 and row 6 has raised
        // above.
        c.rows.push_back(row - 1);
      }
    } else {
      // A code is compared exactly with the first column, and the first row that matches ends the
      // search.
      for (int r = 0; r < offered && c.rows.empty(); ++r)
        if (!c.list.rows[static_cast<std::size_t>(r)].empty() &&
            VarToStr(c.list.rows[static_cast<std::size_t>(r)][0]) == a->text)
          c.rows.push_back(r);
      if (c.rows.empty()) throw EOleError("host script: " + member + " offers no row " + a->text);
    }
    return c;
  }
  if (!context.dialog) return c;
  c.list = offer();
  // The dialog counts from 0, unlike the script. Its rows are checked because the callers index
  // the list with them unchecked.
  c.rows = context.dialog->PickRows(c.list);
  for (int r : c.rows)
    if (r < 0 || r >= static_cast<int>(c.list.rows.size())) throw EOleError(member + ": no such row chosen");
  if (c.rows.size() > 1 && !c.list.multiple) c.rows.resize(1);
  return c;
}

// A copy without the automation objects (Empty in their place): the
// script's record must not keep the host object, which keeps the context
// and so the script, alive.
Variant WithoutObjects(const Variant& v) {
  if (v.IsDispatch()) return Variant();
  if (!v.IsArray() || VarArrayDimCount(v) > 2) return v;
  Variant copy = v;
  // The lookup request carries the host object as an element, so nested arrays are walked too.
  if (VarArrayDimCount(v) == 1) {
    for (int i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i)
      copy.PutElement({i}, WithoutObjects(v[i]));
  } else {
    for (int i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i)
      for (int j = VarArrayLowBound(v, 2); j <= VarArrayHighBound(v, 2); ++j)
        copy.PutElement({i, j}, WithoutObjects(v.GetElement({i, j})));
  }
  return copy;
}

// onCall gets the arguments as they are, the script's record gets them stripped. Members call this
// once their answer is known, so a call that raises earlier leaves no entry in the script's
// record.
void Record(HostContext& context, const char* member, Args args, const Variant& answer) {
  if (context.onCall) context.onCall({member, ArgumentsOf(args), answer, {}});
  if (context.Batch()) context.script->Record({member, WithoutObjects(ArgumentsOf(args)), answer, {}});
}

// A recorded member: a call that raises is told too, with its error.
template <class Body>
auto Recorded(const std::shared_ptr<HostContext>& context, const char* member, Body body) {
  // member is kept as a bare pointer, so it must outlive the object, as the literals passed to it
  // do. The copied context pointer keeps the context alive for the handler.
  return [context, member, body](Args a) -> Variant {
    try {
      return body(a);
    } catch (const std::exception& e) {
      // Only onCall is told, and the bare throw passes the exception on with its own type.
      if (context->onCall) context->onCall({member, ArgumentsOf(a), Variant(), e.what()});
      throw;
    }
  };
}

// The candidates of a catalogue list.
PickList OfferList(HostContext& context, const char* member, const std::string& code,
                   const std::string& kind, const BindSources& sources, bool multiple) {
  const CatalogueEntry* entry = context.GetCatalogue().Find("Lookup", code, kind);
  if (!entry) throw EOleError("no lookup list " + code + "/" + kind);
  CompanyDatabase& db = context.Database(sources.database);
  QueryRows found = db.Select(entry->statement, Catalogue::BindValues(*entry, sources), entry->columns);
  PickList list;
  list.member = member;
  list.code = code;
  list.kind = kind;
  list.columns = std::move(found.columns);
  list.rows = std::move(found.rows);
  list.multiple = multiple;
  list.text = sources.extra;
  return list;
}

// Letters and digits only, 1 to 32 of them: CallHelp builds a path from such words, and without
// dots or slashes they cannot lead out of the help folder.
bool IsPlainWord(std::string_view s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Answers from SQL: GetSysInfo with a fixed query on the session's database, GetCounter with the
// caller's own statement on the database the caller names. Both go through Select and its limits,
// and both answer Empty when there is nothing to tell.
class Counter final : public AutomationObject {
public:
  explicit Counter(std::shared_ptr<HostContext> context) : context_(std::move(context)) {
    RegisterMethod("GetSysInfo", [this](Args a) { return GetSysInfo(Text(a[0].Value())); }, 1);
    // The last number must cover the arguments the lambda reads: 3 for a[0] to a[2].
    RegisterMethod("GetCounter", [this](Args a) { return GetCounter(a[0].Value(), a[1].Value(), a[2].Value()); }, 3);
  }

private:
  Variant GetSysInfo(const std::string& company) {
    const std::string& name = context_->session.database;
    if (name.empty()) return Variant();
    CompanyDatabase& db = context_->Database(name);
    QueryRows found = db.Select("SELECT NAME, VALUE FROM KQRSYSINFO WHERE COMPANY = ?1 ORDER BY rowid",
                                std::vector<Variant>{Variant(company)});
    if (found.rows.empty()) return Variant();
    // First index 0 for the name and 1 for the value, second index the row: three rows give bounds
    // 0..1 and 0..2, with the third row's value at (1, 2).
    Variant out = VarArrayCreate({0, 1, 0, static_cast<int>(found.rows.size()) - 1});
    for (std::size_t i = 0; i < found.rows.size(); ++i) {
      out.PutElement({0, static_cast<int>(i)}, found.rows[i][0]);
      out.PutElement({1, static_cast<int>(i)}, Variant(VarToStr(found.rows[i][1])));
    }
    return out;
  }

  // SimpleSQL, in any letter case, is the one name known; another gives Empty and no error.
  // Element 1 of where names the database. Elements are counted from the low bound, so arrays
  // starting at 0 or 1 both work.
  Variant GetCounter(const Variant& name, const Variant& params, const Variant& where) {
    if (!SameText(Text(name), "SimpleSQL")) return Variant();
    if (Count(params) < 2) throw EOleError("SimpleSQL takes [statement, column list] or [statement, column list, values, flag]");
    std::string statement = Text(Element(params, 0));
    std::vector<std::string> columns = SplitColumnList(Text(Element(params, 1)));
    std::vector<Variant> binds;
    // Empty for a two-element request, which then binds nothing. An array binds its elements as
    // ?1, ?2 and so on, a single value as ?1.
    Variant values = Element(params, 2);
    if (values.IsArray()) {
      if (VarArrayDimCount(values) != 1) throw EOleError("SimpleSQL: the values are a 1-D array");
      for (int i = 0; i < Count(values); ++i) binds.push_back(Element(values, i));
    } else if (!values.IsEmpty() && !values.IsNull()) {
      // "" stands for no values, as the system sends it.
      bool text = values.Type() == varString || values.Type() == varOleStr;
      if (!text || !Text(values).empty()) binds.push_back(values);
    }
    CompanyDatabase& db = context_->Database(Text(Element(where, 1)));
    QueryRows found = db.Select(statement, binds, columns);
    if (found.rows.empty()) return Variant();
    // An aggregate over no rows gives one row of nulls: that is no answer.
    if (found.rows.size() == 1) {
      // SUM over no rows gives such a row, while COUNT gives 0 and stays an answer. A stored row
      // whose wanted columns are all null also ends as Empty.
      bool allNull = true;
      for (const Variant& v : found.rows[0]) allNull = allNull && v.IsNull();
      if (allNull) return Variant();
    }
    return RowsToArray(found.rows);
  }

  std::shared_ptr<HostContext> context_;
};

// Looks one row up through the catalogue: the result says whether it was found, and the fifth
// argument gets its columns. The arguments are table code, query number, database, parameters and
// answer. The two properties only keep what the caller sets and take no part in the lookup.
class Validator final : public AutomationObject {
public:
  explicit Validator(std::shared_ptr<HostContext> context) : context_(std::move(context)) {
    RegisterProperty("ProductID", [this](Args) { return productId_; },
                     [this](Args, const Variant& v) { productId_ = v; });
    RegisterProperty("BaseLimited", [this](Args) { return baseLimited_; },
                     [this](Args, const Variant& v) { baseLimited_ = v; });
    RegisterMethod("QueryData", [this](Args a) { return Query(a); }, 5);
    RegisterMethod("CheckValue", [this](Args a) { return Query(a); }, 5);
  }

private:
  // Both members look the row up the same way; a table code or query
  // number the catalogue lacks is simply not found.
  Variant Query(Args a) {
    const CatalogueEntry* entry =
        context_->GetCatalogue().Find("Validator", Text(a[0].Value()), Text(a[1].Value()));
    if (!entry) {
      // Cleared on each "not found" way out, so the caller does not go on with a row from an
      // earlier call.
      a[4].Assign(Variant());
      return Variant(false);
    }
    BindSources sources;
    sources.params = a[3].Value();
    sources.company = context_->session.company;
    sources.database = Text(a[2].Value());
    sources.user = context_->session.user;
    CompanyDatabase& db = context_->Database(sources.database);
    QueryRows found = db.Select(entry->statement, Catalogue::BindValues(*entry, sources), entry->columns);
    if (found.rows.empty()) {
      a[4].Assign(Variant());
      return Variant(false);
    }
    // Only the first row counts; its values come in the order of the entry's Columns.
    a[4].Assign(ArrayOf(found.rows[0]));
    return Variant(true);
  }

  std::shared_ptr<HostContext> context_;
  Variant productId_;
  Variant baseLimited_;
};

// Lets the user choose a catalogue row, a day or a phrase. With no choice F2GetData answers Empty
// and the other two an empty text. The members report their answer through Record just before
// returning it.
class LookupWindow final : public AutomationObject {
public:
  explicit LookupWindow(std::shared_ptr<HostContext> context) : context_(std::move(context)) {
    RegisterMethod("F2GetData", Recorded(context_, "F2GetData", [this](Args a) { return F2GetData(a); }), 1);
    RegisterMethod("ShowInputDay", Recorded(context_, "ShowInputDay", [this](Args a) { return ShowInputDay(a); }), 1);
    RegisterMethod("GetPhrase", Recorded(context_, "GetPhrase", [this](Args a) { return GetPhrase(a); }), 3);
  }

private:
  // The request: [code, query, params, list, extra, company, database,
  // window, 1, false, product, "", "", "", limits, right 8, right 7, host
  // object, user]; the older build sends the first 17.
  Variant F2GetData(Args a) {
    const Variant& request = a[0].Value();
    if (Count(request) < 7) throw EOleError("F2GetData takes the lookup request array");
    Variant multipleFlag = Element(request, 3);
    bool multiple = !multipleFlag.IsEmpty() && !multipleFlag.IsNull() && multipleFlag.AsBoolean();
    BindSources sources;
    sources.params = Element(request, 2);
    sources.extra = Text(Element(request, 4));
    sources.company = Text(Element(request, 5));
    sources.database = Text(Element(request, 6));
    // The user is element 18, so it takes 19 elements; the shorter request gets the session's
    // user.
    sources.user = Count(request) > 18 ? Text(Element(request, 18)) : context_->session.user;
    std::string code = Text(Element(request, 0));
    std::string kind = Text(Element(request, 1));
    Choice c = Choose(*context_, "F2GetData",
                      [&] { return OfferList(*context_, "F2GetData", code, kind, sources, multiple); });
    Variant answer;
    if (c.literal) {
      answer = c.value;
    } else if (!c.rows.empty()) {
      // One row still comes as an array holding one row; several keep the order in which they were
      // chosen.
      std::vector<std::vector<Variant>> chosen;
      for (int r : c.rows) chosen.push_back(c.list.rows[static_cast<std::size_t>(r)]);
      answer = RowsToArray(chosen);
    }
    Record(*context_, "F2GetData", a, answer);
    return answer;
  }

  // [years counted from 1911, start "YYYYMMDD", database] -> "YYYYMMDD" or "".
  Variant ShowInputDay(Args a) {
    const Variant& request = a[0].Value();
    Variant from1911 = Element(request, 0);
    bool roc = !from1911.IsEmpty() && !from1911.IsNull() && from1911.AsBoolean();
    std::string start = Text(Element(request, 1));
    // Stays the answer when the script cancels or has none to give, or when there is no dialog.
    Variant answer = OleText("");
    if (context_->Batch()) {
      std::optional<ScriptAnswer> s = context_->script->Next("ShowInputDay");
      if (s && (s->kind == ScriptAnswer::Kind::Pick || s->kind == ScriptAnswer::Kind::Code))
        throw EOleError("host script: ShowInputDay answers a text");
      if (s && s->kind == ScriptAnswer::Kind::Text) answer = OleText(s->text);
      if (s && s->kind == ScriptAnswer::Kind::Value) answer = s->value;
    } else if (context_->dialog) {
      answer = OleText(context_->dialog->PickDate(start, roc));
    }
    Record(*context_, "ShowInputDay", a, answer);
    return answer;
  }

  // (user id, database, window handle) -> one of the user's phrases, or "".
  Variant GetPhrase(Args a) {
    BindSources sources;
    sources.user = Text(a[0].Value());
    sources.database = Text(a[1].Value());
    // Rows with an empty user id are offered to everybody beside the user's own; rowid settles the
    // order where SEQ is equal.
    Choice c = Choose(*context_, "GetPhrase", [&] {
      CompanyDatabase& db = context_->Database(sources.database);
      QueryRows found = db.Select(
          "SELECT PHRASE FROM KQRPHRASE WHERE USERID = ?1 OR USERID = '' ORDER BY SEQ, rowid",
          std::vector<Variant>{Variant(sources.user)});
      PickList list;
      list.member = "GetPhrase";
      list.columns = std::move(found.columns);
      list.rows = std::move(found.rows);
      return list;
    });
    Variant answer = OleText("");
    if (c.literal) answer = c.value;
    else if (!c.rows.empty()) answer = OleText(VarToStr(c.list.rows[static_cast<std::size_t>(c.rows[0])][0]));
    Record(*context_, "GetPhrase", a, answer);
    return answer;
  }

  std::shared_ptr<HostContext> context_;
};

// The root object. context_ must stay declared before the other three members, whose initializers
// read it. Each Com_ method hands out the same object every time, so properties set on the
// validator are still there on the next call.
class HostApplication final : public AutomationObject {
public:
  explicit HostApplication(std::shared_ptr<HostContext> context)
      : context_(std::move(context)),
        counter_(std::make_shared<Counter>(context_)),
        validator_(std::make_shared<Validator>(context_)),
        lookup_(std::make_shared<LookupWindow>(context_)) {
    RegisterMethod("VersionType", [this](Args) { return Variant(context_->config.versionType); }, 0);
    RegisterMethod("ProductID", [this](Args) { return Variant(context_->config.productId); }, 0);
    RegisterMethod("GetMessage", [this](Args a) { return GetMessage(Text(a[0].Value()), Text(a[1].Value())); }, 2);
    RegisterMethod("CallHelp", Recorded(context_, "CallHelp", [this](Args a) { return CallHelp(a); }), 1);
    RegisterMethod("GetFileList", [this](Args a) { return GetFileList(a[0].Value()); }, 1);
    RegisterMethod("Com_Counter", [this](Args) { return Variant(counter_); }, 0);
    RegisterMethod("Com_Validator", [this](Args) { return Variant(validator_); }, 0);
    RegisterMethod("Com_F2Window", [this](Args) { return Variant(lookup_); }, 0);
  }

private:
  // The catalogue text of a message code; "L;NNNNNN" for one it lacks.
  Variant GetMessage(const std::string& letter, const std::string& number) {
    std::string fallback = letter + ";" + number;
    const std::string& name = context_->session.database;
    if (name.empty()) return OleText(fallback);
    CompanyDatabase& db = context_->Database(name);
    QueryRows found = db.Select("SELECT TEXT FROM KQRMSG WHERE LETTER = ?1 AND NUMBER = ?2",
                                std::vector<Variant>{Variant(letter), Variant(number)});
    return OleText(found.rows.empty() ? fallback : VarToStr(found.rows[0][0]));
  }

  // [the program code's first three characters, help id]: opens
  // <HelpDir>/<prefix>/<id>.html when there is one.
  Variant CallHelp(Args a) {
    const Variant& request = a[0].Value();
    std::string prefix = Text(Element(request, 0));
    std::string id = Text(Element(request, 1));
    if (Count(request) != 2 || !IsPlainWord(prefix) || !IsPlainWord(id))
      throw EOleError("CallHelp takes [program prefix, help id]");
    // Recorded first, so the call is noted in a batch run too, where no page is opened.
    Record(*context_, "CallHelp", a, Variant());
    if (context_->Batch() || context_->config.helpDir.empty()) return Variant();
    std::filesystem::path page = std::filesystem::path(context_->config.helpDir) / prefix / (id + ".html");
    if (std::filesystem::is_regular_file(page)) ShellOpen({"open", page.string(), ""});
    return Variant();
  }

  // [file name without folder, lower case] -> the file-information text.
  Variant GetFileList(const Variant& request) {
    const std::string& name = context_->session.database;
    if (name.empty()) return OleText("");
    CompanyDatabase& db = context_->Database(name);
    QueryRows found = db.Select("SELECT MODIFY, PATH FROM KQRFILES WHERE NAME = ?1",
                                std::vector<Variant>{Variant(Text(Element(request, 0)))});
    if (found.rows.empty()) return OleText("");
    return OleText("<Modify>" + VarToStr(found.rows[0][0]) + "</Modify><Path>" + VarToStr(found.rows[0][1]) +
                   "</Path>");
  }

  std::shared_ptr<HostContext> context_;
  std::shared_ptr<Counter> counter_;
  std::shared_ptr<Validator> validator_;
  std::shared_ptr<LookupWindow> lookup_;
};

// DravilC.Class1: opens a generated report for viewing and design. There
// is no viewer here: a well-formed request is taken (0), another refused.
class JobQueueManager final : public AutomationObject {
public:
  explicit JobQueueManager(std::shared_ptr<HostContext> context) : context_(std::move(context)) {
    RegisterMethod("OpenReport", Recorded(context_, "OpenReport", [this](Args a) { return OpenReport(a); }), 1);
  }

private:
  // [[job number, main job number, user id, product id], user id, true]
  static bool WellFormed(const Variant& request) {
    if (Count(request) != 3) return false;
    Variant job = Element(request, 0);
    if (Count(job) != 4) return false;
    // Of the job's four parts only the number is looked at: it must be a single value that is not
    // blank, so [["12", "12", "U1", "1"], "U1", true] passes.
    Variant number = Element(job, 0);
    return !number.IsArray() && !number.IsDispatch() && !Trim(VarToStr(number)).empty();
  }

  Variant OpenReport(Args a) {
    // 0 or 1 stands when the script cancels or has no answer; a script value replaces it.
    Variant answer(WellFormed(a[0].Value()) ? 0 : 1);
    if (context_->Batch()) {
      std::optional<ScriptAnswer> s = context_->script->Next("OpenReport");
      if (s && s->kind == ScriptAnswer::Kind::Value) answer = s->value;
      else if (s && s->kind != ScriptAnswer::Kind::Cancel) throw EOleError("host script: OpenReport answers a number");
    }
    Record(*context_, "OpenReport", a, answer);
    return answer;
  }

  std::shared_ptr<HostContext> context_;
};

// SelkorC.Class1: the code tree, a catalogue list picked like a lookup.
// Cancelling answers the caller's text unchanged, so the control keeps it.
class CodeTreeLookup final : public AutomationObject {
public:
  explicit CodeTreeLookup(std::shared_ptr<HostContext> context) : context_(std::move(context)) {
    RegisterMethod("ShowTree", Recorded(context_, "ShowTree", [this](Args a) { return ShowTree(a); }), 1);
  }

private:
  // [table, company, database, text, [code, query, params], user] -> code
  Variant ShowTree(Args a) {
    const Variant& request = a[0].Value();
    if (Count(request) < 6) throw EOleError("ShowTree takes [table, company, database, text, query, user]");
    Variant query = Element(request, 4);
    BindSources sources;
    sources.company = Text(Element(request, 1));
    sources.database = Text(Element(request, 2));
    sources.extra = Text(Element(request, 3));
    sources.user = Text(Element(request, 5));
    sources.params = Element(query, 2);
    // A query array of two or more elements names the list; otherwise the request's own table is
    // the code.
    std::string code = Count(query) >= 2 ? Text(Element(query, 0)) : Text(Element(request, 0));
    std::string kind = Text(Element(query, 1));
    Choice c = Choose(*context_, "ShowTree",
                      [&] { return OfferList(*context_, "ShowTree", code, kind, sources, false); });
    Variant answer = Element(request, 3);
    if (c.literal) answer = c.value;
    else if (!c.rows.empty()) answer = OleText(VarToStr(c.list.rows[static_cast<std::size_t>(c.rows[0])][0]));
    Record(*context_, "ShowTree", a, answer);
    return answer;
  }

  std::shared_ptr<HostContext> context_;
};

// Compares in any letter case and gives null for an unknown id. The unique_ptr lets
// KqHostCreateObject hand the object over as a bare pointer.
std::unique_ptr<AutomationObject> MakeObject(std::string_view progId, std::shared_ptr<HostContext> context) {
  if (SameText(progId, kHostProgId)) return std::make_unique<HostApplication>(std::move(context));
  if (SameText(progId, kJobQueueProgId)) return std::make_unique<JobQueueManager>(std::move(context));
  if (SameText(progId, kCodeTreeProgId)) return std::make_unique<CodeTreeLookup>(std::move(context));
  return nullptr;
}

std::mutex& DefaultMutex() {
  static std::mutex m;
  return m;
}
// The factories' context (see DefaultHostContext).
std::shared_ptr<HostContext>& DefaultSlot() {
  static std::shared_ptr<HostContext> slot;
  return slot;
}

// KqHostObjFini takes DefaultMutex while holding this one, so they must not be taken in the other
// order.
std::mutex registrationMutex;
// KqHostObjInit calls not yet matched by KqHostObjFini.
int registrations = 0;

} // namespace

PickDialog::~PickDialog() = default;

HostContext::HostContext(HostConfig c) : config(std::move(c)), dialog(CreateModelPickDialog()) {
  session.user = config.user;
  session.company = config.company;
  session.database = config.database;
}

HostContext::~HostContext() = default;

// One connection is kept per name and replaced when the settings or the file have changed. The
// reference holds only until a later call for the same name replaces the connection, so it is to
// be used at once and not stored.
CompanyDatabase& HostContext::Database(const std::string& name) {
  auto it = databases_.find(name);
  if (it != databases_.end()) {
    if (it->second->OpenedAs(config, name)) return *it->second;
    // emplace leaves an entry that is already there, so the outdated one goes first. If opening
    // then raises, no entry is left and the next call tries again.
    databases_.erase(it);
  }
  auto opened = std::make_unique<CompanyDatabase>(config, name);
  return *databases_.emplace(name, std::move(opened)).first->second;
}

const Catalogue& HostContext::GetCatalogue() {
  // Read once per context: later edits of the file are not seen. If Load raises, nothing is kept
  // and the next call reads again.
  if (!catalogue_) catalogue_ = Catalogue::Load(config.catalogueFile);
  return *catalogue_;
}

std::shared_ptr<HostContext> DefaultHostContext() {
  std::lock_guard lock(DefaultMutex());
  std::shared_ptr<HostContext>& slot = DefaultSlot();
  if (!slot) {
    // slot is filled only after the script has loaded too, so a failure leaves it empty and the
    // next call starts over.
    auto context = std::make_shared<HostContext>(HostConfig::Load(ExecutableDir() + "kqhost.ini"));
    if (!context->config.scriptFile.empty())
      context->script = std::make_shared<HostScript>(HostScript::Load(context->config.scriptFile));
    slot = std::move(context);
  }
  return slot;
}

void SetDefaultHostContext(std::shared_ptr<HostContext> context) {
  std::lock_guard lock(DefaultMutex());
  DefaultSlot() = std::move(context);
}

DispatchPtr CreateHostApplication(std::shared_ptr<HostContext> context) {
  return std::make_shared<HostApplication>(std::move(context));
}

DispatchPtr CreateJobQueueManager(std::shared_ptr<HostContext> context) {
  return std::make_shared<JobQueueManager>(std::move(context));
}

DispatchPtr CreateCodeTreeLookup(std::shared_ptr<HostContext> context) {
  return std::make_shared<CodeTreeLookup>(std::move(context));
}

} // namespace kq::host

extern "C" {

void KqHostObjInit() {
  using namespace kq::host;
  std::lock_guard lock(registrationMutex);
  if (registrations++ > 0) return;
  // The factories ask for the context when an object is made, so the configuration is read then,
  // and a context set in the meantime is used.
  kq::RegisterComFactory(kHostProgId, [] { return CreateHostApplication(DefaultHostContext()); });
  kq::RegisterComFactory(kJobQueueProgId, [] { return CreateJobQueueManager(DefaultHostContext()); });
  kq::RegisterComFactory(kCodeTreeProgId, [] { return CreateCodeTreeLookup(DefaultHostContext()); });
}

void KqHostObjFini() {
  using namespace kq::host;
  std::lock_guard lock(registrationMutex);
  // Two Init calls need two Fini calls; a surplus Fini does nothing.
  if (registrations == 0 || --registrations > 0) return;
  for (const char* progId : {kHostProgId, kJobQueueProgId, kCodeTreeProgId}) kq::UnregisterComFactory(progId);
  SetDefaultHostContext(nullptr);
}

// The caller owns the returned object. Null comes back for a null or unknown id.
kq::IDispatchObject* KqHostCreateObject(const char* progId) {
  if (!progId) return nullptr;
  return kq::host::MakeObject(progId, kq::host::DefaultHostContext()).release();
}
}
