/*
 * Checks how the profile catalogue is loaded from XML and searched. An index, menu.xml, names the
 * group files in order; each file adds at most one group, whose child nodes become profiles and
 * whose grandchildren become parameters. Tests write small files into a temporary folder, load
 * them through the index or directly, and inspect the result. Faulty entries are skipped without
 * failing the load, so callers see a shorter or empty catalogue instead of an error. The lookup
 * tests work on catalogues built in memory.
 */
#include "catalogue/Catalogue.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace vidmill {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// The items are inserted as raw XML, so a test can put comments or wrong elements between them.
void WriteMenu(const TempDir& dir, const std::string& items) {
    WriteFileBytes(dir / "menu.xml", "<?xml version=\"1.0\"?>\n<items>" + items + "</items>\n");
}

// Description and icon are derived from the name, so the tests can predict them: "gb" gives
// "gb_desc" and "icons/gb.png".
std::string GroupFile(const std::string& groupName, const std::string& profiles) {
    return "<?xml version=\"1.0\"?>\n<profiles><group name=\"" + groupName + "\" desc=\"" + groupName +
           "_desc\" icon=\"icons/" + groupName + ".png\">" + profiles + "</group></profiles>\n";
}

TEST(CatalogueTest, GroupsFollowTheIndexOrderAndBadEntriesAreSkipped) {
    TempDir dir;
    WriteMenu(dir,
              "<item filename=\"b.xml\"/>"
              "<!-- a comment -->"
              "<Item filename=\"a.xml\"/>"       // name compared with case: skipped
              "<other filename=\"a.xml\"/>"      // not an item
              "<item/>"                          // no file name
              "<item filename=\"missing.xml\"/>" // missing file
              "<item filename=\"broken.xml\"/>"  // unparsable
              "<item filename=\"noprofiles.xml\"/>"
              "<item filename=\"empty.xml\"/>"   // profiles element without children
              "<item filename=\"a.xml\"/>");
    WriteFileBytes(dir / "a.xml", GroupFile("ga", "<p name=\"pa\" extname=\"mp4\"/>"));
    WriteFileBytes(dir / "b.xml", GroupFile("gb", "<p name=\"pb\" extname=\"avi\"/>"));
    // The elements are never closed, so the parser rejects the whole file and no partial group is
    // added.
    WriteFileBytes(dir / "broken.xml", "<profiles><group name=\"x\">");
    WriteFileBytes(dir / "noprofiles.xml", "<other><group name=\"x\"/></other>");
    WriteFileBytes(dir / "empty.xml", "<profiles/>");

    Catalogue catalogue;
    // Skipped entries are not an error: the result is 0 although most of the index is unusable.
    EXPECT_EQ(LoadCatalogue(catalogue, dir.path()), 0);
    // Of the ten nodes in the index only the first and the last count. "b.xml" comes first because
    // the index says so, not the alphabet.
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[0].name, "gb");
    EXPECT_EQ(catalogue[0].desc, "gb_desc");
    EXPECT_EQ(catalogue[0].icon, "icons/gb.png");
    EXPECT_EQ(catalogue[1].name, "ga");
    ASSERT_EQ(catalogue[1].profiles.size(), 1u);
    EXPECT_EQ(catalogue[1].profiles[0].extname, "mp4");
}

TEST(CatalogueTest, MissingOrBrokenIndexGivesAnEmptyCatalogue) {
    // An empty string stands for no index file at all; the other two are an index that does not
    // parse and one with the wrong root element.
    for (const char* menu : {"", "<items>", "<nothing/>"}) {
        TempDir dir;
        if (*menu != '\0') {
            WriteFileBytes(dir / "menu.xml", menu);
        }
        // A valid group file lies in the folder, so an empty result shows that group files are
        // found only through the index.
        WriteFileBytes(dir / "a.xml", GroupFile("ga", "<p name=\"pa\"/>"));
        Catalogue catalogue;
        EXPECT_EQ(LoadCatalogue(catalogue, dir.path()), 0);
        EXPECT_TRUE(catalogue.empty()) << menu;
    }
    TempDir dir;
    std::filesystem::create_directory(dir / "menu.xml");  // a folder where the index should be
    Catalogue catalogue;
    LoadCatalogue(catalogue, dir.path());
    EXPECT_TRUE(catalogue.empty());
}

