// The File Manager over Win32 paths and handles: volume numbers by volume root, directory ids by
// path, file locations whose name may be a whole path, 64 open-file slots, the parameter-block
// calls of the catalogue, volumes and files, and the preferences folder. Every table lives for the
// process (until the memory shut-down). Main thread only; asynchronous writes complete on the
// calling thread during its alertable waits.
#pragma once

#include "foundation/toolbox/Types.h"

#include <string>

// The Toolbox's records keep their field order with two-byte packing; pointers are this
// platform's.
#pragma pack(push, 2)

// A file location (70 bytes): volume, parent directory id, length-prefixed name (at most 63
// characters). A name holding a backslash is a whole path by itself: volume and parent are then
// not used.
struct FSSpec {
    int16_t vRefNum;
    int32_t parID;
    uint8_t name[64];
};

// Finder information of a file: type and creator, flags, icon place, folder.
struct FInfo {
    OSType fdType;
    OSType fdCreator;
    uint16_t fdFlags;
    Point fdLocation;
    int16_t fdFldr;
};
// The other 16-byte Finder records; this emulation only zeroes them.
struct FinderBytes {
    uint8_t bytes[16];
};

union ParamBlockRec;
typedef union ParamBlockRec* ParmBlkPtr;
// Called with the parameter block when an asynchronous transfer has ended.
typedef void (*IOCompletionUPP)(ParmBlkPtr block);

// The head every parameter block starts with.
#define ELVAST_PARAM_BLOCK_HEADER                                                                            \
    void* qLink;                                                                                             \
    int16_t qType;                                                                                           \
    int16_t ioTrap;                                                                                          \
    Ptr ioCmdAddr;                                                                                           \
    IOCompletionUPP ioCompletion;                                                                            \
    OSErr ioResult;                                                                                          \
    StringPtr ioNamePtr;                                                                                     \
    int16_t ioVRefNum

// Transfers of an open file (PBWriteAsync).
struct IOParam {
    ELVAST_PARAM_BLOCK_HEADER;
    int16_t ioRefNum;
    int8_t ioVersNum;
    int8_t ioPermssn;
    Ptr ioMisc;
    Ptr ioBuffer;
    int32_t ioReqCount;
    int32_t ioActCount;
    int16_t ioPosMode;
    int32_t ioPosOffset;
};
union ParamBlockRec {
    IOParam ioParam;
};

// An open file's control block (PBGetFCBInfoSync).
struct FCBPBRec {
    ELVAST_PARAM_BLOCK_HEADER;
    int16_t ioRefNum;
    int16_t filler;
    int16_t ioFCBIndx;
    int16_t filler1;
    int32_t ioFCBFlNm;
    int16_t ioFCBFlags;
    uint16_t ioFCBStBlk;
    int32_t ioFCBEOF;
    int32_t ioFCBPLen;
    int32_t ioFCBCrPs;
    int16_t ioFCBVRefNum;
    int32_t ioFCBClpSiz;
    int32_t ioFCBParID;
};

// A catalogue entry seen as a file or as a directory (PBGetCatInfoSync); the two overlay one record.
// The fields a file's catalogue entry and a file block share; the seventh is named by the record.
#define ELVAST_FILE_ENTRY_FIELDS(seventh)                                                                    \
    int16_t ioFRefNum;                                                                                       \
    int8_t ioFVersNum;                                                                                       \
    int8_t filler1;                                                                                          \
    int16_t ioFDirIndex;                                                                                     \
    int8_t ioFlAttrib;                                                                                       \
    int8_t seventh;                                                                                          \
    FInfo ioFlFndrInfo;                                                                                      \
    int32_t ioDirID;                                                                                         \
    uint16_t ioFlStBlk;                                                                                      \
    int32_t ioFlLgLen;                                                                                       \
    int32_t ioFlPyLen;                                                                                       \
    uint16_t ioFlRStBlk;                                                                                     \
    int32_t ioFlRLgLen;                                                                                      \
    int32_t ioFlRPyLen;                                                                                      \
    uint32_t ioFlCrDat;                                                                                      \
    uint32_t ioFlMdDat

