// The navigation pass: header walk and the recording of container units.
#include "dvd/streams/mpeg/NavigationProcessing.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "dvd/streams/mpeg/NavContainersEditor.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

// Walks an MPEG video stream from start code to start code and turns its headers into units of the
// three containers. Run peeks a code, lets the parser read that header and hands the record on, so
// the processing object sees headers strictly in file order. Pictures wait in pending_ until the
// next sequence header, GOP header or sequence end code, because display order is known only once
// the GOP is complete. Flush then moves position_, the running field count that every unit added
// is keyed by. state_ holds the required header order, and its violations are thrown and become
// Run's return code.
CNavigationProcessing::~CNavigationProcessing() = default;

CAVTreeNavigationProcessing::CAVTreeNavigationProcessing(EncoderVideoParamsEditor& params,
                                                         bool includeEndCode)
    : seqs_(params.GetOrCreateSeqHeaders(true)), gops_(params.GetOrCreateGOPHeaders(true)),
      pics_(params.GetOrCreatePicHeaders(true)), includeEndCode_(includeEndCode) {}

CAVTreeNavigationProcessing::~CAVTreeNavigationProcessing() = default;

// Pictures stored as temporal references 2, 0, 1 with two fields each, when position_ is 10, get
// the keys 10 (reference 0), 12 (reference 1) and 14 (reference 2), and position_ ends at 16. With
// nothing pending the call changes nothing.
void CAVTreeNavigationProcessing::Flush() {
    if (pending_.empty()) return;
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const NavPictureRecord& a, const NavPictureRecord& b) {
                         if (a.header.temporalReference != b.header.temporalReference)
                             return a.header.temporalReference < b.header.temporalReference;
                         return a.header.position < b.header.position;
                     });
    for (const NavPictureRecord& p : pending_) {
        MPVNav::PictureHeader element;
        element.headerBytes = p.headerBytes;
        element.temporalReference = p.header.temporalReference;
        element.fields = p.header.fields;
        element.flags = MPVNav::PictureHeader::MakeFlags(
            p.header.pictureCodingType, p.values.pictureStructure, p.values.topFieldFirst != 0,
            p.values.repeatFirstField != 0, p.values.progressiveFrame != 0);
        pics_.Add(element, {p.header.position, position_});
        position_ += p.header.fields;
    }
    pending_.clear();
}

void CAVTreeNavigationProcessing::OnSequenceHeader(const SequenceHeaderInfo& record) {
    // The flush must come before the Add: only then does position_ count the fields of the GOP
    // just ended, which is where this sequence starts.
    Flush();
    seqs_.Add(MPVNav::NullElement(), {record.position, position_});
    state_ = kAfterSequence;
    gopStart_ = record.position;
}

void CAVTreeNavigationProcessing::OnGOPHeader(const GOPHeaderInfo& record) {
    Flush();
    gops_.Add(record.closedGop != 0, {record.position, position_});
    // gopStart_ moves only when a picture came just before. After a sequence header it stays on
    // that header, so that the GOP's access unit begins there and trimming the GOP removes both
    // headers.
    if (state_ == kAfterPicture) gopStart_ = record.position;
    if (state_ == kNothingSeen)
        ThrowDVDErrMsg(kNavSequenceHeaderFirst, "Sequence header must be first header in stream");
    state_ = kAfterGOP;
}

void CAVTreeNavigationProcessing::OnPicture(const NavPictureRecord& record) {
    if (state_ == kNothingSeen || state_ == kAfterSequence)
        ThrowDVDErrMsg(kNavGOPBeforePicture, "GOP header must preceed first picture in stream");
    NavPictureRecord copy = record;
    copy.headerBytes = 0;
    if (state_ == kAfterGOP) {
        // The first picture of a GOP starts its access unit at the GOP's sequence or GOP header.
        copy.header.position = gopStart_;
        // With a sequence header at byte 1000, its GOP header behind it and the picture at 1150,
        // the picture is recorded at 1000 with 150 header bytes.
        copy.headerBytes = uint16_t(record.header.position - gopStart_);
    }
    pending_.push_back(copy);
    state_ = kAfterPicture;
}

