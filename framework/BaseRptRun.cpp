// TfrmBaseRpt: the report at once instead of a queued job: the direct
// query (generated in-process), design (registered, generated, opened in
// the job-queue manager) and the web report (registered, generated, opened
// in the browser), the host's direct runs that press them, and the wait
// window.
#include <memory>

#include "framework/BaseRpt.h"
#include "framework/RunningWinCF.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Opener.h"
#include "platform/com/Automation.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/FormLoader.h"
#include "runtime/LibStrs.h"

namespace kqr {

KQ_IMPLEMENT_CLASS(TfrmRunningWinC, [](kq::TClassBuilder<TfrmRunningWinC>& c) {
  // The two names match the objects Label1 and Animate1 in the form text below, so renaming one
  // side means renaming the other.
  c.Field("Label1", &TfrmRunningWinC::Label1);
  c.Field("Animate1", &TfrmRunningWinC::Animate1);
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmRunningWinC: TfrmRunningWinC
  BorderStyle = bsNone
  Caption = '报表开启中，请稍候...'
  ClientHeight = 51
  ClientWidth = 158
  Color = clAqua
  Position = poOwnerFormCenter
  object Label1: TLabel
    Left = 8
    Top = 30
    Width = 142
    Height = 13
    Caption = '报表开启中，请稍候...'
    Font.Color = clRed
    Font.Name = '宋体'
  end
  object Animate1: TAnimate
    Left = 68
    Top = 8
    Width = 16
    Height = 16
    CommonAVI = aviFindFile
  end
end
)"));
})

TfrmRunningWinC::TfrmRunningWinC(kq::TComponent* AOwner) : TKQForm(AOwner) {}
TfrmRunningWinC::~TfrmRunningWinC() = default;

void TfrmRunningWinC::SetAnimating(bool On) { Animate1->SetActive(On); }

namespace {

// A button is disabled while its run lasts and enabled again however the
// run ends.
class ButtonLock {
public:
  // With lock false the stored pointer is null, and the destructor then leaves the button as it
  // is.
  ButtonLock(kq::TControl* button, bool lock) : button_(lock ? button : nullptr) {
    if (button_) button_->SetEnabled(false);
  }
  ~ButtonLock() {
    if (button_) button_->SetEnabled(true);
  }
  ButtonLock(const ButtonLock&) = delete;
  ButtonLock& operator=(const ButtonLock&) = delete;

private:
  kq::TControl* button_;
};

// Marks a direct run for its whole length; a run that finds one already
// marked does not start.
class DirectRunMark {
public:
  // A refused mark keeps a null owner, so its destructor does not clear the flag that the run
  // already under way has set.
  explicit DirectRunMark(bool& running) : owner_(!running ? &running : nullptr) {
    if (owner_) *owner_ = true;
  }
  ~DirectRunMark() {
    if (owner_) *owner_ = false;
  }
  DirectRunMark(const DirectRunMark&) = delete;
  DirectRunMark& operator=(const DirectRunMark&) = delete;
  bool Refused() const { return owner_ == nullptr; }

private:
  bool* owner_;
};

// The main number is the first eight characters of the job number with 0001 behind them:
// ABCDEFGH0007 gives ABCDEFGH0001. An empty job number gives just 0001, which is what an unlogged
// query passes on.
AnsiString MainJobNumber(const AnsiString& job) { return job.substr(0, 8) + "0001"; }

} // namespace

// ---- shared steps ------------------------------------------------------------------------

AnsiString TfrmBaseRpt::ToUI(const AnsiString& Text) const {
  // Without a converter the text is shown as it came.
  return KqConverter ? kq::VarToStr(KqConverter->ConvertToUI(Variant(Text))) : Text;
}

// Failure is told by the text ERROR instead of an exception. The callers compare it without regard
// to case, so the same word returned by the server counts as a refusal too.
AnsiString TfrmBaseRpt::RegisterJob() {
  try {
    return kq::VarToStr(kq::CallMethod(FAppServer, "Request1", FRequest, Variant(GetLocalComputerName())));
  } catch (const kq::Exception&) {
    return "ERROR";
  }
}

void TfrmBaseRpt::ReportRegistrationFailure() {
  AnsiString reason;
  try {
    reason = kq::VarToStr(kq::CallMethod(FAppServer, "ErrorDescript"));
  } catch (const kq::Exception&) {
    // When the server cannot be asked for the reason either, the message still appears, with an
    // empty reason.
    reason.clear();
  }
  ReportMsgCode("E;000013", ToUI(reason));
}