struct HFileInfo {
    ELVAST_PARAM_BLOCK_HEADER;
    ELVAST_FILE_ENTRY_FIELDS(ioACUser);
    uint32_t ioFlBkDat;
    FinderBytes ioFlXFndrInfo;
    int32_t ioFlParID;
    int32_t ioFlClpSiz;
};
struct DirInfo {
    ELVAST_PARAM_BLOCK_HEADER;
    int16_t ioFRefNum;
    int8_t ioFVersNum;
    int8_t filler1;
    int16_t ioFDirIndex;
    int8_t ioFlAttrib;
    int8_t ioACUser;
    FinderBytes ioDrUsrWds;
    int32_t ioDrDirID;
    uint16_t ioDrNmFls;
    int16_t filler3[9];
    uint32_t ioDrCrDat;
    uint32_t ioDrMdDat;
    uint32_t ioDrBkDat;
    FinderBytes ioDrFndrInfo;
    int32_t ioDrParID;
};
union CInfoPBRec {
    HFileInfo hFileInfo;
    DirInfo dirInfo;
};

// A file by volume, directory and name (PBHGetFInfoSync, PBDirCreateSync, PBHDeleteSync).
struct HFileParam {
    ELVAST_PARAM_BLOCK_HEADER;
    ELVAST_FILE_ENTRY_FIELDS(ioFlVersNum);
};
// A volume (PBHGetVInfoSync): sizes in 16-bit block counts of ioVAlBlkSiz bytes.
struct HVolumeParam {
    ELVAST_PARAM_BLOCK_HEADER;
    int32_t filler2;
    int16_t ioVolIndex;
    uint32_t ioVCrDate;
    uint32_t ioVLsMod;
    int16_t ioVAtrb;
    uint16_t ioVNmFls;
    uint16_t ioVBitMap;
    uint16_t ioAllocPtr;
    uint16_t ioVNmAlBlks;
    uint32_t ioVAlBlkSiz;
    uint32_t ioVClpSiz;
    uint16_t ioAlBlSt;
    uint32_t ioVNxtCNID;
    uint16_t ioVFrBlk;
    uint16_t ioVSigWord;
    int16_t ioVDrvInfo;
    int16_t ioVDRefNum;
    int16_t ioVFSID;
    uint32_t ioVBkUp;
    int16_t ioVSeqNum;
    uint32_t ioVWrCnt;
    uint32_t ioVFilCnt;
    uint32_t ioVDirCnt;
    int32_t ioVFndrInfo[8];
};
union HParamBlockRec {
    HFileParam fileParam;
    HVolumeParam volumeParam;
};

#undef ELVAST_PARAM_BLOCK_HEADER
#undef ELVAST_FILE_ENTRY_FIELDS
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70, "the Toolbox's file location record");
static_assert(sizeof(FInfo) == 16, "the Toolbox's Finder information");
static_assert(offsetof(HFileInfo, ioFlParID) == offsetof(DirInfo, ioDrParID) &&
                  offsetof(HFileInfo, ioFlCrDat) == offsetof(DirInfo, ioDrCrDat) &&
                  offsetof(HFileInfo, ioDirID) == offsetof(DirInfo, ioDrDirID),
              "the two views of a catalogue entry overlay");

// Volume and directory numbers. A path over 259 characters gives 0 from GetDirectoryID and the
// lookups built on it. The path's directory id, registered when new: ids from 3 up, paths compared
// without regard to letter case and one trailing backslash ignored. A null or empty path gives the
// first registered directory's id, or 0 when none is.
ELVAST_C int32_t GetDirectoryID(const char* path);
// The id of the path without its last component (C:\dir gives the id of C:, \\srv\share\dir that of
// \\srv\share); 2 when nothing follows the volume root but one trailing backslash.
ELVAST_C int32_t GetParentDirectoryID(const char* path);

