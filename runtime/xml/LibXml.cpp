/*
 * Wraps the XML document classes with small helpers and calls web services through a library
 * loaded at run time. A call hands the library the name of a temporary file, reads the answer from
 * it and returns the text with uniform line ends. Text to be parsed can first have its header
 * completed with a prolog, encoding and document type, which LoadXmlFixed does before loading.
 */
#include "runtime/xml/LibXml.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Module.h"
#include "platform/base/SystemInfo.h"
#include "platform/outside/Quolant.h"
#include "runtime/dialogs/RuntimeDialogs.h"

namespace kqr {
namespace {

constexpr const char* kProlog = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// Declares the entity stdd so that a reference to it parses, and expands to its own written form
// as plain text.
constexpr const char* kDocType = "<!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>";
// The leading blank is needed because this is inserted directly before the end of the prolog.
constexpr const char* kEncoding = " encoding=\"GB2312\"";

// An address inside this module: the plug-in's own folder is searched first.
const char kModuleAnchor = 0;

// Without the cast, bytes from 0x80 up could be negative and count as blanks, which would eat
// double-byte characters.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The reply file: made exclusively (never a file or link someone else
// placed there) and removed when the call is over, whatever happened.
class ReplyFile {
public:
  explicit ReplyFile(const AnsiString& stamp) {
    const AnsiString folder = kq::GetTempPath();
    if (folder.empty())
      throw kq::EInOutError("The private temporary folder cannot be used", EACCES);
    // The first name has no suffix, later ones end in "_1" to "_99". Only a name already taken
    // leads to another try; any other error ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const AnsiString name = folder + "~Zarvo_" + stamp +
                              (attempt ? "_" + kq::IntToStr(attempt) : AnsiString()) + ".tmp";
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::close(fd);
        // Set only once the file exists. If the constructor throws, the destructor does not run,
        // so no foreign file is removed.
        name_ = name;
        return;
      }
      if (errno != EEXIST) break;
    }
    throw kq::EInOutError("Cannot create the reply file in " + folder, errno);
  }
  ~ReplyFile() { ::unlink(name_.c_str()); }
  // A copy would delete the file while the other object still names it.
  ReplyFile(const ReplyFile&) = delete;
  ReplyFile& operator=(const ReplyFile&) = delete;
  const AnsiString& Name() const { return name_; }

private:
  AnsiString name_;
};

