#pragma once

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vidmill {

class SaveLock;

struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const IntRect&) const = default;
};

// A node reference; a null node is "no node". Where a parent is taken, a null parent
// means the document itself.
using XmlNode = pugi::xml_node;

// The document object through which settings, language files and the profile catalogue
// are read and written. One object per file, used by one thread. Saved files get the
// XML declaration and the tab-indented, CR LF layout of ReformatXmlBytes.
class XmlDocument {
public:
    // DOM node types as the callers know them.
    enum NodeKind { kElement = 1, kText = 3, kCData = 4, kProcessingInstruction = 7, kComment = 8, kDocument = 9 };
    // lastResult values: 0 success, 1 completed without a result (nothing found),
    // negative on failure.
    static constexpr int kOk = 0;
    static constexpr int kNothing = 1;
    static constexpr int kFailed = -1;

    // Reads the file. A missing file (or, with createIfMissing, a file without a
    // top-level element such as an empty one) is written holding the declaration alone
    // when createIfMissing is set; without it, false.
    bool Load(const std::filesystem::path& path, bool createIfMissing);
    // What Read found.
    enum class ReadResult {
        kRead,     // a document with a top-level element
        kMissing,  // no such file, or not a regular file
        kEmpty,    // nothing but white space and perhaps the declaration: nothing to lose
        kDamaged,  // anything else: text that does not parse, cut short or garbage
    };
    // Parses the file without ever writing it; the path becomes the one Save writes.
    ReadResult Read(const std::filesystem::path& path);

    // Writes the document to the loaded path (declaration added when missing, layout
    // reformatted). False when the file could not be written.
    bool Save();
    // The same through a held lock on the file, which ends with the save.
    bool Save(SaveLock& lock);

    XmlNode SelectNode(XmlNode parent, std::string_view name);
    XmlNode GetOrCreateNode(XmlNode parent, int type, std::string_view name);
    XmlNode CreateNode(XmlNode parent, int type, std::string_view name);
    XmlNode FirstChild(XmlNode node) const;
    static XmlNode NextSibling(XmlNode node);
    static int NodeType(XmlNode node);
    static bool NodeName(XmlNode node, std::string& name);

    static bool GetNodeText(XmlNode node, std::string& text);
    static bool GetNodeInt(XmlNode node, int& value);
    static bool GetNodeBool(XmlNode node, bool& value);
    static bool GetNodeRect(XmlNode node, IntRect& rect);
    static bool SetNodeText(XmlNode node, std::string_view text);
    static bool SetNodeInt(XmlNode node, int value);
    static bool SetNodeBool(XmlNode node, bool value);
    static bool SetNodeRect(XmlNode node, const IntRect& rect);
    static bool GetAttribute(XmlNode node, std::string_view name, std::string& value);

    bool ReadChildText(XmlNode parent, std::string_view name, std::string& value);
    bool ReadChildInt(XmlNode parent, std::string_view name, int& value);
    bool ReadChildBool(XmlNode parent, std::string_view name, bool& value);
    bool ReadChildRect(XmlNode parent, std::string_view name, IntRect& rect);
    bool WriteChildText(XmlNode parent, std::string_view name, std::string_view value);
    bool WriteChildInt(XmlNode parent, std::string_view name, int value);
    bool WriteChildBool(XmlNode parent, std::string_view name, bool value);
    bool WriteChildRect(XmlNode parent, std::string_view name, const IntRect& rect);

    int lastResult() const { return lastResult_; }
    const std::filesystem::path& path() const { return path_; }

private:
    bool HasDeclaration() const;
    // The document as saved: declaration added when missing, layout reformatted.
    std::string SavedBytes();
    bool ParseFile();
    XmlNode Resolve(XmlNode node) const { return node ? node : XmlNode(doc_); }

    int lastResult_ = kOk;
    pugi::xml_parse_status parseStatus_ = pugi::status_ok;
    std::filesystem::path path_;
    pugi::xml_document doc_;
};

}  // namespace vidmill
