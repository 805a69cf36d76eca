#pragma once
// The host script: what the lookup window, the date picker, the phrase
// list, the code tree and the job-queue manager answer in a batch run, one
// queue of answers per member, and the record of every call they took.
//
// Script text, one answer a line ("#" or ";" starts a comment line):
//   F2GetData pick 1,3        rows 1 and 3 of the list offered (from 1)
//   F2GetData code RMB        the row whose first column is RMB
//   ShowInputDay text 20240515
//   GetPhrase cancel
//   OpenReport number 1
// Member names match without regard to case. Texts are bytes as they stand
// (the database code page). A member whose queue is empty answers as
// cancelled (OpenReport: 0).
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/objects/HostApi.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"

namespace kq::host {

struct KQHOST_API ScriptAnswer {
  enum class Kind { Cancel, Pick, Code, Text, Value };
  Kind kind = Kind::Cancel;
  std::vector<int> rows;  // Pick: 1-based
  std::string text;       // Code, Text
  Variant value;          // Value: answered as it is

  static ScriptAnswer Cancel();
  static ScriptAnswer Pick(std::vector<int> rows);
  static ScriptAnswer Code(std::string code);
  static ScriptAnswer Text(std::string text);
  static ScriptAnswer Value(Variant value);
};

struct KQHOST_API ScriptCall {
  std::string member;
  Variant arguments;  // 1-D array of the arguments as they arrived; in the
                      // script's record an automation object among them is Empty
  Variant answer;
  std::string error;  // set: the call raised this instead of answering
};

class KQHOST_API HostScript {
public:
  // A line it cannot read raises Exception naming the line.
  static HostScript Parse(std::string_view text);
  // Raises when the file cannot be read.
  static HostScript Load(const std::string& file);

  void Push(const std::string& member, ScriptAnswer answer);
  // The member's next answer, taken off its queue.
  std::optional<ScriptAnswer> Next(std::string_view member);
  std::size_t Pending() const;

  void Record(ScriptCall call);
  const std::vector<ScriptCall>& Calls() const { return calls_; }

private:
  struct CaseBlindLess {
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
    using is_transparent = void;
  };
  std::map<std::string, std::deque<ScriptAnswer>, CaseBlindLess> answers_;
  std::vector<ScriptCall> calls_;
};

} // namespace kq::host
