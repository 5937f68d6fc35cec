/*
 * Finds the translation files of a folder and holds the key-to-text table of one of them.
 * ScanLanguages fills the list that SelectLanguage searches by name, so it has to run first;
 * SelectLanguage then passes the matching path to LoadStrings, which fills the table GetText
 * reads. Each file is parsed twice in this scheme, once for its description and again when its
 * strings are wanted.
 */
#include "LangMgr.h"

#include "AsciiCase.h"
#include "XmlDocument.h"

#include <algorithm>
#include <system_error>

namespace vidmill {

namespace {

bool HasXmlExtension(const std::filesystem::path& file) { return EqualsIgnoreCase(file.extension().string(), ".xml"); }

// "\n" becomes a line feed, then "\t" a tab; every other backslash stays.
std::string Unescape(std::string text) {
    // Each pass swaps two characters for one and resumes at pos + 1, just behind the inserted
    // character. The four characters a\nb thus become three.
    for (const auto& [from, to] : {std::pair{"\\n", '\n'}, std::pair{"\\t", '\t'}}) {
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + 1)) {
            text.replace(pos, 2, 1, to);
        }
    }
    return text;
}

}  // namespace

bool LangMgr::ScanLanguages(const std::filesystem::path& folder) {
    languages_.clear();
    // The list is already cleared here, so a folder path of fewer than three characters leaves no
    // languages listed.
    if (folder.native().size() < 3) {
        return false;
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (HasXmlExtension(it->path()) && it->is_regular_file(ec)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        XmlDocument doc;
        // The false argument keeps a missing file from being created. A file that cannot be parsed
        // is passed over and the scan goes on.
        if (!doc.Load(file, false)) {
            continue;
        }
        const XmlNode root = doc.SelectNode({}, "langfile");
        // An empty parent makes SelectNode search from the document, as the line above does, so a
        // missing root must be caught before the next lookup.
        const XmlNode info = root ? doc.SelectNode(root, "langinfo") : XmlNode();
        if (!info) {
            continue;
        }
        LangInfo entry;
        doc.ReadChildText(info, "name", entry.name);
        doc.ReadChildText(info, "creator", entry.creator);
        doc.ReadChildText(info, "desc", entry.desc);
        doc.ReadChildText(info, "tip", entry.tip);
        doc.ReadChildText(info, "localid", entry.localid);
        // Only the name is required, since languages are selected by it; any other child that is
        // missing leaves its field empty.
        if (!entry.name.empty()) {
            entry.path = file.string();
            languages_.push_back(std::move(entry));
        }
    }
    return !languages_.empty();
}

std::string LangMgr::GetLanguageName(int index) const {
    if (index < 0 || index >= GetLanguageCount()) {
        return {};
    }
    return languages_[static_cast<size_t>(index)].name;
}

bool LangMgr::LoadStrings(const std::filesystem::path& file) {
    XmlDocument doc;
    if (!doc.Load(file, false)) {
        return false;
    }
    const XmlNode root = doc.SelectNode({}, "langfile");
    if (!root) {
        return false;
    }
    const XmlNode language = doc.SelectNode(root, "language");
    // Up to here a failure keeps the previous table. From here on the old strings are gone, so a
    // file without string elements ends with an empty table and false.
    strings_.clear();
    // Only element children count; a later element with the same key wins.
    for (XmlNode node = language.first_child(); node; node = node.next_sibling()) {
        if (XmlDocument::NodeType(node) != XmlDocument::kElement) {
            continue;
        }
        std::string key;
        std::string text;
        XmlDocument::NodeName(node, key);
        XmlDocument::GetNodeText(node, text);
        strings_.insert_or_assign(std::move(key), Unescape(std::move(text)));
    }
    return !strings_.empty();
}

bool LangMgr::SelectLanguage(std::string_view requested) {
    std::string name = requested.empty() ? DefaultLanguageName() : std::string(requested);
    // Runs at most twice: when the requested name is not listed, the second pass looks for
    // "English", and a miss there ends the loop.
    for (;;) {
        const auto found = std::find_if(languages_.begin(), languages_.end(),
                                        [&](const LangInfo& info) { return EqualsIgnoreCase(info.name, name); });
        if (found != languages_.end()) {
            if (!LoadStrings(found->path)) {
                return false;
            }
            // Set only after the strings have loaded, so a failed load leaves the earlier path in
            // place.
            currentFile_ = found->path;
            return true;
        }
        if (EqualsIgnoreCase(name, "English")) {
            return false;
        }
        name = "English";
    }
}

const std::string& LangMgr::GetText(std::string_view key) const {
    // GetText returns a reference, so a miss needs a string that outlives the call. A reference to
    // a found text lasts only until LoadStrings next clears or overwrites the table.
    static const std::string empty;
    const auto found = strings_.find(key);
    return found == strings_.end() ? empty : found->second;
}

std::string DisplayText(const LangMgr& languages, std::string_view key) {
    const std::string& text = languages.GetText(key);
    return text.empty() ? std::string(key) : text;
}

}  // namespace vidmill
