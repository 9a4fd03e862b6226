/* The engine's public C interface: the records and callback types that cross it. */
#ifndef DRAVEL_API_H
#define DRAVEL_API_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A text record of the interface. Records are made and freed only by the engine (the caller owns
   one it was given and frees it through the engine). `data` points at a zero-filled buffer of
   length + 1 units; the unit width follows `kind`: 0 = 8-bit units in the ANSI code page,
   2 = 16-bit UTF-16 units, 3 = 32-bit units, any other value 8-bit units. */
typedef struct DR_String {
    void* data;
    uint32_t length; /* units of text, not counting the terminating zero unit */
    int32_t kind;
} DR_String;

/* The caller's progress function: the fraction done (0.0 to 1.0) and the caller's user value
   passed back unchanged. Only the low byte of the answer counts: non-zero cancels the operation.
   (A function declared to answer one byte leaves the rest of the register undefined, so the engine
   never reads more than that byte.) */
typedef int32_t (*DR_ProgressCallback)(float fraction, uintptr_t userValue);

/* The caller's erase progress function: the percentage done (0 to 100). An answer of 0 cancels
   the erase; any other value lets it go on. */
typedef int32_t (*DR_EraseCallback)(int32_t percent);

/* How a caller names one stream of an added media file, passed by value: the session-file entry
   name that DR_AddMediaFile returned (zero-terminated, at most 15 bytes of text) and the stream's
   index within that entry. */
typedef struct DR_MediaStream {
    char name[16];
    uint32_t stream;
} DR_MediaStream;

/* What DR_AddMediaFile fills: the entry's name, its first stream's index and its number of
   streams. The first 20 bytes form a DR_MediaStream. */
typedef struct DR_MediaFileInfo {
    char name[16];
    uint32_t firstStream;
    uint32_t streamCount;
} DR_MediaFileInfo;

/* The bytes a DR_GetErrorLanguageName buffer must hold: the longest language name and its zero. */
#define DR_LANGUAGE_NAME_SIZE 32

/* Every export below that does engine work resets the last error on entry and reports a failure
   through it (DR_GetLastError, DR_GetLastErrorMessage); no other export touches it. Status exports
   answer the stored code: 0 after success and after a cancel through a progress callback. */

/* A record of `kind` with a zero-filled buffer of length + 1 units; null for a negative length or
   when memory runs out. Freed with DR_FreeString. Does not touch the last error. */
DR_String* DR_NewString(int32_t kind, int32_t length);
/* Frees a record of DR_NewString; null does nothing. */
void DR_FreeString(DR_String* record);
/* The code of the last framed export's error; 0 when it succeeded. */
int32_t DR_GetLastError(void);
/* Copies the last error text into message (copy rule below) without resetting the error, and
   answers its code. Copy rule: with L the record's length on entry, kind 0 receives at most L - 1
   bytes of 8-bit text and kind 2 at most L - 1 UTF-16 units, the rest up to and with index L zeroed;
   L below 1, a null buffer or another kind receives nothing. The length field then holds the text's
   full length in bytes, so a caller can make a record of that length and ask again. */
int32_t DR_GetLastErrorMessage(DR_String* message);
/* Copies the status text of the running long operation by the same rule, then empties it. */
int32_t DR_GetStatusMessage(DR_String* message);
/* 13: the error-message languages are indexed 0 to 12. */
int32_t DR_ErrorLanguageIndexCount(void);
/* Writes the language's name and its zero into buffer, which must hold DR_LANGUAGE_NAME_SIZE
   bytes; an index outside 0 to 12 writes four zero bytes. A null buffer receives nothing. */
int32_t DR_GetErrorLanguageName(int32_t index, char* buffer);
/* Selects the language of later error texts (2 English until then); another index changes
   nothing and answers 0. */
int32_t DR_SetErrorLanguage(int32_t index);

/* Engine start and end. DR_Initialize prepares the engine-wide services; DR_Deinitialize releases
   them and may be called without a start or twice. DR_QTInitialize answers QuickTime's own error
   code (no text stored) and DR_QTDeinitialize undoes one start. DR_SetApplicationName keeps the
   caller's name (read as 8-bit text, the record stays the caller's) for the discs the engine
   writes; its failure is read with DR_GetLastError. */
int32_t DR_Initialize(void);
int32_t DR_Deinitialize(void);
int32_t DR_QTInitialize(void);
int32_t DR_QTDeinitialize(void);
void DR_SetApplicationName(DR_String* name);

/* A project: the address of the engine's handle cell, from DR_NewDR until DR_DisposeProject. The
   caller never looks inside. */
typedef void* DR_Project;

