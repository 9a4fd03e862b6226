// The project's image and renderer over the real global and bitmap libraries: images made by
// ImageMagick and loaded from files (sizes refused, paths under the installation folder,
// transparency), the pyramid's plan and sizes, the temporary file numbers, the grid and camera, the
// background fill, what the user sees against ImageMagick's own resize, frames rendered on two threads
// while the image changes; and, over a stand-in of the global library that counts its buffers, the
// failure paths, each balancing what it allocated.
#include "video/panzoom/importer/project/PzProject.h"

#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/app/FxBitmapLibrary.h"
#include "video/panzoom/importer/kernel/PzKernel.h"
#include "video/panzoom/importer/tests/ImporterTestSupport.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace panzoom;
namespace fs = std::filesystem;

using importer_test::SetMachineString;
using importer_test::TestApp;

// A kernel whose tracks have no keys, each at the value its descriptor gives.
class TestKernel : public CPzMyKernel {
public:
    TestKernel() { SetCamera(0.5f, 0.5f, 1.0f, 0, 0, 0, 80); }
    void SetCamera(float pX, float pY, float s, float aX, float aY, float aZ, float distance) {
        const float values[kPzTrackCount] = {pX, pY, s, aX, aY, aZ, distance};
        PzTrackDescriptor descriptors[kPzTrackCount];
        for (int n = 0; n < kPzTrackCount; ++n) {
            std::snprintf(descriptors[n].name, sizeof descriptors[n].name, "%s", kPzTrackRows[n].tag);
            descriptors[n].minimum = kPzTrackRows[n].minimum;
            descriptors[n].maximum = kPzTrackRows[n].maximum;
            descriptors[n].defaultValue = values[n];
        }
        keys.Init(descriptors, kPzTrackCount, {});
    }
    // The document's own handler hears every notification.
    int32_t OnNotify(uint32_t message, uint32_t argument) override {
        if (message == kPzChanged && argument == 1) {
            ++notified;
        }
        return 1;
    }
    int notified = 0;
};

using importer_test::Magick;
using importer_test::WorkFolder;

std::string MakeImage(const std::string& name, const std::string& arguments) {
    const fs::path path = WorkFolder() / name;
    Magick(arguments + "'" + path.string() + "'"); // the arguments end with the file format's prefix
    return win32::HostPathToDriveC(path.string());
}

struct TargetFrame {
    TargetFrame(int32_t width, int32_t height) : pixels(static_cast<size_t>(width) * height * 4, 0) {
        buffer = FXSBuffer{morvith::FxsFormatRGBQ, width, height, 4 * width, 32, pixels.data()};
    }
    const uint8_t* At(int32_t x, int32_t y) const {
        return pixels.data() + (static_cast<size_t>(y) * buffer.width + x) * 4;
    }
    std::vector<uint8_t> pixels;
    FXSBuffer buffer;
};

class ProjectTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        importer_test::UseInstalledLibraries();
        app_ = std::make_unique<TestApp>();
        ASSERT_EQ(app_->CurrentError(), 0u);
        kernel_ = std::make_unique<TestKernel>();
        project_ = std::make_unique<CPzProject>();
        ASSERT_EQ(project_->Init(kernel_.get()), 0);
    }
    void TearDown() override {
        project_.reset();
        kernel_.reset();
        app_.reset();
        g_bitmapLibrary.Unload();
    }
    // Puts a uniform image of width × height into slot 0 as loading would.
    void UniformImage(int32_t width, int32_t height, uint8_t alpha = 255) {
        project_->ReleaseSlots();
        FXSBuffer& slot = project_->slots[0];
        slot = FXSBuffer{morvith::FxsFormatRGBQ, width, height, 4 * width, 32, nullptr};
        ASSERT_EQ(app_->allocateBuffer(&slot, 0), 1);
        for (int32_t n = 0; n < width * height; ++n) {
            uint8_t* p = slot.pixels + 4 * n;
            p[0] = 40;
            p[1] = 80;
            p[2] = 120;
            p[3] = alpha;
        }
        project_->transparent = project_->HasTransparency(0);
        project_->UpdateGrid();
        project_->PlanPyramid();
        project_->BuildPyramid();
    }

    win32_test::RegistryFolder registry_;
    std::unique_ptr<TestApp> app_;
    std::unique_ptr<TestKernel> kernel_;
    std::unique_ptr<CPzProject> project_;
};

