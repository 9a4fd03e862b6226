// Yolvin's plain forwarders: each export passes its arguments to the QuickTime call of its name.
#include "media/quicktime/Yolvin.h"

extern "C" {

qt::Component qtFindNextComponent(qt::Component previous, const qt::ComponentDescription* looking) {
    return qt::FindNextComponent(previous, looking);
}

qt::OSErr qtOpenMovieFile(const qt::FSSpec* file, int16_t* refNum, int8_t permission) {
    return qt::OpenMovieFile(file, refNum, permission);
}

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

qt::OSErr qtGetMoviesError() {
    return qt::GetMoviesError();
}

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

qt::Track qtGetMovieIndTrack(qt::Movie movie, int32_t index) {
    return qt::GetMovieIndTrack(movie, index);
}

qt::Track qtGetMovieIndTrackType(qt::Movie movie, int32_t index, qt::OSType type, int32_t flags) {
    return qt::GetMovieIndTrackType(movie, index, type, flags);
}

qt::Media qtGetTrackMedia(qt::Track track) {
    return qt::GetTrackMedia(track);
}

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

qt::OSErr qtGetMediaSample(qt::Media media, qt::Handle dataOut, int32_t maxSizeToGrow, int32_t* size,
                           qt::TimeValue time, qt::TimeValue* sampleTime, qt::TimeValue* durationPerSample,
                           qt::Handle sampleDescription, int32_t* sampleDescriptionIndex,
                           int32_t maxNumberOfSamples, int32_t* numberOfSamples, int16_t* sampleFlags) {
    return qt::GetMediaSample(media, dataOut, maxSizeToGrow, size, time, sampleTime, durationPerSample,
                              sampleDescription, sampleDescriptionIndex, maxNumberOfSamples, numberOfSamples,
                              sampleFlags);
}

qt::TimeValue qtTrackTimeToMediaTime(qt::TimeValue value, qt::Track track) {
    return qt::TrackTimeToMediaTime(value, track);
}

qt::OSErr qtGetMediaSampleDescription(qt::Media media, int32_t index, qt::Handle description) {
    return qt::GetMediaSampleDescription(media, index, description);
}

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

void qtGetMovieNextInterestingTime(qt::Movie movie, int16_t flags, int16_t numberOfMediaTypes,
                                   const qt::OSType* whichMediaTypes, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration) {
    qt::GetMovieNextInterestingTime(movie, flags, numberOfMediaTypes, whichMediaTypes, time, rate,
                                    interestingTime, interestingDuration);
}

void qtGetMediaHandlerDescription(qt::Media media, qt::OSType* mediaType, std::string* name) {
    qt::GetMediaHandlerDescription(media, mediaType, name);
}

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

void qtSetMovieGWorld(qt::Movie movie, qt::GWorldPtr world) {
    qt::SetMovieGWorld(movie, world);
}

void qtKillPicture(qt::PicHandle picture) {
    qt::KillPicture(picture);
}

qt::OSErr qtPutMovieIntoTypedHandle(qt::Movie movie, qt::Track* targetTrack, qt::OSType handleType,
                                    qt::Handle publicMovie, qt::TimeValue start, qt::TimeValue duration,
                                    int32_t flags, void* userComp) {
    return qt::PutMovieIntoTypedHandle(movie, targetTrack, handleType, publicMovie, start, duration, flags,
                                       userComp);
}

qt::OSErr qtNewGWorld(qt::GWorldPtr* world, qt::OSType pixelFormat, const qt::Rect* bounds) {
    return qt::NewGWorld(world, pixelFormat, bounds);
}

qt::OSErr qtNewGWorldFromPtr(qt::GWorldPtr* world, qt::OSType pixelFormat, const qt::Rect* bounds,
                             uint8_t* memory, int32_t rowBytes) {
    return qt::NewGWorldFromPtr(world, pixelFormat, bounds, memory, rowBytes);
}

void qtDisposeGWorld(qt::GWorldPtr world) {
    qt::DisposeGWorld(world);
}

bool qtLockPixels(qt::GWorldPtr world) {
    return qt::LockPixels(world);
}

void qtUnlockPixels(qt::GWorldPtr world) {
    qt::UnlockPixels(world);
}

uint8_t* qtGetPixBaseAddr(qt::GWorldPtr world) {
    return qt::GetPixBaseAddr(world);
}

void qtSetGWorld(qt::GWorldPtr port, void* device) {
    qt::SetGWorld(port, device);
}

void qtGetGWorld(qt::GWorldPtr* port, void** device) {
    qt::GetGWorld(port, device);
}

qt::GWorldPtr qtCreatePortAssociation(win32::Hwnd window, qt::Ptr storage, int32_t flags) {
    return qt::CreatePortAssociation(window, storage, flags);
}

qt::GWorldPtr qtGetNativeWindowPort(win32::Hwnd window) {
    return qt::GetNativeWindowPort(window);
}

qt::Handle qtNewHandle(int32_t size) {
    return qt::NewHandle(size);
}

void qtDisposeHandle(qt::Handle handle) {
    qt::DisposeHandle(handle);
}

int32_t qtGetHandleSize(qt::Handle handle) {
    return qt::GetHandleSize(handle);
}

qt::OSErr qtSetHandleSize(qt::Handle handle, int32_t size) {
    return qt::SetHandleSize(handle, size);
}

void qtHLock(qt::Handle handle) {
    qt::HLock(handle);
}

void qtHUnlock(qt::Handle handle) {
    qt::HUnlock(handle);
}

void qtDisposePtr(qt::Ptr block) {
    qt::DisposePtr(block);
}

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

qt::OSErr qtGraphicsImportSetBoundsRect(qt::GraphicsImportComponent importer, const qt::Rect* bounds) {
    return qt::GraphicsImportSetBoundsRect(importer, bounds);
}

qt::OSErr qtGraphicsImportDraw(qt::GraphicsImportComponent importer) {
    return qt::GraphicsImportDraw(importer);
}

qt::OSErr qtSoundConverterOpen(const qt::SoundComponentData* inputFormat,
                               const qt::SoundComponentData* outputFormat, qt::SoundConverter* converter) {
    return qt::SoundConverterOpen(inputFormat, outputFormat, converter);
}

qt::OSErr qtSoundConverterClose(qt::SoundConverter converter) {
    return qt::SoundConverterClose(converter);
}

qt::OSErr qtSoundConverterGetBufferSizes(qt::SoundConverter converter, uint32_t inputBytesTarget,
                                         uint32_t* inputFrames, uint32_t* inputBytes, uint32_t* outputBytes) {
    return qt::SoundConverterGetBufferSizes(converter, inputBytesTarget, inputFrames, inputBytes,
                                            outputBytes);
}

qt::OSErr qtSoundConverterGetInfo(qt::SoundConverter converter, qt::OSType selector, void* infoPtr) {
    return qt::SoundConverterGetInfo(converter, selector, infoPtr);
}

qt::OSErr qtSoundConverterBeginConversion(qt::SoundConverter converter) {
    return qt::SoundConverterBeginConversion(converter);
}

qt::OSErr qtSoundConverterConvertBuffer(qt::SoundConverter converter, const void* inputPtr,
                                        uint32_t inputFrames, void* outputPtr, uint32_t* outputFrames,
                                        uint32_t* outputBytes) {
    return qt::SoundConverterConvertBuffer(converter, inputPtr, inputFrames, outputPtr, outputFrames,
                                           outputBytes);
}

qt::OSErr qtSoundConverterEndConversion(qt::SoundConverter converter, void* outputPtr, uint32_t* outputFrames,
                                        uint32_t* outputBytes) {
    return qt::SoundConverterEndConversion(converter, outputPtr, outputFrames, outputBytes);
}

void qtSetMoviePlayHints(qt::Movie movie, int32_t flags, int32_t flagsMask) {
    qt::SetMoviePlayHints(movie, flags, flagsMask);
}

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

qt::OSErr qtAddUserData(qt::UserData userData, qt::Handle data, qt::OSType type) {
    return qt::AddUserData(userData, data, type);
}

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

qt::OSErr qtBeginMediaEdits(qt::Media media) {
    return qt::BeginMediaEdits(media);
}

qt::OSErr qtEndMediaEdits(qt::Media media) {
    return qt::EndMediaEdits(media);
}

qt::OSErr qtAddMediaSample(qt::Media media, qt::Handle data, int32_t offset, int32_t size,
                           qt::TimeValue duration, qt::Handle sampleDescription, int32_t numberOfSamples,
                           int16_t sampleFlags, qt::TimeValue* sampleTime) {
    return qt::AddMediaSample(media, data, offset, size, duration, sampleDescription, numberOfSamples,
                              sampleFlags, sampleTime);
}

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

} // extern "C"
