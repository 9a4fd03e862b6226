// The stream muxers of a VOB's elementary-stream kinds: their decoder buffer sizes and header
// allowances, and the interlocks that keep a NAV pack in front of its VOBU's data, subpictures inside
// their cell and within their bit rate, DIVX data behind its video, and audio and subpictures aligned
// across angles. Placing runs backwards, so "placed after" means "earlier in the VOB".
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "dvd/build/MuxScheduler.h"
#include "dvd/build/StreamMuxer.h"

class CVNode;
class PackList;

// Decoder buffer sizes (bytes) of the stream kinds with a fixed buffer.
inline constexpr int32_t kAudioMuxBuffer = 4096;
inline constexpr int32_t kSPUMuxBuffer = 53248;
inline constexpr int32_t kNAVMuxBuffer = 2940;
inline constexpr int32_t kDIVXMuxBuffer = 2940;
// Video buffer of a VOB, and of a VOB set whose project asks for "AssetCompliance" 3.
inline constexpr int32_t kVideoMuxBuffer = 237568;
inline constexpr int32_t kLargeVideoMuxBuffer = 1425408;
// No ten consecutive subpicture packs lie closer together than this (ten packs at 3.36 Mbit/s, 27 MHz).
inline constexpr int64_t kSPUTenPackTicks = 1316571;

// Video without the DIVX and subpicture interlocks: it waits while the NAV muxer's current pack belongs
// to a later VOBU than the video's (that NAV pack must be placed first).
class StillVideoStreamMuxer : public StreamMuxer {
public:
    StillVideoStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs,
                          int32_t bufferSize);
    std::unique_ptr<StreamMuxer> Clone() const override;
    bool IsReady() override;

protected:
    MuxerPartner nav_;
};

// Video: the still-video rule, then it waits for a DIVX muxer that is not done and whose current unit
// is later than the video's; its first pack waits for every subpicture muxer to be done.
class VideoStreamMuxer : public StillVideoStreamMuxer {
public:
    VideoStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs, int32_t bufferSize);
    std::unique_ptr<StreamMuxer> Clone() const override;
    bool IsReady() override;

private:
    MuxerPartner divx_;
};

// The audio kinds: a 4096-byte buffer; once at its angle mark it waits for the NAV muxer.
class AudioStreamMuxer : public StreamMuxer {
public:
    AudioStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs, int32_t allowance);
    std::unique_ptr<StreamMuxer> Clone() const override;
    bool IsAngleCommon() const override { return true; }
    bool IsReady() override;

private:
    MuxerPartner nav_;
};

// Header allowances: AC-3 18, MPEG audio 14, LPCM 21, DTS 14 bytes.
class AC3StreamMuxer : public AudioStreamMuxer {
public:
    AC3StreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs);
    std::unique_ptr<StreamMuxer> Clone() const override;
};

class MPAStreamMuxer : public AudioStreamMuxer {
public:
    MPAStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs);
    std::unique_ptr<StreamMuxer> Clone() const override;
};

class PCMStreamMuxer : public AudioStreamMuxer {
public:
    PCMStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs);
    std::unique_ptr<StreamMuxer> Clone() const override;
};

class DTSStreamMuxer : public AudioStreamMuxer {
public:
    DTSStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs);
    std::unique_ptr<StreamMuxer> Clone() const override;
};

// Subpictures: ready when there is no NAV muxer, or while its current pack's cell is not before the NAV
// muxer's and it has not reached its angle mark; else it waits for the NAV muxer. Every pack goes at
// least kSPUTenPackTicks before the pack placed ten packs earlier.
class SPUStreamMuxer : public StreamMuxer {
public:
    SPUStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs);
    std::unique_ptr<StreamMuxer> Clone() const override;
    bool Emit(int64_t scr, bool recordSCR) override;
    bool IsAngleCommon() const override { return true; }
    bool IsReady() override;
    int64_t LatestSCR() override;

    // The SCRs placed, oldest first (at most the last ten once a deadline was computed after them).
    const std::deque<int64_t>& PlacedSCRs() const { return placed_; }

private:
    MuxerPartner nav_;
    std::deque<int64_t> placed_;
};

// NAV packs: the stream's first pack waits until every other muxer is done; any other waits while the
// video's or a subpicture's current pack belongs to its VOBU or a later one, and at its angle mark for
// the first angle-aligned muxer of another kind that has not reached its mark. Placing a pack whose
// successor (the next earlier pack) opens another interleaved unit sets the reached-mark flag.
class NAVStreamMuxer : public StreamMuxer {
public:
    NAVStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs, uint8_t angle);
    std::unique_ptr<StreamMuxer> Clone() const override;
    bool Emit(int64_t scr, bool recordSCR) override;
    bool IsAngleCommon() const override { return true; }
    bool IsReady() override;

    uint8_t Angle() const { return angle_; }

private:
    MuxerPartner video_;
    uint8_t angle_;
};

// DIVX: ready when there is no video muxer, it is done, or its current unit is earlier than the DIVX
// pack's; else it waits for the video.
class DIVXStreamMuxer : public StreamMuxer {
public:
    DIVXStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs);
    std::unique_ptr<StreamMuxer> Clone() const override;
    bool IsReady() override;

private:
    MuxerPartner video_;
};

// Makes the muxers of one VOB node through CVNode::MakeStreamMuxers. The VOB must outlive it.
class VOBMuxerSource : public StreamMuxerSource {
public:
    explicit VOBMuxerSource(CVNode& vob) : vob_(vob) {}
    void MakeStreamMuxers(MuxScheduler& scheduler) override;

private:
    CVNode& vob_;
};
