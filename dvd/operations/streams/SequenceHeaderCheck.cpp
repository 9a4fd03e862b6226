// Check of an MPEG video elementary stream for a sequence header before every group of pictures.
#include "dvd/operations/streams/SequenceHeaderCheck.h"

#include "dvd/streams/mpeg/MPEGFileParser.h"
#include "dvd/tree/diagnostics/KV_X.h"

bool HasSequenceHeaderBeforeGOPs(rt_stream& stream) {
    CMPEGFileParser parser(&stream);
    if (parser.GetErrorCode() != 0) throw KV_X(kDomainDVD, parser.GetErrorCode());
    parser.SetVerbosity(0);
    if (parser.FindStartCode(kMPEGGOPCode) != 0) return true;
    // Past the first byte of the GOP start code, so that the walk does not find it again.
    parser.Skip(1);
    const uint64_t end = parser.GetPosition() + kSequenceHeaderWindow;
    for (;;) {
        const uint64_t position = parser.GetPosition();
        if (position >= end) return true;
        const int32_t code = parser.PeekStartCodeWithin(end - position);
        if (code == kMPEGGOPCode) return false;
        // A sequence header, the end of the window or of the data.
        if (code == kMPEGSequenceHeaderCode || code < 0) return true;
        parser.Skip(1);
    }
}
