// The program chain information builder's time-interval check and general information fill (PGC_GI).
#include "dvd/planning/PGCInfoBuilder.h"

#include <cstddef>
#include <string>

#include "dvd/build/NavNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BitEngine.h"
#include "dvd/ifo/PGCInfo.h"
#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/compilation/PlaybackTime.h"

namespace {

// Domains of a program chain (PGCEditor::GetDomainType).
constexpr int32_t kPgcibManagerMenu = 2;
constexpr int32_t kPgcibTitleSetMenu = 3;
constexpr int32_t kPgcibTitle = 4;
constexpr int32_t kPgcibAudioManagerMenu = 6;

constexpr uint32_t kPgcibUserOperations = 25;
constexpr uint32_t kPgcibAudioStreams = 8;
constexpr uint32_t kPgcibSubpictureStreams = 32;
constexpr int32_t kPgcibPaletteEntries = 16;

// Decode types of subpicture tracks (TrackEditor::GetDecodeTypeCode).
constexpr int32_t kPgcibDecodeLetterbox = 2;

// The program-chain number of the search pointer named by reference: its position in the list plus 1. A
// name no search pointer of the list has gives 0 (no chain), so that a dangling reference never points at
// a chain the table does not hold.
uint32_t PgcibChainNumber(const SRPArray& pointers, const std::string& reference) {
    const SRPEditor pointer = pointers.FindByName(reference);
    if (!pointer.IsValid()) return 0;
    return pointer.GetPosition() + 1;
}

// Stores the number of a non-empty reference; an empty one leaves the field as it is.
void PgcibStoreReference(BSPAtom& field, const SRPArray& pointers, const std::string& reference) {
    if (!reference.empty()) field.Set(PgcibChainNumber(pointers, reference));
}

// The position of the node's language unit within its domain's units (0 when it belongs to none).
uint32_t PgcibLanguageUnitIndex(const CPGCNode& node) {
    const CLUNode* unit = node.Owner();
    if (unit == nullptr || unit->Owner() == nullptr) return 0;
    const auto& units = unit->Owner()->LUs();
    for (std::size_t i = 0; i < units.size(); ++i)
        if (&units[i] == unit) return static_cast<uint32_t>(i);
    return 0;
}

} // namespace

void PGCInfoBuilder::CheckTimeInterval() {
    PGCEditor& pgc = *pgc_;
    const uint32_t interval = pgc.GetTimeInterval();
    bool keep = pgc.GetDomainType() == kPgcibTitle && pgc.GetPGPlaybackMode() == 0 && interval > 0;
    if (keep) keep = pgc.GetTT().GetTT_TY() == 0;
    if (keep) keep = PGCStreamInfo::GetPGCDuration(pgc) / interval >= 1.0;
    if (keep) return;
    pgc.SetTimeInterval(0);
    pgc.SetUOP(0, true);
}

