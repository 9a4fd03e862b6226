// Jastel as the host loads it: what the plug-in shows, its property list and file type against bytes
// built from their descriptions, its selectors called through the test host with the host's records,
// and the frame a user imports judged by ImageMagick.
#include "outside/host/TestHost.h"

#include "video/panzoom/importer/chunk/ChunkFile.h"
#include "video/panzoom/importer/chunk/FxTag.h"
#include "video/panzoom/importer/kernel/PzKernel.h"
#include "video/panzoom/importer/tests/ImporterTestSupport.h"

#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"
#include "outside/win32/shell/ShellExecute.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace jastel_test {

using namespace panzoom;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using importer_test::SetMachineString;

// This program's folder of its own for the files these tests make.
const fs::path& WorkFolder() {
    // Made on the first call and kept. It lies inside the shared work folder, so it is removed
    // together with that one when the program ends.
    static const fs::path folder = [] {
        fs::path path = importer_test::WorkFolder() / "jastel";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// Runs a command and returns what it printed. A status other than 0 fails the test, except for
// compare, but the output is returned either way.
std::string Shell(const std::string& command) {
    std::string out;
    // The error stream is joined to the output because compare prints its metric there; without it
    // the PSNR would come back empty.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // added and an empty string returned.
        ADD_FAILURE() << command;
        return out;
    }
    char buffer[4096];
    size_t got = 0;
    // Read to the end before pclose, or a command with much output could be cut off while still
    // writing.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    const int status = pclose(pipe);
    // compare answers 1 when the pictures differ, which is what it measures.
    EXPECT_TRUE(status == 0 || command.rfind("compare", 0) == 0) << command << "\n" << out;
    return out;
}

// A project with the still at its path and tracks without keys (the default camera), or with a pan
// from x 0.3 to 0.7.
std::string WriteProject(const std::string& name, const std::string& still, int32_t frames,
                         bool pan = false) {
    const std::string path = win32::HostPathToDriveC((WorkFolder() / name).string());
    CChunkFile file;
    EXPECT_TRUE(file.Open(path.c_str(), kChunkOpenWrite | kChunkOpenNew));
    {
        // The tags live in a block of their own so that they are gone before ReleaseRoot. They are
        // destroyed in reverse order, the root tag last.
        CFxTag root(file.OpenNode(0));
        root.SetString("FileType", "Pan&Zoom");
        std::unique_ptr<IFxTag> settings = root.OpenTag("PzRenderSettings");
        settings->SetString("ImageName", still.c_str());
        settings->SetInt("NbOfFrames", frames);
        std::unique_ptr<IFxTag> keyframes = root.OpenTag("PzKeyframes");
        // A track without keys is still written, with a count of 0.
        for (const char* track : {"PosX", "PosY", "CamAngleA", "CamAngleB", "CamDist", "Angle", "Scale"}) {
            keyframes->OpenTag(track)->SetInt("NbOfKF", 0);
        }
        if (pan) {
            // PosX is opened a second time, and its count of 0 becomes 2 to match the two keys
            // written below.
            std::unique_ptr<IFxTag> track = keyframes->OpenTag("PosX");
            track->SetInt("NbOfKF", 2);
            // Key times are fractions of the clip and not frames: 0.0 is its start and 1.0 its
            // end, whatever its length.
            for (const auto& [name, value, time] :
                 {std::tuple{"0000", 0.3, 0.0}, std::tuple{"0001", 0.7, 1.0}}) {
                std::unique_ptr<IFxTag> key = track->OpenTag(name);
                key->SetDouble("PzKFrValue", value);
                key->SetDouble("PzKFrTime", time);
                key->SetInt("PzKFInterpolationMode", 2);
            }
        }
    }
    // Has to follow the block above, when no tag is open any more.
    file.ReleaseRoot();
    return path;
}

// Starts a host with the one plug-in loaded for a test. The host is declared after the registry
// folder and so is destroyed first, while the settings the plug-in loaded with still exist.
class JastelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        // Has to come before LoadPlugins: the plug-in looks for the common library while it is
        // being loaded and refuses the load without it.
        importer_test::UseInstalledLibraries();
        host::TestHostConfig config;
        config.pluginsFolder = win32::HostPathToDriveC(JASTEL_PLUGINS_DIR);
        config.width = 720;
        config.height = 480;
        config.aspectWidth = 10;
        config.aspectHeight = 11;
        config.frameDuration = 100; // query 11
        config.timeBase = 2997;     // query 12
        host_ = std::make_unique<host::TestHost>(config);
        // Fatal, since the calls below address importer 0 and need it to exist.
        ASSERT_EQ(host_->LoadPlugins(), 1u);
        ASSERT_EQ(host_->Importers()[0].fileName, "Jastel.prm");
    }
    int32_t Call(uint32_t selector, void* first, void* second) {
        return host_->CallImporter(0, selector, first, second);
    }
    // Selector 4 for a file; the kernel stays in info.
    int32_t Describe(const std::string& path, host::ImportFileInfoOldRec& info) {
        host::ImportFileRec file = host_->FileRecord(path, kPzFileTypeCode);
        // On 0 the caller owns a kernel in info.privateData and has to give it back through
        // CloseFile; on 4 the tests find the pointer null and have nothing to close.
        return Call(host::ImportSel_GetFileInfoOld, &file, &info);
    }

    // The characters 'QVZP' as one number. In memory the low byte comes first, 50 5A 56 51, which
    // is the order the format record and the IMPT resource are checked for.
    static constexpr uint32_t kPzFileTypeCode = 0x51565A50;
    win32_test::RegistryFolder registry_;
    std::unique_ptr<host::TestHost> host_;
};

