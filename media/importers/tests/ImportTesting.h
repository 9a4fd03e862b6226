// Support of the importer tests: a test host whose plug-ins folder holds the importer deliverables and
// whose media folder holds files ffmpeg made (on mapped drives), calls of the importer selectors as the
// host makes them, and byte surgery on AVI files for damaged and unusual inputs.
#pragma once

#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace importers::testing {

namespace fs = std::filesystem;
using vfw::testing::Bytes;
using vfw::testing::Decode;
using vfw::testing::Make;
using vfw::testing::Psnr;
using vfw::testing::Scratch;

// The plug-ins folder "P:\" (a folder of its own per suite) and the media folder "M:\" (the scratch folder
// ffmpeg writes into).
inline fs::path PluginFolder(const std::string& suite) {
    return Scratch() / ("Plug-ins-" + suite);
}
inline void MapFolders(const std::string& suite, const std::vector<std::string>& plugins) {
    const fs::path folder = PluginFolder(suite);
    fs::create_directories(folder);
    for (const std::string& plugin : plugins)
        fs::copy_file(plugin, folder / fs::path(plugin).filename(), fs::copy_options::overwrite_existing);
    win32::DriveConfig pluginDrive;
    pluginDrive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('P', pluginDrive));
    win32::DriveConfig mediaDrive;
    mediaDrive.hostFolder = Scratch().string();
    ASSERT_TRUE(win32::MapDrive('M', mediaDrive));
}

inline void UnmapFolders() {
    win32::UnmapDrive('P');
    win32::UnmapDrive('M');
}

// A test host over the plug-ins folder "P:\" with its importers loaded and the host's profile file
// (a Windows path, "" for none).
inline std::unique_ptr<host::TestHost> LoadedHost(const std::string& hostProfile = "") {
    host::TestHostConfig config;
    config.pluginsFolder = "P:\\";
    config.hostProfile = hostProfile;
    auto testHost = std::make_unique<host::TestHost>(config);
    testHost->LoadPlugins();
    return testHost;
}

inline void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(Scratch() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One file opened in an importer as the host opens it: selector 7, then the description.
struct OpenFile {
    host::ImportFileRec record{};
    host::ImportFileInfoRec info{};
    intptr_t cell = 0;
    int32_t opened = -1;
    int32_t described = -1;
};

inline std::unique_ptr<OpenFile> Open(host::TestHost& testHost, size_t importer, const std::string& name,
                                      uint32_t fileType) {
    auto file = std::make_unique<OpenFile>();
    file->record = testHost.FileRecord("M:\\" + name, fileType);
    file->opened = testHost.CallImporter(importer, host::ImportSel_OpenFile, &file->cell, &file->record);
    if (file->opened != host::kImportOk) return file;
    file->record.fileRef = file->cell;
    file->described =
        testHost.CallImporter(importer, host::ImportSel_GetFileInfo, &file->record, &file->info);
    return file;
}

inline void Close(host::TestHost& testHost, size_t importer, OpenFile& file) {
    testHost.CallImporter(importer, host::ImportSel_CloseFile, &file.cell, file.info.privateData);
    file.info.privateData = nullptr;
}

// Audio of a described file: `frames` frames from `start`, one buffer per host channel.
inline std::vector<std::vector<float>> Audio(host::TestHost& testHost, size_t importer, OpenFile& file,
                                             int64_t start, int32_t frames, int32_t* answer,
                                             float fill = -7.0f) {
    const int32_t channels = file.info.channelKind > 0 ? file.info.channelKind : 1;
    std::vector<std::vector<float>> out(size_t(channels),
                                        std::vector<float>(size_t(std::max(frames, 0)), fill));
    std::vector<float*> buffers;
    for (auto& channel : out) buffers.push_back(channel.data());
    host::ImportAudioRec request{};
    request.start = start;
    request.frames = frames;
    request.buffers = buffers.data();
    request.privateData = file.info.privateData;
    *answer = testHost.CallImporter(importer, host::ImportSel_ImportAudio, reinterpret_cast<void*>(file.cell),
                                    &request);
    return out;
}

// A resource of a loaded module, as bytes ("" when it has none).
inline std::string Resource(void* module, const char* type, uint16_t id) {
    const win32::HRSRC found = win32::FindResourceA(module, win32::MakeIntResourceA(id), type);
    if (found == nullptr) return "";
    return std::string(static_cast<const char*>(win32::LoadResource(module, found)),
                       win32::SizeofResource(module, found));
}

// Picture row y (from the top) of a host buffer.
inline const uint8_t* PixelRow(host::Vrpix* pixels, int32_t y) {
    const host::Rect bounds = host::vrpixGetBounds(pixels);
    return host::vrpixGetPixels(pixels) +
           size_t(bounds.bottom - 1 - y) * size_t(host::vrpixGetRowbytes(pixels));
}

// Offsets in an AVI file: the n-th chunk of an id (its header), -1 when there is none. Chunks are
// searched at every byte, which is enough for the small files of the tests.
inline long ChunkAt(const std::vector<uint8_t>& bytes, const char* id, int n = 0) {
    for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, id, 4) == 0 && n-- == 0) return long(at);
    }
    return -1;
}