TEST_F(ProjectTest, RefusedSizesAndMissingFilesShowThePlaceholder) {
    const std::string small = MakeImage("small.png", "-size 99x500 xc:gray PNG24:");
    EXPECT_EQ(project_->LoadImage(small.c_str()), kPzPlaceholder);
    EXPECT_EQ(app_->CurrentError(), 514u);
    EXPECT_STREQ(app_->CurrentText().Text(),
                 "This is an unsupported image size.  Supported image sizes are between "
                 "100 x 100 and 25000 x 25000.\n The default image will be used instead.");
    EXPECT_EQ(project_->slots[0].width, 320); // the placeholder
    EXPECT_EQ(project_->slots[0].height, 240);
    EXPECT_STREQ(project_->imagePath, "");
    EXPECT_EQ(kernel_->notified, 1);
    app_->ResetErrors();
    EXPECT_EQ(project_->LoadImage("C:\\no such folder\\%s.png"), kPzPlaceholder);
    EXPECT_STREQ(
        app_->CurrentText().Text(),
        "Could not load image file.  Default image will be used instead. \n(C:\\no such folder\\%s.png)");
    // An undecodable file, and a path too long to keep: the placeholder, the path in the text.
    const fs::path broken = WorkFolder() / "broken.png";
    std::ofstream(broken) << "no picture";
    app_->ResetErrors();
    EXPECT_EQ(project_->LoadImage(win32::HostPathToDriveC(broken.string()).c_str()), kPzPlaceholder);
    EXPECT_EQ(app_->CurrentError(), 508u);
    const std::string tooLong = "C:\\" + std::string(400, 'a') + ".png";
    app_->ResetErrors();
    EXPECT_EQ(project_->LoadImage(tooLong.c_str()), kPzPlaceholder);
    EXPECT_NE(std::string(app_->CurrentText().Text()).find(std::string(400, 'a')), std::string::npos);
    EXPECT_EQ(project_->slots[0].width, 320);
    // An empty path is no error.
    app_->ResetErrors();
    EXPECT_EQ(project_->LoadImage(""), kPzPlaceholder);
    EXPECT_EQ(app_->CurrentError(), 0u);
    EXPECT_EQ(project_->LoadImage(nullptr), kPzMissing);
}

TEST_F(ProjectTest, DotPathsLoadFromTheInstallationFolder) {
    MakeImage("Images/a.bmp", "-size 150x120 xc:'rgb(1,2,3)' BMP3:");
    SetMachineString("DestDir", win32::HostPathToDriveC(WorkFolder().string()));
    EXPECT_EQ(project_->LoadImage(".\\Images\\a.bmp"), 0);
    EXPECT_STREQ(project_->imagePath, ".\\Images\\a.bmp");
    EXPECT_EQ(project_->slots[0].width, 150);
    EXPECT_EQ(project_->slots[0].pixels[2], 1); // red of the first pixel
    EXPECT_FALSE(project_->transparent);
}

TEST_F(ProjectTest, OneAlphaBelowFullMakesTheImageTransparent) {
    const std::string opaque = MakeImage("opaque.png", "-size 120x110 xc:'#0a141eff' PNG32:");
    const std::string one =
        MakeImage("one.png", "-size 120x110 xc:'#0a141eff' -fill '#0a141efe' -draw 'color 5,5 point' PNG32:");
    ASSERT_EQ(project_->LoadImage(opaque.c_str()), 0);
    EXPECT_FALSE(project_->transparent);
    ASSERT_EQ(project_->LoadImage(one.c_str()), 0);
    EXPECT_TRUE(project_->transparent);
}