// Needs no fixture: it reads the symbol table of the built plug-in with nm and never loads it.
TEST(JastelDeliverable, ShowsItsEntryTheLoadCheckAndTheDialogFamilyAlone) {
    const std::string listing =
        Shell(std::string("nm -D --defined-only '") + JASTEL_PLUGINS_DIR + "/Jastel.prm'");
    std::set<std::string> names;
    size_t dialogFamily = 0;
    // Takes the listing line by line. A last line without a line break ends at the listing's size,
    // and at then moves past it and stops the loop.
    for (size_t at = 0, end = 0; at < listing.size(); at = end + 1) {
        end = listing.find('\n', at);
        end = end == std::string::npos ? listing.size() : end;
        const std::string line = listing.substr(at, end - at);
        // Without a space find_last_of gives npos, and adding 1 wraps to 0, so the whole line is
        // taken as the name; an empty line gives an empty name and is skipped below.
        const std::string name = line.substr(line.find_last_of(' ') + 1); // address, kind, name
        if (name.rfind("ZUI", 0) == 0 || name.rfind("_ZUI", 0) == 0 || name.rfind("__ZUI", 0) == 0) {
            ++dialogFamily;
        } else if (!name.empty()) {
            names.insert(name);
        }
    }
    // Compared as a whole set, so one more visible name fails the test just as a missing one does.
    EXPECT_EQ(names, (std::set<std::string>{"win32_process_attach", "win32_resource_table", "xImportEntry"}));
    EXPECT_GT(dialogFamily, 10u);
}

TEST_F(JastelTest, AFailedBindingRefusesTheLoad) {
    host_.reset(); // the plug-in leaves the process
    // Changed while no plug-in is loaded, because the path counts at the moment of loading and the
    // fixture's own load has already succeeded with the good one.
    SetMachineString("CommonDll", "C:\\nowhere\\Fx.DLL");
    win32::ResetMessageBoxes();
    host::TestHostConfig config;
    config.pluginsFolder = win32::HostPathToDriveC(JASTEL_PLUGINS_DIR);
    host_ = std::make_unique<host::TestHost>(config);
    EXPECT_EQ(host_->LoadPlugins(), 0u);
    ASSERT_EQ(host_->Skipped().size(), 1u);
    EXPECT_EQ(host_->Skipped()[0].reason, "not a module");
    // The error Windows gives when a library's own start-up code refuses, as opposed to a file
    // that was not found.
    EXPECT_EQ(win32::GetLastError(), win32::kErrorDllInitFailed);
    // The binding's error, shown by the load-time check.
    const std::vector<win32::MessageBoxCall> shown = win32::MessageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Installation Error: Can't find common components!");
}

