// Project files read by the kernel over the real global and bitmap libraries: files written in the
// tests through the chunk file's own tags (defaults of every missing value, tracks by their names,
// keys round-tripped, refusals), the embedded image's temporary bitmap judged by ImageMagick, and
// the notifications of the document.
#include "video/panzoom/importer/kernel/PzKernel.h"

#include "video/panzoom/importer/app/FxBitmapLibrary.h"
#include "video/panzoom/importer/chunk/ChunkFile.h"
#include "video/panzoom/importer/chunk/FxNode.h"
#include "video/panzoom/importer/tests/ImporterTestSupport.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Process.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kernel_test {

using namespace panzoom;
namespace fs = std::filesystem;

using importer_test::SetMachineString;
using importer_test::TestApp;

using importer_test::Magick;
// This program's folder of its own for the files these tests make.
const fs::path& WorkFolder() {
    // The folder is created on the first call and kept in a function-local static, so later calls
    // return the same path without touching the disk again.
    static const fs::path folder = [] {
        fs::path path = importer_test::WorkFolder() / "kernel";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// Gives the drive C: path of a file in the work folder. HostPath turns it back, so a test can hand
// one form to the kernel and open the same file itself with the other.
std::string WindowsPath(const std::string& name) {
    return win32::HostPathToDriveC((WorkFolder() / name).string());
}

// A Windows path of drive C: as the host path it stands for.
std::string HostPath(const std::string& windowsPath) {
    // The two characters of "C:" are dropped, so "C:\a\b.png" becomes "/a/b.png". A path shorter
    // than two characters would make substr throw.
    std::string host = windowsPath.substr(2);
    for (char& c : host) {
        c = c == '\\' ? '/' : c;
    }
    return host;
}

// Runs a shell command and returns all it prints. Standard error is merged into the result, so a
// warning from the tool also breaks a caller's exact comparison. If the pipe cannot be opened, the
// result is empty.
std::string RunTool(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    // pclose waits for the command and returns its wait status, which is 0 only after a normal
    // exit with code 0. The command and its output are shown on failure.
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << out;
    return out;
}

// Writes a project file through the chunk file's tags; the function fills the root.
std::string WriteProject(const std::string& name, const std::function<void(IFxTag& root)>& fill) {
    const std::string path = WindowsPath(name);
    CChunkFile file;
    EXPECT_TRUE(file.Open(path.c_str(), kChunkOpenWrite | kChunkOpenNew));
    {
        // The inner block ends the root tag's life before ReleaseRoot, so the tag does not outlast
        // the file's hold on its root. Load keeps the same order.
        CFxTag root(file.OpenNode(0));
        fill(root);
    }
    file.ReleaseRoot();
    return path;
}

// One key as the tests write it, in the double precision of the file's entries. The braced lists
// in the tests rely on this field order: value, time, slope, the two lengths, then user and mode.
struct Key {
    double value, time, slope, inLength, outLength;
    int32_t user, mode;
};

// Writes one track with its key count and key tags. A negative count means the real number of
// keys; any other count is written as given, so it can disagree with the tags. A failed assertion
// here returns from this helper only, not from the calling test.
void WriteTrack(IFxTag& keyframes, const char* track, const std::vector<Key>& keys, int32_t count = -1) {
    std::unique_ptr<IFxTag> tag = keyframes.OpenTag(track);
    ASSERT_NE(tag, nullptr);
    tag->SetInt("NbOfKF", count < 0 ? static_cast<int32_t>(keys.size()) : count);
    for (size_t n = 0; n < keys.size(); ++n) {
        char name[8];
        // Key tags are named by index in four digits with leading zeros: key 0 is "0000" and key
        // 12 is "0012". The buffer has room for seven characters and the terminator.
        std::snprintf(name, sizeof name, "%04i", static_cast<int>(n));
        std::unique_ptr<IFxTag> key = tag->OpenTag(name);
        key->SetDouble("PzKFrValue", keys[n].value);
        key->SetDouble("PzKFrTime", keys[n].time);
        key->SetDouble("PzKFrSlope", keys[n].slope);
        key->SetDouble("PzKFrInLength", keys[n].inLength);
        key->SetDouble("PzKFrOutLength", keys[n].outLength);
        key->SetInt("PzKFrUserDefine", keys[n].user);
        // This name has no "r" after "KF", unlike the other key names. It must stay so: the tests
        // read the modes back through the kernel under this spelling.
        key->SetInt("PzKFInterpolationMode", keys[n].mode);
    }
}

// A valid project around a still made by ImageMagick; more adds or changes values.
std::string StillPath() {
    // The image is made once per program run and shared. Its width of 160 is what tests look for
    // in slots[0] to see that the still, and not an embedded picture, was loaded.
    static const std::string path = [] {
        const std::string windows = WindowsPath("still.png");
        Magick("-size 160x120 gradient:red-blue PNG24:'" + HostPath(windows) + "'");
        return windows;
    }();
    return path;
}

// Writes the file type, the still's name and an empty track for each row of kPzTrackRows. The
// function given as more runs last, with the tags still open, so what it sets replaces the values
// written before. An empty function leaves the plain project.
std::string ValidProject(const std::string& name,
                         const std::function<void(IFxTag&, IFxTag&, IFxTag&)>& more = {}) {
    const std::string still = StillPath();
    return WriteProject(name, [&](IFxTag& root) {
        root.SetString("FileType", "Pan&Zoom");
        std::unique_ptr<IFxTag> settings = root.OpenTag("PzRenderSettings");
        settings->SetString("ImageName", still.c_str());
        std::unique_ptr<IFxTag> keyframes = root.OpenTag("PzKeyframes");
        for (const PzTrackRow& row : kPzTrackRows) {
            WriteTrack(*keyframes, row.tag, {});
        }
        if (more) {
            more(root, *settings, *keyframes);
        }
    });
}

// Hears every notification of the current document.
class Ear : public CPzListener {
public:
    // No test adds an Ear to a document by hand: constructing one is enough for it to hear what
    // follows, so it must be created before the action under test.
    int32_t OnNotify(uint32_t message, uint32_t argument) override {
        heard.emplace_back(message, argument);
        return 1;
    }
    std::vector<std::pair<uint32_t, uint32_t>> heard;
};

class KernelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { StillPath(); }
    // The order matters: the registry folder exists as a member before this runs, then come the
    // libraries, the application and last the kernel that uses them. Init must succeed and leave
    // no recorded error, so that any error seen later comes from the test itself.
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        importer_test::UseInstalledLibraries();
        app_ = std::make_unique<TestApp>();
        kernel_ = std::make_unique<CPzMyKernel>();
        ASSERT_EQ(kernel_->Init(), 0);
        ASSERT_EQ(app_->CurrentError(), 0u);
    }
    // Takes things down in the reverse order: the kernel goes while the application still exists,
    // and the bitmap library is unloaded only when neither is left.
    void TearDown() override {
        kernel_.reset();
        app_.reset();
        g_bitmapLibrary.Unload();
    }
    // Opens the file's root read-only, as the kernel does, and loads the project from it.
    int32_t Load(const std::string& path) {
        CChunkFile file;
        EXPECT_TRUE(file.Open(path.c_str(), 0));
        CFxNode* root = file.Root();
        // The tag takes over one reference to its node, so the root borrowed from the file gets an
        // extra one first.
        root->AddRef();
        int32_t result = 0;
        {
            CFxTag tag(root);
            // LoadProject is called directly because its result code tells a placeholder from a
            // failure, which OpenFile reduces to true or false.
            result = kernel_->LoadProject(&tag, true);
        }
        file.ReleaseRoot();
        return result;
    }

    // Declared first, so it is constructed before the application and the kernel and destroyed
    // after them.
    win32_test::RegistryFolder registry_;
    std::unique_ptr<TestApp> app_;
    std::unique_ptr<CPzMyKernel> kernel_;
};

