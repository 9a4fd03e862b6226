// The host information library Ivrane: host memory (pointers and handles), class data, host globals and
// profile settings, host file identifiers, string lists of the current resource file, host pixel
// buffers with their copies and depth conversions, and profiling marks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

// Host memory: zero-filled; null for a negative size or when memory is short; disposing null does
// nothing. What a plug-in allocates here it frees here.
void* MqNewPtr(int32_t size);
void MqDisposePtr(void* pointer);
// The size a pointer was made with (0 for null).
int32_t MqGetPtrSize(const void* pointer);
// Host pointers made and not yet disposed, process-wide.
uint32_t LiveHostPointers();

// A handle: a cell holding the block's address, so that the block may move when it is resized.
using MqHandle = void**;
MqHandle MqNewHandle(int32_t size);
void MqDisposeHandle(MqHandle handle);
int32_t MqGetHandleSize(MqHandle handle);
// Resizes the block (new bytes zero); false (nothing changed) for a null handle, a negative size or
// when memory is short.
bool MqSetHandleSize(MqHandle handle, int32_t size);
// Inserts `size` bytes of item at byte `offset` (0 to the block's size) of the handle's block, which
// grows by them; false (nothing changed) for a null argument, an offset outside the block, a negative
// size or when memory is short.
bool InsertHandItem(MqHandle handle, int32_t offset, const void* item, int32_t size);
// Fills the handle's block with zeros.
void HandleClear(MqHandle handle);
uint32_t LiveHostHandles();
// Makes the next `count` calls of MqNewHandle answer null, as when memory is short (tests).
void FailNewHandlesForTesting(int32_t count);

// Settings blocks, field by field: PackHandle stores the `size` bytes (1, 2, 4 or 8) of the integer at
// `field` little-endian at *offset in the handle's block and advances *offset; UnpackHandle reads them
// back into `field`. A field that would reach past the block (or a null argument, another size) is not
// touched and the offset stays: both then answer false.
bool PackHandle(MqHandle handle, int32_t* offset, int32_t size, const void* field);
bool UnpackHandle(MqHandle handle, int32_t* offset, int32_t size, void* field);

// Host blocks named by 32-bit references, as the host's records of 32-bit fields hold them (the
// compile record's compressor state, selector 12's rate lists). New answers a reference from 1 (0
// for a negative size or when memory is short); the address and size of a reference the host does
// not hold are null and 0; disposing 0 or an unknown reference does nothing.
uint32_t MqNewRef(int32_t size);
void* MqRefAddress(uint32_t reference);
int32_t MqRefSize(uint32_t reference);
void MqDisposeRef(uint32_t reference);

// The largest file the volume of the path takes, in bytes (the host asks the file system; tests set
// it, and 0 restores the file system's own limit of 2^63 - 1).
int64_t MqGetMaxFileSize(const char* path);
void SetMaxFileSizeForTesting(int64_t bytes);

// Class data: blocks under four-character keys (first character in the lowest byte), kept while the
// host runs and shared by every plug-in instance. Set answers 0; a null block forgets the key.
void* GetClassData(uint32_t key);
int32_t SetClassData(uint32_t key, void* block);
// Forgets every key (the blocks are not freed), for tests of a fresh host.
void ClearClassDataForTesting();

// Host globals by number (253 and 269 are read and set by importers); 0 until set.
intptr_t GetAGlobal(int32_t index);
void SetAGlobal(int32_t index, intptr_t value);

// The host's own profile: an INI file (a Windows path) that the empty profile name stands for.
void SetHostProfile(const std::string& path);
// GetPrivateProfileInt of the named profile file, or of the host's own profile for an empty or null
// name (the default when the host has none).
uint32_t MqGetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                                const char* profileName);
// GetPrivateProfileString of the same profile: at most size - 1 characters and a terminator into
// text (the default when the profile has no such key, or there is no profile); the length copied.
uint32_t MqGetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* text,
                                   uint32_t size, const char* profileName);