TEST_F(JastelTest, PropertyListAndFileTypeHoldTheirBytes) {
    // Built from the description: six properties of vendor 'Y4RB', codes as little-endian words.
    Bytes expected;
    // Low byte first, and u32 below writes the low word first, so 6 becomes 06 00 00 00.
    const auto u16 = [&](uint16_t v) {
        expected.push_back(static_cast<uint8_t>(v));
        expected.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto u32 = [&](uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    };
    // The first letter goes into the highest byte and the number is then written low byte first,
    // so "kind" is stored as "dnik". The parameter type accepts exactly four letters and the
    // closing zero.
    const auto code = [&](const char(&c)[5]) {
        u32(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
            uint8_t(c[3]));
    };
    const auto property = [&](const char(&key)[5], const Bytes& data) {
        code("Y4RB");
        code(key);
        u32(0);
        // Data is filled up to a multiple of 4, and the length written is the padded one. The 17
        // letters of the file type's name with their length byte make 18, so 20 is written and two
        // zeros follow.
        const size_t padded = (data.size() + 3) / 4 * 4;
        u32(static_cast<uint32_t>(padded));
        expected.insert(expected.end(), data.begin(), data.end());
        expected.resize(expected.size() + padded - data.size(), 0);
    };
    const auto pascal = [](const std::string& text) {
        // The length goes in front as a single byte, so a text may have at most 255 characters.
        Bytes out{static_cast<uint8_t>(text.size())};
        out.insert(out.end(), text.begin(), text.end());
        return out;
    };
    // The head of the list; its last number has to equal the number of property calls that follow.
    u16(1);
    u32(0);
    u32(6);
    // Given as the bytes lie in the file, so the code 'IMPT' is spelt backwards.
    property("kind", {'T', 'P', 'M', 'I'});
    property("name", pascal("Vantrel Demo File"));
    property("eMNA", pascal("Fenwright Vantrel File Importer"));
    property("ePVR", {2, 0, 2, 0});
    property("eSVR", {1, 0, 0, 0});
    property("eVER", {0, 0, 0x30, 0});

    auto* module = static_cast<win32::HMODULE>(host_->Importers()[0].module);
    const auto resource = [&](const char* type, uint16_t id) {
        win32::HRSRC found = win32::FindResourceA(module, win32::MakeIntResourceA(id), type);
        EXPECT_NE(found, nullptr) << type;
        // An empty result makes the comparison fail without following a null pointer.
        if (found == nullptr) {
            return Bytes{};
        }
        const auto* bytes =
            static_cast<const uint8_t*>(win32::LockResource(win32::LoadResource(module, found)));
        // Takes the full size of the resource, so extra bytes at its end would also be noticed.
        return Bytes(bytes, bytes + win32::SizeofResource(module, found));
    };
    EXPECT_EQ(resource("PIPL", 16000), expected);
    EXPECT_EQ(resource("IMPT", 1000), (Bytes{0, 0, 'P', 'Z', 'V', 'Q'}));
    EXPECT_EQ(host_->Importers()[0].name, "Vantrel Demo File");
}

TEST_F(JastelTest, SelectorsAnswerWithTheHostsRecords) {
    host::ImporterInfoRec info{};
    EXPECT_EQ(Call(host::ImportSel_Startup, &info, nullptr), 0);
    // Read as plain 32-bit words, so that the fields which have to stay 0 are checked together
    // with the five that are set.
    const auto* words = reinterpret_cast<const int32_t*>(&info);
    for (size_t n = 0; n < sizeof info / 4; ++n) {
        const bool set = n == 1 || n == 6 || n == 9 || n == 11 || n == 12; // offsets 4, 24, 36, 44, 48
        EXPECT_EQ(words[n], set ? 1 : 0) << n * 4;
    }

    host::ImportFormatRec format;
    // A pattern that is not zero shows whether the refused call wrote anything. The index travels
    // in the pointer argument itself: 1 is past the one format and gives 301, and a null pointer
    // is index 0.
    std::memset(&format, 0xEE, sizeof format);
    const host::ImportFormatRec untouched = format;
    EXPECT_EQ(Call(host::ImportSel_GetIndexedFormat, reinterpret_cast<void*>(intptr_t{1}), &format), 301);
    EXPECT_EQ(std::memcmp(&format, &untouched, sizeof format), 0);
    EXPECT_EQ(Call(host::ImportSel_GetIndexedFormat, nullptr, &format), 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&format);
    EXPECT_EQ((Bytes{bytes, bytes + 8}), (Bytes{0x50, 0x5A, 0x56, 0x51, 0x08, 0xC0, 0, 0})); // 'QVZP', 0xC008
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 12), "Vantrel Demo Project");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 268), "Vantrel Demo Project");
    // The three letters and their zero fill 300 to 303, so the next string of the list begins at
    // 304.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 300), "vzp");
    EXPECT_EQ(bytes[304], 0); // the empty extension that ends the list

    EXPECT_EQ(Call(host::ImportSel_FileAnalysis, &info, nullptr), 0);
    EXPECT_EQ(Call(host::ImportSel_FileAnalysis, nullptr, nullptr), 5);
    EXPECT_EQ(Call(host::ImportSel_ReleaseFile, nullptr, nullptr), 0);
    // Answered with 3 and without effect on what follows: the later calls in this test still work.
    EXPECT_EQ(Call(host::ImportSel_Shutdown, nullptr, nullptr), 3);
    EXPECT_EQ(Call(host::ImportSel_GetFileInfo, nullptr, nullptr), 3);
    intptr_t fileRef = 0;
    // The plug-in allocates a single byte holding 0 and hands its address out through fileRef; the
    // caller has to delete it as that type.
    EXPECT_EQ(Call(host::ImportSel_OpenFile, &fileRef, nullptr), 0);
    ASSERT_NE(fileRef, 0);
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(fileRef), 0);
    delete reinterpret_cast<uint8_t*>(fileRef); // the host's to keep

    // Not a chunk file: 4, no kernel; the next call tries again.
    const fs::path text = WorkFolder() / "text.vzp";
    std::ofstream(text) << "no chunks";
    host::ImportFileInfoOldRec old{};
    EXPECT_EQ(Describe(win32::HostPathToDriveC(text.string()), old), 4);
    EXPECT_EQ(old.privateData, nullptr);
    const std::string still = win32::HostPathToDriveC((WorkFolder() / "still.png").string());
    Shell("convert -size 480x320 -seed 3 plasma:green-yellow PNG24:'" +
          (WorkFolder() / "still.png").string() + "'");
    const std::string project = WriteProject("project.vzp", still, 150);
    // The real project replaces the text under the same path, so the call below shows that the
    // earlier failure left nothing behind for this file.
    fs::copy_file(WorkFolder() / "project.vzp", text, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Describe(win32::HostPathToDriveC(text.string()), old), 0);
    ASSERT_NE(old.privateData, nullptr);
    EXPECT_EQ(old.hasVideo, 1);
    EXPECT_EQ(old.hasAudio, 0);
    EXPECT_EQ(old.width, 720);
    EXPECT_EQ(old.height, 480);
    EXPECT_EQ(old.depth, 32);
    EXPECT_EQ(old.alphaKind, 0);
    EXPECT_EQ(old.isStill, 0);
    EXPECT_EQ(old.byte32, 1);
    EXPECT_EQ(old.pixelAspectX, 10);
    EXPECT_EQ(old.pixelAspectY, 11);
    EXPECT_EQ(old.videoDuration, 15000); // hundredths of frames with the 2997 time base
    // Every successful description in this test is paired with one close, which gives the kernel
    // back to the plug-in.
    EXPECT_EQ(Call(host::ImportSel_CloseFile, old.privateData, nullptr), 0);

    // A time base other than 2997 gives whole frames; an image that cannot be loaded refuses the file.
    host::TestHostConfig config = host_->Config();
    config.timeBase = 3000;
    // The settings were copied out first, as they belong to the host being destroyed. It goes
    // before the new one is made, so that the plug-in is loaded afresh.
    host_.reset();
    host_ = std::make_unique<host::TestHost>(config);
    ASSERT_EQ(host_->LoadPlugins(), 1u);
    host::ImportFileInfoOldRec whole{};
    EXPECT_EQ(Describe(project, whole), 0);
    // The 150 frames of the project stay 150 here, where the 2997 time base turned them into
    // 15000.
    EXPECT_EQ(whole.videoDuration, 150);
    EXPECT_EQ(Call(host::ImportSel_CloseFile, whole.privateData, nullptr), 0);
    // A still with transparency: byte 22.
    const fs::path clear = WorkFolder() / "clear.png";
    // The colour's last byte, 80, makes the still half transparent, and PNG32 makes sure that the
    // alpha channel is stored.
    Shell("convert -size 200x150 xc:'#10203080' PNG32:'" + clear.string() + "'");
    host::ImportFileInfoOldRec transparent{};
    EXPECT_EQ(Describe(WriteProject("clear.vzp", win32::HostPathToDriveC(clear.string()), 150), transparent),
              0);
    EXPECT_EQ(transparent.alphaKind, 1);
    EXPECT_EQ(Call(host::ImportSel_CloseFile, transparent.privateData, nullptr), 0);
    // Null records are answered, never followed.
    for (const uint32_t selector :
         {host::ImportSel_Startup, host::ImportSel_FileSetup, host::ImportSel_OpenFile,
          host::ImportSel_CloseFile, host::ImportSel_GetIndexedFormat}) {
        EXPECT_EQ(Call(selector, nullptr, nullptr), 0) << selector;
    }
    // Here a missing record is an error, 4, whether both records are missing or just the one to be
    // filled.
    EXPECT_EQ(Call(host::ImportSel_GetFileInfoOld, nullptr, nullptr), 4);
    host::ImportFileRec named = host_->FileRecord(project, kPzFileTypeCode);
    EXPECT_EQ(Call(host::ImportSel_GetFileInfoOld, &named, nullptr), 4);

    // Cleared so that the last box read below belongs to this load.
    win32::ResetMessageBoxes();
    // The project file itself is well formed; just the still it names does not exist, so the
    // refusal comes from the image.
    const std::string broken = WriteProject("broken.vzp", "C:\\no such still.png", 150);
    host::ImportFileInfoOldRec refused{};
    EXPECT_EQ(Describe(broken, refused), 4);
    EXPECT_EQ(refused.privateData, nullptr);
    // The entry showed what the load recorded.
    const std::vector<win32::MessageBoxCall> shown = win32::MessageBoxCalls();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().text.find("Could not load image file.  Default image will be used instead. \n"
                                     "(C:\\no such still.png)"),
              std::string::npos)
        << shown.back().text;
}

