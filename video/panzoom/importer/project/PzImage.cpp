// The project's still image: its slots, loading from files and bitmap resources with the placeholder
// in their place on failure, the transparency test, the temporary file's name, and the pyramid of
// smaller copies with the choice of a level.
#include "video/panzoom/importer/project/PzProject.h"

#include "video/panzoom/importer/kernel/PzKernel.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"
#include "video/panzoom/global/image/PixConvert.h"
#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/render/FxRenderTarget.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace panzoom {

namespace {

// LoadImage fills slot 0 from a bitmap resource or a file, or with the placeholder when that
// fails, and then derives the smaller copies in the following slots. PlanPyramid must precede
// BuildPyramid, which uses its scales and level count; Magnification and ChooseLevel later turn a
// moment's zoom into the slot to draw from. Loading and resetting both hold imageLock and wait for
// the passes counter to reach zero before they free pixels.
constexpr uint32_t kErrorUnsupportedSize = 514;
constexpr uint32_t kErrorBitmapFile = 501;
constexpr uint32_t kErrorImageFile = 508;
constexpr uint32_t kTextTempName = 370;

// The pointer is cleared in every case, so releasing an empty slot, or the same slot twice, does
// nothing more.
void Release(FXSBuffer& slot) {
    if (slot.pixels != nullptr && g_app != nullptr && g_app->releaseBuffer != nullptr) {
        g_app->releaseBuffer(&slot);
    }
    slot.pixels = nullptr;
}

// The slot's format, width, height and stride must be filled in first, as the allocator receives
// nothing else to go by.
bool Allocate(FXSBuffer& slot) {
    return g_app != nullptr && g_app->allocateBuffer != nullptr && g_app->allocateBuffer(&slot, 0) != 0 &&
           slot.pixels != nullptr;
}

bool AcceptedSize(int32_t width, int32_t height) {
    return width >= kPzSmallestImage && width <= kPzLargestImage && height >= kPzSmallestImage &&
           height <= kPzLargestImage;
}

void ReportUnsupportedSize() {
    g_app->ReportError(kErrorUnsupportedSize, kPzSmallestImage, kPzSmallestImage, kPzLargestImage,
                       kPzLargestImage);
}

void CopyString(char (&out)[kPzPathLength], const char* text) {
    std::snprintf(out, sizeof out, "%s", text);
}

} // namespace

CPzProject::~CPzProject() {
    ReleaseSlots();
    // A name is present only if MakeTempPath created the file, so the project deletes only a file
    // of its own.
    if (tempPath[0] != '\0') {
        win32::DeleteFileA(tempPath);
    }
    gridColumns = 0;
    gridRows = 0;
}

void CPzProject::ReleaseSlots() {
    for (FXSBuffer& slot : slots) {
        Release(slot);
    }
}