// The text read as lines, each followed by CR LF (line ends CR LF, LF or CR).
AnsiString asLines(const std::string& bytes) {
  // "a", CR, "b", LF, LF, "c" gives four lines: "a", "b", an empty one and "c". Empty input stays
  // empty.
  AnsiString out;
  out.reserve(bytes.size() + 2);
  size_t from = 0;
  while (from < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", from);
    if (end == std::string::npos) {
      out.append(bytes, from, std::string::npos).append("\r\n");
      break;
    }
    out.append(bytes, from, end - from).append("\r\n");
    // CR LF is skipped as one line end; taking it as two would add an empty line after each.
    from = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

} // namespace

XmlDocument NewXmlDoc() { return XmlDocument(); }

XmlDocument LoadXmlText(const AnsiString& Text) {
  XmlDocument doc = NewXmlDoc();
  doc.LoadXml(Text);
  return doc;
}

// Name serves both as the search path and as the new element's name, so with Create it must be a
// plain element name. Without Create a missing child gives an empty node.
XmlNode FindOrAddChild(const XmlNode& Node, const AnsiString& Name, bool Create) {
  XmlNode found = Node.SelectSingleNode(Name);
  if (found || !Create) return found;
  XmlDocument doc = Node.OwnerDocument();
  XmlNode child = doc.CreateElement(Name);
  if (Node.NodeType() == XmlNodeType::Document) return doc.AppendChild(child);
  XmlNode parent = Node;
  return parent.AppendChild(child);
}

AnsiString GetXmlAttr(const XmlNode& Node, const AnsiString& Name) {
  // Attributes exist on elements only; other nodes, the document itself included, raise.
  if (Node.NodeType() != XmlNodeType::Element) throw EIntfCastError();
  return Node.GetAttribute(Name);
}

void SetXmlAttr(const XmlNode& Node, const AnsiString& Name, const AnsiString& Value) {
  if (Node.NodeType() != XmlNodeType::Element) throw EIntfCastError();
  XmlNode element = Node;
  element.SetAttribute(Name, Value);
}

void InvokeWebService(const AnsiString& Url, const AnsiString& Method, const AnsiString& Request,
                      AnsiString& Reply) {
  const AnsiString stamp = kq::FormatDateTime("yyyymmddhhnnsszzz", kq::Now());
  // Cleared first, so a missing library or entry point returns with an empty Reply and no
  // exception, while a failed call raises.
  Reply.clear();
  // Kept loaded for good: the platform counts the loads.
  kq::HMODULE library = kq::LoadLibrary("Quolant.dll", &kModuleAnchor);
  // A last command-line parameter of "T" pauses here, after the load and before the first call, so
  // a debugger can be set on the library.
  if (kq::UpperCase(kq::ParamStr(kq::ParamCount())) == "T")
    ShowMessage(kq::GB("跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。"));
  if (!library) return;
  auto call = reinterpret_cast<QuolantFxFn>(kq::GetProcAddress(library, "QuolantFx"));
  if (!call) return;

  // Must outlive both the call and the reading below; leaving the function deletes the file, also
  // when an exception is raised.
  const ReplyFile file(stamp);
  // Zeroed so that a call failing without a text is recognised by its first byte and gets the
  // general message.
  char error[1024] = {};
  if (!call(Url.c_str(), Method.c_str(), Request.c_str(), file.Name().c_str(), error, sizeof error))
    throw kq::Exception(error[0] ? AnsiString(error) : AnsiString("The web-service call failed"));
  std::string bytes;
  if (!kq::ReadFileBytes(file.Name(), bytes))
    throw kq::EInOutError("Cannot open file \"" + file.Name() + "\"", errno);
  Reply = asLines(bytes);
}

AnsiString FixXmlHeader(const AnsiString& Text) {
  // A lower-case working copy for the tests only; the result is built from Text. Just the first
  // 100 bytes are examined.
  AnsiString inspected = kq::LowerCase(kq::Copy(Text, 1, 100));
  for (size_t at = inspected.find("\r\n"); at != AnsiString::npos; at = inspected.find("\r\n", at))
    inspected.erase(at, 2);
  inspected = kq::Trim(inspected);
  const bool hasProlog = inspected.starts_with("<?xml");
  const bool hasDocType = inspected.find("<!doctype") != AnsiString::npos;
  const bool hasEncoding = inspected.find("encoding=") != AnsiString::npos;

  if (hasProlog) {
    size_t start = 0;
    while (start < Text.size() && isBlank(Text[start])) ++start;
    // Removing line breaks may have joined a prolog that is split in Text, so the real text is
    // tested again before it is edited.
    if (kq::LowerCase(Text.substr(start, 5)) == "<?xml") {
      AnsiString result = Text.substr(start);
      const size_t p = result.find("?>");
      if (p == AnsiString::npos) return result;
      // The later position is filled first: inserting the encoding at p before this would move the
      // place p + 2 stands for.
      if (!hasDocType) result.insert(p + 2, kDocType);
      if (!hasEncoding) result.insert(p, kEncoding);
      return result;
    }
  }
  // With no usable prolog, the full one goes in front and Text follows unchanged.
  if (!hasDocType) return AnsiString(kProlog) + kDocType + Text;
  return AnsiString(kProlog) + Text;
}

XmlDocument LoadXmlFixed(const AnsiString& Text) { return LoadXmlText(FixXmlHeader(Text)); }

} // namespace kqr
