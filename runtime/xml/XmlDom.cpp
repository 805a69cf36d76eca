/*
 * Wraps libxml2 trees in reference-counted document and node handles whose strings are in the
 * process ANSI code page. Input is first turned into UTF-8 where a code page is known, then
 * parsed, checked for oversized entity expansion, and installed as the current tree of the shared
 * DocState. A node handle is a raw libxml2 pointer plus a share of that state, so edits unlink
 * nodes and park them in the state instead of freeing them under a live handle. Output serialises
 * each top-level node and converts back to ANSI, or to the requested encoding when saving.
 */
#include "runtime/xml/XmlDom.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/FileSystem.h"

namespace kqr {
namespace {
const xmlChar* xs(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
} // namespace

namespace xmldetail {

// One document object: its current tree, the trees it held before (nodes
// of an old tree stay valid while the document lives) and the nodes that
// are not in any tree (made and not yet appended, or unlinked), which are
// freed with it.
struct DocState {
  xmlDocPtr doc = nullptr;
  // Grows by one tree for each reload made while another handle shares the state; the trees are
  // freed with the state, not when the last node of an old tree is dropped.
  std::vector<xmlDocPtr> retired;
  // Appending a node does not take its entry out of this list. Whether an entry is still loose is
  // read from its parent pointer when the list is freed.
  std::vector<xmlNodePtr> detached;
  XmlParseError error;
  AnsiString declaredEncoding;
  bool hasDeclaration = false;

  DocState() : doc(xmlNewDoc(xs("1.0"))) {}
  ~DocState() {
    // Loose nodes go before the trees: xmlFreeNode looks through the node's doc pointer at the
    // document's string dictionary, which must still exist at that moment.
    freeDetached(nullptr);
    for (xmlDocPtr d : retired) xmlFreeDoc(d);
    if (doc) xmlFreeDoc(doc);
  }
  DocState(const DocState&) = delete;
  DocState& operator=(const DocState&) = delete;

  // Frees the detached nodes that are roots of their own little trees
  // (all of them, or those of one tree); the roots are found first, while
  // every node is still alive.
  void freeDetached(xmlDocPtr of) {
    std::vector<xmlNodePtr> roots, kept;
    for (xmlNodePtr n : detached) {
      // With a tree given, entries of other trees stay listed, since handles may still be using
      // them.
      if (of && n->doc != of) {
        kept.push_back(n);
        continue;
      }
      // A node with a parent is freed along with that parent, either by its tree or by the loose
      // root above it, so freeing it here as well would be a double free.
      if (!n->parent) roots.push_back(n);
    }
    for (xmlNodePtr n : roots) xmlFreeNode(n);
    detached = std::move(kept);
  }

  // Puts a new tree in place of the current one.
  void replace(xmlDocPtr fresh, bool referenced) {
    if (doc) {
      // When referenced is false the caller holds the sole share of the state, so no node handle
      // can point into the old tree and it can go at once.
      if (referenced) {
        retired.push_back(doc);
      } else {
        freeDetached(doc);
        xmlFreeDoc(doc);
      }
    }
    // A failed load passes null and gets an empty tree, so doc can be used afterwards and
    // DocumentElement finds nothing.
    doc = fresh ? fresh : xmlNewDoc(xs("1.0"));
  }

