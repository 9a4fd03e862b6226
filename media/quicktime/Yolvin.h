// Yolvin, the QuickTime wrapper the QuickTime importer and exporter link against: accessors of
// QuickTime's pixel-map and port records, start-up with its checks, 64-bit file and sample calls
// that pick the 32-bit or 64-bit form by the installed version, and plain forwarders. Every export
// but the four accessors is "qt" and the name of the QuickTime call it forwards, with that call's
// arguments and result.
#pragma once

#include "outside/quicktime/DataHandlers.h"
#include "outside/quicktime/GraphicsImport.h"
#include "outside/quicktime/Movies.h"
#include "outside/quicktime/Sound.h"
#include "outside/quicktime/Startup.h"
#include "outside/quicktime/WindowPorts.h"

#include <cstdint>
#include <string>

// The exports are the library's interface; everything else in it stays hidden. Some return the
// stand-in's small track records by value, as the calls they forward do: the callers are C++.
#pragma GCC visibility push(default)
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" {

// The 64-bit forms need QuickTime 4.0; an older one answers this.
inline constexpr qt::OSErr kYolvinNeedsQuickTime4 = -2125;

// The pixel map's bounds rectangle (8 bytes at byte 6 of its record).
void GetPixBounds(qt::Handle pixMap, qt::Rect* bounds);
// The pixel map's 16-bit row bytes, sign-extended with its flag bits (callers mask with 0x3FFF).
int32_t GetPixRowBytes(qt::Handle pixMap);
// The port's rectangle when the port is not null; answers bounds.
qt::Rect* GetPortBounds(qt::GWorldPtr port, qt::Rect* bounds);
qt::Handle GetPortPixMap(qt::GWorldPtr port);

// Starts QuickTime: the media layer, a 'grex' component present (-1 and QuickTime terminated again
// when there is none), the version word cached, the Movie Toolbox entered. 0 or the 16-bit error.
qt::OSErr qtQTInitialize();
// Leaves the Movie Toolbox, then terminates QuickTime.
void qtQTTerminate();
// The high 16 bits of 'qtim', cached after the first query; 0 while the query fails.
int32_t qtQTVersion();

// Data handlers of a file: flags 1 opens for reading, 8 for writing. The 64-bit offsets go through
// the 32-bit calls while they fit 31 bits; beyond, QuickTime 4.0 or later is needed.
qt::OSErr qtDHOpen(const qt::FSSpec* file, int32_t flags, qt::DataHandler* handler);
qt::OSErr qtDHClose(qt::DataHandler handler);
qt::OSErr qtDHRead(qt::DataHandler handler, qt::Ptr buffer, const qt::wide* offset, int32_t size);
qt::OSErr qtDHWrite(qt::DataHandler handler, qt::Ptr data, const qt::wide* offset, int32_t size);
qt::OSErr qtDHSetEOF(qt::DataHandler handler, const qt::wide* size);

// One sample reference with a 64-bit offset: a zero high word uses the 32-bit call whatever the low
// word is.
qt::OSErr qtAddMediaSampleReference64(qt::Media media, const qt::wide* offset, uint32_t size,
                                      qt::TimeValue durationPerSample, qt::Handle sampleDescription,
                                      int32_t numberOfSamples, int16_t sampleFlags,
                                      qt::TimeValue* sampleTime);
// The sample reference at the media time with a 64-bit offset: the 64-bit lookup on QuickTime 4.0 or
// later for one sample, else the 32-bit lookup with the high word 0.
qt::OSErr qtGetMediaSampleReference64(qt::Media media, qt::wide* dataOffset, int32_t* size,
                                      qt::TimeValue time, qt::TimeValue* sampleTime,
                                      qt::TimeValue* durationPerSample, qt::Handle sampleDescription,
                                      int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples,
                                      int32_t* numberOfSamples, int16_t* sampleFlags);
qt::OSErr qtGetMediaSampleReference(qt::Media media, int32_t* dataOffset, int32_t* size, qt::TimeValue time,
                                    qt::TimeValue* sampleTime, qt::TimeValue* durationPerSample,
                                    qt::Handle sampleDescription, int32_t* sampleDescriptionIndex,
                                    int32_t maxNumberOfSamples, int32_t* numberOfSamples,
                                    int16_t* sampleFlags);

// 64-bit arithmetic: negative, zero or positive as first is below, equal to or above second; and
// subtraction of an unsigned amount with borrow into the high word (answers the new low word).
int32_t qtWCompare(const qt::wide* first, const qt::wide* second);
uint32_t qtWUSub(qt::wide* value, uint32_t amount);

// Time-code calls: their component results narrowed to 16-bit errors, sign-extended.
qt::MediaHandler qtGetMediaHandler(qt::Media media);
int32_t qtTCGetSourceRef(qt::MediaHandler handler, qt::Handle timeCodeDescription, qt::Handle* sourceRef);
int32_t qtTCSetSourceRef(qt::MediaHandler handler, qt::Handle timeCodeDescription, qt::Handle sourceRef);
int32_t qtTCSetTimeCodeFlags(qt::MediaHandler handler, int32_t flags, int32_t flagsMask);

