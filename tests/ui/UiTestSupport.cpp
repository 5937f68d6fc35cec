/*
 * Gives window tests a temporary program folder whose data folders are links to the built ones,
 * and a core started on it. The constructor prepares folder and environment; StartCore must run
 * before core() is used.
 */
#include "UiTestSupport.h"

#include "app/ProgramFolder.h"

#include <QMessageBox>
#include <cstdlib>

namespace vidmill::test {

QString TakeWarning(QWidget* window) {
    auto* box = window->findChild<QMessageBox*>(QStringLiteral("WarningBox"));
    if (box == nullptr) {
        return {};
    }
    const QString text = box->text();
    // Without its name the box is not found again, even if it outlives close().
    box->setObjectName(QString());
    box->close();
    return text;
}

std::string BuiltProgramFolder() { return VIDMILL_PROGRAM_DIR "/"; }

UiProgramFolder::UiProgramFolder() {
    for (const char* folder : {"lang", "profiles", "icons", "devicepic", "manual"}) {
        std::filesystem::create_directory_symlink(BuiltProgramFolder() + folder, dir_ / folder);
    }
    setenv("XDG_VIDEOS_DIR", dir_.path().c_str(), 1);
    setenv("LC_ALL", "C", 1);
    SetProgramFolder(dir_.path());
}

UiProgramFolder::~UiProgramFolder() {
    // The core goes first, while its program folder is still set.
    core_.reset();
    SetProgramFolder({});
}

VidmillCore& UiProgramFolder::StartCore(const std::string& basicSettings) {
    WriteFileBytes(dir_ / "Vidmill.xml", "<Marvane><Basic>" + basicSettings + "</Basic></Marvane>");
    core_ = std::make_unique<VidmillCore>();
    core_->Start();
    return *core_;
}

}  // namespace vidmill::test
