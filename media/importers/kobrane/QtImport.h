// The QuickTime importer Kobrane: its selectors over the QuickTime wrapper Yolvin, dispatched from the
// entry.
#pragma once

#include "media/quicktime/Yolvin.h"
#include "outside/host/HostRecords.h"
#include "outside/host/ImporterRecords.h"
#include "outside/quicktime/Movies.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace media {
class ImporterAudioCache;
}

namespace kobrane {

// The video compression type of an open file, none until the file is described.
inline constexpr uint32_t kNoCompression = 0xFFFFFFFFu;

// The flags of the next-time queries: the next media sample, an edit's edge counting as one.
inline constexpr int16_t kNextSampleWithEdge = 0x4001;
// Signed big-endian 16-bit sound.
inline constexpr uint32_t kTwos = host::FourCC('t', 'w', 'o', 's');

// Frees a QuickTime handle when it goes out of scope.
struct QtHandle {
    qt::Handle handle = qtNewHandle(0);
    ~QtHandle() { qtDisposeHandle(handle); }
};

// What the importer keeps of an open file, in a host handle made at opening (zero bytes are its empty
// state but for the compression type).
struct QtImportPrivate {
    void* movie;                  // the open movie, null while released
    uint32_t videoCompression;    // kNoCompression until described
    int32_t hostFileId;           // the host's file identifier
    char path[257];               // the file's path, for reopening
    uint8_t gathered;             // 1 once the file information was gathered
    int32_t gatheredAnswer;       // what gathering answered
    host::ImportFileInfoRec info; // what it reported
    int32_t movieScale;           // the movie's own time scale
    int32_t reportedScale;        // the scale the host was given
    // The sound, zero until described.
    int32_t soundTrack;               // index of the sound track used, 0 for none
    int32_t audioRate;                // integer Hz
    int32_t audioDescribed;           // 1 once described
    int64_t audioFrames;              // length in sample frames
    int32_t stereo;                   // two channels
    int32_t sixteenBit;               // 16-bit samples
    int32_t isSigned;                 // signed samples
    uint32_t exportFormat;            // what the sound exporter delivers: 'twos' or 'raw '
    uint32_t originalFormat;          // the track's own format
    int32_t packetFrames;             // sample frames a packet of a description over 36 bytes, else 0
    void* exporter;                   // the 'spit' 'snd ' exporter, null for none
    int16_t readThroughExporter;      // 1 while the sound is read through the exporter
    uint8_t hadClipRegion;            // 1 when the movie had a clip region when it was described
    media::ImporterAudioCache* cache; // the file's audio cache, null for none
    void* frameTimes;                 // the frame-time table (a host handle of 8-byte entries), or null
};

// A little-endian field of `count` bytes at `at` of a QuickTime record as it lies in memory.
inline uint32_t LeField(const std::vector<char>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// The private data of a handle the host hands back (null for none).
QtImportPrivate* PrivateOf(void* handle);

// The file selectors: opening (7), releasing (8), closing (9) and the file information (26).
int32_t OpenFile(void** movieCell, const host::ImportFileRec* file);
int32_t ReleaseFile(QtImportPrivate* file);
int32_t CloseFile(intptr_t* cell, void* privateHandle);
int32_t GetFileInfo(const host::ImportFileRec* record, host::ImportFileInfoRec* info);
// Stored frames: the compressed frame's size and key frame with a format handle (15) and its disposal
// (16), and the stored bytes in a host pointer block (17, 18).
int32_t GetCompressedFrame(const host::ImportCompressedFrameRequest* request,
                           host::ImportCompressedFrameRec* frame);
int32_t DisposeCompressedFrame(void* format);
int32_t ReadRawFrame(const host::ImportRawFrameRequest* request, void** cell);
// A frame (5): DV frames handed over as stored.
int32_t ImportFrame(host::ImportFrameRec* request);

// The sound of a file being described: its track, format, exporter and cache (after the picture, whose
// frame duration rounds the length up); 0 or 4 when the cache cannot be made. Without usable sound
// the file simply has none.
int32_t DescribeSound(QtImportPrivate& file, host::ImportFileInfoRec& info);
// The audio (25) over the file's cache, and the cache's reader of the sound exporter's 'snd ' data.
int32_t ImportAudio(host::ImportAudioRec* request);
int32_t ReadSound(void* privateData, media::ImporterAudioCache* cache, int64_t first, int32_t frames,
                  uint8_t* raw, int32_t* windowFrames);
// Closes the exporter and destroys the cache.
void CloseSound(QtImportPrivate& file);
// Draws the frame at the record's time into the host's buffer ('bgra'), handing back the time shown.
int32_t DrawFrame(QtImportPrivate& file, host::ImportFrameRec& request);
// The time shown for a requested one (the host's scale): the frame-time table's entry for its frame
// when there is a table, else the time itself; and a time of the host's scale in movie units.
int32_t ShownTime(const QtImportPrivate& file, int32_t requested);
int32_t MovieTime(const QtImportPrivate& file, int32_t reported);
// Builds the frame-time table of a described movie when its picture track allows one (its samples'
// times, each repeated for the frame slots it spans); none when more than 3 samples are irregular.
void BuildFrameTimes(QtImportPrivate& file);
// The time code at the start of a time-code track in the host's text form (the standard from its frames
// per second, PAL 25, film 24, else NTSC with the track's drop-frame flag) and its source's 'name' text,
// whole; false when the track gives none.
bool StartTimecode(qt::Track track, char (&text)[12], std::string& reel);
// The start time code (10): the first time-code track's start and reel name (12 without one), and in
// both cases the movie's '©COM', '©REL' and '©TIM' texts, copied without a terminator; 4 without
// private data.
int32_t GetTimeInfo(host::ImportTimeInfoRec* record);
// Writes the record's start time code as a new time-code track (the first old one taken out), its reel
// name, and its non-empty texts as '©TIM', '©REL' and '©COM' into the file, and keeps the saved movie
// (11); 0 also when the file cannot be opened read-write (nothing written), 4 without private data.
int32_t SetTimeInfo(const host::ImportTimeInfoRec* record);
// The first user-data item of the key (23): copied when the buffer holds it (5 when it is too small),
// its size handed back; 16 without the movie, its user data or such an item.
int32_t GetMetaData(host::ImportMetaDataRec* record);
// Copies or moves the movie file (19) and keeps the new file's movie open; 14 when the movie or the
// new file cannot be opened or the copy or move fails, 4 for a move without private data.
int32_t CopyFile(host::ImportCopyFileRec* record);
// Replaces every user-data item of the key with the record's bytes and saves the movie (24): 2 when
// adding or saving fails, 16 when the file cannot be opened read-write as a movie, 4 when the bytes
// cannot be held; the saved movie becomes the open one.
int32_t SetMetaData(const host::ImportMetaDataRec* record);
// The report in words (12) into the host's text buffer; 1 without private data.
int32_t FileAnalysis(host::ImportAnalysisRec* request);
// The frame-size list (13): 8 bytes a picture sample, its frame count with bit 31 for sync samples and
// its stored size; 1 for no picture or an empty list.
int32_t FrameSizeAnalysis(host::ImportFrameSizeRec* request);
// Attaches the movie to the host main window's QuickTime port (made once per host run and kept in the
// class block 'IMQT'); the toolbox's error, -2010 without a movie.
int32_t AttachToHostWindow(QtImportPrivate& file);
// The host's class-data functions kept at start-up (null before).
const host::ClassDataFuncs* HostClassData();
// Opens the movie of the stored path (the toolbox's error, or 0).
int32_t OpenMovie(QtImportPrivate& file);

// Answers the selector; exceptions are the entry's to catch.
int32_t Dispatch(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second);
// The module's resource file, entered once.
int16_t OwnResFile();

} // namespace kobrane
