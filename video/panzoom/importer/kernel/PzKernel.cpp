// The kernel: loading the model, opening a project file read-only, the reset batch and the frame.
#include "video/panzoom/importer/kernel/PzKernel.h"

#include "video/panzoom/importer/chunk/ChunkFile.h"
#include "video/panzoom/importer/chunk/FxNode.h"

#include <cstdio>
#include <string>

namespace panzoom {

namespace {

// The kernel ties the key-frame set and the project together and keeps their frame counts equal.
// Init must run first, since it loads the track catalogue the keys are built on; OpenFile then
// replaces the model with a file's content through ResetData and LoadProject. RenderFrame passes
// the kernel itself along, so the project can reach the keys.
constexpr uint32_t kTextKernelProduct = 200;

} // namespace

CPzUndoHistory::CPzUndoHistory() {
    stores_.reserve(kStores);
    for (int n = 0; n < kStores; ++n) {
        stores_.push_back(std::make_unique<CChunkMemory>(4096, 0));
    }
}

void CPzUndoHistory::Reset() {
    for (auto& store : stores_) {
        if (store->IsOpen()) {
            store->Close();
        }
    }
}

CPzMyKernel::~CPzMyKernel() {
    Clear();
}

uint32_t CPzMyKernel::GetFileTypeName(char* buffer, uint32_t capacity) {
    return buffer != nullptr && capacity != 0
               ? static_cast<uint32_t>(std::snprintf(buffer, capacity, "PzpPlugin")) + 1
               : 0;
}

bool CPzMyKernel::GetProductText(CFxString& text) {
    return text.LoadResourceText(kTextKernelProduct);
}

int32_t CPzMyKernel::Init() {
    PzCatalogueServices services;
    services.text = [](uint32_t id) {
        CFxString text(id);
        return std::string(text.Text());
    };
    services.recordError = [](uint32_t error) { g_app->ReportError(error); };
    services.clearErrors = [] { g_app->ResetErrors(); };
    // The catalogue is filled before keys.Init, which takes both the table and its count.
    LoadTrackCatalogue(services, catalogue, &catalogueCount);
    keys.Init(catalogue, catalogueCount, {});
    if (const int32_t ready = project.Init(this); ready != kPzOk) {
        return ready;
    }
    undo.Reset();
    keys.SetTime(0);
    const int32_t loaded = project.LoadImage("");
    // Ending with the placeholder image is the expected outcome here, so it counts as success and
    // the errors recorded on the way are dropped.
    if (loaded == kPzPlaceholder) {
        g_app->ResetErrors();
        return kPzOk;
    }
    return loaded;
}

bool CPzMyKernel::OpenFile(const char* path) {
    keys.SetTime(0);
    auto file = std::make_unique<CChunkFile>();
    if (path == nullptr || file->Open(path, 0) == 0) {
        return false;
    }
    CFxNode* root = file->Root();
    if (root == nullptr) {
        file->ReleaseRoot();
        return false;
    }
    root->AddRef();
    bool read = false;
    {
        // The enclosing block ends this tag before ReleaseRoot is called on the file.
        CFxTag tag(root);
        // The type is checked before ResetData, so a file of another type leaves the present model
        // as it was.
        if (project.CheckFileType(&tag) == kPzOk) {
            ResetData();
            if (LoadProject(&tag, true) == kPzOk) {
                keys.SetFrameCount(static_cast<int32_t>(keys.FrameCount()));
                keys.SetTime(0);
                read = true;
            }
        }
    }
    file->ReleaseRoot();
    return read;
}

void CPzMyKernel::ResetData() {
    // Only the call that started the suspension normally ends it; inside a caller's batch the
    // messages stay collected for that caller.
    const bool owner = !suspended;
    if (owner) {
        suspended = true;
        collecting = true;
    }
    const bool cleared = keys.ClearKeys() == kPzOk;
    project.Reset();
    if (owner || !cleared) {
        // Suspension has to end before Flush, because Notify would otherwise put the messages back
        // into the batch instead of sending them.
        suspended = false;
        if (collecting) {
            Flush();
        } else {
            Notify(kPzChanged, kPzChangedAll);
        }
        collecting = false;
        // Flush sends the collected marks without clearing them; left set, they would be sent
        // again with the next batch.
        collectedChange = false;
        for (uint32_t& slot : collected) {
            slot = 0;
        }
    }
}

// The keys are read even when the settings fail, and a key error takes precedence in the result.
int32_t CPzMyKernel::LoadProject(IFxTag* root, bool allowEmbedded) {
    const int32_t settingsResult = project.ReadRenderSettings(root, allowEmbedded);
    const int32_t keysResult = keys.Read(root);
    project.SetRenderSettings(project.settings);
    if (static_cast<float>(project.settings.frames) != keys.FrameCount()) {
        keys.SetFrameCount(project.settings.frames);
    }
    return keysResult != kPzOk ? keysResult : settingsResult;
}

int32_t CPzMyKernel::RenderFrame(float t, FXSBuffer* target, int32_t fieldMode, float aspectOverride) {
    return project.RenderFrame(t, target, fieldMode, aspectOverride, this);
}

void CPzMyKernel::Clear() {
    catalogueCount = 0;
    project.Reset();
    keys.ClearKeys();
    owned.clear();
}

} // namespace panzoom
