#pragma once
// The canonical tree kqstore prints: per database its jobs (the row's
// fields and the decoded request, every element with its kind and bounds)
// or its schemes (the row's fields, the control list's entries and the
// value text's lines). Texts are UTF-8, decoded from the database code
// page; the same tree prints as indented text or as JSON.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appserver/kqstore/StoreReader.h"
#include "platform/base/Variant.h"

namespace kq::kqstore {

// A leaf: a text (quoted in both forms) or a literal (a number, a time,
// true, false, null).
struct Scalar {
  std::string text;
  bool quoted = false;
};

struct Field {
  std::string name;
  Scalar value;
};

// One variant of a request.
struct Element {
  std::string kind;                                 // "string", "integer", "date", "array", ...
  std::vector<std::pair<int, int>> bounds;          // arrays: low and high per dimension
  std::optional<Scalar> value;                      // everything but arrays and Empty
  std::vector<std::pair<std::string, Element>> elements;  // "1" or "0,1" and the element, in order
};

struct JobTree {
  std::vector<Field> fields;      // JOBNO first
  std::optional<Element> request;
  std::string requestError;       // the stored request does not decode
};

struct SchemeTree {
  std::vector<Field> fields;      // NCONDITION first
  std::vector<std::string> controls;  // SCONDITION's entries
  std::vector<std::string> lines;     // VCONDITION's lines
};

struct DatabaseTree {
  std::string name;
  unsigned codePage = 0;
  std::optional<std::vector<JobTree>> jobs;
  std::optional<std::vector<SchemeTree>> schemes;
};

// Texts of the request were widened as code page 936; they are narrowed so
// and then decoded with the database code page, as every stored text is.
JobTree MakeJobTree(const StoredJob& job, unsigned codePage);
SchemeTree MakeSchemeTree(const StoredScheme& scheme, unsigned codePage);
Element MakeElement(const Variant& value, unsigned codePage);

// "YYYY-MM-DDThh:nn:ss", with ".zzz" when there are milliseconds; the day
// number for a value outside the calendar.
std::string TimeText(double dateTime);

std::string PrintText(const std::vector<DatabaseTree>& databases);
std::string PrintJson(const std::vector<DatabaseTree>& databases);

} // namespace kq::kqstore
