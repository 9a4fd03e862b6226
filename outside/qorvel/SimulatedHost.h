// The simulated recorders as a host program meets them, for the end-to-end tests and benchmarks that
// record through the recording module: the system's registry in a file of its own, the recording
// module loaded by path and registered, drive R: an optical drive over a host folder, one adapter.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "outside/qorvel/Simulator.h"
#include "outside/win32/Registry.h"
#include "outside/win32/files/Drives.h"

namespace qorvel {

// A blank DVD-R in a DVD-R/-RW recorder named drive R:, its disc the file at `imagePath`. The library
// lists it as a virtual device (it has no mechanism), so that the engine takes no time between polls:
// a run records as fast as the machine computes.
inline RecorderConfig DvdRecorderOnDriveR(const std::string& imagePath) {
    RecorderConfig config;
    config.info.virtualAnswer = 1;
    config.features = {0x001F, 0x002F};
    config.sequential = true;
    config.immediatePolls = 0;
    config.info.driveLetter = 'R' - 'A';
    config.imagePath = imagePath;
    return config;
}

class SimulatedHost {
public:
    SimulatedHost() = default;
    SimulatedHost(const SimulatedHost&) = delete;
    SimulatedHost& operator=(const SimulatedHost&) = delete;
    ~SimulatedHost() { Stop(); }

    // Sets everything up below `folder` (its "cdrom" folder is drive R:, its "registry" file the
    // system's registry) with a fresh simulator; "" on success, else what failed. Stop undoes what was
    // done in either case.
    std::string Start(const std::filesystem::path& folder, const char* recordingModule) {
        std::filesystem::create_directories(folder / "cdrom");
        setenv("CORVANE_WIN32_REGISTRY", (folder / "registry").c_str(), 1);
        registry_ = true;
        Reset();
        module_ = dlopen(recordingModule, RTLD_NOW | RTLD_LOCAL);
        if (module_ == nullptr) return dlerror();
        const auto registerServer = reinterpret_cast<int32_t (*)()>(dlsym(module_, "DllRegisterServer"));
        if (registerServer == nullptr) return "the recording module does not register";
        // Registration sets about a thousand values: the hive is written once, at its end.
        win32::RegBeginChangeSet();
        const int32_t registered = registerServer();
        if (win32::RegEndChangeSet() != 0) return "the registry cannot be written";
        if (registered != 0) return "the recording module does not register";
        win32::DriveConfig cdrom;
        cdrom.hostFolder = (folder / "cdrom").string();
        cdrom.driveType = win32::kDriveCdrom;
        if (!win32::MapDrive('R', cdrom)) return "drive R: cannot be mapped";
        adapter_ = AddAdapter();
        return "";
    }

    // Forgets the simulator's drives, removes drive R:, unloads the recording module and gives the
    // registry back.
    void Stop() {
        if (!registry_) return;
        Reset();
        win32::UnmapDrive('R');
        if (module_ != nullptr) {
            if (const auto unregister =
                    reinterpret_cast<int32_t (*)()>(dlsym(module_, "DllUnregisterServer"))) {
                win32::RegBeginChangeSet();
                unregister();
                (void)win32::RegEndChangeSet();
            }
            dlclose(module_);
            module_ = nullptr;
        }
        unsetenv("CORVANE_WIN32_REGISTRY");
        registry_ = false;
        adapter_ = -1;
    }

    int Adapter() const { return adapter_; }

    // A fresh blank disc in the recorder at `target` of the adapter, its blocks going to `image` (an
    // old file there is removed first); answers the blocks the recorder had written until then, for
    // BlocksWritten to count the new disc's.
    int32_t LoadBlankDisc(int target, const std::string& image) const {
        std::error_code ignored;
        std::filesystem::remove(image, ignored);
        LoadBlankMedium(adapter_, target, image);
        return BlocksWritten(target);
    }
    // Blocks the recorder at `target` has written since it was added.
    int32_t BlocksWritten(int target) const { return GetRecorderState(adapter_, target).blocksWritten; }

private:
    bool registry_ = false;
    void* module_ = nullptr;
    int adapter_ = -1;
};

} // namespace qorvel
