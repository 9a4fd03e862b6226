// Yolvin's plain forwarders: each export passes its arguments to the QuickTime call of its name.
#include "media/quicktime/Yolvin.h"

extern "C" {

// Works as a cursor: a null previous starts the search, and passing the last result back in
// continues it until null comes back. Zero fields in looking act as wildcards.
qt::Component qtFindNextComponent(qt::Component previous, const qt::ComponentDescription* looking) {
    return qt::FindNextComponent(previous, looking);
}

// On success refNum receives an open file reference that the caller owns and must give to
// qtCloseMovieFile. A later qtUpdateMovieResource needs a reference opened with write permission,
// so permission has to be chosen here.
qt::OSErr qtOpenMovieFile(const qt::FSSpec* file, int16_t* refNum, int8_t permission) {
    return qt::OpenMovieFile(file, refNum, permission);
}

// resId works in both directions: zero on entry asks for the first movie resource, and on return
// it holds the id that was loaded. Keep that id if the movie will be written back through
// qtUpdateMovieResource. The movie belongs to the caller and is released with qtDisposeMovie.
qt::OSErr qtNewMovieFromFile(qt::Movie* movie, int16_t refNum, int16_t* resId, const char* resName,
                             int16_t flags, bool* dataRefWasChanged) {
    return qt::NewMovieFromFile(movie, refNum, resId, resName, flags, dataRefWasChanged);
}

qt::OSErr qtCloseMovieFile(int16_t refNum) {
    return qt::CloseMovieFile(refNum);
}

void qtDisposeMovie(qt::Movie movie) {
    qt::DisposeMovie(movie);
}

// Gives the error of the most recent Movie Toolbox call. It is how a caller checks forwarders that
// return a value or nothing, such as qtGetMovieDuration or qtSetMovieBox. Read it straight after
// the call in question, because a later toolbox call replaces the value.
qt::OSErr qtGetMoviesError() {
    return qt::GetMoviesError();
}

// Units per second for the movie's times. A duration of 3000 with a scale of 600 is 3000 / 600 = 5
// seconds.
qt::TimeScale qtGetMovieTimeScale(qt::Movie movie) {
    return qt::GetMovieTimeScale(movie);
}

qt::TimeValue qtGetMovieDuration(qt::Movie movie) {
    return qt::GetMovieDuration(movie);
}

void qtGetMovieBox(qt::Movie movie, qt::Rect* box) {
    qt::GetMovieBox(movie, box);
}

void qtSetMovieBox(qt::Movie movie, const qt::Rect* box) {
    qt::SetMovieBox(movie, box);
}

int32_t qtGetMovieTrackCount(qt::Movie movie) {
    return qt::GetMovieTrackCount(movie);
}

// Track indexes start at 1, so a loop runs from 1 up to and including qtGetMovieTrackCount. With
// three tracks the valid indexes are 1, 2 and 3.
qt::Track qtGetMovieIndTrack(qt::Movie movie, int32_t index) {
    return qt::GetMovieIndTrack(movie, index);
}

// The index counts matching tracks, not positions in the whole movie. If the tracks are sound,
// video, video, then index 2 for the video type gives the third track. Null means there is no such
// match, which ends a search loop. The flags decide whether type is read as a media type or a
// characteristic, and whether disabled tracks count.
qt::Track qtGetMovieIndTrackType(qt::Movie movie, int32_t index, qt::OSType type, int32_t flags) {
    return qt::GetMovieIndTrackType(movie, index, type, flags);
}

qt::Media qtGetTrackMedia(qt::Track track) {
    return qt::GetTrackMedia(track);
}

// A media has its own scale, independent of the movie's, so times from the two can't be compared
// or added directly. A frame lasting 1001 units at scale 30000 takes about 33.4 ms.
qt::TimeScale qtGetMediaTimeScale(qt::Media media) {
    return qt::GetMediaTimeScale(media);
}

int32_t qtGetMediaSampleCount(qt::Media media) {
    return qt::GetMediaSampleCount(media);
}

void qtGetMediaNextInterestingTime(qt::Media media, int16_t flags, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration) {
    qt::GetMediaNextInterestingTime(media, flags, time, rate, interestingTime, interestingDuration);
}

// The toolbox resizes dataOut to fit, with maxSizeToGrow as the limit and zero meaning no limit.
// The time argument is in media units and may fall inside a sample, so sampleTime can come back
// earlier than the time asked for. Use sampleTime plus the returned duration and count to step to
// the next sample.
qt::OSErr qtGetMediaSample(qt::Media media, qt::Handle dataOut, int32_t maxSizeToGrow, int32_t* size,
                           qt::TimeValue time, qt::TimeValue* sampleTime, qt::TimeValue* durationPerSample,
                           qt::Handle sampleDescription, int32_t* sampleDescriptionIndex,
                           int32_t maxNumberOfSamples, int32_t* numberOfSamples, int16_t* sampleFlags) {
    return qt::GetMediaSample(media, dataOut, maxSizeToGrow, size, time, sampleTime, durationPerSample,
                              sampleDescription, sampleDescriptionIndex, maxNumberOfSamples, numberOfSamples,
                              sampleFlags);
}

// Takes a time in the movie's scale and returns one in the media's scale, following the track's
// edits. With scales 600 and 30000 and a single normal-speed edit from zero, 600 becomes 30000. A
// result of -1 means the track has no media at that time, as in an empty edit.
qt::TimeValue qtTrackTimeToMediaTime(qt::TimeValue value, qt::Track track) {
    return qt::TrackTimeToMediaTime(value, track);
}

qt::OSErr qtGetMediaSampleDescription(qt::Media media, int32_t index, qt::Handle description) {
    return qt::GetMediaSampleDescription(media, index, description);
}

// On success extension receives a newly made handle, which the caller disposes with
// qtDisposeHandle. The index starts at 1 among extensions of the same type.
qt::OSErr qtGetImageDescriptionExtension(qt::Handle description, qt::Handle* extension, qt::OSType type,
                                         int32_t index) {
    return qt::GetImageDescriptionExtension(description, extension, type, index);
}

qt::TimeValue qtGetTrackDuration(qt::Track track) {
    return qt::GetTrackDuration(track);
}

void qtGetTrackNextInterestingTime(qt::Track track, int16_t flags, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration) {
    qt::GetTrackNextInterestingTime(track, flags, time, rate, interestingTime, interestingDuration);
}

qt::TimeValue qtGetTrackOffset(qt::Track track) {
    return qt::GetTrackOffset(track);
}

// numberOfMediaTypes must match the length of the whichMediaTypes array, since the pointer carries
// no size. Times here are in the movie's scale, unlike those of qtGetMediaNextInterestingTime.
void qtGetMovieNextInterestingTime(qt::Movie movie, int16_t flags, int16_t numberOfMediaTypes,
                                   const qt::OSType* whichMediaTypes, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration) {
    qt::GetMovieNextInterestingTime(movie, flags, numberOfMediaTypes, whichMediaTypes, time, rate,
                                    interestingTime, interestingDuration);
}

// The name comes back through a std::string. C linkage affects the exported symbol and not the
// type's layout, so the caller must be built with a compatible C++ runtime library.
void qtGetMediaHandlerDescription(qt::Media media, qt::OSType* mediaType, std::string* name) {
    qt::GetMediaHandlerDescription(media, mediaType, name);
}

// The result is typed MovieExportComponent whatever componentType is asked for, and the codec and
// sound component forwarders below take the same type. Null means that nothing could be opened. An
// opened instance is released with qtCloseComponent.
qt::MovieExportComponent qtOpenDefaultComponent(qt::OSType componentType, qt::OSType componentSubType) {
    return qt::OpenDefaultComponent(componentType, componentSubType);
}

qt::OSErr qtMovieExportSetSampleDescription(qt::MovieExportComponent exporter, qt::Handle description,
                                            qt::OSType mediaType) {
    return qt::MovieExportSetSampleDescription(exporter, description, mediaType);
}

void qtCloseComponent(qt::MovieExportComponent exporter) {
    qt::CloseComponent(exporter);
}

void qtSetTrackEnabled(qt::Track track, bool enabled) {
    qt::SetTrackEnabled(track, enabled);
}

qt::OSErr qtGetMovieDefaultDataRef(qt::Movie movie, qt::Handle* dataRef, qt::OSType* dataRefType) {
    return qt::GetMovieDefaultDataRef(movie, dataRef, dataRefType);
}

// The result is in the movie's scale. currentTime is an untyped pointer to an optional time
// record, so the compiler can't catch a pointer to the wrong structure.
qt::TimeValue qtGetMovieTime(qt::Movie movie, void* currentTime) {
    return qt::GetMovieTime(movie, currentTime);
}

qt::Fixed qtGetMovieRate(qt::Movie movie) {
    return qt::GetMovieRate(movie);
}

void qtStopMovie(qt::Movie movie) {
    qt::StopMovie(movie);
}

void qtUpdateMovie(qt::Movie movie) {
    qt::UpdateMovie(movie);
}

// Takes the port alone, with no device argument, while the matching getter qtGetMovieGWorld
// reports both a port and a device.
void qtSetMovieGWorld(qt::Movie movie, qt::GWorldPtr world) {
    qt::SetMovieGWorld(movie, world);
}

void qtKillPicture(qt::PicHandle picture) {
    qt::KillPicture(picture);
}

// A null targetTrack converts the whole movie. publicMovie must be an existing handle owned by the
// caller; it is resized to hold the result. The start and duration are in the movie's scale.
qt::OSErr qtPutMovieIntoTypedHandle(qt::Movie movie, qt::Track* targetTrack, qt::OSType handleType,
                                    qt::Handle publicMovie, qt::TimeValue start, qt::TimeValue duration,
                                    int32_t flags, void* userComp) {
    return qt::PutMovieIntoTypedHandle(movie, targetTrack, handleType, publicMovie, start, duration, flags,
                                       userComp);
}

qt::OSErr qtNewGWorld(qt::GWorldPtr* world, qt::OSType pixelFormat, const qt::Rect* bounds) {
    return qt::NewGWorld(world, pixelFormat, bounds);
}

// Wraps pixel memory that the caller keeps owning: it must outlive the world, and qtDisposeGWorld
// does not free it. The buffer needs at least rowBytes times the height of bounds. A 320 by 240
// image at 32 bits with no padding has rowBytes 1280 and needs 307200 bytes.
qt::OSErr qtNewGWorldFromPtr(qt::GWorldPtr* world, qt::OSType pixelFormat, const qt::Rect* bounds,
                             uint8_t* memory, int32_t rowBytes) {
    return qt::NewGWorldFromPtr(world, pixelFormat, bounds, memory, rowBytes);
}

void qtDisposeGWorld(qt::GWorldPtr world) {
    qt::DisposeGWorld(world);
}

// A false result means the pixel memory is not available, so the world must not be drawn into or
// read. Lock before taking the address from qtGetPixBaseAddr, and drop that address once
// qtUnlockPixels has run.
bool qtLockPixels(qt::GWorldPtr world) {
    return qt::LockPixels(world);
}

void qtUnlockPixels(qt::GWorldPtr world) {
    qt::UnlockPixels(world);
}

uint8_t* qtGetPixBaseAddr(qt::GWorldPtr world) {
    return qt::GetPixBaseAddr(world);
}

// Changes the current port and device, which later QuickDraw calls use implicitly. Save the pair
// with qtGetGWorld first and restore it afterwards, above all before disposing of a world that is
// still current.
void qtSetGWorld(qt::GWorldPtr port, void* device) {
    qt::SetGWorld(port, device);
}

void qtGetGWorld(qt::GWorldPtr* port, void** device) {
    qt::GetGWorld(port, device);
}

// Ties a QuickDraw port to a Win32 window. This has to happen before qtGetNativeWindowPort can
// give a usable port for that window.
qt::GWorldPtr qtCreatePortAssociation(win32::Hwnd window, qt::Ptr storage, int32_t flags) {
    return qt::CreatePortAssociation(window, storage, flags);
}

qt::GWorldPtr qtGetNativeWindowPort(win32::Hwnd window) {
    return qt::GetNativeWindowPort(window);
}

// Returns null on failure, with the reason available from qtMemError. The contents start out
// undefined; qtNewHandleClear is the zero-filled form.
qt::Handle qtNewHandle(int32_t size) {
    return qt::NewHandle(size);
}

void qtDisposeHandle(qt::Handle handle) {
    qt::DisposeHandle(handle);
}

int32_t qtGetHandleSize(qt::Handle handle) {
    return qt::GetHandleSize(handle);
}

// Growing can move the block, so a pointer obtained by dereferencing the handle before this call
// must be fetched again. Resizing can fail, for example while the handle is locked, and the old
// size then still applies.
qt::OSErr qtSetHandleSize(qt::Handle handle, int32_t size) {
    return qt::SetHandleSize(handle, size);
}

// Locking sets a flag and does not count. Two qtHLock calls are undone by one qtHUnlock, so a
// helper that unlocks a handle can also undo its caller's lock.
void qtHLock(qt::Handle handle) {
    qt::HLock(handle);
}

void qtHUnlock(qt::Handle handle) {
    qt::HUnlock(handle);
}

void qtDisposePtr(qt::Ptr block) {
    qt::DisposePtr(block);
}

// Reports the result of the latest Memory Manager call, so read it before making another one. It
// is separate from qtGetMoviesError.
qt::OSErr qtMemError() {
    return qt::MemError();
}

qt::OSErr qtGetGraphicsImporterForFile(const qt::FSSpec* file, qt::GraphicsImportComponent* importer) {
    return qt::GetGraphicsImporterForFile(file, importer);
}

qt::OSErr qtGraphicsImportGetImageDescription(qt::GraphicsImportComponent importer,
                                              qt::ImageDescription* description) {
    return qt::GraphicsImportGetImageDescription(importer, description);
}

// Set the rectangle before qtGraphicsImportDraw, which takes no rectangle of its own. An image
// larger or smaller than bounds is scaled to fit.
qt::OSErr qtGraphicsImportSetBoundsRect(qt::GraphicsImportComponent importer, const qt::Rect* bounds) {
    return qt::GraphicsImportSetBoundsRect(importer, bounds);
}

qt::OSErr qtGraphicsImportDraw(qt::GraphicsImportComponent importer) {
    return qt::GraphicsImportDraw(importer);
}

// Starts the conversion sequence: open, ask for buffer sizes, begin, convert buffer by buffer,
// end, close. The converter belongs to the caller until qtSoundConverterClose.
qt::OSErr qtSoundConverterOpen(const qt::SoundComponentData* inputFormat,
                               const qt::SoundComponentData* outputFormat, qt::SoundConverter* converter) {
    return qt::SoundConverterOpen(inputFormat, outputFormat, converter);
}

qt::OSErr qtSoundConverterClose(qt::SoundConverter converter) {
    return qt::SoundConverterClose(converter);
}

// Turns a wished-for input size into amounts the converter can handle. Allocate from the returned
// inputBytes and outputBytes and not from inputBytesTarget, which is just a request.
qt::OSErr qtSoundConverterGetBufferSizes(qt::SoundConverter converter, uint32_t inputBytesTarget,
                                         uint32_t* inputFrames, uint32_t* inputBytes, uint32_t* outputBytes) {
    return qt::SoundConverterGetBufferSizes(converter, inputBytesTarget, inputFrames, inputBytes,
                                            outputBytes);
}

// The selector decides what infoPtr must point to. The void pointer hides a mismatch from the
// compiler, so the two have to be changed together.
qt::OSErr qtSoundConverterGetInfo(qt::SoundConverter converter, qt::OSType selector, void* infoPtr) {
    return qt::SoundConverterGetInfo(converter, selector, infoPtr);
}

qt::OSErr qtSoundConverterBeginConversion(qt::SoundConverter converter) {
    return qt::SoundConverterBeginConversion(converter);
}

// Input length is in frames, not bytes. For 16-bit stereo PCM a frame is 4 bytes, so 4096 bytes
// are passed as 1024. No output capacity is passed in, so outputPtr must already be large enough;
// the last two arguments report what was written.
qt::OSErr qtSoundConverterConvertBuffer(qt::SoundConverter converter, const void* inputPtr,
                                        uint32_t inputFrames, void* outputPtr, uint32_t* outputFrames,
                                        uint32_t* outputBytes) {
    return qt::SoundConverterConvertBuffer(converter, inputPtr, inputFrames, outputPtr, outputFrames,
                                           outputBytes);
}

// Flushes output still held inside the converter, so it needs a real output buffer. Skipping the
// frames it returns would cut off the end of the sound.
qt::OSErr qtSoundConverterEndConversion(qt::SoundConverter converter, void* outputPtr, uint32_t* outputFrames,
                                        uint32_t* outputBytes) {
    return qt::SoundConverterEndConversion(converter, outputPtr, outputFrames, outputBytes);
}

// flagsMask selects which hints change, and flags gives their new values. With flags 0x1 and mask
// 0x3, bit 0 is set, bit 1 is cleared and the other bits stay as they were.
void qtSetMoviePlayHints(qt::Movie movie, int32_t flags, int32_t flagsMask) {
    qt::SetMoviePlayHints(movie, flags, flagsMask);
}

// Playback advances when this is called, so a playing movie needs it repeatedly from the host's
// loop. A null movie services the active movies together.
void qtMoviesTask(qt::Movie movie, int32_t maxMilliseconds) {
    qt::MoviesTask(movie, maxMilliseconds);
}

void qtSetMovieTimeValue(qt::Movie movie, qt::TimeValue time) {
    qt::SetMovieTimeValue(movie, time);
}

qt::ComponentResult qtTCGetTimeCodeAtTime(qt::MediaHandler handler, qt::TimeValue mediaTime,
                                          int32_t* frameNum, qt::TimeCodeDef* definition,
                                          qt::TimeCodeRecord* record, qt::Handle* sourceRef) {
    return qt::TCGetTimeCodeAtTime(handler, mediaTime, frameNum, definition, record, sourceRef);
}

// The user data list is part of the movie. Don't pass it to qtDisposeUserData, which is for lists
// made by qtNewUserData.
qt::UserData qtGetMovieUserData(qt::Movie movie) {
    return qt::GetMovieUserData(movie);
}

qt::OSErr qtGetUserData(qt::UserData userData, qt::Handle data, qt::OSType type, int32_t index) {
    return qt::GetUserData(userData, data, type, index);
}

qt::OSErr qtGetUserDataText(qt::UserData userData, qt::Handle text, qt::OSType type, int32_t index,
                            int16_t regionTag) {
    return qt::GetUserDataText(userData, text, type, index, regionTag);
}

// Appends instead of replacing. Adding twice with the same type leaves two items, reached with
// indexes 1 and 2 in qtGetUserData.
qt::OSErr qtAddUserData(qt::UserData userData, qt::Handle data, qt::OSType type) {
    return qt::AddUserData(userData, data, type);
}

// Later items of the type move down by one after a removal. To clear three items, remove index 1
// three times; going 1, 2, 3 would skip the second item and then miss.
qt::OSErr qtRemoveUserData(qt::UserData userData, qt::OSType type, int32_t index) {
    return qt::RemoveUserData(userData, type, index);
}

qt::OSErr qtUpdateMovieResource(qt::Movie movie, int16_t resRefNum, int16_t resId, const char* resName) {
    return qt::UpdateMovieResource(movie, resRefNum, resId, resName);
}

qt::OSErr qtDisposeMovieTrack(qt::Track track) {
    return qt::DisposeMovieTrack(track);
}

qt::Track qtNewMovieTrack(qt::Movie movie, qt::Fixed width, qt::Fixed height, int16_t volume) {
    return qt::NewMovieTrack(movie, width, height, volume);
}

qt::Media qtNewTrackMedia(qt::Track track, qt::OSType mediaType, qt::TimeScale scale, qt::Handle dataRef,
                          qt::OSType dataRefType) {
    return qt::NewTrackMedia(track, mediaType, scale, dataRef, dataRefType);
}

// Opens the media for writing. Samples are added between this call and qtEndMediaEdits, and
// qtAddMediaSample fails outside that pair.
qt::OSErr qtBeginMediaEdits(qt::Media media) {
    return qt::BeginMediaEdits(media);
}

qt::OSErr qtEndMediaEdits(qt::Media media) {
    return qt::EndMediaEdits(media);
}

// The size covers the whole batch, while duration applies to a single sample in media units. For
// 1024 frames of 16-bit stereo sound at a scale equal to the sample rate, size is 4096,
// numberOfSamples 1024 and duration 1. Added samples don't appear in the movie until
// qtInsertMediaIntoTrack refers to them.
qt::OSErr qtAddMediaSample(qt::Media media, qt::Handle data, int32_t offset, int32_t size,
                           qt::TimeValue duration, qt::Handle sampleDescription, int32_t numberOfSamples,
                           int16_t sampleFlags, qt::TimeValue* sampleTime) {
    return qt::AddMediaSample(media, data, offset, size, duration, sampleDescription, numberOfSamples,
                              sampleFlags, sampleTime);
}

// Mixes two scales: trackStart is in movie units, while mediaTime and mediaDuration are in media
// units. A trackStart of -1 appends at the end of the track. A mediaRate of 0x00010000 plays at
// normal speed.
qt::OSErr qtInsertMediaIntoTrack(qt::Track track, qt::TimeValue trackStart, qt::TimeValue mediaTime,
                                 qt::TimeValue mediaDuration, qt::Fixed mediaRate) {
    return qt::InsertMediaIntoTrack(track, trackStart, mediaTime, mediaDuration, mediaRate);
}

qt::OSErr qtAddTrackReference(qt::Track track, qt::Track referenced, qt::OSType referenceType,
                              int32_t* index) {
    return qt::AddTrackReference(track, referenced, referenceType, index);
}

qt::OSErr qtAddUserDataText(qt::UserData userData, qt::Handle text, qt::OSType type, int32_t index,
                            int16_t regionTag) {
    return qt::AddUserDataText(userData, text, type, index, regionTag);
}

qt::OSErr qtAddImageDescriptionExtension(qt::Handle description, qt::Handle extension, qt::OSType type) {
    return qt::AddImageDescriptionExtension(description, extension, type);
}

// Works on the current selections of both movies, adding the source's in parallel with the
// destination's, so set them with qtSetMovieSelection beforehand. There is no return value; check
// qtGetMoviesError.
void qtAddMovieSelection(qt::Movie destination, qt::Movie source) {
    qt::AddMovieSelection(destination, source);
}

qt::OSErr qtAddSoundDescriptionExtension(qt::Handle description, qt::Handle extension, qt::OSType type) {
    return qt::AddSoundDescriptionExtension(description, extension, type);
}

// The source comes first, the reverse of memcpy. Overlapping ranges are handled.
void qtBlockMoveData(const void* source, void* destination, int32_t byteCount) {
    qt::BlockMoveData(source, destination, byteCount);
}

qt::OSErr qtCDSequenceDisposeDataSource(qt::ImageSequenceDataSource source) {
    return qt::CDSequenceDisposeDataSource(source);
}

qt::OSErr qtCDSequenceEnd(qt::ImageSequence sequence) {
    return qt::CDSequenceEnd(sequence);
}

qt::OSErr qtCDSequenceNewDataSource(qt::ImageSequence sequence, qt::ImageSequenceDataSource* source,
                                    qt::OSType sourceType, int16_t sourceInputNumber,
                                    qt::Handle dataDescription, void* transferProc, void* refCon) {
    return qt::CDSequenceNewDataSource(sequence, source, sourceType, sourceInputNumber, dataDescription,
                                       transferProc, refCon);
}

qt::OSErr qtCDSequenceSetSourceData(qt::ImageSequenceDataSource source, void* data, int32_t dataSize) {
    return qt::CDSequenceSetSourceData(source, data, dataSize);
}

qt::OSErr qtCDSequenceSetTimeBase(qt::ImageSequence sequence, void* timeBase) {
    return qt::CDSequenceSetTimeBase(sequence, timeBase);
}

// Call after editing a color table's entries in place, so that cached color mappings built from
// the old entries are recognized as stale.
void qtCTabChanged(qt::CTabHandle table) {
    qt::CTabChanged(table);
}

qt::ComponentResult qtCallComponentCanDo(qt::MovieExportComponent instance, int16_t selector) {
    return qt::CallComponentCanDo(instance, selector);
}

void qtCloseCPort(qt::GrafPtr port) {
    qt::CloseCPort(port);
}

// Ends the recording started by qtOpenPicture in the current port, which is why it takes no
// argument. The finished picture is the handle qtOpenPicture returned, later released with
// qtKillPicture.
void qtClosePicture() {
    qt::ClosePicture();
}

// Sets up state for a run of frames. The description handle must be allocated by the caller and is
// filled in here; the same handle can then describe the samples passed to qtAddMediaSample. The
// sequence stays open until qtCDSequenceEnd.
qt::OSErr qtCompressSequenceBegin(qt::ImageSequence* sequence, qt::Handle sourcePixMap,
                                  qt::Handle previousPixMap, const qt::Rect* sourceRect,
                                  const qt::Rect* previousRect, int16_t colorDepth, qt::CodecType cType,
                                  qt::CodecComponent codec, qt::CodecQ spatialQuality,
                                  qt::CodecQ temporalQuality, int32_t keyFrameRate, qt::CTabHandle table,
                                  qt::CodecFlags flags, qt::Handle description) {
    return qt::CompressSequenceBegin(sequence, sourcePixMap, previousPixMap, sourceRect, previousRect,
                                     colorDepth, cType, codec, spatialQuality, temporalQuality, keyFrameRate,
                                     table, flags, description);
}

// No buffer capacity is passed, so data must hold the worst case given by qtGetMaxCompressionSize.
// dataSize reports the bytes produced. A similarity of zero marks a key frame, which decides the
// sync flag when the sample is stored.
qt::OSErr qtCompressSequenceFrame(qt::ImageSequence sequence, qt::Handle sourcePixMap,
                                  const qt::Rect* sourceRect, qt::CodecFlags flags, qt::Ptr data,
                                  int32_t* dataSize, uint8_t* similarity, void* completion) {
    return qt::CompressSequenceFrame(sequence, sourcePixMap, sourceRect, flags, data, dataSize, similarity,
                                     completion);
}

// Rewrites the record in place: value 300 at scale 600 becomes 15000 at scale 30000, still half a
// second.
void qtConvertTimeScale(qt::TimeRecord* time, qt::TimeScale newScale) {
    qt::ConvertTimeScale(time, newScale);
}

// Scales when the two rectangles differ in size. The pixels of both worlds should be locked during
// the copy, and a null mask means no extra clipping.
void qtCopyBits(qt::GWorldPtr source, qt::GWorldPtr destination, const qt::Rect* sourceRect,
                const qt::Rect* destinationRect, int16_t mode, qt::RgnHandle mask) {
    qt::CopyBits(source, destination, sourceRect, destinationRect, mode, mask);
}

qt::OSErr qtCopyMovieSettings(qt::Movie source, qt::Movie destination) {
    return qt::CopyMovieSettings(source, destination);
}

// Leaves the new file open, so refNum has to be closed with qtCloseMovieFile, and the returned
// movie disposed separately.
qt::OSErr qtCreateMovieFile(const qt::FSSpec* file, qt::OSType creator, int16_t scriptTag, int32_t flags,
                            int16_t* refNum, qt::Movie* movie) {
    return qt::CreateMovieFile(file, creator, scriptTag, flags, refNum, movie);
}

qt::OSErr qtDecompressSequenceBeginS(qt::ImageSequence* sequence, qt::Handle description, qt::Ptr data,
                                     int32_t dataSize, qt::GWorldPtr port, qt::GDHandle device,
                                     const qt::Rect* sourceRect, void* matrix, int16_t mode,
                                     qt::RgnHandle mask, qt::CodecFlags flags, qt::CodecQ accuracy,
                                     qt::CodecComponent codec) {
    return qt::DecompressSequenceBeginS(sequence, description, data, dataSize, port, device, sourceRect,
                                        matrix, mode, mask, flags, accuracy, codec);
}

qt::OSErr qtDecompressSequenceFrameWhen(qt::ImageSequence sequence, qt::Ptr data, int32_t dataSize,
                                        qt::CodecFlags inFlags, qt::CodecFlags* outFlags, void* completion,
                                        const qt::ICMFrameTimeRecord* frameTime) {
    return qt::DecompressSequenceFrameWhen(sequence, data, dataSize, inFlags, outFlags, completion,
                                           frameTime);
}

qt::OSErr qtDisposeCodecNameList(qt::CodecNameList* list) {
    return qt::DisposeCodecNameList(list);
}

void qtDisposeTimeBase(qt::TimeBase base) {
    qt::DisposeTimeBase(base);
}

qt::OSErr qtDisposeUserData(qt::UserData userData) {
    return qt::DisposeUserData(userData);
}

bool qtEmptyRect(const qt::Rect* rect) {
    return qt::EmptyRect(rect);
}

qt::OSErr qtFSClose(int16_t refNum) {
    return qt::FSClose(refNum);
}

// Argument order differs from qtOpenMovieFile: permission comes before refNum. The reference is
// closed with qtFSClose.
qt::OSErr qtFSpOpenDF(const qt::FSSpec* file, int8_t permission, int16_t* refNum) {
    return qt::FSpOpenDF(file, permission, refNum);
}

qt::OSErr qtFindCodec(qt::CodecType cType, qt::CodecComponent preferredCodec, qt::CodecComponent* compressor,
                      qt::CodecComponent* decompressor) {
    return qt::FindCodec(cType, preferredCodec, compressor, decompressor);
}

qt::OSErr qtGetCodecInfo(qt::CodecInfo* info, qt::CodecType cType, qt::CodecComponent codec) {
    return qt::GetCodecInfo(info, cType, codec);
}

// Allocates the list and stores its address through the double pointer. The caller releases it
// with qtDisposeCodecNameList.
qt::OSErr qtGetCodecNameList(qt::CodecNameList** list, int16_t showAll) {
    return qt::GetCodecNameList(list, showAll);
}

qt::OSErr qtGetComponentInfo(qt::Component component, qt::ComponentDescription* description, qt::Handle name,
                             qt::Handle info, qt::Handle icon) {
    return qt::GetComponentInfo(component, description, name, info, icon);
}

qt::OSErr qtGetCompressionInfo(int16_t compressionID, qt::OSType format, int16_t numChannels,
                               int16_t sampleSize, qt::CompressionInfo* info) {
    return qt::GetCompressionInfo(compressionID, format, numChannels, sampleSize, info);
}

// Writes a Pascal string: the first byte is the length and no terminating zero is added. Provide
// 256 bytes, enough for the length byte and 255 characters.
qt::OSErr qtGetCompressionName(qt::OSType format, uint8_t* name) {
    return qt::GetCompressionName(format, name);
}

qt::GDHandle qtGetGWorldDevice(qt::GWorldPtr world) {
    return qt::GetGWorldDevice(world);
}

qt::GDHandle qtGetMainDevice() {
    return qt::GetMainDevice();
}

qt::OSErr qtGetMaxCompressionSize(qt::Handle sourcePixMap, const qt::Rect* sourceRect, int16_t colorDepth,
                                  qt::CodecQ quality, qt::CodecType cType, qt::CodecComponent codec,
                                  int32_t* size) {
    return qt::GetMaxCompressionSize(sourcePixMap, sourceRect, colorDepth, quality, cType, codec, size);
}

qt::TimeValue qtGetMediaDuration(qt::Media media) {
    return qt::GetMediaDuration(media);
}

int32_t qtGetMediaSampleDescriptionCount(qt::Media media) {
    return qt::GetMediaSampleDescriptionCount(media);
}

bool qtGetMovieActive(qt::Movie movie) {
    return qt::GetMovieActive(movie);
}

qt::RgnHandle qtGetMovieClipRgn(qt::Movie movie) {
    return qt::GetMovieClipRgn(movie);
}

void qtGetMovieGWorld(qt::Movie movie, qt::GWorldPtr* port, qt::GDHandle* device) {
    qt::GetMovieGWorld(movie, port, device);
}

void qtGetPort(qt::GrafPtr* port) {
    qt::GetPort(port);
}

int32_t qtGetPtrSize(qt::Ptr block) {
    return qt::GetPtrSize(block);
}

qt::UserData qtGetTrackUserData(qt::Track track) {
    return qt::GetTrackUserData(track);
}

int16_t qtGetTrackVolume(qt::Track track) {
    return qt::GetTrackVolume(track);
}

qt::OSErr qtGraphicsImportGetBoundsRect(qt::GraphicsImportComponent importer, qt::Rect* bounds) {
    return qt::GraphicsImportGetBoundsRect(importer, bounds);
}

qt::OSErr qtGraphicsImportSetDataFile(qt::GraphicsImportComponent importer, const qt::FSSpec* file) {
    return qt::GraphicsImportSetDataFile(importer, file);
}

qt::ComponentResult qtImageCodecRequestSettings(qt::MovieExportComponent codec, qt::Handle settings,
                                                qt::Rect* where, void* filterProc) {
    return qt::ImageCodecRequestSettings(codec, settings, where, filterProc);
}

qt::ComponentResult qtImageCodecSetSettings(qt::MovieExportComponent codec, qt::Handle settings) {
    return qt::ImageCodecSetSettings(codec, settings);
}

// Converts in place relative to the current port's origin, so select the intended port with
// qtMacSetPort first.
void qtLocalToGlobal(qt::Point* point) {
    qt::LocalToGlobal(point);
}

void qtMacSetPort(qt::GrafPtr port) {
    qt::MacSetPort(port);
}

qt::OSErr qtMakeFilePreview(int16_t refNum, void* progress) {
    return qt::MakeFilePreview(refNum, progress);
}

qt::OSErr qtMakeImageDescriptionForPixMap(qt::Handle pixMap, qt::Handle* description) {
    return qt::MakeImageDescriptionForPixMap(pixMap, description);
}

// Call before qtHLock when a handle will stay locked for a while. Moving it to the top of the heap
// first keeps the locked block from splitting free memory.
void qtMoveHHi(qt::Handle handle) {
    qt::MoveHHi(handle);
}

qt::Handle qtNewHandleClear(int32_t size) {
    return qt::NewHandleClear(size);
}

qt::Movie qtNewMovie(int32_t flags) {
    return qt::NewMovie(flags);
}

qt::Ptr qtNewPtrClear(int32_t size) {
    return qt::NewPtrClear(size);
}

qt::TimeBase qtNewTimeBase() {
    return qt::NewTimeBase();
}

qt::OSErr qtNewUserData(qt::UserData* userData) {
    return qt::NewUserData(userData);
}

void qtOffsetRect(qt::Rect* rect, int16_t dh, int16_t dv) {
    qt::OffsetRect(rect, dh, dv);
}

qt::PicHandle qtOpenPicture(const qt::Rect* frame) {
    return qt::OpenPicture(frame);
}

// Allocates a new handle and copies size bytes into it. The source can be released afterwards, and
// the caller owns the handle.
qt::OSErr qtPtrToHand(const void* source, qt::Handle* handle, int32_t size) {
    return qt::PtrToHand(source, handle, size);
}

int16_t qtQTCountChildrenOfType(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type) {
    return qt::QTCountChildrenOfType(container, parent, type);
}

qt::OSErr qtQTCreateStandardParameterDialog(qt::QTAtomContainer effectList, qt::QTAtomContainer parameters,
                                            int32_t dialogOptions, qt::QTParameterDialog* dialog) {
    return qt::QTCreateStandardParameterDialog(effectList, parameters, dialogOptions, dialog);
}

qt::OSErr qtQTDismissStandardParameterDialog(qt::QTParameterDialog dialog) {
    return qt::QTDismissStandardParameterDialog(dialog);
}

qt::OSErr qtQTDisposeAtomContainer(qt::QTAtomContainer container) {
    return qt::QTDisposeAtomContainer(container);
}

// The index starts at 1 and runs to the count from qtQTCountChildrenOfType. A parent of zero means
// the top level of the container, and a zero result means no such child.
qt::QTAtom qtQTFindChildByIndex(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type,
                                int16_t index, qt::QTAtomID* id) {
    return qt::QTFindChildByIndex(container, parent, type, index, id);
}

// Gives a pointer into the container, not a copy. Hold qtQTLockContainer around its use, since
// container memory can move, and don't free the pointer.
qt::OSErr qtQTGetAtomDataPtr(qt::QTAtomContainer container, qt::QTAtom atom, int32_t* dataSize,
                             qt::Ptr* atomData) {
    return qt::QTGetAtomDataPtr(container, atom, dataSize, atomData);
}

qt::OSErr qtQTGetEffectsList(qt::QTAtomContainer* list, int32_t minSources, int32_t maxSources,
                             int32_t getOptions) {
    return qt::QTGetEffectsList(list, minSources, maxSources, getOptions);
}

// Zero for both id and index appends the child with a unique id. Inserting can shift the
// container's contents, so look up atoms found earlier again before using them.
qt::OSErr qtQTInsertChild(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type,
                          qt::QTAtomID id, int16_t index, int32_t dataSize, const void* data,
                          qt::QTAtom* newAtom) {
    return qt::QTInsertChild(container, parent, type, id, index, dataSize, data, newAtom);
}

qt::OSErr qtQTIsStandardParameterDialogEvent(qt::EventRecord* event, qt::QTParameterDialog dialog) {
    return qt::QTIsStandardParameterDialogEvent(event, dialog);
}

qt::OSErr qtQTLockContainer(qt::QTAtomContainer container) {
    return qt::QTLockContainer(container);
}

void qtQTMLSetWindowWndProc(win32::Hwnd window, qt::QTMLWndProc proc) {
    qt::QTMLSetWindowWndProc(window, proc);
}

qt::OSErr qtQTNewAtomContainer(qt::QTAtomContainer* container) {
    return qt::QTNewAtomContainer(container);
}

qt::OSErr qtQTStandardParameterDialogDoAction(qt::QTParameterDialog dialog, int32_t action, void* params) {
    return qt::QTStandardParameterDialogDoAction(dialog, action, params);
}

qt::OSErr qtQTUnlockContainer(qt::QTAtomContainer container) {
    return qt::QTUnlockContainer(container);
}

void qtRectRgn(qt::RgnHandle region, const qt::Rect* rect) {
    qt::RectRgn(region, rect);
}

qt::OSErr qtSetCSequenceDataRateParams(qt::ImageSequence sequence, qt::DataRateParams* params) {
    return qt::SetCSequenceDataRateParams(sequence, params);
}

qt::OSErr qtSetCSequenceKeyFrameRate(qt::ImageSequence sequence, int32_t keyFrameRate) {
    return qt::SetCSequenceKeyFrameRate(sequence, keyFrameRate);
}

qt::OSErr qtSetCSequenceQuality(qt::ImageSequence sequence, qt::CodecQ spatialQuality,
                                qt::CodecQ temporalQuality) {
    return qt::SetCSequenceQuality(sequence, spatialQuality, temporalQuality);
}

void qtSetDeviceAttribute(qt::GDHandle device, int16_t attribute, bool value) {
    qt::SetDeviceAttribute(device, attribute, value);
}

qt::OSErr qtSetEOF(int16_t refNum, int32_t size) {
    return qt::SetEOF(refNum, size);
}

void qtSetGDevice(qt::GDHandle device) {
    qt::SetGDevice(device);
}

qt::OSErr qtSetMediaSampleDescription(qt::Media media, int32_t index, qt::Handle description) {
    return qt::SetMediaSampleDescription(media, index, description);
}

void qtSetMediaTimeScale(qt::Media media, qt::TimeScale scale) {
    qt::SetMediaTimeScale(media, scale);
}

void qtSetModelessDialogCallbackProc(void* dialog, qt::QTModelessCallbackProcPtr proc) {
    qt::SetModelessDialogCallbackProc(dialog, proc);
}

void qtSetMovieActive(qt::Movie movie, bool active) {
    qt::SetMovieActive(movie, active);
}

qt::OSErr qtSetMovieColorTable(qt::Movie movie, qt::CTabHandle table) {
    return qt::SetMovieColorTable(movie, table);
}

qt::OSErr qtSetMovieDefaultDataRef(qt::Movie movie, qt::Handle dataRef, qt::OSType dataRefType) {
    return qt::SetMovieDefaultDataRef(movie, dataRef, dataRefType);
}

void qtSetMovieSelection(qt::Movie movie, qt::TimeValue selectionTime, qt::TimeValue selectionDuration) {
    qt::SetMovieSelection(movie, selectionTime, selectionDuration);
}

// The record carries its own scale, so the time may be in units other than the movie's.
// qtSetMovieTimeValue takes a bare number already in the movie's scale.
void qtSetMovieTime(qt::Movie movie, const qt::TimeRecord* time) {
    qt::SetMovieTime(movie, time);
}

void qtSetMovieTimeScale(qt::Movie movie, qt::TimeScale scale) {
    qt::SetMovieTimeScale(movie, scale);
}

// Arguments run left, top, right, bottom, whereas a QuickDraw Rect stores top, left, bottom,
// right. Don't copy the order from one to the other.
void qtSetRect(qt::Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    qt::SetRect(rect, left, top, right, bottom);
}

void qtSetTimeBaseRate(qt::TimeBase base, qt::Fixed rate) {
    qt::SetTimeBaseRate(base, rate);
}

// The value is read in the scale given beside it: 48000 with scale 48000 sets the time base to one
// second.
void qtSetTimeBaseValue(qt::TimeBase base, qt::TimeValue value, qt::TimeScale scale) {
    qt::SetTimeBaseValue(base, value, scale);
}

// Takes a plain pointer and byte count, and replaces the item at index, whereas qtAddUserData
// takes a handle and appends.
qt::OSErr qtSetUserDataItem(qt::UserData userData, const void* data, int32_t size, qt::OSType type,
                            int32_t index) {
    return qt::SetUserDataItem(userData, data, size, type, index);
}

qt::ComponentResult qtSoundComponentGetInfo(qt::MovieExportComponent instance, void* source,
                                            qt::OSType selector, void* info) {
    return qt::SoundComponentGetInfo(instance, source, selector, info);
}

qt::ComponentResult qtSoundComponentSetInfo(qt::MovieExportComponent instance, void* source,
                                            qt::OSType selector, void* info) {
    return qt::SoundComponentSetInfo(instance, source, selector, info);
}

qt::OSErr qtSoundConverterSetInfo(qt::SoundConverter converter, qt::OSType selector, void* info) {
    return qt::SoundConverterSetInfo(converter, selector, info);
}

// Builds a text sample and adds it to the handler's media, so the media must be between
// qtBeginMediaEdits and qtEndMediaEdits. The size is in bytes, the duration is in media units, and
// sampleTime reports where the sample landed, ready for qtInsertMediaIntoTrack.
qt::ComponentResult
qtTextMediaAddTextSample(qt::MediaHandler handler, qt::Ptr text, uint32_t size, int16_t fontNumber,
                         int16_t fontSize, uint8_t textFace, qt::RGBColor* textColor, qt::RGBColor* backColor,
                         int16_t textJustification, qt::Rect* textBox, int32_t displayFlags,
                         qt::TimeValue scrollDelay, int16_t hiliteStart, int16_t hiliteEnd,
                         qt::RGBColor* hiliteColor, qt::TimeValue duration, qt::TimeValue* sampleTime) {
    return qt::TextMediaAddTextSample(handler, text, size, fontNumber, fontSize, textFace, textColor,
                                      backColor, textJustification, textBox, displayFlags, scrollDelay,
                                      hiliteStart, hiliteEnd, hiliteColor, duration, sampleTime);
}

} // extern "C"
