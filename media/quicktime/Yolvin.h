// Yolvin, the QuickTime wrapper the QuickTime importer and exporter link against: accessors of
// QuickTime's pixel-map and port records, start-up with its checks, 64-bit file and sample calls
// that pick the 32-bit or 64-bit form by the installed version, and plain forwarders. Every export
// but the four accessors is "qt" and the name of the QuickTime call it forwards, with that call's
// arguments and result.
#pragma once

#include "outside/quicktime/AtomContainers.h"
#include "outside/quicktime/Compression.h"
#include "outside/quicktime/DataHandlers.h"
#include "outside/quicktime/GraphicsImport.h"
#include "outside/quicktime/MovieSettings.h"
#include "outside/quicktime/Movies.h"
#include "outside/quicktime/QuickDraw.h"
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
// The handle is the kind that GetPixBounds and GetPixRowBytes take, so the usual path is port,
// pixel map, then row bytes.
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
// For a handler that qtDHOpen answered with success. After a failed open there is nothing for the
// caller to close, as the pointer was left null.
qt::OSErr qtDHClose(qt::DataHandler handler);
// The offset is passed by pointer, and a null one answers paramErr before QuickTime is called. The
// first offset that needs the 64-bit form is 0x80000000.
qt::OSErr qtDHRead(qt::DataHandler handler, qt::Ptr buffer, const qt::wide* offset, int32_t size);
// Follows the same offset rule as qtDHRead, so a file can be written up to the 2 GB mark on an old
// QuickTime and is refused from there on with kYolvinNeedsQuickTime4.
qt::OSErr qtDHWrite(qt::DataHandler handler, qt::Ptr data, const qt::wide* offset, int32_t size);
// Here the pointer gives the wanted length of the file, not a position to write at.
qt::OSErr qtDHSetEOF(qt::DataHandler handler, const qt::wide* size);

// Writes the movie resource into the data fork at the 64-bit offset, the 32-bit form while the offset
// fits 31 bits.
qt::OSErr qtPutMovieIntoDataFork64(qt::Movie movie, int16_t refNum, const qt::wide* offset, int32_t maxSize);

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
// The offset is a signed 32-bit value, so one from 0x80000000 up reads as negative. Use
// qtGetMediaSampleReference64 where files may be that large.
qt::OSErr qtGetMediaSampleReference(qt::Media media, int32_t* dataOffset, int32_t* size, qt::TimeValue time,
                                    qt::TimeValue* sampleTime, qt::TimeValue* durationPerSample,
                                    qt::Handle sampleDescription, int32_t* sampleDescriptionIndex,
                                    int32_t maxNumberOfSamples, int32_t* numberOfSamples,
                                    int16_t* sampleFlags);

// 64-bit arithmetic: negative, zero or positive as first is below, equal to or above second; and
// subtraction of an unsigned amount with borrow into the high word (answers the new low word).
int32_t qtWCompare(const qt::wide* first, const qt::wide* second);
// Changes value in place. The answer is the low word alone, so the high word must be read back
// from value.
uint32_t qtWUSub(qt::wide* value, uint32_t amount);

// Time-code calls: their component results narrowed to 16-bit errors, sign-extended.
qt::MediaHandler qtGetMediaHandler(qt::Media media);
// A failure arrives as a negative number that can be compared with the usual error constants,
// since the 16-bit value is sign-extended.
int32_t qtTCGetSourceRef(qt::MediaHandler handler, qt::Handle timeCodeDescription, qt::Handle* sourceRef);
int32_t qtTCSetSourceRef(qt::MediaHandler handler, qt::Handle timeCodeDescription, qt::Handle sourceRef);
// Only the flag bits set in flagsMask are changed; the others keep their state.
int32_t qtTCSetTimeCodeFlags(qt::MediaHandler handler, int32_t flags, int32_t flagsMask);

// The time code at a media time of a time-code media, forwarded as it answers.
qt::ComponentResult qtTCGetTimeCodeAtTime(qt::MediaHandler handler, qt::TimeValue mediaTime,
                                          int32_t* frameNum, qt::TimeCodeDef* definition,
                                          qt::TimeCodeRecord* record, qt::Handle* sourceRef);