/* Projects. Names are read as 8-bit text; an empty one is "project1"; a name must be one plain
   folder name (no separator, "." or ".."). Paths are Windows paths (a drive letter or a network
   share): a host path fails -16049 in every call that takes a path, as DR_AddMediaFile does (DR_DRExist
   answers false). DR_NewDR makes the project folder inside "<folder>\SS0\0000Tesmar" (the system
   temporary folder when folder is null; a folder that does not exist fails -16019 and makes nothing),
   an existing one of that name emptied first; video standard 1 is NTSC, any other PAL; project type
   0 DVD, 1 SVCD, 2 VCD. It answers the handle even when a later step failed (DR_GetLastError is
   then non-zero); dispose of it with DR_DisposeProject. DR_DRExist (no frame) tests for the folder
   of that name inside folder. DR_SaveAsDR saves into "<folder>\<name>", with emptyFirst emptying
   an existing folder first. DR_EmptyTemporaryDir empties the project's temporary folder, and
   refuses a drive's root, the home folder and the system temporary folder. DR_DisposeProject
   accepts null and an empty cell. */
bool DR_DRExist(void* unused, DR_String* folder, DR_String* name);
DR_Project DR_NewDR(DR_String* name, DR_String* folder, int32_t videoStandard, int32_t projectType);
int32_t DR_SaveDR(DR_Project project);
int32_t DR_SaveAsDR(DR_Project project, DR_String* folder, DR_String* name, bool emptyFirst);
void DR_DisposeProject(DR_Project project);
int32_t DR_EmptyTemporaryDir(DR_Project project);

/* Media files. DR_AddMediaFile imports the file at path into the project and fills info with the
   entry that holds it (an empty name when none was found); a cancel through the callback answers
   0 and leaves info's name and count as they were. DR_HasTheMediaFileAdded answers whether the
   project holds the file, fills info (the index stays the caller's when not) and gives the stream a
   palette element again when it lost its own. The stream questions answer false or 0.0 after a
   failure (an unknown entry, an index at or past the entry's stream count: -19803). Line-21 data
   is taken by MPEG stills only (0); a video stream answers -19010, any other (an imported picture
   among them) -19904. In a VCD project a picture gives two streams: the still and, after it, its
   second picture, which a movie of the still plays on its second video track. */
int32_t DR_AddMediaFile(DR_Project project, DR_String* path, DR_MediaFileInfo* info,
                        DR_ProgressCallback callback, uintptr_t userValue);
bool DR_HasTheMediaFileAdded(DR_Project project, DR_String* path, DR_MediaFileInfo* info);
bool DR_IsVideo(DR_Project project, DR_MediaStream stream);
bool DR_IsAudio(DR_Project project, DR_MediaStream stream);
bool DR_IsStill(DR_Project project, DR_MediaStream stream);
double DR_GetMediaStreamDuration(DR_Project project, DR_MediaStream stream);
int32_t DR_SetLine21Data(DR_Project project, DR_MediaStream stream, int32_t field1Value,
                         DR_String* field1Path, uint32_t field1Start, int32_t field2Value,
                         DR_String* field2Path, uint32_t field2Start);

/* The bytes a movie-name buffer of DR_CreateMovie must hold: the longest name and its zero. */
#define DR_MOVIE_NAME_SIZE 64

/* Movies. DR_CreateMovie makes a title from the stream (a chapter at its start and one per
   chapter point of the stream) and writes its name with the zero into movieName, which must hold
   DR_MOVIE_NAME_SIZE bytes; the callback sees one phase, 0.0 to 1.0, and a cancel through it
   answers 0 and writes no name (at 0.0 nothing is made).
   DR_AddAudio puts the stream on audio track trackIndex (0 to 7; another index fails, -1, before
   any change), adding audio tracks up to it to every chain of the title set, and appends to a track
   that already plays something. DR_GetNumOfTracks counts the movie's video (kind 0), audio (1) or
   subpicture (2) tracks; another kind answers 0. */
int32_t DR_CreateMovie(DR_Project project, DR_MediaStream stream, char* movieName,
                       DR_ProgressCallback callback, uintptr_t userValue);
int32_t DR_AddAudio(DR_Project project, DR_MediaStream stream, const char* movieName, int32_t trackIndex);
int32_t DR_GetNumOfTracks(DR_Project project, const char* movieName, int32_t kind);
/* DR_DeleteMovie removes the movie with its navigation; the references to it go (remote keys and
   post-command links to it, menu buttons leading to it, a first play to it replaced by one to the
   first movie left, else the first menu); a name of no movie fails (-1).
   DR_AddVideo appends the stream to the movie's video track with a chapter where it starts;
   seamless 0 makes that join a break. DR_SetAudio makes the stream the whole of the first audio
   track (added when missing). DR_DeleteLastTrack removes the last audio (kind 1), subpicture (kind
   2, with the last highlight track) or video track (any other kind); an unknown movie answers 0. */
