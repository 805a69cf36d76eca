/*
 * Checks the helpers that repair an XML text's header, load it, and find, add or read nodes. The
 * first tests compare repaired headers as text, and the next one shows that such texts then load
 * with their entity readable. The rest look at what callers depend on: loading reports failure by
 * an empty document element, lookups return an empty node, and attribute access on anything but an
 * element raises.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/xml/LibXml.h"
#include "tests/runtime/OutsideLibraryTestSupport.h"

namespace kqr {
namespace {

using test::gb;

const std::string kProlog = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// The entity's text is "&amp;stdd;", which reads as "&stdd;", so a reference to it comes out as
// the same characters that were written.
const std::string kDocType = "<!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>";

// A missing encoding is inserted directly before "?>", while one that is present stays, even
// UTF-8. The DOCTYPE goes right after the prolog. Blanks are dropped only in front of a prolog; "
// <R/>" keeps its two behind the new header.
TEST(FixXmlHeader, PutsThePrologAndTheEntityDeclarationInPlace) {
  // 107 characters long, enough to push the DOCTYPE after it out of the range that is searched.
  const std::string longComment = "<!--" + std::string(100, '-') + "-->";
  struct Row {
    const char* name;
    std::string in;
    std::string out;
  } rows[] = {
      {"no prolog", "<Root/>", kProlog + kDocType + "<Root/>"},
      {"version only", "<?xml version=\"1.0\"?><Root a=\"1\"/>",
       "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + kDocType + "<Root a=\"1\"/>"},
      {"encoding and DOCTYPE", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE R><R/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE R><R/>"},
      {"encoding only", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kDocType + "<R/>"},
      {"prolog in capitals", "<?XML version=\"1.0\"?><R/>",
       "<?XML version=\"1.0\" encoding=\"GB2312\"?>" + kDocType + "<R/>"},
      {"DOCTYPE without prolog", "<!DOCTYPE R><R/>", kProlog + "<!DOCTYPE R><R/>"},
      {"DOCTYPE beyond 100 characters gets a second one",
       "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + longComment + "<!DOCTYPE R><R/>",
       "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + kDocType + longComment + "<!DOCTYPE R><R/>"},
      {"blanks before the prolog", " \r\n\t<?xml version=\"1.0\"?><R/>",
       "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + kDocType + "<R/>"},
      {"line break inside the prolog", "<?xml version=\"1.0\"\r\n?>\r\n<R/>",
       "<?xml version=\"1.0\"\r\n encoding=\"GB2312\"?>" + kDocType + "\r\n<R/>"},
      {"blanks before a text without prolog", "  <R/>", kProlog + kDocType + "  <R/>"},
  };
  for (const Row& r : rows) EXPECT_EQ(FixXmlHeader(r.in), r.out) << r.name;
}

TEST(FixXmlHeader, FixedRepliesParse) {
  // Each reply refers to stdd without declaring it, so it can be read only once the header has
  // been put in.
  const std::string replies[] = {
      "<R a=\"x&stdd;\"/>",
      "  \r\n<?xml version=\"1.0\"?>\r\n<R a=\"x&stdd;\"/>",
      "<?xml version=\"1.0\"\r\n?><R a=\"x&stdd;\"/>",
  };
  for (const std::string& reply : replies) {
    XmlDocument doc = LoadXmlFixed(reply);
    // Stops here on failure, because reading an attribute of an empty node raises and would hide
    // the parse reason.
    ASSERT_TRUE(doc.DocumentElement()) << reply << ": " << doc.ParseError().Reason;
    EXPECT_EQ(GetXmlAttr(doc.DocumentElement(), "a"), "x&stdd;") << reply;
  }
}

TEST(LibXml, RepliesWithGbkNamesAndForeignEntities) {
  kq::test::PlatformFixture fx;
  const std::string secret = fx.writeFile("secret.txt", "TOPSECRET").string();
  // A name outside GB2312 under the GB2312 label.
  XmlDocument users = LoadXmlFixed("<Reply><Record Name=\"" + gb("张堃") + "\"/></Reply>");
  ASSERT_TRUE(users.DocumentElement()) << users.ParseError().Reason;
  EXPECT_EQ(GetXmlAttr(users.SelectSingleNode("//Record"), "Name"), gb("张堃"));
  // A reply that brings its own external entity: kept as a reference only.
  XmlDocument hostile = LoadXmlFixed("<!DOCTYPE R [<!ENTITY x SYSTEM \"file://" + secret +
                                     "\">]><R><Status code=\"1\" Description=\"&x;\"/>t&x;</R>");
  EXPECT_EQ(hostile.Xml().find("TOPSECRET"), std::string::npos);
  // Either outcome is accepted, a refused document or a loaded one. If it loads, the reference
  // adds nothing to the text, which leaves "t".
  if (XmlNode root = hostile.DocumentElement()) {
    EXPECT_EQ(root.Text(), "t");
    EXPECT_EQ(GetXmlAttr(root.SelectSingleNode("Status"), "Description").find("TOPSECRET"), std::string::npos);
  }
}

TEST(LibXml, LoadXmlTextNeverRaises) {
  // Plain text, nothing at all, crossed tags and a prolog without a root: each must end in an
  // empty document element, not an exception.
  for (const char* text : {"N", "", "<a><b></a>", "<?xml version=\"1.0\"?>"}) {
    XmlDocument doc = LoadXmlText(text);
    EXPECT_FALSE(doc.DocumentElement()) << text;
  }
  EXPECT_TRUE(LoadXmlText("<Root/>").DocumentElement());
  EXPECT_FALSE(NewXmlDoc().DocumentElement());
}

TEST(LibXml, FindOrAddChild) {
  XmlDocument doc = LoadXmlText("<Root><A/></Root>");
  XmlNode root = doc.DocumentElement();
  const std::string before = doc.Xml();
  // With false the call is a pure lookup: a miss gives an empty node, and the serialised document
  // must stay the same.
  EXPECT_FALSE(FindOrAddChild(root, "B", false));
  EXPECT_EQ(doc.Xml(), before);

  XmlNode b = FindOrAddChild(root, "B", true);
  ASSERT_TRUE(b);
  EXPECT_EQ(root.ChildNodes().size(), 2u);
  EXPECT_EQ(root.ChildNodes().back(), b);
  // A second call finds the node made by the first, so repeated calls do not pile up duplicates.
  EXPECT_EQ(FindOrAddChild(root, "B", true), b);
  EXPECT_EQ(root.ChildNodes().size(), 2u);
  EXPECT_EQ(FindOrAddChild(root, "A", true), root.FirstChild());
  // An XPath with a condition finds; it is not used to create.
  SetXmlAttr(b, "n", "1");
  EXPECT_EQ(FindOrAddChild(root, "B[@n='1']", false), b);

  // The parent may be the document itself; the new element then becomes its root.
  XmlDocument empty = NewXmlDoc();
  XmlNode made = FindOrAddChild(empty.AsNode(), "Root", true);
  EXPECT_EQ(empty.DocumentElement(), made);
}

TEST(LibXml, AttributesOfElements) {
  XmlDocument doc = LoadXmlText("<R a=\"1\">t</R>");
  XmlNode r = doc.DocumentElement();
  EXPECT_EQ(GetXmlAttr(r, "a"), "1");
  // A missing attribute reads like an empty one, so the value alone cannot tell them apart.
  EXPECT_EQ(GetXmlAttr(r, "missing"), "");
  SetXmlAttr(r, "b", gb("现金"));
  // Changing a after adding b keeps a in front, as the serialised text below shows.
  SetXmlAttr(r, "a", "2");
  EXPECT_EQ(r.Xml(), "<R a=\"2\" b=\"" + gb("现金") + "\">t</R>");
  // A text node, the document node and an empty node have no attributes; all three raise the same
  // cast error.
  EXPECT_THROW(GetXmlAttr(r.FirstChild(), "a"), EIntfCastError);
  EXPECT_THROW(SetXmlAttr(doc.AsNode(), "a", "1"), EIntfCastError);
  EXPECT_THROW(GetXmlAttr(XmlNode(), "a"), EIntfCastError);
}

} // namespace
} // namespace kqr
