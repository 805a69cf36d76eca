#pragma once
// XmlDom: a small document object model over libxml2, shaped after the
// platform's DOMDocument as the system uses it: documents, elements,
// attributes, child lists, XPath selection, load from a string or a file,
// save to a string or a file.
//
// Safety: parsing never touches the network, never loads an external DTD
// or an external entity, never validates and never substitutes entities
// into the tree (an internal entity reference stays a node whose text is
// the entity's text, so "&stdd;" declared as "&amp;stdd;" keeps "&stdd;").
// Blank-only text between elements is dropped, as the platform's parser
// drops it by default.
//
// Texts cross as 8-bit strings in the process ANSI code page. A string
// handed to LoadXml is read in that code page whatever its declaration
// says; a file is decoded by its byte-order mark, else its declaration
// (GB2312 and GBK both read with the full code page 936 table, Big5 with
// 950), else as UTF-8.
//
// Ownership: documents and nodes are references, like the platform's
// interfaces; a node keeps its document alive. Copies share.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"

namespace kqr {

using kq::AnsiString;

// Raised when a node is used as an element (attributes) but is not one.
class EIntfCastError : public kq::Exception {
public:
  EIntfCastError() : kq::Exception("Interface not supported") {}
  const char* ClassName() const noexcept override { return "EIntfCastError"; }
  std::unique_ptr<kq::Exception> Clone() const override { return std::make_unique<EIntfCastError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
};

// Node types, numbered as the DOM numbers them.
enum class XmlNodeType {
  None = 0,
  Element = 1,
  Attribute = 2,
  Text = 3,
  CData = 4,
  EntityReference = 5,
  Entity = 6,
  ProcessingInstruction = 7,
  Comment = 8,
  Document = 9,
  DocumentType = 10,
  DocumentFragment = 11,
  Notation = 12,
};

struct XmlParseError {
  int ErrorCode = 0;  // 0: the last load succeeded
  AnsiString Reason;  // the parser's message (ANSI code page)
  int Line = 0;
  int LinePos = 0;
};

class XmlDocument;

namespace xmldetail {
struct DocState;
}

class XmlNode {
public:
  XmlNode() = default;  // no node
  explicit operator bool() const { return node_ != nullptr; }
  bool IsNull() const { return node_ == nullptr; }
  // The same node of the same document.
  bool operator==(const XmlNode& other) const { return node_ == other.node_; }

  XmlNodeType NodeType() const;
  // The tag or attribute name; "#text", "#document" and so on otherwise.
  AnsiString NodeName() const;
  // Elements and the document: the text of every descendant, entity
  // references expanded; attributes: the value; other nodes: their text.
  AnsiString Text() const;
  // Elements: replaces the children with one text node; attributes: the
  // value; text nodes: their text.
  void SetText(std::string_view text);
  // The node serialised (no line breaks added); an attribute as
  // name="value".
  AnsiString Xml() const;

  XmlNode ParentNode() const;
  XmlNode FirstChild() const;
  XmlNode NextSibling() const;
  std::vector<XmlNode> ChildNodes() const;
  XmlDocument OwnerDocument() const;

  // XPath relative to this node. Raises kq::EOleError for an expression
  // that does not compile.
  XmlNode SelectSingleNode(std::string_view xpath) const;
  std::vector<XmlNode> SelectNodes(std::string_view xpath) const;

  // Appends child (made by the same document, not an ancestor of this
  // node) as the last child, moving it when it already has a parent.
  XmlNode AppendChild(const XmlNode& child);

  // Elements only (others raise EIntfCastError). A missing attribute
  // reads as "".
  bool HasAttribute(std::string_view name) const;
  AnsiString GetAttribute(std::string_view name) const;
  void SetAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(std::string_view name);
  // The attribute nodes in document order; empty for other nodes.
  std::vector<XmlNode> Attributes() const;

private:
  friend class XmlDocument;
  friend struct xmldetail::DocState;
  XmlNode(std::shared_ptr<xmldetail::DocState> doc, void* node) : doc_(std::move(doc)), node_(node) {}
  void* Element() const;

  std::shared_ptr<xmldetail::DocState> doc_;
  void* node_ = nullptr;  // xmlNodePtr (or xmlAttrPtr for attributes)
};

class XmlDocument {
public:
  // A new, empty document.
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = default;
  XmlDocument& operator=(const XmlDocument&) = default;
  XmlDocument(XmlDocument&&) noexcept = default;
  XmlDocument& operator=(XmlDocument&&) noexcept = default;
  // The same document.
  bool operator==(const XmlDocument& other) const { return state_ == other.state_; }

  // Replaces the content with the parsed text. False (and ParseError set,
  // and no document element) when it does not parse; never raises.
  bool LoadXml(std::string_view text);
  // As LoadXml for the file's content (see the header comment for how it
  // is decoded); a file that cannot be read is a parse error too.
  bool Load(std::string_view fileName);
  const XmlParseError& ParseError() const;

  // None when the document is empty.
  XmlNode DocumentElement() const;
  // The document as a node (for XPath from the top and child lists).
  XmlNode AsNode() const;
  // A new element of this document, not yet in the tree. Raises
  // kq::EOleError for a name that is not an XML name.
  XmlNode CreateElement(std::string_view name);
  // Makes the element the document element; raises when there is one.
  XmlNode AppendChild(const XmlNode& child);
  XmlNode SelectSingleNode(std::string_view xpath) const;
  std::vector<XmlNode> SelectNodes(std::string_view xpath) const;

  // The encoding the last loaded text or file declared ("" when none).
  const AnsiString& DeclaredEncoding() const;
  // The whole document as a string in the ANSI code page: the declaration
  // without an encoding (when the source had one), then each top-level
  // node, each followed by CR LF.
  AnsiString Xml() const;
  // Writes the document with a declaration naming the encoding (empty:
  // the declared one, else UTF-8). Characters the encoding lacks are
  // written as character references in texts and values. False when the
  // encoding is not known or the file cannot be written.
  bool Save(std::string_view fileName, std::string_view encoding = {}) const;

private:
  friend class XmlNode;
  explicit XmlDocument(std::shared_ptr<xmldetail::DocState> state) : state_(std::move(state)) {}
  std::shared_ptr<xmldetail::DocState> state_;
};

} // namespace kqr
