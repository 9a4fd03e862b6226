// The demultiplexing byte source of streams inside multiplexed files: opening the stream file's parts,
// restarting the demultiplexer at a source position and filling the ring of elementary-stream bytes.
#include "dvd/streams/MapSource.h"

#include <algorithm>
#include <new>
#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/SectorStreams.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/streams/mpeg/DemuxParsers.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kMapSourceNoParts = -19024;
constexpr int32_t kMapSourceOutOfMemory = -19021;
constexpr int32_t kMapSourceNoDemux = -20501;
// Smallest block handed to the demultiplexer, and the largest fill a caller may ask.
constexpr uint32_t kMapSourceMinBlock = 2048;
constexpr uint32_t kMapSourceMaxFill = 65536;

// The caller's text of a source that cannot be opened, then why: the file and what failed.
std::string MapSourceFailure(const char* errorText, const std::string& why) {
    const std::string own = errorText != nullptr ? errorText : "";
    if (why.empty()) return own;
    return own.empty() ? why : own + ": " + why;
}

} // namespace

MPEGMapSource::MPEGMapSource() = default;

MPEGMapSource::~MPEGMapSource() {
    // the demultiplexer holds the ring; the buffer reads the source, which reads the VCD streams
    demux_.reset();
    buffer_.Release();
    source_.Release();
    vcdStreams_.clear();
}

void MPEGMapSource::EnsureRing() {
    if (ring_ != nullptr) return;
    auto* ring = new (std::nothrow) ring_rt_stream(kMapSourceBuffer);
    if (ring == nullptr) ThrowDVDErr(kMapSourceOutOfMemory);
    ringHolder_ = CountedPtr<rt_stream>(ring);
    if (ring->GetCapacity() != kMapSourceBuffer) {
        ringHolder_.Release();
        ThrowDVDErr(kMapSourceOutOfMemory);
    }
    ring_ = ring;
}

void MPEGMapSource::Open(Stream::StreamFileEditor& streamFile, const FileSpec& folder, int32_t resolveFlags,
                         const char* errorText) {
    CloseSource();
    vcdStreams_.clear();
    auto parts = streamFile.GetSystemStreamParts();
    if (parts.GetCount() == 0) ThrowDVDErr(kMapSourceNoParts);
    CountedPtr<multi_rt_stream> source(new multi_rt_stream(false));
    // the part's file resolved against the session folder (unset when it cannot be found)
    auto resolve = [&](Stream::SystemStreamPartEditor part) {
        FileRef reference;
        part.GetFile(reference);
        FileSpec resolved;
        if (!reference.IsEmpty()) reference.ResolveFrom(resolved, folder, resolveFlags, nullptr);
        return resolved;
    };
    CDXALayout layout;
    const FileSpec first = resolve(parts.GetAt(0));
    if (parts.GetCount() == 1 && first.IsSet() && MPEGMapBuilder::DetectCDXA(first, layout)) {
        Stream::SystemStreamPartEditor part = parts.GetAt(0);
        FileSpec spec(first);
        try {
            vcdStreams_.push_back(std::make_unique<universal_file_rt_stream>(&spec, kFileStreamRead));
        } catch (const KV_X& error) {
            throw KV_X(kDomainDVD, error.GetError(), MapSourceFailure(errorText, error.what()));
        }
        vcdStreams_.push_back(std::make_unique<offset_rt_stream>(vcdStreams_.back().get(), layout.dataStart));
        vcdStreams_.push_back(std::make_unique<sector_pad_check_rt_stream>(
            vcdStreams_.back().get(), int32_t(layout.sectorHeaderSize), int32_t(layout.sectorDataSize),
            int32_t(layout.sectorTrailerSize), layout.syncPattern, layout.syncLength));
        const int32_t rc =
            source->AddStream(vcdStreams_.back().get(), int64_t(part.GetFrom()), int64_t(part.GetTo()));
        if (rc != 0) ThrowDVDErrMsg(rc, errorText);
    } else {
        for (uint32_t i = 0; i < parts.GetCount(); ++i) {
            Stream::SystemStreamPartEditor part = parts.GetAt(i);
            const FileSpec file = i == 0 ? first : resolve(part);
            // a part that does not resolve is opened under its stored path and fails there
            const std::string path = file.IsSet() ? file.GetPath() : std::string();
            int64_t end = int64_t(part.GetTo());
            const int32_t rc = source->AddFile(path.c_str(), int64_t(part.GetFrom()), &end);
            if (rc != 0) throw KV_X(kDomainDVD, rc, MapSourceFailure(errorText, source->GetOpenFailure()));
        }
    }
    if (source->GetError() != 0) ThrowDVDErrMsg(source->GetError(), errorText);
    auto* buffer = new (std::nothrow) buffered_rt_stream(source.Get(), kMapSourceBuffer, 0);
    if (buffer == nullptr) ThrowDVDErr(kMapSourceOutOfMemory);
    buffer_ = CountedPtr<buffered_rt_stream>(buffer);
    source_ = source;
    EnsureRing();
}

