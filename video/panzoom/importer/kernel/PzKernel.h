// The importer's kernel: one per imported file, owning the project model (track catalogue, key-frame
// set, project with its image) and rendering the host's frames from it.
#pragma once

#include "video/panzoom/importer/chunk/ChunkMemory.h"
#include "video/panzoom/importer/kernel/PzDocument.h"
#include "video/panzoom/importer/project/PzProject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace panzoom {

// The undo history: in-memory chunk stores the importer resets and never fills.
class CPzUndoHistory {
public:
    static constexpr int kStores = 32;
    CPzUndoHistory();
    void Reset();
    const char* Name() const { return name_; }
    const CChunkMemory& Store(int n) const { return *stores_[static_cast<size_t>(n)]; }

private:
    std::vector<std::unique_ptr<CChunkMemory>> stores_;
    char name_[32] = "Uninitialized name";
};

class CPzMyKernel : public CPzDocument {
public:
    CPzMyKernel() = default;
    ~CPzMyKernel() override;

    uint32_t GetFileTypeName(char* buffer, uint32_t capacity) override;
    bool GetProductText(CFxString& text) override;

    // The catalogue, the key-frame set, the project and its placeholder image; 0 or an error code.
    int32_t Init();
    // True when the project file was read.
    bool OpenFile(const char* path);
    // Every key cleared and the project reset, as one batch of notifications.
    void ResetData();
    // The settings and image, then the keys; the key-frame result when it is not 0, else the
    // settings result.
    int32_t LoadProject(IFxTag* root, bool allowEmbedded);
    int32_t RenderFrame(float t, FXSBuffer* target, int32_t fieldMode, float aspectOverride);
    void Clear();

    PzTrackDescriptor catalogue[kPzTrackCount];
    int32_t catalogueCount = 0;
    CPzKeyframeSet keys;
    CPzProject project;
    CPzUndoHistory undo;
    std::vector<std::unique_ptr<CPzListener>> owned;
    uint16_t hostSize[2] = {0, 0};   // width, height
    uint16_t hostAspect[2] = {0, 0}; // width, height terms
    bool alphaOnly = false;          // the clip's "Antialias Alpha Only" choice for the frame at hand
};

} // namespace panzoom
