// Exports through the deliverable Opalen as the second interface's host drives it: settings stored
// through the settings page, the output described, the frames pulled from the host's callback on the
// graph's streaming thread; ffprobe and ffmpeg judge the AVI files.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/exporters/opalen/AviSettingsPage.h"
#include "media/exporters/opalen/CompressorList.h"
#include "media/exporters/opalen/ExportGraph.h"
#include "media/exporters/opalen/OpalenExporter.h"
#include "media/exporters/tests/HostPictures.h"
#include "media/exporters/tests/PluginDrives.h"
#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/OutputName.h"
#include "outside/com/Com.h"
#include "outside/dshow/VideoCompressors.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"

namespace {

using namespace zpi;
using vfw::testing::Scratch;
using ZpiExecuteFunction = int32_t (*)(uintptr_t handle, uint32_t command, uintptr_t a, void* b);

// A 32-bit picture of this size takes 96 × 64 × 4 = 24,576 bytes. A 24-bit row takes 288 bytes,
// already a multiple of 4, so these pictures have no row padding.
constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 64;
constexpr int32_t kFrames = 5;

// The host's side of one export: what its video callback answers and what it was asked.
struct HostExport {
    // Frames count from 0, so -1 matches none and the host answers every frame.
    int32_t failAt = -1; // the frame answered with failAnswer
    int32_t failAnswer = 0;
    // Points at a flag that the test owns, which must outlive the export because the callback
    // keeps reading it.
    const std::atomic<bool>* holdUntil = nullptr; // frame 1 waits until it is set
    bool blank = false;                           // every pixel 0
    // Guards the two lists below while the callback fills them. The tests read them without the
    // lock, once the export has returned.
    std::mutex mutex;
    std::vector<int32_t> frames;
    // Copies of the records as they arrived. The sizes and formats stay readable afterwards, but
    // topRow points into a buffer that belonged to that one call.
    std::vector<ZPIFrameRecord> records;
};

// Answers 0 once the picture is written; another answer stops the export. The request is noted
// before anything else, so a frame that is refused still appears in the host's list.
int32_t HostVideo(intptr_t hostValue, ZPIFrameRecord* frame) {
    auto& host = *reinterpret_cast<HostExport*>(hostValue);
    {
        // The lock ends with this block, so a frame held further down does not keep the mutex
        // while it waits.
        std::lock_guard hold(host.mutex);
        host.frames.push_back(frame->frame);
        host.records.push_back(*frame);
    }
    if (frame->frame == host.failAt) return host.failAnswer;
    // Keeps the exporter's call from returning until another thread sets the flag, which imitates
    // a host that has stopped delivering.
    if (frame->frame == 1 && host.holdUntil != nullptr)
        while (!host.holdUntil->load()) std::this_thread::yield();
    if (host.blank) {
        // The stride is negative for bottom-up pictures, so this turns it into a positive row
        // length, for example -384 into 384.
        const size_t rowBytes = static_cast<size_t>(-frame->stride);
        // The top row lies last in memory, so the buffer begins height - 1 rows before it. With 64
        // rows of 384 bytes, clearing starts 63 × 384 bytes below topRow and covers all 24,576
        // bytes, padding included.
        std::memset(frame->topRow - rowBytes * static_cast<size_t>(frame->height - 1), 0,
                    rowBytes * static_cast<size_t>(frame->height));
        return 0;
    }
    // The picture top-down through the negative stride.
    const int32_t bytes = frame->bitsPerPixel / 8;
    for (int32_t y = 0; y < frame->height; ++y) {
        // The offset is widened before it is multiplied. Each step of y moves one row down the
        // picture, which is one row back in memory.
        uint8_t* row = frame->topRow + static_cast<intptr_t>(frame->stride) * y;
        for (int32_t x = 0; x < frame->width; ++x) {
            uint8_t bgra[4];
            host::TestPixel(frame->frame, x, y, bgra);
            // Copies 4 bytes for 32-bit frames and 3 for 24-bit ones, where the fourth byte is
            // dropped.
            std::memcpy(row + bytes * x, bgra, static_cast<size_t>(bytes));
        }
    }
    return 0;
}

// The request needs a sound callback, but the exporter is expected to leave it alone: a call fails
// the test and gets an error answer.
int32_t HostAudio(intptr_t, ZPIAudioRecord*) {
    ADD_FAILURE() << "Opalen asked for sound";
    return 1;
}

// 30000 / 1001 is about 29.97 frames a second. The pair stays a fraction so that the file's rate
// can be compared exactly.
ZPIOutputRecord Description(int32_t frames, int32_t width = kWidth, int32_t height = kHeight) {
    ZPIOutputRecord record;
    record.size = sizeof record;
    record.desc.width = width;
    record.desc.height = height;
    record.desc.frameCount = frames;
    record.desc.timeScale = 30000;
    record.desc.frameDuration = 1001;
    return record;
}

// Drives the loaded plug-in through its one exported function. The library is shared by the suite,
// while each test gets its own exporter object, host window and set of compressors.
class OpalenExportTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The drives are mapped before the library loads and unmapped after it is freed. Names on
        // M: end up in the scratch folder, where the tests look for the files.
        exporters::testing::MapPluginDrives(PLUGIN_OPALEN, "opalen-export");
        library_ = win32::LoadLibraryA(PLUGIN_OPALEN);
        ASSERT_NE(library_, nullptr);
        execute_ = reinterpret_cast<ZpiExecuteFunction>(win32::GetProcAddress(library_, "ZPIExecute"));
        ASSERT_NE(execute_, nullptr);
        win32::WndClassA hostClass;
        // The host window needs no behaviour of its own; it serves as the parent handed to the
        // settings page.
        hostClass.windowProc = &win32::DefWindowProcA;
        hostClass.className = "OpalenExportHost";
        win32::RegisterClassA(&hostClass);
    }
    static void TearDownTestSuite() {
        win32::FreeLibrary(library_);
        exporters::testing::UnmapPluginDrives();
    }
    void SetUp() override {
        // COM is initialised on the thread that makes the export calls, and TearDown balances it
        // after the exporter object is gone.
        ASSERT_GE(com::CoInitialize(nullptr), 0);
        // Starting from an empty device list keeps the codec entries at fixed positions, which the
        // tests select by number.
        dshow::ClearDevices();
        dshow::AddStandInCompressors();
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
        host_ = win32::CreateWindowExA(0, "OpalenExportHost", "", 0xCF0000, 0, 0, 640, 480, 0, 0, nullptr,
                                       nullptr);
        // Handle 1 addresses the create command, before an object exists. The new object's handle
        // comes back in object_ and is passed with the later commands.
        ASSERT_EQ(execute_(1, ZPICmd_CreateExporter, 0, &object_), kZpiOk);
    }
    void TearDown() override {
        // Tests that replace the exporter store the new handle in object_, so this releases
        // whichever one is current.
        EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
        win32::DestroyWindow(host_);
        dshow::ClearDevices();
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
        com::CoUninitialize();
    }

    // The page opened with the file chosen in its save dialog, the codec list entry selected (0 is
    // uncompressed), and the settings stored as the host asks; the page.
    win32::Hwnd Configure(const std::string& file, int32_t codecEntry) {
        // Each export writes a new file (a file left by an earlier run would be asked about).
        const std::string name = zpi::WithAviExtension(file.substr(3));
        // The first three characters are the drive, so "M:\opalen-plain" leaves "opalen-plain",
        // which becomes "opalen-plain.AVI". A file on another drive is not reached here; the test
        // that uses one empties its own folder.
        std::filesystem::remove(Scratch() / name);
        // The answer has to be queued before the page opens, since no user is there to answer the
        // save dialog.
        win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile(file));
        ZPISettingsRequest request{sizeof(ZPISettingsRequest), host_, 0};
        EXPECT_EQ(execute_(object_, ZPICmd_ShowSettings, 0, &request), kZpiOk);
        // Dispatches whatever opening the page has posted, and stops when the queue is empty
        // instead of blocking, so the page has settled before it is used.
        win32::Msg message;
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) win32::DispatchMessageA(&message);
        const win32::Hwnd page = request.page;
        EXPECT_NE(page, 0u);
        if (codecEntry > 0) {
            // Selecting an entry by message does not make a combo box notify its parent, so the
            // notification below is sent by hand. Without it the page would not learn of the new
            // codec.
            win32::SendDlgItemMessageA(page, opalen::kIdCodecList, win32::kCbSetCurSel,
                                       static_cast<win32::WParam>(codecEntry), 0);
            // WM_COMMAND carries the notification code in the high 16 bits and the control's
            // identifier in the low 16.
            win32::SendMessageA(page, win32::kWmCommand,
                                static_cast<win32::WParam>(win32::kCbnSelChange) << 16 | opalen::kIdCodecList,
                                0);
        }
        // The answer 1 means that the page accepted and stored its values. The page stays open,
        // and the caller destroys it after the export.
        EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
        return page;
    }
    // Describes the output, then runs the export to its end. The export's answer is returned
    // unchecked because several tests expect a failure.
    int32_t Export(HostExport& host, int32_t frames = kFrames, int32_t width = kWidth,
                   int32_t height = kHeight) {
        ZPIOutputRecord output = Description(frames, width, height);
        EXPECT_EQ(execute_(object_, ZPICmd_SetOutput, 0, &output), kZpiOk);
        // The host's address travels as a plain integer and comes back as the callback's first
        // argument. It has to stay valid until the export command returns.
        ZPIExportRequest request{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host), &HostVideo,
                                 &HostAudio};
        return execute_(object_, ZPICmd_Export, 0, &request);
    }
    static std::string Texts() {
        std::string texts;
        // Every text is followed by a bar, so two boxes give "A|B|" and an empty result means that
        // no box was shown.
        for (const win32::MessageBoxCall& call : win32::MessageBoxCalls()) texts += call.text + "|";
        return texts;
    }
    static std::string Probe(const std::string& path) {
        // Counting frames makes ffprobe read the stream instead of trusting the header's number.
        // Its error output joins the result, so a complaint also breaks an exact comparison.
        return vfw::testing::Run(
            "ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,pix_fmt,width,height,"
            "r_frame_rate,nb_read_frames -of default=nw=1 '" +
            path + "' 2>&1");
    }
    // FFmpeg's output arguments for the decoded pictures, as B, G, R rows.
    static constexpr const char* kDecoded = "-f rawvideo -pix_fmt bgr24";
    static std::string Decoded(const std::string& path) { return vfw::testing::Decode(path, kDecoded); }

    static inline win32::HMODULE library_ = nullptr;
    static inline ZpiExecuteFunction execute_ = nullptr;
    uintptr_t object_ = 0;
    win32::Hwnd host_ = 0;
};