// Plain forwarders.
qt::UserData qtGetMovieUserData(qt::Movie movie);
// User data items of one type are counted from 1, so the first item has index 1 and not 0.
qt::OSErr qtGetUserData(qt::UserData userData, qt::Handle data, qt::OSType type, int32_t index);
// Adds a further item of the type; it does not replace one. To overwrite an item use
// qtSetUserDataItem with its index.
qt::OSErr qtAddUserData(qt::UserData userData, qt::Handle data, qt::OSType type);
qt::OSErr qtDisposeMovieTrack(qt::Track track);
// Width and height are 16.16 fixed-point numbers: 720 pixels are passed as 720 x 65536 =
// 0x02D00000. A plain 720 would mean a tiny fraction of a pixel. The volume is 8.8 fixed point,
// with 0x0100 as full volume.
qt::Track qtNewMovieTrack(qt::Movie movie, qt::Fixed width, qt::Fixed height, int16_t volume);
// The scale is the number of media time units in a second and sets the meaning of the durations
// given with this media's samples. A track has one media, so call this once for a new track.
qt::Media qtNewTrackMedia(qt::Track track, qt::OSType mediaType, qt::TimeScale scale, qt::Handle dataRef,
                          qt::OSType dataRefType);
// Must come before qtAddMediaSample, which writes sample data into the media, and be matched by
// qtEndMediaEdits.
qt::OSErr qtBeginMediaEdits(qt::Media media);
qt::OSErr qtEndMediaEdits(qt::Media media);
// The duration is that of one sample and not of the whole run: 10 samples of duration 100 fill
// 1000 units. The size is the byte count of them together.
qt::OSErr qtAddMediaSample(qt::Media media, qt::Handle data, int32_t offset, int32_t size,
                           qt::TimeValue duration, qt::Handle sampleDescription, int32_t numberOfSamples,
                           int16_t sampleFlags, qt::TimeValue* sampleTime);
// Samples added to a media do not show up in the movie until this call places them in the track.
// The track start is in the movie's time scale, while media time and duration are in the media's.
// A rate of 0x00010000 is normal speed.
qt::OSErr qtInsertMediaIntoTrack(qt::Track track, qt::TimeValue trackStart, qt::TimeValue mediaTime,
                                 qt::TimeValue mediaDuration, qt::Fixed mediaRate);
qt::OSErr qtAddTrackReference(qt::Track track, qt::Track referenced, qt::OSType referenceType,
                              int32_t* index);
// The region tag names the language of the text, so one item can hold the same text in several
// languages.
qt::OSErr qtAddUserDataText(qt::UserData userData, qt::Handle text, qt::OSType type, int32_t index,
                            int16_t regionTag);
// Later items of the type move down by one after a removal. To clear a type, remove index 1
// repeatedly or go from the last index to the first.
qt::OSErr qtRemoveUserData(qt::UserData userData, qt::OSType type, int32_t index);
qt::OSErr qtUpdateMovieResource(qt::Movie movie, int16_t resRefNum, int16_t resId, const char* resName);
qt::OSErr qtGetUserDataText(qt::UserData userData, qt::Handle text, qt::OSType type, int32_t index,
                            int16_t regionTag);
// Pass null to start a search and the last answer to go on with it; null comes back when nothing
// further matches.
qt::Component qtFindNextComponent(qt::Component previous, const qt::ComponentDescription* looking);
// First step of loading a movie: this gives the file's reference number, qtNewMovieFromFile builds
// the movie from it, and qtCloseMovieFile gives the number back. The number must be closed even
// when building the movie fails.
qt::OSErr qtOpenMovieFile(const qt::FSSpec* file, int16_t* refNum, int8_t permission);
qt::OSErr qtNewMovieFromFile(qt::Movie* movie, int16_t refNum, int16_t* resId, const char* resName,
                             int16_t flags, bool* dataRefWasChanged);
