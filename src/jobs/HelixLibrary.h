#pragma once

#include "jobs/HelixSdk.h"

#include <string>

namespace vidmill {

// The RealMedia producer SDK's library, loaded from "tools/" of an SDK folder (one that
// ends with '/') for one job, with its two exports.
class HelixLibrary {
public:
    HelixLibrary() = default;
    ~HelixLibrary() { Unload(); }
    HelixLibrary(const HelixLibrary&) = delete;
    HelixLibrary& operator=(const HelixLibrary&) = delete;

    // True when the library is loaded and has both exports. Otherwise false, with a line
    // in *problem naming what is missing (the folder, the library or an export).
    bool Load(const std::string& sdkFolder, std::string* problem);
    // Unloads the library; every SDK object must have been released.
    void Unload();

    SetDLLAccessPathFunction setAccessPath() const { return setAccessPath_; }
    HXTCreateJobFactoryFunction createJobFactory() const { return createJobFactory_; }

private:
    void* handle_ = nullptr;
    SetDLLAccessPathFunction setAccessPath_ = nullptr;
    HXTCreateJobFactoryFunction createJobFactory_ = nullptr;
};

// The SDK's search-path block for an SDK folder: "DT_Plugins", "DT_Codecs", "DT_EncSDK"
// and "DT_Common" with the folder's "plugins", "codecs", "tools" and "common", each as a
// zero-terminated "name=folder", then an empty text.
std::string HelixSearchPathBlock(const std::string& sdkFolder);

}  // namespace vidmill