TEST_F(OpalenExportTest, UncompressedFramesReadAsBgraAtTheNtscRate) {
    const win32::Hwnd page = Configure("M:\\opalen-plain", 0);
    HostExport host;
    // The texts of the message boxes are added to a failure, as they usually name the step that
    // went wrong.
    ASSERT_EQ(Export(host), kZpiOk) << Texts();
    win32::DestroyWindow(page);
    EXPECT_EQ(Texts(), "");
    // Frames 0 to 4 were asked for, each in a 32-bit bottom-up record whose top row is the buffer's last.
    EXPECT_EQ(host.frames, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    ASSERT_FALSE(host.records.empty());
    const ZPIFrameRecord& record = host.records[0];
    // The record's size is its own: its address field makes it 48 bytes in 64-bit code.
    EXPECT_EQ(record.size, sizeof(ZPIFrameRecord));
    EXPECT_EQ(record.pixelFormat, kZpiPixelBgra);
    EXPECT_EQ(record.width, kWidth);
    EXPECT_EQ(record.height, kHeight);
    // 96 pixels of 4 bytes make 384 bytes a row, negative because the rows run bottom-up.
    EXPECT_EQ(record.stride, -4 * kWidth);
    EXPECT_EQ(record.bitsPerPixel, 32);
    EXPECT_EQ(record.constant3, 3);
    // The name without a dot got ".AVI"; the file holds video alone.
    const std::string avi = (Scratch() / "opalen-plain.AVI").string();
    EXPECT_EQ(Probe(avi), "codec_name=rawvideo\ncodec_type=video\nwidth=96\nheight=64\npix_fmt=bgra\n"
                          "r_frame_rate=30000/1001\nnb_read_frames=5\n");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 5 × 96 × 64 × 3
    // = 92,160 binary bytes.
    EXPECT_TRUE(Decoded(avi) == exporters::testing::HostPictures(kFrames, kWidth, kHeight))
        << "the decoded pictures differ from the host's";
}

TEST_F(OpalenExportTest, CompressorsWriteMotionJpegThatDecodesStrictly) {
    // Entry 1 takes RGB and has quality and boxes; entry 2 takes only YUY2, so the graph converts.
    struct Case {
        int32_t entry;
        const char* file;
        bool qualityEnabled;
    };
    const Case cases[] = {{1, "opalen-mjpg", true}, {2, "opalen-yuv", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The first case uses the exporter from SetUp. The second gets a fresh one, so no settings
        // of the first carry over.
        if (c.entry == 2) {
            EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
            ASSERT_EQ(execute_(1, ZPICmd_CreateExporter, 0, &object_), kZpiOk);
        }
        const win32::Hwnd page = Configure(std::string("M:\\") + c.file + ".avi", c.entry);
        EXPECT_EQ(win32::IsWindowEnabled(win32::GetDlgItem(page, opalen::kIdQualitySlider)),
                  c.qualityEnabled);
        EXPECT_EQ(win32::IsWindowEnabled(win32::GetDlgItem(page, opalen::kIdConfig)), c.qualityEnabled);
        if (c.qualityEnabled) {
            // The compressor's default quality, 75 %, and key-frame rate, 15.
            char text[8] = {};
            win32::GetWindowTextA(win32::GetDlgItem(page, opalen::kIdQualityEdit), text, sizeof text);
            // The number is padded on the left to three characters, hence the leading space.
            EXPECT_STREQ(text, " 75");
            // Presses the configure button as a click would; the check below then reads which of
            // the compressor's boxes was shown.
            win32::SendMessageA(page, win32::kWmCommand,
                                static_cast<win32::WParam>(win32::kBnClicked) << 16 | opalen::kIdConfig, 0);
            EXPECT_EQ(dshow::TakeShownCompressorBoxes(), "config");
        }
        HostExport host;
        ASSERT_EQ(Export(host), kZpiOk) << Texts();
        win32::DestroyWindow(page);
        ASSERT_FALSE(host.records.empty());
        // 24-bit frames for a compressor: rows of 3 × 96 bytes.
        EXPECT_EQ(host.records[0].pixelFormat, kZpiPixelBgr);
        EXPECT_EQ(host.records[0].stride, -288);
        const std::string avi = (Scratch() / (std::string(c.file) + ".avi")).string();
        // Every packet read, stopping at the first error, and nothing printed; the pictures beside it.
        int status = -1;
        std::string printed;
        // The function returns one string for each set of output arguments, and only one set is
        // passed.
        const std::string decoded =
            vfw::testing::CheckedDecodeWith("-xerror", avi, {kDecoded}, &status, &printed)[0];
        // Joins exit status and output in one comparison: a silent success gives "=ok", while a
        // failure shows FFmpeg's own words in the test log.
        EXPECT_EQ(printed + (status == 0 ? "=ok\n" : ""), "=ok\n");
        const std::string probed = Probe(avi);
        EXPECT_NE(probed.find("codec_name=mjpeg"), std::string::npos) << probed;
        EXPECT_NE(probed.find("r_frame_rate=30000/1001\nnb_read_frames=5\n"), std::string::npos) << probed;
        // Motion JPEG loses detail, so the pictures are held to a minimum likeness in decibels,
        // not to equality.
        EXPECT_GT(
            exporters::testing::Psnr(decoded, exporters::testing::HostPictures(kFrames, kWidth, kHeight)),
            28.0);
    }
}

// The peak signal-to-noise ratio of the columns [first, end) of B, G, R pictures of the width.
double ColumnsPsnr(const std::string& decoded, const std::string& pictures, int32_t width, int32_t first,
                   int32_t end) {
    std::string ours, theirs;
    // The pictures follow one another without gaps, so this counts the rows of all frames
    // together: two frames of 318 × 242 give 484 rows.
    const size_t rows = pictures.size() / (size_t(width) * 3);
    for (size_t y = 0; y < rows; ++y) {
        // The byte offset of the first wanted column in row y, at 3 bytes a pixel.
        const size_t at = (y * size_t(width) + size_t(first)) * 3;
        // Appending from an offset beyond the string's end throws, so callers check first that
        // both strings have the same size.
        ours.append(decoded, at, size_t(end - first) * 3);
        theirs.append(pictures, at, size_t(end - first) * 3);
    }
    return exporters::testing::Psnr(ours, theirs);
}

// The host's pictures at widths and heights that are no multiple of 16: uncompressed every pixel of
// every column is the host's; through the graph's MJPEG compressor, from RGB and through the colour
// converter's YUY2, the columns past the last multiple of 16 decode as close to the host's as the rest.
TEST_F(OpalenExportTest, PicturesOfEveryWidthAreWrittenInEveryColumn) {
    struct Size {
        int32_t width, height;
    };
    // The widths leave 14, 2, 4, 10 and 6 columns past a multiple of 16. Most also need row
    // padding at 24 bits, such as 318 × 3 = 954 bytes padded to 956. All are even, because YUY2
    // stores pixels in pairs.
    const Size sizes[] = {{318, 242}, {322, 242}, {324, 238}, {426, 250}, {854, 470}};
    for (const int32_t entry : {0, 1, 2}) {
        for (const Size& size : sizes) {
            // An exporter object for each export.
            EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
            ASSERT_EQ(execute_(1, ZPICmd_CreateExporter, 0, &object_), kZpiOk);
            const std::string name = "opalen-width-" + std::to_string(entry) + "-" +
                                     std::to_string(size.width) + "x" + std::to_string(size.height) + ".avi";
            SCOPED_TRACE(name);
            const win32::Hwnd page = Configure("M:\\" + name, entry);
            HostExport host;
            ASSERT_EQ(Export(host, 2, size.width, size.height), kZpiOk) << Texts();
            win32::DestroyWindow(page);
            int status = -1;
            const std::string decoded = vfw::testing::CheckedDecodeWith(
                "-xerror", (Scratch() / name).string(), {kDecoded}, &status)[0];
            EXPECT_EQ(status, 0);
            const std::string pictures = exporters::testing::HostPictures(2, size.width, size.height);
            // Stops here on a size mismatch, because the column comparison below indexes both
            // strings with the same offsets.
            ASSERT_EQ(decoded.size(), pictures.size());
            if (entry == 0) {
                EXPECT_TRUE(decoded == pictures) << "the decoded pictures differ from the host's";
                continue;
            }
            const double whole = ColumnsPsnr(decoded, pictures, size.width, 0, size.width);
            // Clearing the low four bits gives the last multiple of 16: 318 becomes 304, so
            // columns 304 to 317 are measured, and 322 becomes 320, which leaves two.
            const double edge = ColumnsPsnr(decoded, pictures, size.width, size.width & ~15, size.width);
            EXPECT_GT(whole, 28.0);
            // The limit is relative to the whole picture, so it shows damage at the edge that the
            // average over all columns would hide.
            EXPECT_GT(edge, whole - 3.0) << "the right edge, against " << whole << " dB";
        }
    }
}

TEST_F(OpalenExportTest, CancelAndFailedFramesAnswerTheirCodesAfterTheirMessages) {
    struct Case {
        int32_t answer;
        int32_t result;
        const char* texts;
    };
    // The host's answer 7 counts as a cancel and adds a second message after the write failure;
    // the answer 1 is a plain failure with the first message alone.
    const Case cases[] = {{7, kZpiCancelled, "Writing frame failed|Operation was canceled!|"},
                          {1, kZpiFailed, "Writing frame failed|"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
        ASSERT_EQ(execute_(1, ZPICmd_CreateExporter, 0, &object_), kZpiOk);
        // Clears the boxes of the previous case, since the texts are compared as a whole.
        win32::ResetMessageBoxes();
        const win32::Hwnd page = Configure("M:\\opalen-stopped-" + std::to_string(c.answer) + ".avi", 0);
        HostExport host;
        host.failAt = 2;
        host.failAnswer = c.answer;
        // Asking for 50 frames leaves plenty to come after frame 2, so an export that carried on
        // would show in the host's list.
        EXPECT_EQ(Export(host, 50), c.result);
        win32::DestroyWindow(page);
        EXPECT_EQ(Texts(), c.texts);
        // Nothing was asked for after the failing frame.
        EXPECT_EQ(host.frames, (std::vector<int32_t>{0, 1, 2}));
    }
}

// A disk that fills during the export: the write failure is answered with its message, and the file
// is finished with the frames it holds, which ffprobe counts and FFmpeg decodes strictly.
TEST_F(OpalenExportTest, AFullDiskAnswersItsFailureAndLeavesAFinishedFile) {
    const std::filesystem::path folder = Scratch() / "opalen-full";
    // A file left from an earlier run would use up the small capacity and make the page ask about
    // overwriting.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    // 200,000 / 24,576 is a little over 8, so at most eight whole frames can fit.
    drive.capacityBytes = 200000; // the header and a few frames of 24,576 bytes
    ASSERT_TRUE(win32::MapDrive('Q', drive));
    const win32::Hwnd page = Configure("Q:\\full.avi", 0);
    HostExport host;
    // The answer is kept and checked only after the page and the drive are gone, so a failed check
    // cannot leave the drive mapped for later tests.
    const int32_t answer = Export(host, 50);
    win32::DestroyWindow(page);
    win32::UnmapDrive('Q');
    EXPECT_EQ(answer, kZpiFailed);
    EXPECT_EQ(Texts(), "Writing frame failed|");
    EXPECT_LT(host.frames.size(), 50u);
    const std::string path = (folder / "full.avi").string();
    ASSERT_TRUE(std::filesystem::exists(path));
    int status = -1;
    const std::string pictures = vfw::testing::StrictDecodeWith(path, {kDecoded}, &status)[0];
    EXPECT_EQ(status, 0);
    // A decoded picture takes 96 × 64 × 3 = 18,432 bytes, so the length gives the number of frames
    // that survived.
    const size_t frames = pictures.size() / size_t(kWidth * kHeight * 3);
    EXPECT_GE(frames, 3u);
    // The surviving frames must be the first ones in order, without a gap or a half-written
    // picture at the end.
    EXPECT_EQ(pictures, exporters::testing::HostPictures(int32_t(frames), kWidth, kHeight));
    EXPECT_NE(Probe(path).find("nb_read_frames=" + std::to_string(frames)), std::string::npos);
}

TEST_F(OpalenExportTest, AFileThatCannotBeCreatedAnswers9AfterNamingIt) {
    const win32::Hwnd page = Configure("M:\\missing-folder\\clip.avi", 0);
    HostExport host;
    EXPECT_EQ(Export(host), kZpiCannotCreate);
    win32::DestroyWindow(page);
    EXPECT_EQ(Texts(), "Can't create file M:\\missing-folder\\clip.avi.|");
    // The file is created before frames are pulled, so a name that cannot be opened costs the host
    // no rendering.
    EXPECT_TRUE(host.frames.empty());
}

// Past 4 GiB (a sparse file of blank frames): the AVI continues in OpenDML's further RIFF lists,
// and ffprobe counts every frame from the indexes.
TEST_F(OpalenExportTest, FilesPastFourGibibytesContinueAsOpenDml) {
    // Blocks of zeros become holes, which lets the file pass 4 GiB without filling the disk. It
    // works together with the blank frames and is switched off again after the export.
    win32::SetZeroBlocksAsHolesForTesting(true);
    const win32::Hwnd page = Configure("M:\\opalen-large.avi", 0);
    HostExport host;
    host.blank = true;
    ZPIOutputRecord output = Description(66);
    output.desc.width = 4096;
    // 4096 × 4096 × 4 = 67,108,864 bytes a frame, and 66 of them make 4,429,185,024 bytes, just
    // above the 4,294,967,296 that 32 bits can address.
    output.desc.height = 4096; // 64 MiB frames, 4.125 GiB in all
    ASSERT_EQ(execute_(object_, ZPICmd_SetOutput, 0, &output), kZpiOk);
    ZPIExportRequest request{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host), &HostVideo,
                             &HostAudio};
    // Checked without ending the test, so that the setting for holes is restored on the next line
    // even after a failure.
    EXPECT_EQ(execute_(object_, ZPICmd_Export, 0, &request), kZpiOk) << Texts();
    win32::SetZeroBlocksAsHolesForTesting(false);
    win32::DestroyWindow(page);
    const std::string avi = (Scratch() / "opalen-large.avi").string();
    EXPECT_GT(std::filesystem::file_size(avi), uint64_t{4} << 30);
    // The RIFF lists one after the other: "AVI " first, then "AVIX" for each further GiB.
    std::ifstream file(avi, std::ios::binary);
    std::vector<std::string> lists;
    // Stops at the end of the file, at a chunk that is not RIFF, or after ten lists, so a damaged
    // size cannot keep it running.
    for (uint64_t at = 0; lists.size() < 10;) {
        char head[12];
        if (!file.seekg(std::streamoff(at)) || !file.read(head, sizeof head) ||
            std::string(head, 4) != "RIFF")
            break;
        // The list's type stands in bytes 8 to 11, after the "RIFF" mark and the size.
        lists.emplace_back(head + 8, 4);
        // The size is little-endian and leaves out its own 8-byte header. The bytes are made
        // unsigned to avoid sign extension, and the sum is 64-bit because later lists start past 4
        // GiB.
        at += 8 + (uint64_t(uint8_t(head[4])) | uint64_t(uint8_t(head[5])) << 8 |
                   uint64_t(uint8_t(head[6])) << 16 | uint64_t(uint8_t(head[7])) << 24);
    }
    ASSERT_GE(lists.size(), 5u);
    EXPECT_EQ(lists[0], "AVI ");
    for (size_t n = 1; n < lists.size(); ++n) EXPECT_EQ(lists[n], "AVIX") << n;
    // Asks for the frame count the file declares, without decoding more than 4 GiB of pictures.
    EXPECT_EQ(vfw::testing::Run("ffprobe -v error -show_entries stream=codec_name,width,height,nb_frames "
                                "-of default=nw=1 '" +
                                avi + "'"),
              "codec_name=rawvideo\nwidth=4096\nheight=4096\nnb_frames=66\n");
    std::filesystem::remove(avi);
}

// The watchdog through an exporter of the test's own module, whose flags the host's thread watches;
// its 60 seconds pass at once (the stand-in's timed waits elapse).
TEST(OpalenWatchdog, AHostThatStopsAskingForFramesEndsTheExportWith2) {
    exporters::testing::MapPluginDrives(PLUGIN_OPALEN, "opalen-watchdog");
    ASSERT_GE(com::CoInitialize(nullptr), 0);
    win32::ResetMessageBoxes();
    ZPIEntry entry;
    entry.create = &opalen::OpalenExporter::Make;
    // The exporter is created through this module, so the module is reset only after the object
    // has been released.
    auto module = std::make_unique<ZPIExporterModule>(nullptr, 0, entry);
    uintptr_t object = 0;
    ASSERT_EQ(Execute(1, ZPICmd_CreateExporter, 0, &object), kZpiOk);
    // The handle is the object's address. This lets the test store settings without a page and
    // read the timeout flag directly.
    auto& exporter = *reinterpret_cast<opalen::OpalenExporter*>(object);
    opalen::AviSettings settings;
    std::strcpy(settings.fileName, "M:\\opalen-watchdog.avi");
    exporter.TakeSettings(settings);
    // Turned on just before the export and off straight after it, so that other timed waits are
    // not cut short.
    win32::SetTimedWaitsElapseForTesting(true);
    ZPIOutputRecord output = Description(kFrames);
    ASSERT_EQ(Execute(object, ZPICmd_SetOutput, 0, &output), kZpiOk);
    // The host keeps frame 1 until the watchdog has given up on it.
    std::atomic<bool> timedOut{false};
    HostExport host;
    host.holdUntil = &timedOut;
    // Watches from a second thread because this one is busy inside the export. Once the exporter
    // reports the timeout, the flag lets the callback for frame 1 return.
    std::thread watcher([&] {
        while (!exporter.TimedOut()) std::this_thread::yield();
        timedOut = true;
    });
    ZPIExportRequest request{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host), &HostVideo,
                             &HostAudio};
    EXPECT_EQ(Execute(object, ZPICmd_Export, 0, &request), kZpiFailed);
    win32::SetTimedWaitsElapseForTesting(false);
    // The thread reads the exporter, so it must have ended before the object is released.
    watcher.join();
    EXPECT_TRUE(exporter.TimedOut());
    // A timeout is reported by the answer alone, unlike a failed frame, which also shows a
    // message.
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    EXPECT_EQ(Execute(object, ZPICmd_Release, 0, nullptr), kZpiOk);
    module.reset();
    com::CoUninitialize();
    exporters::testing::UnmapPluginDrives();
}

} // namespace