qt::OSErr qtCloseMovieFile(int16_t refNum);
// Frees the movie with its tracks and media, so Track and Media values taken from it must not be
// used afterwards.
void qtDisposeMovie(qt::Movie movie);
// The way to learn about failures of Movie Toolbox calls that return a track, a media or nothing
// instead of an error. Read it straight after the call in question, before another one replaces
// the value.
qt::OSErr qtGetMoviesError();
qt::TimeScale qtGetMovieTimeScale(qt::Movie movie);
// In units of the movie's time scale: a duration of 3000 at scale 600 is 5 seconds.
qt::TimeValue qtGetMovieDuration(qt::Movie movie);
void qtGetMovieBox(qt::Movie movie, qt::Rect* box);
void qtSetMovieBox(qt::Movie movie, const qt::Rect* box);
int32_t qtGetMovieTrackCount(qt::Movie movie);
// Tracks are numbered from 1 up to and including qtGetMovieTrackCount. Numbers shift when a track
// is disposed of, so do not keep them across a removal.
qt::Track qtGetMovieIndTrack(qt::Movie movie, int32_t index);
qt::Track qtGetMovieIndTrackType(qt::Movie movie, int32_t index, qt::OSType type, int32_t flags);
qt::Media qtGetTrackMedia(qt::Track track);
// Often differs from the movie's time scale, so times from the two must be converted before they
// are compared or added.
qt::TimeScale qtGetMediaTimeScale(qt::Media media);
int32_t qtGetMediaSampleCount(qt::Media media);
// Steps through samples or edits by time. The sign of rate gives the direction of the search, and
// an interesting time of -1 says that there is none left, so loops have to test for it.
void qtGetMediaNextInterestingTime(qt::Media media, int16_t flags, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration);
// Copies sample data, where qtGetMediaSampleReference tells only where it lies. The sample time
// may be earlier than the time asked for, because the sample found is the one that covers it.
qt::OSErr qtGetMediaSample(qt::Media media, qt::Handle dataOut, int32_t maxSizeToGrow, int32_t* size,
                           qt::TimeValue time, qt::TimeValue* sampleTime, qt::TimeValue* durationPerSample,
                           qt::Handle sampleDescription, int32_t* sampleDescriptionIndex,
                           int32_t maxNumberOfSamples, int32_t* numberOfSamples, int16_t* sampleFlags);
// Takes a time in the movie's scale and answers one in the media's scale. It gives -1 where the
// track holds no media at that time, so check before using the result for a sample lookup.
qt::TimeValue qtTrackTimeToMediaTime(qt::TimeValue value, qt::Track track);
// Descriptions are counted from 1, which fits the sampleDescriptionIndex that the sample lookups
// give back.
qt::OSErr qtGetMediaSampleDescription(qt::Media media, int32_t index, qt::Handle description);
qt::OSErr qtGetImageDescriptionExtension(qt::Handle description, qt::Handle* extension, qt::OSType type,
                                         int32_t index);
// Given in the movie's time scale, unlike qtGetMediaDuration, which uses the media's own.
qt::TimeValue qtGetTrackDuration(qt::Track track);
void qtGetTrackNextInterestingTime(qt::Track track, int16_t flags, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration);
// The empty time before the track's first content, in the movie's time scale.
qt::TimeValue qtGetTrackOffset(qt::Track track);
void qtGetMovieNextInterestingTime(qt::Movie movie, int16_t flags, int16_t numberOfMediaTypes,
                                   const qt::OSType* whichMediaTypes, qt::TimeValue time, qt::Fixed rate,
                                   qt::TimeValue* interestingTime, qt::TimeValue* interestingDuration);
