/*
 * Loads the producer SDK's shared library at run time and looks up its two entry points, so the
 * program can start without the SDK. Load checks the folder, the file, the loading and the exports
 * in that order and reports the first that fails; after a failure no handle is kept.
 * HelixSearchPathBlock separately builds the text that tells the SDK where its own folders are.
 */
#include "jobs/HelixLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vidmill {
namespace {

// The error_code overload makes an unreadable path count as false instead of throwing.
bool IsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

bool HelixLibrary::Load(const std::string& sdkFolder, std::string* problem) {
    // Lets Load be called again; objects from an earlier load must be released by then.
    Unload();
    if (!IsDirectory(sdkFolder)) {
        *problem = "RealMedia needs the producer SDK: its folder \"" + sdkFolder + "\" is missing";
        return false;
    }
    // Joined without adding a separator, so sdkFolder must end with '/'.
    const std::string library = sdkFolder + "tools/" + kHxtSessionLibrary;
    if (!Exists(library)) {
        *problem = "RealMedia needs the producer SDK: its library \"" + library + "\" is missing";
        return false;
    }
    // Clears any older error, so that the text read after dlopen belongs to this call.
    dlerror();
    // RTLD_NOW resolves undefined functions here, so a missing dependency fails the load and not a
    // later call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
    handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        *problem = "The RealMedia producer library \"" + library +
                   "\" cannot be loaded: " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    setAccessPath_ = reinterpret_cast<SetDLLAccessPathFunction>(dlsym(handle_, kHxtSetAccessPathExport));
    createJobFactory_ = reinterpret_cast<HXTCreateJobFactoryFunction>(dlsym(handle_, kHxtCreateJobFactoryExport));
    const char* missing = setAccessPath_ == nullptr      ? kHxtSetAccessPathExport
                          : createJobFactory_ == nullptr ? kHxtCreateJobFactoryExport
                                                         : nullptr;
    if (missing != nullptr) {
        *problem = "The RealMedia producer library \"" + library + "\" has no export \"" + missing + "\"";
        // Drops the export that was found as well, so that callers never see half a pair.
        Unload();
        return false;
    }
    return true;
}

void HelixLibrary::Unload() {
    // The pointers lead into the library and would dangle once it is closed. A second call finds
    // no handle and does nothing.
    setAccessPath_ = nullptr;
    createJobFactory_ = nullptr;
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

std::string HelixSearchPathBlock(const std::string& sdkFolder) {
    static constexpr const char* kEntries[][2] = {
        {"DT_Plugins", "plugins"},
        {"DT_Codecs", "codecs"},
        {"DT_EncSDK", "tools"},
        {"DT_Common", "common"},
    };
    std::string block;
    for (const auto& [name, folder] : kEntries) {
        block += name;
        block += '=';
        block += sdkFolder;
        block += folder;
        // Appended as a char, since a "\0" literal would add nothing. For "/opt/sdk/" the first
        // entry is "DT_Plugins=/opt/sdk/plugins" and its zero.
        block += '\0';
    }
    block += '\0';
    return block;
}

}  // namespace vidmill
