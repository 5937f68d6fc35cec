/*
 * Wraps a pugixml tree with file handling and typed access to node texts. Load or Read fills doc_
 * and remembers the path, SelectNode and CreateNode hand out nodes in that tree, and the Save
 * methods serialize it and replace the file through a temporary. The ReadChild and WriteChild
 * methods combine a lookup with a conversion from or to text. File operations, lookups and node
 * creation record their outcome in lastResult_, while the conversions report by return value
 * alone. Nodes are handles into doc_, so they must not be used after it is reset.
 */
#include "XmlDocument.h"

#include "AsciiCase.h"
#include "AtomicWrite.h"
#include "NumberText.h"
#include "SaveLock.h"
#include "XmlReformat.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace vidmill {

namespace {

// Comments and processing instructions stay in the tree: the catalogue reads comment
// nodes inside profiles.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Collects text and CDATA of the whole subtree in document order, so <a>x<b>y</b>z</a> gives
// "xyz". Comments and processing instructions have no children and add nothing.
void AppendText(const pugi::xml_node& node, std::string& out) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        out += node.value();
        return;
    }
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        AppendText(child, out);
    }
}

// Drops a namespace prefix: "x:item" becomes "item".
std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// True when the bytes hold nothing but white space and perhaps an XML declaration.
bool HoldsNothing(std::string_view bytes) {
    constexpr std::string_view kBlank = " \t\r\n";
    const size_t start = bytes.find_first_not_of(kBlank);
    if (start == std::string_view::npos) {
        return true;
    }
    bytes.remove_prefix(start);
    if (!bytes.starts_with("<?xml")) {
        return false;
    }
    const size_t end = bytes.find("?>");
    // Only blanks may follow the declaration. An unclosed declaration does not count as nothing.
    return end != std::string_view::npos && bytes.find_first_not_of(kBlank, end + 2) == std::string_view::npos;
}

bool IsRectSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == ':' || c == '/'; }

}  // namespace

bool XmlDocument::ParseFile() {
    const pugi::xml_parse_result result = doc_.load_file(path_.c_str(), kParseOptions);
    parseStatus_ = result.status;
    lastResult_ = result ? kOk : kFailed;
    return static_cast<bool>(result);
}

// When the file is missing and may not be created, the earlier path and tree are kept. In the
// other cases the old tree is dropped, and with it every node taken from it.
bool XmlDocument::Load(const std::filesystem::path& path, bool createIfMissing) {
    const bool exists = IsRegularFile(path);
    if (!exists && !createIfMissing) {
        lastResult_ = kFailed;
        return false;
    }
    path_ = path;
    doc_.reset();
    if (!exists) {
        // Saving the empty tree creates the file, since SavedBytes adds a declaration to it.
        return Save();
    }
    if (ParseFile()) {
        return true;
    }
    if (createIfMissing && parseStatus_ == pugi::status_no_document_element) {
        // A file without a top-level element (an empty file, say) is rewritten with
        // the declaration alone, like a missing one, so the caller can build on it.
        doc_.reset();
        return Save();
    }
    return false;
}

// Tells the reasons for a failure apart and, unlike Load, does not write to the file. The path is
// remembered in each case, so a later Save goes there.
XmlDocument::ReadResult XmlDocument::Read(const std::filesystem::path& path) {
    path_ = path;
    doc_.reset();
    if (!IsRegularFile(path)) {
        lastResult_ = kFailed;
        return ReadResult::kMissing;
    }
    if (ParseFile()) {
        return ReadResult::kRead;
    }
    // pugixml can leave a partly built tree after an error; it is dropped so that the caller does
    // not go on with half a document.
    doc_.reset();
    // The parser reports this status for stray text without an element too, so the bytes are read
    // again to tell an empty file from one with other contents.
    if (parseStatus_ == pugi::status_no_document_element) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (HoldsNothing(bytes)) {
            return ReadResult::kEmpty;
        }
    }
    return ReadResult::kDamaged;
}

bool XmlDocument::HasDeclaration() const {
    const pugi::xml_node first = doc_.first_child();
    return first && std::string_view(first.name()) == "xml";
}

