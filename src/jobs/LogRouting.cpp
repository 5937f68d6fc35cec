/*
 * Fans one library log line out to the jobs that claim it. Registries join and leave a
 * process-wide list, and the router asks each listed one for the ids of its claiming jobs, then
 * hands the line to the text hook once per id.
 */
#include "jobs/LogRouting.h"

#include "av/AvLibrary.h"
#include "av/AvLog.h"
#include "core/TaskTextHook.h"
#include "jobs/EncoderRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vidmill {
namespace {

// Live registries; guarded by RegistriesMutex(), which is taken before any
// registry's own lock.
std::mutex& RegistriesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<const EncoderRegistry*>& Registries() {
    static std::vector<const EncoderRegistry*> registries;
    return registries;
}

void RouteLine(const void* source, int level, const char* line) {
    std::vector<int> owners;
    {
        // The lock covers only the gathering of ids. The hook runs after it is released, so a slow
        // hook does not hold up registries being attached or detached.
        std::lock_guard lock(RegistriesMutex());
        for (const EncoderRegistry* registry : Registries()) {
            registry->CollectLogOwners(source, level, owners);
        }
    }
    for (const int jobId : owners) {
        TaskTextHook(jobId, line);
    }
}

}  // namespace

void AttachToLogRouting(const EncoderRegistry& registry) {
    static std::once_flag once;
    // A second thread attaching at the same time waits here until the first has finished the
    // setup, so no registry is listed before the router is installed.
    std::call_once(once, [] {
        av::InitAvLibraries();
        av::SetLogRouter(RouteLine);
    });
    std::lock_guard lock(RegistriesMutex());
    Registries().push_back(&registry);
}

void DetachFromLogRouting(const EncoderRegistry& registry) {
    std::lock_guard lock(RegistriesMutex());
    auto& registries = Registries();
    registries.erase(std::remove(registries.begin(), registries.end(), &registry), registries.end());
}

}  // namespace vidmill
