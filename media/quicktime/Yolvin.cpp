// Yolvin's exports: the accessors, start-up, the 64-bit calls and the forwarders.
#include "media/quicktime/Yolvin.h"

#include <atomic>
#include <cstring>

namespace {

// The high 16 bits of 'qtim', 0 until a query succeeds.
std::atomic<int32_t> gVersionWord{0};

// QuickTime 4.0 brought the 64-bit calls.
constexpr int32_t kFirst64BitVersion = 0x400;

// Asks Gestalt until one query gives a nonzero word, then answers from the cache. A response of
// 0x04008000 gives 0x0400. A failed query stores nothing, so the next call asks again and this one
// answers 0, which the callers below treat as older than 4.0. Threads that arrive together may
// each ask; each stores its own result.
int32_t CachedVersion() {
    int32_t word = gVersionWord.load();
    if (word == 0) {
        int32_t response = 0;
        if (qt::Gestalt(qt::gestaltQuickTime, &response) == qt::noErr) {
            word = int32_t(uint32_t(response) >> 16);
            gVersionWord.store(word);
        }
    }
    return word;
}

// A QuickTime error as the 16-bit value it is, sign-extended.
int32_t Narrow(int32_t result) {
    // Keeps the low 16 bits and reads them as signed: 0x0000FFCE and 0xFFFFFFCE both become -50.
    return int16_t(uint16_t(uint32_t(result) & 0xFFFF));
}

// How a 64-bit offset is passed on: the 32-bit form, refused on an old QuickTime, or the 64-bit form.
enum class Form { Narrow, Refused, Wide };

// Rule for file offsets: the 32-bit form while the offset fits a positive 32-bit value.
Form FileOffsetForm(const qt::wide& offset) {
    // The low word is unsigned, so it is compared with 0x80000000 to keep the sign bit of the
    // later int32_t cast clear. With a zero high word, 0x7FFFFFFF is the last offset in the 32-bit
    // form. A negative offset has a nonzero high word and does not take it.
    if (offset.hi == 0 && offset.lo < 0x80000000u) return Form::Narrow;
    // The version is looked up only for offsets that need the 64-bit form, so small offsets work
    // even while the version query fails.
    return CachedVersion() < kFirst64BitVersion ? Form::Refused : Form::Wide;
}

// Puts a little-endian 16-bit value together byte by byte, so neither alignment nor the machine's
// byte order matters. The caller must have checked the size, as at + 1 is read unchecked.
int16_t ReadLE16(const qt::Handle handle, int at) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(handle->bytes.data());
    return int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8));
}

// The guard in front of ReadLE16: the handle exists and holds at least a whole pixel-map record.
bool HoldsPixMap(const qt::Handle handle) {
    return handle != nullptr && handle->bytes.size() >= size_t(qt::kPixMapRecordSize);
}

} // namespace