// The name comes back in a std::string, so despite the C linkage a caller must be C++ built with a
// matching standard library.
void qtGetMediaHandlerDescription(qt::Media media, qt::OSType* mediaType, std::string* name);
// Answers null when no component fits or it cannot be opened. An instance obtained here is given
// back through qtCloseComponent.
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
// Changes the hints whose bits are set in flagsMask and leaves the rest: flags 0 with mask 4
// clears that one bit.
void qtSetMoviePlayHints(qt::Movie movie, int32_t flags, int32_t flagsMask);
// A playing movie advances and draws during this call, so it has to be called again and again
// while the movie runs.
void qtMoviesTask(qt::Movie movie, int32_t maxMilliseconds);
// The value is in the movie's own time scale. Use qtSetMovieTime for a time that carries its scale
// with it.
void qtSetMovieTimeValue(qt::Movie movie, qt::TimeValue time);
void qtSetMovieGWorld(qt::Movie movie, qt::GWorldPtr world);
void qtKillPicture(qt::PicHandle picture);
// Start and duration select the part of the movie or track to convert, and the result goes into a
// handle that the caller supplies.
qt::OSErr qtPutMovieIntoTypedHandle(qt::Movie movie, qt::Track* targetTrack, qt::OSType handleType,
                                    qt::Handle publicMovie, qt::TimeValue start, qt::TimeValue duration,
                                    int32_t flags, void* userComp);
qt::OSErr qtNewGWorld(qt::GWorldPtr* world, qt::OSType pixelFormat, const qt::Rect* bounds);
// The pixels stay in the caller's memory, which must outlive the world and hold at least rowBytes
// times the height of bounds. Disposing of the world does not free that memory.
qt::OSErr qtNewGWorldFromPtr(qt::GWorldPtr* world, qt::OSType pixelFormat, const qt::Rect* bounds,
                             uint8_t* memory, int32_t rowBytes);
void qtDisposeGWorld(qt::GWorldPtr world);
// Lock before taking the address with qtGetPixBaseAddr and unlock when done with it. An answer of
// false means that the pixels are not there to be used.
bool qtLockPixels(qt::GWorldPtr world);
void qtUnlockPixels(qt::GWorldPtr world);
uint8_t* qtGetPixBaseAddr(qt::GWorldPtr world);
// Changes the current drawing target for the calls that follow. Save the old pair with qtGetGWorld
// first and set it again afterwards, or later drawing lands in the wrong place.
void qtSetGWorld(qt::GWorldPtr port, void* device);
void qtGetGWorld(qt::GWorldPtr* port, void** device);
// Gives a native window a QuickTime port. Undo it with qtFreeWPort before the window is destroyed.
qt::GWorldPtr qtCreatePortAssociation(win32::Hwnd window, qt::Ptr storage, int32_t flags);
qt::GWorldPtr qtGetNativeWindowPort(win32::Hwnd window);
// Takes the window's port and destroys its port association.
void qtFreeWPort(win32::Hwnd window);
// Answers null when memory runs out; qtMemError then tells the error.
qt::Handle qtNewHandle(int32_t size);
void qtDisposeHandle(qt::Handle handle);
int32_t qtGetHandleSize(qt::Handle handle);
// The block may move when it grows, so pointers taken into it earlier have to be fetched again.
qt::OSErr qtSetHandleSize(qt::Handle handle, int32_t size);
// Keeps the block in place while raw pointers into it are in use. Locks are not counted: one
// qtHUnlock releases the handle however often it was locked.
void qtHLock(qt::Handle handle);
// The same operation as qtHLock.
void qtHLockHi(qt::Handle handle);
void qtHUnlock(qt::Handle handle);
void qtDisposePtr(qt::Ptr block);
qt::OSErr qtMemError();
qt::OSErr qtGetGraphicsImporterForFile(const qt::FSSpec* file, qt::GraphicsImportComponent* importer);
qt::OSErr qtGraphicsImportGetImageDescription(qt::GraphicsImportComponent importer,
                                              qt::ImageDescription* description);
// Set the rectangle before qtGraphicsImportDraw; the image is scaled to fit it.
qt::OSErr qtGraphicsImportSetBoundsRect(qt::GraphicsImportComponent importer, const qt::Rect* bounds);
qt::OSErr qtGraphicsImportDraw(qt::GraphicsImportComponent importer);
// The order of calls is open, begin conversion, convert buffers, end conversion, close. Formats
// are fixed at opening, so another pair of formats needs another converter.
qt::OSErr qtSoundConverterOpen(const qt::SoundComponentData* inputFormat,
                               const qt::SoundComponentData* outputFormat, qt::SoundConverter* converter);