int32_t DR_DeleteMovie(DR_Project project, const char* movieName);
int32_t DR_AddVideo(DR_Project project, DR_MediaStream stream, const char* movieName, uint8_t seamless);
int32_t DR_SetAudio(DR_Project project, DR_MediaStream stream, const char* movieName);
int32_t DR_DeleteLastTrack(DR_Project project, const char* movieName, int32_t kind);

/* Movies and chapters. DR_MovieCount counts the titles; DR_GetMovie writes the name of title
   `index` (from 0) with its zero into movieName (DR_MOVIE_NAME_SIZE bytes) and answers whether there
   is one (the first byte 0 when not); DR_IsMovie is false for menus. DR_GetMovieDuration (no frame:
   the last error stays as it was) sums the video track's segments, 0.0 for an unknown name or a
   movie without video. DR_ChapterCount counts the chapters, which DR_GetChapterPoints writes in
   ascending order into times: exactly DR_ChapterCount values. */
int32_t DR_MovieCount(DR_Project project);
bool DR_IsMovie(DR_Project project, const char* pgcName);
bool DR_GetMovie(DR_Project project, uint32_t index, char* movieName);
double DR_GetMovieDuration(DR_Project project, const char* movieName);
int32_t DR_ChapterCount(DR_Project project, const char* movieName);
int32_t DR_GetChapterPoints(DR_Project project, const char* movieName, double* times);
/* Both keep one entry per video segment start. DR_SetChapterPoints then adds chapters at the
   requested times (ascending seconds; at most 99 chapters in all, at least 1.2 s apart, none in the
   last 1.2 s of a segment), moved onto the streams' GOP starts when their media can be read, and
   each stream's own chapter list follows. DR_ClearChapterPoints only empties the streams' lists. */
int32_t DR_SetChapterPoints(DR_Project project, const char* movieName, const double* times, uint32_t count);
int32_t DR_ClearChapterPoints(DR_Project project, const char* movieName);

/* Links. DR_SetFirstPlay makes the named movie or menu what the disc plays first (unchanged when it
   already is) and the target, or else the project's first menu, its root menu. DR_SetMovieEndAction
   makes the movie continue at the start of the named movie or menu; a movie name that names no
   movie changes nothing and answers 0, an unknown target fails. */
int32_t DR_SetFirstPlay(DR_Project project, const char* pgcName);
int32_t DR_SetMovieEndAction(DR_Project project, const char* movieName, const char* targetName);
/* DR_SetFirstPlayTimeOut holds a first-play menu on screen for `seconds` (255 or more: for good);
   it does nothing when the first play goes to a movie or nowhere. The highlight form sets the end
   action as DR_SetMovieEndAction does, to a menu, and then highlights button `buttonIndex` (from 0,
   at most 35) on arrival; another index keeps the end action without a highlight and answers 0. */
int32_t DR_SetFirstPlayTimeOut(DR_Project project, uint32_t seconds);
int32_t DR_SetMovieEndActionWithHighlightButton(DR_Project project, const char* movieName,
                                                const char* menuName, int32_t buttonIndex);

/* Trims and languages. The durations answer the whole stream length (seconds) behind the last
   segment of the movie's video track or of its audio track trackIndex (from 0), 0.0 for a track
   without segments or after a failure (an unknown movie or track, -1). The trims make that segment
   start inPoint seconds into its stream (nothing for 0 or less, which counts as 0; an in point at or past the
   stream's end fails, -19901, before any change) and play length seconds (cut to what is left of the stream;
   nothing unless it is then above 0 and below the stream's length), both moved onto group-of-picture
   starts when the stream's media can be read. DR_TrimLastVideo writes the values used to inUsed and
   lengthUsed unless they are null. DR_SetAudioLanguageCode gives audio track trackIndex the language
   at languageIndex (0 to DR_GetNumOfLanguages() - 1; another fails, -1); a track index the movie
   has no track at changes nothing and answers 0. DR_GetLanguageCode (no frame) answers the
   language's two ISO 639 letters, the first in the high byte of the low 16 bits ("ab" 0x6162 at 0),
   0 for an index outside the table; DR_GetLanguageName writes its English name and zero into
   buffer, which must hold DR_LANGUAGE_NAME_SIZE bytes. */
double DR_GetLastVideoDuration(DR_Project project, const char* movieName);
int32_t DR_TrimLastVideo(DR_Project project, const char* movieName, double inPoint, double length,
                         double* inUsed, double* lengthUsed);
