/*
 * Checks XmlDocument's loading, node access and saving, the layout made by ReformatXmlBytes, and
 * SplitText. File tests write raw bytes, load, perhaps edit and save, then compare bytes, so line
 * ends and tabs matter. Save() takes no path and writes to the file given to Load(), which must
 * therefore come first. An empty node passed as the parent stands for the document itself. The
 * conversion tests need no file and use static functions on a bare pugixml node.
 */
#include "i18n/SplitText.h"
#include "i18n/XmlDocument.h"
#include "i18n/XmlReformat.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Has no line end, so that tests can add the one they expect.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

TEST(XmlDocumentTest, LoadMissingFileCreatesDeclarationOnlyWhenAsked) {
    TempDir dir;
    XmlDocument plain;
    EXPECT_FALSE(plain.Load(dir / "a.xml", false));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xml"));

    XmlDocument created;
    // The file is on disk as soon as Load() returns, without a call to Save().
    ASSERT_TRUE(created.Load(dir / "a.xml", true));
    EXPECT_EQ(ReadFileBytes(dir / "a.xml"), std::string(kDeclaration) + "\r\n");
}

TEST(XmlDocumentTest, SaveLaysOutOneElementPerLine) {
    TempDir dir;
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(dir / "a.xml", true));
    XmlNode a = doc.GetOrCreateNode({}, XmlDocument::kElement, "A");
    ASSERT_TRUE(doc.WriteChildInt(a, "B", 1));
    ASSERT_TRUE(doc.WriteChildText(a, "C", "x"));
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(ReadFileBytes(dir / "a.xml"),
              std::string(kDeclaration) + "\r\n<A>\r\n\t<B>1</B>\r\n\t<C>x</C>\r\n</A>\r\n");
}

TEST(XmlDocumentTest, LoadAndSaveKeepsTheLayoutOfNestedAndEmptyElements) {
    TempDir dir;
    // An existing declaration is kept as it was.
    const std::string laidOut = "<?xml version=\"1.0\"?>"
                                "\r\n<R>\r\n\t<S>\r\n\t\t<T>a &amp; b</T>\r\n\t\t<E/>\r\n\t</S>\r\n\t<U>2</U>\r\n</R>\r\n";
    // Single quotes come back as double ones and no encoding is added to the declaration. The
    // uneven spacing between elements gives way to one line per element, indented with tabs.
    WriteFileBytes(dir / "a.xml", "<?xml version='1.0'?>\n<R>\n  <S><T>a &amp; b</T><E/></S>\n  <U>2</U></R>\n");
    // The second round loads what the first one saved, so the layout must be stable and not gain
    // blank lines or tabs with each save.
    for (int round = 0; round < 2; ++round) {
        XmlDocument doc;
        ASSERT_TRUE(doc.Load(dir / "a.xml", false));
        ASSERT_TRUE(doc.Save());
        EXPECT_EQ(ReadFileBytes(dir / "a.xml"), laidOut) << "round " << round;
    }
}

TEST(XmlDocumentTest, ReformatKeepsTextElementsOnOneLine) {
    // An element holding text, like b, stays on one line, while c holds an element and is spread
    // over three. The line end already present in the input is not doubled.
    EXPECT_EQ(ReformatXmlBytes("<?xml?><a><b>t</b><c><d>u</d></c></a>\r\n"),
              "<?xml?>\r\n<a>\r\n\t<b>t</b>\r\n\t<c>\r\n\t\t<d>u</d>\r\n\t</c>\r\n</a>\r\n");
    // Layout white space between tags is dropped, the text of an element is not.
    EXPECT_EQ(ReformatXmlBytes("<?xml?>\r\n<a>\r\n\t<b> t </b>\r\n</a>"),
              "<?xml?>\r\n<a>\r\n\t<b> t </b>\r\n</a>\r\n");
}

