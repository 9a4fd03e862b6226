// Test double of the MPEG still encoder: refuses the settings the real encoder refuses, with its errors,
// and otherwise writes a one-picture black MPEG still made by ffmpeg into the drive's host folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/ifo/StillFormats.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/StreamSessionMessages.h"

namespace stilldouble {

class FfmpegStillEncoder : public StillEncoder {
public:
    // Files for the folder T:\... land in `hostFolder`, which stands for it.
    explicit FfmpegStillEncoder(std::filesystem::path hostFolder) : hostFolder_(std::move(hostFolder)) {}

    void EncodeFile(const FileSpec& file, const StillEncodeSettings& settings,
                    WinPIPixmap& picture) override {
        ++calls;
        lastFile = file.GetPath();
        if (settings.videoMode != 1 && settings.videoMode != 2) Refuse("incorrect video mode");
        if (settings.aspect != 1 && settings.aspect != 7 && settings.aspect != 11 && settings.aspect != 2)
            Refuse("incorrect aspect");
        if (settings.format != 0 && settings.format != 1) Refuse("incorrect format");
        if (picture.GetWidth() != settings.width || picture.GetHeight() != settings.height)
            Refuse("picture size");
        if (!outsidetool::InUsrBin("ffmpeg")) throw std::runtime_error("ffmpeg is missing");
        const std::string codec = settings.format == 1 ? "mpeg2video" : "mpeg1video";
        const std::string path = (hostFolder_ / file.GetName()).string();
        int status = 0;
        outsidetool::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=black:size=" +
                             std::to_string(settings.width) + "x" + std::to_string(settings.height) +
                             ":rate=" + (settings.videoMode == 2 ? "30000/1001" : "25") +
                             " -frames:v 1 -c:v " + codec + " -threads 1 -aspect " +
                             (settings.aspect == 2 ? "16:9" : "4:3") + " -f " + codec + " '" + path +
                             "' >/dev/null 2>&1",
                         &status);
        if (status != 0) throw std::runtime_error("ffmpeg failed");
        // A still ends with a sequence end code, which ffmpeg leaves out.
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string("\x00\x00\x01\xB7", 4);
    }

    int calls = 0;
    std::string lastFile;

private:
    // The encoder's refusal: 'DVer' -19909 "Parameters not set properly for encode" with the context.
    [[noreturn]] static void Refuse(const char* context) {
        for (const TesmarMessage& record : StreamSessionMessages::kStreamSessionMessages)
            if (record.GetCode() == -19909) ThrowTesmarMessageWithContext(record, context);
        throw std::runtime_error(context);
    }

    std::filesystem::path hostFolder_;
};

} // namespace stilldouble