  // Turns a null libxml2 pointer into an empty XmlNode, which lets callers pass on a parent,
  // sibling or root without testing it. It lives here because DocState is the friend that may use
  // XmlNode's private constructor.
  static XmlNode Make(const std::shared_ptr<DocState>& state, xmlNodePtr node) {
    return node ? XmlNode(state, node) : XmlNode();
  }
};

} // namespace xmldetail

using xmldetail::DocState;

namespace {

// Runs xmlInitParser once per process, even when several threads arrive together; later calls cost
// just the flag test.
void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

std::string toUtf8(std::string_view ansi) { return kq::BytesToUtf8(kq::GetACP(), ansi); }

// Null gives an empty string, so results of libxml2 calls that may return null can be passed
// straight in.
AnsiString fromUtf8(const xmlChar* utf8) {
  if (!utf8) return {};
  return kq::Utf8ToBytes(kq::GetACP(), reinterpret_cast<const char*>(utf8));
}

AnsiString fromUtf8(std::string_view utf8) { return kq::Utf8ToBytes(kq::GetACP(), utf8); }

// An owned libxml2 string.
struct XmlString {
  xmlChar* p = nullptr;
  explicit XmlString(xmlChar* s) : p(s) {}
  ~XmlString() { xmlFree(p); }
  XmlString(const XmlString&) = delete;
  XmlString& operator=(const XmlString&) = delete;
};

xmlNodePtr asNode(void* p) { return static_cast<xmlNodePtr>(p); }

bool isAttribute(xmlNodePtr n) { return n && n->type == XML_ATTRIBUTE_NODE; }

[[noreturn]] void typeError() {
  throw kq::EOleError("This operation cannot be performed with a node of this type");
}

// The name as written, prefix included: prefix "x" and local name "a" give "x:a". The type is
// tested before ns is read because other node structures do not have that field in the same place;
// xmlAttr does, which is why attributes may come in cast to xmlNodePtr.
std::string qualifiedName(xmlNodePtr n) {
  std::string name = n->name ? reinterpret_cast<const char*>(n->name) : "";
  if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->prefix)
    name = std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + name;
  return name;
}

// xmlValidateName returns 0 for a valid name, and the second argument 0 allows no surrounding
// blanks. Colons are allowed, so a prefixed name passes.
void checkName(const std::string& utf8) {
  if (utf8.empty() || xmlValidateName(xs(utf8.c_str()), 0) != 0)
    throw kq::EOleError("This name may not contain the '" + fromUtf8(utf8) + "' character sequence");
}

// Matches the written name, not the namespace address: "x:a" is found by its prefix, and plain "a"
// does not find it. An attribute stored with the colon inside its own name and no namespace
// matches too.
xmlAttrPtr findAttribute(xmlNodePtr element, const std::string& utf8Name) {
  for (xmlAttrPtr a = element->properties; a; a = a->next)
    if (qualifiedName(reinterpret_cast<xmlNodePtr>(a)) == utf8Name) return a;
  return nullptr;
}

std::string dump(xmlDocPtr doc, xmlNodePtr node) {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return {};
  xmlNodeDump(buffer, doc, node, 0, 0);
  std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                  static_cast<size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return out;
}

// ---- reading -------------------------------------------------------------

// The code page an encoding label stands for: 0 for UTF-8, nullopt when
// we have no table of our own for it.
std::optional<unsigned> codePageOf(std::string_view label) {
  const std::string n = kq::LowerCase(kq::Trim(label));
  if (n.empty() || n == "utf-8" || n == "utf8") return 0u;
  for (const char* gb : {"gb2312", "gbk", "cp936", "ms936", "windows-936", "x-gbk", "euc-cn",
                         "csgb2312", "x-euc-cn"})
    if (n == gb) return kq::CP_GBK;
  for (const char* big5 : {"big5", "big-5", "cp950", "ms950", "windows-950", "x-big5", "csbig5"})
    if (n == big5) return kq::CP_BIG5;
  for (const char* latin : {"windows-1252", "cp1252", "iso-8859-1", "latin1", "iso_8859-1",
                            "us-ascii", "ascii"})
    if (n == latin) return kq::CP_LATIN1;
  return std::nullopt;
}

// The blank after "<?xml" is required, so a processing instruction such as "<?xml-stylesheet" is
// not taken for a declaration.
bool startsWithDeclaration(std::string_view text) {
  return text.size() > 5 && text.substr(0, 5) == "<?xml" &&
         (text[5] == ' ' || text[5] == '\t' || text[5] == '\r' || text[5] == '\n');
}

// The encoding a declaration at the very start names ("" when none).
std::string declaredEncodingOf(std::string_view text) {
  if (!startsWithDeclaration(text)) return {};
  const size_t end = text.find("?>");
  // Without a closing "?>" the search stops after 256 bytes instead of running through the whole
  // text.
  const std::string decl(text.substr(0, end == std::string_view::npos ? 256 : end));
  size_t at = decl.find("encoding");
  if (at == std::string::npos) return {};
  at = decl.find_first_not_of(" \t\r\n", at + 8);
  if (at == std::string::npos || decl[at] != '=') return {};
  at = decl.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string::npos || (decl[at] != '"' && decl[at] != '\'')) return {};
  const size_t close = decl.find(decl[at], at + 1);
  if (close == std::string::npos) return {};
  return decl.substr(at + 1, close - at - 1);
}

std::string utf16ToUtf8(std::string_view bytes, bool littleEndian) {
  std::u16string wide;
  wide.reserve(bytes.size() / 2);
  // Joins two bytes into one unit: 3C 00 in little-endian order gives 0x003C, "<". A single byte
  // left over at the end is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    wide.push_back(static_cast<char16_t>(littleEndian ? (b << 8) | a : (a << 8) | b));
  }
  return kq::WideToUtf8(wide);
}