// The language table is asked for the heading under sFailedReason; DefaultText goes along as the
// default in GB encoding. FMsgTexts follows on a line of its own as the detail.
void TfrmBaseRpt::ShowGenerationFailure(const char* DefaultText) {
  const AnsiString reason = GetLangMsg("TfrmBaseRpt", "sFailedReason", kq::GB(DefaultText), false);
  MsgDlg(ToUI(reason + "\r" + FMsgTexts), kq::mtError, {kq::mbOK});
}

// Runs the job in-process and turns an exception into a message and false, so callers only have to
// stop. FRequest must already be built and back in its narrow form, because element 2 is taken
// from it here.
bool TfrmBaseRpt::GenerateReport(const AnsiString& JobNo) {
  const Variant values = FRequest.GetElement({2});
  try {
    RunServerJob(JobNo, FProgramCode, FExtName, FCompanyID, FUserID, FServerObjectName, FProgramKind, FDBName,
                 values, 1, MainJobNumber(JobNo));
  } catch (const std::exception&) {
    ShowGenerationFailure("产生报表失败! 原因: ");
    return false;
  }
  return true;
}

// A failed update is swallowed: by now the report has been generated, and the callers go on to
// open it.
void TfrmBaseRpt::UpdateJobStatus(const AnsiString& JobNo) {
  try {
    kq::CallMethod(FAppServer, "UpdateStatus1", Variant(JobNo), Variant(FMsgTexts),
                   kq::VarFromDateTime(kq::Now()));
  } catch (const kq::Exception&) {
  }
}

void TfrmBaseRpt::ShowRunningWindow() {
  if (!FRunningWin) FRunningWin = kq::Create<TfrmRunningWinC>(this);
  FRunningWin->Show();
  // Update paints the window at once; the calls that follow run on this thread and would otherwise
  // delay its first painting.
  FRunningWin->Update();
  FRunningWin->SetAnimating(true);
}

void TfrmBaseRpt::ShowWebRunningWindow() { ShowRunningWindow(); }

void TfrmBaseRpt::HideRunningWindow() {
  if (!FRunningWin) return;
  // The field is cleared before the window is freed, so a further call finds nothing to free and
  // the next run creates a new window.
  TfrmRunningWinC* window = FRunningWin;
  FRunningWin = nullptr;
  window->Free();
}

// ---- the three runs ------------------------------------------------------------------------

void TfrmBaseRpt::btnPeriodClick(kq::TObject* Sender) {
  TfrmBaseOpt::btnPeriodClick(Sender);
  // Read after the inherited handler has run. A periodic job cannot be run at once, so the direct
  // buttons go off while btnPeriod is down; query and design also need FLocalServer, the web
  // report does not.
  const bool periodic = btnPeriod->Down();
  btnQuery->SetEnabled(!periodic && FLocalServer);
  btnDesign->SetEnabled(!periodic && FLocalServer);
#if KQ_GEN >= 9
  btnWebDesign->SetEnabled(!periodic);
#endif
  // Comes last so that the lock overrides the state set for btnQuery above.
  if constexpr (kIsCurrentGeneration)
    if (DirectQueryLocked()) btnQuery->SetEnabled(false);
}

// Generates without opening anything afterwards. Registration happens only when WantLog asks for
// it; otherwise job stays empty all the way into GenerateReport.
void TfrmBaseRpt::btnQueryClick(kq::TObject*) {
  const DirectRunMark mark(FDirectRunning);
  if (mark.Refused()) return;
  const ButtonLock lock(btnQuery, kIsCurrentGeneration);
  if (!BuildJobParams()) return;
  AnsiString job;
  if (WantLog()) {
    // The request goes to the server with its strings widened from code page 936 and is turned
    // back below, since GenerateReport takes its values from the same field.
    FRequest = VarAnsiToWideCP(FRequest, 936);
    job = RegisterJob();
    // A query that should have been logged and was not goes no further.
    if (kq::SameText(job, "ERROR")) {
      ReportRegistrationFailure();
      return;
    }
    FRequest = VarWideToAnsiCP(FRequest, 936);
  }
  if (!GenerateReport(job)) return;
  // A text of nothing but semicolons, such as ;;, counts as empty and shows no message. Any other
  // text is shown whole, semicolons included.
  if (!ReplaceAllStr(FMsgTexts, ";", "", true).empty()) MsgDlg(ToUI(FMsgTexts), kq::mtInformation, {kq::mbOK});
}