double DR_GetLastAudioDuration(DR_Project project, const char* movieName, int32_t trackIndex);
int32_t DR_TrimLastAudio(DR_Project project, const char* movieName, int32_t trackIndex, double inPoint,
                         double length);
int32_t DR_SetAudioLanguageCode(DR_Project project, const char* movieName, int32_t trackIndex,
                                int32_t languageIndex);
int32_t DR_GetNumOfLanguages(void);
int32_t DR_GetLanguageCode(int32_t index);
int32_t DR_GetLanguageName(int32_t index, char* buffer);

/* The bytes a DR_GetDriveLetter buffer must hold: the drive name ("R:") and its zero. */
#define DR_DRIVE_NAME_SIZE 32

/* Recorders and discs, engine-wide (no project). DR_CountDevices writes the number of recorders,
   found once per engine start (0 without an optical drive letter), and selects recorder 0 when none
   was selected; DR_GetCurSelectedDeviceID (no frame) answers the index last selected, -1 before any.
   DR_SelectDevice takes exclusive use of recorder index (counting first when nothing was counted)
   and waits while it settles (up to 30 s); the test, eject and erase choices and the application name
   carry over to it, the speed does not. An index outside the recorders fails (-1) and keeps the
   selection. DR_UnSelectDevice (no frame) gives the recorder back; the selection and its choices stay.
   DR_IsDVDDevice asks recorder index (after counting) whether it writes DVD-R or DVD+RW. The queries
   below read the selected recorder and fail (-1, their start value: false, 0, copies 1) before a
   selection. DR_DeviceName copies the three texts, each cut to its record's length, with their zeros;
   DR_GetDriveLetter writes the drive name and zero into DR_DRIVE_NAME_SIZE bytes. DR_GetMediaState is
   0 unless the device state is 5 (disc identified). DR_GetDiscCapacity is in 2048-byte sectors.
   DR_SetNumOfDiscCopies ignores 0. DR_GetSupportedSpeedArray needs room for
   DR_GetNumOfSupportedSpeeds entries; DR_SetDeviceSpeed takes the speed at index, past the end the
   last (fastest). The setters work also before a selection. DR_EraseMedia erases the disc (true when
   erased, the disc then blank), reporting percentages to callback (null keeps the one given before),
   whose answer 0 cancels: false with no error. */
int32_t DR_CountDevices(int32_t* count);
int32_t DR_GetCurSelectedDeviceID(void);
int32_t DR_SelectDevice(int32_t index);
void DR_UnSelectDevice(void);
bool DR_IsDVDDevice(int32_t index);
int32_t DR_DeviceName(DR_String* vendor, DR_String* product, DR_String* version);
int32_t DR_GetDriveLetter(char* driveName);
int32_t DR_GetDeviceState(void);
bool DR_DeviceHasTestMode(void);
bool DR_CanBurnVCD(void);
bool DR_CanBurnDVD(void);
int32_t DR_GetMediaType(void);
int32_t DR_GetMediaState(void);
bool DR_IsMediaErasable(void);
bool DR_IsMediaFormattable(void);
bool DR_IsMediaBlank(void);
uint64_t DR_GetDiscCapacity(void);
int32_t DR_GetNumOfDiscCopies(void);
void DR_SetNumOfDiscCopies(uint32_t copies);
int32_t DR_GetNumOfSupportedSpeeds(void);
void DR_GetSupportedSpeedArray(uint32_t* speeds);
void DR_SetDeviceSpeed(uint32_t index);
void DR_SetMediaInTest(bool on);
void DR_SetToEraseMedia(bool on);
void DR_SetToEjectMedia(bool on);
void DR_SetSpeedOnInsert(bool on);
void DR_EjectMedia(void);
bool DR_EraseMedia(DR_EraseCallback callback);

/* Builds. DR_BuildVolume saves the project, then builds it into the volume folder (created when
   missing; its parent must exist), the DVD-Video folder named after the volume inside it; progress
   goes to callback per phase, from 0.0 rising to 1.0, and a non-zero answer cancels: 0, no error,
   the volume unwritten. DR_BuildVolumeToDisc records a volume folder built before to the selected
   recorder (DR_SelectDevice), with the choices made there (test mode writes nothing), as a disc of
   the project's own type (projectType is not used) named by label; a folder not set or missing
   fails with -19005 and writes nothing. */
int32_t DR_BuildVolume(DR_Project project, DR_String* folder, DR_ProgressCallback callback,
                       uintptr_t userValue);
/* DR_DirectBuildToDisc saves the project and builds a copy of it, named by label, straight to the
   selected recorder with the choices made there; progress and cancel as for DR_BuildVolume. */
int32_t DR_DirectBuildToDisc(DR_Project project, DR_String* label, DR_ProgressCallback callback,
                             uintptr_t userValue);