struct Input {
  std::string text;   // UTF-8, unless raw
  bool raw = false;   // bytes for libxml2's own decoder (a label we have no table for)
  std::string label;  // the declared encoding
};

// Byte-order marks are tried first, then the UTF-16 pattern of "<?" without a mark, and last the
// declared label. In the marked and UTF-16 cases the label is just recorded, since the bytes have
// already shown how to decode them.
Input decodeFile(const std::string& bytes) {
  Input in;
  std::string_view b(bytes);
  if (b.starts_with("\xEF\xBB\xBF")) {
    // The mark is cut off so that the declaration stands at the very start, where
    // startsWithDeclaration looks for it.
    in.text = std::string(b.substr(3));
  } else if (b.starts_with("\xFF\xFE")) {
    in.text = utf16ToUtf8(b.substr(2), true);
  } else if (b.starts_with("\xFE\xFF")) {
    // The explicit length 4 in the two tests below is needed because the patterns contain zero
    // bytes, at which a plain literal would end.
    in.text = utf16ToUtf8(b.substr(2), false);
  } else if (b.starts_with(std::string_view("<\0?\0", 4))) {
    in.text = utf16ToUtf8(b, true);
  } else if (b.starts_with(std::string_view("\0<\0?", 4))) {
    in.text = utf16ToUtf8(b, false);
  } else {
    // The label must be known before decoding here, unlike in the branches above, which read it
    // from the converted text.
    in.label = declaredEncodingOf(b);
    const std::optional<unsigned> cp = codePageOf(in.label);
    if (!cp) {
      in.text = bytes;
      in.raw = true;
    } else if (*cp == 0) {
      in.text = bytes;
    } else {
      in.text = kq::BytesToUtf8(*cp, b);
    }
    return in;
  }
  in.label = declaredEncodingOf(in.text);
  return in;
}

// The first error of one parse; libxml2 would otherwise print it.
thread_local XmlParseError* currentErrors = nullptr;

// Keeps the first error and drops the later ones, which are often consequences of it. A nonzero
// ErrorCode doubles as the mark that one is held, so an error with code 0 is stored as -1.
void recordError(void*, xmlErrorPtr error) {
  if (!currentErrors || !error || currentErrors->ErrorCode != 0) return;
  if (error->level == XML_ERR_WARNING) return;
  currentErrors->ErrorCode = error->code ? error->code : -1;
  std::string message = error->message ? error->message : "the text is not well-formed";
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  currentErrors->Reason = fromUtf8(message);
  currentErrors->Line = error->line;
  // For parser errors libxml2 puts the column in int2.
  currentErrors->LinePos = error->int2;
}

// Never NOENT, DTDLOAD, DTDATTR, DTDVALID or XINCLUDE: those would load
// or substitute what the text only refers to.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Text that entity references add, over the text as written: reading a
// node's text expands every reference, so a few nested entities could turn
// a small document into gigabytes.
constexpr std::size_t kMaxEntityTextBytes = 1024 * 1024;

class ExpansionMeter {
public:
  // Computes how much text a full read would produce without building it. Each entity is measured
  // once and remembered: if a holds 10 characters, b ten references to a and c ten references to
  // b, the sizes are 10, 100 and 1000, though each body is walked a single time.
  explicit ExpansionMeter(std::size_t limit) : limit_(limit) {}

  // The text of the nodes and their descendants with references expanded,
  // stopping once it is past the limit.
  std::size_t Measure(xmlNodePtr first) {
    std::size_t total = 0;
    for (xmlNodePtr n = first; n && total <= limit_; n = n->next) total = Add(total, Node(n));
    return total;
  }

private:
  // Adds without overflow by capping at limit_ + 1, the value that means too much. With a limit of
  // 10, 8 and 100 become 8 + 11 = 19, capped to 11.
  std::size_t Add(std::size_t a, std::size_t b) const { return std::min(a + std::min(b, limit_ + 1), limit_ + 1); }

