// Content streams of the files of a VCD or SVCD image: generated MPEG tracks and control files.
#include "dvd/platform/compilation/VcdContentStreams.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>

#include "dvd/files/PathText.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/plan/SVCDTrackSectorWriter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

constexpr int32_t kInternalSoftwareError = -19024;
constexpr uint32_t kContentSectorBytes = 2048;

} // namespace

CountedPtr<rt_stream> MakeSVCDContentStream(CSVCDFormatter* formatter, Image::DirEntry& entry, bool flag) {
    if (flag) throw KV_X(kDomainDVD, kInternalSoftwareError, "Internal Software Error");
    if (formatter == nullptr) ThrowKVErr(kErrOutOfMemory);
    std::string folder;
    entry.GetParentEntry().GetName(&folder);
    std::string name;
    entry.GetName(&name);
    if (folder == "MPEG2" || folder == "MPEGAV" || folder == "SEGMENT") {
        CountedPtr<SVCDTrackSectorWriter> writer = formatter->OpenTrackFile(name);
        if (writer.Get() == nullptr) ThrowKVErr(kErrOutOfMemory);
        return CountedPtr<rt_stream>(new SVCD_writer_rt_stream(std::move(writer)));
    }
    if (folder == "EXT" || folder == "SVCD" || folder == "VCD")
        return CountedPtr<rt_stream>(new SVCD_nav_writer_rt_stream(formatter->GetVolumePlan(), name));
    return CountedPtr<rt_stream>();
}

// ---- Track stream.

SVCD_writer_rt_stream::SVCD_writer_rt_stream(CountedPtr<SVCDTrackSectorWriter> writer)
    : writer_(std::move(writer)) {
    if (writer_.Get() == nullptr) ThrowKVErr(kErrOutOfMemory);
    const uint32_t size = writer_->GetSectorSize();
    if (size > static_cast<uint32_t>(INT32_MAX)) ThrowKVErr(kErrOutOfMemory);
    chunkSize_ = static_cast<int32_t>(size);
    chunk_ = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (chunk_ == nullptr) ThrowKVErr(kErrOutOfMemory);
    Fetch();
}

SVCD_writer_rt_stream::~SVCD_writer_rt_stream() {
    delete[] chunk_;
}

void SVCD_writer_rt_stream::Fetch() {
    offset_ = 0;
    uint32_t got = 0;
    writer_->FillSectors(chunk_, static_cast<uint32_t>(chunkSize_), &got);
    // A writer never reports more than it was offered; clamp so a faulty one cannot make us read
    // past the buffer.
    count_ = std::min(got, static_cast<uint32_t>(chunkSize_));
    if (count_ == 0) atEnd_ = true;
}

int32_t SVCD_writer_rt_stream::GetError() {
    return kStreamOK;
}

int32_t SVCD_writer_rt_stream::SetReadPos(int64_t) {
    return kStreamUnimplemented;
}

int64_t SVCD_writer_rt_stream::GetReadPos() {
    return int64_t(writer_->GetSectorSize()) + offset_;
}

int32_t SVCD_writer_rt_stream::SkipRead(int64_t) {
    return kStreamUnimplemented;
}

int32_t SVCD_writer_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    auto* out = static_cast<uint8_t*>(buf);
    while (n > 0 && !atEnd_) {
        const uint32_t k = std::min(count_ - offset_, n);
        std::memcpy(out, chunk_ + offset_, k);
        offset_ += k;
        *got += k;
        out += k;
        n -= k;
        if (offset_ >= count_) Fetch();
    }
    return kStreamOK;
}

int32_t SVCD_writer_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    *copied = 0;
    while (n > 0 && !atEnd_) {
        const uint32_t k = std::min(count_ - offset_, n);
        uint32_t w = 0;
        const int32_t rc = dst->Write(chunk_ + offset_, k, &w);
        w = std::min(w, k); // a destination cannot have taken more than it was given
        offset_ += w;
        *copied += w;
        n -= w;
        if (rc != kStreamOK) return rc;
        if (offset_ >= count_) Fetch();
        // A destination that takes nothing (a full ring) would make this loop spin forever.
        if (w == 0) break;
    }
    return kStreamOK;
}

int32_t SVCD_writer_rt_stream::GetKind() {
    return kStreamKindOther;
}

// ---- Control-file stream.

SVCD_nav_writer_rt_stream::SVCD_nav_writer_rt_stream(SVCDVolumePlan* plan, const std::string& fileName)
    : filter_rt_stream(nullptr) {
    SVCDBaseWriter* writer = plan != nullptr ? plan->WriterForFile(fileName) : nullptr;
    if (writer == nullptr) return;

    std::ostringstream bytes;
    writer->WriteTo(bytes);
    const std::string data = bytes.str();
    const uint64_t length = data.size();
    const uint64_t capacity = (length + kContentSectorBytes - 1) / kContentSectorBytes * kContentSectorBytes;
    if (capacity > static_cast<uint64_t>(INT32_MAX)) ThrowKVErr(kErrOutOfMemory);

    auto* ring = new (std::nothrow) ring_rt_stream(static_cast<int32_t>(capacity));
    if (ring == nullptr) ThrowKVErr(kErrOutOfMemory);
    ring_ = CountedPtr<rt_stream>(ring);
    if (ring->GetError() == kStreamOutOfMemory) ThrowKVErr(kErrOutOfMemory);

    uint32_t written = 0;
    (void)ring->Write(data.data(), static_cast<uint32_t>(length), &written);
    const uint32_t tail = static_cast<uint32_t>(length % kContentSectorBytes);
    if (tail != 0) (void)ring->WriteZeros(kContentSectorBytes - tail, &written);
    SetInner(ring);
}

SVCD_nav_writer_rt_stream::~SVCD_nav_writer_rt_stream() = default;