// Polls the counter, sleeping for the given time between looks; it has no time limit, so a pass
// that never counts itself down would block the caller.
void CPzProject::WaitForPasses(int milliseconds) {
    while (passes.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

void CPzProject::MakeTempPath() {
    // The first free number: the file is made here, new, so that two projects (of this process or
    // another) never share one; a number whose file exists is passed over.
    tempPath[0] = '\0';
    char folder[kPzPathLength] = {};
    const uint32_t length = win32::GetTempPathA(sizeof folder, folder);
    // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small; in
    // both cases tempPath stays empty.
    if (length == 0 || length >= sizeof folder) {
        return;
    }
    CFxString base(kTextTempName);
    for (uint32_t number = 0; number < 100000; ++number) {
        char path[kPzPathLength];
        const int written = std::snprintf(path, sizeof path, "%s%s%u.tmp", folder, base.Text(), number);
        if (written <= 0 || written >= static_cast<int>(sizeof path)) {
            return;
        }
        // kCreateNew tests for the file and creates it in one step, so two processes trying the
        // same number cannot both succeed.
        win32::Handle file = win32::CreateFileA(path, win32::kGenericWrite, 0, nullptr, win32::kCreateNew,
                                                win32::kFileAttributeNormal, {});
        if (file != win32::kInvalidHandleValue) {
            win32::CloseHandle(file);
            CopyString(tempPath, path);
            return;
        }
        // Only a name already taken leads to the next number. Any other failure, such as a folder
        // that cannot be written, would repeat for all 100000 numbers, so the search stops.
        if (win32::GetLastError() != win32::kErrorFileExists &&
            win32::GetLastError() != win32::kErrorAlreadyExists) {
            return;
        }
    }
}

int32_t CPzProject::Init(CPzMyKernel* kernel) {
    background[0] = background[1] = background[2] = 0;
    background[3] = 1;
    cameraDistance = 0;
    MakeTempPath();
    ReleaseSlots();
    owner = kernel;
    transparent = false;
    // A canvas of 40 × 40 proves that the bitmap library can be used.
    CFxRenderTarget canvas;
    canvas.view.Clear();
    canvas.spareView.Clear();
    canvas.Init();
    const bool ready = canvas.Setup(40, 40, 1, 0);
    canvas.Teardown();
    if (!ready) {
        g_app->ReportError(kErrorCannotInitialise);
        return kPzFailed;
    }
    return kPzOk;
}

// Looks for one pixel whose fourth byte, the alpha, is not 255 and stops at the first. A fully
// opaque image is therefore read to the end, and an empty slot counts as opaque.
bool CPzProject::HasTransparency(int slot) const {
    const FXSBuffer& image = slots[slot];
    if (image.pixels == nullptr) {
        return false;
    }
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = morvith::RowAt(image.pixels, image.stride, y);
        for (int32_t x = image.width - 1; x >= 0; --x) {
            if (row[4 * x + 3] != 255) {
                return true;
            }
        }
    }
    return false;
}

// Tries the name as a bitmap resource first and as a file second. The slot's old pixels are
// released before either attempt, so a failure does not bring the earlier image back.
bool CPzProject::LoadInto(int slotNumber, const char* name) {
    FXSBuffer& slot = slots[slotNumber];
    Release(slot);
    if (gdi::HBITMAP bitmap = g_app->LoadBitmapResource(name)) {
        gdi::BitmapDescription bits;
        gdi::GetObjectA(bitmap, sizeof bits, &bits);
        if (!AcceptedSize(bits.width, bits.height)) {
            gdi::DeleteObject(bitmap);
            ReportUnsupportedSize();
            return false;
        }
        slot = FXSBuffer{morvith::FxsFormatRGBQ, bits.width, bits.height, 4 * bits.width, 32, nullptr};
        if (!Allocate(slot)) {
            gdi::DeleteObject(bitmap);
            g_app->ReportError(kErrorNoMemory);
            return false;
        }
        // The section's rows lie bottom up; the slot's run top down.
        const auto* source = static_cast<const uint8_t*>(bits.bits);
        for (int32_t y = 0; y < bits.height && source != nullptr; ++y) {
            // Row 0 of the slot comes from the last row of the section: with 3 rows, y = 0 reads
            // at 2 × widthBytes and y = 2 reads at 0.
            const uint8_t* in = source + static_cast<size_t>(bits.height - 1 - y) * bits.widthBytes;
            uint8_t* out = morvith::RowAt(slot.pixels, slot.stride, y);
            for (int32_t x = 0; x < bits.width; ++x, out += 4) {
                // An 8-bit value is used directly as a grey level, without a palette. Formats of 8
                // and 24 bits carry no alpha and become opaque, while 32-bit pixels keep their
                // own.
                if (bits.bitsPixel == 8) {
                    out[0] = out[1] = out[2] = in[x];
                    out[3] = 255;
                } else if (bits.bitsPixel == 24) {
                    std::memcpy(out, in + 3 * x, 3);
                    out[3] = 255;
                } else if (bits.bitsPixel == 32) {
                    std::memcpy(out, in + 4 * x, 4);
                }
            }
        }
        gdi::DeleteObject(bitmap);
        return true;
    }
    // A value below 0x10000 is a resource number in a pointer's place, not text; it must not go on
    // to the path code, which would read it as a string.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
        g_app->ReportError(kErrorBitmapFile);
        return false;
    }
    CFxString path;
    g_app->ResolveInstallPath(name, path);
    slot = FXSBuffer{morvith::FxsFormatRGBQ, 0, 0, 0, 32, nullptr};
    if (g_app->loadImageBuffer == nullptr || g_app->loadImageBuffer(&slot, path.Text()) == 0 ||
        slot.pixels == nullptr) {
        slot.pixels = nullptr;
        return false;
    }
    if (AcceptedSize(slot.width, slot.height)) {
        return true;
    }
    Release(slot);
    ReportUnsupportedSize();
    return false;
}

int32_t CPzProject::LoadImage(const char* path) {
    if (path == nullptr) {
        return kPzMissing;
    }
    bool loaded = false;
    {
        std::lock_guard<std::mutex> lock(imageLock);
        // The lock keeps other loads and resets out, and the wait lets running passes finish
        // before the slots are freed.
        WaitForPasses(1);
        ReleaseSlots();
        loaded = LoadInto(0, path);
        if (loaded) {
            if (std::strlen(path) < kPzPathLength) {
                CopyString(imagePath, path);
            }
            transparent = HasTransparency(0);
            UpdateGrid();
            PlanPyramid();
            BuildPyramid();
        } else {
            LoadInto(0, win32::MakeIntResourceA(kPzPlaceholderBitmap));
            transparent = false;
            if (slots[0].pixels == nullptr) {
                Allocate(slots[0]);
            }
            imagePath[0] = '\0';
            PlanPyramid();
            BuildPyramid();
            UpdateGrid();
        }
    }
    // Sent after the lock's block has ended: imageLock is not recursive, so a listener that called
    // LoadImage or Reset in reply would otherwise block on it.
    if (owner != nullptr) {
        owner->Notify(kPzChanged, 1);
    }
    if (loaded) {
        return kPzOk;
    }
    if (path[0] != '\0') {
        // The path is a format argument of the text, never a format.
        g_app->ReportError(kErrorImageFile, path);
    } else {
        g_app->ResetErrors();
    }
    return kPzPlaceholder;
}