TEST(XmlDocumentTest, BrokenOrEmptyFiles) {
    TempDir dir;
    WriteFileBytes(dir / "broken.xml", "<a><b></a>");
    XmlDocument broken;
    // Even when asked to create the file, Load() does not replace one that fails to parse, so its
    // content is still there to be recovered.
    EXPECT_FALSE(broken.Load(dir / "broken.xml", true));
    EXPECT_EQ(ReadFileBytes(dir / "broken.xml"), "<a><b></a>");

    // A file without a top-level element is rewritten like a missing one.
    WriteFileBytes(dir / "empty.xml", "");
    XmlDocument empty;
    EXPECT_FALSE(XmlDocument().Load(dir / "empty.xml", false));
    ASSERT_TRUE(empty.Load(dir / "empty.xml", true));
    EXPECT_EQ(ReadFileBytes(dir / "empty.xml"), std::string(kDeclaration) + "\r\n");

    XmlDocument folder;
    EXPECT_FALSE(folder.Load(dir.path(), false));
}

TEST(XmlDocumentTest, CreatingATopLevelElementReplacesAForeignOne) {
    TempDir dir;
    WriteFileBytes(dir / "a.xml", "<?xml version=\"1.0\"?><Other><x>1</x></Other>");
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(dir / "a.xml", true));
    // A document has one top-level element, so asking for one of another name removes Other
    // together with its child.
    XmlNode root = doc.GetOrCreateNode({}, XmlDocument::kElement, "Marvane");
    ASSERT_TRUE(root);
    EXPECT_EQ(doc.FirstChild({}), root);
    ASSERT_TRUE(doc.Save());
    // Here the declaration gains an encoding, unlike the plain load and save above.
    EXPECT_EQ(ReadFileBytes(dir / "a.xml"), std::string(kDeclaration) + "\r\n<Marvane/>\r\n");
}

