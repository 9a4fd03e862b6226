// Tests of Gorvel loaded as the DV player loads it: each export copies its whole stored frame and
// nothing more, and the frames are DV that ffprobe, ffmpeg's strict decoder, libdv and the image
// renderer read as the picture they name.
#include <gtest/gtest.h>
#include <libdv/dv.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "title/layers/common/tests/DynamicSymbols.h"

namespace {

using ReadFn = void (*)(void*, uint32_t);
using DecompressFn = int32_t (*)(const void*, int32_t, void*, int32_t, int32_t, int32_t, uint32_t, uint32_t);

// One row ties an exported function to the stored frame it must return. The byte count also tells
// the system: the tests take 120000 as 525 lines and anything else as 625.
struct Frame {
    const char* exportName;
    const char* file; // the committed frame in GORVEL_FRAMES
    uint32_t bytes;
};

// The order matters, because the black-frame test picks rows 2, 3 and 6 by index. The symbol test
// builds its full list of expected frame exports from this table, so a new export needs a row
// here.
const Frame kFrames[] = {
    {"ExportedGorvel_ReadPlayingOnHardwareDVFrameNTSC", "playingonhardware-525.dv", 120000},
    {"ExportedGorvel_ReadPlayingOnHardwareDVFramePAL", "playingonhardware-625.dv", 144000},
    {"ExportedGorvel_ReadBlackDVFrameNTSC", "black-525.dv", 120000},
    {"ExportedGorvel_ReadBlackDVFramePAL", "black-625.dv", 144000},
    {"ExportedGorvel_ReadNotYetRenderedDVFrameNTSC", "notyetrendered-525.dv", 120000},
    {"ExportedGorvel_ReadNotYetRenderedDVFramePAL", "notyetrendered-625.dv", 144000},
    {"ExportedGorvel_ReadColorBarsDVFrameNTSC", "colorbars-525.dv", 120000},
    {"ExportedGorvel_ReadColorBarsDVFramePAL", "colorbars-625.dv", 144000},
};

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return streamrest::ReadRest(in);
}

// Returns what the command printed to its standard output; error text is included only when the
// command itself redirects it. ok is true only when the pipe opened and the command ended with
// exit status 0.
std::string RunCommand(const std::string& command, bool& ok) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe) return output;
    char buffer[512];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    // pclose waits for the command to end and returns its status, so it comes after the loop has
    // read the output to its end.
    ok = pclose(pipe) == 0;
    return output;
}

// Each test gets its own loaded module and temporary folder.
class GorvelTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = win32::LoadLibraryA(win32::HostPathToDriveC(GORVEL_FILE).c_str());
        ASSERT_NE(module_, nullptr);
        // mkdtemp replaces the X characters in place, so this must be a writable array. folder_ is
        // set only once the folder exists, which keeps TearDown from removing a path that was
        // never made.
        char pattern[] = "/tmp/corvane-gorvel-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // This runs even when SetUp stopped early, hence the checks on the module and the folder. The
    // files go first because rmdir removes only an empty folder.
    void TearDown() override {
        if (module_) win32::FreeLibrary(module_);
        for (const std::string& path : written_) unlink(path.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }
    ReadFn Export(const char* name) { return reinterpret_cast<ReadFn>(win32::GetProcAddress(module_, name)); }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder_ + "/" + name;
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before an outside program is given its path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        written_.push_back(path);
        return path;
    }
    // The frame as the export hands it out.
    std::vector<uint8_t> Read(const Frame& frame) {
        std::vector<uint8_t> buffer(frame.bytes);
        Export(frame.exportName)(buffer.data(), frame.bytes);
        return buffer;
    }

    win32::HMODULE module_ = nullptr;
    std::string folder_;
    std::vector<std::string> written_;
};

TEST_F(GorvelTest, EachExportCopiesItsWholeFrameAndNoMore) {
    using Fn = void (*)();
    Fn initialize = reinterpret_cast<Fn>(win32::GetProcAddress(module_, "ExportedGorvel_Initialize"));
    Fn terminate = reinterpret_cast<Fn>(win32::GetProcAddress(module_, "ExportedGorvel_Terminate"));
    ASSERT_TRUE(initialize && terminate);
    initialize();
    for (const Frame& frame : kFrames) {
        SCOPED_TRACE(frame.exportName);
        const ReadFn read = Export(frame.exportName);
        ASSERT_NE(read, nullptr);
        std::string committed = GORVEL_FRAMES;
        committed.append("/").append(frame.file);
        const std::vector<uint8_t> stored = ReadFile(committed);
        // Must hold before the comparison below, which walks the whole stored file and would run
        // past the buffer if the file were larger.
        ASSERT_EQ(stored.size(), frame.bytes);
        // The call offers 64 bytes more than the frame: for 525 lines that is 120064, of which
        // 120000 are copied, so the bytes from index 120000 on must still be 0xA7.
        std::vector<uint8_t> buffer(frame.bytes + 64, 0xA7);
        read(buffer.data(), uint32_t(buffer.size()));
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), buffer.begin()));
        EXPECT_EQ(buffer[frame.bytes], 0xA7) << "the byte after the frame";
        EXPECT_EQ(buffer.back(), 0xA7);
        // A smaller buffer gets what fits; a null one nothing.
        std::vector<uint8_t> small(1000 + 1, 0xA7);
        // The buffer has 1001 bytes but only 1000 are offered, which leaves the last one as a
        // guard.
        read(small.data(), 1000);
        EXPECT_TRUE(std::equal(small.begin(), small.end() - 1, stored.begin()));
        EXPECT_EQ(small.back(), 0xA7);
        read(nullptr, frame.bytes);
    }
    terminate();
}