int32_t DR_BuildVolumeToDisc(DR_Project project, DR_String* folder, DR_String* label, int32_t projectType,
                             DR_ProgressCallback callback, uintptr_t userValue);
/* ---- Menus. A menu is named by its chain's name, which DR_CreateMenu and DR_GetMenu write with its
   zero into a buffer of DR_MENU_NAME_SIZE bytes; DR_GetMenuLanguageName writes into one of
   DR_LANGUAGE_NAME_SIZE bytes. DR_CreateMenu makes a menu of the stream: a video stream gets a black
   picture of the project's size ("PGCDefaultMenuBkgd.bmp" in the project's Sources\Video folder) and
   then the video as its moving background (a failure of that step is answered while the menu
   stays); a still sets the process-wide frame of button coordinates to the project's picture; audio
   fails (-37007) and makes nothing. In a DVD project a language name of the language table (null:
   English) puts the menu into that language's unit. DR_GetMenu writes nothing for an index outside
   0 to DR_MenuCount - 1 and answers 0. DR_SetMenuBackground takes a video or still (another stream
   changes nothing); DR_SetMenuSubpict puts a still on the menu's subpicture picture, a video as its
   moving background, audio as its sound. DR_SetupMotionMenu reads the low byte of each flag and
   keeps a duration over 60 s at 60; a duration that is not a number fails before any change. */
#define DR_MENU_NAME_SIZE 64
int32_t DR_CreateMenu(DR_Project project, DR_MediaStream stream, const char* languageName, char* menuName);
int32_t DR_DeleteMenu(DR_Project project, const char* menuName);
int32_t DR_MenuCount(DR_Project project);
int32_t DR_GetMenu(DR_Project project, int32_t index, char* menuName);
int32_t DR_GetMenuLanguageName(DR_Project project, const char* menuName, char* languageName);
int32_t DR_SetMenuBackground(DR_Project project, DR_MediaStream stream, const char* menuName);
int32_t DR_SetMenuSubpict(DR_Project project, DR_MediaStream stream, const char* menuName);
int32_t DR_SetupMotionMenu(DR_Project project, const char* menuName, uint32_t motionBackground,
                           uint32_t motionThumbs, double seconds);

/* ---- Menu colours. A colour of red, green and blue bytes; four subpicture values in the order
   background, pattern, emphasis 1, emphasis 2 (palette entries 0 to 15 as colours, 0 transparent to
   15 opaque as contrasts; stored as given). The palette exports take any chain's name: they first
   switch the chain to its own palette, filled from the project's global palette when empty (reading
   changes the project too), and refuse an index outside 0 to 15 (-53000) after that. Colours are
   stored as studio-range Y, Cr, Cb, so a colour read back can differ by one step (255, 0, 0 reads
   back as 254, 0, 0). The button exports write both button colour sets alike. */
typedef struct DR_RGBColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} DR_RGBColor;
typedef struct DR_SubpictureValues {
    uint8_t background;
    uint8_t pattern;
    uint8_t emphasis1;
    uint8_t emphasis2;
} DR_SubpictureValues;
int32_t DR_SetColorPaletteEntry(DR_Project project, const char* menuName, int32_t index, DR_RGBColor colour);
int32_t DR_GetColorPaletteEntry(DR_Project project, const char* menuName, int32_t index, DR_RGBColor* colour);
int32_t DR_SetSubpictureColorAndContrast(DR_Project project, const char* menuName,
                                         DR_SubpictureValues colours, DR_SubpictureValues contrasts);
int32_t DR_SetButtonSelectionColorAndContrast(DR_Project project, const char* menuName,
                                              DR_SubpictureValues colours, DR_SubpictureValues contrasts);
int32_t DR_SetButtonActionColorAndContrast(DR_Project project, const char* menuName,
                                           DR_SubpictureValues colours, DR_SubpictureValues contrasts);

/* ---- Buttons. Rectangles are given by their edges in pixels of the menu frame (a negative width or
   height counts as 0). Each add export writes the new button's index (the menu's button count less
   one) through buttonIndex; a new button is numbered next and links to its own menu. A highlight
   button narrower or lower than 4 pixels adds nothing (0, and the index of the last button). A text
   button of size 0 x 0 is 64 x 20; its font arguments become the menu's default font and
   colourIndex names one of 140 named colours (0 to 139, another index fails); an empty text shows
   "Text". An image button takes a still and the caller's rectangle. A 37th button fails (-37011)
   and leaves the menu as it was. DR_SetButtonAutoActivation reaches the button numbered
   buttonIndex + 1; DR_DeleteButton the item at position buttonIndex + 1 (index -1 is the locked
   background item: nothing goes, the call answers true), and the buttons left are numbered 1, 2,
   3, ... DR_ButtonCount answers 0 for a name of no menu, without an error. */