// Registers the request; false after the refusal's message.
bool TfrmBaseRpt::RegisterForOpening(AnsiString& JobNo) {
  if (!BuildJobParams()) return false;
  FRequest = VarAnsiToWideCP(FRequest, 936);
  JobNo = RegisterJob();
  if (kq::SameText(JobNo, "ERROR")) {
    ReportRegistrationFailure();
    return false;
  }
  // The result is set as soon as the server has given a number, so it stands even if generating or
  // opening the report fails later.
  FResultCode = 1;
  FResultValue = Variant(JobNo);
  FRequest = VarWideToAnsiCP(FRequest, 936);
  FQueryRun = false;
  return true;
}

void TfrmBaseRpt::btnDesignClick(kq::TObject*) {
  const DirectRunMark mark(FDirectRunning);
  if (mark.Refused()) return;
  const ButtonLock lock(btnDesign, kIsCurrentGeneration);
  AnsiString job;
  // The order matters: RegisterForOpening fills job, and GenerateReport is skipped when that
  // fails. Both have shown their own message by then.
  if (!RegisterForOpening(job) || !GenerateReport(job)) return;
  UpdateJobStatus(job);
  ShowRunningWindow();
  // Used as a scope guard: the deleter hides the wait window on each way out and does not delete
  // the form.
  const std::unique_ptr<TfrmBaseRpt, void (*)(TfrmBaseRpt*)> hide(this, [](TfrmBaseRpt* f) { f->HideRunningWindow(); });
  Variant manager;
  try {
    manager = Variant(kq::CreateOleObject("DravilC.Class1"));
  } catch (const kq::Exception&) {
    MsgDlg(GetLangMsg("TfrmBaseRpt", "sFailedRunJobQ", kq::GB("启动队列管理员失败! "), false), kq::mtError, {kq::mbOK});
    return;
  }
  // The manager takes a nested array: first job number, main job number, user and product as one
  // element, then the user again and true.
  const Variant request = kq::VarArrayOf(
      {kq::VarArrayOf({Variant(job), Variant(MainJobNumber(job)), Variant(FUserID), Variant(FProductID)}),
       Variant(FUserID), Variant(true)});
  // Zero means the report was opened; any other answer brings the message.
  if (kq::CallMethod(manager, "OpenReport", request).AsInteger() != 0)
    MsgDlg(GetLangMsg("TfrmBaseRpt", "sFailedOpenRep", kq::GB("开启报表失败! "), false), kq::mtError, {kq::mbOK});
}

// ---- the host's direct runs --------------------------------------------------------------

bool TfrmBaseRpt::RunDirect(int Mode) {
  const bool answer = TfrmBaseOpt::RunDirect(Mode);
  // Mode 3 presses design and mode 4 query. Any other mode presses nothing, yet the form still
  // closes and the inherited answer is returned.
  kq::TBitBtn* button = Mode == 3 ? btnDesign : Mode == 4 ? btnQuery : nullptr;
  // A button the form offers no user is not pressed for the host either.
  if (button && button->Enabled() && button->Visible()) button->Click();
  Close();
  return answer;
}

#if KQ_GEN >= 9
// ---- the web report -------------------------------------------------------------------------