qt::OSErr qtSoundConverterClose(qt::SoundConverter converter);
// Answers how many input frames to pass at a time and how large the output buffer must be for
// them. Ask before allocating buffers for qtSoundConverterConvertBuffer.
qt::OSErr qtSoundConverterGetBufferSizes(qt::SoundConverter converter, uint32_t inputBytesTarget,
                                         uint32_t* inputFrames, uint32_t* inputBytes, uint32_t* outputBytes);
qt::OSErr qtSoundConverterGetInfo(qt::SoundConverter converter, qt::OSType selector, void* infoPtr);
qt::OSErr qtSoundConverterBeginConversion(qt::SoundConverter converter);
// The input length is given in frames and not in bytes. The output counts tell what this call
// produced and may differ from one call to the next.
qt::OSErr qtSoundConverterConvertBuffer(qt::SoundConverter converter, const void* inputPtr,
                                        uint32_t inputFrames, void* outputPtr, uint32_t* outputFrames,
                                        uint32_t* outputBytes);
// Can still deliver output that the converter held back, so it needs a real output buffer and its
// frames belong after those already written.
qt::OSErr qtSoundConverterEndConversion(qt::SoundConverter converter, void* outputPtr, uint32_t* outputFrames,
                                        uint32_t* outputBytes);

// Plain forwarders of the compression, QuickDraw, atom-container, time-base, file and movie-settings
// calls.
qt::OSErr qtAddImageDescriptionExtension(qt::Handle description, qt::Handle extension, qt::OSType type);
void qtAddMovieSelection(qt::Movie destination, qt::Movie source);
qt::OSErr qtAddSoundDescriptionExtension(qt::Handle description, qt::Handle extension, qt::OSType type);
// Source comes first and destination second, the reverse of memcpy. Overlapping blocks are
// allowed.
void qtBlockMoveData(const void* source, void* destination, int32_t byteCount);
qt::OSErr qtCDSequenceDisposeDataSource(qt::ImageSequenceDataSource source);
// Ends a compression or a decompression sequence, whichever call began it.
qt::OSErr qtCDSequenceEnd(qt::ImageSequence sequence);
qt::OSErr qtCDSequenceNewDataSource(qt::ImageSequence sequence, qt::ImageSequenceDataSource* source,
                                    qt::OSType sourceType, int16_t sourceInputNumber,
                                    qt::Handle dataDescription, void* transferProc, void* refCon);
qt::OSErr qtCDSequenceSetSourceData(qt::ImageSequenceDataSource source, void* data, int32_t dataSize);
qt::OSErr qtCDSequenceSetTimeBase(qt::ImageSequence sequence, void* timeBase);
// Call after editing the entries of a color table in place, so that QuickDraw stops using results
// worked out from the old colors.
void qtCTabChanged(qt::CTabHandle table);
qt::ComponentResult qtCallComponentCanDo(qt::MovieExportComponent instance, int16_t selector);
void qtCloseCPort(qt::GrafPtr port);
// Ends the recording that qtOpenPicture began on the current port. The finished picture is
// released with qtKillPicture.
void qtClosePicture();
// Starts a sequence whose frames go one by one through qtCompressSequenceFrame, and which
// qtCDSequenceEnd closes. The key frame rate is the largest distance between key frames, counted
// in frames.
qt::OSErr qtCompressSequenceBegin(qt::ImageSequence* sequence, qt::Handle sourcePixMap,
                                  qt::Handle previousPixMap, const qt::Rect* sourceRect,
                                  const qt::Rect* previousRect, int16_t colorDepth, qt::CodecType cType,
                                  qt::CodecComponent codec, qt::CodecQ spatialQuality,
                                  qt::CodecQ temporalQuality, int32_t keyFrameRate, qt::CTabHandle table,
                                  qt::CodecFlags flags, qt::Handle description);
// The data buffer must be large enough for the worst case, which qtGetMaxCompressionSize tells for
// the same rectangle, depth, quality and codec. dataSize then gives the bytes really used.
qt::OSErr qtCompressSequenceFrame(qt::ImageSequence sequence, qt::Handle sourcePixMap,
                                  const qt::Rect* sourceRect, qt::CodecFlags flags, qt::Ptr data,
                                  int32_t* dataSize, uint8_t* similarity, void* completion);
