#pragma once
// The language controller and language packages: every form can be shown
// in simplified Chinese, traditional Chinese or English. The built-in texts
// are simplified Chinese; the others come from packages, XML files
// "<package>.Lng" in one folder per user-interface language, the client
// or server folder followed by "MultiLanguage\CHS\", "...\CHT\" or
// "...\ENG\" (code pages 936, 950, 437). Without such a folder the bare
// "<package>.Lng"
// is taken from the process's current folder.
//
// A package's document element sets the form (or data module) it
// translates; an element named after a component sets that component (the
// first such element in document order counts, wherever it stands); an
// element named after a message key holds the message in its "Msg"
// attribute. Each attribute is one assignment: its name is a property path
// (dotted published-property names; a segment "Items_3" or "Columns_2"
// carries an index), its value the text to assign. Any published property
// can be set this way.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/StringList.h"
#include "runtime/Generation.h"
#include "runtime/codepage/CodeConverter.h"
#include "runtime/xml/XmlDom.h"

namespace kqr {

using kq::AnsiString;
using kq::Variant;

class LanguageControllerError : public kq::Exception {
public:
  using kq::Exception::Exception;
  ~LanguageControllerError() override;
  const char* ClassName() const noexcept override { return "LanguageControllerError"; }
  std::unique_ptr<kq::Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

protected:
  bool IsClass(const char* className) const override;
};

// "procedure(xComponent: TComponent; xComponentNode: IXMLDOMNode) of object"
KQ_EVENT_TYPE(TLoadComponentEvent, kq::TComponent* /*xComponent*/, const XmlNode& /*xComponentNode*/)

// ---- routines -------------------------------------------------------------

// Piece N (from 1) of S split at Delim (multi-byte aware, Delim may be
// longer than one character); "" when S has fewer pieces or N < 1.
AnsiString GetToken(const AnsiString& S, const AnsiString& Delim, int N);
// The node's text when it is an attribute, else "".
AnsiString GetAttributeText(const XmlNode& Node);
// Assigns Value to the published property Path names ("Font.Name" walks
// into the object property Font). A missing last property is no error; a
// missing intermediate object, a value the property does not take and a
// property that cannot be set from a value raise.
void SetPropPath(kq::TObject* Obj, std::string_view Path, const Variant& Value);
// SetPropPath; false instead of any error.
bool TrySetPropPath(kq::TObject* Obj, std::string_view Path, const Variant& Value);
// The object Obj's published property Name holds when it is of class type.
kq::TObject* GetClassProp(const kq::TObject* Obj, std::string_view Name);
// A new document that has loaded the file; ParseError tells whether it did.
XmlDocument LoadXMLDocFromFile(const AnsiString& FileName);
// "936" CHS, "950" CHT, "437" ENG; "" for anything else.
AnsiString CodePageToLangCode(const AnsiString& CodePage);
// The language folder of the client or server INI reader (one reader made
// and dropped per call); "" without a language code or a folder.
AnsiString GetClientLangDir();
AnsiString GetServerLangDir();
AnsiString GetLangDir(bool IsServer);
// The "Msg" attribute of the first element named Key (it may be empty);
// Default when the file is missing or does not load or has no such key.
// The file is read anew on every call.
AnsiString ReadXmlMsg(const AnsiString& FileName, const AnsiString& Key, const AnsiString& Default);
AnsiString ReadLangMsg(bool IsServer, const AnsiString& Package, const AnsiString& Key,
                       const AnsiString& Default);
[[noreturn]] void RaiseLangError(const AnsiString& Msg);

// ---- readers --------------------------------------------------------------

// Applies the attributes of one element to one component.
class ILangRead {
public:
  virtual ~ILangRead();
  virtual kq::TComponent* GetComponent() const = 0;
  virtual XmlNode GetNode() const = 0;
  virtual void SetComponent(kq::TComponent* Value) = 0;
  virtual void SetNode(const XmlNode& Value) = 0;
  // By position (an integer, small integer or byte variant) or by name (a
  // string variant); anything else, or no such attribute, applies nothing.
  virtual void LoadProperty(const Variant& Index) = 0;
  // Every attribute, in document order.
  virtual void LoadProperties() = 0;
};

class TComponentRead : public ILangRead {
public:
  TComponentRead(kq::TComponent* Component, const XmlNode& Node);
  ~TComponentRead() override;
  kq::TComponent* GetComponent() const override { return component_; }
  XmlNode GetNode() const override { return node_; }
  void SetComponent(kq::TComponent* Value) override { component_ = Value; }
  void SetNode(const XmlNode& Value) override { node_ = Value; }
  void LoadProperty(const Variant& Index) override;
  void LoadProperties() override;

