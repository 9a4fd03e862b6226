// FileChannel: forwards to the counted channel handle and turns failing results into 'MFer' errors.
#include "dvd/files/FileChannel.h"

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Any code but kFsNoError throws, so the statements after a Check run only on success, and no
// return value in this class has to carry a failure.
void Check(int32_t rc) {
    if (rc != kFsNoError) throw KV_X(kDomainFile, rc);
}

} // namespace

FileChannel::FileChannel() = default;

FileChannel::FileChannel(const FsChannelHandle& handle) : channel_(handle) {}

FileChannel::FileChannel(const FileChannel& other) = default;

FileChannel& FileChannel::Assign(const FileChannel& other) {
    // Assigning a channel to itself is skipped, so its own reference is never released and taken
    // again.
    if (this != &other) channel_ = other.channel_;
    return *this;
}

FileChannel& FileChannel::Assign(const FsChannelHandle& handle) {
    channel_ = handle;
    return *this;
}

FileChannel::~FileChannel() = default;

bool FileChannel::operator==(const FileChannel& other) const {
    return channel_.get() == other.channel_.get();
}

bool FileChannel::operator!=(const FileChannel& other) const {
    // Goes through the virtual operator==, so a subclass that redefines equality changes both
    // operators together.
    return !(*this == other);
}

FsChannelHandle& FileChannel::GetHandle() const {
    // channel_ is mutable, so even a const FileChannel gives out a handle through which the caller
    // can rebind it.
    return channel_;
}

bool FileChannel::VolumeSupports(uint32_t bits) const {
    // This test matters for bits == 0: the mask comparison below would then hold for any features
    // word, even with no channel.
    if (channel_.empty()) return false;
    // All requested bits must be present: features 0x1 with bits 0x3 leaves 0x1, which is not 0x3,
    // so the answer is false.
    return (channel_.getVolumeFeatures() & bits) == bits;
}

uint32_t FileChannel::GetVolumeFeatures() const {
    return channel_.getVolumeFeatures();
}

int64_t FileChannel::SetOption(int32_t value) {
    Check(channel_.spareSetting(value));
    return 0;
}

bool FileChannel::GetFlag() const {
    bool answer = false;
    Check(channel_.spareQuery(&answer));
    return answer;
}

int32_t FileChannel::GetOpenFlags() const {
    uint32_t flags = 0;
    Check(channel_.getOpenFlags(&flags));
    return static_cast<int32_t>(flags);
}

int64_t FileChannel::GetPos() const {
    uint64_t position = 0;
    Check(channel_.getPos(&position));
    return static_cast<int64_t>(position);
}

int64_t FileChannel::SetPos(int64_t offset, int32_t whence) {
    // The variable goes in as the offset and comes back as the resulting position, which is what
    // the caller gets.
    int64_t position = offset;
    Check(channel_.setPos(&position, whence));
    return position;
}

int64_t FileChannel::GetEof() const {
    uint64_t length = 0;
    Check(channel_.getEof(&length));
    return static_cast<int64_t>(length);
}

void FileChannel::SetEof(int64_t length) {
    Check(channel_.setEof(static_cast<uint64_t>(length)));
}

int64_t FileChannel::Read(void* buffer, uint32_t length, uint32_t* bytesRead, int32_t reserved, int32_t) {
    uint32_t count = 0;
    const int32_t rc = channel_.read(buffer, length, &count, static_cast<uint32_t>(reserved), nullptr);
    // The count is stored before the result is checked, so a caller that catches the error still
    // has the count the channel reported.
    if (bytesRead != nullptr) *bytesRead = count;
    Check(rc);
    return 0;
}

int64_t FileChannel::Write(const void* buffer, uint32_t length, int32_t reserved, FsAsyncRequest* request) {
    Check(channel_.write(buffer, length, static_cast<uint32_t>(reserved), request));
    return 0;
}

void FileChannel::Close() {
    // channel_ is not reset, so this object and its copies stay bound to the same channel object
    // after the close.
    Check(channel_.close());
}

int64_t FileChannel::Flush() {
    Check(channel_.flush());
    return 0;
}

int64_t FileChannel::Purge() {
    Check(channel_.purge());
    return 0;
}

FileChannel& FileSpec::Open(FileChannel& channel, int32_t mode) const {
    FsChannelHandle opened;
    uint32_t granted = static_cast<uint32_t>(mode);
    // The open goes into a local handle first; on an error `channel` still holds what it held
    // before. The spec goes along with the code, which Check could not do.
    if (const int32_t rc = GetHandle().open(&granted, opened)) ThrowFileError(rc, *this);
    return channel.Assign(opened);
}
