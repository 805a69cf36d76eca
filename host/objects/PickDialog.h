#pragma once
// The seam for the interactive pick dialogs of the lookup window, the date
// picker, the phrase list and the code tree (HostContext::dialog). By
// default it is a model form (CreateModelPickDialog); without one nothing
// can be picked and every pick answers as cancelled. Batch runs never reach
// it: the host script answers instead.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/objects/HostApi.h"
#include "platform/base/Variant.h"

namespace kq::host {

struct KQHOST_API PickList {
  std::string member;                  // "F2GetData", "GetPhrase", "ShowTree"
  std::string code;                    // the list asked for (table code); "" for phrases
  std::string kind;                    // its query number
  std::vector<std::string> columns;    // column names, in row order
  std::vector<std::vector<Variant>> rows;
  bool multiple = false;               // several rows may be chosen
  std::string text;                    // the caller's current text (database code page)
};

class KQHOST_API PickDialog {
public:
  virtual ~PickDialog();
  // The chosen rows (0-based, in the list's order); none when cancelled.
  virtual std::vector<int> PickRows(const PickList& list) = 0;
  // The chosen day as "YYYYMMDD"; "" when cancelled. `start` is "YYYYMMDD".
  virtual std::string PickDate(std::string_view start, bool yearsFrom1911) = 0;

protected:
  PickDialog() = default;
  PickDialog(const PickDialog&) = default;
  PickDialog& operator=(const PickDialog&) = default;
};

// The rows offered in a report-style list of a modal form ("lvRows", one
// column per list column, the caller's text or else the first row
// selected) with OK and Cancel; Enter or a double click takes the selected
// rows. The day on a calendar month of a modal form ("frmHostDate": the
// month in "lblMonth" between the buttons "btnPrior" and "btnNext", the
// weeks from Sunday in the grid "grdDays", OK and Cancel), starting at the
// caller's day (today when that is no date): arrows move the day, PgUp and
// PgDn the month, a click chooses a day, Enter or a double click on a day
// takes it, Esc cancels; a year counted from 1911 shows as such. Both go
// through the modal driver, so a script answers them headless.
KQHOST_API std::shared_ptr<PickDialog> CreateModelPickDialog();

} // namespace kq::host
