/*
 * Turns script text into queues of answers, one per member, and hands them out first in, first
 * out. Parse cuts the text into lines, takes member and verb off each, builds the answer the verb
 * names and queues it through Push; Next later removes it. So the order of lines matters within
 * one member, but lines of different members may be mixed freely. The record of calls is kept
 * apart and does not touch the queues.
 */
#include "host/objects/HostScript.h"

#include <fstream>
#include <iterator>

#include "platform/base/Exceptions.h"

namespace kq::host {

ScriptAnswer ScriptAnswer::Cancel() { return {}; }

ScriptAnswer ScriptAnswer::Pick(std::vector<int> rows) {
  ScriptAnswer a;
  a.kind = Kind::Pick;
  a.rows = std::move(rows);
  return a;
}

ScriptAnswer ScriptAnswer::Code(std::string code) {
  ScriptAnswer a;
  a.kind = Kind::Code;
  a.text = std::move(code);
  return a;
}

ScriptAnswer ScriptAnswer::Text(std::string text) {
  ScriptAnswer a;
  a.kind = Kind::Text;
  a.text = std::move(text);
  return a;
}

ScriptAnswer ScriptAnswer::Value(Variant value) {
  ScriptAnswer a;
  a.kind = Kind::Value;
  a.value = std::move(value);
  return a;
}

namespace {

[[noreturn]] void BadLine(int number, std::string_view line, const char* why) {
  throw Exception("host script line " + std::to_string(number) + ": " + why + ": " + std::string(line));
}

// The next blank-separated word of rest; rest keeps what follows the one
// blank after it.
std::string_view TakeWord(std::string_view& rest) {
  std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  // Only one blank after the word is dropped, so "GetPhrase text  x" with two blanks before the x
  // leaves " x" as the answer.
  std::size_t end = rest.find_first_of(" \t", start);
  std::string_view word = rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return word;
}

std::vector<int> ParseRows(std::string_view list, int number, std::string_view line) {
  std::vector<int> rows;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = list.find(',', start);
    std::string_view item = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    int row = 0;
    // Rows count from 1, so "1, 3" gives 1 and 3, while "0" or "1,x" raises and names the whole
    // line.
    if (!TryStrToInt(Trim(item), row) || row < 1) BadLine(number, line, "rows are numbers from 1");
    rows.push_back(row);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return rows;
}

} // namespace

HostScript HostScript::Parse(std::string_view text) {
  HostScript script;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // Going one past the end stops the loop after the last line. For "a\n" pos runs 0, 2, 3, and
    // the pass at 2 sees an empty line, which is skipped.
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++number;
    // Load reads in binary, so a CRLF file still has its CR here; left in, it would end up in code
    // and text answers.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = line;
    std::string_view member = TakeWord(rest);
    if (member.empty() || member.front() == '#' || member.front() == ';') continue;
    std::string_view verb = TakeWord(rest);
    ScriptAnswer answer;
    if (SameText(verb, "cancel")) {
      answer = ScriptAnswer::Cancel();
    } else if (SameText(verb, "pick")) {
      answer = ScriptAnswer::Pick(ParseRows(Trim(rest), number, line));
    } else if (SameText(verb, "code")) {
      // Not trimmed, unlike rows and numbers: blanks at the end of the line belong to the code.
      answer = ScriptAnswer::Code(std::string(rest));
    } else if (SameText(verb, "text")) {
      answer = ScriptAnswer::Text(std::string(rest));
    } else if (SameText(verb, "number")) {
      int value = 0;
      if (!TryStrToInt(Trim(rest), value)) BadLine(number, line, "not a whole number");
      answer = ScriptAnswer::Value(Variant(value));
    } else {
      BadLine(number, line, "the answer is cancel, pick, code, text or number");
    }
    script.Push(std::string(member), std::move(answer));
  }
  return script;
}

HostScript HostScript::Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Exception("cannot read the host script " + file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text);
}

void HostScript::Push(const std::string& member, ScriptAnswer answer) {
  // The map compares without case, so "f2getdata" and "F2GetData" fill the same queue.
  answers_[member].push_back(std::move(answer));
}

// No value means the queue has run out, which differs from a scripted cancel: that comes back as
// an answer of kind Cancel.
std::optional<ScriptAnswer> HostScript::Next(std::string_view member) {
  auto found = answers_.find(member);
  if (found == answers_.end() || found->second.empty()) return std::nullopt;
  ScriptAnswer answer = std::move(found->second.front());
  found->second.pop_front();
  return answer;
}

// Falls to 0 once every queued answer has been taken.
std::size_t HostScript::Pending() const {
  std::size_t n = 0;
  for (const auto& [member, queue] : answers_) n += queue.size();
  return n;
}

void HostScript::Record(ScriptCall call) { calls_.push_back(std::move(call)); }

} // namespace kq::host