// Locations. A name that is not empty is taken as it is (no check that the file exists); an empty
// name gives the location of directory `directory` itself (its last component, its parent's id).
// A name over 63 characters would not fit the record: a whole path is then kept as (its parent's
// id, its last component) when that component fits, else -37 with an empty name.
ELVAST_C OSErr FSMakeFSSpec(int16_t volume, int32_t directory, const uint8_t* name, FSSpec* spec);
// The location's path into path (260 bytes, NUL-terminated): the name when it holds a backslash,
// else the parent directory's path, a backslash and the name. -120 for a parent id never handed
// out, -37 when the path would pass 259 characters (path then empty).
ELVAST_C OSErr EMUL_FSSpecToCPathName(const FSSpec* spec, char* path);
// The same as a length-prefixed text (256 bytes).
ELVAST_C OSErr FSSpecToPathName(const FSSpec* spec, uint8_t* path);
// From a NUL-terminated path: the name after its last backslash, the path's volume and parent
// directory. A path without a backslash names a file of the current directory.
ELVAST_C OSErr PathNameToFSSpec(const char* path, FSSpec* spec);

// Working directories: the number of a working directory is its directory id. Outputs stay
// untouched for an id never handed out; the results are always 0.
ELVAST_C OSErr OpenWD(int16_t volume, int32_t directory, int32_t procID, int16_t* wdRefNum);
ELVAST_C OSErr GetWDInfo(int16_t wdRefNum, int16_t* volume, int32_t* directory, int32_t* procID);
// The default volume, fixed by the first call from the current directory: its root
// (length-prefixed, when name is not null) and number.
ELVAST_C OSErr GetVol(uint8_t* name, int16_t* volume);

// Opening existing files. The same path open already (any letter case) gives its reference number
// again and 0. EMUL_FSOpen opens for reading and writing without sharing, else for reading with
// read sharing. EMUL_HOpen's permission (low byte): 1 read, others read; 2 write, others read; 4
// read and write, others read and write; 0 and 3 read and write, no sharing; 5 and above no access,
// no sharing. With `asynchronous` set the file is opened for overlapped I/O (PBWriteAsync). -42
// when all 64 slots are in use; the converted system error when the file cannot be opened.
ELVAST_C OSErr EMUL_FSOpen(const uint8_t* path, int16_t volume, Boolean asynchronous, int16_t* refNum);
ELVAST_C OSErr EMUL_HOpen(int16_t volume, int32_t directory, const uint8_t* name, int8_t permission,
                          Boolean asynchronous, int16_t* refNum);
ELVAST_C OSErr HOpen(int16_t volume, int32_t directory, const uint8_t* name, int8_t permission,
                     int16_t* refNum);
// A new empty file (an existing one: the converted error, -48); creator and type are not kept.
ELVAST_C OSErr HCreate(int16_t volume, int32_t directory, const uint8_t* name, OSType creator, OSType type);
// Closes the file and frees its slot (waiting alertably first for a write in flight on it); -51
// for a number that is not open.
ELVAST_C OSErr FSClose(int16_t refNum);
// Transfers at the file's position, which moves on; *count becomes the bytes moved. FSRead: -39
// when fewer bytes than asked were read. A failure gives count 0 and the converted error; -51 for
// a number that is not open.
ELVAST_C OSErr FSRead(int16_t refNum, int32_t* count, void* buffer);
ELVAST_C OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffer);
// Starts a write of ioReqCount bytes of ioBuffer at the position of ioRefNum, a file opened with
// `asynchronous`; 0 once started, -51 for a number not open so, else the converted error. When the
// write ends (inside an alertable wait of the calling thread): the position moves past the bytes
// written, ioActCount = those bytes, ioResult = 0, -39 for a short write or the converted error,
// and ioCompletion (when set) is called with the block. A second write on a file whose first is
// in flight first waits alertably for that one to end. The block and the buffer must stay until
// then.
ELVAST_C OSErr PBWriteAsync(ParmBlkPtr block);
ELVAST_C void InvokeIOCompletionUPP(ParmBlkPtr block, IOCompletionUPP routine);
// The position; -51 for a number that is not open, or a failure.
ELVAST_C OSErr GetFPos(int16_t refNum, int32_t* position);
// Mode 0 stays, 1 from the start, 2 from the end, 3 from the current position; -51 for a number
// that is not open, else 0 or the converted error.
ELVAST_C OSErr SetFPos(int16_t refNum, int16_t mode, int32_t offset);
// Moves the position to length and ends the file there; -51 for a number that is not open.
ELVAST_C OSErr SetEOF(int16_t refNum, int32_t length);
// The slot's Win32 handle (a win32::Handle), or null.
ELVAST_C void* EMUL_GetFileHandle(int16_t refNum);