extern "C" {

// The record holds the four sides as top, left, bottom, right, two bytes each from byte 6. With a
// null or short pixel map nothing is written, so bounds keeps what the caller had in it.
void GetPixBounds(qt::Handle pixMap, qt::Rect* bounds) {
    if (!HoldsPixMap(pixMap) || bounds == nullptr) return;
    bounds->top = ReadLE16(pixMap, 6);
    bounds->left = ReadLE16(pixMap, 8);
    bounds->bottom = ReadLE16(pixMap, 10);
    bounds->right = ReadLE16(pixMap, 12);
}

int32_t GetPixRowBytes(qt::Handle pixMap) {
    // A stored 0x82D0 comes back as -32048; masked with 0x3FFF it gives 0x02D0, a row of 720
    // bytes. A missing or short record answers 0.
    return HoldsPixMap(pixMap) ? int32_t(ReadLE16(pixMap, 4)) : 0;
}

qt::Rect* GetPortBounds(qt::GWorldPtr port, qt::Rect* bounds) {
    // The qt:: prefix picks QuickTime's call; without it the name would mean this export and
    // recurse.
    if (port != nullptr && bounds != nullptr) qt::GetPortBounds(port, bounds);
    return bounds;
}

qt::Handle GetPortPixMap(qt::GWorldPtr port) {
    return qt::GetGWorldPixMap(port);
}

// Each step relies on the one before, so a failure after InitializeQTML has to undo it with
// TerminateQTML before answering. A caller that gets an error therefore must not call
// qtQTTerminate as well.
qt::OSErr qtQTInitialize() {
    qt::OSErr error = qt::InitializeQTML(0);
    if (error != qt::noErr) return Narrow(error);
    qt::ComponentDescription looking;
    looking.componentType = qt::GrexComponentType;
    looking.componentFlagsMask = 1;
    if (qt::FindNextComponent(nullptr, &looking) == nullptr) {
        qt::TerminateQTML();
        return -1;
    }
    // The result is not needed here; the call fills the cache while QuickTime is known to be
    // running.
    CachedVersion();
    error = qt::EnterMovies();
    if (error != qt::noErr) {
        qt::TerminateQTML();
        return Narrow(error);
    }
    return qt::noErr;
}

// The reverse of the start-up order: the Movie Toolbox runs on the media layer, so it is left
// first.
void qtQTTerminate() {
    qt::ExitMovies();
    qt::TerminateQTML();
}

int32_t qtQTVersion() {
    return CachedVersion();
}

// Makes an alias for the file, finds a data handler for it, opens that component, points it at the
// alias and then opens it for the access asked for. Each step runs only while error is still
// noErr. The flags are tested bit by bit: 9 opens for reading and writing, and 0 yields a handler
// opened for neither.
qt::OSErr qtDHOpen(const qt::FSSpec* file, int32_t flags, qt::DataHandler* handler) {
    if (handler == nullptr) return qt::paramErr;
    *handler = nullptr;
    qt::Handle alias = nullptr;
    qt::OSErr error = qt::NewAliasMinimal(file, &alias);
    if (error != qt::noErr) return Narrow(error);
    qt::DataHandler opened = nullptr;
    error = qt::OpenAComponent(qt::GetDataHandler(alias, qt::rAliasType, flags), &opened);
    // The data reference has to be set before the open calls, since it tells the handler which
    // file they mean.
    if (error == qt::noErr) error = qt::DataHSetDataRef(opened, alias);
    if (error == qt::noErr && (flags & 1) != 0) error = qt::DataHOpenForRead(opened);
    if (error == qt::noErr && (flags & 8) != 0) error = qt::DataHOpenForWrite(opened);
    // The handler is given to the caller only after every step has worked; on failure the caller's
    // pointer stays null.
    if (error == qt::noErr) {
        *handler = opened;
    } else {
        qt::CloseComponent(opened);
    }
    // The alias belongs to this function, so it is released on success and failure alike.
    qt::DisposeHandle(alias);
    return Narrow(error);
}

qt::OSErr qtDHClose(qt::DataHandler handler) {
    return qt::CloseComponent(handler);
}

// No schedule record and no completion routine are passed. The cast in the narrow case cannot turn
// negative, because FileOffsetForm picks that form below 0x80000000 only.
qt::OSErr qtDHRead(qt::DataHandler handler, qt::Ptr buffer, const qt::wide* offset, int32_t size) {
    if (offset == nullptr) return qt::paramErr;
    switch (FileOffsetForm(*offset)) {
    case Form::Narrow:
        return qt::DataHScheduleData(handler, buffer, int32_t(offset->lo), size, 0, nullptr, nullptr);
    case Form::Refused:
        return kYolvinNeedsQuickTime4;
    case Form::Wide:
        break;
    }
    return qt::DataHScheduleData64(handler, buffer, offset, size, 0, nullptr, nullptr);
}

// The offset alone picks the form; the size is not added to it. A write of 0x1000 bytes at
// 0x7FFFFFFF still uses the 32-bit call.
qt::OSErr qtDHWrite(qt::DataHandler handler, qt::Ptr data, const qt::wide* offset, int32_t size) {
    if (offset == nullptr) return qt::paramErr;
    switch (FileOffsetForm(*offset)) {
    case Form::Narrow:
        return qt::DataHWrite(handler, data, int32_t(offset->lo), size, nullptr, 0);
    case Form::Refused:
        return kYolvinNeedsQuickTime4;
    case Form::Wide:
        break;
    }
    return qt::DataHWrite64(handler, data, offset, size, nullptr, 0);
}

// The new file size is judged by the same rule as an offset, so a size of 0x80000000 already needs
// the 64-bit call.
qt::OSErr qtDHSetEOF(qt::DataHandler handler, const qt::wide* size) {
    if (size == nullptr) return qt::paramErr;
    switch (FileOffsetForm(*size)) {
    case Form::Narrow:
        return qt::DataHSetFileSize(handler, int32_t(size->lo));
    case Form::Refused:
        return kYolvinNeedsQuickTime4;
    case Form::Wide:
        break;
    }
    return qt::DataHSetFileSize64(handler, size);
}

qt::OSErr qtPutMovieIntoDataFork64(qt::Movie movie, int16_t refNum, const qt::wide* offset, int32_t maxSize) {
    if (offset == nullptr) return qt::paramErr;
    switch (FileOffsetForm(*offset)) {
    case Form::Narrow:
        return qt::PutMovieIntoDataFork(movie, refNum, int32_t(offset->lo), maxSize);
    case Form::Refused:
        return kYolvinNeedsQuickTime4;
    case Form::Wide:
        break;
    }
    return qt::PutMovieIntoDataFork64(movie, refNum, offset, maxSize);
}

// Does not use FileOffsetForm, as its limit is higher: an offset of 0xC0000000 with a zero high
// word takes the 32-bit call on any version, where the file calls would want the 64-bit form.
qt::OSErr qtAddMediaSampleReference64(qt::Media media, const qt::wide* offset, uint32_t size,
                                      qt::TimeValue durationPerSample, qt::Handle sampleDescription,
                                      int32_t numberOfSamples, int16_t sampleFlags,
                                      qt::TimeValue* sampleTime) {
    if (offset == nullptr) return qt::paramErr;
    // Any low word with a zero high word fits the 32-bit call, which takes the offset as unsigned.
    if (offset->hi == 0)
        return qt::AddMediaSampleReference(media, int32_t(offset->lo), size, durationPerSample,
                                           sampleDescription, numberOfSamples, sampleFlags, sampleTime);
    if (CachedVersion() < kFirst64BitVersion) return kYolvinNeedsQuickTime4;
    qt::QTSample64ReferenceRecord record;
    record.dataOffset = *offset;
    // One record describes the whole run of samples, which is why the call below passes a count of
    // 1.
    record.dataSize = int32_t(size);
    record.durationPerSample = durationPerSample;
    record.numberOfSamples = numberOfSamples;
    record.sampleFlags = sampleFlags;
    return qt::AddMediaSampleReferences64(media, sampleDescription, 1, &record, sampleTime);
}

qt::OSErr qtGetMediaSampleReference64(qt::Media media, qt::wide* dataOffset, int32_t* size,
                                      qt::TimeValue time, qt::TimeValue* sampleTime,
                                      qt::TimeValue* durationPerSample, qt::Handle sampleDescription,
                                      int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples,
                                      int32_t* numberOfSamples, int16_t* sampleFlags) {
    // The 64-bit lookup has room for a single record, so a request for more than one sample goes
    // straight to the 32-bit call.
    if (CachedVersion() >= kFirst64BitVersion && maxNumberOfSamples <= 1) {
        qt::QTSample64ReferenceRecord record;
        int32_t entries = 0;
        qt::TimeValue descriptionDuration = 0;
        // An error, or an answer without exactly one entry, is not reported: control falls through
        // to the 32-bit lookup, whose result then counts.
        if (qt::GetMediaSampleReferences64(media, time, &descriptionDuration, sampleDescription,
                                           sampleDescriptionIndex, 1, &entries, &record) == qt::noErr &&
            entries == 1) {
            // Each output is optional and is skipped when its pointer is null.
            if (dataOffset != nullptr) *dataOffset = record.dataOffset;
            if (size != nullptr) *size = record.dataSize;
            if (durationPerSample != nullptr) *durationPerSample = record.durationPerSample;
            if (numberOfSamples != nullptr) *numberOfSamples = record.numberOfSamples;
            if (sampleFlags != nullptr) *sampleFlags = record.sampleFlags;
            return qt::noErr;
        }
    }
    // The 32-bit call writes four bytes, so it gets a local variable, or null when the caller
    // wants no offset. The caller's offset changes only on success.
    int32_t low = 0;
    const qt::OSErr error = qt::GetMediaSampleReference(
        media, dataOffset != nullptr ? &low : nullptr, size, time, sampleTime, durationPerSample,
        sampleDescription, sampleDescriptionIndex, maxNumberOfSamples, numberOfSamples, sampleFlags);
    if (error == qt::noErr && dataOffset != nullptr) {
        // Read as unsigned, so an offset between 2 and 4 GB that came back negative turns into the
        // right low word under a zero high word.
        dataOffset->lo = uint32_t(low);
        dataOffset->hi = 0;
    }
    return error;
}

qt::OSErr qtGetMediaSampleReference(qt::Media media, int32_t* dataOffset, int32_t* size, qt::TimeValue time,
                                    qt::TimeValue* sampleTime, qt::TimeValue* durationPerSample,
                                    qt::Handle sampleDescription, int32_t* sampleDescriptionIndex,
                                    int32_t maxNumberOfSamples, int32_t* numberOfSamples,
                                    int16_t* sampleFlags) {
    return qt::GetMediaSampleReference(media, dataOffset, size, time, sampleTime, durationPerSample,
                                       sampleDescription, sampleDescriptionIndex, maxNumberOfSamples,
                                       numberOfSamples, sampleFlags);
}

int32_t qtWCompare(const qt::wide* first, const qt::wide* second) {
    // Joined as unsigned, so the low word cannot spread its top bit into the high half, then
    // compared as signed: high word -1 with low word 0xFFFFFFFF is -1 and sorts below 0.
    const int64_t a = int64_t(uint64_t(uint32_t(first->hi)) << 32 | first->lo);
    const int64_t b = int64_t(uint64_t(uint32_t(second->hi)) << 32 | second->lo);
    return a < b ? -1 : (a > b ? 1 : 0);
}

uint32_t qtWUSub(qt::wide* value, uint32_t amount) {
    // The borrow must be taken before the low word changes. From high 1 and low 0, subtracting 1
    // gives high 0 and low 0xFFFFFFFF. The high word is lowered as unsigned, where wrapping is
    // defined.
    if (value->lo < amount) value->hi = int32_t(uint32_t(value->hi) - 1u);
    value->lo -= amount;
    return value->lo;
}

qt::MediaHandler qtGetMediaHandler(qt::Media media) {
    return qt::GetMediaHandler(media);
}

int32_t qtTCGetSourceRef(qt::MediaHandler handler, qt::Handle timeCodeDescription, qt::Handle* sourceRef) {
    return Narrow(qt::TCGetSourceRef(handler, timeCodeDescription, sourceRef));
}

int32_t qtTCSetSourceRef(qt::MediaHandler handler, qt::Handle timeCodeDescription, qt::Handle sourceRef) {
    return Narrow(qt::TCSetSourceRef(handler, timeCodeDescription, sourceRef));
}

int32_t qtTCSetTimeCodeFlags(qt::MediaHandler handler, int32_t flags, int32_t flagsMask) {
    return Narrow(qt::TCSetTimeCodeFlags(handler, flags, flagsMask));
}

void qtFreeWPort(win32::Hwnd window) {
    qt::GWorldPtr port = qt::GetNativeWindowPort(window);
    // A window without a port has no association to destroy.
    if (port != nullptr) qt::DestroyPortAssociation(port);
}

void qtHLockHi(qt::Handle handle) {
    qt::HLock(handle);
}

} // extern "C"