TEST_F(JastelTest, ImportedFrameIsTheStillAsImageMagickShowsIt) {
    // Square host pixels, so that the picture keeps its proportions.
    host::TestHostConfig config = host_->Config();
    // At 10:11 the picture would be stretched on the way and could not be compared pixel by pixel
    // with a plain crop.
    config.aspectWidth = 1;
    config.aspectHeight = 1;
    host_.reset();
    host_ = std::make_unique<host::TestHost>(config);
    ASSERT_EQ(host_->LoadPlugins(), 1u);
    const fs::path stillHost = WorkFolder() / "frame-still.png";
    // The fixed seed gives the same picture on each run, and the blur removes fine detail, which
    // small resampling differences would otherwise turn into large errors.
    Shell("convert -size 1620x1080 -seed 7 plasma:red-blue -blur 0x2 PNG24:'" + stillHost.string() + "'");
    const std::string project = WriteProject("frame.vzp", win32::HostPathToDriveC(stillHost.string()), 150);
    // The host's road: the file type, the file's private object, its information, then the frame.
    host::ImportFormatRec format{};
    ASSERT_EQ(Call(host::ImportSel_GetIndexedFormat, nullptr, &format), 0);
    ASSERT_STREQ(format.extensions, "vzp");
    intptr_t fileRef = 0;
    ASSERT_EQ(Call(host::ImportSel_OpenFile, &fileRef, nullptr), 0);
    host::ImportFileInfoOldRec info{};
    ASSERT_EQ(Describe(project, info), 0);

    // Filled with a value of its own, so that a frame that was never drawn cannot resemble the
    // still.
    std::vector<uint8_t> pixels(720 * 480 * 4, 0x55);
    host::ImportFrameRec request{};
    request.width = 720;
    request.height = 480;
    request.rowBytes = 720 * 4;
    request.destination = pixels.data();
    request.clipStart = 1000;
    // 150 frames of 100 units each, so the clip runs from 1000 to 16000.
    request.clipEnd = 1000 + 150 * 100;
    request.time = 500; // before the start: time 0
    request.privateData = info.privateData;
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, nullptr, &request), 0);

    // The host's rows run bottom up: row 0 of the buffer is the picture's last.
    const fs::path rendered = WorkFolder() / "frame.ppm";
    {
        std::ofstream out(rendered, std::ios::binary);
        out << "P6\n720 480\n255\n";
        // Counts down because a PPM file starts with the top row.
        for (int32_t y = 479; y >= 0; --y) {
            for (int32_t x = 0; x < 720; ++x) {
                const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * 720 + x) * 4;
                // A pixel lies in memory as blue, green, red and a fourth byte, while PPM wants
                // red first and has no fourth.
                const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]),
                                     static_cast<char>(p[0])};
                out.write(rgb, 3);
            }
        }
    }
    // The default camera (scale 1.5 of a plane as wide as the frame's aspect) shows the middle
    // 720 × 480 pixels of the 1620 × 1080 still.
    const fs::path reference = WorkFolder() / "reference.ppm";
    // The crop is centred: (1620 - 720) / 2 = 450 and (1080 - 480) / 2 = 300. The exclamation mark
    // forces the exact size whatever the proportions.
    Shell("convert '" + stillHost.string() +
          "' -crop 720x480+450+300 +repage -resize 720x480! 'PPM:" + reference.string() + "'");
    const std::string psnr =
        Shell("compare -metric PSNR '" + rendered.string() + "' '" + reference.string() + "' null:");
    // 30 dB allows a root mean square error of about 8 levels of 255, room enough for resampling
    // but not for a shifted or flipped picture. Text without a leading number reads as 0 and
    // fails.
    EXPECT_GT(std::atof(psnr.c_str()), 30.0) << psnr;

    EXPECT_EQ(Call(host::ImportSel_CloseFile, info.privateData, nullptr), 0);
    delete reinterpret_cast<uint8_t*>(fileRef);
}