  std::size_t Node(xmlNodePtr n) {
    switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      return n->content ? std::strlen(reinterpret_cast<const char*>(n->content)) : 0;
    case XML_ENTITY_REF_NODE: {
      xmlEntityPtr entity = xmlGetDocEntity(n->doc, n->name);
      if (!entity) return 0;
      auto [it, fresh] = entities_.try_emplace(entity, limit_ + 1);
      // A reference met again while its entity is measured counts as too
      // much: the parser refuses such loops, so this is only a guard.
      if (fresh) it->second = Measure(entity->children);
      return it->second;
    }
    case XML_ELEMENT_NODE: {
      std::size_t total = 0;
      // Attribute values can hold entity references as well, so they count towards the total.
      for (xmlAttrPtr a = n->properties; a && total <= limit_; a = a->next) total = Add(total, Measure(a->children));
      return Add(total, Measure(n->children));
    }
    default:
      // Covers nodes such as the DTD and its entity declarations through their children; a comment
      // has none and counts 0.
      return n->children ? Measure(n->children) : 0;
    }
  }

  std::size_t limit_;
  std::map<xmlEntityPtr, std::size_t> entities_;
};

// True when reading every text of the document stays within the bound.
bool expansionBounded(xmlDocPtr doc, std::size_t writtenBytes) {
  // Without a DTD no entity can be declared, so the walk over the tree is skipped.
  if (!doc->intSubset && !doc->extSubset) return true;
  // The allowance is added to the size of the input: a document of 2,000 bytes may expand to
  // 1,050,576 bytes of text.
  const std::size_t limit = writtenBytes + kMaxEntityTextBytes;
  return ExpansionMeter(limit).Measure(doc->children) <= limit;
}

// Returns a tree the caller owns, or null with errors filled in. A tree comes back only if it is
// well-formed, has a root element and stays within the expansion bound.
xmlDocPtr parse(const Input& in, XmlParseError& errors) {
  initLibrary();
  errors = XmlParseError{};
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    errors.ErrorCode = -1;
    errors.Reason = "out of memory";
    return nullptr;
  }
  ctxt->sax->serror = recordError;
  // recordError reaches the caller's error record through this thread-local pointer, so parses on
  // different threads do not mix. It is cleared right after the read because errors lives with the
  // caller.
  currentErrors = &errors;
  // Converted text is UTF-8 although its declaration may still say GB2312. IGNORE_ENC keeps the
  // parser from decoding it a second time by that label; raw input needs the label and goes
  // without the option.
  const int options = in.raw ? kParseOptions : kParseOptions | XML_PARSE_IGNORE_ENC;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, in.text.data(), static_cast<int>(in.text.size()), nullptr,
                                    in.raw ? nullptr : "UTF-8", options);
  currentErrors = nullptr;
  // Read before the context that holds the flag is freed.
  const bool wellFormed = ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  if (doc && (!wellFormed || !xmlDocGetRootElement(doc))) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  if (doc && !expansionBounded(doc, in.text.size())) {
    xmlFreeDoc(doc);
    doc = nullptr;
    errors.ErrorCode = XML_ERR_ENTITY_LOOP;
    errors.Reason = "the entity references expand to more text than a document may hold";
  }
  // Guarantees a nonzero code for every failure, since 0 tells callers that the load succeeded.
  if (!doc && errors.ErrorCode == 0) {
    errors.ErrorCode = -1;
    errors.Reason = in.text.empty() ? "the text is empty" : "the text is not well-formed";
  }
  return doc;
}

// ---- writing -------------------------------------------------------------

// UTF-8 in the code page; a character the code page lacks as a character
// reference.
std::string encodeWithReferences(const std::string& utf8, unsigned codePage) {
  const std::u16string wide = kq::Utf8ToWide(utf8);
  std::string out;
  out.reserve(wide.size() * 2);
  std::u16string run;
  // Characters the code page has are gathered in run and converted together. The run must be
  // written out before each reference, or the output would lose its order.
  const auto flush = [&] {
    if (!run.empty()) out += kq::WideToMultiByte(codePage, run);
    run.clear();
  };
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t u = wide[i];
    // ASCII is passed over before the test below, which takes a result of "?" to mean that the
    // character is missing; a real question mark would otherwise become a reference.
    if (u < 0x80) {
      run.push_back(u);
      continue;
    }
    size_t units = 1;
    char32_t cp = u;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair, as one reference must name the whole character: D83D DE00 gives
      // 0x10000 + 0xF400 + 0x200 = 0x1F600, written as &#128512;.
      cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      units = 2;
    }
    const std::u16string one = wide.substr(i, units);
    if (kq::WideToMultiByte(codePage, one) == "?") {
      flush();
      out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
    } else {
      run += one;
    }
    // Steps over the second half of a pair; the loop itself adds the other one.
    i += units - 1;
  }
  flush();
  return out;
}

