// The controllers, the language folders and the message lookup.
#include "runtime/lang/LanguageController.h"

#include <cstring>

#include "platform/base/FileSystem.h"
#include "platform/vcl/DB.h"
#include "platform/base/Format.h"
#include "runtime/ini/CorvaneINI.h"

namespace kqr {

LanguageControllerError::~LanguageControllerError() = default;
// Copies the object under its own class, so a held exception can later be raised again without
// losing its type.
std::unique_ptr<kq::Exception> LanguageControllerError::Clone() const {
  return std::make_unique<LanguageControllerError>(*this);
}
void LanguageControllerError::Raise() const { throw *this; }
// Matches this class by exact, case-sensitive name and leaves the ancestors' names to the base.
bool LanguageControllerError::IsClass(const char* className) const {
  return std::strcmp(className, "LanguageControllerError") == 0 || kq::Exception::IsClass(className);
}

void RaiseLangError(const AnsiString& Msg) { throw LanguageControllerError(Msg); }

// ---- folders and messages -----------------------------------------------------------

AnsiString CodePageToLangCode(const AnsiString& CodePage) {
  // A small name=value table: "950" gives "CHT", and a page that is not listed gives an empty
  // text, which LangDirUnder takes as no language folder.
  const kq::TOwned<kq::TStringList> codes(kq::Create<kq::TStringList>());
  codes->SetText("936=CHS\r\n950=CHT\r\n437=ENG");
  return codes->Values(CodePage);
}

namespace {

AnsiString LangDirUnder(const AnsiString& base, const AnsiString& uiCodePage) {
  const AnsiString code = CodePageToLangCode(uiCodePage);
  if (code.empty()) return {};
  const AnsiString dir = base + "MultiLanguage\\" + code + "\\";
  return kq::DirectoryExists(dir) ? dir : AnsiString();
}

} // namespace

// The configuration object is built anew here, so each call reads the registry and the INI again.
AnsiString GetClientLangDir() {
  const TCorvaneIniC ini;
  return LangDirUnder(ini.ClientPath, ini.UICodePage);
}

AnsiString GetServerLangDir() {
  const TCorvaneIniS ini;
  return LangDirUnder(ini.ServerPath, ini.UICodePage);
}

AnsiString GetLangDir(bool IsServer) { return IsServer ? GetServerLangDir() : GetClientLangDir(); }

// A parse failure is not raised here: SetActive checks ParseError itself, and ReadXmlMsg looks for
// a root element.
XmlDocument LoadXMLDocFromFile(const AnsiString& FileName) {
  XmlDocument doc;
  doc.Load(FileName);
  return doc;
}

AnsiString ReadXmlMsg(const AnsiString& FileName, const AnsiString& Key, const AnsiString& Default) {
  try {
    // An empty key names no element (the parser would read "///@Msg" as
    // any message at all).
    if (Key.empty() || !kq::FileExists(FileName)) return Default;
    const XmlDocument doc = LoadXMLDocFromFile(FileName);
    const XmlNode root = doc.DocumentElement();
    if (!root) return Default;
    // For the key M01 the query is "//M01/@Msg", which finds the element at any depth. A node that
    // is found gives its text even when that is empty; Default is for a missing one.
    const XmlNode node = root.SelectSingleNode(kq::Format("//%s/@%s", {Key, AnsiString("Msg")}));
    return node ? GetAttributeText(node) : Default;
  } catch (...) {
    return Default;
  }
}

AnsiString ReadLangMsg(bool IsServer, const AnsiString& Package, const AnsiString& Key, const AnsiString& Default) {
  return ReadXmlMsg(GetLangDir(IsServer) + Package + ".Lng", Key, Default);
}

// ---- TLanguageController --------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TLanguageController)

TLanguageController::TLanguageController(kq::TComponent* AOwner)
    : TComponent(AOwner), excludeControls_(kq::Create<kq::TStringList>()) {
  excludeControls_->OnChange = kq::TNotifyEvent::Of<&TLanguageController::ExcludeControlsChanged>(this);
}

// The handler points at this controller, so it is cleared before the members go and no late change
// can call into a half-destroyed object.
TLanguageController::~TLanguageController() { excludeControls_->OnChange.Clear(); }

// A new name closes the open document but does not open the next; that takes another
// SetActive(true).
void TLanguageController::SetFileName(const AnsiString& Name) {
  if (Name == fileName_) return;
  fileName_ = Name;
  SetActive(false);
}

// Active means a document with a root element, so one that was loaded but has no root counts as
// closed.
bool TLanguageController::GetActive() const { return document_ && document_->DocumentElement(); }

// Both go together, so GetReader cannot hand out a reader for a closed document. A walk in
// progress holds its own reference to the reader.
void TLanguageController::DropDocument() {
  document_.reset();
  reader_.reset();
}

void TLanguageController::SetActive(bool Value) {
  // While the form is being streamed the wish is only noted, since other properties may not be set
  // yet; Loaded acts on it.
  if (HasState(kq::csLoading)) {
    streamedActive_ = Value;
    return;
  }
  if (Value == GetActive()) return;
  if (Value) {
    // Runs before fileName_ is read, so a handler can still set the name.
    BeforeOpen(this);
    // Also clears a document left by an earlier attempt that ended in a parse error.
    DropDocument();
    if (fileName_.empty()) RaiseLangError(kq::Format("Cannot Find File %s!", {fileName_}));
    document_ = LoadXMLDocFromFile(fileName_);
    if (document_->ParseError().ErrorCode != 0) RaiseLangError(document_->ParseError().Reason);
    // Shared ownership is needed because LoadComponent locks a weak reference to the reader. The
    // two load events are copied here, so a handler changed later takes effect at the next
    // opening; the exclude list is passed on at each change.
    auto reader = std::make_shared<TLangReader>(*document_);
    reader->ExcludeList()->Assign(excludeControls_.get());
    reader->BeforeLoadComponent = BeforeLoadComponent;
    reader->AfterLoadComponent = AfterLoadComponent;
    reader_ = std::move(reader);
    AfterOpen(this);
  } else {
    BeforeClose(this);
    DropDocument();
    AfterClose(this);
  }
}

void TLanguageController::CheckActive() const {
  if (!GetActive()) RaiseLangError("No active LanguageController!");
}

// Raises an error instead of returning null when inactive. The controller keeps ownership, so
// callers should not hold the pointer across a close.
TLangReader* TLanguageController::GetReader() const {
  CheckActive();
  return reader_.get();
}

// Either branch changes the controller's own list, whose OnChange then updates an open reader.
void TLanguageController::SetExcludeControls(kq::TStrings* Value) {
  if (Value)
    excludeControls_->Assign(Value);
  else
    excludeControls_->Clear();
}

void TLanguageController::ExcludeControlsChanged(kq::TObject*) {
  if (reader_) reader_->ExcludeList()->Assign(excludeControls_.get());
}

void TLanguageController::Loaded() {
  // The base call comes first because it ends the loading state; before that, SetActive would only
  // note the value again.
  TComponent::Loaded();
  if (streamedActive_) SetActive(true);
}

// ---- the unit -------------------------------------------------------------------------

void InitLanguageController() {
  // The field classes are registered by name so that streaming can create them;
  // FiniLanguageController must go through the same list under the same condition.
  if constexpr (kIsCurrentGeneration)
    for (kq::TClass c : kq::DatabaseFieldClasses()) kq::RegisterClass(c);
}

void FiniLanguageController() {
  if constexpr (kIsCurrentGeneration)
    for (kq::TClass c : kq::DatabaseFieldClasses()) kq::UnRegisterClass(c);
}

// ---- TKqLangController ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TKqLangController, [](kq::TClassBuilder<TKqLangController>& c) {
  // Streaming goes through the setter, which is why SetActive has to cope with the loading state.
  c.Property("Active", &TLanguageController::GetActive, &TLanguageController::SetActive);
  c.Property("AfterClose", &TLanguageController::AfterClose);
  c.Property("AfterOpen", &TLanguageController::AfterOpen);
  c.Property("BeforeClose", &TLanguageController::BeforeClose);
  c.Property("BeforeOpen", &TLanguageController::BeforeOpen);
  c.Property("AfterLoadComponent", &TLanguageController::AfterLoadComponent);
  c.Property("BeforeLoadComponent", &TLanguageController::BeforeLoadComponent);
  c.Property("ExcludeControls", &TLanguageController::ExcludeControls, &TLanguageController::SetExcludeControls);
  c.Property("LangPackageName", &TKqLangController::LangPackageName, &TKqLangController::SetLangPackageName);
  c.Property("DesignType", &TKqLangController::DesignType, &TKqLangController::SetDesignType);
})

TKqLangController::TKqLangController(kq::TComponent* AOwner) : TLanguageController(AOwner) {}
TKqLangController::~TKqLangController() = default;

void TKqLangController::SetLangPackageName(const AnsiString& Name) {
  if (Name == langPackageName_) return;
  langPackageName_ = Name;
  // The folder is chosen by designType_ as it stands at this call. For a server and the package
  // Main the name is the server language folder + "Main.Lng", and SetFileName closes a document
  // opened under another name.
  SetFileName(GetLangDir(designType_ == dtServer) + Name + ".Lng");
}

} // namespace kqr