TEST_F(GorvelTest, ShowsOnlyItsExportsAndItsResourceTable) {
    bool ok = false;
    const std::set<std::string> shown = DefinedDynamicSymbols(GORVEL_FILE, ok);
    ASSERT_TRUE(ok) << "nm failed";
    std::set<std::string> expected{"ExportedGorvel_Initialize", "ExportedGorvel_Terminate",
                                   "win32_resource_table"};
    for (const Frame& frame : kFrames) expected.insert(frame.exportName);
    // The sets must be equal, so an extra visible symbol fails the test just as a missing one
    // does.
    EXPECT_EQ(shown, expected);
}

TEST_F(GorvelTest, OutsideReadersSeeDvOfEachSystem) {
    for (const Frame& frame : kFrames) {
        SCOPED_TRACE(frame.exportName);
        const std::vector<uint8_t> bytes = Read(frame);
        const bool ntsc = frame.bytes == 120000;
        const std::string path = Write(frame.file, bytes);
        bool ok = false;
        const std::string streams = RunCommand("ffprobe -v error -f dv -show_entries "
                                               "stream=codec_name,width,height,pix_fmt -of csv=p=0 '" +
                                                   path + "'",
                                               ok);
        ASSERT_TRUE(ok) << "ffprobe failed";
        // The systems differ in chroma sampling as well as height: 4:1:1 for 525 lines, 4:2:0 for
        // 625.
        EXPECT_EQ(streams, ntsc ? "dvvideo,720,480,yuv411p\n" : "dvvideo,720,576,yuv420p\n");
        // The decoder is told to fail on damage instead of concealing it. Its messages go to
        // standard error, so they are redirected into the captured output, which must stay empty.
        const std::string strict =
            RunCommand("ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode "
                       "-xerror -f dv -i '" +
                           path + "' -f null - 2>&1",
                       ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(strict, "");
        dv_decoder_t* decoder = dv_decoder_new(FALSE, FALSE, FALSE);
        ASSERT_NE(decoder, nullptr);
        // A negative result means the header was refused; otherwise the call fills in the system
        // and frame size checked next.
        ASSERT_GE(dv_parse_header(decoder, bytes.data()), 0);
        EXPECT_EQ(decoder->system, ntsc ? e_dv_system_525_60 : e_dv_system_625_50);
        EXPECT_EQ(decoder->frame_size, int(frame.bytes));
        dv_decoder_free(decoder);
    }
}

TEST_F(GorvelTest, BlackFramesDecompressToBlack) {
    win32::HMODULE nostrel = win32::LoadLibraryA(win32::HostPathToDriveC(NOSTREL_FILE).c_str());
    ASSERT_NE(nostrel, nullptr);
    const auto decompress =
        reinterpret_cast<DecompressFn>(win32::GetProcAddress(nostrel, "ExportedIR_DecompressDV"));
    ASSERT_NE(decompress, nullptr);
    constexpr uint32_t kBgra = 0x61726762;
    // The 525-line colour bars serve as a counter-check: a decompressor that turned everything
    // black would pass the first two frames but fail here.
    for (const Frame& frame : {kFrames[2], kFrames[3], kFrames[6]}) {
        SCOPED_TRACE(frame.exportName);
        const std::vector<uint8_t> bytes = Read(frame);
        const int32_t height = frame.bytes == 120000 ? 480 : 576;
        // The fill of 0x55 (85) lies between the two limits, above 3 and below 150, so a picture
        // left untouched fails for the black frames and the bars alike.
        std::vector<uint8_t> pixels(size_t(720) * height * 4, 0x55);
        ASSERT_EQ(
            decompress(bytes.data(), int32_t(bytes.size()), pixels.data(), 720 * 4, 720, height, kBgra, 0),
            0);
        int brightest = 0;
        // Takes the largest colour value of the whole picture; the fourth byte of each pixel,
        // alpha, is left out.
        for (size_t i = 0; i < pixels.size(); i += 4)
            brightest = std::max({brightest, int(pixels[i]), int(pixels[i + 1]), int(pixels[i + 2])});
        // This compares pointers, not text. The loop runs over copies of the rows, but a copy
        // keeps the same file pointer.
        if (frame.file == kFrames[6].file) {
            EXPECT_GT(brightest, 150) << "the bars are no black frame";
        } else {
            EXPECT_LE(brightest, 3);
        }
    }
    win32::FreeLibrary(nostrel);
}

} // namespace