void MPEGMapSource::CloseSource() {
    buffer_.Release();
    source_.Release();
}

void MPEGMapSource::Rewind(uint64_t position) {
    if (buffer_) {
        const int32_t rc = buffer_->SetReadPos(int64_t(position));
        if (rc != 0) ThrowDVDErr(rc);
    }
    if (ring_ != nullptr) (void)ring_->SkipRead(ring_->GetDataAvailable());
}

void MPEGMapSource::DropDemux() {
    demux_.reset();
}

void MPEGMapSource::EnsureDemux(uint8_t streamId, uint8_t substreamId) {
    if (demux_) return;
    EnsureRing();
    demux_.reset(new (std::nothrow) DemuxMPEGStreamParser());
    if (!demux_) ThrowDVDErr(kMapSourceNoDemux);
    demux_->Route(streamId, substreamId, ringHolder_);
}

void MPEGMapSource::RestartDemux(uint64_t position, uint8_t streamId, uint8_t substreamId) {
    Rewind(position);
    demux_.reset();
    EnsureDemux(streamId, substreamId);
}

void MPEGMapSource::FillRing(uint32_t wanted) {
    if (!buffer_ || !demux_ || ring_ == nullptr) return;
    wanted = std::min(wanted, kMapSourceMaxFill);
    while (Available() < wanted) {
        // the block is bounded so that its payload always fits into the ring beside what waits there
        uint32_t n = std::max(wanted - Available(), kMapSourceMinBlock);
        void* block = nullptr;
        const int32_t rc = buffer_->GetReadSpan(&n, &block);
        if (n == 0 || block == nullptr) {
            if (rc != 0 && rc != -1 && rc != kStreamNoMoreData) ThrowDVDErr(rc);
            return; // the end of the source
        }
        const auto* first = static_cast<const uint8_t*>(block);
        demux_->bytesOffered += n;
        const uint8_t* const last = first + n;
        while (first < last) {
            const uint8_t* taken = demux_->Consume(first, last);
            if (taken <= first) break; // the parser takes no more of this block
            first = taken;
        }
        const int32_t skipped = buffer_->SkipRead(n);
        if (skipped != 0) ThrowDVDErr(skipped);
    }
}

uint32_t MPEGMapSource::Available() const noexcept {
    return ring_ != nullptr ? uint32_t(std::max(ring_->GetDataAvailable(), 0)) : 0;
}

void MPEGMapSource::Skip(uint32_t n) {
    if (ring_ != nullptr) (void)ring_->SkipRead(std::min(n, Available()));
}

uint32_t MPEGMapSource::Read(void* buffer, uint32_t n, int32_t* error) {
    *error = 0;
    if (ring_ == nullptr) return 0;
    uint32_t got = 0;
    const int32_t rc = ring_->Read(buffer, std::min(n, Available()), &got);
    if (got == 0) *error = rc != 0 ? rc : ring_->GetError();
    return got;
}
