// The updater with a handle on its install steps, for the tests. The environment names
// one step and its occurrence, "STEP:N" (steps: locked, entry, staged, swapped,
// started): with STOP_AT the updater kills itself there (SIGKILL, as a crash or a shut
// down machine would end it); with PAUSE_AT it creates the file PAUSE_FILE and waits
// until that file is gone.
#include "UpdaterRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using vidmill::InstallStep;

struct Target {
    InstallStep step = InstallStep::kLocked;
    int occurrence = 0;  // 0: none
};

Target ParseTarget(const char* text) {
    static const std::map<std::string, InstallStep> kSteps{{"locked", InstallStep::kLocked},
                                                           {"entry", InstallStep::kEntryWritten},
                                                           {"staged", InstallStep::kStaged},
                                                           {"swapped", InstallStep::kSwapped},
                                                           {"started", InstallStep::kStarted}};
    if (text == nullptr) {
        return {};
    }
    const std::string value = text;
    const size_t colon = value.find(':');
    const auto step = kSteps.find(value.substr(0, colon));
    if (colon == std::string::npos || step == kSteps.end()) {
        return {};
    }
    return {step->second, std::stoi(value.substr(colon + 1))};
}

}  // namespace

int main(int argc, char** argv) {
    const Target stop = ParseTarget(std::getenv("STOP_AT"));
    const Target pause = ParseTarget(std::getenv("PAUSE_AT"));
    const char* pauseFile = std::getenv("PAUSE_FILE");
    std::map<InstallStep, int> seen;
    const auto step = [&](InstallStep point) {
        const int count = ++seen[point];
        if (stop.occurrence == count && stop.step == point) {
            std::raise(SIGKILL);
        }
        if (pause.occurrence == count && pause.step == point && pauseFile != nullptr) {
            std::ofstream(pauseFile) << "paused\n";
            while (std::filesystem::exists(pauseFile)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    };
    return vidmill::RunUpdater(std::vector<std::string>(argv + 1, argv + argc), step);
}