// The time code at a media time of a time-code media, forwarded as it answers.
qt::ComponentResult qtTCGetTimeCodeAtTime(qt::MediaHandler handler, qt::TimeValue mediaTime,
                                          int32_t* frameNum, qt::TimeCodeDef* definition,
                                          qt::TimeCodeRecord* record, qt::Handle* sourceRef);

// Plain forwarders.
qt::UserData qtGetMovieUserData(qt::Movie movie);
qt::OSErr qtGetUserData(qt::UserData userData, qt::Handle data, qt::OSType type, int32_t index);
qt::OSErr qtAddUserData(qt::UserData userData, qt::Handle data, qt::OSType type);
qt::OSErr qtDisposeMovieTrack(qt::Track track);
qt::Track qtNewMovieTrack(qt::Movie movie, qt::Fixed width, qt::Fixed height, int16_t volume);
qt::Media qtNewTrackMedia(qt::Track track, qt::OSType mediaType, qt::TimeScale scale, qt::Handle dataRef,
                          qt::OSType dataRefType);
qt::OSErr qtBeginMediaEdits(qt::Media media);
qt::OSErr qtEndMediaEdits(qt::Media media);
qt::OSErr qtAddMediaSample(qt::Media media, qt::Handle data, int32_t offset, int32_t size,
                           qt::TimeValue duration, qt::Handle sampleDescription, int32_t numberOfSamples,
                           int16_t sampleFlags, qt::TimeValue* sampleTime);
qt::OSErr qtInsertMediaIntoTrack(qt::Track track, qt::TimeValue trackStart, qt::TimeValue mediaTime,
                                 qt::TimeValue mediaDuration, qt::Fixed mediaRate);
qt::OSErr qtAddTrackReference(qt::Track track, qt::Track referenced, qt::OSType referenceType,
                              int32_t* index);
qt::OSErr qtAddUserDataText(qt::UserData userData, qt::Handle text, qt::OSType type, int32_t index,
                            int16_t regionTag);
qt::OSErr qtRemoveUserData(qt::UserData userData, qt::OSType type, int32_t index);
qt::OSErr qtUpdateMovieResource(qt::Movie movie, int16_t resRefNum, int16_t resId, const char* resName);
qt::OSErr qtGetUserDataText(qt::UserData userData, qt::Handle text, qt::OSType type, int32_t index,
                            int16_t regionTag);
qt::Component qtFindNextComponent(qt::Component previous, const qt::ComponentDescription* looking);
qt::OSErr qtOpenMovieFile(const qt::FSSpec* file, int16_t* refNum, int8_t permission);
qt::OSErr qtNewMovieFromFile(qt::Movie* movie, int16_t refNum, int16_t* resId, const char* resName,
                             int16_t flags, bool* dataRefWasChanged);
qt::OSErr qtCloseMovieFile(int16_t refNum);
void qtDisposeMovie(qt::Movie movie);
qt::OSErr qtGetMoviesError();
qt::TimeScale qtGetMovieTimeScale(qt::Movie movie);
qt::TimeValue qtGetMovieDuration(qt::Movie movie);
void qtGetMovieBox(qt::Movie movie, qt::Rect* box);
void qtSetMovieBox(qt::Movie movie, const qt::Rect* box);
int32_t qtGetMovieTrackCount(qt::Movie movie);
qt::Track qtGetMovieIndTrack(qt::Movie movie, int32_t index);
qt::Track qtGetMovieIndTrackType(qt::Movie movie, int32_t index, qt::OSType type, int32_t flags);
qt::Media qtGetTrackMedia(qt::Track track);
qt::TimeScale qtGetMediaTimeScale(qt::Media media);
int32_t qtGetMediaSampleCount(qt::Media media);
void qtGetMediaNextInterestingTime(qt::Media media, int16_t flags, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration);
qt::OSErr qtGetMediaSample(qt::Media media, qt::Handle dataOut, int32_t maxSizeToGrow, int32_t* size,
                           qt::TimeValue time, qt::TimeValue* sampleTime, qt::TimeValue* durationPerSample,
                           qt::Handle sampleDescription, int32_t* sampleDescriptionIndex,
                           int32_t maxNumberOfSamples, int32_t* numberOfSamples, int16_t* sampleFlags);
qt::TimeValue qtTrackTimeToMediaTime(qt::TimeValue value, qt::Track track);
qt::OSErr qtGetMediaSampleDescription(qt::Media media, int32_t index, qt::Handle description);
qt::OSErr qtGetImageDescriptionExtension(qt::Handle description, qt::Handle* extension, qt::OSType type,
                                         int32_t index);
qt::TimeValue qtGetTrackDuration(qt::Track track);
void qtGetTrackNextInterestingTime(qt::Track track, int16_t flags, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration);
qt::TimeValue qtGetTrackOffset(qt::Track track);
void qtGetMovieNextInterestingTime(qt::Movie movie, int16_t flags, int16_t numberOfMediaTypes,
                                   const qt::OSType* whichMediaTypes, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration);
