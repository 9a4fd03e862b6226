// The project object: the render settings, the still image with its pyramid of smaller copies, and
// the frame renderer that flies the camera of the key-frame tracks over the image.
#pragma once

#include "video/bitmap/PolygonMap.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/importer/chunk/FxTag.h"
#include "video/panzoom/importer/kernel/PzDocument.h"
#include "video/panzoom/importer/project/PzTrack.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace panzoom {

class CFxRenderTarget;
class CPzMyKernel;

inline constexpr int32_t kPzInvalidSettings = 0x10009;
inline constexpr int32_t kPzNoImageMemory = 0x10007;
inline constexpr int32_t kPzWrongFileType = 0x1000C;
inline constexpr int32_t kPzPlaceholder = 0x1000B;

// Errors of reading a project file: "Could not load vzp file", "Parts of the vzp file contained invalid
// data that has not been added to the project".
inline constexpr uint32_t kErrorProjectFile = 509;
inline constexpr uint32_t kErrorInvalidKeys = 511;

// Accepted image sizes, in both directions.
inline constexpr int32_t kPzSmallestImage = 100;
inline constexpr int32_t kPzLargestImage = 25000;

// The built-in placeholder bitmap of the importer's resources.
inline constexpr uint16_t kPzPlaceholderBitmap = 250;

inline constexpr int kPzSlotCount = 12;
inline constexpr int kPzPathLength = 300;

// Track numbers of the camera.
enum PzTrackNumber : int32_t {
    kPzPosX = 0,
    kPzPosY = 1,
    kPzScale = 2,
    kPzAngleA = 3,
    kPzAngleB = 4,
    kPzAngle = 5,
    kPzDistance = 6,
};

struct PzRenderSettings {
    int32_t width = 720;
    int32_t height = 480;
    int32_t flags = 0;
    int32_t frames = 150;
    int32_t aspectNumerator = 1;
    int32_t aspectDenominator = 1;
    int32_t rateNumerator = 30;
    int32_t rateDenominator = 1;
    char presetName[kPzPathLength] = {};
};

// A grid point: source u, v in pixels of the chosen level, depth (0 before projection, 1 / (D + z)
// after), x, y (plane coordinates, then frame pixels); the bitmap library's vertex record.
using PzGridPoint = map_vertex;

// The camera of one pass: frame size W × H, offsets oX, oY, angles aX, aY, aZ, plane scale S, pixel
// aspect A and camera distance D.
struct PzCamera {
    float width, height, oX, oY, aX, aY, aZ, scale, aspect, distance;
};

class CPzProject : public CPzListener {
public:
    CPzProject() = default;
    CPzProject(const CPzProject&) = delete;
    CPzProject& operator=(const CPzProject&) = delete;
    ~CPzProject() override;

    // ---- Image and pyramid.
    // Defaults, the temporary file's name, and a test canvas proving the bitmap library works; 0 or
    // 0x10000 (0x100001A9 recorded).
    int32_t Init(CPzMyKernel* kernel);
    // 0, 0x10004 without a path, 0x1000B with the placeholder installed instead.
    int32_t LoadImage(const char* path);
    // The file path or bitmap resource number (below 0x10000) into the slot; true when it holds an
    // image.
    bool LoadInto(int slot, const char* name);
    bool HasTransparency(int slot) const;
    void PlanPyramid();
    void BuildPyramid();
    // Output pixels per source pixel at time t (t < 0: the key-frame set's current time).
    float Magnification(float t) const;
    int32_t ChooseLevel(float magnification) const;
    // Waits until no frame is rendered, then empties the slots.
    void Reset();
    // Message 0x10001 renews the field time step; 1.
    int32_t OnNotify(uint32_t message, uint32_t argument) override;

    // ---- Project file.
    // 0 when the root's "FileType" is exactly "Pan&Zoom"; else 0x1000C with error 509 recorded.
    int32_t CheckFileType(IFxTag* root);
    // The render settings, background and image of "PzRenderSettings": 0, 0x1000B with the
    // placeholder in place, or 0x10000 (error 509) for a missing tag or invalid settings.
    int32_t ReadRenderSettings(IFxTag* root, bool allowEmbedded);
    // The embedded image into slot 0 and the temporary bitmap file: 0, 0x10000 when it cannot be used,
    // 0x10007 without memory.
    int32_t ReadEmbeddedBitmap(IFxTag* settingsTag);
    // Slot 0 as a top-down 24-bit bitmap file at the temporary path; false when it cannot be written.
    bool WriteTempBitmap();
    // Takes the settings and tells the listeners (0x10001 with 4).
    void SetRenderSettings(const PzRenderSettings& next);

    // ---- Renderer.
    int32_t RenderFrame(float t, FXSBuffer* target, int32_t fieldMode, float aspectOverride,
                        CPzMyKernel* kernel);
    int32_t RenderPass(float t, FXSBuffer* target, int32_t kind, float aspectOverride, CPzMyKernel* kernel);
    void UpdateGrid();
    static void FillBackground(FXSBuffer* target, float red, float green, float blue, int32_t rows);
    // The camera transform and the projection of one row of grid points.
    static void TransformRow(PzGridPoint* row, int32_t count, const PzCamera& camera);
    static void ProjectRow(PzGridPoint* row, int32_t count, const PzCamera& camera);

    // Release every slot's pixels through the global library.
    void ReleaseSlots();

    PzRenderSettings settings;
    FXSBuffer slots[kPzSlotCount] = {};
    int32_t levelCount = 0;              // L, the source included
    float levelScale[kPzSlotCount] = {}; // 0.7^k in single precision
    char imagePath[kPzPathLength] = ".";
    const uint8_t* pyramidSource = nullptr; // slot 0's pixels the pyramid was built from
    bool transparent = false;
    char tempPath[kPzPathLength] = {};
    float background[4] = {0, 0, 0, 1};
    CPzMyKernel* owner = nullptr; // the kernel whose tracks the camera follows
    std::atomic<int32_t> passes{0};
    std::mutex imageLock;
    std::mutex bitmapLock;
    // Written by every frame (of any thread) and read by its passes.
    std::atomic<int32_t> gridColumns{0};
    std::atomic<int32_t> gridRows{0};
    std::atomic<float> cameraDistance{0};
    float fieldStep = 0;

private:
    int32_t DrawQuad(const PzGridPoint& p0, const PzGridPoint& p1, const PzGridPoint& p2,
                     const PzGridPoint& p3, int32_t level, CFxRenderTarget& target);
    void MakeTempPath();
    void WaitForPasses(int milliseconds);
};

} // namespace panzoom