// ---- The push source and the export graph, in the test's own process.

namespace {

using opalen::ExportGraph;

// Takes every sample at once and keeps its times.
class TimesRenderer final : public dshow::RendererFilter {
public:
    TimesRenderer() : RendererFilter(com::GUID{}) { AddPin(dshow::kPinInput, u"In"); }
    com::HRESULT Receive(dshow::BasePin&, const dshow::StreamSample& sample) override {
        std::lock_guard hold(mutex_);
        // One row for each sample: start, stop, 1 for a sync point or 0, and size in bytes. Plain
        // numbers let the test compare the whole stream at once.
        times_.push_back({sample.time, sample.stop, sample.syncPoint ? 1 : 0, sample.size});
        return com::kSOk;
    }
    // Returns a copy made under the lock, as samples arrive on the graph's streaming thread.
    std::vector<std::vector<int64_t>> Times() {
        std::lock_guard hold(mutex_);
        return times_;
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<int64_t>> times_;
};

// Builds the source and the graph directly, without the plug-in library. The module is there
// because the export graph takes one.
class OpalenGraphTest : public testing::Test {
protected:
    void SetUp() override {
        exporters::testing::MapPluginDrives(PLUGIN_OPALEN, "opalen-graph");
        ASSERT_GE(com::CoInitialize(nullptr), 0);
        dshow::ClearDevices();
        dshow::AddStandInCompressors();
        // Set before the module is constructed from the entry.
        entry_.create = &opalen::OpalenExporter::Make;
        module_ = std::make_unique<ZPIExporterModule>(nullptr, 0, entry_);
    }
    void TearDown() override {
        module_.reset();
        dshow::ClearDevices();
        com::CoUninitialize();
        exporters::testing::UnmapPluginDrives();
    }
    // Fills the callback parameter of the source and the graph; these tests follow progress
    // through the host's list of frames.
    static void Ignore(void*, int32_t) {}

