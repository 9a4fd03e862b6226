// The real-time target's ring and data mover, and the image file target.
#include "dvd/image/targets/RealTimeTarget.h"

#include "dvd/files/FileSpec.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/Status.h"
#include "dvd/platform/io/ThreadedStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

namespace {

// Bytes the mover of a file or folder target asks the ring for at a time.
constexpr int32_t kTargetChunkBytes = 262144;

} // namespace

// GetError is asked after each stream is made, before the next step builds on it. The writer holds
// a pointer to the ring and so comes second.
RealTimeTarget::RealTimeTarget(const Image::ImageSink& sink, TesmarStatus* status, int32_t ringBytes,
                               int32_t chunkBytes)
    : ImageTarget(sink, status), chunkBytes_(chunkBytes), ringBytes_(ringBytes) {
    ring_ = std::make_unique<thread_ring_rt_stream>(ringBytes, chunkBytes, chunkBytes);
    if (const int32_t error = ring_->GetError()) ThrowOSErr(error);
    writer_ = std::make_unique<thread_buffered_rt_stream>(0, ringBytes, ring_.get());
    if (const int32_t error = writer_->GetError()) ThrowOSErr(error);
}

// By now a subclass's own members are gone, so a subclass that owns the destination must end the
// mover itself first, as FileTarget does in CloseFile.
RealTimeTarget::~RealTimeTarget() {
    mover_.reset();
    writer_.reset();
    ring_.reset();
}

void RealTimeTarget::RequireMover() const {
    if (mover_ == nullptr) ThrowKVErr(kErrOutOfMemory);
}

void RealTimeTarget::DeleteDataMover() {
    mover_.reset();
    // A mover made later starts suspended and has to be resumed again.
    started_ = false;
}

void RealTimeTarget::CreateDataMover(rt_stream* destination) {
    if (destination == nullptr) ThrowKVErr(kErrOutOfMemory);
    // The old mover goes before the new one exists, so that two threads do not read the ring at
    // once.
    mover_.reset();
    started_ = false;
    mover_ = std::make_unique<data_mover_thread>(ring_.get(), destination, chunkBytes_);
}

// Reaches the present mover only; chunkBytes_ keeps the constructor's value, which CreateDataMover
// gives to the next one.
void RealTimeTarget::SetChunkSize(int32_t bytes) {
    if (mover_ != nullptr) mover_->SetChunkSize(bytes);
}

void RealTimeTarget::BeginImage(int64_t, int64_t, int32_t) {
    RequireMover();
}

// Dereferences mover_, so callers run RequireMover first. started_ keeps a second Preroll, or the
// EndImage after it, from resuming the thread twice.
void RealTimeTarget::StartMover() {
    if (!started_) {
        mover_->Resume();
        started_ = true;
    }
}

void RealTimeTarget::Preroll(int32_t, uint32_t) {
    RequireMover();
    StartMover();
}

rt_stream* RealTimeTarget::GetStream() {
    return writer_.get();
}

int32_t RealTimeTarget::GetDestinationError() {
    return ring_->GetError();
}

// With the writer at 1,048,576 and a file of 500,000 bytes, the flush empties the ring, the
// subclass copies and moves its destination to 1,548,576, and the skip brings the writer to the
// same place. A failed copy skips nothing, so the writer still stands where the file should begin.
bool RealTimeTarget::PlaceFile(int64_t position, universal_file_rt_stream& source, int64_t bytes) {
    // Without a running mover the drain would wait for ever.
    if (bytes <= 0 || mover_ == nullptr || !started_ || !CanPlaceFile(position, bytes) ||
        writer_->GetWritePos() != position)
        return false;
    if (writer_->Flush() != kStreamOK) return false;
    if (!PlaceFileBytes(position, source, bytes)) return false;
    return writer_->SkipWrite(bytes) == kStreamOK;
}

bool RealTimeTarget::CanPlaceFile(int64_t, int64_t) const {
    return false;
}

bool RealTimeTarget::PlaceFileBytes(int64_t, universal_file_rt_stream&, int64_t) {
    return false;
}

void RealTimeTarget::EndImage() {
    RequireMover();
    SetMessage(targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages,
                                    targetmessages::kFlushingInternalBuffers));
    // Bytes written without a preroll wait in the ring: the drain needs a running mover to end.
    StartMover();
    // Requested before the drain: the mover ends once the ring is empty, which is what Drain waits
    // for.
    mover_->RequestStop();
    if (const int32_t error = ring_->Drain(GetStatusObject())) throw KV_X(kDomainTesmar, error);
}

void RealTimeTarget::Abort() {
    RequireMover();
    StartMover(); // resetting the writer flushes it into the ring, which only a running mover empties
    writer_->ResetPositions();
    mover_->RequestStop();
    (void)ring_->Drain(nullptr);
    started_ = false;
}

FileTarget::FileTarget(const Image::ImageSink& sink, FileSpec& path, int32_t openOption, TesmarStatus* status,
                       int32_t ringBytes)
    : RealTimeTarget(sink, status, ringBytes, kTargetChunkBytes), path_(path.GetPathNoThrow()) {
    try {
        file_ = std::make_unique<universal_file_rt_stream>(&path, kFileStreamWrite, false, openOption);
    } catch (const KV_X& error) {
        // Rethrown under kDomainTesmar with the path added, so that the message can name the file.
        throw KV_X(kDomainTesmar, error.GetError(), path.GetPathNoThrow());
    }
    if (const int32_t error = file_->GetError()) throw KV_X(kDomainTesmar, error);
    // Comes last, once the file is known to be open, because the mover keeps the bare pointer.
    CreateDataMover(file_.get());
}

FileTarget::~FileTarget() {
    CloseFile();
}

std::string FileTarget::DescribeDestination() const {
    return "the image file " + path_;
}

void FileTarget::CloseFile() {
    DeleteDataMover(); // the mover writes into the file until it has ended
    // Cuts the file only between a BeginImage and a good EndImage; a target destroyed before
    // BeginImage leaves the file's length alone.
    if (file_ != nullptr && began_ && !finished_) (void)file_->SetSize(0);
    file_.reset();
}

void FileTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    RealTimeTarget::BeginImage(transferBytes, firstLayerBytes, sectorSize);
    if (file_ == nullptr) ThrowKVErr(kErrOutOfMemory);
    // Set before SetSize, so that a failure there still has the file cut to nothing on closing.
    began_ = true;
    finished_ = false;
    if (const int32_t error = file_->SetSize(transferBytes)) throw KV_X(kDomainTesmar, error);
}

void FileTarget::EndImage() {
    RealTimeTarget::EndImage();
    // Not reached when the base EndImage throws, so the destructor's CloseFile then cuts the file.
    finished_ = true;
    CloseFile();
}

bool FileTarget::CanPlaceFile(int64_t, int64_t) const {
    return file_ != nullptr;
}

bool FileTarget::PlaceFileBytes(int64_t position, universal_file_rt_stream& source, int64_t bytes) {
    if (file_ == nullptr) return false;
    int64_t copied = 0;
    // A copy that ended short counts as failed even with a good return code.
    if (file_->CopyBytesFrom(source, 0, position, bytes, &copied, nullptr) != kStreamOK || copied != bytes)
        return false;
    // The mover's next write goes to the file's write position, so that must stand behind the
    // copied bytes.
    return file_->SetWritePos(position + bytes) == kStreamOK;
}

void FileTarget::Abort() {
    RealTimeTarget::Abort();
    CloseFile();
}
