// The disc information file (INFO.SVD / INFO.VCD): identifiers, album, video standards, status flags,
// play sequence size, segment contents and volume playing times, from the project's "SVCD" node.
#include <cstdint>
#include <ostream>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/control/SVCDTableRecords.h"
#include "dvd/vcd/control/SVCDWriterSupport.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

constexpr uint32_t kInfoSectorsPerMinute = 4500;
constexpr uint32_t kInfoSectorsPerSecond = 75;

// Both the limit check and the filling loop of Prepare count through this helper, so the number of
// bytes written cannot differ from the number checked.
uint32_t SegmentsOf(const SVCDTrackEditor& item) {
    return SVCDSegmentUnits(item.GetNoOfSectors());
}

} // namespace

SVCDInfoWriter::SVCDInfoWriter(SVCDVolumePlan* plan)
    : SVCDBaseWriter(plan), record_(MakeSVCDWriterRecord<SVD_INFO>()) {}

// Defined here because the header only forward-declares SVD_INFO, and unique_ptr needs the
// complete type to delete it.
SVCDInfoWriter::~SVCDInfoWriter() = default;

void SVCDInfoWriter::Prepare() {
    SVD_INFO& info = SVCDWriterRecord(record_);
    SVCDEditor svcd = plan->GetProject().GetSVCD();
    EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();

    // The record has room for 104 video standard bits and 1980 segment bytes: a larger volume is
    // refused before the project or the record changes.
    uint64_t mpegTracks = 0, segments = 0;
    // First pass: it only counts. The sums are 64-bit so that large per-item counts cannot wrap
    // round to a value below the limits.
    for (uint32_t i = 0; i < tracks.GetCount(); ++i) {
        const SVCDTrackEditor track = tracks.GetAt(i);
        if (track.GetIsSPItem())
            segments += SegmentsOf(track);
        else
            ++mpegTracks;
    }
    // Exactly 104 tracks or 1980 segments still pass. These checks are what keep the unchecked
    // indices of the filling loop inside the record's tables.
    if (mpegTracks > SVD_INFO::kVideoFlags) ThrowDVDErrMsg(-1, "INFO describes at most 104 MPEG tracks");
    if (segments > SVD_INFO::kSegmentBytes)
        ThrowDVDErrMsg(-1, "INFO describes at most 1980 segments of segment play items");

    // Clears what an earlier Prepare left, since the steps below do not write every field each
    // time: the version is set for a VCD only, and unused flags, segments and playing times are
    // skipped.
    ResetSVCDRecord(info);
    SVCDStoreText(info.Data(), plan->IsSVCD() ? "SUPERVCD" : "VIDEO_CD", 8, 0);
    if (!plan->IsSVCD()) info.version.Set(0x0200);

    std::string album = svcd.GetAlbumID();
    if (album.empty()) album = "TESMAR SOLUTIONS";
    // The name is fitted to the fixed-width album field, with spaces (0x20) as the fill byte. A
    // default used for an empty album goes into the record only, not back into the project.
    SVCDStoreText(info.Data() + SVD_INFO::kAlbumOffset, album, SVD_INFO::kAlbumBytes, 0x20);

    // The disc is the first volume of its album: players count volumes from 1.
    svcd.SetAlbumSetSeqNumber(1);
    info.volumeCount.Set(svcd.GetNumberOfVolumes());
    info.volumeNumber.Set(svcd.GetAlbumSetSeqNumber());

    // Each kind of track has its own running index, so both tables fill without gaps however the
    // kinds are mixed. MPEG track, two-segment item, MPEG track gives video flags 0 and 1 and
    // segment bytes 0 and 1.
    uint32_t mpegIndex = 0, segmentIndex = 0;
    for (uint32_t i = 0; i < tracks.GetCount(); ++i) {
        const SVCDTrackEditor track = tracks.GetAt(i);
        if (!track.GetIsSPItem()) {
            info.SetVideoFlag(mpegIndex++, track.GetIsPal());
            continue;
        }
        const uint32_t count = SegmentsOf(track);
        // Each segment of an item repeats the same description; only the continuation bit differs.
        // An item of three segments gets the bits 0, 1, 1.
        for (uint32_t s = 0; s < count; ++s)
            info.segments[segmentIndex++].Set(track.GetOGTDescription(), s == 0 ? 0 : 1,
                                              track.GetVideoDescription(), track.GetAudioDescription());
    }

    info.multiSession.Set(svcd.GetMultiSession() ? 1 : 0);
    info.startAtSequence2.Set(svcd.GetStartAtSequence2() ? 1 : 0);
    info.startAtListID2.Set(svcd.GetStartAtListID2() ? 1 : 0);
    info.ccUserData.Set(svcd.GetCCMPEGUserDataPresent() ? 1 : 0);
    info.specialInfo.Set(svcd.GetSpecialInfoEncMPEGPic() ? 1 : 0);
    // Only the low two bits are kept, so a category of 5 is stored as 1.
    info.restriction.Set(svcd.GetDiscUseRestrictionCat() & 3u);
    info.karaoke.Set(svcd.GetKaraokeBihPresent() ? 1 : 0);
    info.psdSize.Set(svcd.GetPSDSize());
    // Minutes and seconds of the first segment's sector address; the frames are always 0.
    const uint32_t first = svcd.GetFirstSegmentAddress();
    // Sectors beyond a whole second are dropped: address 10000 gives 02 and 13, and the remaining
    // 25 sectors are not recorded.
    info.firstSegmentMinutes.Set(SVCDToBCD(first / kInfoSectorsPerMinute));
    info.firstSegmentSeconds.Set(SVCDToBCD(first / kInfoSectorsPerSecond % 60));
    info.maxListID.Set(svcd.GetMaxListID());
    info.maxSegmentNumber.Set(svcd.GetMaxSegmentNumber());

    EditorArray<VSTEditor> times = svcd.GetVolumeStartTimes();
    // Start times beyond the table's size are ignored; when there are fewer, the remaining entries
    // stay as the reset left them.
    for (uint32_t j = 0; j < times.GetCount() && j < SVD_INFO::kPlayingTimes; ++j)
        info.PlayingTime(j).Set(times.GetAt(j).GetVolumeStartTime());
}

void SVCDInfoWriter::WriteTo(std::ostream& out) {
    SVCDWriterRecord(record_).Write(out, false);
}

void SVCDInfoWriter::Write() {
    SVCDWriterRecord(record_);
    // WriteFileAt calls back into WriteTo and collects all bytes in memory before it opens the
    // file, so a failure while serializing leaves an existing file untouched. Passing false opens
    // the file once, truncating it.
    WriteFileAt(plan->GetControlFilePath(NameForKind("INFO.SVD", "INFO.VCD")), false);
}

uint32_t SVCDInfoWriter::GetSize() {
    return SVCDWriterRecord(record_).Size(0);
}
