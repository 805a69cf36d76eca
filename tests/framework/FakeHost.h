#pragma once
// A host object for tests: the host's application object and the counter
// and validator it hands out, answering what each test sets and recording
// every call. Only platform types: usable on both sides of a plug-in.
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Automation.h"

namespace kqtest {

using kq::AnsiString;
using kq::Variant;

// The host object and the three objects it hands out; every answer is a
// member a test sets, every call is recorded.
class FakeHost {
public:
  FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  const Variant& Object() const { return object_; }

  // "E;000038" -> the text GetMessage answers; others answer "L;<number>".
  std::map<std::string, AnsiString> messages;
  bool getMessageRaises = false;
  bool hasVersionType = true;
  std::optional<int> productId = 1;  // none: the member is missing
  bool hasCounter = true;
  bool hasValidator = true;
  // GetSysInfo's pairs, in order ([0, j] names, [1, j] values).
  std::vector<std::pair<AnsiString, AnsiString>> sysInfo;
  // QueryData and CheckValue: "TABLE/KIND/first parameter" -> row.
  std::map<std::string, Variant> rows;
  bool validatorRaises = false;
  bool validatorTakesProductID = true;
  Variant counterAnswer;
  // GetFileList: the file name asked for -> the file-information text.
  std::map<std::string, AnsiString> fileList;

  // What was called.
  std::vector<std::string> calls;  // "VersionType", "Com_Counter", ...
  std::vector<Variant> helpCalls;
  std::vector<std::string> fileListCalls;
  std::vector<std::string> validatorPuts;  // "ProductID=1", "BaseLimited=..."
  std::vector<std::vector<Variant>> counterCalls;
  std::vector<std::vector<Variant>> validatorCalls;

private:
  Variant object_;
  Variant counter_;
  Variant validator_;
};

// An automation object whose members answer from a queue (Empty when it
// runs dry) or a function, or raise a set failure; every call recorded.
class FakeAutomation {
public:
  explicit FakeAutomation(std::initializer_list<const char*> members);
  FakeAutomation(const FakeAutomation&) = delete;
  FakeAutomation& operator=(const FakeAutomation&) = delete;

  struct Call {
    std::string member;
    std::vector<Variant> args;
  };
  Variant object;
  std::deque<Variant> answers;
  std::function<Variant(const std::vector<Variant>&)> answer;  // set: answers every call
  std::string failure;                                          // set: every call raises it
  std::vector<Call> calls;
};

} // namespace kqtest
