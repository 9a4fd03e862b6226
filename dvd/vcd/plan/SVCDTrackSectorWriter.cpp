// The (S)VCD track sector writer: the pack writer per sector, the scan offsets of SVCD I-pictures,
// and the track file.
#include "dvd/vcd/plan/SVCDTrackSectorWriter.h"

#include <algorithm>
#include <memory>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// Turns a planned track into sectors. The constructor works out which streams the track has and
// makes a pack writer for each; FillSectors then spends one plan entry per sector, picks the
// writer from the entry's stream id and, on an SVCD, adds the neighbouring I-picture sectors.
// WriteTrackFile calls FillSectors in rounds until it yields no bytes. Both share one position
// that only moves forward, so a writer gives its sectors once and in order.
constexpr int32_t kTrackWVideoType = 1;
constexpr int32_t kTrackWAudioType = 2;
constexpr uint32_t kTrackWRoundSectors = 64;
constexpr int32_t kTrackWOpenForWriting = 48;

} // namespace

// packPlan_ stays null, so the base FillSectors reports 0 bytes until a derived writer overrides
// it. plan_ stays null too, and WriteTrackFile needs it for the path.
SVCDTrackSectorWriter::SVCDTrackSectorWriter() noexcept = default;

// The pack writers are stored video first, then audio. FillSectors computes an index into that
// order from the stream id, so the order and the ids must change together.
SVCDTrackSectorWriter::SVCDTrackSectorWriter(SVCDVolumePlan& plan, const PGCEditor& pgc,
                                             const std::vector<SVCDPackInfo>& packPlan,
                                             const std::vector<uint32_t>& iPictureSectors,
                                             const std::vector<uint32_t>& fiveSecondSectors,
                                             const SVCDTrackEditor& track)
    : plan_(&plan), pgc_(pgc), track_(track), packPlan_(&packPlan), iPictures_(&iPictureSectors),
      fiveSeconds_(&fiveSecondSectors), isSVCD_(plan.IsSVCD()) {
    // Video streams as the track was planned: a second only for a VCD high-resolution segment item,
    // so that the audio stream's "AVTrack" element and pack index follow the planned video.
    videoCount_ = std::min<uint32_t>(pgc_.CountTracksOfType(kTrackWVideoType), 2);
    if (isSVCD_ || !track_.GetIsSPItem() || !track_.GetIsHighRes())
        videoCount_ = std::min<uint32_t>(videoCount_, 1);
    // Audio streams as planned: up to two on an SVCD MPEG track (0xC0, 0xC1), one elsewhere.
    const uint32_t audioCount = SVCDTrackAudioCount(pgc_, track_, isSVCD_);
    streamCount_ = videoCount_ + audioCount;
    headerSectors_ = 1 + (audioCount > 0 ? 1 : 0);
    const bool segmentItem = track_.GetIsSPItem();
    streamIds_[0] = segmentItem ? 0xE1 : 0xE0;
    // The second writer of a high-resolution item gets 0xE1, although its plan entries carry 0xE2;
    // FillSectors maps 0xE2 to index 1.
    if (videoCount_ > 1) streamIds_[1] = (!isSVCD_ && segmentItem && track_.GetIsHighRes()) ? 0xE1 : 0xE0;
    for (uint32_t a = 0; a < audioCount; ++a) streamIds_[videoCount_ + a] = 0xC0 + a;
    const uint32_t stillIndex = segmentItem && !track_.GetIsSlideShow() ? track_.GetStreamNo() : 0;

    // One pack writer per stream: SVCD only the first video stream and the audio.
    const uint32_t avTracks = track_.GetAVTrackCount();
    for (uint32_t n = 0; n < streamCount_; ++n) {
        const bool isAudio = n >= videoCount_;
        if (isSVCD_ && !isAudio && n > 0) continue;
        // The "AVTrack" elements must lie in stream order, video first: with one video and two
        // audio streams, n = 2 needs a third element.
        if (n >= avTracks) ThrowKVErr(1); // the track was not planned for this stream
        const AVTrackEditor element = track_.GetAVTrackAt(n);
        const TrackEditor source = isAudio ? pgc_.GetTrackOfType(kTrackWAudioType, n - videoCount_)
                                           : pgc_.GetTrackOfType(kTrackWVideoType, n);
        if (isSVCD_)
            svcdPacks_.push_back(
                std::make_unique<SvcdPack>(plan, track_, source, stillIndex, streamIds_[n], element));
        else
            vcdPacks_.push_back(
                std::make_unique<VcdPack>(plan, track_, source, stillIndex, streamIds_[n], element));
    }
    // Taken once, so planning must be finished before the writer is made; entries added later are
    // not written.
    entryCount_ = static_cast<uint32_t>(packPlan.size());
}

SVCDTrackSectorWriter::~SVCDTrackSectorWriter() = default;