TEST_F(KernelTest, MissingValuesTakeTheirDefaultsAndTracksLandByName) {
    const std::string path = WriteProject("defaults.vzp", [](IFxTag& root) {
        root.SetString("FileType", "Pan&Zoom");
        // The returned tag is dropped at once. This leaves a settings tag that exists but is
        // empty, so every setting has to come from its default.
        root.OpenTag("PzRenderSettings");
        std::unique_ptr<IFxTag> keyframes = root.OpenTag("PzKeyframes");
        WriteTrack(*keyframes, "Scale", {{2.5, 0.5, 0.1, 0.3, 0.7, 1, 2}});
        WriteTrack(*keyframes, "CamDist", {{12.3456789012345, 0.25, 0, 1, 1, 0, 3}});
    });
    // Cleared before the load, so the values checked below must have been set by LoadProject and
    // cannot be left over from Init.
    kernel_->project.settings = PzRenderSettings{};
    Ear ear;
    // No image name: the default name cannot be loaded, so the project stands on the placeholder.
    EXPECT_EQ(Load(path), kPzPlaceholder);
    EXPECT_EQ(app_->CurrentError(), 508u);
    EXPECT_STREQ(
        app_->CurrentText().Text(),
        "Could not load image file.  Default image will be used instead. \n(CouldNotLoadTheBitmap!)");
    const PzRenderSettings& s = kernel_->project.settings;
    EXPECT_EQ(s.width, 720);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.flags, 1);
    EXPECT_EQ(s.aspectNumerator, 8);
    EXPECT_EQ(s.aspectDenominator, 9);
    // 30000 / 1001 is about 29.97 frames a second, so the default 150 frames last about 5 seconds.
    EXPECT_EQ(s.rateNumerator, 30000);
    EXPECT_EQ(s.rateDenominator, 1001);
    EXPECT_EQ(s.frames, 150);
    EXPECT_STREQ(s.presetName, "");
    EXPECT_EQ(kernel_->project.background[0], 0.0f);
    EXPECT_EQ(kernel_->project.background[2], 0.0f);
    EXPECT_EQ(kernel_->project.background[3], 1.0f);
    EXPECT_EQ(kernel_->keys.FrameCount(), 150.0f);
    // The settings applied: 0x10001 with 4 after the image's 1.
    ASSERT_FALSE(ear.heard.empty());
    EXPECT_EQ(ear.heard.back(), std::make_pair(kPzChanged, 4u));

    ASSERT_EQ(kernel_->keys.KeyCount(kPzScale), 1);
    ASSERT_EQ(kernel_->keys.KeyCount(kPzDistance), 1);
    for (int32_t track : {kPzPosX, kPzPosY, kPzAngleA, kPzAngleB, kPzAngle}) {
        EXPECT_EQ(kernel_->keys.KeyCount(track), 0) << track;
    }
    PzKey key;
    ASSERT_EQ(kernel_->keys.Track(kPzDistance)->GetKey(0, &key), 0);
    EXPECT_EQ(key.value, static_cast<float>(12.3456789012345)); // narrowed to single precision
    EXPECT_EQ(key.time, 0.25f);
    EXPECT_EQ(key.mode, 3);
    // "Scale" is linear in the file: the value comes back as written; in memory it is logarithmic.
    ASSERT_EQ(kernel_->keys.Track(kPzScale)->GetKey(0, &key), 0);
    EXPECT_NEAR(key.value, 2.5f, 1e-6);
    // The stored value is the logarithm of the value plus 0.1: 2.5 is kept as log2(2.6), about
    // 1.3785, and GetKey turns it back. That round trip costs some precision, hence the tolerance
    // here and above where the other fields compare exactly.
    EXPECT_NEAR(kernel_->keys.Track(kPzScale)->StoredKey(0).value, std::log2(2.6f), 1e-6);
    EXPECT_EQ(key.slope, 0.1f);
    EXPECT_EQ(key.inLength, 0.3f);
    EXPECT_EQ(key.outLength, 0.7f);
    EXPECT_EQ(key.user, 1);
    EXPECT_EQ(key.mode, 2);
}