// Sample conversions in place: Negate flips the sign bit of `count` 8-bit samples (offset binary to
// two's complement and back), NegateWord that of `count` 16-bit samples in memory order, FlipEnd swaps
// the two bytes of `count` 16-bit samples (big-endian to little-endian and back).
void Negate(uint8_t* samples, int32_t count);
void NegateWord(uint16_t* samples, int32_t count);
void FlipEnd(uint16_t* samples, int32_t count);

// The host's cursor by number (42 the busy cursor, 0 the arrow); the numbers set, in order, are kept
// for tests until cleared.
void MySetCursor(int32_t cursor);
std::vector<int32_t> CursorsSetForTesting();
void ClearCursorsSetForTesting();
// Called with each cursor set (after it is kept), for tests that act at that moment; null for none.
void SetCursorHookForTesting(void (*hook)(int32_t cursor));

// A timeline position (the host's time units, unitsPerSecond of them a second and unitsPerFrame a
// frame) as a movie time in a time scale of movieScale units a second, rounded down; 0 without units.
int32_t TDB_TimePosConvert(int32_t position, int32_t unitsPerFrame, int32_t unitsPerSecond,
                           int32_t movieScale);

// The host's clock in ticks of 1/60 second (from the kernel stand-in's millisecond clock).
uint32_t TickCount();
// Sends the host a message: a four-character code (first character in the highest byte) and a code
// number. The host keeps them, in order, for tests until cleared.
void MqSendHostMessage(uint32_t message, int32_t code);
std::vector<std::pair<uint32_t, int32_t>> HostMessagesForTesting();
void ClearHostMessagesForTesting();

// Deletes the file of the path (volume and folder name the folder the host keeps it in; the path is
// full here): 0, or -43 when there is no such file to delete.
int16_t HDelete(int16_t volume, int32_t folder, const char* path);
// The same for the volume, folder and name of a file record.
int16_t FSpDelete(int16_t volume, int32_t folder, const char* name);

// The host's rendered-frame cache: exporters free its large frames around an export and the frames of
// a type after each audio chunk, and count each frame they add for the host's speed figures. This host
// keeps no frames; it counts the calls (by name, with the type for PurgeTypeFrames) for tests.
void PurgeBigFrames();
void PurgeTypeFrames(int32_t type);
void BenchmarkFrameAdd();
std::vector<std::string> FrameCacheCallsForTesting();
void ClearFrameCacheCallsForTesting();

// Host file identifiers: the host numbers the files it hands to plug-ins (from 1).
int32_t NewHostFileID(const std::string& path);
bool ValidFileID(int32_t id);
// Records the file type of a known identifier; unknown identifiers are ignored.
void SetFileTypeID(int32_t id, uint32_t fileType);
uint32_t FileTypeOfID(int32_t id);
// Closes a system file handle (a kernel file handle as CreateFileA gives it); 0, or -1 when the handle
// is no open file.
int16_t FSClose(intptr_t file);

// Resource files are loaded modules entered with EnterResFile (the host does so for each plug-in
// it loads). CurResFile answers the current one (0: none), UseResFile makes one current (0: none);
// an unknown number is ignored.
int16_t EnterResFile(void* module);
int16_t CurResFile();
void UseResFile(int16_t file);
// The module of a resource file (null for 0 or an unknown number).
void* ResFileModule(int16_t file);

// Copies text `index` (from 1) of the current resource file's 'STR#' list `listId` into text as
// a length byte and at most 255 characters; the empty text (length 0) when there is no such list
// or text, or the list is cut short. A list the file does not hold may be declared in its 'STR#'
// 1000 as a block of its string table (a 16-bit zero, a count, then pairs of list number and block,
// little-endian): text n of list L is then string-table entry block x 100 + n. List 1000 itself may be
// declared so: 'STR#' 1000 is then the declaration, not a list.
void GetIndString(uint8_t* text, int16_t listId, int16_t index);