// One file covers the rules together: element names below the root do not matter, only the first
// group is read, and each parameter's type and lists depend on how its step texts split.
TEST(CatalogueTest, ParametersFollowTheLoadingRules) {
    TempDir dir;
    WriteFileBytes(dir / "g.xml",
                   "<profiles>"
                   "<anyname name=\"g\">"
                   "<!-- comments between profiles are not profiles -->"
                   "<whatever name=\"p1\" desc=\"p1_desc\" icon=\"i.png\" extname=\"m4v\" format=\"mp4\">"
                   "<x name=\"vcodec\" group=\"video\" key=\"vcodec\" type=\"fixed\" def=\"mpeg4\"/>"
                   "<!-- a comment inside a profile is a parameter -->"
                   "<x name=\"abc\" group=\"video\" key=\"abc\" type=\"integer\" step=\"a,b,c\" def=\"b\"/>"
                   "<x name=\"drop\" key=\"drop\" step=\"1,2\" displaystep=\"one\"/>"
                   "<x name=\"single\" key=\"single\" type=\"integer\" step=\"5\" min=\"1\" max=\"9\" def=\"5\"/>"
                   "<x name=\"empties\" key=\"e\" type=\"list\" step=\"a,,b\" displaystep=\"x,y,z,\"/>"
                   "</whatever>"
                   "<empty name=\"p2\"/>"
                   "</anyname>"
                   "<second name=\"ignored\"><p name=\"p3\"/></second>"
                   "</profiles>");
    Catalogue catalogue;
    LoadProfileFile(catalogue, dir / "g.xml");
    ASSERT_EQ(catalogue.size(), 1u);
    // p1 and p2. The comment before p1 takes no slot here, unlike a comment among the parameters,
    // and p3 belongs to the second group, which is ignored.
    ASSERT_EQ(catalogue[0].profiles.size(), 2u);
    const ConvertSetting& p1 = catalogue[0].profiles[0];
    EXPECT_EQ(p1.name, "p1");
    EXPECT_EQ(p1.desc, "p1_desc");
    EXPECT_EQ(p1.icon, "i.png");
    EXPECT_EQ(p1.format, "mp4");
    // Seven nodes would be wrong to expect: "drop" has two steps but only one display text, so it
    // is left out, while the comment counts. Left are vcodec, the comment, abc, single and
    // empties.
    ASSERT_EQ(p1.parameters.size(), 5u);

    EXPECT_EQ(p1.parameters[0].value, "mpeg4");
    EXPECT_EQ(p1.parameters[0].type, "fixed");

    // The comment holds a slot with all fields empty, so it shifts the positions of the parameters
    // after it. Code that walks the list must cope with an empty key.
    const SubParameters& comment = p1.parameters[1];
    EXPECT_TRUE(comment.name.empty() && comment.key.empty() && comment.type.empty() && comment.value.empty());
    EXPECT_TRUE(comment.stepList.empty() && comment.displayList.empty());

    const SubParameters& abc = p1.parameters[2];
    // The file says "integer", but more than one step turns the type into "list". No display texts
    // are given, which is allowed, unlike a count that differs.
    EXPECT_EQ(abc.type, "list");
    EXPECT_EQ(abc.stepList, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(abc.displayList.empty());

    const SubParameters& single = p1.parameters[3];
    // A lone step without a comma does not make a list, so the declared type stays.
    EXPECT_EQ(single.type, "integer");
    EXPECT_EQ(single.min, "1");
    EXPECT_EQ(single.max, "9");

    const SubParameters& empties = p1.parameters[4];
    // Empty texts in the middle are kept, but one after the last comma is dropped. "a,,b" and
    // "x,y,z," thus both have three entries, so the counts agree and the parameter survives.
    EXPECT_EQ(empties.stepList, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(empties.displayList, (std::vector<std::string>{"x", "y", "z"}));

    EXPECT_TRUE(catalogue[0].profiles[1].parameters.empty());
}

TEST(CatalogueTest, GroupWithoutProfilesIsListedAndFirstChildIsTheGroup) {
    TempDir dir;
    WriteFileBytes(dir / "empty.xml", "<profiles><group name=\"lonely\"/></profiles>");
    // The first child node is the group whatever it is: here a comment, whose
    // attributes are all empty and which holds no profile.
    WriteFileBytes(dir / "comment.xml", "<profiles><!-- c --><group name=\"g\"><p name=\"p\"/></group></profiles>");
    Catalogue catalogue;
    LoadProfileFile(catalogue, dir / "empty.xml");
    // Loading appends: the group of the first file stays in front.
    LoadProfileFile(catalogue, dir / "comment.xml");
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[0].name, "lonely");
    EXPECT_TRUE(catalogue[0].profiles.empty());
    EXPECT_TRUE(catalogue[1].name.empty());
    EXPECT_TRUE(catalogue[1].profiles.empty());
}

// "dup" is found at group 0, profile 1 and again at group 1, profile 0, with different extensions
// to tell which one a search returned. "Case" is the last profile of the last group, so finding it
// takes a walk through everything.
Catalogue TwoGroups() {
    Catalogue catalogue(2);
    catalogue[0].profiles.resize(2);
    catalogue[0].profiles[0].name = "a";
    catalogue[0].profiles[1].name = "dup";
    catalogue[0].profiles[1].extname = "first";
    catalogue[1].profiles.resize(2);
    catalogue[1].profiles[0].name = "dup";
    catalogue[1].profiles[0].extname = "second";
    catalogue[1].profiles[1].name = "Case";
    return catalogue;
}

TEST(CatalogueTest, LookupsTakeTheFirstExactMatch) {
    const Catalogue catalogue = TwoGroups();
    ConvertSetting found;
    // Groups are searched in order, so the "dup" in group 0 wins even though the other one sits
    // earlier within its own group.
    ASSERT_TRUE(FindProfile(catalogue, "dup", found));
    EXPECT_EQ(found.extname, "first");
    // Both start at an invalid index, so the checks below show that the search wrote them.
    int group = -1;
    int profile = -1;
    ASSERT_TRUE(FindProfileIndex(catalogue, "Case", group, profile));
    EXPECT_EQ(group, 1);
    EXPECT_EQ(profile, 1);
    // Names are compared with case, and the empty name matches nothing because each profile here
    // has one.
    EXPECT_FALSE(FindProfile(catalogue, "case", found));
    EXPECT_FALSE(FindProfileIndex(catalogue, "", group, profile));

    // With two groups of two profiles, index 2 is one past the end on either side. Negative
    // indices must be refused as well, not turned into large unsigned ones.
    struct { int group, profile; bool ok; } cases[] = {
        {0, 0, true}, {1, 1, true}, {2, 0, false}, {-1, 0, false}, {0, -1, false}, {0, 2, false},
    };
    for (const auto& c : cases) {
        ConvertSetting out;
        EXPECT_EQ(GetProfile(catalogue, c.group, c.profile, out), c.ok) << c.group << "," << c.profile;
    }
}

TEST(CatalogueTest, FindParameterMatchesGroupAndNameAndCopies) {
    ConvertSetting profile;
    profile.parameters.resize(3);
    // The values are given by position: the sixth is stepList and the seventh is value. Reordering
    // the members of SubParameters would silently change what these rows mean.
    profile.parameters[0] = {"vb", "audio", "x", "", {}, {}, "wrong group", "", ""};
    profile.parameters[1] = {"vb", "video", "vb", "list", {}, {"1", "2"}, "1", "", ""};
    profile.parameters[2] = {"vb", "video", "vb", "list", {}, {}, "later", "", ""};
    SubParameters out;
    // The first row fails on its group and the third comes too late, so only the middle row can
    // supply the value "1".
    ASSERT_TRUE(FindParameter(profile, "video", "vb", out));
    EXPECT_EQ(out.value, "1");
    out.stepList.clear();  // a deep copy: the profile keeps its list
    EXPECT_EQ(profile.parameters[1].stepList.size(), 2u);
    EXPECT_FALSE(FindParameter(profile, "Video", "vb", out));
}

}  // namespace
}  // namespace vidmill
