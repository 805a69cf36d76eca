#pragma once
// LibXml: the XML routines of the notify list and the portal lookup, and
// the one web-service call, through the outside library Quolant. Only the
// current generation has them.
#include "platform/base/Strings.h"
#include "runtime/Generation.h"
#include "runtime/xml/XmlDom.h"

namespace kqr {

#if KQ_GEN >= 9

// A new document (no validation while parsing).
XmlDocument NewXmlDoc();
// A new document over Text; one that does not parse has no document
// element, and nothing is raised.
XmlDocument LoadXmlText(const AnsiString& Text);
// The first node the XPath Name selects from Node; when there is none and
// Create is set, a new element Name appended as Node's last child.
XmlNode FindOrAddChild(const XmlNode& Node, const AnsiString& Name, bool Create);
// Node must be an element (else EIntfCastError); a missing attribute is "".
AnsiString GetXmlAttr(const XmlNode& Node, const AnsiString& Name);
void SetXmlAttr(const XmlNode& Node, const AnsiString& Name, const AnsiString& Value);

// Calls the web service through Quolant. The reply travels through a file
// created exclusively in the private temporary folder ("~Zarvo_" and the
// time to the millisecond), read as lines each followed by CR LF, and
// removed afterwards, also when the call fails. A missing library or
// procedure leaves Reply empty without a message; a failure the library
// reports is raised with its text. When the host's last command-line
// argument is "T" (any case) the trace message is shown first.
void InvokeWebService(const AnsiString& Url, const AnsiString& Method, const AnsiString& Request,
                      AnsiString& Reply);

// Text with a GB2312 prolog and the stdd entity declaration. Only the
// first 100 characters are inspected; insertions are placed by the
// prolog's own "?>" in Text, and blanks before a prolog are dropped, since
// a declaration must come first.
AnsiString FixXmlHeader(const AnsiString& Text);
// LoadXmlText(FixXmlHeader(Text)).
XmlDocument LoadXmlFixed(const AnsiString& Text);

#endif

} // namespace kqr
