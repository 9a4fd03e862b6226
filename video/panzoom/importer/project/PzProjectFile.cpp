// Reading a pan-and-zoom project file: the file type, the render settings with their defaults, the
// background, the image (embedded pixels written to the temporary bitmap file, or a path), and the
// keys of the seven camera tracks.
#include "video/panzoom/importer/project/PzProject.h"

#include "video/panzoom/importer/kernel/PzKernel.h"

#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"
#include "video/panzoom/global/image/PixConvert.h"
#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/chunk/FxNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace panzoom {

namespace {

// Eight characters and the terminator, nine bytes in all; CheckFileType compares the nine, so the
// terminator is part of the match.
constexpr char kFileType[] = "Pan&Zoom";
// Reaches LoadImage as the path when the tag has no "ImageName" and no embedded image is taken.
constexpr char kNoImageName[] = "CouldNotLoadTheBitmap!";

// Writes the low byte first whatever the host's byte order: 24 becomes 18 00 in hexadecimal. The
// vector must already reach past at + 1, since nothing is appended here.
void PutLe16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int n = 0; n < 4; ++n) {
        out[at + n] = static_cast<uint8_t>(value >> (8 * n));
    }
}

// The track numbers in the order the file's tracks are read.
constexpr int32_t kReadOrder[kPzTrackCount] = {kPzPosX,     kPzPosY,  kPzAngleA, kPzAngleB,
                                               kPzDistance, kPzAngle, kPzScale};

} // namespace

// The buffer starts zeroed, so a null root leaves an empty type that fails the comparison like any
// other wrong text.
int32_t CPzProject::CheckFileType(IFxTag* root) {
    char type[16] = {};
    if (root != nullptr) {
        root->GetString("FileType", type, sizeof type, "DefaultString");
    }
    // The stored text must end where the expected one ends: "Pan&Zoom " is another type.
    if (std::memcmp(type, kFileType, sizeof kFileType) == 0) {
        return kPzOk;
    }
    g_app->ReportError(kErrorProjectFile);
    return kPzWrongFileType;
}

// The tag is looked up before the type is checked, so a null root gives kPzFailed, not
// kPzWrongFileType. Values go straight into the members and are tested at the end; a failure there
// leaves the new settings and image in place.
int32_t CPzProject::ReadRenderSettings(IFxTag* root, bool allowEmbedded) {
    std::unique_ptr<IFxTag> tag = root != nullptr ? root->OpenTag("PzRenderSettings") : nullptr;
    if (tag == nullptr) {
        g_app->ReportError(kErrorProjectFile);
        return kPzFailed;
    }
    if (const int32_t checked = CheckFileType(root); checked != kPzOk) {
        g_app->ReportError(kErrorProjectFile);
        return checked;
    }
    char imageName[kPzPathLength] = {};
    tag->GetString("ImageName", imageName, sizeof imageName, kNoImageName);

    // These defaults differ from the initial values of PzRenderSettings: pixel aspect 8:9 instead
    // of 1:1, and 30000/1001 (about 29.97) frames per second instead of 30. At that rate the
    // default 150 frames last 5.005 seconds.
    settings.width = tag->GetInt("VWidth", 720);
    settings.height = tag->GetInt("VHeight", 480);
    settings.flags = tag->GetInt("RenderFlags", 1);
    settings.aspectNumerator = tag->GetInt("AspectRatioNumerator", 8);
    settings.aspectDenominator = tag->GetInt("AspectRatioDenominator", 9);
    settings.rateNumerator = tag->GetInt("FrameRateNumerator", 30000);
    settings.rateDenominator = tag->GetInt("FrameRateDenominator", 1001);
    settings.frames = tag->GetInt("NbOfFrames", 150);
    // Cleared first, so that nothing of a longer earlier name remains behind a shorter new one.
    std::memset(settings.presetName, 0, sizeof settings.presetName);
    tag->GetString("PresetName", settings.presetName, sizeof settings.presetName, "");

    background[0] = static_cast<float>(tag->GetDouble("BkgR", 0.0));
    background[1] = static_cast<float>(tag->GetDouble("BkgG", 0.0));
    background[2] = static_cast<float>(tag->GetDouble("BkgB", 0.0));

    int32_t result = kPzOk;
    // Called without imageLock, because ReadEmbeddedBitmap takes that non-recursive mutex itself.
    // When embedding is not allowed it is not called at all; when it fails for whatever reason,
    // the path is the fallback and LoadImage's code becomes the result.
    if (!allowEmbedded || ReadEmbeddedBitmap(tag.get()) != kPzOk) {
        result = LoadImage(imageName);
    }
    {
        // The embedded image keeps the plan of the image before it; a loaded one has renewed it.
        std::lock_guard<std::mutex> lock(imageLock);
        // Both steps work from the slots and take no lock here: UpdateGrid relies on its caller
        // holding imageLock, as RenderFrame also does.
        BuildPyramid();
        UpdateGrid();
    }

    const PzRenderSettings& s = settings;
    // Zero is refused because the renderer divides by these values: RenderFrame by the frame
    // count, RenderPass by the width and the aspect denominator.
    if (s.frames != 0 && s.rateDenominator != 0 && s.rateNumerator != 0 && s.aspectNumerator != 0 &&
        s.aspectDenominator != 0 && s.width != 0 && s.height != 0) {
        // Sent last, when settings, image and grid are all in place, so a listener that reads the
        // project back finds the new state.
        if (allowEmbedded && owner != nullptr) {
            owner->Notify(kPzChanged, 1);
        }
        return result;
    }
    // The reset has to come before the report; the other way round it would affect error 509 as
    // well.
    g_app->ResetErrors();
    g_app->ReportError(kErrorProjectFile);
    return kPzFailed;
}

