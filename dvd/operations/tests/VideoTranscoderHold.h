// The MPEG video transcoder plug-in installed for a test on drive T: (re-encoding builds, motion menus).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "outside/win32/Process.h"

namespace buildtranscoder {

// The MPEG video transcoder plug-in in the host program's folder (T:\\app) and the transcoder registry
// over it, for the length of a video re-encoding build; `code` is the registry's result.
struct VideoTranscoder {
    // `host` is the folder of drive T:.
    explicit VideoTranscoder(const std::filesystem::path& host) {
        std::filesystem::create_directories(host / "app" / "TranscoderPlugins");
        testsupport::SetUpHostProgram(host);
        std::filesystem::copy_file(PLUGIN_CORVANEMPEGVIDEO, host / "app" / "TranscoderPlugins" / "mpv.dll");
        code = CreateTranscoderRegistry();
    }
    ~VideoTranscoder() {
        (void)DestroyTranscoderRegistry();
        testsupport::TearDownHostProgram();
    }
    VideoTranscoder(const VideoTranscoder&) = delete;
    VideoTranscoder& operator=(const VideoTranscoder&) = delete;
    int32_t code = 0;
};

} // namespace buildtranscoder