// Expands a text template of the host's reports into `output` (grown as needed; the text and a
// terminator) and its length without the terminator into *outputLength. Item marks take their number
// n (one digit) from `arguments`: ^n the number arguments[n] in decimal, /n the zero-terminated text
// at arguments[n], &n text arguments[n] of the string list `listOrFormat` of the current resource
// file, %n the duration arguments[n] in units of timeBlock[1] a second (timeBlock: movie duration,
// time scale, frame duration) as hours, minutes, seconds and frames of timeBlock[2] units
// ("0:00:01:05"; plain seconds and units "1s 40" when the block has no frame duration). A mark written
// twice is the mark itself; every other byte is copied. The template ends at templateLength bytes or at
// its terminator. 0, or -1 for a null template or output.
int32_t MqDoExpandString(const char* templateText, int32_t templateLength, MqHandle output,
                         int32_t* outputLength, const intptr_t* arguments, const int32_t* timeBlock,
                         int32_t listOrFormat);

// Time code texts: a frame number from the start of the day as "hh:mm:ss:ff" of the standard's frames
// (PAL 25, film 24, NTSC 30 nominal frames a second), the mark before the frames telling the standard:
// ':' PAL, '.' film, ',' NTSC, ';' NTSC drop-frame (whose counts skip frame numbers 0 and 1 of every
// minute but each tenth). `text` takes at least 12 bytes, the text and a terminator.
enum TimecodeStandard : int32_t { kTimecodeNtsc = 0, kTimecodePal = 1, kTimecodeFilm = 2 };
void FormatTimecode(int32_t frame, int32_t standard, bool dropFrame, char* text);
// Reads such a text back: the frame number, standard and drop-frame flag; false (nothing set) for a
// text of another form or fields out of range (minutes and seconds below 60, frames below the rate).
bool ParseTimecode(const char* text, int32_t* frame, int32_t* standard, bool* dropFrame);

// A rectangle of a picture: columns [left, right), rows [top, bottom), rows counted from the top.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A host pixel buffer: width x height 32-bit pixels B, G, R, A, zero-filled, rows bottom-up (the
// pixels' first row is the picture's bottom row), each rowBytes long.
struct Vrpix;
// Null for a size below 1 or above 16,384, or when memory is short.
Vrpix* vrpixNew(int32_t width, int32_t height);
// Makes the next `count` calls of vrpixNew answer null, as when memory is short (tests).
void FailNewBuffersForTesting(int32_t count);
void vrpixDispose(Vrpix* pixels);
uint8_t* vrpixGetPixels(Vrpix* pixels);
int32_t vrpixGetRowbytes(const Vrpix* pixels);
Rect vrpixGetBounds(const Vrpix* pixels);
// Copies the source rectangle into the destination rectangle, scaling; both are cut to their
// buffers. 0, or -1 for a null buffer or an empty rectangle.
int32_t vrpixCopy(Vrpix* source, const Rect* sourceRect, Vrpix* destination, const Rect* destinationRect);
// The 32-bit pixel (0xAARRGGBB) at column x, picture row y (0, 0 at the top left); 0 outside.
uint32_t vrpixGetPixel(const Vrpix* pixels, int32_t x, int32_t y);
// The host's alpha smoothing of a width x height area of 32-bit pixels (rows stepping by rowBytes from
// `pixels`), in place: each alpha byte becomes the rounded 1-2-1 weighted mean of itself and its
// left and right neighbours, then likewise of the rows above and below (edges repeat their last
// pixel). Colour bytes are left as they are; an area of uniform alpha stays as it was.
void SmoothAlpha(uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height);
// Locks a buffer's pixels for drawing and unlocks them; the count is kept for tests.
void vrpixLock(Vrpix* pixels);
void vrpixUnlock(Vrpix* pixels);
int32_t vrpixLockCount(const Vrpix* pixels);
// Which field a buffer's first row belongs to: 0 a whole frame, 1 or 2 a field-based buffer.
int32_t GetPixFieldbase(const Vrpix* pixels);
void SetPixFieldbase(Vrpix* pixels, int32_t fieldBase);