// Parameter-block calls; each answers its ioResult.
// ioRefNum: 1000 and above the Resource Manager's files, else the open-file slots. ioNamePtr (when
// given) receives the last component; ioFCBVRefNum and ioFCBParID the volume and parent; -51 for
// a number without a path.
ELVAST_C OSErr PBGetFCBInfoSync(FCBPBRec* block);
// ioFDirIndex < 0: directory ioDirID itself (0: the current directory); > 0: that entry of
// directory ioDirID ("." and ".." not counted; none: -43); 0: the name in ioNamePtr, a path when
// it holds a backslash, else within ioDirID. Directories answer bit 0x10, their id, parent, entry
// count (at most 65535), creation date and the later of their own and their newest entry's
// modification date; files their parent, size and dates. Dates are local Toolbox seconds.
ELVAST_C OSErr PBGetCatInfoSync(CInfoPBRec* block);
// ioVolIndex > 0: the index-th drive (none: -35); < 0: the volume of the path in ioNamePtr; 0: by
// ioVRefNum, with sizes: block counts halved into 16 bits (the block size doubled each time), a
// drive that is not ready answering 0 with zero sizes.
ELVAST_C OSErr PBHGetVInfoSync(HParamBlockRec* block);
// (ioVRefNum, ioDirID, ioNamePtr): type 'APPL' for a Win32 program, else by extension; sizes.
ELVAST_C OSErr PBHGetFInfoSync(HParamBlockRec* block);
// Creates the directory (ioVRefNum, ioDirID, ioNamePtr) and answers its id in ioDirID.
ELVAST_C OSErr PBDirCreateSync(HParamBlockRec* block);
// Deletes the file (ioVRefNum, ioDirID, ioNamePtr); files only.
ELVAST_C OSErr PBHDeleteSync(HParamBlockRec* block);
// Renames within the directory: -43 when missing, -48 when the new name exists, -37 for a new name
// that is empty, ".", ".." or holds a separator ('\', '/' or ':').
ELVAST_C OSErr HRename(int16_t volume, int32_t directory, const uint8_t* oldName, const uint8_t* newName);
// Type by extension ('TEXT', 'JPEG', ...), creator and flags 0.
ELVAST_C OSErr GetFInfo(const uint8_t* name, int16_t volume, FInfo* info);
ELVAST_C OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
// Only volume -32768 with type 'pref': the folder "Corvane\Jostrum\Prefs" below the user's
// application data (made when createFolder's low byte is set); -120 when missing or not made.
// Every other request: -4.
ELVAST_C OSErr FindFolder(int16_t volume, OSType folderType, Boolean createFolder, int16_t* foundVolume,
                          int32_t* foundDirectory);
// Closes the cached directory search of the indexed catalogue calls.
ELVAST_C OSErr EMUL_ClearIndexedFileNameCache();
// The directory of the module file of hExeInst (with its last backslash) and relative; path has
// 260 bytes (the result is cut to 259 characters).
ELVAST_C void EMUL_BuildAppRelativePath(const char* relative, char* path);
// A path (260 bytes, in and out) naming a ".lnk" file (any case) is replaced by the link's
// target: 0, or the failing system result (the path then unchanged). Other paths: 0, unchanged.
ELVAST_C int32_t ResolveLink(char* path);
// Not carried out on this platform: -4.
ELVAST_C OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* destination);
ELVAST_C OSErr HSetFInfo(int16_t volume, int32_t directory, const uint8_t* name, const FInfo* info);
ELVAST_C OSErr PBCatSearchSync(void* block);

namespace elvast::toolbox {

// The path registered under a directory id (without a trailing backslash, as first seen); empty
// for an id never handed out.
std::string DirectoryPath(int32_t directory);
// The volume number of a path's root (registered when new, from 1); a relative path is first made
// absolute against the current directory.
int16_t VolumeNumberOfPath(const std::string& path);
// Forgets every directory and volume (the memory shut-down); numbers start again from 3 and 1.
void ClearDirectories();
// The Toolbox type of a file name by its extension (0 when none is known).
OSType FileTypeOfName(const std::string& name);

} // namespace elvast::toolbox