TEST_F(KernelTest, KeysOfAllTracksEvaluateAsTheSameKeysInsertedDirectly) {
    // One list serves every track, so its values must lie within the range of each. For example,
    // 0.9 stays below the limit of pi/3, about 1.047, that applies to "CamAngleA".
    const std::vector<Key> keys = {
        {0.2, 0, 0, 0.5, 0.5, 0, 3}, {0.9, 0.5, 0.4, 0.3, 0.6, 1, 3}, {0.4, 1, 0, 0.5, 0.5, 0, 2}};
    const std::string path = ValidProject("roundtrip.vzp", [&](IFxTag&, IFxTag&, IFxTag& keyframes) {
        for (const PzTrackRow& row : kPzTrackRows) {
            WriteTrack(keyframes, row.tag, keys);
        }
    });
    ASSERT_TRUE(kernel_->OpenFile(path.c_str()));
    EXPECT_EQ(app_->CurrentError(), 0u);

    CPzKeyframeSet direct;
    // The second set uses the kernel's own catalogue, and 150 frames match the default the file
    // gets, as it names no frame count. The keys' path into the set is then the only difference.
    direct.Init(kernel_->catalogue, kernel_->catalogueCount, {});
    direct.SetFrameCount(150);
    for (int32_t track = 0; track < kPzTrackCount; ++track) {
        for (const Key& k : keys) {
            PzKeyInput input;
            // The doubles are narrowed to single precision just as the loader narrows the file's
            // values, which lets the results below be compared for exact equality.
            input.value = static_cast<float>(k.value);
            input.time = static_cast<float>(k.time);
            input.slope = static_cast<float>(k.slope);
            input.inLength = static_cast<float>(k.inLength);
            input.outLength = static_cast<float>(k.outLength);
            input.user = k.user;
            input.mode = k.mode;
            input.flags = kPzKeyAll;
            ASSERT_EQ(direct.Track(track)->InsertKey(&input), 0);
        }
        // 0, 0.5 and 1 fall on keys, while 0.25 lies between the first two and exercises the
        // interpolation.
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            EXPECT_EQ(kernel_->keys.Evaluate(track, t), direct.Evaluate(track, t)) << track << " at " << t;
        }
    }
    EXPECT_EQ(kernel_->keys.Time(), 0.0f);
}