namespace {

// A value inside the address: the bytes as UTF-8, everything but the
// unreserved characters percent-escaped, so no value adds a parameter.
AnsiString Escaped(const AnsiString& uiBytes) {
  static const char* const kHex = "0123456789ABCDEF";
  AnsiString out;
  // The unsigned type keeps the table index in range for bytes from 0x80 up. An ampersand, 0x26,
  // becomes %26: the high half gives 2, the low half 6.
  for (unsigned char c : kq::BytesToUtf8(kq::GetACP(), uiBytes)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool IsWebAddress(const AnsiString& address) {
  const AnsiString lower = kq::LowerCase(address.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

// Carries no data; it only leaves the outer try block of btnWebDesignClick, whose catch-all takes
// it.
struct PageAbandoned {};

} // namespace

AnsiString TfrmBaseRpt::WebReportAddress(const AnsiString& Site, const AnsiString& JobNo, double Now) const {
  const AnsiString cp = GetUICodePage();
  // Every code page other than 437 and 936 gets zh-CHT.
  const AnsiString culture = cp == "437" ? "en" : cp == "936" ? "zh-CHS" : "zh-CHT";
  // Site goes in unescaped, as the start of the address, while the form's values are escaped.
  // MainTable joins program code, job number, main job number and extension name. SendKey holds
  // the time to the second, so runs in different seconds get different addresses.
  return Site + "/Server/ReportView.aspx" + "?UserID=" + Escaped(FUserID) + "&CompanyID=" + Escaped(FCompanyID) +
         "&DbName=" + Escaped(FDBName) + "&Culture=" + culture + "&ReportID=" + Escaped(FProgramCode) +
         "&ExtName=" + Escaped(FExtName) + "&MainTable=" +
         Escaped(FProgramCode + JobNo + MainJobNumber(JobNo) + FExtName) + "&IsPageBreak='N'" +
         "&SendKey=" + kq::FormatDateTime("yyyymmddhhnnss", Now);
}

void TfrmBaseRpt::btnWebDesignClick(kq::TObject*) {
  const DirectRunMark mark(FDirectRunning);
  if (mark.Refused()) return;
  const ButtonLock lock(btnWebDesign, true);
  // The program's own kind comes back however the run ends.
  struct KindGuard {
    AnsiString& field;
    AnsiString saved;
    ~KindGuard() { field = saved; }
  } kindGuard{FProgramKind, FProgramKind};
  AnsiString job;
  if (!RegisterForOpening(job)) return;
  // Changed only after registration, so the request is built with the program's own kind and just
  // the generation sees CR.
  FProgramKind = "CR";
  if (!GenerateReport(job)) return;
  UpdateJobStatus(job);
  ShowWebRunningWindow();
  const std::unique_ptr<TfrmBaseRpt, void (*)(TfrmBaseRpt*)> hide(this, [](TfrmBaseRpt* f) { f->HideRunningWindow(); });
  // Tells whether the user still needs the general message at the end. It stays false when the
  // site row is missing, the address is refused or an unexpected exception arrives.
  bool handled = false;
  try {
    Variant row;
    if (!ValidateValue(Variant("CMSMA"), Variant("02"), kq::VarArrayOf({Variant(AnsiString())}), "N", -1, row)) {
      MsgDlg("WebReportSiteUrl not Exists, Please Check the table WebReportConfig", kq::mtError, {kq::mbOK});
      throw PageAbandoned{};
    }
    // The first element of the row is the site. With no such element the site is empty, the
    // address starts with /Server/ and the check below turns it away.
    const AnsiString site =
        row.IsArray() && kq::VarArrayHighBound(row, 1) >= kq::VarArrayLowBound(row, 1)
            ? kq::VarToStr(row.GetElement({kq::VarArrayLowBound(row, 1)}))
            : AnsiString();
    const AnsiString address = WebReportAddress(kq::Trim(site), job, kq::Now());
    // Only a web address is handed on: the site comes from a table.
    if (!IsWebAddress(address)) throw PageAbandoned{};
    try {
      const Variant probe(kq::CreateOleObject("MSXML2.XMLHTTP"));
      // False makes the request synchronous, so send returns only when the exchange is over and a
      // failure to reach the site arrives here as an exception.
      kq::CallMethod(probe, "open", Variant("Get"), Variant(address), Variant(false));
      kq::CallMethod(probe, "send");
    } catch (const kq::Exception&) {
      // Set before the specific message so that the general one does not follow it.
      handled = true;
      ShowGenerationFailure("web报表网址配置不正确或无法访问！");
      throw PageAbandoned{};
    }
    try {
      const Variant browser(kq::CreateOleObject("InternetExplorer.Application"));
      kq::SetProperty(browser, "Visible", Variant(true));
      kq::SetProperty(browser, "left", Variant(0));
      kq::SetProperty(browser, "top", Variant(0));
      kq::SetProperty(browser, "height", Variant(720));
      kq::SetProperty(browser, "width", Variant(1024));
      kq::SetProperty(browser, "menubar", Variant(0));
      kq::SetProperty(browser, "addressbar", Variant(0));
      kq::SetProperty(browser, "toolbar", Variant(0));
      kq::CallMethod(browser, "Navigate", Variant(address));
    } catch (const kq::Exception&) {
      // If Internet Explorer cannot be created or driven, the system's handler for the address
      // opens it instead.
      kq::ShellOpen({"open", std::string(address), ""});
    }
    handled = true;
  } catch (...) {
  }
  if (!handled)
    MsgDlg(GetLangMsg("TfrmBaseRpt", "sFailedOpenRep", kq::GB("开启报表失败! "), false), kq::mtError, {kq::mbOK});
}
#endif

} // namespace kqr
