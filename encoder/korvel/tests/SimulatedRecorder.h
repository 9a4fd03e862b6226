// The simulated DVD recorder as a host meets it, for Korvel's end-to-end tests and its benchmark: the
// recording module registered, drive R: optical, one DVD-R recorder writing its disc image to a host
// file, and the real engine library loaded by path with its waits for the recorder skipped.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "encoder/korvel/DiscBuilder.h"
#include "outside/qorvel/SimulatedHost.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/Process.h"

namespace korvel_test {

class SimulatedRecorder {
public:
    SimulatedRecorder() = default;
    SimulatedRecorder(const SimulatedRecorder&) = delete;
    SimulatedRecorder& operator=(const SimulatedRecorder&) = delete;
    ~SimulatedRecorder() { Stop(); }

    // Sets everything up below `folder` (its "cdrom" folder is drive R:, its "registry" file the
    // system's registry), the recorder's first disc written to `image`. The engine's waits are skipped
    // through its test hook; an engine built without its test hooks (tests off) waits as it would
    // for a real recorder, unless `needHook` makes that a failure. "" on success, else what failed;
    // Stop undoes what was done in either case.
    std::string Start(const std::filesystem::path& folder, const std::filesystem::path& image,
                      const char* recordingModule, const char* engineLibrary, bool needHook = true) {
        std::string failed = host_.Start(folder, recordingModule);
        if (!failed.empty()) return failed;
        if (qorvel::AddRecorder(host_.Adapter(), 0, qorvel::DvdRecorderOnDriveR(image.string())) < 0)
            return "the recorder cannot be added";
        korvel::SetEngineLibrary(win32::HostPathToDriveC(std::filesystem::canonical(engineLibrary).string()));
        engine_ = dlopen(engineLibrary, RTLD_NOW | RTLD_LOCAL);
        if (engine_ == nullptr) return dlerror();
        const auto countSleeps =
            reinterpret_cast<void (*)(int32_t)>(dlsym(engine_, "ParvaneTestCountSleeps"));
        if (countSleeps != nullptr)
            countSleeps(1);
        else if (needHook)
            return "the engine lacks ParvaneTestCountSleeps";
        return "";
    }

    // Forgets the engine's recorders, unloads both libraries and removes the recorder and drive R:.
    void Stop() {
        if (engine_ != nullptr) {
            if (const auto forget =
                    reinterpret_cast<void (*)()>(dlsym(engine_, "ParvaneTestForgetRecorders")))
                forget();
            if (const auto countSleeps =
                    reinterpret_cast<void (*)(int32_t)>(dlsym(engine_, "ParvaneTestCountSleeps")))
                countSleeps(0);
            dlclose(engine_);
            engine_ = nullptr;
        }
        korvel::SetEngineLibrary("");
        host_.Stop();
    }

    int Adapter() const { return host_.Adapter(); }
    const qorvel::SimulatedHost& Host() const { return host_; }

private:
    qorvel::SimulatedHost host_;
    void* engine_ = nullptr;
};

} // namespace korvel_test
