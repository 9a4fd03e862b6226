// The stream object of video the engine encodes itself: navigated like an MPEG video file once the
// encoder's output exists, with its duration taken from the session's sources before that.
#pragma once

#include <cstdint>

#include "dvd/streams/MPEGVideoStreamAVTree.h"

class MPVEncoderStream : public MPEGVideoStreamAVTree {
public:
    MPVEncoderStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                     const StreamDataMaker& maker = DefaultMaker());
    ~MPVEncoderStream() override;

    DVDBaseStream* Clone() const override;
    // With the encoded file: the end position of its video; without: the duration of the session's
    // sources (0 when the session has none).
    double GetDuration() override;
    // Always raises: after the navigation checks it asks for an auxiliary file, which no stream has
    // (-19010).
    void WriteRange(rt_stream& out, double startSeconds, double& endSeconds) override;
    // Whether the session folder can take the encoder's output: a probe file of the estimated size is
    // made there and removed. False on any failure, and when a file of the probe's name exists already
    // (it is never touched).
    bool CreateTempFile() override;
    // The stream file's thumbnail file; -19019 when it has none.
    FileSpec GetThumbFile() override;
    bool AreThumbsEncoded() override;
    // Copies this stream's first static encoder item into the first static item of the given stream
    // file's encoder parameters (made when missing). Nothing without a first item here.
    void CopyEncoderParams(const EditorBase& streamFile) override;

    // 10 MiB plus 10 KiB per second of GetDuration, truncated.
    virtual uint64_t GetEstimatedFileSize();

protected:
    MPVEncoderStream(const MPVEncoderStream& other) = default;
};
