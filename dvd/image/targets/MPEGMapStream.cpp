// The MPEG map stream filter: bytes passing through are parsed into the map written at its end.
#include "dvd/image/targets/MPEGMapStream.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "dvd/image/targets/TargetMessages.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

// Passes sequential reads and writes to an inner stream and feeds the bytes that really moved to a
// map builder. Read, Write and SkipWrite all go through Offer, which turns builder exceptions into
// stream codes. GetWriteSpan remembers the granted memory so that the following SkipWrite can
// offer it. The map is written only in the destructor, so file names and lengths must be final by
// then.
MPEG_map_rt_stream::MPEG_map_rt_stream(CountedPtr<rt_stream> source, const MPEGMapStreamSetup& setup)
    : filter_rt_stream(source.Get()), source_(std::move(source)) {
    Setup(setup);
}

MPEG_map_rt_stream::MPEG_map_rt_stream(rt_stream* inner, const MPEGMapStreamSetup& setup)
    : filter_rt_stream(inner) {
    // source_ stays empty here, so the caller must keep the inner stream alive as long as the
    // filter is used.
    Setup(setup);
}

void MPEG_map_rt_stream::Setup(const MPEGMapStreamSetup& setup) {
    // Both checks throw out of the constructor, so the destructor, which uses builder_ without a
    // null test, never runs on a half-made filter.
    if (setup.optionA != 0 || setup.optionB != 0)
        ThrowTesmarMessage(
            targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kStreamUnimplemented));
    if (!setup.session.IsValid()) ThrowKVErr(kErrOutOfMemory);
    builder_ = std::make_unique<MPEGMapBuilder>(setup.session);
    fileNames_ = setup.fileNames;
    lengths_ = setup.lengths;
    dateStamp_ = setup.dateStamp;
    unitSize_ = setup.unitSize;
}

MPEG_map_rt_stream::~MPEG_map_rt_stream() {
    try {
        // The builder must finish its input before the parts are written. The try block is needed
        // because an exception leaving a destructor terminates the program.
        builder_->EndOnce();
        builder_->WriteSystemStreamParts(fileNames_, lengths_, dateStamp_ != 0 ? &dateStamp_ : nullptr);
    } catch (...) {
        // The copy has been made; a map that cannot be written is only missing.
    }
    builder_.reset();
    source_.Release();
}

void MPEG_map_rt_stream::SetPieces(const std::vector<uint64_t>& lengths) {
    lengths_ = lengths;
}

int32_t MPEG_map_rt_stream::Offer(const void* data, uint64_t n) {
    if (n == 0) return kStreamOK;
    try {
        builder_->Feed(static_cast<const uint8_t*>(data), static_cast<size_t>(n));
    } catch (const KV_X& error) {
        // A KV_X carrying code 0 would read as success, so it becomes kStreamFailed.
        return error.GetError() != 0 ? error.GetError() : kStreamFailed;
    } catch (...) {
        return kStreamFailed;
    }
    return kStreamOK;
}

int32_t MPEG_map_rt_stream::ReadAt(int64_t, void*, uint32_t, uint32_t* got) {
    *got = 0;
    return kStreamUnimplemented;
}

int32_t MPEG_map_rt_stream::SkipRead(int64_t) {
    return kStreamUnimplemented;
}

int32_t MPEG_map_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    const int32_t rc = filter_rt_stream::Read(buf, n, got);
    if (rc != kStreamOK) return rc;
    // Only the bytes obtained are offered: a 2048-byte request that yields 500 feeds 500. A
    // builder failure is returned although the read itself has already taken place.
    return Offer(buf, *got);
}

int32_t MPEG_map_rt_stream::CopyTo(rt_stream*, uint32_t, uint32_t* copied) {
    *copied = 0;
    return kStreamUnimplemented;
}

int32_t MPEG_map_rt_stream::WriteAt(int64_t, const void*, uint32_t, uint32_t* written) {
    *written = 0;
    return kStreamUnimplemented;
}

int32_t MPEG_map_rt_stream::SkipWrite(int64_t n) {
    // Only the granted span holds bytes the writer put there: a longer skip maps no memory past it.
    if (peekBase_ != nullptr && n > 0) {
        // With 4096 bytes granted, a skip of 2048 offers 2048, and a skip of 6000 offers 4096.
        const uint64_t mapped = std::min<uint64_t>(static_cast<uint64_t>(n), peekBytes_);
        if (const int32_t rc = Offer(peekBase_, mapped)) return rc;
    }
    // A span counts for one skip only; a second skip without a new GetWriteSpan offers nothing, so
    // no bytes are mapped twice.
    peekBase_ = nullptr;
    peekBytes_ = 0;
    return filter_rt_stream::SkipWrite(n);
}

int32_t MPEG_map_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    const int32_t rc = filter_rt_stream::Write(buf, n, written);
    if (rc != kStreamOK) return rc;
    return Offer(buf, *written);
}

int32_t MPEG_map_rt_stream::CopyFrom(rt_stream*, uint32_t, uint32_t* copied) {
    *copied = 0;
    return kStreamUnimplemented;
}

int32_t MPEG_map_rt_stream::GetWriteSpan(uint32_t* n, void** p) {
    rt_stream* inner = GetInner();
    if (inner == nullptr) return kStreamFailed;
    const int32_t rc = inner->GetWriteSpan(n, p);
    // A refused request also clears any earlier span, so a later skip cannot offer stale memory.
    peekBase_ = rc == kStreamOK ? *p : nullptr;
    peekBytes_ = rc == kStreamOK ? *n : 0;
    return rc;
}
