// The selectors of the importer's entry: start-up, the file's kernel and its information, frames
// rendered into the host's buffer, the private objects, the file type, and the clip's settings.
#include "video/panzoom/importer/entry/PzEntry.h"

#include "outside/host/HostRecords.h"
#include "video/panzoom/importer/app/FxHelpLink.h"
#include "video/panzoom/importer/entry/PzSetupDialog.h"
#include "video/panzoom/importer/kernel/PzKernel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace panzoom {

namespace {

// ImportEntry passes each call of the host to Selector, which picks a handler by selector code,
// and the handlers answer with the host's own result codes. FileInfo makes the kernel on the first
// query for a clip, reads the project into it and leaves it in the host's privateData; ImportFrame
// takes the kernel from its request and renders with it. The frame size and pixel aspect that
// FileInfo stores in the kernel are needed by ImportFrame, so a file's information has to be asked
// before its frames. Errors gather in g_app, which ImportEntry resets before the handler and shows
// after it.
constexpr uint32_t kTextProduct = 200;
constexpr uint32_t kTextDescription = 220;
constexpr uint32_t kTextShortName = 221;

// Settings-query codes: the frame size, one frame's duration in the units of the frame request's
// times, the time base, the pixel aspect's terms.
constexpr int32_t kQueryWidth = host::kSettingFrameWidth;
constexpr int32_t kQueryHeight = host::kSettingFrameHeight;
constexpr int32_t kQueryFrameDuration = host::kSettingFrameDuration;
constexpr int32_t kQueryTimeBase = host::kSettingTimeBase;
constexpr int32_t kQueryAspectWidth = host::kSettingAspectWidth;
constexpr int32_t kQueryAspectHeight = host::kSettingAspectHeight;
// The time base that stands for 29.97 frames a second, whose durations are counted in hundredths of
// frames.
constexpr int32_t kTimeBase2997 = 2997;

// The host's answer to a settings query (0 when the host offers none).
int32_t Query(const host::HostStandardParams* parms, int32_t code) {
    // Each link of the chain is tested before the next is followed, so callers may pass a null
    // parms and simply get 0.
    if (parms == nullptr || parms->suites == nullptr || parms->suites->utilities == nullptr ||
        parms->suites->utilities->settingsQuery == nullptr) {
        return 0;
    }
    // Starting from 0 means that a callback which writes nothing for an unknown code also yields
    // 0.
    intptr_t value = 0;
    parms->suites->utilities->settingsQuery(code, &value);
    return static_cast<int32_t>(value);
}

int32_t Startup(void* first) {
    if (auto* info = static_cast<host::ImporterInfoRec*>(first)) {
        info->flags4 = 1;
        info->flags24 = 1;
        info->flags36 = 1;
        info->flags44 = 1;
        info->flags48 = 1;
    }
    return host::kImportOk;
}

// The host passes an index in the first pointer's own value, not an address. The importer has one
// format, so index 0 is answered and every other index ends the listing with kImportNoFormat.
int32_t IndexedFormat(void* first, void* second) {
    if (reinterpret_cast<intptr_t>(first) != 0) {
        return host::kImportNoFormat;
    }
    auto* format = static_cast<host::ImportFormatRec*>(second);
    if (format == nullptr) {
        return host::kImportOk;
    }
    format->fileType = kPzFileType;
    format->flags = kPzFormatFlags;
    g_app->LoadText(kTextDescription, format->description, sizeof format->description);
    g_app->LoadText(kTextShortName, format->shortName, sizeof format->shortName);
    std::memset(format->extensions, 0, sizeof format->extensions);
    // The fourth byte copied is the terminator. With the rest of the field zeroed just before, the
    // extension is followed by zeros up to the end of the field.
    std::memcpy(format->extensions, "vzp", 4);
    return host::kImportOk;
}

int32_t FileInfo(const host::HostStandardParams* parms, void* first, void* second) {
    const auto* file = static_cast<const host::ImportFileRec*>(first);
    auto* info = static_cast<host::ImportFileInfoOldRec*>(second);
    if (file == nullptr || info == nullptr) {
        return host::kImportNoMemory;
    }
    // A kernel already in privateData is reused, so a repeated query does not read the file again;
    // the host's settings below are still asked afresh on every call.
    auto* kernel = static_cast<CPzMyKernel*>(info->privateData);
    if (kernel == nullptr) {
        kernel = new (std::nothrow) CPzMyKernel;
        if (kernel == nullptr) {
            return host::kImportNoMemory;
        }
        kernel->Init();
        // One byte more than the host's field, zeroed, keeps the path terminated even when the
        // name fills the field completely.
        char path[sizeof file->fileName + 1] = {};
        std::memcpy(path, file->fileName, sizeof file->fileName);
        if (!kernel->OpenFile(path)) {
            // The kernel is not yet in privateData here, so this function still owns it and must
            // delete it. Ownership passes to the host's record only after the project has been
            // read.
            delete kernel;
            return host::kImportNoMemory;
        }
        info->privateData = kernel;
    }
    const int32_t width = Query(parms, kQueryWidth);
    const int32_t height = Query(parms, kQueryHeight);
    const int32_t aspectWidth = Query(parms, kQueryAspectWidth);
    const int32_t aspectHeight = Query(parms, kQueryAspectHeight);
    const int32_t frames = kernel->project.settings.frames;
    info->hasVideo = 1;
    info->hasAudio = 0;
    info->isStill = 0;
    info->byte32 = 1;
    info->depth = 32;
    // With the 2997 time base the duration is counted in hundredths of frames: 300 frames are
    // reported as 30000. With any other time base the plain count, 300, is reported.
    info->videoDuration = Query(parms, kQueryTimeBase) == kTimeBase2997 ? frames * 100 : frames;
    info->width = width;
    info->height = height;
    info->pixelAspectX = aspectWidth;
    info->pixelAspectY = aspectHeight;
    info->alphaKind = kernel->project.transparent ? 1 : 0;
    info->byte26 = 0;
    // Kept for ImportFrame, which compares the full frame size with the size requested and
    // corrects the pixel aspect by the difference.
    kernel->hostSize[0] = static_cast<uint16_t>(width);
    kernel->hostSize[1] = static_cast<uint16_t>(height);
    kernel->hostAspect[0] = static_cast<uint16_t>(aspectWidth);
    kernel->hostAspect[1] = static_cast<uint16_t>(aspectHeight);
    return host::kImportOk;
}

// Runs the settings dialog on a local copy of the clip's flag and writes the copy back only when
// the dialog is accepted. The flag lives in the host's private cell, the same kind of cell
// ImportFrame reads to set alphaOnly.
int32_t FileSetup(const host::HostStandardParams* parms, void* first, void* second) {
    const auto* file = static_cast<const host::ImportFileRec*>(first);
    auto* setup = static_cast<host::ImportSetupRec*>(second);
    if (setup == nullptr) {
        return host::kImportOk;
    }
    // Without a cell there is nowhere to keep the flag, so the function sets the status and
    // returns before any dialog is made.
    if (setup->privateCell == nullptr) {
        setup->status = 4;
        return host::kImportOk;
    }
    // The cell's content is read only for a clip that is not new; a new clip starts with the flag
    // at 0, whatever the cell holds.
    int32_t flag = setup->isNew != 0 ? 0 : static_cast<int32_t>(*setup->privateCell);
    win32::Hwnd owner = 0;
    if (parms != nullptr && parms->suites != nullptr && parms->suites->windows != nullptr &&
        parms->suites->windows->mainWindow != nullptr) {
        owner = static_cast<win32::Hwnd>(reinterpret_cast<uintptr_t>(parms->suites->windows->mainWindow()));
    }
    CFxHelpLink link;
    link.Bind();
    link.Open("MarquelFile", 0, 1);
    // The sizeof is not evaluated, so a null file is no problem on this line. The path then stays
    // empty, and the dialog's edit button launches nothing.
    char path[sizeof file->fileName + 1] = {};
    if (file != nullptr) {
        std::memcpy(path, file->fileName, sizeof file->fileName);
    }
    auto dialog = std::unique_ptr<CPzSetupDialog>(new (std::nothrow) CPzSetupDialog(&flag, owner, path));
    if (dialog == nullptr) {
        g_app->ReportError(kErrorNoMemory);
    } else {
        FxDialogSettings settings{nullptr, &link};
        dialog->AttachSettings(&settings);
        // Only a result of 1 stores the flag. With any other result the check box has changed
        // nothing but the local copy, and the clip keeps its old setting.
        if (dialog->DoModal(owner) == 1) {
            *setup->privateCell = flag;
        }
        // The dialog was given the addresses of flag, settings and link, so it is torn down while
        // all three still exist, and before the link is closed.
        dialog->Destroy();
        dialog.reset();
    }
    link.Close();
    return host::kImportOk;
}

int32_t ImportFrame(const host::HostStandardParams* parms, void* second) {
    auto* request = static_cast<host::ImportFrameRec*>(second);
    // A request that cannot be drawn is answered with kImportOk and leaves the buffer untouched.
    // Dividing rowBytes by 4 gives the pixels a row can hold: 2880 bytes hold 720, so a width of
    // 721 is refused. A negative rowBytes fails the same test.
    if (request == nullptr || request->privateData == nullptr || request->destination == nullptr ||
        request->width <= 0 || request->height <= 0 || request->rowBytes / 4 < request->width) {
        return host::kImportOk;
    }
    auto* kernel = static_cast<CPzMyKernel*>(request->privateData);
    // The host's rows run bottom up: the view starts at the last row and steps back. A row shorter than
    // the width was refused above, so the view never reaches past the host's buffer.
    auto* bytes = static_cast<uint8_t*>(request->destination);
    // For 480 rows of 2880 bytes the view starts at byte 479 × 2880 = 1379520 and steps by -2880,
    // so the renderer's top row lands in the last row of the host's buffer.
    FXSBuffer target{morvith::FxsFormatRGBQ,
                     request->width,
                     request->height,
                     -request->rowBytes,
                     32,
                     bytes + static_cast<ptrdiff_t>(request->height - 1) * request->rowBytes};

    // An empty clip has no time to spread: its one frame is the start.
    const double start = request->clipStart;
    const double end = request->clipEnd;
    const double span = end - start;
    // The position in the clip as a fraction from 0 to 1: time 150 in a clip from 100 to 300 gives
    // 0.25. Times outside the clip are held at its nearer end.
    const double t = span != 0 ? std::clamp((request->time - start) / span, 0.0, 1.0) : 0.0;
    const int32_t duration = Query(parms, kQueryFrameDuration);
    Query(parms, kQueryTimeBase);

    // Set again for every frame, since the choice belongs to the clip being drawn. It has to be in
    // place before RenderFrame, which hands the kernel to the project.
    kernel->alphaOnly = request->privateCell != nullptr && *request->privateCell != 0;
    PzRenderSettings next = kernel->project.settings;
    next.flags = 2;
    // An empty clip or a host without a frame duration gives no frame count: the project keeps its own.
    const long frames = duration != 0 ? std::lround(span / duration) : 0;
    // A span of 3000 with a frame duration of 100 gives 30 frames. Counts below 1 or beyond 32
    // bits are ignored, and the project's own count stands.
    if (frames >= 1 && frames <= INT32_MAX) {
        next.frames = static_cast<int32_t>(frames);
    }
    // A reduced frame is described by larger pixels. With a host width of 1920, an aspect term of
    // 10 and a requested width of 960, the numerator is 10 × 1920 / 960 = 20; halving the height
    // doubles the denominator likewise, so the ratio holds.
    next.aspectNumerator = static_cast<int32_t>(
        std::lround(static_cast<double>(kernel->hostAspect[0]) * kernel->hostSize[0] / request->width));
    next.aspectDenominator = static_cast<int32_t>(
        std::lround(static_cast<double>(kernel->hostAspect[1]) * kernel->hostSize[1] / request->height));
    kernel->project.SetRenderSettings(next);
    // The key-frame set keeps a frame count of its own, which must agree with the settings before
    // rendering; it is touched only when the two differ.
    if (static_cast<float>(next.frames) != kernel->keys.FrameCount()) {
        kernel->keys.SetFrameCount(next.frames);
    }
    kernel->RenderFrame(static_cast<float>(t), &target, 0, 0.0f);
    return host::kImportOk;
}

int32_t Selector(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    switch (selector) {
    case host::ImportSel_Startup:
        return Startup(first);
    case host::ImportSel_FileSetup:
        return FileSetup(parms, first, second);
    case host::ImportSel_GetFileInfoOld:
        return FileInfo(parms, first, second);
    case host::ImportSel_ImportFrame:
        return ImportFrame(parms, second);
    case host::ImportSel_OpenFile:
        if (first != nullptr) {
            *static_cast<intptr_t*>(first) = reinterpret_cast<intptr_t>(new uint8_t(0));
        }
        return host::kImportOk;
    case host::ImportSel_ReleaseFile:
        return host::kImportOk;
    case host::ImportSel_CloseFile:
        delete static_cast<CPzDocument*>(first);
        return host::kImportOk;
    case host::ImportSel_FileAnalysis:
        return first != nullptr ? host::kImportOk : host::kImportBufferTooSmall;
    case host::ImportSel_GetIndexedFormat:
        return IndexedFormat(first, second);
    default:
        return host::kImportUnsupported;
    }
}

} // namespace