// Runs an XPath expression from context and wraps the nodes it finds. An expression that yields a
// number, string or boolean, such as count(*), gives an empty list and no error; one that cannot
// be evaluated raises EOleError.
std::vector<XmlNode> evaluate(const std::shared_ptr<DocState>& state, xmlNodePtr context,
                              std::string_view xpath, bool firstOnly) {
  initLibrary();
  const std::string expression = toUtf8(xpath);
  // The node's own tree: a node of an earlier content keeps working there.
  xmlXPathContextPtr ctx = xmlXPathNewContext(context->doc);
  if (!ctx) throw kq::EOleError("out of memory");
  ctx->node = context;
  // An empty handler keeps libxml2 from printing the error; the null result below reports it
  // instead.
  ctx->error = [](void*, xmlErrorPtr) {};
  xmlXPathObjectPtr result = xmlXPathEvalExpression(xs(expression.c_str()), ctx);
  xmlXPathFreeContext(ctx);
  if (!result) throw kq::EOleError("The XPath expression " + AnsiString(xpath) + " is not valid");
  std::vector<XmlNode> nodes;
  if (result->type == XPATH_NODESET && result->nodesetval) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlNodePtr n = result->nodesetval->nodeTab[i];
      // Namespace entries are copies that belong to the result and are freed with it, and they are
      // not real xmlNode structures, so no handle may point at one.
      if (!n || n->type == XML_NAMESPACE_DECL) continue;
      nodes.push_back(DocState::Make(state, n));
      if (firstOnly) break;
    }
  }
  xmlXPathFreeObject(result);
  return nodes;
}

XmlNodeType typeOf(xmlNodePtr n) {
  switch (n->type) {
  case XML_ELEMENT_NODE: return XmlNodeType::Element;
  case XML_ATTRIBUTE_NODE: return XmlNodeType::Attribute;
  case XML_TEXT_NODE: return XmlNodeType::Text;
  case XML_CDATA_SECTION_NODE: return XmlNodeType::CData;
  case XML_ENTITY_REF_NODE: return XmlNodeType::EntityReference;
  case XML_ENTITY_NODE:
  case XML_ENTITY_DECL: return XmlNodeType::Entity;
  case XML_PI_NODE: return XmlNodeType::ProcessingInstruction;
  case XML_COMMENT_NODE: return XmlNodeType::Comment;
  case XML_DOCUMENT_NODE:
  case XML_HTML_DOCUMENT_NODE: return XmlNodeType::Document;
  case XML_DOCUMENT_TYPE_NODE:
  case XML_DTD_NODE: return XmlNodeType::DocumentType;
  case XML_DOCUMENT_FRAG_NODE: return XmlNodeType::DocumentFragment;
  case XML_NOTATION_NODE: return XmlNodeType::Notation;
  default: return XmlNodeType::None;
  }
}

// Children the DOM shows: an entity reference's children are the entity
// itself in libxml2, and an attribute's text children stay inside it.
bool hasVisibleChildren(xmlNodePtr n) {
  return n->type != XML_ENTITY_REF_NODE && n->type != XML_ATTRIBUTE_NODE;
}

} // namespace

// ---- XmlNode -------------------------------------------------------------

XmlNodeType XmlNode::NodeType() const { return node_ ? typeOf(asNode(node_)) : XmlNodeType::None; }

AnsiString XmlNode::NodeName() const {
  if (!node_) return {};
  xmlNodePtr n = asNode(node_);
  switch (n->type) {
  case XML_TEXT_NODE: return "#text";
  case XML_CDATA_SECTION_NODE: return "#cdata-section";
  case XML_COMMENT_NODE: return "#comment";
  case XML_DOCUMENT_NODE:
  case XML_HTML_DOCUMENT_NODE: return "#document";
  case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
  default: return fromUtf8(qualifiedName(n));
  }
}

