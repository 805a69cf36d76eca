/*
 * Answers modal forms and popup menus from two queues that LoadAnswers fills. ActModal and
 * ActPopup take the front entry, or a default once their queue is empty, hand it to inner_, let
 * inner_ act on the form or menu, and log what it recorded. Answers have to be loaded before the
 * form they are meant for appears, because a form that meets an empty queue gets the default. A
 * fill line that fails sets failed_ and falls back to the same default.
 */
#include "BatchDriver.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/base/Strings.h"
#include "platform/vcl/TypInfo.h"

namespace kqhost {

namespace {

// Read in both directions: ParseResult finds the number for a name, ModalResultName the name for a
// number, so an entry added here can be both read and logged.
constexpr std::array<std::pair<const char*, kq::TModalResult>, 10> kResultNames = {{
    {"OK", kq::mrOk},
    {"Cancel", kq::mrCancel},
    {"Abort", kq::mrAbort},
    {"Retry", kq::mrRetry},
    {"Ignore", kq::mrIgnore},
    {"Yes", kq::mrYes},
    {"No", kq::mrNo},
    {"All", kq::mrAll},
    {"NoToAll", kq::mrNoToAll},
    {"YesToAll", kq::mrYesToAll},
}};

bool ParseResult(std::string_view word, kq::TModalResult& result) {
  for (const auto& [name, value] : kResultNames)
    if (kq::SameText(word, name)) {
      result = value;
      return true;
    }
  int n = 0;
  // Zero and negative numbers are refused, since mrNone means in the VCL that a form has no result
  // yet.
  if (!kq::TryStrToInt(word, n) || n <= kq::mrNone) return false;
  result = n;
  return true;
}

// The modal results the form's buttons (components with a published
// ModalResult) give.
std::vector<kq::TModalResult> ButtonResults(kq::TCustomForm* form) {
  std::vector<kq::TModalResult> results;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    kq::TComponent* c = form->Components(i);
    // Components without the property are skipped. A button whose result is mrNone is listed too,
    // but matches none of the results DefaultAnswer looks for.
    if (const kq::TPropInfo* p = kq::GetPropInfo(c, "ModalResult"))
      results.push_back(static_cast<kq::TModalResult>(kq::GetOrdProp(c, p)));
  }
  return results;
}

kq::TModalResult DefaultAnswer(kq::TCustomForm* form) {
  std::vector<kq::TModalResult> buttons = ButtonResults(form);
  // The preference is the outer loop, so the order of the buttons on the form does not matter:
  // with OK before No, the answer is No.
  for (kq::TModalResult preferred : {kq::mrCancel, kq::mrNo, kq::mrOk})
    for (kq::TModalResult b : buttons)
      if (b == preferred) return preferred;
  return kq::mrCancel;
}

} // namespace

const char* DialogKindName(kq::TMsgDlgType kind) {
  switch (kind) {
    case kq::mtWarning:
      return "warning";
    case kq::mtError:
      return "error";
    case kq::mtInformation:
      return "information";
    case kq::mtConfirmation:
      return "confirmation";
    case kq::mtCustom:
      break;
  }
  return "plain";
}

std::string ModalResultName(kq::TModalResult result) {
  for (const auto& [name, value] : kResultNames)
    if (value == result) return name;
  return result == kq::mrNone ? std::string() : std::to_string(result);
}

BatchModalDriver::BatchModalDriver(std::FILE* log) : log_(log), scope_(this) {}

BatchModalDriver::~BatchModalDriver() = default;

void BatchModalDriver::LoadAnswers(std::string_view text) {
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string line = kq::Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines count too, so the number in a message is the line's place in the
    // file.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    size_t blank = line.find_first_of(" \t");
    std::string word = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : kq::Trim(line.substr(blank));
    ModalAnswer answer;
    if (kq::SameText(word, "popup") && !rest.empty()) {
      // "-" is stored as the empty string, which ActPopup takes as a dismissal. A bare "popup"
      // does not get here and ends as an unreadable line.
      popup_.push_back(rest == "-" ? std::string() : rest);
      continue;
    }
    try {
      Action fill;
      if (ParseAction(line, number, fill)) {
        answer.fill = std::move(fill);
        modal_.push_back(std::move(answer));
        continue;
      }
    } catch (const ActionError& e) {
      throw kq::Exception("answers " + e.Message());
    }
    // A result has to stand alone on its line: "OK" is queued, "OK now" raises.
    if (rest.empty() && ParseResult(word, answer.result)) {
      modal_.push_back(std::move(answer));
    } else {
      throw kq::Exception("answers line " + std::to_string(number) + ": cannot read \"" + line + "\"");
    }
  }
}

bool BatchModalDriver::ActModal(kq::TCustomForm* Form) {
  std::string said;
  if (!modal_.empty()) {
    // The entry leaves the queue before the form is acted on, because a click in a fill line can
    // open another modal form, which then has to get the next entry.
    ModalAnswer a = std::move(modal_.front());
    modal_.pop_front();
    if (a.fill) {
      // The callback owns a copy of the action, so it does not depend on the local answer.
      inner_.OnModal([this, fill = *a.fill](kq::TCustomForm* form) { Fill(form, fill); });
      said = a.fill->text;
    } else {
      inner_.Answer(a.result);
      said = ModalResultName(a.result);
    }
  } else {
    kq::TModalResult r = DefaultAnswer(Form);
    inner_.Answer(r);
    said = ModalResultName(r) + " (default)";
  }
  bool acted = inner_.ActModal(Form);
  const kq::TModalRecord& shown = inner_.Shown().back();
  if (shown.IsMessageDialog)
    std::fprintf(log_, "dialog %s \"%s\": %s -> %s\n", DialogKindName(shown.DlgType), shown.Caption.c_str(),
                 shown.Message.c_str(), said.c_str());
  else
    std::fprintf(log_, "dialog \"%s\" -> %s\n", shown.Caption.c_str(), said.c_str());
  std::fflush(log_);
  return acted;
}

void BatchModalDriver::Fill(kq::TCustomForm* Form, const Action& fill) {
  try {
    ApplyAction(Form, fill);
  } catch (const ActionError& e) {
    std::fprintf(stderr, "kqhost: answers %s\n", e.Message().c_str());
    std::fflush(stderr);
    failed_ = true;
    // The error ends here, and the result set in its place lets the modal form close.
    Form->SetModalResult(DefaultAnswer(Form));
  }
}

bool BatchModalDriver::ActPopup(kq::TPopupMenu* Menu, int X, int Y) {
  std::string item;
  if (!popup_.empty()) {
    item = std::move(popup_.front());
    popup_.pop_front();
  }
  if (item.empty())
    inner_.DismissPopup();
  else
    inner_.ChooseMenuItem(item);
  bool acted = inner_.ActPopup(Menu, X, Y);
  std::fprintf(log_, "popup %s -> %s\n", inner_.Popups().back().c_str(), item.empty() ? "dismissed" : item.c_str());
  std::fflush(log_);
  return acted;
}

} // namespace kqhost