TEST_F(KernelTest, RefusedFilesAndKeys) {
    // One changed copy of the valid project, with the expected result of OpenFile. Opening and a
    // recorded error are separate: the last case opens and still records 511.
    struct Case {
        const char* name;
        std::function<void(IFxTag&, IFxTag&, IFxTag&)> change;
        bool opens;
        uint32_t error; // the recorded error after the load
    };
    // The first two types hold the right text plus a trailing blank or a repetition, so a
    // comparison of only the leading characters would wrongly accept them.
    const std::vector<Case> cases = {
        {"blank", [](IFxTag& root, IFxTag&, IFxTag&) { root.SetString("FileType", "Pan&Zoom "); }, false,
         509},
        {"longer", [](IFxTag& root, IFxTag&, IFxTag&) { root.SetString("FileType", "Pan&ZoomPan&Zoom"); },
         false, 509},
        {"zero-width",
         [](IFxTag&, IFxTag& settings, IFxTag&) {
             settings.SetString("ImageName", "C:\\missing.png"); // 508 first, cleared by the refusal
             settings.SetInt("VWidth", 0);
         },
         false, 509},
        {"late-key",
         [](IFxTag&, IFxTag&, IFxTag& keyframes) {
             // Times run from 0 to 1, so the key at 1.2 is refused while the one at 0.5 stays.
             // That is why one key is expected on this track and none on "CamAngleA".
             WriteTrack(keyframes, "PosX", {{0.5, 0.5, 0, 1, 1, 0, 3}, {0.5, 1.2, 0, 1, 1, 0, 3}});
             WriteTrack(keyframes, "CamAngleA", {{2.0, 0.5, 0, 1, 1, 0, 3}}); // above pi/3
         },
         true, 511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded error outlives a load, so it is cleared before each case. The new kernel in
        // each round likewise keeps one case's project out of the next.
        app_->ResetErrors();
        const std::string path = ValidProject(std::string(c.name) + ".vzp", c.change);
        CPzMyKernel kernel;
        ASSERT_EQ(kernel.Init(), 0);
        EXPECT_EQ(kernel.OpenFile(path.c_str()), c.opens);
        EXPECT_EQ(app_->CurrentError(), c.error);
        if (c.opens) {
            EXPECT_EQ(kernel.keys.KeyCount(kPzPosX), 1);
            EXPECT_EQ(kernel.keys.KeyCount(kPzAngleA), 0);
        }
    }
    // A missing type, checked alone: 0x1000C.
    const std::string untyped =
        WriteProject("untyped.vzp", [](IFxTag& root) { root.OpenTag("PzRenderSettings"); });
    CChunkFile file;
    ASSERT_TRUE(file.Open(untyped.c_str(), 0));
    file.Root()->AddRef();
    {
        CFxTag root(file.Root());
        app_->ResetErrors();
        // Calling the check by itself shows its own result code, which OpenFile would hide behind
        // false.
        EXPECT_EQ(kernel_->project.CheckFileType(&root), kPzWrongFileType);
        EXPECT_EQ(app_->CurrentError(), 509u);
    }
    file.ReleaseRoot();

    // Without "PzKeyframes" the settings alone do not make a project.
    const std::string keyless = WriteProject("keyless.vzp", [](IFxTag& root) {
        root.SetString("FileType", "Pan&Zoom");
        root.OpenTag("PzRenderSettings")->SetString("ImageName", StillPath().c_str());
    });
    EXPECT_EQ(Load(keyless), kPzFailed);
    EXPECT_FALSE(kernel_->OpenFile(keyless.c_str()));
    // Not a chunk file at all.
    std::ofstream(HostPath(WindowsPath("text.vzp"))) << "no chunks here";
    // The stream above is a temporary, closed at the end of its statement, so the text is on disk
    // before the kernel opens the file.
    EXPECT_FALSE(kernel_->OpenFile(WindowsPath("text.vzp").c_str()));
}

TEST_F(KernelTest, CountsAboveTheKeyTagsReadTheKeysThatExist) {
    const std::string path = ValidProject("gaps.vzp", [](IFxTag&, IFxTag&, IFxTag& keyframes) {
        std::unique_ptr<IFxTag> track = keyframes.OpenTag("PosY");
        track->SetInt("NbOfKF", 2147483647); // a count no file can hold: read as the tags there are
        // The tags are written out of order and with gaps in their numbers. Neither may stop the
        // reading: the missing "0001" and "0002" must not hide "0003".
        for (const auto& [name, time] : {std::pair{"0003", 0.75}, std::pair{"0000", 0.0},
                                         std::pair{"12", 0.5}, std::pair{"9999999", 0.9}}) {
            std::unique_ptr<IFxTag> key = track->OpenTag(name);
            key->SetDouble("PzKFrValue", 1.0);
            key->SetDouble("PzKFrTime", time);
        }
        // Two key tags with a count of 1: the count limits the reading here, so only the first key
        // is expected.
        WriteTrack(keyframes, "PosX", {{1, 0, 0, 1, 1, 0, 3}, {1, 0.5, 0, 1, 1, 0, 3}},
                   1); // count below the tags
    });
    ASSERT_TRUE(kernel_->OpenFile(path.c_str()));
    // "0000", "0003" and "9999999"; "12" is no key name of the format.
    ASSERT_EQ(kernel_->keys.KeyCount(kPzPosY), 3);
    PzKey key;
    // Keys come back by time, not in the order written: 0, 0.75, 0.9. Index 1 is therefore the key
    // named "0003", although its tag was written first.
    kernel_->keys.Track(kPzPosY)->GetKey(1, &key);
    EXPECT_EQ(key.time, 0.75f);
    EXPECT_EQ(kernel_->keys.KeyCount(kPzPosX), 1);
}

TEST_F(KernelTest, EmbeddedImageBecomesATopDownBitmapFile) {
    // The odd width makes row padding necessary: 101 pixels of three bytes are 303 bytes, stored
    // as 304. A width divisible by four would not show a padding mistake.
    constexpr int32_t kWidth = 101;
    constexpr int32_t kHeight = 100;
    std::vector<uint8_t> pixels(4 * kWidth * kHeight);
    for (size_t n = 0; n < pixels.size(); ++n) {
        // A row has 4 × 101 = 404 bytes, so n / 404 is the row number. Byte 404 gets 2828 + 1 =
        // 2829, cut to 13.
        pixels[n] = static_cast<uint8_t>(n * 7 + n / 404);
    }
    for (size_t n = 3; n < pixels.size(); n += 4) {
        pixels[n] = 255;
    }
    // This is the alpha byte of pixel 57, the only one below 255. The test expects it to be enough
    // for the project to count as transparent.
    pixels[4 * 57 + 3] = 254; // one pixel not quite opaque
    const auto embed = [&](size_t bytes, int32_t width, int32_t height) {
        // The pixels are captured by reference and the numbers by copy, because the returned
        // function runs after embed has returned. The byte count is separate from the sizes so
        // that the two can disagree.
        return [=, &pixels](IFxTag&, IFxTag& settings, IFxTag&) {
            settings.SetInt("BmpWidth", width);
            settings.SetInt("BmpHeight", height);
            settings.SetBinary("BmpData", pixels.data(), static_cast<uint32_t>(bytes));
        };
    };
    const std::string path = ValidProject("embedded.vzp", embed(pixels.size(), kWidth, kHeight));
    ASSERT_TRUE(kernel_->OpenFile(path.c_str()));
    const CPzProject& project = kernel_->project;
    // The project also names the still, yet the embedded picture wins: the image path now points
    // to the temporary bitmap.
    EXPECT_STREQ(project.imagePath, project.tempPath);
    EXPECT_TRUE(project.transparent);
    EXPECT_EQ(project.slots[0].width, kWidth);

    // Copied out because project refers into the kernel, which is destroyed further down, while
    // the path is still needed to see that the file is gone.
    const std::string host = HostPath(project.tempPath);
    std::ifstream in(host, std::ios::binary);
    // The extra parentheses around the first argument keep the compiler from reading this line as
    // a function declaration.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr uint32_t kRow = 304; // (3 × 101 + 3) rounded down to 4
    // The 54 bytes are the 14-byte file header and the 40-byte information header: 54 + 304 × 100
    // = 30454 bytes in all.
    ASSERT_EQ(file.size(), 54u + kRow * kHeight);
    const auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
    };
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(2), 54u + kRow * kHeight);
    EXPECT_EQ(le32(6), 0u);
    EXPECT_EQ(le32(10), 54u);
    EXPECT_EQ(le32(14), 40u);
    EXPECT_EQ(le32(18), 101u);
    // A negative height marks a bitmap whose first stored row is the top one, so the rows keep the
    // order of the embedded data.
    EXPECT_EQ(static_cast<int32_t>(le32(22)), -100);
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 24);
    EXPECT_EQ(le32(30), 0u);
    EXPECT_EQ(le32(34), kRow * kHeight);
    for (size_t at = 38; at < 54; ++at) {
        EXPECT_EQ(file[at], 0) << at;
    }
    // What ImageMagick reads: a 24-bit picture of the embedded size, the pixels without alpha.
    EXPECT_EQ(RunTool("identify -format '%m %w %h %[bit-depth] %A' '" + host + "'"), "BMP3 101 100 8 False");
    const std::string rgb = RunTool("convert '" + host + "' rgb:-");
    ASSERT_EQ(rgb.size(), static_cast<size_t>(3 * kWidth * kHeight));
    for (int32_t n = 0; n < kWidth * kHeight; ++n) {
        const uint8_t* p = pixels.data() + 4 * n;
        // The embedded pixels are stored blue, green, red, alpha and the tool prints red first, so
        // the indices run backwards.
        ASSERT_EQ(static_cast<uint8_t>(rgb[3 * n]), p[2]) << n;
        ASSERT_EQ(static_cast<uint8_t>(rgb[3 * n + 1]), p[1]) << n;
        ASSERT_EQ(static_cast<uint8_t>(rgb[3 * n + 2]), p[0]) << n;
    }
    // The kernel's end removes the file.
    kernel_.reset();
    EXPECT_FALSE(fs::exists(host));

    // Data one byte short, sizes whose product overflows 32 bits, negative sizes: the image path.
    for (const auto& [bytes, width, height] :
         {std::tuple{pixels.size() - 1, kWidth, kHeight}, std::tuple{pixels.size(), 65536, 16384},
          std::tuple{pixels.size(), -kWidth, -kHeight}}) {
        // With 65536 × 16384 pixels of four bytes the product is 2^32, which is 0 in 32 bits. With
        // -101 × -100 the signs cancel and the product matches the data's 40400 bytes, so only a
        // check of each size can refuse it.
        CPzMyKernel kernel;
        ASSERT_EQ(kernel.Init(), 0);
        ASSERT_TRUE(kernel.OpenFile(ValidProject("fallback.vzp", embed(bytes, width, height)).c_str()));
        EXPECT_STREQ(kernel.project.imagePath, StillPath().c_str());
        EXPECT_EQ(kernel.project.slots[0].width, 160);
    }
}