AnsiString XmlNode::Text() const {
  if (!node_) return {};
  // xmlNodeGetContent returns a new string that the caller must free, which XmlString does even if
  // the conversion throws.
  XmlString content(xmlNodeGetContent(asNode(node_)));
  return fromUtf8(content.p);
}

void XmlNode::SetText(std::string_view text) {
  if (!node_) return;
  xmlNodePtr n = asNode(node_);
  const std::string utf8 = toUtf8(text);
  switch (n->type) {
  case XML_ELEMENT_NODE: {
    // Children are unlinked, not freed: nodes handed out stay valid.
    while (xmlNodePtr child = n->children) {
      xmlUnlinkNode(child);
      doc_->detached.push_back(child);
    }
    // The text is stored literally, so "<" and "&" remain characters and are escaped when the node
    // is written. Empty text leaves the element with no child at all.
    if (!utf8.empty()) xmlAddChild(n, xmlNewDocTextLen(n->doc, xs(utf8.data()), static_cast<int>(utf8.size())));
    break;
  }
  case XML_ATTRIBUTE_NODE:
    // Goes through the owning element, where libxml2 finds the existing attribute by name and
    // namespace and replaces its value, so this handle still refers to the same attribute.
    xmlSetNsProp(n->parent, n->ns, n->name, xs(utf8.c_str()));
    break;
  case XML_TEXT_NODE:
  case XML_CDATA_SECTION_NODE:
  case XML_COMMENT_NODE:
    xmlNodeSetContentLen(n, xs(utf8.data()), static_cast<int>(utf8.size()));
    break;
  default:
    typeError();
  }
}

AnsiString XmlNode::Xml() const {
  if (!node_) return {};
  xmlNodePtr n = asNode(node_);
  if (n->type == XML_DOCUMENT_NODE) return XmlDocument(doc_).Xml();
  std::string text = dump(n->doc, n);
  // libxml2 writes an attribute with the blank that separates it from the tag name; it is removed
  // to leave name="value".
  if (isAttribute(n) && !text.empty() && text[0] == ' ') text.erase(0, 1);
  return fromUtf8(text);
}

XmlNode XmlNode::ParentNode() const {
  if (!node_ || isAttribute(asNode(node_))) return {};
  return DocState::Make(doc_, asNode(node_)->parent);
}

XmlNode XmlNode::FirstChild() const {
  if (!node_ || !hasVisibleChildren(asNode(node_))) return {};
  return DocState::Make(doc_, asNode(node_)->children);
}

XmlNode XmlNode::NextSibling() const {
  // In libxml2 an attribute's next pointer leads to the element's next attribute, which must not
  // show up as a sibling.
  if (!node_ || isAttribute(asNode(node_))) return {};
  return DocState::Make(doc_, asNode(node_)->next);
}

std::vector<XmlNode> XmlNode::ChildNodes() const {
  std::vector<XmlNode> out;
  if (!node_ || !hasVisibleChildren(asNode(node_))) return out;
  for (xmlNodePtr c = asNode(node_)->children; c; c = c->next) out.push_back(DocState::Make(doc_, c));
  return out;
}

XmlDocument XmlNode::OwnerDocument() const { return doc_ ? XmlDocument(doc_) : XmlDocument(); }

XmlNode XmlNode::SelectSingleNode(std::string_view xpath) const {
  if (!node_) return {};
  std::vector<XmlNode> found = evaluate(doc_, asNode(node_), xpath, true);
  return found.empty() ? XmlNode() : found.front();
}

std::vector<XmlNode> XmlNode::SelectNodes(std::string_view xpath) const {
  if (!node_) return {};
  return evaluate(doc_, asNode(node_), xpath, false);
}