// Rewrites the record in place so that it means the same moment in the new scale: 3000 at scale
// 600 becomes 150 at scale 30. Going to a coarser scale can lose precision.
void qtConvertTimeScale(qt::TimeRecord* time, qt::TimeScale newScale);
// Rectangles of different size make the copy scale the image. Equal sizes copy it pixel for pixel.
void qtCopyBits(qt::GWorldPtr source, qt::GWorldPtr destination, const qt::Rect* sourceRect,
                const qt::Rect* destinationRect, int16_t mode, qt::RgnHandle mask);
qt::OSErr qtCopyMovieSettings(qt::Movie source, qt::Movie destination);
qt::OSErr qtCreateMovieFile(const qt::FSSpec* file, qt::OSType creator, int16_t scriptTag, int32_t flags,
                            int16_t* refNum, qt::Movie* movie);
// Begins a sequence that draws into the given port, which must stay alive until qtCDSequenceEnd.
// Frames follow through qtDecompressSequenceFrameWhen.
qt::OSErr qtDecompressSequenceBeginS(qt::ImageSequence* sequence, qt::Handle description, qt::Ptr data,
                                     int32_t dataSize, qt::GWorldPtr port, qt::GDHandle device,
                                     const qt::Rect* sourceRect, void* matrix, int16_t mode,
                                     qt::RgnHandle mask, qt::CodecFlags flags, qt::CodecQ accuracy,
                                     qt::CodecComponent codec);
qt::OSErr qtDecompressSequenceFrameWhen(qt::ImageSequence sequence, qt::Ptr data, int32_t dataSize,
                                        qt::CodecFlags inFlags, qt::CodecFlags* outFlags, void* completion,
                                        const qt::ICMFrameTimeRecord* frameTime);
qt::OSErr qtDisposeCodecNameList(qt::CodecNameList* list);
void qtDisposeTimeBase(qt::TimeBase base);
qt::OSErr qtDisposeUserData(qt::UserData userData);
// True also for a rectangle turned inside out, with right at or left of left, or bottom at or
// above top.
bool qtEmptyRect(const qt::Rect* rect);
qt::OSErr qtFSClose(int16_t refNum);
// Permission comes before the reference number here, the other way round from qtOpenMovieFile.
// Close the file with qtFSClose.
qt::OSErr qtFSpOpenDF(const qt::FSSpec* file, int8_t permission, int16_t* refNum);
qt::OSErr qtFindCodec(qt::CodecType cType, qt::CodecComponent preferredCodec, qt::CodecComponent* compressor,
                      qt::CodecComponent* decompressor);
qt::OSErr qtGetCodecInfo(qt::CodecInfo* info, qt::CodecType cType, qt::CodecComponent codec);
// The list is allocated by the call and must be released with qtDisposeCodecNameList.
qt::OSErr qtGetCodecNameList(qt::CodecNameList** list, int16_t showAll);
qt::OSErr qtGetComponentInfo(qt::Component component, qt::ComponentDescription* description, qt::Handle name,
                             qt::Handle info, qt::Handle icon);
qt::OSErr qtGetCompressionInfo(int16_t compressionID, qt::OSType format, int16_t numChannels,
                               int16_t sampleSize, qt::CompressionInfo* info);
// The name is a Pascal string: the first byte is its length and no zero ends it. Provide 256
// bytes.
qt::OSErr qtGetCompressionName(qt::OSType format, uint8_t* name);
qt::GDHandle qtGetGWorldDevice(qt::GWorldPtr world);
qt::GDHandle qtGetMainDevice();
qt::OSErr qtGetMaxCompressionSize(qt::Handle sourcePixMap, const qt::Rect* sourceRect, int16_t colorDepth,
                                  qt::CodecQ quality, qt::CodecType cType, qt::CodecComponent codec,
                                  int32_t* size);