TEST_F(ProjectTest, PyramidOfAWideSource) {
    UniformImage(1000, 500);
    EXPECT_EQ(project_->levelCount, 10);
    const int32_t widths[] = {699, 489, 342, 239, 167, 116, 81, 56, 39};
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(project_->slots[k].width, widths[k - 1]) << k;
        EXPECT_NE(project_->slots[k].pixels, nullptr) << k;
    }
    EXPECT_EQ(project_->slots[10].pixels, nullptr);
    EXPECT_EQ(project_->ChooseLevel(0.5f), 1);
    EXPECT_EQ(project_->ChooseLevel(0.7f), 0);
    // s = 1.5 on a source twice as wide as tall: the plane scale is 3.
    kernel_->SetCamera(0.5f, 0.5f, 1.5f, 0, 0, 0, 80);
    EXPECT_FLOAT_EQ(project_->Magnification(0), 720 * 3.0f / 1000);
    // Seen in the frame: red grows with the source column (255 x / 999), and the plane, 720 wide
    // before its scale of 3, shows columns 500 ± 360 / 3 × 1000 / 720 (about 333 to 667).
    FXSBuffer& source = project_->slots[0];
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            source.pixels[y * source.stride + 4 * x + 2] = static_cast<uint8_t>(x * 255 / 999);
        }
    }
    project_->pyramidSource = nullptr;
    project_->BuildPyramid();
    TargetFrame frame(720, 480);
    ASSERT_EQ(project_->RenderFrame(0, &frame.buffer, 0, 0, kernel_.get()), 0);
    EXPECT_NEAR(frame.At(0, 240)[2], 333 * 255 / 999, 2);
    EXPECT_NEAR(frame.At(719, 240)[2], 667 * 255 / 999, 2);
}

TEST_F(ProjectTest, SecondProjectTakesTheNextTemporaryFile) {
    const std::string first = project_->tempPath;
    std::string next;
    {
        CPzProject second;
        ASSERT_EQ(second.Init(kernel_.get()), 0);
        next = second.tempPath;
        EXPECT_NE(win32::GetFileAttributesA(next.c_str()), win32::kInvalidFileAttributes); // made, new
    }
    EXPECT_EQ(win32::GetFileAttributesA(next.c_str()), win32::kInvalidFileAttributes); // and deleted
    ASSERT_NE(first.find("FenwrightPanZoomTmpBmp"), std::string::npos);
    const auto number = [](const std::string& path) {
        const size_t at = path.rfind("TmpBmp") + 6;
        return std::stoi(path.substr(at, path.size() - at - 4));
    };
    EXPECT_EQ(number(next), number(first) + 1);
    EXPECT_EQ(next.substr(next.size() - 4), ".tmp");
}

TEST_F(ProjectTest, ResetEmptiesTheSlotsAndSettingsRenewTheFieldStep) {
    UniformImage(200, 200);
    project_->Reset();
    for (const FXSBuffer& slot : project_->slots) {
        EXPECT_EQ(slot.pixels, nullptr);
    }
    EXPECT_STREQ(project_->imagePath, ".");
    project_->settings.frames = 150;
    EXPECT_EQ(project_->OnNotify(kPzChanged, 4), 1);
    EXPECT_FLOAT_EQ(project_->fieldStep, 1.0f / 300);
}

TEST_F(ProjectTest, GridOfASquareImageAndTheDefaultCamera) {
    UniformImage(200, 200);
    EXPECT_EQ(project_->gridColumns.load(), 61);
    EXPECT_EQ(project_->gridRows.load(), 63);
    // A tall image under the default camera: the plane is centred and exactly as wide as the frame,
    // which it fills from edge to edge.
    UniformImage(200, 400);
    TargetFrame frame(720, 480);
    ASSERT_EQ(project_->RenderFrame(0, &frame.buffer, 0, 0, kernel_.get()), 0);
    EXPECT_FLOAT_EQ(project_->cameraDistance.load(), 720 * 4.45f);
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {719, 0}, {360, 240}, {0, 479}, {719, 479}}) {
        EXPECT_EQ(frame.At(x, y)[0], 40) << x << "," << y;
        EXPECT_EQ(frame.At(x, y)[2], 120) << x << "," << y;
    }
    // Depth 0 projects where it is with a square pixel; the depth becomes 1 / D.
    PzCamera camera{720, 480, 360, 240, 0, 0, 0, 1, 1, 720 * 4.45f};
    PzGridPoint row[2] = {{0, 0, 0, 12.5f, 7.25f}, {0, 0, 0, 700, 470}};
    CPzProject::ProjectRow(row, 2, camera);
    EXPECT_EQ(row[0].x, 12.5f);
    EXPECT_EQ(row[0].y, 7.25f);
    EXPECT_EQ(row[1].x, 700);
    EXPECT_FLOAT_EQ(row[0].w, 1 / (720 * 4.45f));
}