// Moves child to the end of this element's children. A document node hands the call to
// XmlDocument::AppendChild, which has stricter rules. All checks come before the unlink, so a
// refused call leaves both places unchanged.
XmlNode XmlNode::AppendChild(const XmlNode& child) {
  if (!node_ || !child.node_) throw kq::EOleError("No node to append");
  xmlNodePtr parent = asNode(node_);
  xmlNodePtr c = asNode(child.node_);
  if (parent->type == XML_DOCUMENT_NODE) return XmlDocument(doc_).AppendChild(child);
  if (parent->type != XML_ELEMENT_NODE) typeError();
  // Sharing the state is not enough: after a reload, nodes of the old tree still share it but
  // carry another doc pointer, and linking them in would mix two trees with different lifetimes.
  if (child.doc_ != doc_ || c->doc != parent->doc)
    throw kq::EOleError("The node belongs to another document");
  if (isAttribute(c) || c->type == XML_DOCUMENT_NODE || c->type == XML_DTD_NODE) typeError();
  // The walk starts at parent itself, so appending a node to itself is refused along with
  // appending an ancestor, either of which would close the tree into a loop.
  for (xmlNodePtr up = parent; up; up = up->parent)
    if (up == c) throw kq::EOleError("A node cannot be appended below itself");
  xmlUnlinkNode(c);
  // Linked by hand: xmlAddChild would merge neighbouring text nodes and
  // free the one we hold.
  c->parent = parent;
  c->next = nullptr;
  c->prev = parent->last;
  if (parent->last)
    parent->last->next = c;
  else
    parent->children = c;
  parent->last = c;
  return child;
}

void* XmlNode::Element() const {
  // A null node raises the same exception as a node of the wrong type, so the attribute methods
  // that call this need no null test of their own.
  if (!node_ || asNode(node_)->type != XML_ELEMENT_NODE) throw EIntfCastError();
  return node_;
}

bool XmlNode::HasAttribute(std::string_view name) const {
  return findAttribute(asNode(Element()), toUtf8(name)) != nullptr;
}