// The global library's allocation, refused above 100 MB; the largest request is kept.
FxAllocateBufferFn g_unlimitedAllocate = nullptr;
uint64_t g_largestRequest = 0;

// Stands in for the application's allocateBuffer. That is a plain function pointer, which cannot
// carry state, so the real function and the largest request live in globals.
int LimitedAllocate(FXSBuffer* buffer, uint32_t size) {
    // A size of 0 is counted as stride times height. The product is formed in 64 bits with
    // negative values taken as 0, so a huge request cannot wrap and look small.
    const uint64_t bytes =
        size != 0 ? size : uint64_t(std::max(buffer->stride, 0)) * uint64_t(std::max(buffer->height, 0));
    g_largestRequest = std::max(g_largestRequest, bytes);
    return bytes > 100u << 20 ? 0 : g_unlimitedAllocate(buffer, size);
}

TEST_F(KernelTest, AnEmbeddedImageTheFileDoesNotHoldAllocatesNothing) {
    // A project of a few hundred bytes whose index gives "BmpData" the 2.1 GB of a 23170 × 23170
    // image; its four bytes are all the file holds.
    const std::string path = WriteProject("declared.vzp", [](IFxTag& root) {
        root.SetString("FileType", "Pan&Zoom");
        std::unique_ptr<IFxTag> settings = root.OpenTag("PzRenderSettings");
        settings->SetString("ImageName", StillPath().c_str());
        settings->SetInt("BmpWidth", 23170);
        settings->SetInt("BmpHeight", 23170);
        settings->SetBinary("BmpData", "\1\2\3\4", 4);
        root.OpenTag("PzKeyframes");
    });
    const fs::path host = HostPath(path);
    std::vector<uint8_t> bytes(fs::file_size(host));
    std::FILE* file = std::fopen(host.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    // Shows that the file really is tiny before its index is changed to claim gigabytes.
    ASSERT_LT(bytes.size(), 600u);
    const auto le32 = [&](size_t at) {
        return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
               uint32_t{bytes[at + 3]} << 24;
    };
    int patched = 0;
    for (uint32_t entry = 0; entry < le32(8); ++entry) {
        // The header holds the index offset at byte 4 and the number of entries at byte 8. Each
        // entry takes 16 bytes, with its type first and its data size at byte 12.
        const size_t at = le32(4) + 16 * size_t{entry};
        if (le32(at) == kChunkBinary) {
            // 4 × 23170 × 23170 is 2147395600, just below 2^31. The size matches the declared
            // width and height and does not overflow, so only the file's real length contradicts
            // it.
            const uint32_t declared = 4u * 23170u * 23170u;
            const uint8_t size[4] = {uint8_t(declared), uint8_t(declared >> 8), uint8_t(declared >> 16),
                                     uint8_t(declared >> 24)};
            // Besides choosing the place, the seek is required by C between reading and writing on
            // the same update stream.
            ASSERT_EQ(std::fseek(file, long(at + 12), SEEK_SET), 0);
            ASSERT_EQ(std::fwrite(size, 1, 4, file), 4u);
            ++patched;
        }
    }
    std::fclose(file);
    // Exactly one binary entry must have been changed. If the layout of the index differed, the
    // test would stop here instead of passing on an unchanged file.
    ASSERT_EQ(patched, 1);

    g_unlimitedAllocate = g_app->allocateBuffer;
    g_largestRequest = 0;
    g_app->allocateBuffer = LimitedAllocate;
    const bool opened = kernel_->OpenFile(path.c_str());
    // The real allocator is put back before any assertion can leave the test, so a failure does
    // not pass the limited one on to later tests.
    g_app->allocateBuffer = g_unlimitedAllocate;
    // The embedded image is refused before its buffer is asked for; the project shows its path's still.
    EXPECT_LE(g_largestRequest, uint64_t{160 * 120 * 4});
    ASSERT_TRUE(opened);
    EXPECT_STREQ(kernel_->project.imagePath, StillPath().c_str());
    EXPECT_EQ(kernel_->project.slots[0].width, 160);
}

TEST_F(KernelTest, HostileValuesTakeDefaultsOrLoadWithoutHarm) {
    // Values of the wrong entry type read as missing; an image name of 400 characters is cut to 299.
    const std::string longName = "C:\\" + std::string(400, 'n');
    const std::string typed = ValidProject("typed.vzp", [&](IFxTag&, IFxTag& settings, IFxTag& keyframes) {
        // Each of these entries has a type other than the one expected: text or a double for an
        // integer, an integer for a double. The defaults checked below show that they are not
        // converted: 480, 150 and 0.
        settings.SetString("VHeight", "576");
        settings.SetDouble("NbOfFrames", 99.0);
        settings.SetInt("BkgR", 1);
        settings.SetString("ImageName", longName.c_str());
        settings.SetString("PresetName", std::string(500, 'p').c_str());
        std::unique_ptr<IFxTag> track = keyframes.OpenTag("PosX");
        // The count is text and so reads as missing. The track stays empty although the tag "0000"
        // exists.
        track->SetString("NbOfKF", "2");
        track->OpenTag("0000")->SetDouble("PzKFrValue", 1.0);
    });
    EXPECT_EQ(Load(typed), kPzPlaceholder); // the cut name names no image
    const PzRenderSettings& s = kernel_->project.settings;
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.frames, 150);
    EXPECT_EQ(std::strlen(s.presetName), 299u);
    EXPECT_EQ(kernel_->project.background[0], 0.0f);
    EXPECT_EQ(kernel_->keys.KeyCount(kPzPosX), 0);
    EXPECT_EQ(app_->CurrentText().Text(),
              "Could not load image file.  Default image will be used instead. \n(" +
                  longName.substr(0, 299) + ")");

    // Negative sizes and rates are no zero: the project loads, and a frame renders into the host's
    // buffer without harm.
    const std::string negative = ValidProject("negative.vzp", [](IFxTag&, IFxTag& settings, IFxTag&) {
        // Unlike the zero width refused in the earlier test, -720 lets the file open.
        settings.SetInt("VWidth", -720);
        settings.SetInt("FrameRateNumerator", -30000);
        settings.SetInt("NbOfFrames", -5);
    });
    app_->ResetErrors();
    ASSERT_TRUE(kernel_->OpenFile(negative.c_str()));
    std::vector<uint8_t> pixels(64 * 48 * 4);
    // The rows are packed without padding, 64 × 4 = 256 bytes each, and the vector holds exactly
    // the 48 rows. Nothing is compared afterwards: the test asks only that both calls return.
    FXSBuffer target{morvith::FxsFormatRGBQ, 64, 48, 64 * 4, 32, pixels.data()};
    kernel_->RenderFrame(0.5f, &target, 0, 0);
    kernel_->RenderFrame(0.5f, &target, 1, 0);
}

