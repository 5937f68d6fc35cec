/*
 * Keeps a started core and a main frame on it for the task list tests, and writes their short
 * clips.
 */
#include "TaskListSupport.h"

#include "GenerateClip.h"

#include <QtTest>

namespace vidmill::test {

TaskListFixture::TaskListFixture(const std::string& basicSettings) {
    folder_.StartCore(basicSettings);
    // The frame is built on the core, so StartCore has to come first.
    frame_ = std::make_unique<CMainFrame>(folder_.core());
    frame_->resize(1000, 700);
}

// The frame goes before the folder that holds its core.
TaskListFixture::~TaskListFixture() { frame_.reset(); }

QStringList TaskListFixture::MakeClips(const std::vector<std::string>& names, const std::string& folder) {
    QStringList paths;
    const std::filesystem::path dir = folder_.dir() / folder;
    std::filesystem::create_directories(dir);
    ClipSpec spec;
    spec.seconds = 1.0;
    spec.width = 96;
    spec.height = 64;
    for (const std::string& name : names) {
        const std::filesystem::path path = dir / name;
        if (!GenerateClip(path, spec)) {
            // A failed write only warns; its path is still returned, so the result matches the
            // names one for one.
            qWarning("could not write %s", path.c_str());
        }
        paths << QString::fromStdString(path.string());
    }
    return paths;
}

QString TaskListFixture::OutputFolder() const { return QString::fromStdString((folder_.dir() / "out").string()); }

}  // namespace vidmill::test