void qtGetMediaHandlerDescription(qt::Media media, qt::OSType* mediaType, std::string* name);
qt::MovieExportComponent qtOpenDefaultComponent(qt::OSType componentType, qt::OSType componentSubType);
qt::OSErr qtMovieExportSetSampleDescription(qt::MovieExportComponent exporter, qt::Handle description,
                                            qt::OSType mediaType);
// Closes a movie exporter instance.
void qtCloseComponent(qt::MovieExportComponent exporter);
void qtSetTrackEnabled(qt::Track track, bool enabled);
qt::OSErr qtGetMovieDefaultDataRef(qt::Movie movie, qt::Handle* dataRef, qt::OSType* dataRefType);
qt::TimeValue qtGetMovieTime(qt::Movie movie, void* currentTime);
qt::Fixed qtGetMovieRate(qt::Movie movie);
void qtStopMovie(qt::Movie movie);
void qtUpdateMovie(qt::Movie movie);
void qtSetMoviePlayHints(qt::Movie movie, int32_t flags, int32_t flagsMask);
void qtMoviesTask(qt::Movie movie, int32_t maxMilliseconds);
void qtSetMovieTimeValue(qt::Movie movie, qt::TimeValue time);
void qtSetMovieGWorld(qt::Movie movie, qt::GWorldPtr world);
void qtKillPicture(qt::PicHandle picture);
qt::OSErr qtPutMovieIntoTypedHandle(qt::Movie movie, qt::Track* targetTrack, qt::OSType handleType,
                                    qt::Handle publicMovie, qt::TimeValue start, qt::TimeValue duration,
                                    int32_t flags, void* userComp);
qt::OSErr qtNewGWorld(qt::GWorldPtr* world, qt::OSType pixelFormat, const qt::Rect* bounds);
qt::OSErr qtNewGWorldFromPtr(qt::GWorldPtr* world, qt::OSType pixelFormat, const qt::Rect* bounds,
                             uint8_t* memory, int32_t rowBytes);
void qtDisposeGWorld(qt::GWorldPtr world);
bool qtLockPixels(qt::GWorldPtr world);
void qtUnlockPixels(qt::GWorldPtr world);
uint8_t* qtGetPixBaseAddr(qt::GWorldPtr world);
void qtSetGWorld(qt::GWorldPtr port, void* device);
void qtGetGWorld(qt::GWorldPtr* port, void** device);
qt::GWorldPtr qtCreatePortAssociation(win32::Hwnd window, qt::Ptr storage, int32_t flags);
qt::GWorldPtr qtGetNativeWindowPort(win32::Hwnd window);
// Takes the window's port and destroys its port association.
void qtFreeWPort(win32::Hwnd window);
qt::Handle qtNewHandle(int32_t size);
void qtDisposeHandle(qt::Handle handle);
int32_t qtGetHandleSize(qt::Handle handle);
qt::OSErr qtSetHandleSize(qt::Handle handle, int32_t size);
void qtHLock(qt::Handle handle);
// The same operation as qtHLock.
void qtHLockHi(qt::Handle handle);
void qtHUnlock(qt::Handle handle);
void qtDisposePtr(qt::Ptr block);
qt::OSErr qtMemError();
qt::OSErr qtGetGraphicsImporterForFile(const qt::FSSpec* file, qt::GraphicsImportComponent* importer);
qt::OSErr qtGraphicsImportGetImageDescription(qt::GraphicsImportComponent importer,
                                              qt::ImageDescription* description);
qt::OSErr qtGraphicsImportSetBoundsRect(qt::GraphicsImportComponent importer, const qt::Rect* bounds);
qt::OSErr qtGraphicsImportDraw(qt::GraphicsImportComponent importer);
qt::OSErr qtSoundConverterOpen(const qt::SoundComponentData* inputFormat,
                               const qt::SoundComponentData* outputFormat, qt::SoundConverter* converter);
qt::OSErr qtSoundConverterClose(qt::SoundConverter converter);
qt::OSErr qtSoundConverterGetBufferSizes(qt::SoundConverter converter, uint32_t inputBytesTarget,
                                         uint32_t* inputFrames, uint32_t* inputBytes, uint32_t* outputBytes);
qt::OSErr qtSoundConverterGetInfo(qt::SoundConverter converter, qt::OSType selector, void* infoPtr);
qt::OSErr qtSoundConverterBeginConversion(qt::SoundConverter converter);
qt::OSErr qtSoundConverterConvertBuffer(qt::SoundConverter converter, const void* inputPtr,
                                        uint32_t inputFrames, void* outputPtr, uint32_t* outputFrames,
                                        uint32_t* outputBytes);
qt::OSErr qtSoundConverterEndConversion(qt::SoundConverter converter, void* outputPtr, uint32_t* outputFrames,
                                        uint32_t* outputBytes);

} // extern "C"

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#pragma GCC visibility pop