TEST_F(ProjectTest, TransparentImageGetsNoEdgeSegments) {
    UniformImage(400, 400);
    kernel_->SetCamera(0.5f, 0.5f, 0.51f, 0, 0, 0, 80);
    TargetFrame opaque(720, 480), transparent(720, 480);
    ASSERT_FALSE(project_->transparent);
    ASSERT_EQ(project_->RenderFrame(0, &opaque.buffer, 0, 0, kernel_.get()), 0);
    project_->transparent = true;
    ASSERT_EQ(project_->RenderFrame(0, &transparent.buffer, 0, 0, kernel_.get()), 0);
    // The plane's left border at x = 176.4 is mixed from its neighbours only when edges are drawn.
    EXPECT_NE(opaque.At(176, 240)[0], transparent.At(176, 240)[0]);
    EXPECT_EQ(opaque.At(360, 240)[0], transparent.At(360, 240)[0]);
}

TEST_F(ProjectTest, EmptyAndOddTargetsAreDrawnSafely) {
    UniformImage(200, 200);
    std::vector<uint8_t> memory(4 * 33 * 21 + 16, 9);
    FXSBuffer empty{morvith::FxsFormatRGBQ, 0, 0, 0, 32, memory.data()};
    EXPECT_EQ(project_->RenderFrame(0, &empty, 0, 0, kernel_.get()), 0);
    FXSBuffer odd{morvith::FxsFormatRGBQ, 32, 20, 4 * 32 + 3, 32, memory.data()}; // rows 131 bytes apart
    EXPECT_EQ(project_->RenderFrame(0, &odd, 0, 0, kernel_.get()), 0);
    EXPECT_EQ(memory[4 * 16 + 131 * 10], 40); // a pixel of the image in the middle
    FXSBuffer none{morvith::FxsFormatRGBQ, 32, 20, 128, 32, nullptr};
    EXPECT_EQ(project_->RenderFrame(0, &none, 0, 0, kernel_.get()), kPzMissing);
}

TEST(FillBackground, WhiteYuy2EveryOtherRow) {
    for (const bool bottomUp : {false, true}) {
        std::vector<uint8_t> memory(4 * 8, 7);
        FXSBuffer target{morvith::FxsFormatYUY2, 2, 4, 8, 16, memory.data()};
        if (bottomUp) {
            target.stride = -8;
            target.pixels = memory.data() + 3 * 8;
        }
        CPzProject::FillBackground(&target, 1, 1, 1, 1);
        const std::vector<uint8_t> white = {255, 128, 255, 128, 255, 128, 255, 128};
        const std::vector<uint8_t> untouched(8, 7);
        for (int row = 0; row < 4; ++row) {
            const std::vector<uint8_t> bytes(memory.begin() + 8 * row, memory.begin() + 8 * (row + 1));
            EXPECT_EQ(bytes, row % 2 == 0 ? white : untouched) << row << bottomUp;
        }
    }
}

// Polygon mappings counted on their way into the real library.
CFxBitmapLibrary::MapPolygonFn g_realMap = nullptr;
std::atomic<int32_t> g_mapCalls{0};
void CountMap(bmp_image* target, bmp_image* weights, bmp_image* alpha, uintptr_t source, uintptr_t second,
              map_vertex* vertices, int32_t count, int32_t flags) {
    ++g_mapCalls;
    g_realMap(target, weights, alpha, source, second, vertices, count, flags);
}

TEST_F(ProjectTest, ScaleChoosesTheGridSize) {
    UniformImage(200, 200); // grid 61 × 63
    ASSERT_TRUE(g_bitmapLibrary.Bind());
    g_realMap = g_bitmapLibrary.mapPolygon;
    g_bitmapLibrary.mapPolygon = CountMap;
    struct Row {
        float s;
        int32_t quads;
    };
    for (const Row& row : {Row{15, 19 * 20}, Row{15.0001f, 39 * 41}, Row{25.5f, 60 * 62}}) {
        kernel_->SetCamera(0.5f, 0.5f, row.s, 0, 0, 0, 80);
        TargetFrame frame(720, 480);
        g_mapCalls = 0;
        ASSERT_EQ(project_->RenderFrame(0, &frame.buffer, 0, 0, kernel_.get()), 0);
        EXPECT_EQ(g_mapCalls.load(), row.quads) << row.s;
    }
    g_bitmapLibrary.mapPolygon = g_realMap;
}

