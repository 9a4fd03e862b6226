// Keeps every program chain's sector estimate up to date as the project is edited, recomputing each
// changed chain once at the end of the outermost change.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/tree/undo/TreeCache.h"

class DREditor;
class EditorBase;

// A change receiver of the project's program chains, their tracks, segments and slideshows and of
// the project's "TranscodeParams". It is the client cache of the PGC array node, which owns it; it
// never polls. Chains touched while a delivery is open are collected (each once) and recomputed with
// PGCSizeEstimate::EstimatePGCSectors when the outermost delivery ends; the result (its low 32 bits)
// goes into the chain's PGCCache. (S)VCD chains always get 150 sectors. Errors of a recompute pass
// to the code that delivered the change; the dirty chains stay listed and the next outermost end
// tries again. One thread: the one that edits the project.
class BitBudgetCalculator : public AVUndo::NotifyBase, public AVUndo::ClientCache {
public:
    // Sizes of motion-menu source streams: use count and sectors (2048 bytes, 2352 on VCD).
    struct SourceSize {
        uint32_t useCount = 0;
        uint64_t sectors = 0;
    };

    BitBudgetCalculator();
    BitBudgetCalculator(const BitBudgetCalculator&) = delete;
    BitBudgetCalculator& operator=(const BitBudgetCalculator&) = delete;
    // Unregisters from every node it registered on that is still there.
    ~BitBudgetCalculator() override;
    // Not copied with the node: none.
    AVUndo::ClientCache* Clone() const override;

    void OnValueChanged(EditorBase* editor, const AVUndo::NameSet& names) override;
    void OnChildInserted(EditorBase* editor, const std::string& name) override;
    void OnChildRemoving(EditorBase* editor, const std::string& name) override;
    void OnBeginChange(EditorBase* editor, bool changed) override;
    void OnEndChange(EditorBase* editor) override;

    // The chain's estimate, stored into its PGCCache: 150 for (S)VCD, else EstimatePGCSectors (a
    // motion menu also notes its sources). A node carrying a client cache of another class raises
    // KV_X 'KVer' 1.
    uint64_t RecomputePGC(PGCEditor& pgc, bool countUp);

    int32_t GetChangeDepth() const noexcept { return depth_; }
    std::size_t GetDirtyCount() const noexcept { return dirty_.size(); }
    const std::map<std::string, SourceSize>& GetSourceSizes() const noexcept { return sources_; }

    // The bytes of the referenced stream in sectors: bytes / 2352 (truncated) in a VCD project,
    // bytes / 2048 otherwise; 0 when the session file opens no stream. Session-file errors pass on.
    static uint64_t GetSourceSectors(DREditor& project, const std::string& sessionFile, uint32_t streamId);

private:
    friend void InstallBitBudgetCalculator(DREditor& root);

    void OnPGCInserted(EditorBase& array, const std::string& name);
    void MarkDirty(const PGCEditor& pgc);
    void MarkAllDirty(EditorBase& anyInProject);
    void Flush();
    void NoteMotionMenuSources(PGCEditor& pgc, bool countUp);
    void NoteSource(DREditor& project, const std::string& sessionFile, uint32_t streamId, bool countUp);
    void Register(EditorBase& editor);

    int32_t depth_ = 0;
    bool recount_ = false;
    std::vector<PGCEditor> dirty_;
    std::map<std::string, SourceSize> sources_;
    // Copies of the editors of every node registered on, so that the destructor can unregister.
    std::vector<std::unique_ptr<EditorBase>> registered_;
};

// Makes a calculator, registers it on the project's PGC array and hangs it there as the client
// cache. When registering throws, the calculator is destroyed and the error passes on.
void InstallBitBudgetCalculator(DREditor& root);