int32_t DR_ButtonCount(DR_Project project, const char* menuName);
int32_t DR_SetButtonAutoActivation(DR_Project project, const char* menuName, int32_t buttonIndex,
                                   uint32_t autoActivate);
bool DR_DeleteButton(DR_Project project, const char* menuName, int32_t buttonIndex);
int32_t DR_AddHighLightButton(DR_Project project, const char* menuName, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t* buttonIndex);
/* The slots after fontScript, after bottom and after colourIndex are not read. */
int32_t DR_AddTextButton(DR_Project project, const char* menuName, DR_String* text, uint32_t fontScript,
                         uint32_t unread1, DR_String* faceName, uint32_t fontSize, uint32_t fontStyle,
                         int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t unread2,
                         uint32_t colourIndex, uint32_t unread3, uint32_t unread4, uint32_t unread5,
                         int32_t* buttonIndex);
int32_t DR_AddImageButton(DR_Project project, DR_MediaStream stream, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, const char* menuName, int32_t* buttonIndex);

/* ---- Button links. A button is named by its index i, the button numbered i + 1. A link replaces
   the button's whole highlight settings with one link to the start of the named movie or menu, or
   to a movie's chapter (an entry point index from 0); the button keeps its number while it had a
   link, else gets the next one (-37011 past 36). A link to a movie also makes the movie's Menu key
   lead back to the button's menu. DR_LinkThumbnailButtonAndChapterPoint makes a new button showing
   the chapter's picture over the edges (both inside: right 251 after left 100 is 152 pixels wide)
   and writes that new button's index; a movie without video fails (-43006) and adds nothing.
   DR_RemoveButtonLink takes the link away, the number stays. DR_GetButtonLinkTo writes the target's
   name (DR_MENU_NAME_SIZE bytes) and the chapter index; no link gives an empty name and 0.
   DR_SetHighlightedButton makes the button highlighted when its link returns to the menu. */
int32_t DR_LinkButtonToDst(DR_Project project, const char* menuName, int32_t buttonIndex,
                           const char* targetName);
int32_t DR_LinkButtonAndChapterPoint(DR_Project project, const char* menuName, const char* movieName,
                                     int32_t buttonIndex, int32_t chapterIndex);
int32_t DR_LinkThumbnailButtonAndChapterPoint(DR_Project project, const char* menuName, const char* movieName,
                                              int32_t chapterIndex, int32_t left, int32_t top, int32_t right,
                                              int32_t bottom, int32_t* buttonIndex);
bool DR_RemoveButtonLink(DR_Project project, const char* menuName, int32_t buttonIndex);
int32_t DR_GetButtonLinkTo(DR_Project project, const char* menuName, int32_t buttonIndex, char* targetName,
                           int32_t* chapterIndex);
int32_t DR_SetHighlightedButton(DR_Project project, const char* menuName, int32_t buttonIndex);

/* ---- Disc settings. The three protections of a movie's or menu's domain are stored as given, and
   the domain is marked copyrighted while any of them is on. Encryption true stores 1, false 2;
   layer count, side and side count store 1 for exactly 1 and 2 for anything else; a non-zero
   layer-1 direction stores 1 (parallel track path). The low byte of the region mask excludes
   regions 1 to 8 (all eight: the build fails, -27351). DR_SetDiscLayerBreak makes the chapter point
   within 2 s of the time (not the one at 0) non-seamless, else adds one at the time, moved to its
   GOP start, and makes that one non-seamless; a time that is not a number fails. Bool arguments
   read the low byte of their slot. */
int32_t DR_SetAPSLevel(DR_Project project, const char* pgcName, uint32_t level);
int32_t DR_SetCGMSLevel(DR_Project project, const char* pgcName, uint32_t value);
int32_t DR_SetCSSEnable(DR_Project project, const char* pgcName, uint32_t enable);
int32_t DR_SetDiscEncryption(DR_Project project, uint32_t encrypted);
int32_t DR_SetDiscLayer1Dir(DR_Project project, int32_t direction);
int32_t DR_SetDiscLayerCount(DR_Project project, int32_t layers);
int32_t DR_SetDiscSide(DR_Project project, int32_t side);
int32_t DR_SetDiscSideCount(DR_Project project, int32_t sides);
int32_t DR_SetDiscRegion(DR_Project project, uint32_t mask);
int32_t DR_SetDiscLayerBreak(DR_Project project, const char* movieName, double seconds);