void PGCInfoBuilder::FillGeneralInformation() {
    PGCEditor& pgc = *pgc_;
    PGC_GI& general = pgci_.general;

    // 1. Playback time of the planned chain.
    PlaybackTime time;
    CalcPlaybackTime(static_cast<uint64_t>(node_.PlayTime()), ntsc_ ? kVideoType30 : kVideoType25, time);
    CheckPlaybackTimeFits(static_cast<uint64_t>(node_.PlayTime()), ntsc_ ? kVideoType30 : kVideoType25);
    general.time.hours.Set(ToTwoDigitBCD(time.hours, "A playback time's hours"));
    general.time.minutes.Set(ToTwoDigitBCD(time.minutes, "A playback time's minutes"));
    general.time.seconds.Set(ToTwoDigitBCD(time.seconds, "A playback time's seconds"));
    general.time.frames.SetBCD6(time.frames);
    general.time.rate.Set(ntsc_ ? 3 : 1);

    // 2. User operations; operation 4 (title play) is never prohibited here.
    for (uint32_t n = 0; n < kPgcibUserOperations; ++n)
        general.userOperations.flags[n].Set(n == 4 ? 0 : (pgc.GetUOP(n) ? 1 : 0));

    // 3. Audio stream control.
    for (uint32_t i = 0; i < kPgcibAudioStreams; ++i) {
        bool available = false;
        uint32_t stream = 0;
        pgc.GetAudStreamControl(i, available, stream);
        general.audio.at(i).available.Set(available ? 1 : 0);
        general.audio.at(i).decodingNumber.Set(available ? stream : 0);
    }

    // 4. Subpicture stream control: the wide, letterbox and pan-scan numbers follow the decode numbering
    // of the subpicture tracks in the stream plan.
    const bool is4x3 = PGCStreamInfo::IsNot16x9(pgc);
    TrackArray tracks = pgc.GetTrackArray();
    const uint32_t d = static_cast<uint32_t>(tracks.CountSubpictureDecodeTypes());
    for (uint32_t j = 1; j <= kPgcibSubpictureStreams; ++j) {
        PGC_SPST_CTLT& control = general.subpictures.at(j - 1);
        bool available = false;
        uint32_t number43 = 0, wide = 0, letterbox = 0, panScan = 0;
        pgc.GetSPStreamControl(j - 1, available, number43, wide, letterbox, panScan);
        control.available.Set(available ? 1 : 0);
        control.number43.Set(available ? number43 : 0);
        bool hasOther = false, hasWide = false, hasLetterbox = false;
        tracks.GetSubpictureVariants(j, hasOther, hasWide, hasLetterbox);
        if (is4x3 || !available) {
            control.numberWide.Set(0);
            control.numberLetterbox.Set(0);
            control.numberPanScan.Set(0);
        } else {
            const uint32_t base = d * (j - 1);
            control.numberWide.Set(base + 1);
            control.numberLetterbox.Set(hasLetterbox ? base + kPgcibDecodeLetterbox : 0);
            control.numberPanScan.Set(hasOther ? base : 0);
        }
    }

    // 5. Next, previous and go-up chain numbers within the chain's own table.
    PGC_NV_CTL& navigation = general.navigation;
    DREditor& root = context_.ProjectTree();
    int32_t domain = 0;
    std::string vtsName;
    pgc.GetDomainAndVTS(domain, vtsName);
    switch (domain) {
    case kPgcibTitle: {
        const SRPArray pointers = root.GetVTSByName(vtsName).GetVTS_PGCI_SRPArray();
        PgcibStoreReference(navigation.nextPgc, pointers, pgc.GetNextPGCReference());
        PgcibStoreReference(navigation.previousPgc, pointers, pgc.GetPreviousPGCReference());
        PgcibStoreReference(navigation.goUpPgc, pointers, pgc.GetGoUpPGCReference());
        break;
    }
    case kPgcibTitleSetMenu: {
        const SRPArray pointers =
            root.GetVTSByName(vtsName).GetMenuLUAt(PgcibLanguageUnitIndex(node_)).GetLU_PGCI_SRPArray();
        PgcibStoreReference(navigation.goUpPgc, pointers, pgc.GetGoUpPGCReference());
        const uint32_t projectType = static_cast<uint32_t>(root.GetProjectType());
        if (projectType == 1 || projectType == 2) {
            PgcibStoreReference(navigation.previousPgc, pointers, pgc.GetPreviousPGCReference());
            PgcibStoreReference(navigation.nextPgc, pointers, pgc.GetNextPGCReference());
        }
        break;
    }
    case kPgcibManagerMenu: {
        const SRPArray pointers =
            root.GetVMG().GetMenuLUAt(PgcibLanguageUnitIndex(node_)).GetLU_PGCI_SRPArray();
        PgcibStoreReference(navigation.goUpPgc, pointers, pgc.GetGoUpPGCReference());
        break;
    }
    case kPgcibAudioManagerMenu: {
        const SRPArray pointers =
            root.GetAMG().GetMenuLUAt(PgcibLanguageUnitIndex(node_)).GetLU_PGCI_SRPArray();
        PgcibStoreReference(navigation.goUpPgc, pointers, pgc.GetGoUpPGCReference());
        PgcibStoreReference(navigation.nextPgc, pointers, pgc.GetNextPGCReference());
        PgcibStoreReference(navigation.previousPgc, pointers, pgc.GetPreviousPGCReference());
        break;
    }
    default:
        break;
    }

    // 6. Playback mode; a still time only for a chain that does not play its programs in sequence.
    const uint32_t playbackMode = pgc.GetPGPlaybackMode();
    navigation.playbackMode.Set(playbackMode);
    navigation.stillTime.Set(navigation.playbackMode.Get() != 0 ? pgc.GetNavStillTime() : 0);

    // 7. Palette.
    for (int32_t k = 0; k < kPgcibPaletteEntries; ++k) {
        uint32_t y = 0, cr = 0, cb = 0;
        pgc.GetPaletteEntry(k, y, cr, cb);
        PGC_SP_PLT& entry = general.palette.at(static_cast<std::size_t>(k));
        entry.luminance.Set(y);
        entry.cr.Set(cr);
        entry.cb.Set(cb);
    }
}
