#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vidmill {

class LangMgr;
struct UpdateOffer;

// The text of the offer window, line by line: the new version, its date, its
// importance, an empty line, and the release notes under their heading.
QString UpdateTipText(const LangMgr& languages, const UpdateOffer& offer, const std::string& describe);

// The Windows-style identifier of the program's locale (the system's unless the program
// sets another), which picks the release notes.
std::uint32_t SystemLocaleId();

// Offers a found update: what it brings, read from the server's description file in
// the user's language, and whether to download it now (OK) or later (Cancel).
class CUpdateTip : public QDialog {
    Q_OBJECT
public:
    CUpdateTip(const LangMgr& languages, const UpdateOffer& offer, const std::filesystem::path& descriptionFile,
               QWidget* parent = nullptr);
};

}  // namespace vidmill
