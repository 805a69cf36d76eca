// TfrmBaseGene: the system settings, the caption, the program information,
// the wrappers of the host's validator and counter, help and the module's
// properties.
#include <cstring>

#include "framework/BaseGene.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Opener.h"
#include "platform/com/Automation.h"
#include "runtime/LibStrs.h"

namespace kqr {

namespace {

#if KQ_GEN >= 9
// The captions of the four item classification schemes when the host
// gives none.
AnsiString ClassificationFallback(const AnsiString& upperName, bool english) {
  static const char* const english_[] = {"Inv.Cate.1", "Inv.Cate.2", "Inv.Cate.3", "Inv.Cate.4"};
  static const char* const chinese[] = {"商品分类方式一", "商品分类方式二", "商品分类方式三", "商品分类方式四"};
  static const char* const names[] = {"SYS007", "SYS008", "SYS009", "SYS010"};
  for (int i = 0; i < 4; ++i)
    if (upperName == names[i]) return english ? AnsiString(english_[i]) : kq::GB(chinese[i]);
  return {};
}
#endif

// Little-endian fields of an ELF file image; false past its end.
bool ReadLe(const std::string& bytes, size_t at, size_t size, unsigned long long& value) {
  // Compares size with the bytes left instead of adding at and size, since that sum could wrap
  // round for a huge offset read from the file.
  if (at > bytes.size() || size > bytes.size() - at) return false;
  value = 0;
  // Byte i is shifted left by 8 * i, so the bytes 34 12 give 0x1234. Without the cast to unsigned
  // char, a byte above 0x7F could be sign-extended and spoil the higher bits.
  for (size_t i = 0; i < size; ++i) value |= static_cast<unsigned long long>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return true;
}

// The product version a plug-in carries in its section ".kq_version"
// ("KQ-PRODUCT-VERSION=9.0"); "" for a file without one.
AnsiString ModuleVersion(const AnsiString& path) {
  std::string bytes;
  if (!kq::ReadFileBytes(path, bytes)) return {};
  // A 64-bit ELF header is 64 bytes long, and a 2 in byte 4 marks the 64-bit class; the offsets
  // below hold for that layout only.
  if (bytes.size() < 64 || bytes.compare(0, 4, "\x7f" "ELF") != 0 || bytes[4] != 2) return {};
  unsigned long long shoff = 0, shentsize = 0, shnum = 0, shstrndx = 0;
  // Reads where the section table starts, its entry size, its entry count and the index of the
  // section that holds the names. An entry shorter than 0x28 bytes would not contain the whole
  // size field that section() reads at 0x20.
  if (!ReadLe(bytes, 0x28, 8, shoff) || !ReadLe(bytes, 0x3A, 2, shentsize) || !ReadLe(bytes, 0x3C, 2, shnum) ||
      !ReadLe(bytes, 0x3E, 2, shstrndx) || shentsize < 0x28 || shstrndx >= shnum)
    return {};
  // True only when the entry and the data it points to lie inside the file, which is what lets the
  // substr calls below use offset and size directly.
  auto section = [&](unsigned long long index, unsigned long long& name, unsigned long long& offset,
                     unsigned long long& size) {
    const unsigned long long at = shoff + index * shentsize;
    return at < bytes.size() && ReadLe(bytes, static_cast<size_t>(at), 4, name) &&
           ReadLe(bytes, static_cast<size_t>(at + 0x18), 8, offset) &&
           ReadLe(bytes, static_cast<size_t>(at + 0x20), 8, size) && offset <= bytes.size() &&
           size <= bytes.size() - offset;
  };
  unsigned long long strName = 0, strOffset = 0, strSize = 0;
  if (!section(shstrndx, strName, strOffset, strSize)) return {};
  const std::string names = bytes.substr(static_cast<size_t>(strOffset), static_cast<size_t>(strSize));
  for (unsigned long long i = 0; i < shnum; ++i) {
    unsigned long long name = 0, offset = 0, size = 0;
    if (!section(i, name, offset, size) || name >= names.size()) continue;
    if (std::strcmp(names.c_str() + name, ".kq_version") != 0) continue;
    std::string text = bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
    // The text ends at its first zero byte, if it has one; "KQ-PRODUCT-VERSION=9.0" then gives
    // "9.0", and a text without "=" is returned whole.
    text = text.substr(0, text.find('\0'));
    const size_t eq = text.find('=');
    return eq == std::string::npos ? text : text.substr(eq + 1);
  }
  return {};
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

// ---- system settings --------------------------------------------------------------------

AnsiString TfrmBaseGene::GetSysInfo(const AnsiString& Name) {
  // The method has two uses. An empty name fetches the company's settings from FCounter into
  // FSysInfoList and returns empty text; a real name is looked up in that list. So the loading
  // call has to come first, and an empty setting counts the same as a missing one.
  if (Name.empty()) {
    if (!FCounter.IsDispatch()) return {};
    Variant company(FCompanyID);
    const Variant r = kq::CallMethod(FCounter, "GetSysInfo", kq::ByRef(company));
    if (r.IsEmpty()) return {};
    for (int j = 0; j <= kq::VarArrayHighBound(r, 2); ++j)
      FSysInfoList->SetValues(kq::VarToStr(r.GetElement({0, j})), kq::VarToStr(r.GetElement({1, j})));
    return {};
  }
  AnsiString value;
  try {
    value = FSysInfoList->Values(Name);
  } catch (const kq::Exception&) {
    value.clear();
  }
  if (value.empty()) {
#if KQ_GEN >= 9
    return ClassificationFallback(kq::UpperCase(Name), GetUICodePage() == "437");
#else
    return {};
#endif
  }
  // The list keeps the server's code page, and the value is converted on each read. The fallback
  // captions above are UI text already and return before this.
  if (FConverted) value = kq::VarToStr(DecodeServerVar(Variant(value)));
  return value;
}

// Also stores the code in FDateFormat. A missing or unreadable Sys001 gives 1, but the range is
// not checked: DateTypeOf turns a number outside 1 to 5 into dt_NoneCare.
std::int32_t TfrmBaseGene::GetDateFormatCode() {
  int code = 1;
  if (!kq::TryStrToInt(kq::Trim(GetSysInfo("Sys001")), code)) code = 1;
  FDateFormat = code;
  return code;
}

AnsiString TfrmBaseGene::GetDateSeparator() {
  AnsiString sep = GetSysInfo("Sys002");
  if (sep.empty()) sep = "/";
  FDateSeparator = sep;
  return sep;
}

// ---- caption and program ------------------------------------------------------------------

void TfrmBaseGene::SetFormCaption(const AnsiString& Name) {
  AnsiString name = Name;
  if (!IsDllModule()) name += ReadLangMsg(false, "TfrmBaseGene", "sExeVer", kq::GB("[您现在运行的是Exe版本!]"));
  FCaptionName = name;
  SetCaption(FCaptionName + "[" + FCaptionSuffix + "]");
}

// Takes the name from row[0] and the log flag from row[4]. If the query answers false, the name is
// empty and FWantLog keeps its earlier value. If reading the row throws, the program code serves
// as the name and logging is off.
AnsiString TfrmBaseGene::LoadProgramInfo() {
  AnsiString name;
  try {
    Variant row;
    if (ValidatorQuery("ADMMB", "01", false, row, kq::VarArrayOf({Variant(FProgramCode)}))) {
      name = kq::VarToStr(row[0]);
      FWantLog = kq::VarToStr(row[4]) == "Y";
      if (kq::VarArrayHighBound(row, 1) >= 7 && GetUICodePage() == "437") name = kq::VarToStr(row[7]);
    }
  } catch (const kq::Exception&) {
    name = FProgramCode;
    FWantLog = false;
  }
  FProgramName = name;
  return name;
}

// ---- host data ------------------------------------------------------------------------------

bool TfrmBaseGene::ValidatorQuery(const AnsiString& Table, const AnsiString& Kind, bool IsQuery, Variant& Result,
                                  const Variant& Params) {
  Variant params = KqConverter ? KqConverter->ConvertUIToDB(Params) : Params;
  bool answer = false;
  if (FValidator.IsDispatch()) {
    // Each property is set in its own try block, so a validator that refuses one is still asked.
    try {
      Variant product(FProductID);
      kq::SetProperty(FValidator, "ProductID", kq::ByRef(product));
    } catch (const kq::Exception&) {
    }
    try {
      Variant limited(kq::VarToStr(Variant(FBaseLimited)));
      kq::SetProperty(FValidator, "BaseLimited", kq::ByRef(limited));
    } catch (const kq::Exception&) {
    }
    try {
      Variant table(Table), kind(Kind), db(FDBName);
      answer = kq::CallMethod(FValidator, IsQuery ? "QueryData" : "CheckValue", kq::ByRef(table), kq::ByRef(kind),
                              kq::ByRef(db), kq::ByRef(params), kq::ByRef(Result))
                   .AsBoolean();
    } catch (const kq::Exception&) {
      answer = false;
    }
  }
  if (FConverted) Result = DecodeServerVar(Result);
  return answer;
}

// Result is emptied first, so it stays empty without a counter object. Unlike ValidatorQuery, this
// does not convert Params to the database code page and lets an exception through.
void TfrmBaseGene::GetCounterValue(const AnsiString& Name, Variant& Params, Variant& Result) {
  Result = Variant();
  if (!FCounter.IsDispatch()) return;
  Result = kq::CallMethod(FCounter, "GetCounter", kq::UpperCase(Name), kq::ByRef(Params),
                          kq::VarArrayOf({Variant(FCompanyID), Variant(FDBName)}));
  if (FConverted) Result = DecodeServerVar(Result);
}

Variant TfrmBaseGene::DecodeUiVar(const Variant& V) const { return KqConverter ? KqConverter->ConvertToUI(V) : V; }

Variant TfrmBaseGene::DecodeServerVar(const Variant& V) const {
  return KqConverter ? KqConverter->ConvertDBToUI(V) : V;
}

// ---- help and properties ----------------------------------------------------------------------

bool TfrmBaseGene::ShowHelp() {
  // The help number is built from the program code. "ABCAR05" has A in fourth place, giving 6,
  // then R, giving 2, then come the last two characters and four zeros: CallHelp gets "ABC" and
  // "62050000". With neither A nor M there, the fourth letter itself is judged: "ABCB12" gives
  // "13120000". A letter other than B or R returns false without a call.
  const AnsiString& p = FProgramCode;
  if (p.size() < 4) return false;
  const char x = UpperAscii(p[3]);
  AnsiString id;
  char y = 0;
  if (x == 'A') {
    id = "6";
    if (p.size() >= 5) y = UpperAscii(p[4]);
  } else if (x == 'M') {
    id = "8";
    if (p.size() >= 5) y = p[4];
  } else {
    id = "1";
    y = x;
  }
  if (y == 'B')
    id += "3";
  else if (y == 'R')
    id += "2";
  else
    return false;
  id += p.substr(p.size() - 2) + "0000";
  kq::CallMethod(FHostObj, "CallHelp", kq::VarArrayOf({Variant(p.substr(0, 3)), Variant(id)}));
  return true;
}

void TfrmBaseGene::ShowFileProperties() {
  // The desktop's properties sheet when the opener has one; otherwise the
  // same facts in a small dialog.
  if (kq::ShellOpen({"properties", FModuleFileName, ""})) return;
  double modified = 0;
  const bool dated = kq::FileAge(FModuleFileName, modified);
  const long long size = kq::FileSize(FModuleFileName);
  AnsiString text = kq::GB("文件: ") + FModuleFileName + "\r";
  text += kq::GB("大小: ") + (size >= 0 ? kq::IntToStr(size) : AnsiString("?")) + kq::GB(" 字节") + "\r";
  text += kq::GB("修改时间: ") + (dated ? kq::FormatDateTime("yyyy/mm/dd hh:nn:ss", modified) : AnsiString()) + "\r";
  text += kq::GB("版本: ") + ModuleVersion(FModuleFileName);
  kq::TOwned<kq::TMessageForm> dlg(kq::CreateMessageDialog(text, kq::mtInformation, {kq::mbOK}));
  dlg->SetCaption(kq::ExtractFileName(FModuleFileName));
  dlg->ShowModal();
}

} // namespace kqr