TEST_F(ProjectTest, TiltedCameraSkipsTheNearQuadsWhole) {
    // A tall image at s = 4 turned by aX = π/3 with the distance track at 100: D = 2.95 W = 2124. The
    // 13 × 31 grid has rows 48 plane pixels apart from y = -720 (scaled by 4); a point is kept when
    // D + z > W / 2.88 = 250, z = 4 y sin(π/3): rows 0 to 3 are too near, so the 4 cell rows they
    // bound are skipped and 26 × 12 cells drawn.
    UniformImage(200, 400);
    ASSERT_TRUE(g_bitmapLibrary.Bind());
    g_realMap = g_bitmapLibrary.mapPolygon;
    g_bitmapLibrary.mapPolygon = CountMap;
    kernel_->SetCamera(0.5f, 0.5f, 4.0f, static_cast<float>(M_PI / 3), 0, 0, 100);
    TargetFrame frame(720, 480);
    g_mapCalls = 0;
    ASSERT_EQ(project_->RenderFrame(0, &frame.buffer, 0, 0, kernel_.get()), 0);
    EXPECT_FLOAT_EQ(project_->cameraDistance.load(), 720 * 2.95f);
    EXPECT_EQ(g_mapCalls.load(), 26 * 12);
    g_bitmapLibrary.mapPolygon = g_realMap;
}

// Zoom, pan and turn together, judged by where the still's markers land: white squares of 12 pixels
// centred every 200 pixels of a black 1600 × 1200 still, each found in the frame by the centroid of
// its light. The camera of the frame renderer, without tilt, puts the still's point (U, V) at
//   centre of the frame + R(-aZ) × S × W / w × (U - pX w, V - pY h),
// with S = s × w / h for a still wider than tall and R(θ) = [cos θ, -sin θ; sin θ, cos θ].
TEST_F(ProjectTest, ZoomPanAndTurnPutEveryMarkerWhereTheCameraSays) {
    constexpr int32_t kWidth = 1600, kHeight = 1200, kStep = 200, kHalf = 6;
    project_->ReleaseSlots();
    FXSBuffer& slot = project_->slots[0];
    slot = FXSBuffer{morvith::FxsFormatRGBQ, kWidth, kHeight, 4 * kWidth, 32, nullptr};
    ASSERT_EQ(app_->allocateBuffer(&slot, 0), 1);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t dx = (x + kStep / 2) % kStep - kStep / 2, dy = (y + kStep / 2) % kStep - kStep / 2;
            const bool marker = dx >= -kHalf && dx < kHalf && dy >= -kHalf && dy < kHalf;
            uint8_t* p = slot.pixels + static_cast<size_t>(y) * slot.stride + 4 * x;
            p[0] = p[1] = p[2] = marker ? 255 : 0;
            p[3] = 255;
        }
    }
    project_->transparent = false;
    project_->UpdateGrid();
    project_->PlanPyramid();
    project_->BuildPyramid();

    struct Camera {
        float pX, pY, s, aZ;
        int32_t level; // the pyramid level the magnification picks
    };
    for (const Camera& camera : {Camera{0.4f, 0.6f, 1.7f, 0.5f, 0}, Camera{0.55f, 0.45f, 0.8f, -2.2f, 2}}) {
        kernel_->SetCamera(camera.pX, camera.pY, camera.s, 0, 0, camera.aZ, 80);
        ASSERT_EQ(project_->ChooseLevel(project_->Magnification(0)), camera.level);
        TargetFrame frame(720, 480);
        ASSERT_EQ(project_->RenderFrame(0, &frame.buffer, 0, 0, kernel_.get()), 0);
        const double scale = camera.s * (double(kWidth) / kHeight) * 720 / kWidth;
        const double c = std::cos(-double(camera.aZ)), s = std::sin(-double(camera.aZ));
        const double reach = 1.5 * kHalf * scale + 3; // a marker's light lies within this of its centre
        int measured = 0;
        for (int32_t v = kStep; v < kHeight; v += kStep) {
            for (int32_t u = kStep; u < kWidth; u += kStep) {
                const double x0 = scale * (u - camera.pX * kWidth), y0 = scale * (v - camera.pY * kHeight);
                const double x = 360 + c * x0 - s * y0, y = 240 + s * x0 + c * y0;
                if (x < reach || y < reach || x > 720 - reach || y > 480 - reach) {
                    continue;
                }
                double sum = 0, sumX = 0, sumY = 0;
                for (int32_t py = int32_t(y - reach); py <= int32_t(y + reach); ++py) {
                    for (int32_t px = int32_t(x - reach); px <= int32_t(x + reach); ++px) {
                        const double light = frame.At(px, py)[1];
                        sum += light;
                        sumX += light * (px + 0.5);
                        sumY += light * (py + 0.5);
                    }
                }
                ASSERT_GT(sum, 0) << "no marker near " << x << "," << y;
                EXPECT_NEAR(sumX / sum, x, 0.1) << "marker " << u << "," << v << " level " << camera.level;
                EXPECT_NEAR(sumY / sum, y, 0.1) << "marker " << u << "," << v << " level " << camera.level;
                ++measured;
            }
        }
        EXPECT_GE(measured, 6) << camera.level;
    }
}

