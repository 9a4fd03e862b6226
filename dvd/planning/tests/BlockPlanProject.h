// Test fixture data of the block and VOB planners: a project whose chains are made from tables of entry
// points, tracks and segments, placed in the title domain of a build volume.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/BuildHooks.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/BlockPlanner.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/TitleSetKeys.h"

namespace blockplantest {

constexpr int32_t kMPEG2 = 0x10001;
constexpr int32_t kMPA = 0x30003;
constexpr int32_t kAC3 = 0x30004;
constexpr int32_t kLPCM = 0x30001;
constexpr int32_t kSPU = 0x40000;
constexpr int32_t kHLI = 0x50000;

// One entry point of a test chain: time, program entry, seamless, chapter.
struct Entry {
    double time;
    bool program = true;
    bool seamless = false;
};

// One segment of a test track.
struct Segment {
    int32_t streamClass;
    double start;
    double play;
    double esStart = 0.0;
};

// One track: type code (1 video, 2 audio, 3 subpicture, 4 highlight), logical sequence, decode type.
struct Track {
    int32_t type;
    std::vector<Segment> segments;
    uint32_t sequence = 1;
    int32_t decodeType = 3;
};

// A project with chains P1 to P3 and title set V (titles t1, t2); the chains made into titles are placed
// in the title domain of a volume. Without a loaded video stream the chains' domain counts as NTSC; a
// PAL project installs a stream loader that reports PAL for every stream and lists every chain made
// among the title set's title search pointers, so that the domain's video is found.
struct Project {
    NodePtr tree;
    DREditor root;
    CVolumeNode volume;
    CVTSNode* vts = nullptr;
    BlockPlanCollection collection;
    BuildHooks previousHooks;
    bool pal_ = false;

    explicit Project(bool pal = false)
        : tree((roottest::EnsurePrototypes(),
                roottest::ParseTree("DR = { PGC = [ P1 = { }, P2 = { }, P3 = { } ];\n"
                                    "  VTS = [ V = { VTSTT = [ t1 = { }, t2 = { } ] } ] }"))),
          root(tree->AsMultiNode(), AVUndoAccessor()), volume(root) {
        root.BindSchema(10);
        vts = &volume.AppendTitleSet("V");
        if (pal) {
            BuildHooks hooks;
            hooks.loadStreamVideo = [](DREditor&, const std::string&,
                                       uint32_t) -> std::optional<StreamVideoFacts> {
                return StreamVideoFacts{static_cast<eAspectRatioType>(2), static_cast<eVideoFormatType>(1)};
            };
            previousHooks = InstallBuildHooks(std::move(hooks));
            pal_ = true;
        }
    }
    ~Project() {
        if (pal_) InstallBuildHooks(std::move(previousHooks));
    }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    DomainContent& Domain() { return vts->Title(); }

    // A title chain of title t1 with the entry points and tracks, and its node in the domain.
    PGCEditor AddChain(const std::string& name, const std::vector<Entry>& entries,
                       const std::vector<Track>& tracks, const std::string& title = "t1",
                       DomainContent* domain = nullptr) {
        PGCEditor pgc = root.GetPGCByName(name);
        pgc.SetDomainType(4);
        pgc.SetVtsIDReference("V");
        pgc.SetTtIDReference(title);
        for (const Entry& e : entries) {
            EntryPointEditor point = pgc.InsertEntryPointAtTime(e.time);
            if (e.program) point.SetBPointType("PGENTRY");
            point.SetIsPTT(e.program);
            point.SetSeamlessFlag(e.seamless);
        }
        for (const Track& t : tracks) {
            TrackEditor track = pgc.AppendTrack();
            track.SetTrackTypeCode(t.type);
            track.SetLogicalSequence(t.sequence);
            track.SetDecodeTypeCode(t.decodeType);
            for (const Segment& s : t.segments) {
                SegmentEditor segment = track.AppendSegment();
                segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(s.streamClass));
                segment.SetPgcRelativeStartTime(s.start);
                segment.SetPgcRelativePlayTime(s.play);
                segment.SetEsRelativeStart(s.esStart);
                segment.SetStreamName("stream" + std::to_string(s.streamClass));
                StreamRefEditor ref = segment.GetStreamRef();
                ref.SetSFRef("sf1");
                ref.SetStreamID(4);
            }
        }
        (domain != nullptr ? *domain : Domain()).nav.AppendPGCToFirstLU().Ref = name;
        if (pal_) root.GetVTSByName("V").GetVTS_PGCI_SRPArray().Append().SetBpIDReference(name);
        return pgc;
    }

    // The number of angles of title t1 (the schema gives no setter).
    void SetAngles(uint32_t angles) {
        TTEditor title = root.GetVTSByName("V").GetTTByName("t1");
        StdFieldEditor<uint32_t>(title, DravelCore::TTKeys::AGL_Ns).Set(angles);
    }

    void Plan() { Plan(Domain(), collection); }
    void Plan(DomainContent& domain, BlockPlanCollection& plans) {
        BlockPlanner planner;
        planner.Run(root, domain, domain.vobs, plans, Tickler());
    }

    const CellPlan& Cell(std::size_t pgc, std::size_t program, std::size_t cell) const {
        return collection.PGCs.at(pgc).programs.at(program).cells.at(cell).cell;
    }
};

// "KV_X <code>: <message>", the text of another exception, or "no error".
inline std::string Failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const KV_X& e) {
        return "KV_X " + std::to_string(e.GetError()) + ": " + e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no error";
}

// The pieces of the cell under the key class and sequence (the first key of that class and sequence).
inline const std::vector<SegmentPiece>& Pieces(const CellPlan& cell, int32_t streamClass,
                                               int32_t sequence = 1) {
    static const std::vector<SegmentPiece> none;
    for (const auto& entry : cell.pieces)
        if (entry.first.streamClass == streamClass && entry.first.sequence == sequence) return entry.second;
    return none;
}

} // namespace blockplantest