// The kernel the plug-in made, read through the same declarations.
const CPzMyKernel& KernelOf(void* privateData) {
    // The pointer has to come from a successful description and is good until CloseFile. The
    // kernel stays the plug-in's, so it is handed out as const.
    return *static_cast<const CPzMyKernel*>(privateData);
}

TEST_F(JastelTest, FramesFollowTheClipsTimeAndTheHostsFormat) {
    const fs::path stillHost = WorkFolder() / "pan-still.png";
    // The gradient runs from top to bottom until the quarter turn makes it run sideways, 300 by
    // 200. A pan along x then changes the picture, which it would not do on the unturned one.
    Shell("convert -size 200x300 gradient:red-blue -rotate 90 PNG24:'" + stillHost.string() + "'");
    const std::string project =
        WriteProject("pan.vzp", win32::HostPathToDriveC(stillHost.string()), 150, true);
    host::ImportFileInfoOldRec info{};
    ASSERT_EQ(Describe(project, info), 0);
    const CPzMyKernel& kernel = KernelOf(info.privateData);
    EXPECT_EQ(kernel.hostSize[0], 720);
    EXPECT_EQ(kernel.hostAspect[1], 11);

    struct Frame {
        std::vector<uint8_t> pixels;
        host::ImportFrameRec request{};
    };
    // Renders one 360 by 240 frame at a time within the given clip. It captures info by reference,
    // so a kernel put there later is the one used.
    const auto frame = [&](int32_t time, int32_t start, int32_t end) {
        Frame f;
        f.pixels.assign(360 * 240 * 4, 0x55);
        f.request.width = 360;
        f.request.height = 240;
        f.request.rowBytes = 360 * 4;
        f.request.destination = f.pixels.data();
        f.request.clipStart = start;
        f.request.clipEnd = end;
        f.request.time = time;
        f.request.privateData = info.privateData;
        EXPECT_EQ(Call(host::ImportSel_ImportFrame, nullptr, &f.request), 0);
        // The destination points into the vector's memory, which moves along with the returned
        // object and stays valid. A copy of a Frame would still point at the pixels of the one it
        // was copied from.
        return f;
    };
    const Frame first = frame(1000, 1000, 6000);
    // 720 × 480 at 10:11 drawn into 360 × 240: 20:22; 5000 units of 100 a frame: 50 frames.
    EXPECT_EQ(kernel.project.settings.aspectNumerator, 20);
    EXPECT_EQ(kernel.project.settings.aspectDenominator, 22);
    EXPECT_EQ(kernel.project.settings.flags, 2);
    // (6000 - 1000) / 100 = 50: the clip's length replaces the 150 frames written in the project.
    EXPECT_EQ(kernel.project.settings.frames, 50);
    EXPECT_EQ(kernel.keys.FrameCount(), 50.0f);
    EXPECT_EQ(frame(0, 1000, 6000).pixels, first.pixels); // before the start: time 0
    const Frame last = frame(6000, 1000, 6000);
    // Without this difference the comparisons for times outside the clip would prove nothing, as
    // they would also hold if the pan never moved.
    EXPECT_NE(last.pixels, first.pixels);
    EXPECT_EQ(frame(9000, 1000, 6000).pixels, last.pixels); // after the end: time 1
    // An empty clip renders time 0 and keeps the frame count.
    EXPECT_EQ(frame(1000, 3000, 3000).pixels, first.pixels);
    EXPECT_EQ(kernel.project.settings.frames, 50);

    // No kernel, no buffer, no size: nothing drawn.
    Frame none = frame(1000, 1000, 6000);
    // Refilled in place, so the request still points at this buffer and a single drawn pixel would
    // show.
    std::fill(none.pixels.begin(), none.pixels.end(), 0x55);
    const std::vector<uint8_t> blank = none.pixels;
    none.request.privateData = nullptr;
    // The refused calls answer 0 like a drawn frame, so the untouched pixels are the real check.
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, nullptr, &none.request), 0);
    // The broken field is restored before the next one is broken, so that one reason at a time is
    // tested.
    none.request.privateData = info.privateData;
    none.request.width = 0;
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, nullptr, &none.request), 0);
    EXPECT_EQ(none.pixels, blank);
    none.request.width = 360;
    // A row of 360 pixels needs 1440 bytes and this one claims 1436; drawing anyway would run each
    // row into the next.
    none.request.rowBytes = 359 * 4; // rows shorter than the frame
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, nullptr, &none.request), 0);
    EXPECT_EQ(none.pixels, blank);
    none.request.rowBytes = 360 * 4;
    none.request.destination = nullptr;
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, nullptr, &none.request), 0);
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, nullptr, nullptr), 0);

    // A host that answers a frame duration of 0 keeps the frame count.
    host::TestHostConfig config = host_->Config();
    config.frameDuration = 0;
    // Closed while the plug-in that made the kernel is still loaded. From here on the reference to
    // the kernel must not be used.
    EXPECT_EQ(Call(host::ImportSel_CloseFile, info.privateData, nullptr), 0);
    host_.reset();
    host_ = std::make_unique<host::TestHost>(config);
    ASSERT_EQ(host_->LoadPlugins(), 1u);
    host::ImportFileInfoOldRec again{};
    ASSERT_EQ(Describe(project, again), 0);
    // Lets the frame helper above, which reads info, draw with the new kernel.
    info.privateData = again.privateData;
    // At 100 units a frame this clip would give 50 frames; with a duration of 0 there is nothing
    // to divide by, and the project's 150 stays.
    frame(2000, 1000, 6000);
    EXPECT_EQ(KernelOf(again.privateData).project.settings.frames, 150);
    EXPECT_EQ(Call(host::ImportSel_CloseFile, again.privateData, nullptr), 0);
}