// Changes the tree as well: a missing declaration is added as the first node and stays there for
// later saves.
std::string XmlDocument::SavedBytes() {
    if (!HasDeclaration()) {
        pugi::xml_node decl = doc_.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
    }
    std::ostringstream raw;
    // format_no_declaration stops pugixml from adding a declaration of its own; the declaration
    // node in the tree is still written.
    doc_.save(raw, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return ReformatXmlBytes(raw.str());
}

bool XmlDocument::Save() {
    const bool ok = WriteFileAtomically(path_, SavedBytes());
    lastResult_ = ok ? kOk : kFailed;
    return ok;
}

bool XmlDocument::Save(SaveLock& lock) {
    // The bytes go to the lock's target, not to path_, and the lock is used up whether or not this
    // succeeds. For a read-modify-write, take the lock before reading the file.
    const bool ok = lock.Commit(SavedBytes());
    lastResult_ = ok ? kOk : kFailed;
    return ok;
}

XmlNode XmlDocument::SelectNode(XmlNode parent, std::string_view name) {
    XmlNode node = Resolve(parent);
    size_t begin = 0;
    // A path of child names separated by '/' walks down from the parent.
    while (node && begin <= name.size()) {
        const size_t end = std::min(name.find('/', begin), name.size());
        const std::string part(name.substr(begin, end - begin));
        node = part.empty() ? XmlNode() : node.child(part.c_str());
        begin = end + 1;
    }
    lastResult_ = node ? kOk : kNothing;
    return node;
}

// Looking first lets repeated writes of a setting reuse its node instead of adding duplicates.
XmlNode XmlDocument::GetOrCreateNode(XmlNode parent, int type, std::string_view name) {
    XmlNode node = SelectNode(parent, name);
    return node ? node : CreateNode(parent, type, name);
}

// The name is used for elements only. Text, CDATA and comment nodes start without a value, which
// SetNodeText can then set.
XmlNode XmlDocument::CreateNode(XmlNode parent, int type, std::string_view name) {
    pugi::xml_node_type kind = pugi::node_null;
    switch (type) {
    case kElement: kind = pugi::node_element; break;
    case kText: kind = pugi::node_pcdata; break;
    case kCData: kind = pugi::node_cdata; break;
    case kComment: kind = pugi::node_comment; break;
    default: lastResult_ = kFailed; return {};
    }
    XmlNode target = Resolve(parent);
    // A document holds one top-level element: a new one replaces everything.
    if (target == doc_ && kind == pugi::node_element && doc_.document_element()) {
        // This also removes the declaration and top-level comments, and ends the life of all nodes
        // handed out before. SavedBytes puts a declaration back.
        doc_.remove_children();
    }
    XmlNode node = target.append_child(kind);
    // append_child returns an empty node when the target cannot have children, for example a text
    // node.
    if (!node) {
        lastResult_ = kFailed;
        return {};
    }
    if (kind == pugi::node_element) {
        node.set_name(std::string(name).c_str());
    }
    lastResult_ = kOk;
    return node;
}

XmlNode XmlDocument::FirstChild(XmlNode node) const { return Resolve(node).first_child(); }

// An empty node stays empty here, so a loop over siblings comes to an end.
XmlNode XmlDocument::NextSibling(XmlNode node) { return node ? node.next_sibling() : XmlNode(); }

int XmlDocument::NodeType(XmlNode node) {
    switch (node.type()) {
    case pugi::node_element: return kElement;
    case pugi::node_pcdata: return kText;
    case pugi::node_cdata: return kCData;
    case pugi::node_pi:
    case pugi::node_declaration: return kProcessingInstruction;
    case pugi::node_comment: return kComment;
    case pugi::node_document: return kDocument;
    case pugi::node_doctype: return 10;
    default: return 0;
    }
}

bool XmlDocument::NodeName(XmlNode node, std::string& name) {
    if (!node) {
        return false;
    }
    // Text and comment nodes have no name, so they give an empty string and still true.
    name = LocalName(node.name());
    return true;
}

bool XmlDocument::GetNodeText(XmlNode node, std::string& text) {
    if (!node) {
        return false;
    }
    // Gathered separately so that text keeps its old value when there is no node. An element
    // without text gives an empty string and true.
    std::string all;
    AppendText(node, all);
    text = std::move(all);
    return true;
}

bool XmlDocument::GetNodeInt(XmlNode node, int& value) {
    std::string text;
    if (!GetNodeText(node, text)) {
        return false;
    }
    // An existing node without leading digits sets value to 0 and still returns true.
    value = ParseIntPrefix(text);
    return true;
}

bool XmlDocument::GetNodeBool(XmlNode node, bool& value) {
    std::string text;
    if (!GetNodeText(node, text)) {
        return false;
    }
    // Any other text, including "1" or "true" with blanks around it, reads as false.
    value = EqualsIgnoreCase(text, "true");
    return true;
}

// Reads four integers split by runs of separators. In "10, 20, 30, 40" the first comma is found at
// index 2, the blank behind it is skipped, and parsing goes on at "20".
bool XmlDocument::GetNodeRect(XmlNode node, IntRect& rect) {
    std::string text;
    if (!GetNodeText(node, text)) {
        return false;
    }
    std::string_view rest = text;
    auto skipSeparators = [&rest] {
        while (!rest.empty() && IsRectSeparator(rest.front())) {
            rest.remove_prefix(1);
        }
    };
    int values[4] = {};
    skipSeparators();
    values[0] = ParseIntPrefix(rest);
    for (int k = 1; k < 4; ++k) {
        size_t sep = 0;
        while (sep < rest.size() && !IsRectSeparator(rest[sep])) {
            ++sep;
        }
        if (sep == rest.size()) {
            // Too few numbers, as in "10,20,30"; rect is assigned only after the loop and so keeps
            // its old value.
            return false;
        }
        rest.remove_prefix(sep + 1);
        skipSeparators();
        values[k] = ParseIntPrefix(rest);
    }
    rect = {values[0], values[1], values[2], values[3]};
    return true;
}

bool XmlDocument::SetNodeText(XmlNode node, std::string_view text) {
    if (!node) {
        return false;
    }
    // Only elements hold their text in a child node; the other kinds carry it as their own value.
    if (node.type() != pugi::node_element) {
        return node.set_value(std::string(text).c_str());
    }
    // Removes child elements and comments along with the old text, so this is meant for elements
    // that hold nothing but a value.
    node.remove_children();
    return text.empty() || node.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

bool XmlDocument::SetNodeInt(XmlNode node, int value) { return SetNodeText(node, std::to_string(value)); }

bool XmlDocument::SetNodeBool(XmlNode node, bool value) { return SetNodeText(node, value ? "true" : "false"); }

bool XmlDocument::SetNodeRect(XmlNode node, const IntRect& rect) {
    // Four numbers of at most 11 characters, three separators of two and the final zero need 51
    // bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d", rect.left, rect.top, rect.right, rect.bottom);
    return SetNodeText(node, text);
}

bool XmlDocument::GetAttribute(XmlNode node, std::string_view name, std::string& value) {
    // An empty node has the type node_null, so it is turned away here too.
    if (node.type() != pugi::node_element) {
        return false;
    }
    const pugi::xml_attribute attr = node.attribute(std::string(name).c_str());
    if (!attr) {
        return false;
    }
    value = attr.value();
    return true;
}

// This and the three readers below leave the output untouched when the child is missing, so a
// caller can put its default there beforehand.
bool XmlDocument::ReadChildText(XmlNode parent, std::string_view name, std::string& value) {
    return GetNodeText(SelectNode(parent, name), value);
}
bool XmlDocument::ReadChildInt(XmlNode parent, std::string_view name, int& value) {
    return GetNodeInt(SelectNode(parent, name), value);
}
bool XmlDocument::ReadChildBool(XmlNode parent, std::string_view name, bool& value) {
    return GetNodeBool(SelectNode(parent, name), value);
}
bool XmlDocument::ReadChildRect(XmlNode parent, std::string_view name, IntRect& rect) {
    return GetNodeRect(SelectNode(parent, name), rect);
}
// The writers create a missing child first. If that fails, the setter receives an empty node and
// returns false.
bool XmlDocument::WriteChildText(XmlNode parent, std::string_view name, std::string_view value) {
    return SetNodeText(GetOrCreateNode(parent, kElement, name), value);
}
bool XmlDocument::WriteChildInt(XmlNode parent, std::string_view name, int value) {
    return SetNodeInt(GetOrCreateNode(parent, kElement, name), value);
}
bool XmlDocument::WriteChildBool(XmlNode parent, std::string_view name, bool value) {
    return SetNodeBool(GetOrCreateNode(parent, kElement, name), value);
}
bool XmlDocument::WriteChildRect(XmlNode parent, std::string_view name, const IntRect& rect) {
    return SetNodeRect(GetOrCreateNode(parent, kElement, name), rect);
}

}  // namespace vidmill
