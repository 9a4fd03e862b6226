// BASE_FILE_CHANNEL: default answers of the channel operations, position moves and the dump.
#include "dvd/files/api/fsapi/BaseFileChannel.h"

#include <cstdio>

#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsDump.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace {
constexpr const char* kFileChannelSource = "api\\fsapi\\base\\base_filechan";
} // namespace

BASE_FILE_CHANNEL::BASE_FILE_CHANNEL(int32_t type, BASE_VOLUME* channelVolume, int32_t fileID,
                                     uint32_t openFlags)
    : volumeType(type), flags(openFlags), volume(channelVolume), dirid(fileID),
      fThreading((openFlags & kFsOpenThreaded) != 0) {
    if (volume != nullptr) volume->addReference();
}

BASE_FILE_CHANNEL::~BASE_FILE_CHANNEL() {
    FsReleaseObject(volume);
}

int32_t BASE_FILE_CHANNEL::notImplementedHere(const char* operation, int32_t line) {
    notImplemented(operation, kFileChannelSource, line, __DATE__, __TIME__, VolumeTypeName(volumeType));
    return setRetval(kFsNotImplemented, false);
}

int32_t BASE_FILE_CHANNEL::checkInit() {
    return kFsNoError;
}

int32_t BASE_FILE_CHANNEL::isOpen(bool* open) {
    if (const int32_t rc = guard()) return rc;
    *open = fOpen;
    return kFsNoError;
}

int32_t BASE_FILE_CHANNEL::spareSetting(int32_t) {
    return kFsNoError;
}

int32_t BASE_FILE_CHANNEL::spareQuery(bool* answer) {
    *answer = false;
    return kFsNoError;
}

BASE_VOLUME* BASE_FILE_CHANNEL::getVolumePtr() {
    return volume;
}

int32_t BASE_FILE_CHANNEL::getVolume(BASE_VOLUME** volumeOut) {
    *volumeOut = volume;
    return kFsNoError;
}

int32_t BASE_FILE_CHANNEL::getFileEntry(BASE_DIR_ENTRY*) {
    return guard();
}

int32_t BASE_FILE_CHANNEL::getPos(uint64_t* position) {
    if (const int32_t rc = guard()) return rc;
    *position = fPos;
    return kFsNoError;
}

bool BASE_FILE_CHANNEL::takesLargePositions() const {
    return volume != nullptr && volume->checkFeature(kVolumeFeatureLargeFiles);
}

int32_t BASE_FILE_CHANNEL::setPos(int64_t* position, int32_t mode) {
    if (const int32_t rc = guard()) return rc;
    retval = kFsNoError;
    const uint64_t requested = static_cast<uint64_t>(*position);
    if ((requested >> 32) != 0 && !takesLargePositions()) return notImplementedHere("setPos", __LINE__);
    switch (mode) {
    case 0:
        fPos = requested;
        break;
    case 1:
        fPos += requested; // unsigned arithmetic: a negative value moves back
        break;
    case 2: {
        uint64_t endOfFile = 0;
        if (const int32_t rc = getEof(&endOfFile)) return setRetval(rc, false);
        fPos = endOfFile + requested;
        break;
    }
    default:
        break;
    }
    *position = static_cast<int64_t>(fPos);
    return setRetval(retval, false);
}

int32_t BASE_FILE_CHANNEL::setEof(uint64_t) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("setEof", __LINE__);
}

int32_t BASE_FILE_CHANNEL::getEof(uint64_t*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("getEof", __LINE__);
}

int32_t BASE_FILE_CHANNEL::read(void*, uint32_t, uint32_t*, uint32_t, FsAsyncRequest*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("read", __LINE__);
}

int32_t BASE_FILE_CHANNEL::readAgain(void* buffer, uint32_t length, uint32_t* count, uint32_t reservedWord,
                                     FsAsyncRequest* request) {
    return read(buffer, length, count, reservedWord, request);
}

int32_t BASE_FILE_CHANNEL::write(const void*, uint32_t, uint32_t, FsAsyncRequest*) {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("write", __LINE__);
}

int32_t BASE_FILE_CHANNEL::writeAgain(const void* buffer, uint32_t length, uint32_t reservedWord,
                                      FsAsyncRequest* request) {
    return write(buffer, length, reservedWord, request);
}

int32_t BASE_FILE_CHANNEL::flush() {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("flush", __LINE__);
}

int32_t BASE_FILE_CHANNEL::purge() {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("purge", __LINE__);
}

int32_t BASE_FILE_CHANNEL::close() {
    if (const int32_t rc = guard()) return rc;
    return notImplementedHere("close", __LINE__);
}

int32_t BASE_FILE_CHANNEL::dump(int32_t indent, bool recurse) {
    if (const int32_t rc = guard()) return rc;
    const FsDumpIndent pad(indent);
    const char* s = pad.text();
    DebugPrintf("%sBASE_FILE_CHANNEL\n", s);
    DebugPrintf("%s   retval:             0x%08x\n", s, static_cast<uint32_t>(retval));
    DebugPrintf("%s   OSRetval:           0x%08x\n", s, static_cast<uint32_t>(OSRetval));
    DebugPrintf("%s   fnoAccessors:       0x%08x\n", s, static_cast<uint32_t>(fnoAccessors));
    DebugPrintf("%s   Volume Type:        %s\n", s, VolumeTypeName(volumeType));
    DebugPrintf("%s   flags:              0x%08x\n", s, flags);
    if (recurse && volume != nullptr) {
        if (const int32_t rc = volume->dump(indent, recurse)) return rc;
    }
    DebugPrintf("%s   dirid:              0x%08x\n", s, static_cast<uint32_t>(dirid));
    DebugPrintf("%s   fPos:               %llx\n", s, static_cast<unsigned long long>(fPos));
    const uint32_t high = static_cast<uint32_t>(fPos >> 32);
    const uint32_t low = static_cast<uint32_t>(fPos);
    if (high != 0) {
        DebugPrintf("%x%08x\n", high, low);
    } else {
        DebugPrintf("%x\n", low);
    }
    DebugPrintf("%s   priority:           0x%08x\n", s, priority);
    DebugPrintf("%s   retry_interval_ms:  0x%08x\n", s, retry_interval_ms);
    DebugPrintf("%s   num_retries:        0x%08x\n", s, num_retries);
    DebugPrintf("%s   reservation:        0x%08x\n", s, reservation);
    DebugPrintf("%s   fThreading:         %s\n", s, FsBoolText(fThreading));
    DebugPrintf("%s   fCloseFlag:         %s\n", s, FsBoolText(fCloseFlag));
    return kFsNoError;
}

int32_t BASE_FILE_CHANNEL::getOpenState(uint32_t* state) {
    *state = 0;
    return guard();
}

void BASE_FILE_CHANNEL::SetVolume(BASE_VOLUME* newVolume) {
    if (newVolume == volume) return;
    BASE_VOLUME* old = volume;
    volume = newVolume;
    if (volume != nullptr) volume->addReference();
    FsReleaseObject(old);
}

int32_t BASE_FILE_CHANNEL::getOpenFlags(uint32_t* openFlags) {
    if (const int32_t rc = guard()) return rc;
    *openFlags = flags;
    return kFsNoError;
}
