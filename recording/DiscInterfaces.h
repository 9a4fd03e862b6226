// The dual interfaces of the disc-recording module's layout and image classes: medium and label,
// track, session, table of contents, CD-database records, reader import, text album, the file-system
// image classes and the disc image reader, as clients call them; and the library objects they hold.
#pragma once

#include "recording/CdxInterfaces.h"

#include <cstdint>

namespace qorvel {
// Declares the COM interfaces through which clients describe a disc and build or read its image,
// and the functions that lead from such an object to the library object inside it. A layout is put
// together from the bottom up: a medium is set on a track, tracks are added to a session, sessions
// to a table of contents. Image data travels in a similar chain, from a node tree to a builder, to
// the volume data and on to a medium. Methods return an HRESULT and hand results back through
// pointers. Clients call by table position, so the order of the declarations is part of the
// contract.
class CCdxMedium;
class CCdxTOC;
class CCdxTrack;
class CCdxSession;
// The class or struct keyword should agree with the library's definition, because Microsoft's
// compiler includes it in the decorated names of functions that use the type.
struct CCdxMediumLabel;
struct CCdxNetInfo;
struct CCdxCDDBInfo;
class CCdxCDDBEntry;
class CCdpFileSysNode;
class CCdpImageData;
class CCdpFileSysBuilder;
class CCdxReaderImport;
} // namespace qorvel

struct ICdxSession;
struct ICdxReaderImport;
// Needed ahead of its definition because ICdxMedium::SetDataBase names it.
struct ICdpImageData;
struct ICdpFileSysNode;
// Named by ICdpImageData before the interface itself is defined.
struct ICdpDBFSysInterface;
// Named by the DVD-Video builder, which is defined earlier than this interface.
struct ICdpFileData;

// A network destination of a medium (no members of its own; the medium's SetNetwork reads it).
struct ICdxNetInfo : com::IDispatch {
protected:
    // Protected, so a client cannot delete an object through the interface and has to use Release.
    // It is not virtual either, because a virtual destructor would add table entries that COM
    // clients do not expect. The other interfaces do the same.
    ~ICdxNetInfo() = default;
};