    ZPIEntry entry_;
    std::unique_ptr<ZPIExporterModule> module_;
};

TEST_F(OpalenGraphTest, ThePinStampsEachFrameAndEndsTheStreamAfterTheLast) {
    // 721 pixels of 3 bytes: rows of 2164 bytes; 30000/1001: frames of 333,666 units.
    dshow::Ref<zpi::PushVideoSource> source;
    source.Attach(new zpi::PushVideoSource());
    ZPIOutputDesc desc = Description(3).desc;
    desc.width = 721;
    HostExport host;
    const ZPIExportRequest request{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host), &HostVideo,
                                   &HostAudio};
    // Preparing the pin settles the frame layout, so it comes before the pin is connected and
    // before the record is read.
    ASSERT_TRUE(source->Pin().Prepare(desc, 24, request, &OpalenGraphTest::Ignore, nullptr));
    EXPECT_EQ(source->Pin().Record().stride, -2164);
    EXPECT_EQ(source->Pin().Record().pixelFormat, kZpiPixelBgr);
    dshow::Ref<dshow::IGraphBuilder> graph;
    ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIGraphBuilder, graph.OutVoid()),
              com::kSOk);
    auto* renderer = new TimesRenderer();
    ASSERT_EQ(graph->AddFilter(source.Get(), u"My Video Source Filter"), com::kSOk);
    ASSERT_EQ(graph->AddFilter(renderer, u"Times"), com::kSOk);
    // The graph holds its own reference from AddFilter on, so the creator's is given up here. The
    // plain pointer stays usable while the graph keeps the filter.
    renderer->Release();
    ASSERT_EQ(graph->Connect(&source->Pin(), renderer->Pins()[0].get()), com::kSOk);
    dshow::Ref<dshow::IMediaControl> control;
    dshow::Ref<dshow::IMediaEvent> events;
    ASSERT_EQ(graph->QueryInterface(dshow::kIidIMediaControl, control.OutVoid()), com::kSOk);
    ASSERT_EQ(graph->QueryInterface(dshow::kIidIMediaEvent, events.OutVoid()), com::kSOk);
    ASSERT_EQ(control->Run(), com::kSOk);
    int32_t code = 0;
    // -1 waits without a limit. The wait ends only if the pin signals the end of the stream after
    // its last frame.
    EXPECT_EQ(events->WaitForCompletion(-1, &code), com::kSOk);
    EXPECT_EQ(code, dshow::kEcComplete);
    // Stopped before the results are read, so no streaming thread is still adding to them.
    EXPECT_EQ(control->Stop(), com::kSOk);
    EXPECT_EQ(host.frames, (std::vector<int32_t>{0, 1, 2}));
    const int64_t bytes = 2164 * kHeight;
    // 10,000,000 × 1001 / 30000 is 333,666.67, cut to whole units of 100 ns. The times are
    // multiples of the cut value, so the third frame stops at 1,000,998 and not at 1,001,000.
    EXPECT_EQ(renderer->Times(),
              (std::vector<std::vector<int64_t>>{
                  {0, 333666, 1, bytes}, {333666, 667332, 1, bytes}, {667332, 1000998, 1, bytes}}));
    graph->RemoveFilter(source.Get());
}

