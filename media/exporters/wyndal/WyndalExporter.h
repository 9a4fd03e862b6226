// Wyndal's exporter object: DV AVI files with audio written on the host's thread, each YUY2 picture the
// host gives encoded by the outside software DV codec and written, with the PCM audio, by the DV AVI
// writer.
#pragma once

#include <cstdint>
#include <vector>

#include "media/exporters/zpi/AviWriter.h"
#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/OutputName.h"
#include "outside/gdi/Gdi.h"

namespace wyndal {

// String-table numbers of Wyndal's texts.
inline constexpr uint32_t kTextDialogTitle = 4;
inline constexpr uint32_t kTextFilter = 5;
inline constexpr uint32_t kTextCannotCreate = 11;
inline constexpr uint32_t kTextNoMemory = 14;
inline constexpr uint32_t kTextWritingFailed = 19;
inline constexpr uint32_t kTextFrameSize = 20;
inline constexpr uint32_t kTextFrameRate = 21;
inline constexpr uint32_t kTextOverwrite = 101;
inline constexpr uint32_t kTextDiskSpace = 102;
inline constexpr uint32_t kTextReferenceAvi = 103;
inline constexpr uint32_t kTextCancelled = 200;

// "KXWQ", the video stream's four-character code (first character in the lowest byte).
inline constexpr uint32_t kCodecKxwq = 0x5157584B;
// The encoder's input header's size word: 40, with 0xD800 in the high half for the encoder.
inline constexpr uint32_t kEncoderHeaderSize = 0xD8000028;
// Audio is asked for in blocks of this many frames' worth of samples; the last block only to the timeline's
// end.
inline constexpr int32_t kAudioBlockFrames = 30;

// The encoder: (input header, YUY2 pixels, DV frame) answering 0 or a negative code.
using DvEncode = int32_t (*)(const gdi::BitmapInfoHeader* header, const void* pixels, void* frame);

class WyndalExporter final : public zpi::ZPIExporter {
public:
    // outputs: the files the writer writes; encode: the DV encoder (the outside codec's by default).
    explicit WyndalExporter(zpi::ZPIExporterModule& module,
                            zpi::AviOutputs& outputs = zpi::SystemAviOutputs(), DvEncode encode = nullptr);
    // Finishes the file of a writer that is still open.
    ~WyndalExporter() override;

    // The output file name, which the settings page edits in place.
    char (&FileName())[zpi::kNameField] { return fileName_; }
    zpi::AviWriter& Writer() { return writer_; }
    const gdi::BitmapInfoHeader& EncoderHeader() const { return encoderHeader_; }

    static zpi::ZPIExporter* Make(zpi::ZPIExporterModule& module);

private:
    // 0 frames: 4 without a message; a size other than 720, 856 or 1024 × 480 or 576: 11 after text 20;
    // a rate other than 30000/1001 or 25/1: 11 after text 21.
    int32_t CheckOutput(const zpi::ZPIOutputDesc& desc) override;
    win32::Hwnd CreateSettingsPage(win32::Hwnd parent) override;
    int32_t WriteOutput(const zpi::ZPIExportRequest& request) override;

    // The questions before anything is created: false when the user declined.
    bool AskBeforeWriting(int64_t estimate, bool referenceNeeded);
    // Closes the writer and answers code after the text with the file name.
    int32_t Abandon(int32_t code, uint32_t text);

    char fileName_[zpi::kNameField] = {};
    zpi::AviWriter writer_;
    DvEncode encode_;
    gdi::BitmapInfoHeader encoderHeader_;
    zpi::ZPIFrameRecord frame_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> dvFrame_;
    zpi::ZPIAudioRecord audio_;
    std::vector<uint8_t> samples_;
};

} // namespace wyndal