void SVCDTrackSectorWriter::FillSectors(uint8_t* buffer, uint32_t capacity, uint32_t* written) {
    *written = 0;
    if (packPlan_ == nullptr || buffer == nullptr) return;
    while (cursor_ < entryCount_ && capacity >= sectorSize_) {
        const SVCDPackInfo& entry = (*packPlan_)[cursor_];
        const uint32_t id = entry.streamId;
        uint32_t pack = 0;
        // Audio follows video in the pack list: with one video stream 0xC0 gives 1 and 0xC1 gives
        // 2; with two, 0xC0 gives 2.
        if (id < 0xE0)
            pack = id - (videoCount_ > 1 ? 0xBE : 0xBF);
        else if (videoCount_ > 1 && id == 0xE2)
            pack = 1;
        const size_t packs = isSVCD_ ? svcdPacks_.size() : vcdPacks_.size();
        // The subtraction above is unsigned, so an id of 0 wraps to 0xFFFFFF41 and is refused here
        // as well, before the vector is indexed.
        if (pack >= packs) ThrowDVDErr(-19024); // an entry for a stream the track does not have

        // Plan entry 0 is spent on the header, so pictures start in sector 1 at the earliest. With
        // one video stream, streamCount_ - 1 is the number of audio streams.
        if (isSVCD_ && sectorIndex_ == 0) {
            svcdPacks_[pack]->WriteSystemHeaderSector(buffer, entry.scr, streamCount_ - 1);
        } else if (!isSVCD_ && sectorIndex_ < headerSectors_) {
            // With audio the first two plan entries become header sectors, each for its own
            // entry's stream id; without audio only the first does.
            vcdPacks_[pack]->WriteSystemHeaderSector(buffer, entry.scr, id);
        } else if (!isSVCD_) {
            vcdPacks_[pack]->WriteDataSector(buffer, entry);
        } else {
            uint32_t offsets[4] = {kSVCDNoSector, kSVCDNoSector, kSVCDNoSector, kSVCDNoSector};
            // Both cursors move only in time-stamped video sectors. The lists must therefore
            // ascend and name only such sectors: one that never matches holds its cursor, and the
            // later ones go unmatched.
            if (pack == 0 && entry.pts != 0) {
                const std::vector<uint32_t>& iPics = *iPictures_;
                const uint32_t c = iCursor_;
                if (c < iPics.size() && sectorIndex_ == iPics[c]) {
                    // With I-pictures in sectors 1, 40 and 90, sector 40 gets 1 and 90. Sector 1
                    // has no previous and sector 90 no next, so those stay kSVCDNoSector.
                    if (c > 0) offsets[0] = iPics[c - 1];
                    if (c + 1 < iPics.size()) {
                        offsets[1] = iPics[c + 1];
                        iCursor_ = c + 1;
                    }
                    // Stills skip the five-second list below, so their scan targets are simply the
                    // neighbouring pictures.
                    if (id == 0xE1) {
                        offsets[2] = offsets[0];
                        offsets[3] = offsets[1];
                    }
                }
                const std::vector<uint32_t>& five = *fiveSeconds_;
                const uint32_t k = fiveCursor_;
                if (k < five.size() && sectorIndex_ == five[k] && id == 0xE0) {
                    // Unlike the I-picture neighbours, the ends point at themselves: with 1, 376
                    // and 751, sector 1 gets 1 and 376, and sector 751 gets 376 and 751.
                    offsets[2] = k > 0 ? five[k - 1] : five[0];
                    if (k + 1 < five.size()) {
                        offsets[3] = five[k + 1];
                        fiveCursor_ = k + 1;
                    } else {
                        offsets[3] = five.back();
                    }
                }
            }
            svcdPacks_[pack]->WriteDataSector(buffer, entry, offsets);
        }
        ++sectorsDone_;
        // Steps together with cursor_ from 0, so it equals the plan index, which is how the sector
        // lists number their entries.
        ++sectorIndex_;
        *written += sectorSize_;
        buffer += sectorSize_;
        capacity -= sectorSize_;
        ++cursor_;
    }
}

// Starts at the writer's current position, so sectors already drawn through FillSectors are not in
// the file. *sectorsDone is added to and not reset, which lets one counter run over several
// tracks.
void SVCDTrackSectorWriter::WriteTrackFile(const Tickler& progress, uint32_t fileNumber,
                                           uint32_t totalSectors, uint32_t* sectorsDone) {
    const std::string path =
        track_.GetIsSPItem() ? plan_->GetItemFilePath(fileNumber) : plan_->GetTrackFilePath(fileNumber);
    std::unique_ptr<universal_file_rt_stream> file;
    try {
        file = std::make_unique<universal_file_rt_stream>(path.c_str(), kTrackWOpenForWriting);
    } catch (const KV_X& e) { // the stream's code, told with the file it concerns
        ThrowFileErrorForPath(e.GetError(), path);
    }
    // The stream can also record a failed opening without throwing, so its state is checked before
    // the first write.
    if (file->GetError() != kStreamOK) ThrowFileErrorForPath(file->GetError(), path);
    std::vector<uint8_t> round(size_t(kTrackWRoundSectors) * sectorSize_);
    for (;;) {
        uint32_t bytes = 0;
        FillSectors(round.data(), static_cast<uint32_t>(round.size()), &bytes);
        uint32_t put = 0;
        const int32_t rc = bytes > 0 ? file->Write(round.data(), bytes, &put) : kStreamOK;
        // A short write with a good code counts as a failure too. In the last, empty round both
        // byte counts are 0 and the test passes.
        if (rc != kStreamOK || put != bytes)
            ThrowFileErrorForPath(rc != kStreamOK ? rc : kStreamFailed, path);
        *sectorsDone += bytes / sectorSize_;
        if (totalSectors != 0) progress.Tickle(double(*sectorsDone) / double(totalSectors));
        // A track of 100 sectors takes rounds of 64, 36 and 0; the empty one ends the loop.
        if (bytes == 0) break;
    }
}