void CPzProject::PlanPyramid() {
    // Half the output width, but at least 10: an output 720 wide gives 360.
    const int32_t minimum = std::max(static_cast<int32_t>(settings.width * 0.5), 10);
    levelScale[0] = 1;
    levelCount = kPzSlotCount;
    for (int k = 1; k < kPzSlotCount; ++k) {
        // Each level is 0.7 of the one before: 0.7, 0.49, 0.343 and so on.
        levelScale[k] = static_cast<float>(std::pow(0.7, k));
        if (static_cast<double>(slots[0].width) * levelScale[k] < minimum) {
            levelCount = 10;
        }
    }
}

void CPzProject::BuildPyramid() {
    // The copies are kept only if they were made from the present pixels of slot 0 and none is
    // missing. LoadImage empties all the slots first, so a new image gets new copies even if its
    // pixels land at the old address.
    bool complete = slots[0].pixels == pyramidSource;
    for (int k = 1; k < kPzSlotCount && complete; ++k) {
        complete = slots[k].pixels != nullptr;
    }
    if (complete) {
        return;
    }
    pyramidSource = slots[0].pixels;
    for (int k = 1; k < kPzSlotCount; ++k) {
        Release(slots[k]);
    }
    if (slots[0].pixels == nullptr) {
        return;
    }
    for (int k = 1; k < levelCount; ++k) {
        const FXSBuffer& previous = slots[k - 1];
        // Each level is scaled from its predecessor, not from the full image, so the factor is the
        // ratio of two neighbouring scales, about 0.7.
        const float factor = k == 1 ? 0.7f : levelScale[k] / levelScale[k - 1];
        FXSBuffer& level = slots[k];
        level.format = previous.format;
        level.bitsPerPixel = previous.bitsPerPixel;
        // The single-precision factor times the size, kept wider than single precision before it is
        // truncated (1000 × 0.7f is 699.99998, not 700).
        level.width = static_cast<int32_t>(static_cast<double>(previous.width) * factor);
        level.height = static_cast<int32_t>(static_cast<double>(previous.height) * factor);
        // Rows are rounded up to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and get
        // a stride of 16.
        level.stride = (level.width * static_cast<int32_t>(level.bitsPerPixel) / 8 + 3) & ~3;
        // Every level needs the one before it, so the first that vanishes or cannot be allocated
        // ends the building; the levels already made stay.
        if (level.width <= 0 || level.height <= 0 || !Allocate(level)) {
            level.pixels = nullptr;
            return;
        }
        morvith::PixConvertScale(&level, &previous);
    }
}

float CPzProject::Magnification(float t) const {
    if (slots[0].height == 0 || slots[0].width == 0 || owner == nullptr) {
        return 1.0f;
    }
    const CPzKeyframeSet& keys = owner->keys;
    // A negative t stands for the key-frame set's current time.
    float s = keys.Evaluate(kPzScale, t < 0 ? keys.Time() : t);
    // The scale refers to the image's shorter side. With an output width of 720 and s = 1, an
    // image of 2000 × 1000 gives 720 × 2 / 2000 = 0.72, the same as one of 1000 × 2000.
    if (slots[0].width > slots[0].height) {
        s *= static_cast<float>(slots[0].width) / static_cast<float>(slots[0].height);
    }
    return static_cast<float>(settings.width) * s / static_cast<float>(slots[0].width);
}

int32_t CPzProject::ChooseLevel(float magnification) const {
    for (int32_t k = levelCount - 1; k >= 1; --k) {
        if (magnification < levelScale[k]) {
            return k;
        }
    }
    return 0;
}

void CPzProject::Reset() {
    std::lock_guard<std::mutex> lock(imageLock);
    WaitForPasses(10);
    ReleaseSlots();
    imagePath[0] = '.';
    imagePath[1] = '\0';
}

int32_t CPzProject::OnNotify(uint32_t message, uint32_t /*argument*/) {
    // The step is half a frame on the 0 to 1 time scale: 300 frames give 1/600. A count of 0 would
    // divide by zero, so the old step is kept.
    if (message == kPzChanged && settings.frames != 0) {
        fieldStep = 1.0f / (2.0f * static_cast<float>(settings.frames));
    }
    return 1;
}

} // namespace panzoom