/* ---- Data files: ordinary files and folders the disc carries beside its video, kept as a folder
   tree in the project. Paths inside the tree are 8-bit texts of components between backslashes
   (leading, trailing and doubled ones ignored; "" and "\\" name the root), compared exactly. In the
   lists of paths and names each record must be of kind 0: another kind ends the call with false and
   no error, keeping what earlier elements changed. DR_ROMAdd names a nameless tree "Untitled",
   makes the missing folders of folderPath and appends each file, or folder with all it holds (links
   to folders are not entered); adding twice gives two entries. DR_ROMDelete erases the entries named
   (the root never); DR_ROMMove appends each entry to folderPath (made when missing) and erases it
   where it was (a folder into itself fails); DR_ROMRename gives each entry the last component of its
   new name (an empty one fails, nothing renamed). A path naming no entry fails (-1). DR_ROMEntryCount
   answers 0 for a missing folder. DR_ROMGetEntryAttribArray fills one record per entry of the folder
   (DR_ROMEntryCount of them; false, nothing written, for a missing folder): the entry's source path
   into the record's buffer, which holds path.length bytes and a zero (a longer path is cut, and
   path.length then holds its full length in bytes), and the file's size, or for a folder the sizes
   of all files below it. DR_ROMEstimate adds up the sizes of all files of the tree (missing ones
   count 0). */
typedef struct DR_ROMEntryAttrib {
    DR_String path;
    uint64_t size;
} DR_ROMEntryAttrib;
bool DR_ROMAdd(DR_Project project, DR_String* const* paths, uint32_t count, DR_String* folderPath);
bool DR_ROMDelete(DR_Project project, DR_String* const* paths, uint32_t count);
bool DR_ROMMove(DR_Project project, DR_String* const* paths, uint32_t count, DR_String* folderPath);
bool DR_ROMRename(DR_Project project, DR_String* const* paths, DR_String* const* newNames, uint32_t count);
int32_t DR_ROMEntryCount(DR_Project project, DR_String* folderPath);
bool DR_ROMGetEntryAttribArray(DR_Project project, DR_String* folderPath, DR_ROMEntryAttrib* const* records);
uint64_t DR_ROMEstimate(DR_Project project);
/* DR_ROMBuildToDisc records the data files alone as a data disc on the selected recorder
   (DR_SelectDevice), with the choices made there: the disc's volume and volume-set identifiers are
   the first 32 units of volumeName, and the tree's root takes the whole name. The project keeps the
   data-disc script this writes, also when the recording fails. Progress and cancel as for
   DR_BuildVolume; returns when the recording has ended. */
int32_t DR_ROMBuildToDisc(DR_Project project, DR_String* volumeName, DR_ProgressCallback callback,
                          uintptr_t userValue);

/* ---- Jacket picture and size estimate. DR_SetJacketPicture makes the picture file the disc's
   jacket picture, importing it only when the project does not hold it yet; a failed import is
   answered and sets nothing. DR_EstimateDR writes the bytes the project is estimated to take: its
   chains' sectors times 2048 (DVD) or 2352 ((S)VCD), plus DR_ROMEstimate of its data files. */
int32_t DR_SetJacketPicture(DR_Project project, DR_String* picture);
int32_t DR_EstimateDR(DR_Project project, uint64_t* bytes);

/* ---- Styles. A style set is a template project installed below a style folder: the folder
   "NTSC" (or, when there is none, "PAL") of the folder holds one folder per set, and the set's folder
   its template, "<set>.dvd"; a style is one of the template's menus, named by its user name. With an
   empty folder text, DR_LoadStyleSets takes the first folder the "Installed Styles" values of the
   registry name; it answers whether any set was found. DR_GetStyleSet sets the record's kind to 0 and
   writes the set's name and zero into its buffer (length + 1 units of the record's kind); a name
   that does not fit fails and writes nothing. DR_SelectStyleSet reads the set's template from the
   folder of the project's TV standard: false for the set selected already, a name not listed or a
   missing template. DR_StyleCount answers the styles of the selected set, or the error's code (no
   set selected: -1); DR_GetStyle writes a style's name and zero into a buffer of
   DR_STYLE_NAME_SIZE bytes (a longer name fails, nothing written), nothing for an index outside 0
   to DR_StyleCount - 1. DR_SelectStyle copies the style (exact name) into the project as its main
   menu and first play, with the default drop shadow; it and DR_StyleCount fail before any set is
   selected. Flags are read from the low byte of their slot. DR_StyleSetDropShadow switches the drop
   shadow of menu texts (switching on without a shadow of the project's own installs the default one)
   in the project and in the menus drawn from then on. DR_StyleSetPlayAll ties the main menu's
   movies together (nothing without a main menu); DR_StyleGetPlayAll answers 1 without one.
   DR_StyleEnableMotionMenu sets the motion of every page of the menu (a duration over 60 s kept at
   60, one that is not a number fails); with both flags off it takes the main menu's motion when
   that moves. DR_StyleEnableVHSNavigation writes nothing and answers false for an (S)VCD project.
   DR_StyleSetCount, DR_StyleGetPlayAll, DR_StyleGetDropShadow and DR_StyleEnableVHSNavigation
   neither reset nor set the last error. */