TEST(XmlDocumentTest, SelectAndReadChildren) {
    TempDir dir;
    WriteFileBytes(dir / "a.xml",
                   "<r xmlns:p='urn:x'><n> 42abc</n><m>-7</m><p:k>v<i>w</i></p:k><e a='1'/><!-- c --></r>");
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(dir / "a.xml", false));
    XmlNode r = doc.SelectNode({}, "r");
    ASSERT_TRUE(r);
    EXPECT_EQ(doc.lastResult(), XmlDocument::kOk);
    // A search without a match gives an empty node, and lastResult() changes from kOk to kNothing.
    EXPECT_FALSE(doc.SelectNode(r, "missing"));
    EXPECT_EQ(doc.lastResult(), XmlDocument::kNothing);

    // A missing child must leave the caller's value alone, so a default set beforehand survives.
    int value = 99;
    EXPECT_FALSE(doc.ReadChildInt(r, "missing", value));
    EXPECT_EQ(value, 99);
    EXPECT_TRUE(doc.ReadChildInt(r, "n", value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(doc.ReadChildInt(r, "m", value));
    EXPECT_EQ(value, -7);

    std::string text;
    // The search needs the prefixed name, but NodeName() returns it without the prefix. The text
    // joins that of nested elements: "v" and "w" give "vw".
    XmlNode k = doc.SelectNode(r, "p:k");
    EXPECT_TRUE(XmlDocument::GetNodeText(k, text));
    EXPECT_EQ(text, "vw");
    EXPECT_TRUE(XmlDocument::NodeName(k, text));
    EXPECT_EQ(text, "k");

    XmlNode e = doc.SelectNode(r, "e");
    EXPECT_TRUE(XmlDocument::GetAttribute(e, "a", text));
    EXPECT_EQ(text, "1");
    EXPECT_FALSE(XmlDocument::GetAttribute(e, "b", text));
    // The sibling after e is the comment, which has no attributes; asking it for one fails without
    // harm.
    EXPECT_FALSE(XmlDocument::GetAttribute(XmlDocument::NextSibling(e), "a", text));
    EXPECT_EQ(XmlDocument::NodeType(XmlDocument::NextSibling(e)), XmlDocument::kComment);
    EXPECT_EQ(XmlDocument::NodeType({}), 0);
}

TEST(XmlDocumentTest, NodeValueConversions) {
    // The node is only a handle into this document, which must stay alive as long as the node is
    // used.
    pugi::xml_document doc;
    XmlNode node = doc.append_child("v");

    struct BoolCase { const char* text; bool expected; };
    for (const BoolCase& c : {BoolCase{"true", true}, BoolCase{"TRUE", true}, BoolCase{"True", true},
                              BoolCase{"1", false}, BoolCase{"false", false}, BoolCase{" true", false}}) {
        XmlDocument::SetNodeText(node, c.text);
        // Starts as the opposite of the expected value, so a call that writes nothing fails the
        // check.
        bool value = !c.expected;
        EXPECT_TRUE(XmlDocument::GetNodeBool(node, value));
        // Just the word "true" counts, in any letter case and without a leading space. Other
        // texts, "1" included, read as false, and the call still succeeds.
        EXPECT_EQ(value, c.expected) << c.text;
    }

    struct IntCase { const char* text; int expected; };
    // Text without digits reads as 0 and counts as success. The smallest int is written as a
    // subtraction because 2147483648 by itself does not fit in an int.
    for (const IntCase& c : {IntCase{"  12", 12}, IntCase{"+3x", 3}, IntCase{"x", 0}, IntCase{"", 0},
                             IntCase{"-2147483648", -2147483647 - 1}, IntCase{"99999999999", 2147483647}}) {
        XmlDocument::SetNodeText(node, c.text);
        int value = -1;
        EXPECT_TRUE(XmlDocument::GetNodeInt(node, value));
        EXPECT_EQ(value, c.expected) << c.text;
    }

    struct RectCase { const char* text; bool ok; IntRect expected; };
    // With fewer than four numbers the call fails and the rectangle keeps these values, even
    // though "1, 2, 3" yields three usable numbers.
    const IntRect unchanged{9, 9, 9, 9};
    // Commas, spaces, colons, slashes and tabs all separate numbers, also in a row or at the
    // start: " ,5,6,7,8" gives 5, 6, 7, 8.
    for (const RectCase& c : {RectCase{"1, 2, 3, 4", true, {1, 2, 3, 4}}, RectCase{"1 2 3 4", true, {1, 2, 3, 4}},
                              RectCase{"1:2/\t3,4", true, {1, 2, 3, 4}}, RectCase{"-1, -1, -1, -1", true, {-1, -1, -1, -1}},
                              RectCase{" ,5,6,7,8", true, {5, 6, 7, 8}}, RectCase{"1, 2, 3", false, unchanged},
                              RectCase{"", false, unchanged}}) {
        XmlDocument::SetNodeText(node, c.text);
        IntRect rect = unchanged;
        EXPECT_EQ(XmlDocument::GetNodeRect(node, rect), c.ok) << c.text;
        EXPECT_EQ(rect, c.expected) << c.text;
    }

    // Writing uses one fixed form, a comma and a space, whichever separators reading accepts.
    XmlDocument::SetNodeRect(node, {-1, 0, 20, 30});
    std::string text;
    XmlDocument::GetNodeText(node, text);
    EXPECT_EQ(text, "-1, 0, 20, 30");
    EXPECT_FALSE(XmlDocument::SetNodeText({}, "x"));
}

TEST(SplitTextTest, Pieces) {
    struct Case { const char* text; const char* sep; bool keepEmpty; std::vector<std::string> expected; };
    // With keepEmpty, gaps at the start or in the middle give empty pieces, but a separator at the
    // end adds none: "a,b," gives two pieces and ",a" also two. An empty text gives no piece, and
    // a text without the separator comes back whole.
    const Case cases[] = {
        {"a,b,,c", "", false, {"a", "b", "c"}},
        {"a,b,,c", ",", true, {"a", "b", "", "c"}},
        {"a,b,", ",", true, {"a", "b"}},
        {",a", ",", true, {"", "a"}},
        {"320x240||640x480", "||", false, {"320x240", "640x480"}},
        {"", ",", true, {}},
        {"abc", ";", false, {"abc"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out;
        SplitText(c.text, c.sep, c.keepEmpty, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

}  // namespace
}  // namespace vidmill
