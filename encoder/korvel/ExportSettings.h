// The settings record of one export to DVD, and the preferences file that keeps part of it between
// sessions ("Korvel.preferences", one fixed 548-byte little-endian record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/encoder-framework/Ports.h"

namespace korvel {

// The chosen encoder preset as the bytes of a preset file in memory, a port the framework reads
// (rewound before and after each load). Writes extend it.
class PresetStream final : public Tondrel::CPort {
public:
    PresetStream() = default;
    explicit PresetStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Tondrel::VResult Read(void* buffer, uint32_t size, uint32_t* got) override;
    Tondrel::VResult Write(const void* buffer, uint32_t size) override;
    Tondrel::VResult Seek(uint64_t position) override;
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

// Every choice of one export; owned by the export session. Texts are narrow, code page of the
// process, NUL-terminated within their 260 bytes.
struct ExportSettings {
    std::unique_ptr<Tondrel::CPort>
        presetStream; // set by the dialog (a preset file in memory or on disk), dropped by the encoder
    char presetName[260] = {};
    char burnerName[260] = {};
    int32_t presetFromSystemList = 0;
    uint8_t outputAudio = 1;
    uint8_t outputVideo = 1;
    int32_t fieldOrder = 1;  // 0 progressive, 1 upper field first, 2 lower field first
    int32_t exportRange = 0; // 0 the whole timeline, 1 the work area
    uint8_t maxBitrate = 0;
    uint8_t forceVBR = 0;
    std::string discLabel;
    uint8_t chaptersAtMarkers = 0;
    uint8_t chaptersAtEdits = 0; // written by the dialog, not used
    uint8_t loopPlayback = 0;
    int32_t recorderIndex = -1; // -1: none chosen
    int32_t recorderSpeed = 1;
    int32_t copies = 1;
    int32_t burnMode = 0;             // 0 burn, 1 test only, 2 test then burn
    int32_t isPAL = 0;                // set by the encoder from the preset's television standard
    double timelineDuration = 0;      // seconds
    double workAreaDuration = 0;      // seconds
    double videoBitrate = 0;          // Mbit/s, with maxBitrate
    std::vector<double> chapterTimes; // seconds from the start of the exported range
};

inline constexpr size_t kPreferencesBytes = 548;

// The Windows path of the file in the user's application-data folder (not made), "" when that
// folder cannot be had.
std::string PreferencesPath();

// Reads the file's fields over the record: a file shorter than the record fills the fields its
// bytes cover, whole fields only; the texts always end with a NUL at byte 259. Nothing for an empty
// path or a file that cannot be opened. Answers 1 in every case.
int ReadPreferences(const std::string& path, ExportSettings& settings);
// Writes the 548 bytes; nothing for an empty path or a file that cannot be made. Answers 1.
int WritePreferences(const std::string& path, const ExportSettings& settings);

// The record's kept fields as the file's bytes, and back (bytes beyond size keep the fields).
std::vector<uint8_t> PackPreferences(const ExportSettings& settings);
void UnpackPreferences(const uint8_t* bytes, size_t size, ExportSettings& settings);

} // namespace korvel