TEST_F(JastelTest, SetupDialogEditsTheClipsFlag) {
    // No file is made under this name: these calls need the path and not its contents.
    const std::string project = win32::HostPathToDriveC((WorkFolder() / "setup.vzp").string());
    host::ImportFileRec file = host_->FileRecord(project, kPzFileTypeCode);
    // No private cell: status 4.
    host::ImportSetupRec setup{};
    // The call itself answers 0 even then; the refusal is reported in the record.
    EXPECT_EQ(Call(host::ImportSel_FileSetup, &file, &setup), 0);
    EXPECT_EQ(setup.status, 4);

    struct Case {
        const char* name;
        intptr_t cell;
        uint8_t isNew;
        bool click;     // the check box pressed once
        int32_t button; // 1 OK, 2 Cancel
        intptr_t after;
        bool checkedAtStart;
    };
    // In the first row the cell holds 1 but the clip is new, so the old value is ignored and the
    // box starts unchecked; one press checks it and OK writes 1. Cancel leaves the cell at 0
    // although the box was pressed.
    const Case cases[] = {
        {"new clip, checked, OK", 1, 1, true, 1, 1, false},
        {"kept flag, unchecked, OK", 1, 0, true, 1, 0, true},
        {"new clip, Cancel", 0, 1, true, 2, 0, false},
        {"kept flag, untouched, OK", 1, 0, false, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win32::ResetDialogScript();
        intptr_t cell = c.cell;
        host::ImportSetupRec record{&cell, 0, c.isNew};
        // Starts as the opposite of what is expected, so the check below fails if the step never
        // ran.
        bool checked = !c.checkedAtStart;
        intptr_t exStyle = 0;
        // Queued before the press, because the steps run in order and the box has to be read in
        // its first state.
        win32::QueueDialogStep([&](win32::Hwnd dialog) {
            checked =
                win32::SendDlgItemMessageA(dialog, 2011, win32::kBmGetCheck, 0, 0) == win32::kBstChecked;
            exStyle = win32::GetWindowLongPtrA(dialog, win32::kGwlExStyle);
            return true;
        });
        if (c.click) {
            win32::QueueDialogClick(2011);
        }
        win32::QueueDialogClick(c.button);
        EXPECT_EQ(Call(host::ImportSel_FileSetup, &file, &record), 0);
        EXPECT_EQ(checked, c.checkedAtStart);
        EXPECT_EQ(cell, c.after);
        EXPECT_NE(exStyle & win32::kWsExContextHelp, 0); // the help link is there while it runs
        EXPECT_EQ(win32::RunningDialog(), 0u);
    }

    // "Edit Original..." opens the project; a refusal of the shell shows 516 at once; an empty path
    // asks nothing.
    win32::ResetDialogScript();
    win32::ResetShellExecuteCalls();
    win32::ResetMessageBoxes();
    // ShellExecute reports success with values above 32, so 42 is a success and 32 the highest
    // failure.
    win32::QueueShellExecuteAnswer(42);
    win32::QueueShellExecuteAnswer(32);
    size_t boxesDuringDialog = 0;
    win32::QueueDialogClick(2008);
    win32::QueueDialogClick(2008);
    // Counts the boxes after both presses and before Cancel, which shows whether the message came
    // while the dialog was still open.
    win32::QueueDialogStep([&](win32::Hwnd) {
        boxesDuringDialog = win32::MessageBoxCalls().size();
        return true;
    });
    win32::QueueDialogClick(2);
    intptr_t cell = 0;
    host::ImportSetupRec record{&cell, 0, 0};
    EXPECT_EQ(Call(host::ImportSel_FileSetup, &file, &record), 0);
    const std::vector<win32::ShellExecuteCall> calls = win32::ShellExecuteCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, project);
    EXPECT_EQ(calls[0].show, win32::kSwShowNormal);
    // One box from two presses: the successful opening showed none, and the refused one did not
    // wait for the dialog to close.
    EXPECT_EQ(boxesDuringDialog, 1u);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "Could not launch Vantrel");

    win32::ResetDialogScript();
    win32::ResetShellExecuteCalls();
    // Only the name is emptied and the rest of the record stays as it was, so the missing shell
    // call below is due to the path.
    std::memset(file.fileName, 0, sizeof file.fileName);
    win32::QueueDialogClick(2008);
    win32::QueueDialogClick(1);
    EXPECT_EQ(Call(host::ImportSel_FileSetup, &file, &record), 0);
    EXPECT_TRUE(win32::ShellExecuteCalls().empty());
}

} // namespace jastel_test
