/*
 * Checks the XML document and node classes: reading strings and files, building, searching, moving
 * and saving. Text goes in through LoadXml in the ANSI code page or through Load by mark or
 * declaration, and node strings come out in the ANSI code page, so expected values are mostly
 * written as 936 bytes. Load, LoadXml and Save report failure by returning false, with ParseError
 * giving the reason for a failed load, while misuse of nodes and bad XPath raise. Nodes stay
 * usable after they are detached or their document is reloaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Exceptions.h"
#include "runtime/xml/XmlDom.h"
#include "tests/runtime/OutsideLibraryTestSupport.h"

namespace kqr {
namespace {

using test::big5;
using test::gb;

class Xml : public ::testing::Test {
protected:
  // Writes below the fixture's root and returns the full path; a repeated name replaces the
  // earlier file.
  std::string file(const std::string& name, const std::string& bytes) {
    return fx.writeFile(name, bytes).string();
  }
  kq::test::PlatformFixture fx;
};

TEST_F(Xml, StringsAreReadInTheAnsiCodePage) {
  struct Row {
    unsigned acp;
    std::string text;
    std::string name;
  } rows[] = {
      {936, "<R Name=\"" + gb("张堃") + "\"/>", gb("张堃")},
      {950, "<R Name=\"" + big5("現金") + "\"/>", big5("現金")},
      // The declaration does not change how a string is read.
      {936, "<?xml version=\"1.0\" encoding=\"GB2312\"?><R Name=\"" + gb("张堃") + "\"/>", gb("张堃")},
      {936, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R Name=\"" + gb("喆") + "\"/>", gb("喆")},
  };
  for (const Row& r : rows) {
    // Has to come before LoadXml, which decodes with the code page current at that moment;
    // GetAttribute then encodes with the same one, so the bytes match.
    fx.setCodePage(r.acp);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(r.text)) << doc.ParseError().Reason;
    EXPECT_EQ(doc.DocumentElement().GetAttribute("Name"), r.name);
  }
}

// Writes the low byte of each unit first: U+5F20 becomes 20 5F, and the mark U+FEFF becomes FF FE,
// which tells the reader the byte order.
std::string utf16le(std::u16string_view text) {
  std::string bytes;
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// 堃 is in GBK, not in GB2312: a strict GB2312 reader fails on it.
TEST_F(Xml, FilesAreDecodedByTheirMarkOrDeclaration) {
  // The rows hold the same name in different encodings. All must read back as the same 936 bytes,
  // so the file's encoding no longer shows once it is loaded.
  struct Row {
    const char* label;
    std::string bytes;
  } rows[] = {
      {"GB2312 declared", "<?xml version=\"1.0\" encoding=\"GB2312\"?><R Name=\"" + gb("张堃") + "\"/>"},
      {"GBK declared", "<?xml version=\"1.0\" encoding='gbk'?>\n<R Name=\"" + gb("张堃") + "\"/>"},
      {"UTF-8 mark", "\xEF\xBB\xBF<R Name=\"张堃\"/>"},
      {"no declaration", "<R Name=\"张堃\"/>"},
      {"UTF-16 mark", utf16le(u"\uFEFF<R Name=\"\u5F20\u5803\"/>")},
  };
  for (const Row& r : rows) {
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(file("pack.xml", r.bytes))) << r.label << ": " << doc.ParseError().Reason;
    EXPECT_EQ(doc.DocumentElement().GetAttribute("Name"), gb("张堃")) << r.label;
  }
  XmlDocument big5Doc;
  ASSERT_TRUE(big5Doc.Load(file("b.xml", "<?xml version=\"1.0\" encoding=\"Big5\"?><R N=\"" + big5("現金") + "\"/>")));
  // Big5 bytes go in and GB bytes of the same characters come out, because the fixture's ANSI code
  // page is 936 here.
  EXPECT_EQ(big5Doc.DocumentElement().GetAttribute("N"), gb("現金"));
  EXPECT_EQ(big5Doc.DeclaredEncoding(), "Big5");
}

TEST_F(Xml, NothingOutsideTheTextIsLoaded) {
  const std::string secret = file("secret.txt", "TOPSECRET");
  const std::string dtd = file("outer.dtd", "<!ENTITY leak \"LEAKED\">");
  // Four ways to point outside: an external entity, an external DTD, a parameter entity that pulls
  // in a DTD, and an entity behind an HTTP address.
  const std::string texts[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>a&x;b</r>",
      "<!DOCTYPE r SYSTEM \"file://" + dtd + "\"><r>a&leak;b</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><r>a&leak;b</r>",
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r>a&x;b</r>",
  };
  for (const std::string& text : texts) {
    XmlDocument doc;
    // The result is not checked, since refusing the text is as acceptable as loading it without
    // the outside part.
    doc.LoadXml(text);
    // Both the markup and the plain text are searched, as content could surface in either.
    const std::string all = doc.Xml() + doc.AsNode().Text();
    EXPECT_EQ(all.find("TOPSECRET"), std::string::npos) << text;
    EXPECT_EQ(all.find("LEAKED"), std::string::npos) << text;
    if (XmlNode r = doc.DocumentElement()) {
      EXPECT_EQ(r.Text(), "ab") << text;
    }
  }
}

TEST_F(Xml, TheSystemsOwnEntityKeepsItsText) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                          "<!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>"
                          "<R a=\"x&stdd;y\"><F>p&stdd;q</F></R>"))
      << doc.ParseError().Reason;
  XmlNode root = doc.DocumentElement();
  // The reference expands to "&amp;stdd;", which reads as "&stdd;", so the value looks just like
  // the source.
  EXPECT_EQ(root.GetAttribute("a"), "x&stdd;y");
  EXPECT_EQ(root.SelectSingleNode("F").Text(), "p&stdd;q");
  // The markup must carry the reference itself. Escaped text would read "p&amp;stdd;q", which does
  // not contain the string searched for.
  EXPECT_NE(root.Xml().find("p&stdd;q"), std::string::npos) << root.Xml();
}

TEST_F(Xml, EntityExpansionIsBounded) {
  // Ten levels of ten references to 1 KB: about 10^10 bytes once read.
  std::string dtd = "<!DOCTYPE r [<!ENTITY e0 \"" + std::string(1024, 'x') + "\">";
  // Each entity repeats the one before it ten times: e1 stands for 10 KB, e2 for 100 KB, and so on
  // up to e10.
  for (int i = 1; i <= 10; ++i) {
    dtd += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) dtd += "&e" + std::to_string(i - 1) + ";";
    dtd += "\">";
  }
  dtd += "]>";
  // Covers nested expansion in content and in an attribute, then 2000 flat references to e0. The
  // last has no nesting but still adds up to 2,048,000 bytes, so a limit on depth alone would not
  // catch it.
  for (const std::string& body : {std::string("<r>&e10;</r>"), std::string("<r a=\"&e10;\"/>"),
                                  std::string("<r>") + [] {
                                    std::string refs;
                                    for (int i = 0; i < 2000; ++i) refs += "&e0;";
                                    return refs;
                                  }() + "</r>"}) {
    XmlDocument doc;
    EXPECT_FALSE(doc.LoadXml(dtd + body)) << body.substr(0, 40);
    EXPECT_NE(doc.ParseError().ErrorCode, 0);
    EXPECT_FALSE(doc.DocumentElement());
  }
  // A few references still read as their text.
  XmlDocument doc;
  // Together these come to 110 KB, which the limit must let through.
  ASSERT_TRUE(doc.LoadXml(dtd + "<r a=\"&e1;\">&e2;</r>")) << doc.ParseError().Reason;
  EXPECT_EQ(doc.DocumentElement().Text().size(), 100u * 1024u);
  EXPECT_EQ(doc.DocumentElement().GetAttribute("a").size(), 10u * 1024u);
}

TEST_F(Xml, BlanksBetweenElementsAreDropped) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<Root>\r\n  <R1 ID=\"a\"/>\n  <R2> keep </R2>\n</Root>"));
  const auto children = doc.DocumentElement().ChildNodes();
  // Kept blanks would give five children: the two elements and three runs of white space. Blanks
  // inside R2 belong to its text and stay.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].NodeName(), "R1");
  EXPECT_EQ(children[1].Text(), " keep ");
}

TEST_F(Xml, BuildAndSerialise) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root/>"));
  XmlNode root = doc.DocumentElement();
  XmlNode r1 = root.AppendChild(doc.CreateElement("R1"));
  r1.SetAttribute("ID", "U01");
  r1.SetAttribute("Name", "a&b<\"" + gb("张"));
  r1.SetAttribute("Msg", "YNN");
  r1.SetAttribute("ID", "U02");  // changes in place, keeps its position
  // In an attribute value &, < and the double quote are escaped, while GB bytes are written as
  // they are.
  EXPECT_EQ(root.Xml(), "<Root><R1 ID=\"U02\" Name=\"a&amp;b&lt;&quot;" + gb("张") + "\" Msg=\"YNN\"/></Root>");
  // The string form of a document leaves out the declared encoding and ends its lines with CR LF.
  EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\"?>\r\n<Root><R1 ID=\"U02\" Name=\"a&amp;b&lt;&quot;" +
                           gb("张") + "\" Msg=\"YNN\"/></Root>\r\n");

  std::vector<std::string> names;
  for (const XmlNode& a : r1.Attributes()) {
    EXPECT_EQ(a.NodeType(), XmlNodeType::Attribute);
    names.push_back(a.NodeName() + "=" + a.Text());
  }
  // Attributes come in the order they were first set, and their text is unescaped again.
  EXPECT_EQ(names, (std::vector<std::string>{"ID=U02", "Name=a&b<\"" + gb("张"), "Msg=YNN"}));
  r1.RemoveAttribute("Msg");
  EXPECT_FALSE(r1.HasAttribute("Msg"));
  EXPECT_EQ(r1.GetAttribute("Msg"), "");  // missing reads as empty
  EXPECT_EQ(r1.OwnerDocument(), doc);
  EXPECT_EQ(r1.ParentNode(), root);

  XmlDocument fresh;
  EXPECT_FALSE(fresh.DocumentElement());
  fresh.AppendChild(fresh.CreateElement("Only"));
  // A document holds one root. The refused element leaves it as it was, which the next check
  // confirms.
  EXPECT_THROW(fresh.AppendChild(fresh.CreateElement("Second")), kq::EOleError);
  // No prolog is written, because this document was built without one.
  EXPECT_EQ(fresh.Xml(), "<Only/>\r\n");
}

TEST_F(Xml, XPathSelections) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<Reply><Status code=\"0\"/><Status Description=\"ok\"/>"
                          "<Users><Record><Field name=\"Id\" value=\"U1\"/><Field name=\"Name\" value=\"A\"/></Record>"
                          "<Record><Field name=\"Id\" value=\"U2\"/></Record></Users></Reply>"));
  // The condition skips elements without the attribute, so each of the two Status elements can be
  // found on its own.
  EXPECT_EQ(doc.SelectSingleNode("//Status[@code]").GetAttribute("code"), "0");
  EXPECT_EQ(doc.SelectSingleNode("//Status[@Description]").GetAttribute("Description"), "ok");
  const auto records = doc.SelectNodes("//Record");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].SelectSingleNode("Field[@name='Id']").GetAttribute("value"), "U2");
  // The path starts at the second record, which has no Name field; a search of the whole document
  // would have found the first record's.
  EXPECT_FALSE(records[1].SelectSingleNode("Field[@name='Name']"));
  // An attribute can be the result too, and the first match in document order is the one returned.
  EXPECT_EQ(doc.SelectSingleNode("//Field/@value").Text(), "U1");
  // A malformed expression raises, unlike a valid one without a match, which gives an empty node.
  EXPECT_THROW(doc.SelectSingleNode("//Record["), kq::EOleError);
}

TEST_F(Xml, AttributesNeedAnElement) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<R>text</R>"));
  XmlNode text = doc.DocumentElement().FirstChild();
  EXPECT_EQ(text.NodeType(), XmlNodeType::Text);
  EXPECT_THROW(text.GetAttribute("a"), EIntfCastError);
  EXPECT_THROW(text.SetAttribute("a", "b"), EIntfCastError);
  // Names are checked when they are used: one may not begin with a digit or contain a blank.
  EXPECT_THROW(doc.CreateElement("1bad"), kq::EOleError);
  EXPECT_THROW(doc.DocumentElement().SetAttribute("a b", "x"), kq::EOleError);
}

TEST_F(Xml, ParseErrorsLeaveNoDocumentElement) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<R/>"));
  // Taken before the failing loads, to see whether it outlives the content it came from.
  XmlNode old = doc.DocumentElement();
  struct Row {
    std::string text;
    int line;
  } rows[] = {{"<a><b></a>", 1}, {"N", 1}, {"", 0}, {"<a>\n<b>\n</a>", 3}};
  for (const Row& r : rows) {
    // The same document is reused, so a failed load must also clear what the earlier load left.
    EXPECT_FALSE(doc.LoadXml(r.text)) << r.text;
    EXPECT_FALSE(doc.DocumentElement()) << r.text;
    EXPECT_NE(doc.ParseError().ErrorCode, 0) << r.text;
    EXPECT_FALSE(doc.ParseError().Reason.empty()) << r.text;
    if (r.line) {
      EXPECT_EQ(doc.ParseError().Line, r.line) << r.text;
    }
  }
  // A node of the earlier content stays usable.
  EXPECT_EQ(old.NodeName(), "R");
  // A missing file is reported in the same way as bad content, by false and an error code.
  EXPECT_FALSE(doc.Load((fx.root() / "missing.xml").string()));
  EXPECT_NE(doc.ParseError().ErrorCode, 0);
}

TEST_F(Xml, AppendChildMovesAndRefusesLoops) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<R><A><B/></A><C/></R>"));
  XmlNode a = doc.SelectSingleNode("/R/A");
  XmlNode b = doc.SelectSingleNode("//B");
  XmlNode c = doc.SelectSingleNode("/R/C");
  // B already has a parent, so appending it moves it: A is left empty and no copy is made.
  c.AppendChild(b);
  EXPECT_EQ(doc.DocumentElement().Xml(), "<R><A/><C><B/></C></R>");
  // The root contains b, so placing it under b would close a loop.
  EXPECT_THROW(b.AppendChild(doc.DocumentElement()), kq::EOleError);
  XmlDocument other;
  // An element belongs to the document that created it and cannot be appended in another.
  EXPECT_THROW(a.AppendChild(other.CreateElement("X")), kq::EOleError);

  // Replacing an element's text keeps nodes handed out before valid.
  a.SetText("new");
  // Empty text removes the children as well, so B drops out of the tree while the variable b still
  // works.
  c.SetText("");
  EXPECT_EQ(b.NodeName(), "B");
  EXPECT_EQ(doc.DocumentElement().Xml(), "<R><A>new</A><C/></R>");
}

TEST_F(Xml, SaveWritesTheEncodingItNames) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"GB2312\"?><R N=\"" + gb("张堃") + "\"/>"));
  const std::string path = (fx.root() / "saved.xml").string();
  ASSERT_TRUE(doc.Save(path));  // the declared encoding
  // Saved files have plain LF line ends and name their encoding, unlike the string that Xml
  // returns.
  EXPECT_EQ(test::readBytes(path),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R N=\"" + gb("张堃") + "\"/>\n");

  // A character code page 936 lacks is written as a character reference.
  XmlDocument korean;
  // Without a mark or declaration the file is read as UTF-8.
  ASSERT_TRUE(korean.Load(file("k.xml", "<R K=\"한张\"/>")));
  ASSERT_TRUE(korean.Save(path, "GB2312"));
  EXPECT_NE(test::readBytes(path).find("K=\"&#54620;" + gb("张") + "\""), std::string::npos)
      << test::readBytes(path);
  XmlDocument again;
  ASSERT_TRUE(again.Load(path));
  // The file gives back the right character, but GetAttribute returns 936 bytes, where it can only
  // become a question mark.
  EXPECT_EQ(again.DocumentElement().GetAttribute("K"), "?" + gb("张"));  // no 936 form for 한
  ASSERT_TRUE(again.Save(path, "UTF-8"));
  // The document itself still holds the character; the question mark was only in the returned
  // string.
  EXPECT_TRUE(test::readBytes(path).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R K=\"한张\"/>"));
  // An encoding that cannot be written makes Save return false instead of raising.
  EXPECT_FALSE(again.Save(path, "koi8-r"));
}

} // namespace
} // namespace kqr