int32_t CPzProject::ReadEmbeddedBitmap(IFxTag* tag) {
    const int32_t width = tag->GetInt("BmpWidth", 0);
    const int32_t height = tag->GetInt("BmpHeight", 0);
    std::lock_guard<std::mutex> lock(imageLock);
    // A new pass must take imageLock to be counted, so none can start while it is held here.
    // Running passes count themselves out without the lock and can finish during the wait. The
    // slots are emptied before the sizes are checked, so a refused image leaves none behind.
    WaitForPasses(1);
    ReleaseSlots();
    // Sizes come from the file: computed wide, and only the sizes an image may have are taken.
    const bool sized = width >= kPzSmallestImage && width <= kPzLargestImage && height >= kPzSmallestImage &&
                       height <= kPzLargestImage;
    // The largest accepted image, 25000 x 25000, needs 2,500,000,000 bytes: too many for int32_t
    // but within uint32_t, so the cast passed to GetBinary loses nothing. Zero stands for a
    // refused size.
    const uint64_t bytes =
        sized ? uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) : 0;
    if (bytes == 0 || bytes > UINT32_MAX || tag->GetSize("BmpData") < bytes) {
        return kPzFailed;
    }
    FXSBuffer& slot = slots[0];
    // Rows are packed without padding, 4 * width bytes apart, so the stored data can be read into
    // the slot as one block.
    slot = FXSBuffer{morvith::FxsFormatRGBQ, width, height, 4 * width, 32, nullptr};
    if (g_app->allocateBuffer == nullptr || g_app->allocateBuffer(&slot, 0) == 0 || slot.pixels == nullptr) {
        // A null pixel pointer is how the renderer recognises an empty slot, so a failed
        // allocation must leave one.
        slot.pixels = nullptr;
        return kPzNoImageMemory;
    }
    if (tag->GetBinary("BmpData", slot.pixels, static_cast<uint32_t>(bytes)) == 0) {
        ReleaseSlots();
        return kPzFailed;
    }
    WriteTempBitmap();
    std::snprintf(imagePath, sizeof imagePath, "%s", tempPath);
    // Needs the new pixels in slot 0. RenderPass reads the flag to decide whether the plane's
    // border is antialiased.
    transparent = HasTransparency(0);
    return kPzOk;
}

// Reads slot 0 without locking; ReadEmbeddedBitmap calls it with imageLock held, which keeps the
// pixels in place meanwhile.
bool CPzProject::WriteTempBitmap() {
    const FXSBuffer& image = slots[0];
    if (image.pixels == nullptr || tempPath[0] == '\0' || image.width <= 0 || image.height <= 0) {
        return false;
    }
    // Bitmap rows are padded to a multiple of four bytes: a width of 101 needs 303 bytes and gets
    // 304, a width of 100 needs exactly 300.
    const uint32_t rowBytes = (3 * static_cast<uint32_t>(image.width) + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(image.height);
    // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also supplies the
    // row padding and the header fields not set below, among them compression 0, plain
    // uncompressed pixels.
    std::vector<uint8_t> file(54 + static_cast<size_t>(imageBytes), 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, 54 + imageBytes);
    PutLe32(file, 10, 54);
    PutLe32(file, 14, 40);
    PutLe32(file, 18, static_cast<uint32_t>(image.width));
    PutLe32(file, 22, static_cast<uint32_t>(-image.height)); // rows run top down
    PutLe16(file, 26, 1);
    PutLe16(file, 28, 24);
    PutLe32(file, 34, imageBytes);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* in = morvith::RowAt(image.pixels, image.stride, y);
        uint8_t* out = file.data() + 54 + static_cast<size_t>(y) * rowBytes;
        for (int32_t x = 0; x < image.width; ++x) {
            // Drops the fourth byte of the pixel. The first three are already in the blue, green,
            // red order a 24-bit bitmap stores.
            std::memcpy(out + 3 * x, in + 4 * x, 3);
        }
    }
    win32::Handle handle = win32::CreateFileA(tempPath, win32::kGenericWrite, 0, nullptr,
                                              win32::kCreateAlways, win32::kFileAttributeNormal, {});
    if (handle == win32::kInvalidHandleValue) {
        return false;
    }
    uint32_t written = 0;
    // A short write counts as failure too; the handle is closed in both cases before the result is
    // returned.
    const bool whole =
        win32::WriteFile(handle, file.data(), static_cast<uint32_t>(file.size()), &written, nullptr) &&
        written == file.size();
    win32::CloseHandle(handle);
    return whole;
}