// Label settings a medium carries.
struct ICdxMediumLabel : com::IDispatch {
    // By COM rules a string handed out by a getter belongs to the caller, who frees it with
    // SysFreeString, while a string passed to a setter stays the caller's own. This holds for the
    // text properties of the later interfaces as well.
    virtual HRESULT get_bsCmdLineGood(BSTR* value) = 0;
    virtual HRESULT put_bsCmdLineGood(BSTR value) = 0;
    virtual HRESULT get_bsCmdLineBad(BSTR* value) = 0;
    virtual HRESULT put_bsCmdLineBad(BSTR value) = 0;
    // A VARIANT_BOOL is true as -1 and false as 0. Compare it with 0 and not with 1, or true
    // values are missed.
    virtual HRESULT get_fRejectBadDisc(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fRejectBadDisc(VARIANT_BOOL value) = 0;
    virtual HRESULT get_fRejectOnPrinterError(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fRejectOnPrinterError(VARIANT_BOOL value) = 0;
    // Unsigned, unlike most numbers in these interfaces: a client that treats it as signed sees
    // 4294967295 as -1.
    virtual HRESULT get_lWaitPrinter(uint32_t* value) = 0;
    virtual HRESULT put_lWaitPrinter(uint32_t value) = 0;

protected:
    ~ICdxMediumLabel() = default;
};

// The disc in a drive (or an image) as the library sees it.
struct ICdxMedium : com::IDispatch {
    virtual HRESULT get_fErasable(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fErasable(VARIANT_BOOL value) = 0;
    virtual HRESULT get_lID(int32_t* value) = 0;
    virtual HRESULT put_lID(int32_t value) = 0;
    // The result is the answer to the question, the HRESULT only tells whether the question could
    // be answered. A caller checks the HRESULT first and then the result.
    virtual HRESULT IsValid(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsMounted(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsBlank(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsErasable(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsDVD(VARIANT_BOOL* result) = 0;
    virtual HRESULT GetCDDB(int32_t* result) = 0;
    virtual HRESULT GetError(int32_t* result) = 0;
    virtual HRESULT IsExisting(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsCompatible(VARIANT_BOOL* result) = 0;
    // One method for both directions, chosen by fSet, so the pointer must refer to an initialized
    // value even when the caller wants to read.
    virtual HRESULT Drive(VARIANT_BOOL fSet, int32_t* plDrive) = 0;
    virtual HRESULT Object(VARIANT_BOOL fSet, int32_t* plObject) = 0;
    // The same two-way form with a string: pass null or a valid BSTR, never an uninitialized
    // pointer, as the value may be read.
    virtual HRESULT Description(VARIANT_BOOL fSet, BSTR* pbsDescription) = 0;
    virtual HRESULT Erase() = 0;
    virtual HRESULT SetIndex(int32_t lIdx, VARIANT_BOOL fClear) = 0;
    virtual HRESULT SetName(BSTR bsName, VARIANT_BOOL fClear) = 0;
    virtual HRESULT SetNetwork(ICdxNetInfo* pINet, VARIANT_BOOL fClear) = 0;
    virtual HRESULT SetNetCopies(int32_t lCopies) = 0;
    virtual HRESULT GetNetCopies(int32_t* result) = 0;
    virtual HRESULT GetIndex(int32_t* result) = 0;
    virtual HRESULT GetName(BSTR* result) = 0;
    virtual HRESULT IsDisc(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsFile(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsDataBase(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsLabel(VARIANT_BOOL* result) = 0;
    // Takes a plain interface pointer and not a pointer to one, so the caller supplies the label
    // object in both directions and no new one can be handed back.
    virtual HRESULT Label(VARIANT_BOOL fSet, ICdxMediumLabel* pILabel) = 0;
    // All five arguments are int32_t, so the compiler does not notice two that are swapped. The
    // order is TOC, mode, block, offset, size.
    virtual HRESULT SetSuggested(int32_t enTOC, int32_t enMode, int32_t enBlock, int32_t lOffset,
                                 int32_t lSize) = 0;
    // Uses the same order as SetSuggested, so values read here can be passed back position by
    // position.
    virtual HRESULT GetSuggested(int32_t* penTOC, int32_t* penMode, int32_t* penBlock, int32_t* plOffset,
                                 int32_t* plSize) = 0;
    virtual HRESULT SetSize(int32_t lSize) = 0;
    virtual HRESULT GetSize(int32_t* result) = 0;
    virtual HRESULT SetType(int32_t enType) = 0;
    virtual HRESULT SetBarCode(int32_t lIdx, BSTR bsBarCode) = 0;
    virtual HRESULT GetBarCode(int32_t lIdx, BSTR* result) = 0;
    virtual HRESULT ATIPReset() = 0;
    // The variant is passed by address here as in ATIPGet, so the two signatures are alike and
    // only the method name tells the direction.
    virtual HRESULT ATIPSet(VARIANT* pvATIP) = 0;
    virtual HRESULT ATIPGet(VARIANT* pvATIP) = 0;
    virtual HRESULT ATIPIsValid(VARIANT_BOOL* result) = 0;
    virtual HRESULT ATIPLeadInSize(int32_t* result) = 0;
    virtual HRESULT ATIPWritePower(int32_t* result) = 0;
    virtual HRESULT ATIPDiscAppCode(int32_t* result) = 0;
    virtual HRESULT ATIPWriteSpeed(int32_t* result) = 0;
    virtual HRESULT GetMediumType(int32_t* result) = 0;
    virtual HRESULT Clear() = 0;
    // Expects the volume data object, ICdpImageData, and not a node of the tree. The tree is
    // attached to a builder, and the builder to the volume data.
    virtual HRESULT SetDataBase(ICdpImageData* pIFileSysNode, VARIANT_BOOL fClear) = 0;

protected:
    ~ICdxMedium() = default;
};

// One track of a disc layout.
struct ICdxTrack : com::IDispatch {
    virtual HRESULT get_fNewMedium(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fNewMedium(VARIANT_BOOL value) = 0;
    virtual HRESULT get_bsUserData(BSTR* value) = 0;
    virtual HRESULT put_bsUserData(BSTR value) = 0;
    virtual HRESULT get_enMode(int32_t* value) = 0;
    virtual HRESULT put_enMode(int32_t value) = 0;
    virtual HRESULT get_enStatus(int32_t* value) = 0;
    virtual HRESULT put_enStatus(int32_t value) = 0;
    virtual HRESULT get_lSession(int32_t* value) = 0;
    virtual HRESULT put_lSession(int32_t value) = 0;
    virtual HRESULT get_lTrack(int32_t* value) = 0;
    virtual HRESULT put_lTrack(int32_t value) = 0;
    virtual HRESULT get_lAddress(int32_t* value) = 0;
    virtual HRESULT put_lAddress(int32_t value) = 0;
    virtual HRESULT get_lSize(int32_t* value) = 0;
    virtual HRESULT put_lSize(int32_t value) = 0;
    virtual HRESULT get_lLink(int32_t* value) = 0;
    virtual HRESULT put_lLink(int32_t value) = 0;
    virtual HRESULT get_lFake(int32_t* value) = 0;
    virtual HRESULT put_lFake(int32_t value) = 0;
    virtual HRESULT get_lPacketSize(int32_t* value) = 0;
    virtual HRESULT put_lPacketSize(int32_t value) = 0;
    virtual HRESULT get_lFlags(int32_t* value) = 0;
    virtual HRESULT put_lFlags(int32_t value) = 0;
    // One byte, so it holds 0 to 255; a wider value is cut to its low eight bits: 0x141 would
    // arrive as 0x41.
    virtual HRESULT get_bCtrl(uint8_t* value) = 0;
    virtual HRESULT put_bCtrl(uint8_t value) = 0;
    virtual HRESULT get_lOffset(int32_t* value) = 0;
    virtual HRESULT put_lOffset(int32_t value) = 0;
    virtual HRESULT get_lRegion(int32_t* value) = 0;
    virtual HRESULT put_lRegion(int32_t value) = 0;
    virtual HRESULT get_fISRCValid(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fISRCValid(VARIANT_BOOL value) = 0;
    virtual HRESULT get_lDummy(int32_t* value) = 0;
    virtual HRESULT put_lDummy(int32_t value) = 0;
    virtual HRESULT get_enFileType(int32_t* value) = 0;
    virtual HRESULT put_enFileType(int32_t value) = 0;
    virtual HRESULT IndexOffset(int32_t lIdx, int32_t* result) = 0;
    // Track, session and table of contents each have this method with the same three flags in the
    // same order. As the flags share one type, a swap compiles without complaint.
    virtual HRESULT ImageSizeKB(VARIANT_BOOL fRaw, VARIANT_BOOL fRWAudio, VARIANT_BOOL fRWData,
                                int32_t* result) = 0;
    virtual HRESULT NeedProcessing(VARIANT_BOOL* result) = 0;
    // By COM rules the interface handed out carries a reference that the caller must release. The
    // setter leaves the caller's own reference with the caller.
    virtual HRESULT get_pIMedium(ICdxMedium** value) = 0;
    virtual HRESULT put_pIMedium(ICdxMedium* value) = 0;
    // Two int32_t arguments with different roles: the first is a place in the list, the second the
    // index value stored there. SetIndex uses the same order, while AddIndex takes the value
    // alone.
    virtual HRESULT InsertIndex(int32_t lPosition, int32_t lIndex) = 0;
    virtual HRESULT AddIndex(int32_t lIndex) = 0;
    virtual HRESULT RemoveIndex(int32_t lPosition) = 0;
    virtual HRESULT GetIndex(int32_t lPosition, int32_t* result) = 0;
    virtual HRESULT SetIndex(int32_t lPosition, int32_t lIndex) = 0;
    // The source is the argument and the outcome comes back as a flag; the Copy of ICdxSession has
    // no such flag.
    virtual HRESULT Copy(ICdxTrack* pITrack, VARIANT_BOOL* result) = 0;
    // The count is unsigned while positions are signed. With a count of 0, subtracting 1 gives
    // 4294967295, so test for zero before counting down.
    virtual HRESULT IndexTot(uint32_t* result) = 0;
    virtual HRESULT RemoveAllIndexes() = 0;

protected:
    ~ICdxTrack() = default;
};

// One session: its tracks.
struct ICdxSession : com::IDispatch {
    virtual HRESULT get_bsUserData(BSTR* value) = 0;
    virtual HRESULT put_bsUserData(BSTR value) = 0;
    virtual HRESULT get_enType(int32_t* value) = 0;
    virtual HRESULT put_enType(int32_t value) = 0;
    virtual HRESULT get_lFlags(int32_t* value) = 0;
    virtual HRESULT put_lFlags(int32_t value) = 0;
    virtual HRESULT SessionSize(int32_t* result) = 0;
    virtual HRESULT TrackOffset(int32_t lTrk, int32_t* result) = 0;
    // Counts the tracks of this session; the method of the same name in ICdxTOC takes no session
    // number either, but belongs to the whole table.
    virtual HRESULT TrackTot(int32_t* result) = 0;
    virtual HRESULT ImageSizeKB(VARIANT_BOOL fRaw, VARIANT_BOOL fRWAudio, VARIANT_BOOL fRWData,
                                int32_t* result) = 0;
    virtual HRESULT NeedProcessing(VARIANT_BOOL* result) = 0;
    // Takes a position in addition to the track; AddTrack has none, so the caller cannot choose
    // the place there.
    virtual HRESULT InsertTrack(int32_t lPosition, ICdxTrack* pITrack) = 0;
    virtual HRESULT AddTrack(ICdxTrack* pITrack) = 0;
    virtual HRESULT RemoveTrack(int32_t lPosition) = 0;
    // Hands out a track interface that the caller releases. There is no method to replace a track
    // in place: that takes RemoveTrack and InsertTrack.
    virtual HRESULT GetTrack(int32_t lTrack, ICdxTrack** result) = 0;
    // Has no answer parameter, so the HRESULT is all a caller has to judge success by.
    virtual HRESULT Copy(ICdxSession* pISession) = 0;

protected:
    ~ICdxSession() = default;
};

// The table of contents of a disc.
struct ICdxTOC : com::IDispatch {
    virtual HRESULT get_lOuterLeadOut(int32_t* value) = 0;
    virtual HRESULT put_lOuterLeadOut(int32_t value) = 0;
    virtual HRESULT get_bsVolumeName(BSTR* value) = 0;
    virtual HRESULT put_bsVolumeName(BSTR value) = 0;
    virtual HRESULT get_bsUserData(BSTR* value) = 0;
    virtual HRESULT put_bsUserData(BSTR value) = 0;
    virtual HRESULT Clear() = 0;
    // The text and its length come back separately, so use the length from plTextSize together
    // with the variant. CDTextSet takes the same pair by value.
    virtual HRESULT CDTextGet(VARIANT* pbText, int32_t* plTextSize, VARIANT_BOOL* result) = 0;
    virtual HRESULT CDTextSet(VARIANT bText, int32_t lTextSize, VARIANT_BOOL* result) = 0;
    virtual HRESULT CDTextEncode(VARIANT_BOOL* result) = 0;
    virtual HRESULT CDTextDecode(VARIANT_BOOL* result) = 0;
    virtual HRESULT CDTextIsAvailable(VARIANT_BOOL* result) = 0;
    virtual HRESULT FlatLayout() = 0;
    virtual HRESULT SessionFirstTrack(int32_t lSess, int32_t* result) = 0;
    virtual HRESULT SessionFirstTrackNum(int32_t lSess, int32_t* result) = 0;
    virtual HRESULT SessionAddress(int32_t lSess, int32_t* result) = 0;
    virtual HRESULT SessionTot(int32_t* result) = 0;
    // Track and index look-ups also need the session: a track is given as session and track, an
    // index as session, track and index.
    virtual HRESULT TrackAddress(int32_t lSess, int32_t lTrsck, int32_t* result) = 0;
    virtual HRESULT TrackTot(int32_t* result) = 0;
    virtual HRESULT IndexAddress(int32_t lSess, int32_t lTrk, int32_t lIdx, int32_t* result) = 0;
    virtual HRESULT TOCType(int32_t* result) = 0;
    // Two results in one call, free first and then size; both are int32_t, so mixing them up is
    // not caught.
    virtual HRESULT TOCSize(int32_t* plFree, int32_t* plSize) = 0;
    virtual HRESULT ImageSizeKB(VARIANT_BOOL fRaw, VARIANT_BOOL fRWAudio, VARIANT_BOOL fRWData,
                                int32_t* result) = 0;
    virtual HRESULT ChopSize(int32_t lMaxBlocks, int32_t* result) = 0;
    virtual HRESULT UpdateMedium(ICdxMedium* pIMedium, VARIANT_BOOL* result) = 0;
    virtual HRESULT NeedProcessing(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsCopyProtected(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsWritable(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsDVDCompatible(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsDVD(VARIANT_BOOL* result) = 0;
    // Fills up to four strings at once, each of which the caller has to free. The selecting
    // numbers follow after the string pointers.
    virtual HRESULT Description(BSTR* pbsNum, BSTR* pbsDesc, BSTR* pbsStart, BSTR* pbsSize, int32_t lSession,
                                int32_t lTrack, int32_t lIndex, VARIANT_BOOL fExtended) = 0;
    virtual HRESULT get_lFirstSessionNum(int32_t* value) = 0;
    virtual HRESULT put_lFirstSessionNum(int32_t value) = 0;
    virtual HRESULT get_lFirstTrackNum(int32_t* value) = 0;
    virtual HRESULT put_lFirstTrackNum(int32_t value) = 0;
    virtual HRESULT get_fUPCValid(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fUPCValid(VARIANT_BOOL value) = 0;
    virtual HRESULT get_lFlags(int32_t* value) = 0;
    virtual HRESULT put_lFlags(int32_t value) = 0;
    // Mirrors InsertTrack and AddTrack one level up, with sessions in place of tracks.
    virtual HRESULT InsertSession(int32_t lPosition, ICdxSession* pISession) = 0;
    virtual HRESULT AddSession(ICdxSession* pISession) = 0;
    virtual HRESULT RemoveSession(int32_t lSession) = 0;
    virtual HRESULT GetSession(int32_t lSession, ICdxSession** result) = 0;
    virtual HRESULT get_pIMedium(ICdxMedium** value) = 0;
    virtual HRESULT put_pIMedium(ICdxMedium* value) = 0;
    // Answers with a flag as well as an HRESULT, like the Copy of ICdxTrack; check both.
    virtual HRESULT Copy(ICdxTOC* pITOC, VARIANT_BOOL* result) = 0;

protected:
    ~ICdxTOC() = default;
};

// Settings of the CD-database look-up.
struct ICdxCDDBInfo : com::IDispatch {
    // The URL, local and user settings each come as a flag and a text, and the two are set by
    // separate calls. The proxy properties below have text only. CDDBInit of the device manager
    // hands out an object of this kind that the library has filled.
    virtual HRESULT get_fURL(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fURL(VARIANT_BOOL value) = 0;
    virtual HRESULT get_bsURL(BSTR* value) = 0;
    virtual HRESULT put_bsURL(BSTR value) = 0;
    virtual HRESULT get_fLocal(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fLocal(VARIANT_BOOL value) = 0;
    virtual HRESULT get_bsLocal(BSTR* value) = 0;
    virtual HRESULT put_bsLocal(BSTR value) = 0;
    virtual HRESULT get_fUser(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_fUser(VARIANT_BOOL value) = 0;
    virtual HRESULT get_bsUser(BSTR* value) = 0;
    virtual HRESULT put_bsUser(BSTR value) = 0;
    virtual HRESULT get_bsProxyServer(BSTR* value) = 0;
    virtual HRESULT put_bsProxyServer(BSTR value) = 0;
    virtual HRESULT get_bsProxyUsername(BSTR* value) = 0;
    virtual HRESULT put_bsProxyUsername(BSTR value) = 0;
    virtual HRESULT get_bsProxyPassword(BSTR* value) = 0;
    virtual HRESULT put_bsProxyPassword(BSTR value) = 0;

protected:
    ~ICdxCDDBInfo() = default;
};

// One answer of the CD-database look-up.
struct ICdxCDDBEntry : com::IDispatch {
    // An action without an answer, not a question; the question is IsEmpty. CDDBQuery of the
    // device manager hands out such an object holding the first match.
    virtual HRESULT Empty() = 0;
    virtual HRESULT IsEmpty(VARIANT_BOOL* result) = 0;
    virtual HRESULT get_bsCategory(BSTR* value) = 0;
    virtual HRESULT put_bsCategory(BSTR value) = 0;
    virtual HRESULT get_bsIDDisc(BSTR* value) = 0;
    virtual HRESULT put_bsIDDisc(BSTR value) = 0;
    virtual HRESULT get_bsTitleDisc(BSTR* value) = 0;
    virtual HRESULT put_bsTitleDisc(BSTR value) = 0;
    virtual HRESULT get_bsAuthorDisc(BSTR* value) = 0;
    virtual HRESULT put_bsAuthorDisc(BSTR value) = 0;

protected:
    ~ICdxCDDBEntry() = default;
};

// The blocks of one track of a disc, read through an open reader.
struct ICdxReaderImport : com::IDispatch {
    // Reports block size, block offset and start address through variants, so a caller has to look
    // at the variant type before reading a number. A buffer for Read can be sized from the block
    // size and the number of blocks.
    virtual HRESULT Open(VARIANT* pvBlockSize, VARIANT* pvBlockOffset, VARIANT* pvStartAddress,
                         VARIANT_BOOL* result) = 0;
    // The length is counted in blocks, not bytes: with blocks of 2048 bytes, lBlocks of 16 means
    // 32768 bytes of data.
    virtual HRESULT Read(VARIANT* pvBuffer, VARIANT vAddress, int32_t lBlocks, VARIANT_BOOL* result) = 0;
    virtual HRESULT Close(VARIANT_BOOL* result) = 0;
    // Declared last, yet it supplies the reader, table of contents, session and track that Open,
    // Read and Close work on, since those take none of them.
    virtual HRESULT Initialize(ICdxCDReader* pIReader, ICdxTOC* pITOC, int32_t lSession, int32_t lTrack,
                               ICdxLog* pILog, VARIANT_BOOL* result) = 0;

protected:
    ~ICdxReaderImport() = default;
};

// CD-Text of an album.
struct ICdxTextAlbum : com::IDispatch {
// Each entry of the .def list turns into two table positions, getter first: ten entries give
// twenty methods. Reordering the list therefore moves the methods for compiled clients. The macro
// is undefined after the include, so the list can be used elsewhere with another meaning.
#define CDX_ALBUM_PROPERTY(Type, name)                                                                       \
    virtual HRESULT get_##name(Type* value) = 0;                                                             \
    virtual HRESULT put_##name(Type value) = 0;
#include "recording/members/TextAlbumProperties.def"
#undef CDX_ALBUM_PROPERTY

protected:
    ~ICdxTextAlbum() = default;
};

// One file or folder of an image tree.
struct ICdpFileSysNode : com::IDispatch {
    virtual HRESULT get_bsSource(BSTR* value) = 0;
    virtual HRESULT put_bsSource(BSTR value) = 0;
    virtual HRESULT get_bsName(BSTR* value) = 0;
    virtual HRESULT put_bsName(BSTR value) = 0;
    virtual HRESULT get_bsShortName(BSTR* value) = 0;
    virtual HRESULT put_bsShortName(BSTR value) = 0;
    // An automation DATE counts days, with the time of day as the fraction: 2.25 is six in the
    // morning and 2.75 is six in the evening of the same day. It carries no time zone, which is a
    // separate property here.
    virtual HRESULT get_dCreation(com::DATE* value) = 0;
    virtual HRESULT put_dCreation(com::DATE value) = 0;
    virtual HRESULT get_dModify(com::DATE* value) = 0;
    virtual HRESULT put_dModify(com::DATE value) = 0;
    virtual HRESULT get_dAccess(com::DATE* value) = 0;
    virtual HRESULT put_dAccess(com::DATE value) = 0;
    virtual HRESULT get_iTimeZone(int16_t* value) = 0;
    virtual HRESULT put_iTimeZone(int16_t value) = 0;
    virtual HRESULT get_lAttributes(int32_t* value) = 0;
    virtual HRESULT put_lAttributes(int32_t value) = 0;
    // A variant and not an int32_t, so lengths beyond 2147483647 can be expressed. Code that reads
    // it must handle the type it finds.
    virtual HRESULT get_lLength(VARIANT* value) = 0;
    virtual HRESULT put_lLength(VARIANT value) = 0;
    virtual HRESULT get_lPriority(int32_t* value) = 0;
    virtual HRESULT put_lPriority(int32_t value) = 0;
    virtual HRESULT get_lPosition(int32_t* value) = 0;
    virtual HRESULT put_lPosition(int32_t value) = 0;
    virtual HRESULT SetLocation(int32_t lPosition) = 0;
    virtual HRESULT GetLocation(int32_t* result) = 0;
    // Also a variant by value, like put_lLength; the caller still owns it and clears it
    // afterwards.
    virtual HRESULT SetSize(VARIANT lSize) = 0;
    virtual HRESULT GetSize(VARIANT* result) = 0;
    virtual HRESULT GetTotalSize(VARIANT_BOOL fCached, VARIANT* result) = 0;
    // fBeginning chooses the end at which the node is put in, and the outcome is in the flag and
    // not just in the HRESULT.
    virtual HRESULT Add(ICdpFileSysNode* pINode, VARIANT_BOOL fBeginning, VARIANT_BOOL* result) = 0;
    // Takes no argument: it acts on the node it is called on, not on a child of it.
    virtual HRESULT Remove() = 0;
    // Next, Prev, Child and Parent are the links of the tree. A full walk takes Child to go down
    // and Next to go along one level. Each node handed out is a reference to release, so a long
    // walk has to release as it goes.
    virtual HRESULT Next(ICdpFileSysNode** result) = 0;
    virtual HRESULT Prev(ICdpFileSysNode** result) = 0;
    virtual HRESULT Child(ICdpFileSysNode** result) = 0;
    virtual HRESULT Parent(ICdpFileSysNode** result) = 0;
    virtual HRESULT Exist(VARIANT_BOOL* result) = 0;
    virtual HRESULT SearchFileSystem(BSTR bsInfo, ICdpFileSysNode** result) = 0;

protected:
    ~ICdpFileSysNode() = default;
};

// The volume data of an image.
struct ICdpImageData : com::IDispatch {
    virtual HRESULT get_lImageFlags(int32_t* value) = 0;
    virtual HRESULT put_lImageFlags(int32_t value) = 0;
    virtual HRESULT get_lBaseAddress(int32_t* value) = 0;
    virtual HRESULT put_lBaseAddress(int32_t value) = 0;
    virtual HRESULT get_lMaxBlocks(int32_t* value) = 0;
    virtual HRESULT put_lMaxBlocks(int32_t value) = 0;
    virtual HRESULT get_lPostGap(int32_t* value) = 0;
    virtual HRESULT put_lPostGap(int32_t value) = 0;
    virtual HRESULT get_stVolumeTime(com::DATE* value) = 0;
    virtual HRESULT put_stVolumeTime(com::DATE value) = 0;
    virtual HRESULT get_stTime(com::DATE* value) = 0;
    virtual HRESULT put_stTime(com::DATE value) = 0;
    virtual HRESULT get_wTimeZone(int16_t* value) = 0;
    virtual HRESULT put_wTimeZone(int16_t value) = 0;
    virtual HRESULT get_bsSytem(BSTR* value) = 0;
    virtual HRESULT put_bsSytem(BSTR value) = 0;
    virtual HRESULT get_bsVolume(BSTR* value) = 0;
    virtual HRESULT put_bsVolume(BSTR value) = 0;
    // Not to be confused with bsVolumeSet: this one is a number, the other a text, and just the
    // prefix tells them apart.
    virtual HRESULT get_lVolumeSet(int32_t* value) = 0;
    virtual HRESULT put_lVolumeSet(int32_t value) = 0;
    virtual HRESULT get_lVolumeNumber(int32_t* value) = 0;
    virtual HRESULT put_lVolumeNumber(int32_t value) = 0;
    virtual HRESULT get_bsVolumeSet(BSTR* value) = 0;
    virtual HRESULT put_bsVolumeSet(BSTR value) = 0;
    virtual HRESULT get_bsPublisher(BSTR* value) = 0;
    virtual HRESULT put_bsPublisher(BSTR value) = 0;
    virtual HRESULT get_bsPreparer(BSTR* value) = 0;
    virtual HRESULT put_bsPreparer(BSTR value) = 0;
    virtual HRESULT get_bsApplication(BSTR* value) = 0;
    virtual HRESULT put_bsApplication(BSTR value) = 0;
    virtual HRESULT get_bsCopyright(BSTR* value) = 0;
    virtual HRESULT put_bsCopyright(BSTR value) = 0;
    virtual HRESULT get_bsAbstract(BSTR* value) = 0;
    virtual HRESULT put_bsAbstract(BSTR value) = 0;
    virtual HRESULT get_bsBibliography(BSTR* value) = 0;
    virtual HRESULT put_bsBibliography(BSTR value) = 0;
    // Passed as a variant, so the signature does not fix the content's type or length; both sides
    // have to agree on them.
    virtual HRESULT get_abApplicationUse(VARIANT* value) = 0;
    virtual HRESULT put_abApplicationUse(VARIANT value) = 0;
    virtual HRESULT get_MacVolumeInfo(VARIANT* value) = 0;
    virtual HRESULT put_MacVolumeInfo(VARIANT value) = 0;
    virtual HRESULT get_bsStartupDirXA(BSTR* value) = 0;
    virtual HRESULT put_bsStartupDirXA(BSTR value) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT SetVolumeName(BSTR bsName) = 0;
    // Links the volume data to a builder whose tree was given with
    // ICdpDBFSysInterface::SetDataBase.
    virtual HRESULT SetFileSystemInterface(ICdpDBFSysInterface* pIFsi) = 0;
    virtual HRESULT GetFileSystemInterface(ICdpDBFSysInterface** result) = 0;
    // Typed as plain IDispatch, so the compiler accepts any automation object here. A caller of
    // GetEngine has to query for the specific interface it needs and release both.
    virtual HRESULT SetEngine(com::IDispatch* pIEngine) = 0;
    virtual HRESULT GetEngine(com::IDispatch** result) = 0;

protected:
    ~ICdpImageData() = default;
};

// The data file-system builder over a tree.
struct ICdpDBFSysInterface : com::IDispatch {
    virtual HRESULT GetDataBase(ICdpFileSysNode** result) = 0;
    // Takes the root as a node interface, whereas the method of the same name in ICdxMedium takes
    // volume data.
    virtual HRESULT SetDataBase(ICdpFileSysNode* pclDataBase, ICdxLog* pILog) = 0;
    virtual HRESULT Size(int32_t* result) = 0;

protected:
    ~ICdpDBFSysInterface() = default;
};

// The DVD-Video file-system builder.
struct ICdpDvdFileSysInterface : com::IDispatch {
    // pGlobalTime is a DATE passed by value in spite of its prefix, so no address belongs here.
    virtual HRESULT Initialize(ICdpFileSysNode* pIRootFileSys, ICdpImageData* pIImageData, ICdxLog* pILog,
                               ICdxTOC* pITOC, com::DATE pGlobalTime, VARIANT_BOOL* result) = 0;
    // Starts a search and hands out its handle, which goes to FindNext and in the end to
    // FindClose. There is no result flag here as in FindNext, so the caller has the HRESULT and
    // the two outputs to go by.
    virtual HRESULT FindFirst(int32_t lIndex, ICdpFileData** pIData, VARIANT* pvHandle) = 0;
    virtual HRESULT FindNext(VARIANT vHandle, ICdpFileData** pIData, VARIANT_BOOL* result) = 0;
    virtual HRESULT FindClose(VARIANT vFind, VARIANT_BOOL* result) = 0;
    // Gives a handle for Read and Close. File handles and search handles are both plain variants,
    // so the compiler does not stop one from being used as the other.
    virtual HRESULT Open(int32_t lIndex, VARIANT* pvHandle) = 0;
    // The number of bytes read is reported apart from the number asked for; use pvBytesRead to
    // know how much of the buffer is valid.
    virtual HRESULT Read(VARIANT vFile, VARIANT* pvBuffer, VARIANT vBytesToread, VARIANT* pvBytesRead,
                         VARIANT_BOOL* result) = 0;
    virtual HRESULT Close(VARIANT vFile, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetFileSys(ICdpFileSysNode** result) = 0;
    virtual HRESULT GetTOC(ICdxTOC** result) = 0;

protected:
    ~ICdpDvdFileSysInterface() = default;
};

// The VCD / SVCD file-system builder.
struct ICdpVcdFileSysInterface : com::IDispatch {
    // Has the parameters of the DVD-Video Initialize plus fMpegMargins before the result, so the
    // two interfaces cannot stand in for each other.
    virtual HRESULT Initialize(ICdpFileSysNode* pIRootFileSys, ICdpImageData* pIImageData, ICdxLog* pILog,
                               ICdxTOC* pITOC, com::DATE pGlobalTime, VARIANT_BOOL fMpegMargins,
                               VARIANT_BOOL* result) = 0;
    virtual HRESULT GetTOC(ICdxTOC** result) = 0;

protected:
    ~ICdpVcdFileSysInterface() = default;
};

// One file entry of a disc image.
struct ICdpFileData : com::IDispatch {
    // The order here is creation, last access, last write, while ICdpFileSysNode has creation,
    // modify, access. When copying between them go by name: all are DATE values, and a swap would
    // compile.
    virtual HRESULT get_stTimeCreation(com::DATE* value) = 0;
    virtual HRESULT put_stTimeCreation(com::DATE value) = 0;
    virtual HRESULT get_stTimeLastAccess(com::DATE* value) = 0;
    virtual HRESULT put_stTimeLastAccess(com::DATE value) = 0;
    virtual HRESULT get_stTimeLastWrite(com::DATE* value) = 0;
    virtual HRESULT put_stTimeLastWrite(com::DATE value) = 0;
    virtual HRESULT get_wTimeZone(int16_t* value) = 0;
    virtual HRESULT put_wTimeZone(int16_t value) = 0;
    virtual HRESULT get_bsName(BSTR* value) = 0;
    virtual HRESULT put_bsName(BSTR value) = 0;
    virtual HRESULT get_bsNameISO(BSTR* value) = 0;
    virtual HRESULT put_bsNameISO(BSTR value) = 0;
    virtual HRESULT get_lAttributes(int32_t* value) = 0;
    virtual HRESULT put_lAttributes(int32_t value) = 0;
    virtual HRESULT get_lIndex(int32_t* value) = 0;
    virtual HRESULT put_lIndex(int32_t value) = 0;
    virtual HRESULT get_lOrder(int32_t* value) = 0;
    virtual HRESULT put_lOrder(int32_t value) = 0;
    virtual HRESULT get_lPosition(int32_t* value) = 0;
    virtual HRESULT put_lPosition(int32_t value) = 0;

protected:
    ~ICdpFileData() = default;
};

// The reader of an existing disc image through a reader import.
struct ICdi : com::IDispatch {
    // Answers a number and not a VARIANT_BOOL, as do Deinitialize, GetInfo and GetPVD, so the
    // result must not be compared with VARIANT_TRUE.
    virtual HRESULT Initialize(ICdxReaderImport* pIReader, VARIANT_BOOL fDetectBaseAddress,
                               int32_t* result) = 0;
    virtual HRESULT Deinitialize(int32_t* result) = 0;
    // Hands out an ICdpFileData, not an ICdpImageData; the caller releases it.
    virtual HRESULT GetInfo(ICdpFileData** pImageData, int32_t* result) = 0;
    virtual HRESULT GetPVD(VARIANT* pvBuffer, int32_t* result) = 0;
    // From here on the methods match the search and file methods of the DVD-Video builder in their
    // signatures but sit at other table positions, so a pointer to one interface cannot be cast to
    // the other.
    virtual HRESULT FindFirst(int32_t lIndex, ICdpFileData** pIData, VARIANT* pvHandle) = 0;
    virtual HRESULT FindNext(VARIANT vHandle, ICdpFileData** pIData, VARIANT_BOOL* result) = 0;
    virtual HRESULT FindClose(VARIANT vFind, VARIANT_BOOL* result) = 0;
    virtual HRESULT Open(int32_t lIndex, VARIANT* pvHandle) = 0;
    virtual HRESULT Read(VARIANT vFile, VARIANT* pvBuffer, VARIANT vBytesToread, VARIANT* pvBytesRead,
                         VARIANT_BOOL* result) = 0;
    virtual HRESULT Close(VARIANT vFile, VARIANT_BOOL* result) = 0;

protected:
    ~ICdi() = default;
};

namespace recording {

// The library objects held inside the module's own objects, for classes that hand them to the library
// (an interface argument of this module's classes is taken as that class's object). Null for a null
// argument and for one that is no object of this module's class.
qorvel::CCdxMedium* LibraryMediumOf(ICdxMedium* medium);
// The pointer belongs to the object passed in and is good only as long as that object lives;
// callers must not delete it.
qorvel::CCdxMediumLabel* LibraryLabelOf(ICdxMediumLabel* label);
// Since null stands both for no argument and for a foreign object, callers that must tell them
// apart check for foreign objects first, as CDDBQuery does with AnyForeign before it passes the
// result on.
qorvel::CCdxTOC* LibraryTocOf(ICdxTOC* toc);
qorvel::CCdxTrack* LibraryTrackOf(ICdxTrack* track);
qorvel::CCdxSession* LibrarySessionOf(ICdxSession* session);
qorvel::CCdxCDDBInfo* LibraryCddbInfoOf(ICdxCDDBInfo* info);
// CDDBQuery assigns through this pointer without a null test, which is valid because its object
// was just created by this module.
qorvel::CCdxCDDBEntry* LibraryCddbEntryOf(ICdxCDDBEntry* entry);
qorvel::CCdxNetInfo* LibraryNetInfoOf(ICdxNetInfo* net);
qorvel::CCdxReaderImport* LibraryImportOf(ICdxReaderImport* import);
qorvel::CCdpImageData* LibraryImageDataOf(ICdpImageData* image);
qorvel::CCdpFileSysNode* LibraryNodeOf(ICdpFileSysNode* node);
// The one builder interface with such a function; the DVD-Video and VCD interfaces have none here.
// The library type is named differently from the interface, so go by this signature when looking
// for the counterpart.
qorvel::CCdpFileSysBuilder* LibraryBuilderOf(ICdpDBFSysInterface* builder);

} // namespace recording