AnsiString XmlNode::GetAttribute(std::string_view name) const {
  xmlAttrPtr a = findAttribute(asNode(Element()), toUtf8(name));
  if (!a) return {};
  XmlString value(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
  return fromUtf8(value.p);
}

void XmlNode::SetAttribute(std::string_view name, std::string_view value) {
  xmlNodePtr e = asNode(Element());
  const std::string n = toUtf8(name);
  checkName(n);
  // For a name with a colon, libxml2 uses the prefix's namespace if it is declared in scope and
  // otherwise keeps the whole name; findAttribute finds either form.
  xmlSetProp(e, xs(n.c_str()), xs(toUtf8(value).c_str()));
}

void XmlNode::RemoveAttribute(std::string_view name) {
  xmlAttrPtr a = findAttribute(asNode(Element()), toUtf8(name));
  if (!a) return;
  xmlNodePtr n = reinterpret_cast<xmlNodePtr>(a);
  xmlUnlinkNode(n);
  // Parked rather than freed, since a handle from Attributes or an XPath result may still point at
  // the attribute.
  doc_->detached.push_back(n);
}

std::vector<XmlNode> XmlNode::Attributes() const {
  std::vector<XmlNode> out;
  if (!node_ || asNode(node_)->type != XML_ELEMENT_NODE) return out;
  for (xmlAttrPtr a = asNode(node_)->properties; a; a = a->next)
    out.push_back(DocState::Make(doc_, reinterpret_cast<xmlNodePtr>(a)));
  return out;
}

// ---- XmlDocument ---------------------------------------------------------

XmlDocument::XmlDocument() {
  // Has to come first, because the DocState constructor already calls into libxml2.
  initLibrary();
  state_ = std::make_shared<DocState>();
}

XmlDocument::~XmlDocument() = default;

// The whole text is converted from the ANSI code page before its declaration is read, so the label
// is kept for DeclaredEncoding and Save but does not affect decoding. A failed parse also discards
// the previous content.
bool XmlDocument::LoadXml(std::string_view text) {
  Input in;
  in.text = toUtf8(text);
  in.label = declaredEncodingOf(in.text);
  XmlParseError errors;
  xmlDocPtr doc = parse(in, errors);
  // Any node handle or copied document raises the count above 1 and makes replace keep the old
  // tree. Copies share the state and see the new content, while old nodes go on working in the old
  // tree.
  state_->replace(doc, state_.use_count() > 1);
  state_->error = errors;
  state_->declaredEncoding = fromUtf8(in.label);
  state_->hasDeclaration = doc && startsWithDeclaration(in.text);
  return doc != nullptr;
}

bool XmlDocument::Load(std::string_view fileName) {
  std::string bytes;
  if (!kq::ReadFileBytes(fileName, bytes)) {
    // An unreadable file leaves the same state as a failed parse: an empty tree, a nonzero code,
    // no encoding and no declaration.
    state_->replace(nullptr, state_.use_count() > 1);
    state_->error = XmlParseError{};
    state_->error.ErrorCode = -1;
    state_->error.Reason = "The file " + AnsiString(fileName) + " cannot be read";
    state_->declaredEncoding.clear();
    state_->hasDeclaration = false;
    return false;
  }
  const Input in = decodeFile(bytes);
  XmlParseError errors;
  xmlDocPtr doc = parse(in, errors);
  state_->replace(doc, state_.use_count() > 1);
  state_->error = errors;
  state_->declaredEncoding = in.label;
  state_->hasDeclaration = doc && startsWithDeclaration(in.raw ? bytes : in.text);
  return doc != nullptr;
}

const XmlParseError& XmlDocument::ParseError() const { return state_->error; }

XmlNode XmlDocument::DocumentElement() const { return DocState::Make(state_, xmlDocGetRootElement(state_->doc)); }

// xmlDoc begins with the same fields as xmlNode, and its doc field points to itself, so the cast
// pointer works for type tests, child lists and XPath.
XmlNode XmlDocument::AsNode() const { return DocState::Make(state_, reinterpret_cast<xmlNodePtr>(state_->doc)); }

XmlNode XmlDocument::CreateElement(std::string_view name) {
  const std::string n = toUtf8(name);
  checkName(n);
  xmlNodePtr e = xmlNewDocNode(state_->doc, nullptr, xs(n.c_str()), nullptr);
  if (!e) throw kq::EOleError("out of memory");
  // Until it is appended the element is in no tree, so this entry is what gets it freed if it
  // never is.
  state_->detached.push_back(e);
  return DocState::Make(state_, e);
}

XmlNode XmlDocument::AppendChild(const XmlNode& child) {
  if (!child.node_) throw kq::EOleError("No node to append");
  xmlNodePtr c = asNode(child.node_);
  if (child.doc_ != state_ || c->doc != state_->doc)
    throw kq::EOleError("The node belongs to another document");
  if (c->type != XML_ELEMENT_NODE) typeError();
  // Replacing a root is refused rather than done silently, because xmlDocSetRootElement would
  // unlink the old one without it being parked in detached.
  if (xmlDocGetRootElement(state_->doc)) throw kq::EOleError("Only one top level element is allowed");
  xmlUnlinkNode(c);
  xmlDocSetRootElement(state_->doc, c);
  return child;
}

XmlNode XmlDocument::SelectSingleNode(std::string_view xpath) const { return AsNode().SelectSingleNode(xpath); }

std::vector<XmlNode> XmlDocument::SelectNodes(std::string_view xpath) const { return AsNode().SelectNodes(xpath); }

const AnsiString& XmlDocument::DeclaredEncoding() const { return state_->declaredEncoding; }

AnsiString XmlDocument::Xml() const {
  std::string out;
  // No encoding is named because the result is in the ANSI code page, which LoadXml assumes
  // whatever the label says.
  if (state_->hasDeclaration) out += "<?xml version=\"1.0\"?>\r\n";
  for (xmlNodePtr c = state_->doc->children; c; c = c->next) out += dump(state_->doc, c) + "\r\n";
  return fromUtf8(out);
}

// The label, the encoded bytes and the path are all settled before the file is opened, so an
// unknown encoding or an unresolved path returns false without truncating an existing file.
bool XmlDocument::Save(std::string_view fileName, std::string_view encoding) const {
  std::string label(encoding.empty() ? std::string_view(state_->declaredEncoding) : encoding);
  if (label.empty()) label = "UTF-8";
  const std::optional<unsigned> cp = codePageOf(label);
  if (!cp) return false;
  std::string utf8 = "<?xml version=\"1.0\" encoding=\"" + label + "\"?>\n";
  for (xmlNodePtr c = state_->doc->children; c; c = c->next) utf8 += dump(state_->doc, c) + "\n";
  const std::string bytes = *cp == 0 ? utf8 : encodeWithReferences(utf8, *cp);
  const std::string path = kq::FindNativePath(fileName);
  if (path.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after close, which flushes the last buffered bytes; a failed open, write or flush all
  // leave the stream in a failed state and give false.
  return static_cast<bool>(out);
}

} // namespace kqr