  // Empty lines a package may add to lists, all attributes together: a
  // larger growth is a broken or hostile file, not a translation.
  static constexpr long long kMaxLineGrowth = 10000;
  // Lines added are counted against budget (a walk's, shared by its
  // readers) instead of this reader's own.
  void ShareLineBudget(long long& budget) { lineBudget_ = &budget; }

protected:
  // One assignment; an attribute the component does not take is ignored
  // and never stops the others.
  virtual void ApplyAttribute(const XmlNode& Attribute);

private:
  kq::TComponent* component_;  // not owned
  XmlNode node_;
  long long ownLineBudget_ = kMaxLineGrowth;
  long long* lineBudget_ = &ownLineBudget_;
};

// Keeps the combo box's selection while its item texts are replaced.
class TCustomComboBoxRead : public TComponentRead {
public:
  using TComponentRead::TComponentRead;
  ~TCustomComboBoxRead() override;
  void LoadProperties() override;
};

class TwwDBCustomComboBoxRead : public TComponentRead {
public:
  using TComponentRead::TComponentRead;
  ~TwwDBCustomComboBoxRead() override;
  void LoadProperties() override;
};

class TReaderFactory {
public:
  // The reader the component's class needs.
  static std::shared_ptr<ILangRead> CreateReader(kq::TComponent* Component, const XmlNode& Node);
};

// Walks a component and everything it owns over one open package. It is
// shared by the controller and by a walk in progress, so a package that
// switches its own controller off (Active="False", a new LangPackageName)
// only ends the controller's hold on it: the walk finishes on the document
// it started with.
class TLangReader : public std::enable_shared_from_this<TLangReader> {
public:
  explicit TLangReader(const XmlDocument& Document);
  virtual ~TLangReader();
  TLangReader(const TLangReader&) = delete;
  TLangReader& operator=(const TLangReader&) = delete;

  // The document element on a form or data module, then the element named
  // after the component (unless excluded), then the same for everything the
  // component owns, in index order.
  virtual void LoadComponent(kq::TComponent* Component);
  // The first element of the document with that tag name; none without a
  // document element.
  XmlNode FindComponentNode(std::string_view Name) const;
  // An entry of ExcludeList equals Name, both trimmed, case-blind.
  bool IsExcluded(std::string_view Name) const;

  kq::TStringList* ExcludeList() const { return excludeList_.get(); }
  const XmlDocument& Document() const { return document_; }

  TLoadComponentEvent AfterLoadComponent;
  TLoadComponentEvent BeforeLoadComponent;

private:
  void ApplyElement(kq::TComponent* Component, const XmlNode& Element);

  kq::TOwned<kq::TStringList> excludeList_;
  XmlDocument document_;
  // One budget of added lines for each walk from the top.
  long long walkLineBudget_ = TComponentRead::kMaxLineGrowth;
  int walkDepth_ = 0;
};

// ---- controllers ------------------------------------------------------------

// Opens one package document at a time and owns the reader for it.
class TLanguageController : public kq::TComponent {
  KQ_CLASS(TLanguageController, kq::TComponent)
public:
  explicit TLanguageController(kq::TComponent* AOwner);
  ~TLanguageController() override;

  const AnsiString& FileName() const { return fileName_; }
  // A different name is stored and makes the controller inactive.
  void SetFileName(const AnsiString& Name);

  // A document with a document element is open.
  bool GetActive() const;
  // True: BeforeOpen, load FileName (LanguageControllerError "Cannot Find
  // File %s!" for an empty name, the parser's reason for a file that does
  // not load), a new reader, AfterOpen. False: BeforeClose, drop the
  // document and the reader, AfterClose. While the owner's description is
  // read the value is only remembered, for Loaded.
  void SetActive(bool Value);
  // LanguageControllerError "No active LanguageController!" unless active.
  void CheckActive() const;
  TLangReader* GetReader() const;
  // The open document (none while inactive or after a failed load).
  const std::optional<XmlDocument>& Document() const { return document_; }

  // A copy of the given list (an empty list for none); later changes reach
  // an open reader at once.
  kq::TStrings* ExcludeControls() const { return excludeControls_.get(); }
  void SetExcludeControls(kq::TStrings* Value);

  void Loaded() override;

  TLoadComponentEvent BeforeLoadComponent;
  TLoadComponentEvent AfterLoadComponent;
  kq::TNotifyEvent BeforeClose;
  kq::TNotifyEvent BeforeOpen;
  kq::TNotifyEvent AfterOpen;
  kq::TNotifyEvent AfterClose;

private:
  void ExcludeControlsChanged(kq::TObject* Sender);
  void DropDocument();

  AnsiString fileName_;
  std::optional<XmlDocument> document_;
  kq::TOwned<kq::TStringList> excludeControls_;
  std::shared_ptr<TLangReader> reader_;
  bool streamedActive_ = false;
};

// The controller every form owns (LangController): the package by name,
// in the language folder of the client or the server side.
class TKqLangController : public TLanguageController {
  KQ_CLASS(TKqLangController, TLanguageController)
public:
  explicit TKqLangController(kq::TComponent* AOwner);
  ~TKqLangController() override;

  const AnsiString& LangPackageName() const { return langPackageName_; }
  // A different name (compared exactly) is stored and names the file
  // GetLangDir(DesignType = dtServer) + Name + ".Lng".
  void SetLangPackageName(const AnsiString& Name);
  TDesignType DesignType() const { return designType_; }
  void SetDesignType(TDesignType Value) { designType_ = Value; }

private:
  AnsiString langPackageName_;
  TDesignType designType_ = dtClient;
};

// The unit's initialisation and finalisation, called from the library's
// init and fini: the current generation registers the 26 database field
// classes with the class registry while the library is loaded, so form
// descriptions can hold persistent fields; the older one registers none.
void InitLanguageController();
void FiniLanguageController();

} // namespace kqr