// A document of its own for the batch.
class TestDocument : public CPzDocument {
public:
    uint32_t GetFileTypeName(char*, uint32_t) override { return 0; }
    bool GetProductText(CFxString&) override { return false; }
    int32_t OnNotify(uint32_t message, uint32_t argument) override {
        own.emplace_back(message, argument);
        return 1;
    }
    // What the document itself hears, kept apart from what its listeners hear.
    std::vector<std::pair<uint32_t, uint32_t>> own;
};

class Named : public CPzListener {
public:
    // The list is shared by reference and must outlive its listeners. Each adds its own number, so
    // the list shows who was called and in which order.
    Named(std::vector<int>& order, int name) : order_(order), name_(name) {}
    int32_t OnNotify(uint32_t, uint32_t) override {
        order_.push_back(name_);
        return 1;
    }

private:
    std::vector<int>& order_;
    int name_;
};

TEST_F(KernelTest, CollectedNotificationsFlushInTheirOrder) {
    // Must come before the listeners: constructing it makes it the current document, and they
    // attach to it without being added by hand.
    TestDocument document;
    ASSERT_EQ(CPzDocument::Current(), &document);
    std::vector<int> order;
    Named first(order, 1);
    Named second(order, 2);
    Named third(order, 3);
    document.Notify(0x20000, 0);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1})); // the last added first, after the document itself
    EXPECT_EQ(document.own.size(), 1u);

    document.suspended = true;
    // Had this been kept, the flushed argument for 0x10001 would include 1 as well; the 6 expected
    // below comes only from the later 4 and 2.
    document.Notify(0x10001, 1); // not collecting: dropped
    document.collecting = true;
    document.Notify(0x30003, 8);
    document.Notify(0x10001, 4);
    document.Notify(0x30000, 1);
    document.Notify(0x10001, 2);
    document.Notify(0x10000, 9);
    document.Notify(0x30003, 1);
    document.Notify(0x20000, 5); // not carried
    // Emptied so that only what Flush delivers is compared.
    document.own.clear();
    document.suspended = false;
    document.Flush();
    // Each message arrives once, by ascending number and not by arrival, with its arguments
    // combined: 4 and 2 give 6, 8 and 1 give 9. The 9 sent with 0x10000 is replaced by 0.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0x10000, 0}, {0x10001, 6}, {0x30000, 1}, {0x30003, 9}};
    EXPECT_EQ(document.own, expected);
    // Removed listeners hear nothing more.
    order.clear();
    document.RemoveListener(&second);
    document.Notify(0x10001, 1);
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
    // Put back so that the document's list again holds all three listeners when they are destroyed
    // at the end of the test.
    document.AddListener(&second);
}

} // namespace kernel_test
