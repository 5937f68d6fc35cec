/*
 * Builds the catalogue of conversion profiles from XML files and looks entries up in it.
 * LoadCatalogue reads the index menu.xml and hands the listed files to LoadProfileFile, which
 * appends one group per usable file; ReadProfile and ReadParameter turn the nodes below into
 * profiles and parameters. Lookups go by name or by a pair of group and profile indexes. Such a
 * pair is a plain position, so it stays valid only while the order of the catalogue does not
 * change.
 */
#include "catalogue/Catalogue.h"

#include "i18n/SplitText.h"
#include "i18n/XmlDocument.h"

#include <string>
#include <vector>

namespace vidmill {

namespace {

// The attribute's text, empty when missing (also for nodes that are not elements).
std::string Attribute(XmlNode node, std::string_view name) {
    std::string value;
    // Clearing on failure keeps the result empty whatever the call left in value.
    if (!XmlDocument::GetAttribute(node, name, value)) {
        value.clear();
    }
    return value;
}

SubParameters ReadParameter(XmlNode node) {
    SubParameters param;
    param.name = Attribute(node, "name");
    param.group = Attribute(node, "group");
    param.key = Attribute(node, "key");
    param.type = Attribute(node, "type");
    param.value = Attribute(node, "def");
    param.min = Attribute(node, "min");
    param.max = Attribute(node, "max");
    SplitText(Attribute(node, "step"), ",", true, param.stepList);
    SplitText(Attribute(node, "displaystep"), ",", true, param.displayList);
    return param;
}

ConvertSetting ReadProfile(const XmlDocument& doc, XmlNode node) {
    ConvertSetting profile;
    profile.icon = Attribute(node, "icon");
    profile.name = Attribute(node, "name");
    profile.desc = Attribute(node, "desc");
    profile.extname = Attribute(node, "extname");
    profile.format = Attribute(node, "format");
    // Every child node is a parameter, whatever its kind: a comment inside a profile
    // yields a parameter with all fields empty (which produces no option).
    for (XmlNode child = doc.FirstChild(node); child; child = XmlDocument::NextSibling(child)) {
        SubParameters param = ReadParameter(child);
        // An empty display list is fine and keeps the parameter. Three values with two display
        // texts, however, drop the whole parameter, since texts and values are paired by position.
        if (!param.displayList.empty() && param.displayList.size() != param.stepList.size()) {
            continue;  // display texts that do not match the values: dropped silently
        }
        // More than one value makes the parameter a list, whatever type the file declares.
        if (param.stepList.size() > 1 && param.type != "list") {
            param.type = "list";
        }
        profile.parameters.push_back(std::move(param));
    }
    return profile;
}

std::string JoinPath(const std::filesystem::path& folder, std::string_view name) {
    std::string path = folder.string();
    path += '/';
    path += name;
    return path;
}

}  // namespace

// Appends to the catalogue without clearing it, so a second call on the same folder adds the
// groups again. Groups follow the order of the items in menu.xml. The result is 0 on every path,
// so it does not tell whether anything was loaded.
int LoadCatalogue(Catalogue& catalogue, const std::filesystem::path& folder) {
    std::vector<std::string> files;
    {
        XmlDocument index;
        if (!index.Load(JoinPath(folder, "menu.xml"), false)) {
            return 0;
        }
        const XmlNode items = index.SelectNode({}, "items");
        // (A null node would stand for the document itself, hence the test.)
        for (XmlNode node = items ? index.FirstChild(items) : XmlNode(); node; node = XmlDocument::NextSibling(node)) {
            std::string name;
            std::string file;
            if (XmlDocument::NodeType(node) == XmlDocument::kElement && XmlDocument::NodeName(node, name) &&
                name == "item" && XmlDocument::GetAttribute(node, "filename", file)) {
                files.push_back(JoinPath(folder, file));
            }
        }
    }
    for (const std::string& file : files) {
        // The result is not checked: a file that cannot be read adds no group and the remaining
        // files still load.
        LoadProfileFile(catalogue, file);
    }
    return 0;
}

int LoadProfileFile(Catalogue& catalogue, const std::filesystem::path& file) {
    XmlDocument doc;
    if (!doc.Load(file, false)) {
        return 0;
    }
    const XmlNode profiles = doc.SelectNode({}, "profiles");
    if (!profiles) {
        return 0;
    }
    // The first child node is the group, whatever its name or kind.
    const XmlNode groupNode = doc.FirstChild(profiles);
    if (!groupNode) {
        return 0;
    }
    LeftShowItem group;
    group.name = Attribute(groupNode, "name");
    group.desc = Attribute(groupNode, "desc");
    group.icon = Attribute(groupNode, "icon");
    for (XmlNode node = doc.FirstChild(groupNode); node; node = XmlDocument::NextSibling(node)) {
        // Unlike the parameters in ReadProfile, non-element nodes are skipped here; a comment
        // would otherwise become a profile with an empty name.
        if (XmlDocument::NodeType(node) == XmlDocument::kElement) {
            group.profiles.push_back(ReadProfile(doc, node));
        }
    }
    // Reached even when the group holds no profiles, so an empty group still takes up an index.
    catalogue.push_back(std::move(group));
    return 0;
}

// Names are compared exactly and the first match in group order wins, so a later profile of the
// same name can be reached only by its indexes. Both outputs are left untouched when nothing
// matches.
bool FindProfileIndex(const Catalogue& catalogue, std::string_view name, int& group, int& profile) {
    for (size_t g = 0; g < catalogue.size(); ++g) {
        const std::vector<ConvertSetting>& profiles = catalogue[g].profiles;
        for (size_t p = 0; p < profiles.size(); ++p) {
            if (profiles[p].name == name) {
                group = static_cast<int>(g);
                profile = static_cast<int>(p);
                return true;
            }
        }
    }
    return false;
}

bool FindProfile(const Catalogue& catalogue, std::string_view name, ConvertSetting& out) {
    int group = 0;
    int profile = 0;
    return FindProfileIndex(catalogue, name, group, profile) && GetProfile(catalogue, group, profile, out);
}

// Checks both indexes before use, so -1 or an index equal to the size returns false and leaves out
// as it was. On success out receives a copy, which the caller can change without altering the
// catalogue.
bool GetProfile(const Catalogue& catalogue, int group, int profile, ConvertSetting& out) {
    if (group < 0 || static_cast<size_t>(group) >= catalogue.size()) {
        return false;
    }
    const std::vector<ConvertSetting>& profiles = catalogue[static_cast<size_t>(group)].profiles;
    if (profile < 0 || static_cast<size_t>(profile) >= profiles.size()) {
        return false;
    }
    out = profiles[static_cast<size_t>(profile)];
    return true;
}

bool FindParameter(const ConvertSetting& profile, std::string_view group, std::string_view name, SubParameters& out) {
    for (const SubParameters& param : profile.parameters) {
        // Both group and name must match, as the same name may occur in several groups; key plays
        // no part.
        if (param.group == group && param.name == name) {
            out = param;
            return true;
        }
    }
    return false;
}

}  // namespace vidmill
