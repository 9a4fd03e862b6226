// Gathering the project's text-data units into the video manager's language units.
#include "dvd/operations/engine/VMGTextData.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SmallEditors.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VolInfoEditor.h"

namespace {

// Fills each language unit of the video manager by walking the project from the volume down
// through its title chains and appending the texts kept beside each object. The steps of the walk
// go through CopyMatching, which picks the sources in the unit's language and character set and
// passes them to CopyTextItems with the object's code. The result is a flat list in which a text
// belongs to the structural item before it, so the order of the calls carries meaning. Nothing is
// cleared first: items a unit already holds stay in front.
constexpr int32_t kTextAudioTrack = 2;
constexpr int32_t kTextSubpictureTrack = 3;

// Only the unit's values are masked; the source's are compared whole. A unit value of 0x01656E
// matches a source value of 0x656E, while a source value of 0x01656E matches no unit.
bool MatchesUnit(TextDataEditor& unit, TextDataEditor& source) {
    return source.GetTXTDT_LCD() == (unit.GetTXTDT_LCD() & 0xFFFFu) &&
           source.GetCHRS() == (unit.GetCHRS() & 0xFFu);
}

// The search does not stop at the first match: two matching sources are both copied, each with its
// own structural item.
void CopyMatching(TextDataEditor& unit, TextDataArray sources, uint32_t code) {
    for (uint32_t i = 0; i < sources.GetCount(); ++i) {
        TextDataEditor source = sources.GetAt(i);
        if (MatchesUnit(unit, source)) CopyTextItems(unit, source, code);
    }
}

// Two passes put all subpicture texts before the audio texts, whatever the track order. Tracks
// audio, subpicture, audio give codes 17, 16, 16, and the channels' 32s directly follow the 16 of
// their own track.
void CopyTrackTexts(TextDataEditor& unit, TrackArray& tracks) {
    for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
        TrackEditor track = tracks.GetAt(t);
        if (track.GetTrackTypeCode() == kTextSubpictureTrack)
            CopyMatching(unit, track.GetTXTDT_LUArray(), kTextDataSubpicture);
    }
    for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
        TrackEditor track = tracks.GetAt(t);
        if (track.GetTrackTypeCode() != kTextAudioTrack) continue;
        CopyMatching(unit, track.GetTXTDT_LUArray(), kTextDataAudio);
        AudioChannelArray channels = track.GetAudioChannelsArray();
        for (uint32_t c = 0; c < channels.GetCount(); ++c)
            CopyMatching(unit, channels.GetAt(c).GetTXTDT_LUArray(), kTextDataAudioChannel);
    }
}

void CopyTitleTexts(TextDataEditor& unit, PGCEditor& pgc) {
    CopyMatching(unit, pgc.GetTT().GetTXTDT_LUArray(), kTextDataTitle);
    EntryPointArray entries = pgc.GetEntryPointArray();
    const uint32_t count = entries.GetCount();
    for (uint32_t v = 0; v < count; ++v) {
        EntryPointEditor entry = entries.GetAt(v);
        if (!entry.GetIsPTT()) continue;
        CopyMatching(unit, entry.GetTXTDT_PTT().GetTXTDT_LUArray(), kTextDataChapter);
        uint32_t end = v + 1;
        // For entry points chapter, plain, plain, chapter, the step at v = 0 copies entry points 0
        // and 1, and the step at v = 3 copies 3 alone. The bound is tested first so that GetAt is
        // not asked past the end.
        if (v + 1 < count && !entries.GetAt(v + 1).GetIsPTT()) end = v + 2;
        for (uint32_t e = v; e < end; ++e)
            CopyMatching(unit, entries.GetAt(e).GetTXTDT_LUArray(), kTextDataEntryPoint);
        // Track texts are added once per title, and only when its first entry point is a chapter,
        // since the continue above skips this step otherwise.
        if (v == 0) {
            TrackArray tracks = pgc.GetTrackArray();
            CopyTrackTexts(unit, tracks);
        }
    }
}

} // namespace

void AppendTextItem(TextDataEditor& unit, const std::string& text, uint32_t code) {
    TextDataSRPEditor item = unit.GetItems().Append();
    item.SetIDCD(code);
    item.SetByteText(text);
}

// With code 2, a source of {2, "x"}, {7, "Name"}, {2, "y"} appends {2, ""}, {7, "Name"}: items of
// the code itself lose their text and shrink to one.
void CopyTextItems(TextDataEditor& destination, TextDataEditor& source, uint32_t code) {
    TextDataSRPArray items = source.GetItems();
    const uint32_t count = items.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (items.GetAt(i).GetIDCD() == code) {
            AppendTextItem(destination, std::string(), code);
            break;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        TextDataSRPEditor item = items.GetAt(i);
        if (item.GetIDCD() != code) AppendTextItem(destination, item.GetByteText(), item.GetIDCD());
    }
}

void BuildVMGTextData(DREditor& project) {
    VMGEditor vmg = project.GetVMG();
    const uint32_t units = vmg.GetTextDataLUCount();
    for (uint32_t u = 0; u < units; ++u) {
        TextDataEditor unit = vmg.GetTextDataLUAt(u);
        TextDataArray volume;
        project.GetVolInfo().GetTXTDT_LUArray(volume);
        CopyMatching(unit, volume, kTextDataVolume);
        PGCArray pgcs = project.GetPGCArray();
        for (uint32_t p = 0; p < pgcs.GetCount(); ++p) {
            PGCEditor pgc = pgcs.GetAt(p);
            // Other chains, menus among them, contribute no texts.
            if (pgc.IsTitle()) CopyTitleTexts(unit, pgc);
        }
    }
}