// The settings are replaced before the notification, so listeners read the new values.
void CPzProject::SetRenderSettings(const PzRenderSettings& next) {
    settings = next;
    if (owner != nullptr) {
        owner->Notify(kPzChanged, 4);
    }
}

// A refused key does not stop the rest from being inserted; the code of the last refusal is
// returned. A count of zero gives kPzOk and no keys.
int32_t CPzTrack::Read(IFxTag* tag) {
    if (tag == nullptr) {
        return kPzMissing;
    }
    const int32_t count = tag->GetInt("NbOfKF", 0);
    // The key tags the track holds, found among its named slots: the same keys, in the same order, as
    // opening "0000" to the count's last name one by one, without a look-up for every number a hostile
    // count names.
    std::vector<int32_t> present;
    // Listing slot names needs the concrete tag class. With another implementation of IFxTag the
    // node stays null and no keys are read.
    const auto* fxTag = dynamic_cast<CFxTag*>(tag);
    const CFxNode* node = fxTag != nullptr ? fxTag->Node() : nullptr;
    for (int32_t position = 0; node != nullptr && count > 0 && position < node->NamedCount(); ++position) {
        const char* name = node->NameOfSlot(position);
        // "%04i" prints a non-negative int as at least four characters and at most ten, as in
        // 2147483647.
        if (name == nullptr || std::strlen(name) < 4 || std::strlen(name) > 10) {
            continue;
        }
        char* end = nullptr;
        const long number = std::strtol(name, &end, 10);
        char again[16];
        // Printing the number again must give the same name, which refuses other spellings:
        // "00012" parses as 12 but prints as "0012". With a count of 12, "0012" is refused as
        // well, since the numbers end at 11. A value too big for long saturates and fails the
        // count test.
        if (*end != '\0' || number < 0 || number >= count ||
            std::snprintf(again, sizeof again, "%04i", static_cast<int>(number)) < 0 ||
            std::strcmp(again, name) != 0) {
            continue;
        }
        present.push_back(static_cast<int32_t>(number));
    }
    std::sort(present.begin(), present.end());

    int32_t result = kPzOk;
    for (const int32_t number : present) {
        char name[16];
        std::snprintf(name, sizeof name, "%04i", number);
        std::unique_ptr<IFxTag> key = tag->OpenTag(name);
        if (key == nullptr) {
            continue;
        }
        PzKeyInput input;
        input.value = static_cast<float>(key->GetDouble("PzKFrValue", 0.0));
        input.time = static_cast<float>(key->GetDouble("PzKFrTime", 0.0));
        input.slope = static_cast<float>(key->GetDouble("PzKFrSlope", 0.0));
        input.inLength = static_cast<float>(key->GetDouble("PzKFrInLength", 0.0));
        input.outLength = static_cast<float>(key->GetDouble("PzKFrOutLength", 0.0));
        input.user = key->GetInt("PzKFrUserDefine", 0);
        input.mode = key->GetInt("PzKFInterpolationMode", 0);
        input.flags = kPzKeyAll;
        if (const int32_t inserted = InsertKey(&input); inserted != kPzOk) {
            result = inserted;
        }
    }
    return result;
}

// Refused keys do not fail the call: error 511 is recorded once for all tracks and kPzOk is
// returned. A missing track tag counts as refused, because CPzTrack::Read returns kPzMissing for
// null.
int32_t CPzKeyframeSet::Read(IFxTag* root) {
    if (root == nullptr) {
        return kPzMissing;
    }
    std::unique_ptr<IFxTag> keyframes = root->OpenTag("PzKeyframes");
    if (keyframes == nullptr) {
        return kPzFailed;
    }
    bool refused = false;
    for (const int32_t number : kReadOrder) {
        std::unique_ptr<IFxTag> trackTag = keyframes->OpenTag(kPzTrackRows[number].tag);
        CPzTrack* track = Track(number);
        if (track != nullptr && track->Read(trackTag.get()) != kPzOk) {
            refused = true;
        }
    }
    if (refused) {
        g_app->ReportError(kErrorInvalidKeys);
    }
    return kPzOk;
}

} // namespace panzoom