// The host's table of pixel buffers by 16-bit index: the host enters a buffer, plug-ins look it up.
int16_t pwEnterVrpix(Vrpix* pixels);
void pwForgetVrpix(int16_t index);
Vrpix* pwGetVrpix(int16_t index);

// Copies and depth conversions of width x height pixels into 32-bit B, G, R, A rows: rows step by
// their row bytes from the given first rows. Copy32 copies 32-bit pixels as they are; the others set
// alpha 255: 24-bit B, G, R; 16-bit 5-5-5 (little-endian, top bit unused); 8-bit indexes into a
// colour table of 256 entries B, G, R, x.
void Copy32(const void* source, int32_t sourceRowBytes, void* destination, int32_t destinationRowBytes,
            int32_t width, int32_t height);
void DepthCon24To32(const void* source, int32_t sourceRowBytes, void* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height);
void DepthCon16To32(const void* source, int32_t sourceRowBytes, void* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height);
void DepthCon8To32(const void* source, int32_t sourceRowBytes, void* destination, int32_t destinationRowBytes,
                   int32_t width, int32_t height, const uint8_t* colourTable);
// QuickTime's 32-bit A, R, G, B rows (top first, sourceRowBytes apart) into 32-bit B, G, R, A rows of a
// bottom-up buffer: `destinationBottom` is the bottom row's address, the rows above it follow
// destinationRowBytes apart, so the source's first row lands height - 1 rows above it.
void Con32ToQ32(const void* source, int32_t sourceRowBytes, void* destinationBottom,
                int32_t destinationRowBytes, int32_t width, int32_t height);
// From 32-bit B, G, R, A rows: 24-bit B, G, R, and 16-bit 5-5-5 (each channel's top five bits,
// little-endian, top bit 0).
void DepthCon32To24(const void* source, int32_t sourceRowBytes, void* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height);
void DepthCon32To16(const void* source, int32_t sourceRowBytes, void* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height);

// Whether the wave format block (size bytes) is one a compressed audio stream can be written with: a
// format tag, 1 to 8 channels, a rate and average bytes a second, a block size, and its extra bytes
// within the block.
bool ValidateAcmFormat(const uint8_t* format, int32_t size);

// Palettes of 8-bit pictures: entries of R, G, B, 0; a lookup table of 32,768 bytes holds, for each
// 5-5-5 colour (red in the top bits), the index of the nearest of the palette's count entries.
void MakePalLookup(const uint8_t* palette, int32_t count, uint8_t* lookup);
// The palette builder (a host reference): 32-bit B, G, R, A pictures are added (0, or -1 for a bad
// builder or picture); a palette of `colours` entries (1 to 256) is made from them by median cut with
// its lookup table (a host reference of colours x 4 bytes, 0 on a failure).
uint32_t PalBuilderNew();
int32_t PalBuilderAdd(uint32_t builder, const void* pixels, int32_t rowBytes, int32_t width, int32_t height);
uint32_t PalBuilderMakePalette(uint32_t builder, uint8_t* lookup, int32_t colours);
void PalBuilderDispose(uint32_t builder);
void PaletteDispose(uint32_t palette);
// 32-bit B, G, R, A pixels as 8-bit indexes through a lookup table.
void PalMap32To8(const void* source, int32_t sourceRowBytes, void* destination, int32_t destinationRowBytes,
                 int32_t width, int32_t height, const uint8_t* lookup);

// Maps a rectangle given in the frame `from` into the frame `to` (scaled and moved as from is onto to).
void MapRect(Rect* rect, const Rect* from, const Rect* to);

// Profiling marks: group and mark, the latest few thousand recorded in order.
void BenchmarkSet(int32_t group, int32_t mark);
std::vector<std::pair<int32_t, int32_t>> BenchmarkMarks();
void ClearBenchmarkMarks();

} // namespace host