// The result counts the terminator: 11 characters give 12. As snprintf reports the full length
// even when it cuts the text, a result above capacity tells the caller that the name did not fit.
uint32_t CPzImporterApp::GetFileTypeName(char* buffer, uint32_t capacity) {
    return buffer != nullptr && capacity != 0
               ? static_cast<uint32_t>(std::snprintf(buffer, capacity, "MarquelFile")) + 1
               : 0;
}

bool CPzImporterApp::GetProductText(CFxString& text) {
    return text.LoadResourceText(kTextProduct);
}

int32_t ImportEntry(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    if (g_app == nullptr) {
        return host::kImportUnsupported;
    }
    g_app->ResetErrors();
    // The value the host gets if the handler throws, because the assignment below is then never
    // reached.
    int32_t result = host::kImportNoMemory;
    try {
        result = Selector(selector, parms, first, second);
    } catch (const std::bad_alloc&) {
        g_app->ReportError(kErrorNoMemory);
    } catch (...) {
        // Nothing the importer throws is meant to reach the host.
        g_app->ReportError(kErrorNoMemory);
    }
    g_app->ShowPendingError(0, true);
    return result;
}

bool AttachImporter(void* module) {
    if (g_app == nullptr) {
        return false;
    }
    // The module is stored before the error check, so it is already in place when ShowPendingError
    // runs.
    g_app->resourceModule = module;
    if (g_app->CurrentError() != 0 || g_app->FatalError() != 0) {
        g_app->ShowPendingError(0, true);
        return false;
    }
    return true;
}

} // namespace panzoom
