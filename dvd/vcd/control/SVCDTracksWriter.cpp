// TRACKS.SVD and SEARCH.DAT of an SVCD: the playing time and stream contents of every MPEG track, and
// the disc times of the volume's scan points. Both store their size in sectors in the project.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/control/SVCDTableRecords.h"
#include "dvd/vcd/control/SVCDUnits.h"
#include "dvd/vcd/control/SVCDWriterSupport.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// A track's default content byte before its streams are known: video description 3, audio 1.
constexpr uint32_t kTracksDefaultVideo = 3;
constexpr uint32_t kTracksDefaultAudio = 1;

// Zeros that fill TRACKS.SVD up to whole sectors after `bytes`.
uint32_t TracksPadding(uint32_t bytes) {
    return SVCDPaddingTo(bytes, kSVCDControlSector);
}

} // namespace

// ---- TRACKS.SVD

SVCDTracksWriter::SVCDTracksWriter(SVCDVolumePlan* plan)
    : SVCDBaseWriter(plan), record_(MakeSVCDWriterRecord<SVD_TRACKS>()) {}

SVCDTracksWriter::~SVCDTracksWriter() = default;

void SVCDTracksWriter::Prepare() {
    SVD_TRACKS& tracksFile = SVCDWriterRecord(record_);
    SVCDEditor svcd = plan->GetProject().GetSVCD();
    ResetSVCDRecord(tracksFile);
    // One entry per MPEG track present (segment play items skipped). The stored "NumOfTracks" is the
    // formatter's count of the same tracks; a project's other value sizes nothing.
    EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();
    uint32_t n = 0;
    for (uint32_t i = 0; i < tracks.GetCount(); ++i)
        if (!tracks.GetAt(i).GetIsSPItem()) ++n;
    // The count is one byte and a track number two BCD digits after the data track: a larger list would
    // store a wrapped count and tracks no player can reach, whatever road the project took here.
    RefuseSVCDMpegTracks(n);
    tracksFile.count.Set(n);
    MakeSVCDRecordEntries(tracksFile.times, n, tracksFile);
    MakeSVCDRecordEntries(tracksFile.contents, n, tracksFile);
    for (TRK_Contents& content : tracksFile.contents)
        content.Set(0, 0, kTracksDefaultVideo, kTracksDefaultAudio);
    SVCDStoreText(tracksFile.Data(), "TRACKSVD", 8, 0);

    // The j-th MPEG track fills entry j.
    uint32_t j = 0;
    for (uint32_t i = 0; i < tracks.GetCount() && j < n; ++i) {
        const SVCDTrackEditor track = tracks.GetAt(i);
        if (track.GetIsSPItem()) continue;
        // Bit 5 of the content byte is reserved (0); the playing time is the track's "PlayTime",
        // which the formatter sets to the duration of the multiplexed pictures.
        tracksFile.contents[j].Set(track.GetOGTDescription(), 0, track.GetVideoDescription(),
                                   track.GetAudioDescription());
        tracksFile.times[j].SetSeconds(track.GetPlayTime());
        ++j;
    }
    svcd.SetTracksSectorCount(SVCDSectorsFor(tracksFile.Size(0)));
}

void SVCDTracksWriter::WriteTo(std::ostream& out) {
    SVD_TRACKS& tracksFile = SVCDWriterRecord(record_);
    const uint32_t size = tracksFile.Size(0);
    tracksFile.Write(out, true);
    const std::string zeros(TracksPadding(size), '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

void SVCDTracksWriter::Write() {
    SVCDWriterRecord(record_);
    WriteFileAt(plan->GetControlFilePath("TRACKS.SVD"), false);
}

uint32_t SVCDTracksWriter::GetSize() {
    const uint32_t size = SVCDWriterRecord(record_).Size(0);
    return size + TracksPadding(size);
}

// ---- SEARCH.DAT

SVCDSearchWriter::SVCDSearchWriter(SVCDVolumePlan* plan)
    : SVCDBaseWriter(plan), record_(MakeSVCDWriterRecord<SVD_SEARCH>()) {}

SVCDSearchWriter::~SVCDSearchWriter() = default;

void SVCDSearchWriter::Prepare() {}

void SVCDSearchWriter::PrepareScanPoints(const std::vector<uint32_t>& sectors) {
    SVD_SEARCH& search = SVCDWriterRecord(record_);
    ResetSVCDRecord(search);
    search.count.Set(static_cast<uint32_t>(sectors.size()));
    MakeSVCDRecordEntries(search.points, sectors.size(), search);
    SVCDStoreText(search.Data(), "SEARCHSV", 8, 0);
    for (std::size_t k = 0; k < sectors.size(); ++k) search.points[k].SetSector(sectors[k]);
    plan->GetProject().GetSVCD().SetSearchSectorCount(SVCDSectorsFor(search.Size(0)));
}

void SVCDSearchWriter::WriteTo(std::ostream& out) {
    SVCDWriterRecord(record_).Write(out, true);
}

void SVCDSearchWriter::Write() {
    SVCDWriterRecord(record_);
    WriteFileAt(plan->GetControlFilePath("SEARCH.DAT"), false);
}

uint32_t SVCDSearchWriter::GetSize() {
    return SVCDWriterRecord(record_).Size(0);
}
