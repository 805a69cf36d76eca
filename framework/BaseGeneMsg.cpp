// TfrmBaseGene: message codes, their texts and dialogs.
//
// A code is "letter;number;arg1;...;arg10". The letter chooses the dialog,
// a number of 0 or below (written with a minus) only records the message;
// the text comes from the host's catalogue and takes the arguments as its
// format arguments. Every code and every distinct text is kept in the two
// running lists FMsgCodes and FMsgTexts.
#include <array>
#include <vector>

#include "framework/BaseGene.h"
#include "platform/base/Format.h"
#include "platform/com/Automation.h"
#include "runtime/LibStrs.h"

namespace kqr {

namespace {

constexpr int kArgSlots = 10;

kq::TMsgDlgType ReportKind(const AnsiString& letter) {
  if (letter == "C" || letter == "D" || letter == "W") return kq::mtWarning;
  if (letter == "E") return kq::mtError;
  if (letter == "I") return kq::mtInformation;
  if (letter == "Q") return kq::mtConfirmation;
  return kq::mtCustom;
}

kq::TMsgDlgButtons DefaultButtons(const AnsiString& letter) {
  if (letter == "C" || letter == "Q" || letter == "W") return kq::mbOKCancel;
  if (letter == "D") return kq::mbYesNoCancel;
  return {kq::mbOK};
}

kq::FormatArg AsFormatArg(const Variant& v) {
  switch (v.Type()) {
    case kq::varEmpty:
    case kq::varNull: return kq::FormatArg(AnsiString());
    case kq::varSmallint:
    case kq::varInteger:
    case kq::varByte:
    case kq::varInt64: return kq::FormatArg(v.AsInt64());
    case kq::varSingle:
    case kq::varDouble:
    case kq::varCurrency:
    case kq::varDate: return kq::FormatArg(v.AsDouble());
    default: return kq::FormatArg(kq::VarToStr(v));
  }
}

// The text with its arguments; the raw text, a carriage return and the
// arguments each followed by ";" when the text does not take them.
AnsiString FormatMessage(const AnsiString& text, bool lookedUp, const std::vector<Variant>& args) {
  if (lookedUp) {
    try {
      std::vector<kq::FormatArg> list;
      list.reserve(args.size());
      for (const Variant& a : args) list.push_back(AsFormatArg(a));
      return kq::Format(text, list);
    } catch (const kq::Exception&) {
    }
  }
  AnsiString raw = text + "\r";
  for (const Variant& a : args) raw += kq::VarToStr(a) + ";";
  return raw;
}

} // namespace

bool TfrmBaseGene::MessagesSilenced() {
  // A user on the way out is not stopped by checks that fire as the focus
  // leaves a field; the older generation reports them all the same.
  if constexpr (kIsCurrentGeneration) return btnCancel && ActiveControl() == btnCancel;
  return false;
}

void TfrmBaseGene::ReportMsgCode(const AnsiString& Code) {
  if (MessagesSilenced()) return;
  if (Code.empty()) {
    FMsgCodes.clear();
    FMsgTexts.clear();
    return;
  }
  AnsiString rest = Code;
  const AnsiString letter = CutFirstToken(rest, ";");
  const AnsiString number = CutFirstToken(rest, ";");
  // Ten places; whatever lies beyond the ninth separator stays in the last.
  std::vector<Variant> args(kArgSlots);
  int slot = 0;
  do {
    if (slot == kArgSlots - 1) {
      args[static_cast<size_t>(slot)] = Variant(rest);
      rest.clear();
    } else {
      args[static_cast<size_t>(slot)] = Variant(CutFirstToken(rest, ";"));
    }
    ++slot;
  } while (!rest.empty());
  RecordMsgCode(Code, letter, number, args);
}

void TfrmBaseGene::ReportMsgCode(const AnsiString& Code, const AnsiString& Argument) {
  if (MessagesSilenced()) return;
  AnsiString rest = Code;
  const AnsiString letter = CutFirstToken(rest, ";");
  const AnsiString number = CutFirstToken(rest, ";");
  std::vector<Variant> args(kArgSlots);
  args[0] = Variant(Argument);
  RecordMsgCode(Code + ";" + Argument, letter, number, args);
}

void TfrmBaseGene::RecordMsgCode(const AnsiString& Code, const AnsiString& Letter, AnsiString Number,
                                 const std::vector<Variant>& Args) {
  FMsgCodes += Code + "; ";
  int n = 0;
  const bool shown = kq::TryStrToInt(kq::Trim(Number), n) && n > 0;
  if (!shown && !Number.empty()) Number.erase(0, 1);

  AnsiString looked;
  bool lookedUp = false;
  try {
    looked = GetMsgText(Letter, Number);
    lookedUp = true;
  } catch (const kq::Exception&) {
  }
  const AnsiString text = FormatMessage(looked, lookedUp, Args);
  if (FMsgTexts.find(text) == AnsiString::npos) FMsgTexts += text + "; ";
  if (shown) MsgDlg(text, ReportKind(Letter), {kq::mbOK});
}

void TfrmBaseGene::AddErrorText(const AnsiString& Text) {
  if (MessagesSilenced()) return;
  const AnsiString t = kq::Trim(Text);
  if (t.empty()) {
    FMsgCodes.clear();
    FMsgTexts.clear();
    return;
  }
  FMsgCodes += "E;-1; ";
  if (FMsgTexts.find(t) == AnsiString::npos) FMsgTexts += t + "; ";
}

AnsiString TfrmBaseGene::GetMsgText(const AnsiString& Letter, const AnsiString& Number) {
  AnsiString text;
  if (!FHostObj.IsDispatch())
    text = kq::Format("Can not Get Message\rType= %s, ID= %s ", {Letter, Number});
  else
    text = kq::VarToStr(kq::CallMethod(FHostObj, "GetMessage", Letter, Number));
  if (KqConverter) text = kq::VarToStr(KqConverter->ConvertDBToUI(Variant(text)));
  return text;
}

int TfrmBaseGene::ShowMsg(const AnsiString& Letter, const AnsiString& Number, const std::vector<Variant>& Args,
                          kq::TMsgDlgButtons Buttons) {
  const AnsiString text = FormatMessage(GetMsgText(Letter, Number), true, Args);
  return MsgDlg(text, ReportKind(Letter), Buttons.Empty() ? DefaultButtons(Letter) : Buttons);
}

int TfrmBaseGene::MsgDlg(const AnsiString& Text, kq::TMsgDlgType Kind, kq::TMsgDlgButtons Buttons) {
  // A page change checking its field shows errors only.
  if (FPageChanging && Kind != kq::mtError) return 0;
  int result = kq::mrNone;
  {
    kq::TOwned<kq::TMessageForm> dlg(kq::CreateMessageDialog(Text, Kind, Buttons));
    dlg->SetCaption(Caption());
    if (GetUICodePage() != "437") {
      for (int i = 0; i < dlg->ComponentCount(); ++i)
        if (auto* b = dynamic_cast<kq::TDialogButton*>(dlg->Components(i))) {
          AnsiString caption = GetLocalButtonCaption(b->Name());
          if (KqConverter) caption = kq::VarToStr(KqConverter->ConvertToUI(Variant(caption)));
          b->SetCaption(caption);
        }
    }
    if (KqConverter) KqConverter->SetFontCharset(GetUIConvertMode(), dlg->Font());
    result = dlg->ShowModal();
  }
  // A press that led to the dialog does not stay captured.
  if (kq::TWinControl* active = ActiveControl()) kq::PostMessage(active->Handle(), kq::WM_LBUTTONUP);
  if (Kind == kq::mtError) {
    if (auto* w = dynamic_cast<kq::TWinControl*>(FLastFocused); w && w != this && w->CanFocus()) {
      try {
        w->SetFocus();
      } catch (const kq::EAbort&) {
      }
    }
  }
  return result;
}

} // namespace kqr
