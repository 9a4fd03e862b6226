// The navigation pass over an MPEG video elementary-stream file: a driver that walks the file parser
// through every header and a processing object that records sequence, GOP and picture units with their
// display positions in the header containers of the stream's navigation containers editor.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/streams/mpeg/MPEGFileParser.h"
#include "dvd/streams/mpeg/SortedContainers.h"

class EncoderVideoParamsEditor;

// Codes of the navigation pass (domain 'DVer').
inline constexpr int32_t kNavSequenceHeaderFirst = -26301;
inline constexpr int32_t kNavGOPBeforePicture = -26302;
inline constexpr int32_t kNavPictureBeforeSeqEnd = -26303;
inline constexpr int32_t kNavNoPictures = -26305;
inline constexpr int32_t kNavUnknownFailure = -19016;

// A picture as the pass hands it on: the header record and its coding values.
struct NavPictureRecord {
    PictureHeaderInfo header;
    PictureCodingValues values;
    // Bytes in front of the picture that belong to its access unit (set by the processing for the
    // first picture of a GOP, whose offset becomes the GOP's start).
    uint16_t headerBytes = 0;
};

// Receives the headers of one pass in file order.
class CNavigationProcessing {
public:
    virtual ~CNavigationProcessing();
    virtual void OnSequenceHeader(const SequenceHeaderInfo& record) = 0;
    virtual void OnGOPHeader(const GOPHeaderInfo& record) = 0;
    virtual void OnPicture(const NavPictureRecord& record) = 0;
    // Byte position of the sequence end code.
    virtual void OnSequenceEnd(uint64_t position) = 0;
    // Byte position of the end of the data.
    virtual void OnEndOfStream(uint64_t position) = 0;
};

// Turns the headers into container units: pictures are recorded per GOP in display order (temporal
// reference, then file order) with keys that are the running display position in fields; sequence and
// GOP units take the position of the first picture that follows them in display order. A file that
// ends without a sequence end code loses its last, possibly incomplete, GOP. Errors are KV_X ('DVer',
// -26301, -26302, -26303, -26305); the containers keep what was added before.
class CAVTreeNavigationProcessing : public CNavigationProcessing {
public:
    enum State : uint8_t {
        kNothingSeen = 0,
        kAfterSequence = 1,
        kAfterGOP = 2,
        kAfterPicture = 3,
        kAfterSequenceEnd = 4,
        kFinished = 5,
    };

    // Takes the editor's three containers (made when absent) with write permission. With
    // includeEndCode the end position at a sequence end code includes the code's 4 bytes.
    CAVTreeNavigationProcessing(EncoderVideoParamsEditor& params, bool includeEndCode);
    ~CAVTreeNavigationProcessing() override;

    void OnSequenceHeader(const SequenceHeaderInfo& record) override;
    void OnGOPHeader(const GOPHeaderInfo& record) override;
    void OnPicture(const NavPictureRecord& record) override;
    void OnSequenceEnd(uint64_t position) override;
    void OnEndOfStream(uint64_t position) override;

    uint32_t GetPosition() const noexcept { return position_; }
    State GetState() const noexcept { return state_; }

private:
    void Flush();

    uint32_t position_ = 0;
    std::vector<NavPictureRecord> pending_;
    MPVNav::SeqHeaderContainer& seqs_;
    MPVNav::GOPHeaderContainer& gops_;
    MPVNav::PicHeaderContainer& pics_;
    uint64_t gopStart_ = 0;
    State state_ = kNothingSeen;
    bool includeEndCode_;
};

// Drives the file parser through the file and reports every header to the processing object.
class CNavigationCreator {
public:
    CNavigationCreator(CMPEGMiniParser& parser, CNavigationProcessing& processing) noexcept
        : parser_(parser), processing_(processing) {}
    // 0 on success, else the error's code (-19016 for an exception without one).
    int32_t Run();

private:
    CMPEGMiniParser& parser_;
    CNavigationProcessing& processing_;
};