TEST_F(OpalenGraphTest, UncompressedFramesNeedNeitherCompressorNorConverter) {
    struct Case {
        const char* handler; // none: uncompressed
        // Compared with their order, which is the order in which the graph lists them.
        std::vector<std::u16string> filters;
    };
    const Case cases[] = {
        {nullptr, {u"AVI Mux", u"File Writer", u"My Video Source Filter"}},
        {"mjpy",
         {u"AVI Mux", u"File Writer", u"My Video Source Filter", u"Video Compressor", u"Color Converter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler != nullptr ? c.handler : "DIB ");
        opalen::AviSettings settings;
        std::strcpy(settings.fileName, "M:\\opalen-graph.avi");
        if (c.handler != nullptr) {
            settings.codec = opalen::HandlerCode(c.handler);
            settings.compressor = opalen::FindCompressor(settings.codec);
            ASSERT_TRUE(settings.compressor);
        }
        ExportGraph graph(*module_, Description(2).desc, settings, &OpalenGraphTest::Ignore, nullptr);
        HostExport host;
        const ZPIExportRequest request{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host),
                                       &HostVideo, &HostAudio};
        EXPECT_EQ(graph.Run(request), kZpiOk);
        // The names are read before TearDown, which empties the graph. The converter appears only
        // in the second case, where the 24-bit frames must become YUY2.
        EXPECT_EQ(graph.FilterNames(), c.filters);
        EXPECT_EQ(graph.TearDown(), kZpiOk);
        EXPECT_TRUE(graph.FilterNames().empty());
        EXPECT_EQ(host.frames, (std::vector<int32_t>{0, 1}));
    }
}

TEST_F(OpalenGraphTest, AStreamTheCompressorCannotTakeIsRefusedWithText16) {
    // The YUY2 compressor behind a picture of odd width: no converter can make YUY2 of it.
    win32::ResetMessageBoxes();
    opalen::AviSettings settings;
    std::strcpy(settings.fileName, "M:\\opalen-odd.avi");
    settings.codec = opalen::HandlerCode("mjpy");
    settings.compressor = opalen::FindCompressor(settings.codec);
    ZPIOutputDesc desc = Description(2).desc;
    // YUY2 shares colour between two neighbouring pixels, so a row of 97 leaves one without a
    // partner.
    desc.width = 97;
    ExportGraph graph(*module_, desc, settings, &OpalenGraphTest::Ignore, nullptr);
    HostExport host;
    const ZPIExportRequest request{sizeof(ZPIExportRequest), 0, reinterpret_cast<intptr_t>(&host), &HostVideo,
                                   &HostAudio};
    // The refusal comes while the graph is being connected, so no frame is requested. TearDown
    // still has to work on what was built up to then.
    EXPECT_EQ(graph.Run(request), kZpiFailed);
    EXPECT_EQ(graph.TearDown(), kZpiOk);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text,
              "The configured frame size is not supported for this exporter!");
    EXPECT_TRUE(host.frames.empty());
    // This fixture does not clear message boxes itself, so the test removes the one it caused.
    win32::ResetMessageBoxes();
}

} // namespace