qt::TimeValue qtGetMediaDuration(qt::Media media);
int32_t qtGetMediaSampleDescriptionCount(qt::Media media);
bool qtGetMovieActive(qt::Movie movie);
qt::RgnHandle qtGetMovieClipRgn(qt::Movie movie);
void qtGetMovieGWorld(qt::Movie movie, qt::GWorldPtr* port, qt::GDHandle* device);
void qtGetPort(qt::GrafPtr* port);
int32_t qtGetPtrSize(qt::Ptr block);
qt::UserData qtGetTrackUserData(qt::Track track);
// An 8.8 fixed-point value: 0x0100 is full volume and 0x0080 is half.
int16_t qtGetTrackVolume(qt::Track track);
qt::OSErr qtGraphicsImportGetBoundsRect(qt::GraphicsImportComponent importer, qt::Rect* bounds);
qt::OSErr qtGraphicsImportSetDataFile(qt::GraphicsImportComponent importer, const qt::FSSpec* file);
qt::ComponentResult qtImageCodecRequestSettings(qt::MovieExportComponent codec, qt::Handle settings,
                                                qt::Rect* where, void* filterProc);
qt::ComponentResult qtImageCodecSetSettings(qt::MovieExportComponent codec, qt::Handle settings);
// Converts the point in place, relative to the current port, so set the right port with
// qtMacSetPort first.
void qtLocalToGlobal(qt::Point* point);
void qtMacSetPort(qt::GrafPtr port);
qt::OSErr qtMakeFilePreview(int16_t refNum, void* progress);
qt::OSErr qtMakeImageDescriptionForPixMap(qt::Handle pixMap, qt::Handle* description);
void qtMoveHHi(qt::Handle handle);
// Like qtNewHandle, but the bytes start as zero instead of undefined content.
qt::Handle qtNewHandleClear(int32_t size);
qt::Movie qtNewMovie(int32_t flags);
qt::Ptr qtNewPtrClear(int32_t size);
qt::TimeBase qtNewTimeBase();
qt::OSErr qtNewUserData(qt::UserData* userData);
// Moves the rectangle in place, with the horizontal distance first and the vertical second.
void qtOffsetRect(qt::Rect* rect, int16_t dh, int16_t dv);
qt::PicHandle qtOpenPicture(const qt::Rect* frame);
// Allocates a new handle with a copy of the bytes, so the source may be freed afterwards and the
// handle must be disposed of by the caller.
qt::OSErr qtPtrToHand(const void* source, qt::Handle* handle, int32_t size);
// Gives the upper limit for the index of qtQTFindChildByIndex, which counts children of one type
// from 1.
int16_t qtQTCountChildrenOfType(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type);
// First of the dialog's calls: events then go through qtQTIsStandardParameterDialogEvent until the
// dialog is confirmed or cancelled, and qtQTDismissStandardParameterDialog removes it.
qt::OSErr qtQTCreateStandardParameterDialog(qt::QTAtomContainer effectList, qt::QTAtomContainer parameters,
                                            int32_t dialogOptions, qt::QTParameterDialog* dialog);
qt::OSErr qtQTDismissStandardParameterDialog(qt::QTParameterDialog dialog);
qt::OSErr qtQTDisposeAtomContainer(qt::QTAtomContainer container);
qt::QTAtom qtQTFindChildByIndex(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type,
                                int16_t index, qt::QTAtomID* id);
// The pointer leads into the container itself, so lock the container with qtQTLockContainer for as
// long as the data is read.
qt::OSErr qtQTGetAtomDataPtr(qt::QTAtomContainer container, qt::QTAtom atom, int32_t* dataSize,
                             qt::Ptr* atomData);
// Allocates the container that it answers; release it with qtQTDisposeAtomContainer.
qt::OSErr qtQTGetEffectsList(qt::QTAtomContainer* list, int32_t minSources, int32_t maxSources,
                             int32_t getOptions);
// Copies the data into the container, which can grow and move. Do not hold data pointers across an
// insertion.
qt::OSErr qtQTInsertChild(qt::QTAtomContainer container, qt::QTAtom parent, qt::QTAtomType type,
                          qt::QTAtomID id, int16_t index, int32_t dataSize, const void* data,
                          qt::QTAtom* newAtom);
