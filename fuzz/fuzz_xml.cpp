// The XML layer and the language-file reader: any text as a document,
// every node's text read, then the document applied as a language package
// to a small form.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/lang/LanguageController.h"
#include "runtime/xml/XmlDom.h"

namespace {

void Walk(const kqr::XmlNode& node, int depth) {
  if (!node || depth > 64) return;
  node.NodeName();
  node.Text();
  if (node.NodeType() == kqr::XmlNodeType::Element)
    for (const kqr::XmlNode& a : node.Attributes()) a.Text();
  for (kqr::XmlNode c = node.FirstChild(); c; c = c.NextSibling()) Walk(c, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kqr::XmlDocument doc;
  if (!doc.LoadXml(kq::fuzz::Text(data, size))) return 0;
  try {
    Walk(doc.DocumentElement(), 0);
    doc.DocumentElement().Xml();
  } catch (const kq::Exception&) {
  }
  kq::TOwned<kq::TForm> form{kq::Create<kq::TForm>(nullptr, 0)};
  form->SetName("frmFuzz");
  auto* memo = new kq::TMemo(form.get());
  memo->SetName("memNote");
  memo->SetParent(form.get());
  auto* combo = new kq::TComboBox(form.get());
  combo->SetName("cboKind");
  combo->SetParent(form.get());
  combo->Items()->Add("a");
  try {
    auto reader = std::make_shared<kqr::TLangReader>(doc);
    reader->LoadComponent(form.get());
  } catch (const kq::Exception&) {
  }
  return 0;
}