#define DR_STYLE_NAME_SIZE 256
bool DR_LoadStyleSets(DR_Project project, DR_String* folder);
int32_t DR_StyleSetCount(DR_Project project);
bool DR_GetStyleSet(DR_Project project, uint32_t index, DR_String* name);
bool DR_SelectStyleSet(DR_Project project, DR_String* name);
int32_t DR_StyleCount(DR_Project project);
bool DR_GetStyle(DR_Project project, uint32_t index, char* name);
bool DR_SelectStyle(DR_Project project, DR_String* name);
void DR_StyleSetPlayAll(DR_Project project, uint32_t on);
int32_t DR_StyleGetPlayAll(DR_Project project);
void DR_StyleSetDropShadow(DR_Project project, uint32_t on);
bool DR_StyleGetDropShadow(DR_Project project);
bool DR_StyleEnableMotionMenu(DR_Project project, const char* menuName, uint32_t motionBackground,
                              uint32_t motionThumbnails, double seconds);
bool DR_StyleEnableVHSNavigation(DR_Project project, uint32_t on);

/* ---- Style projects. DR_StyleNewDR makes a project as DR_NewDR does, marked as made from a style;
   after any failure it answers null and keeps nothing. Menus and movies are named by their chains'
   names, written with their zero into buffers of DR_MENU_NAME_SIZE (DR_MOVIE_NAME_SIZE) bytes.
   DR_StyleNewMenu adds a submenu (an empty title: "Untitled Menu") with a button after the parent's
   last one. DR_StyleLinkMovieToMenu adds a button for the movie (an empty caption: the movie's source
   file name without its extension, "Video Clip" without one). DR_StyleSetMenuBackground imports the
   picture or video file and makes it the background of every page of the menu. DR_StyleTrimMovie keeps the
   trim inside the movie's video segment and answers false for a movie no style button leads to.
   DR_StyleMenuCount lists the first pages of the project's menus (each once, in the order found) for
   the indexed exports; DR_StyleGetMenu fills the list first when it is empty. Button indexes count
   from 0 over all pages of a menu. DR_StyleGetButtonName fills the record: kind 2 the UTF-16 text,
   its length in units; any other kind the ANSI text, its length in bytes; text that does not fit the
   record (length + 1 units of its kind) fails and writes nothing. DR_StyleGetButtonLinkTo sets the
   chapter index to 0 first and answers false for a button beyond the menu's count.
   DR_StyleCreateMovie imports the file and makes a movie of its first video stream with its first
   audio stream (false, no movie, without video); DR_StyleSetAudio gives the chain the file's first
   audio stream (false without one). Files imported stay in the project. */
DR_Project DR_StyleNewDR(DR_String* name, DR_String* folder, int32_t videoStandard, int32_t projectType);
bool DR_StyleNewMenu(DR_Project project, DR_String* title, const char* parentName, char* menuName);
bool DR_StyleSetMenuTitle(DR_Project project, const char* menuName, DR_String* title);
bool DR_StyleLinkMovieToMenu(DR_Project project, const char* movieName, const char* menuName,
                             DR_String* caption, uint32_t unused);
bool DR_StyleSetMenuBackground(DR_Project project, const char* menuName, DR_String* file);
bool DR_StyleTrimMovie(DR_Project project, const char* movieName, double inPoint, double length);
int32_t DR_StyleMenuCount(DR_Project project);
bool DR_StyleGetMenu(DR_Project project, uint32_t index, char* menuName);
uint32_t DR_StyleButtonCount(DR_Project project, uint32_t menuIndex);
bool DR_StyleSetButtonName(DR_Project project, uint32_t menuIndex, uint32_t buttonIndex, DR_String* text);
bool DR_StyleGetButtonName(DR_Project project, uint32_t menuIndex, uint32_t buttonIndex, DR_String* text);
bool DR_StyleGetButtonLinkTo(DR_Project project, uint32_t menuIndex, uint32_t buttonIndex, char* pgcName,
                             uint32_t* chapterIndex);
bool DR_StyleCreateMovie(DR_Project project, DR_String* file, char* movieName, DR_ProgressCallback callback,
                         uintptr_t userValue);
bool DR_StyleSetAudio(DR_Project project, DR_String* file, const char* pgcName);

#ifdef __cplusplus
}
#endif

#endif /* DRAVEL_API_H */