qt::OSErr qtQTIsStandardParameterDialogEvent(qt::EventRecord* event, qt::QTParameterDialog dialog);
qt::OSErr qtQTLockContainer(qt::QTAtomContainer container);
void qtQTMLSetWindowWndProc(win32::Hwnd window, qt::QTMLWndProc proc);
qt::OSErr qtQTNewAtomContainer(qt::QTAtomContainer* container);
qt::OSErr qtQTStandardParameterDialogDoAction(qt::QTParameterDialog dialog, int32_t action, void* params);
qt::OSErr qtQTUnlockContainer(qt::QTAtomContainer container);
void qtRectRgn(qt::RgnHandle region, const qt::Rect* rect);
qt::OSErr qtSetCSequenceDataRateParams(qt::ImageSequence sequence, qt::DataRateParams* params);
qt::OSErr qtSetCSequenceKeyFrameRate(qt::ImageSequence sequence, int32_t keyFrameRate);
qt::OSErr qtSetCSequenceQuality(qt::ImageSequence sequence, qt::CodecQ spatialQuality,
                                qt::CodecQ temporalQuality);
void qtSetDeviceAttribute(qt::GDHandle device, int16_t attribute, bool value);
// The size is 32-bit and the file is named by a reference number. For lengths from 2 GB up,
// qtDHSetEOF with a data handler is the way.
qt::OSErr qtSetEOF(int16_t refNum, int32_t size);
void qtSetGDevice(qt::GDHandle device);
qt::OSErr qtSetMediaSampleDescription(qt::Media media, int32_t index, qt::Handle description);
void qtSetMediaTimeScale(qt::Media media, qt::TimeScale scale);
void qtSetModelessDialogCallbackProc(void* dialog, qt::QTModelessCallbackProcPtr proc);
void qtSetMovieActive(qt::Movie movie, bool active);
qt::OSErr qtSetMovieColorTable(qt::Movie movie, qt::CTabHandle table);
qt::OSErr qtSetMovieDefaultDataRef(qt::Movie movie, qt::Handle dataRef, qt::OSType dataRefType);
void qtSetMovieSelection(qt::Movie movie, qt::TimeValue selectionTime, qt::TimeValue selectionDuration);
void qtSetMovieTime(qt::Movie movie, const qt::TimeRecord* time);
void qtSetMovieTimeScale(qt::Movie movie, qt::TimeScale scale);
// The sides come as left, top, right, bottom, while a pixel map's record stores top, left, bottom,
// right.
void qtSetRect(qt::Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
// The rate is 16.16 fixed point: 0x00010000 runs at normal speed, 0 stops, and a negative rate
// runs backwards.
void qtSetTimeBaseRate(qt::TimeBase base, qt::Fixed rate);
void qtSetTimeBaseValue(qt::TimeBase base, qt::TimeValue value, qt::TimeScale scale);
qt::OSErr qtSetUserDataItem(qt::UserData userData, const void* data, int32_t size, qt::OSType type,
                            int32_t index);
// The selector decides what info must point to, so a buffer of the wrong type or size for it is
// not caught by the compiler.
qt::ComponentResult qtSoundComponentGetInfo(qt::MovieExportComponent instance, void* source,
                                            qt::OSType selector, void* info);
qt::ComponentResult qtSoundComponentSetInfo(qt::MovieExportComponent instance, void* source,
                                            qt::OSType selector, void* info);
qt::OSErr qtSoundConverterSetInfo(qt::SoundConverter converter, qt::OSType selector, void* info);
qt::ComponentResult
qtTextMediaAddTextSample(qt::MediaHandler handler, qt::Ptr text, uint32_t size, int16_t fontNumber,
                         int16_t fontSize, uint8_t textFace, qt::RGBColor* textColor, qt::RGBColor* backColor,
                         int16_t textJustification, qt::Rect* textBox, int32_t displayFlags,
                         qt::TimeValue scrollDelay, int16_t hiliteStart, int16_t hiliteEnd,
                         qt::RGBColor* hiliteColor, qt::TimeValue duration, qt::TimeValue* sampleTime);

} // extern "C"

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#pragma GCC visibility pop