void CAVTreeNavigationProcessing::OnSequenceEnd(uint64_t position) {
    if (state_ != kAfterPicture)
        ThrowDVDErrMsg(kNavPictureBeforeSeqEnd, "There must be a picture preceeding seq end code");
    Flush();
    state_ = kAfterSequenceEnd;
    // For an end code at byte 5000 the containers are closed at 5004 with includeEndCode_,
    // otherwise at 5000.
    OnEndOfStream(includeEndCode_ ? position + 4 : position);
}

void CAVTreeNavigationProcessing::OnEndOfStream(uint64_t position) {
    if (state_ == kNothingSeen) return;
    if (state_ == kAfterSequenceEnd) {
        Flush();
    } else {
        seqs_.BeginEdits();
        gops_.BeginEdits();
        // These pictures were never flushed, so position_ still counts only the GOPs before them
        // and agrees with the byte position gopStart_ set below.
        pending_.clear();
        DebugWrite(
            "Warning no seq end code found before end of stream.  Trimming back to last complete GOP.\n");
        position = gopStart_;
    }
    // This also stops a file whose only GOP has no sequence end code: its pictures were dropped
    // above and the field count is still 0.
    if (position_ == 0) ThrowDVDErrMsg(kNavNoPictures, "No valid pictures found");
    seqs_.CompleteWith({position, position_}, MPVNav::NullElement());
    gops_.CompleteWith({position, position_}, false);
    pics_.CompleteEdits({position, position_});
    state_ = kFinished;
}

int32_t CNavigationCreator::Run() {
    try {
        if (const int32_t rc = parser_.FindStartCode(kMPEGSequenceHeaderCode)) return rc;
        SequenceHeaderInfo sequence;
        if (const int32_t rc = parser_.ParseSequenceHeader(sequence)) return rc;
        processing_.OnSequenceHeader(sequence);
        for (;;) {
            // The peek returns a code and no error, so a file parser is asked for its error
            // separately before the code is trusted.
            const int32_t code = parser_.PeekStartCode();
            if (auto* file = dynamic_cast<CMPEGFileParser*>(&parser_)) {
                if (const int32_t rc = file->GetErrorCode()) return rc;
            }
            if (const int32_t rc = parser_.ReportProgress()) return rc;
            int32_t rc = 0;
            switch (code) {
            case kMPEGPictureCode: {
                NavPictureRecord picture;
                PictureDisplayOffsets offsets;
                bool first = false;
                bool second = false;
                rc = parser_.ParsePictureHeaderAndReset(picture.header, picture.values, offsets, first,
                                                        second);
                if (rc == 0) processing_.OnPicture(picture);
                break;
            }
            case kMPEGFirstSliceCode:
                rc = parser_.ParseFirstSlice();
                break;
            case kMPEGSequenceHeaderCode:
                rc = parser_.ParseSequenceHeader(sequence);
                if (rc == 0) processing_.OnSequenceHeader(sequence);
                break;
            case kMPEGGOPCode: {
                GOPHeaderInfo gop;
                rc = parser_.ParseGOPHeader(gop);
                if (rc == 0) processing_.OnGOPHeader(gop);
                break;
            }
            case kMPEGSequenceEndCode:
                // The pass ends at the first sequence end code; headers behind it are not read.
                processing_.OnSequenceEnd(parser_.GetPosition());
                return 0;
            case kMPEGNoMoreData:
                processing_.OnEndOfStream(parser_.GetPosition());
                return 0;
            default:
                // Steps over the start code itself, else the next peek would find the same one
                // again.
                parser_.Skip(4);
                break;
            }
            if (rc != 0) return rc;
        }
    } catch (const KV_X& e) {
        // A KV_X whose code is 0 would otherwise be returned as success.
        return e.GetError() != 0 ? e.GetError() : kNavUnknownFailure;
    } catch (...) {
        return kNavUnknownFailure;
    }
}