// What the user sees: the default camera over a still of the frame's aspect shows its middle two
// thirds (the plane is scaled by width / height), which ImageMagick's crop and resize must match.
TEST_F(ProjectTest, FrameMatchesImageMagicksResize) {
    const std::string still = MakeImage("still.png", "-size 1620x1080 -seed 7 plasma:red-blue PNG24:");
    ASSERT_EQ(project_->LoadImage(still.c_str()), 0);
    TargetFrame frame(720, 480);
    ASSERT_EQ(project_->RenderFrame(0, &frame.buffer, 0, 0, kernel_.get()), 0);
    const fs::path rendered = WorkFolder() / "frame.ppm";
    {
        std::ofstream out(rendered, std::ios::binary);
        out << "P6\n720 480\n255\n";
        for (size_t n = 0; n < frame.pixels.size(); n += 4) {
            const char rgb[3] = {static_cast<char>(frame.pixels[n + 2]),
                                 static_cast<char>(frame.pixels[n + 1]), static_cast<char>(frame.pixels[n])};
            out.write(rgb, 3);
        }
    }
    const fs::path reference = WorkFolder() / "reference.ppm";
    Magick("'" + (WorkFolder() / "still.png").string() +
           "' -crop 1080x720+270+180 +repage -resize 720x480! 'PPM:" + reference.string() + "'");
    const std::string command =
        "compare -metric PSNR '" + rendered.string() + "' '" + reference.string() + "' null: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[128] = {};
    const size_t got = fread(text, 1, sizeof text - 1, pipe);
    pclose(pipe);
    ASSERT_GT(got, 0u) << command;
    const double psnr = std::atof(text);
    EXPECT_GT(psnr, 30.0) << text;
}

