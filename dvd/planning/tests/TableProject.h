// Test fixture of the table builders: a project read from tree text and bound as an opened project, a
// build volume over it, planned program chains with cells of given lengths, and fake video facts for the
// domains' first video streams.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/BuildHooks.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/tests/RootTestSupport.h"

namespace tableproject {

inline constexpr int64_t kTicksPerSecond = 27000000;

// Answers the video facts of session-file references "pal43", "pal169", "ntsc43" and "ntsc169" for as
// long as it lives; any other reference throws (the domain then counts as NTSC 4:3).
struct VideoFacts {
    BuildHooks previous;
    VideoFacts() {
        BuildHooks hooks = GetBuildHooks();
        hooks.loadStreamVideo = [](DREditor&, const std::string& sfRef,
                                   uint32_t) -> std::optional<StreamVideoFacts> {
            static const std::map<std::string, std::pair<uint32_t, uint32_t>> facts{
                {"pal43", {1, 1}}, {"pal169", {2, 1}}, {"ntsc43", {1, 2}}, {"ntsc169", {2, 2}}};
            const auto found = facts.find(sfRef);
            if (found == facts.end()) throw std::runtime_error("no session file " + sfRef);
            return StreamVideoFacts{static_cast<eAspectRatioType>(found->second.first),
                                    static_cast<eVideoFormatType>(found->second.second)};
        };
        previous = InstallBuildHooks(std::move(hooks));
    }
    ~VideoFacts() { InstallBuildHooks(std::move(previous)); }
    VideoFacts(const VideoFacts&) = delete;
    VideoFacts& operator=(const VideoFacts&) = delete;
};

// A video track whose one segment of `seconds` plays stream 1 of session file `sfRef`.
inline std::string VideoTrack(const std::string& sfRef, double seconds) {
    return "Vt = { trackType = \"VIDEO\"; Stream = [ Vs = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime "
           "= " +
           std::to_string(seconds) + "; streamRef = { SFRef = \"" + sfRef + "\"; StreamID = 1 } } ] }";
}

// The project of the text, bound with flags 10, and a volume over it.
struct Project {
    NodePtr tree;
    DREditor root;
    CVolumeNode volume;

    explicit Project(const std::string& text)
        : tree((roottest::EnsurePrototypes(), roottest::ParseTree(text))),
          root(tree->AsMultiNode(), AVUndoAccessor()), volume(root) {
        root.BindSchema(10);
    }
    PGCEditor Chain(const std::string& name) { return root.GetPGCByName(name); }
};

// A new block of the kind in the content with one VOB whose cells last the given ticks, one VOBU each of
// `sectors` sectors starting at `firstSector` and following one another. The VOB's number (from 1, over
// the content's blocks) is returned.
inline uint16_t AddVOB(DomainContent& content, const std::vector<int64_t>& cellTicks, int32_t kind = 1,
                       uint32_t firstSector = 0, uint32_t sectors = 1) {
    CBlockNode& block = content.vobs.AppendBlock();
    block.BlockType = kind;
    CVNode& vob = block.AppendVNode();
    uint8_t id = 0;
    uint32_t sector = firstSector;
    int64_t start = 0;
    for (const int64_t ticks : cellTicks) {
        CCellNode& cell = vob.AppendCell();
        cell.ID = ++id;
        cell.StartTime = start;
        cell.PlayTime = ticks;
        cell.AngleCount = 1;
        CVobuNode& vobu = cell.AppendVOBU();
        vobu.StartTime = start;
        vobu.PlayTime = ticks;
        vobu.LBNumber = sector;
        vobu.PackCount = sectors;
        sector += sectors;
        start += ticks;
        vob.PlayTime += ticks;
    }
    return static_cast<uint16_t>(content.vobs.VOBCount());
}

// Appends to language unit `unit` of the content (units are added up to it) a planned chain named `ref`
// with one program that plays every cell of VOB `vob`.
inline CPGCNode& AddChain(DomainContent& content, const std::string& ref, uint16_t vob,
                          std::size_t unit = 0) {
    while (content.nav.LUs().size() <= unit) content.nav.AppendLU();
    CPGCNode& chain = content.nav.LUs()[unit].AppendPGC();
    chain.Ref = ref;
    CPGNode& program = chain.AppendPG();
    const CBlockNode* owner = nullptr;
    std::size_t remaining = vob;
    for (const CBlockNode& block : content.vobs.Blocks()) {
        if (remaining <= block.VOBCount()) {
            owner = &block;
            break;
        }
        remaining -= block.VOBCount();
    }
    const std::size_t cells = owner != nullptr ? owner->VOB(remaining - 1).Cells().size() : 0;
    for (std::size_t c = 1; c <= cells; ++c) {
        CellRef& cell = program.AppendCell();
        cell.VobID = vob;
        cell.CellID = static_cast<uint8_t>(c);
    }
    return chain;
}

// Sizes (in sectors) and start of a title set in the build's layout, as the back end sets them once the
// volume is placed.
inline void PlaceTitleSet(CVolumeNode& volume, const std::string& name, uint32_t ifo, uint32_t menus,
                          uint32_t titles, uint32_t start) {
    VIDEOTSLayout::VTS& entry = volume.Layout().GetOrCreate(name);
    entry.SetIFOSize(ifo);
    entry.SetMenuVOBSize(menus);
    entry.SetTitleVOBSize(titles);
    entry.SetStart(start);
}

// The text of the exception the call raises; "no error" when it raises none.
inline std::string ErrorText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

} // namespace tableproject
