// The base of every MPEG video stream object: the encoder-parameter editor, the data file's
// extension, the average bit rate and the duration of one field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/VideoAccessUnit.h"

// The shared data of an MPEG video stream; it adds nothing to the base's.
class MPEGVideoStreamData : public DVDBaseStreamData {};

// Makes MPEGVideoStreamData; subclasses pass their own maker for their own data class.
class MPEGVideoStreamDataMaker : public StreamDataMaker {
public:
    DVDBaseStreamData* Make() const override;
};

// What all MPEG video streams share. Owns an editor of the stream file's "MPEGVideoParams"
// (bound on each GetEncoderParams). One thread at a time, like every stream object.
class MPEGVideoStream : public DVDBaseStream {
public:
    // Joins or makes the stream data of `uniqueID` with `maker` (MPEGVideoStreamData by default).
    // Throws KV_X ('KVer', 1) when the encoder-parameter editor cannot be made.
    MPEGVideoStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                    const StreamDataMaker& maker = DefaultMaker());
    ~MPEGVideoStream() override;

    DVDBaseStream* Clone() const override;
    // False for a proxy or a stream without a source file.
    bool IsDataAvailable() override;
    // Bits per second over the whole stream: GetSize(false) x 8 / GetDuration, rounded; 0 without
    // a source file or with a duration that is not above 0. A size beyond the signed 64-bit range
    // throws KV_X ('DVer', -19022).
    int64_t GetAverageBitRate() override;
    // The owned editor, bound to the stream file's "MPEGVideoParams". KV_X ('KVer', 1) when the
    // object has no editor (a copy that could not make one).
    EditorBase& GetEncoderParams() override;
    // "mpg".
    std::string GetDataFileExtension() override;

    // Seconds of one field: 1 / (2 x StreamInfo "FrameRate"); 0 for a rate that is not above 0.
    virtual double GetFieldDuration();

    static const StreamDataMaker& DefaultMaker();

protected:
    // For Clone: same session and data; the editor is made anew (left empty when that fails).
    MPEGVideoStream(const MPEGVideoStream& other);

private:
    std::unique_ptr<Stream::MPVEPARAMEditor> encoderParams_;
};

// Bytes of `seconds` of the stream at its StreamInfo "BitRate" (bits per second), truncated: the
// size estimate of a stream without a source file. 0 for a time that is not above 0 (or NaN);
// the largest value for an estimate beyond the 64-bit range.
uint64_t BytesAtBitRate(DVDBaseStream& stream, double seconds);

// The moving-picture streams' base: MPEG video over an MPEG map or over header containers.
class MPEGMotionVideoStream : public MPEGVideoStream {
public:
    MPEGMotionVideoStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                          const StreamDataMaker& maker = DefaultMaker());
    ~MPEGMotionVideoStream() override;

    DVDBaseStream* Clone() const override;
    // The encoder parameters of a motion stream come from its own data: copying does nothing.
    void CopyEncoderParams(const EditorBase& params) override;

protected:
    MPEGMotionVideoStream(const MPEGMotionVideoStream& other) = default;
};