TEST_F(ProjectTest, FramesOnTwoThreadsWhileTheImageChanges) {
    const std::string first = MakeImage("first.png", "-size 300x200 xc:'rgb(200,10,10)' PNG24:");
    const std::string second = MakeImage("second.png", "-size 400x300 xc:'rgb(10,200,10)' PNG24:");
    ASSERT_EQ(project_->LoadImage(first.c_str()), 0);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> failures{0};
    std::atomic<int32_t> frames{0};
    const auto render = [&] {
        TargetFrame frame(160, 120);
        while (!stop.load()) {
            if (project_->RenderFrame(0.5f, &frame.buffer, 0, 0, kernel_.get()) != 0) {
                ++failures;
            }
            ++frames;
        }
    };
    std::thread a(render), b(render);
    while (frames.load() < 4) {
        std::this_thread::yield();
    }
    EXPECT_EQ(project_->LoadImage(second.c_str()), 0);
    const int32_t after = frames.load();
    while (frames.load() < after + 4) {
        std::this_thread::yield();
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(project_->slots[0].width, 400);
}

// ---- Over the counting stand-in of the global library.

int32_t g_heapAllocations = 0;
int32_t g_heapReleases = 0;
int32_t g_heapFailAt = -1; // the allocation number that fails
void* CountingReallocate(void* block, size_t bytes) {
    if (block == nullptr) {
        if (g_heapAllocations == g_heapFailAt) {
            ++g_heapAllocations;
            return nullptr;
        }
        void* made = std::realloc(nullptr, bytes);
        if (made != nullptr) {
            ++g_heapAllocations;
        }
        return made;
    }
    return std::realloc(block, bytes);
}
void CountingRelease(void* block) {
    ++g_heapReleases;
    std::free(block);
}
const FxHeap kCountingHeap{CountingReallocate, CountingRelease};

CFxBitmapLibrary::CreateFn g_plainCreate = nullptr;
CFxBitmapLibrary::DestroyFn g_plainDestroy = nullptr;
int32_t g_createCount = 0;
int32_t g_destroyCount = 0;
bmp_image* CountCreate(int32_t width, int32_t height, int32_t format, int32_t flags) {
    ++g_createCount;
    return g_plainCreate(width, height, format, flags);
}
void CountDestroy(bmp_image* image) {
    ++g_destroyCount;
    g_plainDestroy(image);
}

TEST(ProjectFailures, EveryFailurePathBalancesItsAllocations) {
    win32_test::RegistryFolder registry;
    SetMachineString("CommonDll",
                     win32::HostPathToDriveC(std::string(FAKE_MORVITH_DIR) + "complete") + "\\Fx.DLL");
    SetMachineString("DestDir", win32::HostPathToDriveC(ZEPHREL_INSTALL_DIR));
    TestApp app;
    ASSERT_EQ(app.CurrentError(), 0u);
    const auto counter = [&app](const char* name) {
        return reinterpret_cast<int32_t (*)()>(win32::GetProcAddress(app.commonLibrary, name))();
    };
    TestKernel kernel;
    {
        CPzProject project;
        ASSERT_EQ(project.Init(&kernel), 0);
        ASSERT_TRUE(g_bitmapLibrary.Bind());
        g_plainCreate = g_bitmapLibrary.create;
        g_plainDestroy = g_bitmapLibrary.destroy;
        g_bitmapLibrary.create = CountCreate;
        g_bitmapLibrary.destroy = CountDestroy;
        // The placeholder (the stand-in decodes nothing) with its pyramid.
        EXPECT_EQ(project.LoadImage(""), kPzPlaceholder);
        ASSERT_EQ(project.slots[0].width, 320);
        const FxHeap* previous = SetFxHeap(&kCountingHeap);
        TargetFrame frame(64, 48);
        struct Case {
            const char* name;
            int32_t failAt;
            uint32_t recorded;
        };
        for (const Case& row : {Case{"rows", 3, kErrorNoMemory}, Case{"row table", 0, kErrorNoMemory},
                                Case{"complete", -1, 0}}) {
            app.ResetErrors();
            g_heapAllocations = g_heapReleases = g_createCount = g_destroyCount = 0;
            g_heapFailAt = row.failAt;
            EXPECT_EQ(project.RenderFrame(0, &frame.buffer, 0, 0, &kernel), row.recorded != 0 ? kPzFailed : 0)
                << row.name;
            EXPECT_EQ(app.CurrentError(), row.recorded) << row.name;
            EXPECT_EQ(g_heapReleases, g_heapAllocations - (row.failAt >= 0 ? 1 : 0)) << row.name;
            EXPECT_EQ(g_createCount, 1) << row.name;
            EXPECT_EQ(g_destroyCount, g_createCount) << row.name;
        }
        g_heapFailAt = -1;
        // A chosen level without pixels.
        app.ResetErrors();
        kernel.SetCamera(0.5f, 0.5f, 0.1f, 0, 0, 0, 80);
        const int32_t level = project.ChooseLevel(project.Magnification(0));
        ASSERT_GT(level, 0);
        app.releaseBuffer(&project.slots[level]);
        g_createCount = g_destroyCount = 0;
        EXPECT_EQ(project.RenderFrame(0, &frame.buffer, 0, 0, &kernel), kPzFailed);
        EXPECT_EQ(app.CurrentError(), kErrorNoMemory);
        EXPECT_EQ(g_destroyCount, g_createCount);
        SetFxHeap(previous);
        // Without the bitmap library: refused before anything is made.
        g_bitmapLibrary.create = g_plainCreate;
        g_bitmapLibrary.destroy = g_plainDestroy;
        g_bitmapLibrary.Unload();
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegOpenKeyExA(win32::kHKeyLocalMachine, "SOFTWARE\\Fenwright\\Vantrel Demo", 0,
                                       win32::kKeyAllAccess, &key),
                  0u);
        win32::RegDeleteValueA(key, "DestDir");
        win32::RegCloseKey(key);
        app.ResetErrors();
        EXPECT_EQ(project.RenderFrame(0, &frame.buffer, 0, 0, &kernel), kPzFailed);
        EXPECT_EQ(app.CurrentError(), kErrorCannotInitialise);
    }
    EXPECT_EQ(counter("FakeMorvithAllocations"), counter("FakeMorvithReleases"));
    EXPECT_GT(counter("FakeMorvithAllocations"), 9);
}

} // namespace