// The data offsets of the 'movi' chunks of an id ("01wb"), in file order.
inline std::vector<long> DataChunks(const std::vector<uint8_t>& bytes, const char* id) {
    std::vector<long> chunks;
    const long movi = ChunkAt(bytes, "movi");
    for (long at = movi + 4; at >= 0 && size_t(at) + 8 <= bytes.size();) {
        const uint32_t size = vfw::Le32(bytes.data() + at + 4);
        if (std::memcmp(bytes.data() + at, "idx1", 4) == 0) break;
        if (std::memcmp(bytes.data() + at, id, 4) == 0) chunks.push_back(at + 8);
        if (std::memcmp(bytes.data() + at, "LIST", 4) == 0) {
            at += 12;
            continue;
        }
        at += 8 + long(size) + long(size & 1);
    }
    return chunks;
}

// Picture sizes of widths that are no multiple of 16 (among them 854 and 426, the 16:9 SD widths) and of
// heights that are none either: where a picture's rows leave libswscale's vector code no room for a
// whole block, it once left the columns past the last multiple of 16 black.
struct PictureSize {
    int32_t width, height;
};
inline constexpr PictureSize kOddPictureSizes[] = {
    {318, 242}, {322, 242}, {324, 238}, {426, 250}, {854, 470}};

// The B, G, R bytes of the box's rows of a host buffer, top row first.
inline std::string BgrOfBox(host::Vrpix* pixels, const host::Rect& box) {
    std::string bgr;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            bgr.append(reinterpret_cast<const char*>(PixelRow(pixels, y) + 4 * x), 3);
    return bgr;
}
// The B, G, R bytes of B, G, R, A pixels.
inline std::string BgrOfBgra(const char* bgra, size_t pixels) {
    std::string bgr;
    for (size_t n = 0; n < pixels; ++n) bgr.append(bgra + 4 * n, 3);
    return bgr;
}
// Where two pictures of B, G, R rows of the width first differ ("x,y ours B G R, theirs B G R"), and how
// many pixels differ; "" when every pixel is equal.
inline std::string FirstDifference(const std::string& ours, const std::string& theirs, int32_t width) {
    if (ours.size() != theirs.size())
        return "sizes " + std::to_string(ours.size()) + " and " + std::to_string(theirs.size());
    size_t differing = 0, first = ours.size();
    for (size_t n = 0; n + 3 <= ours.size(); n += 3) {
        if (ours.compare(n, 3, theirs, n, 3) == 0) continue;
        if (differing++ == 0) first = n;
    }
    if (differing == 0) return "";
    const auto value = [](const std::string& bgr, size_t n) {
        return std::to_string(uint8_t(bgr[n])) + " " + std::to_string(uint8_t(bgr[n + 1])) + " " +
               std::to_string(uint8_t(bgr[n + 2]));
    };
    const size_t pixel = first / 3;
    return std::to_string(pixel % size_t(width)) + "," + std::to_string(pixel / size_t(width)) + " ours " +
           value(ours, first) + ", theirs " + value(theirs, first) + "; " + std::to_string(differing) +
           " pixels differ";
}

} // namespace importers::testing
