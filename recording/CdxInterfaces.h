// The disc-recording module's class and interface ids, the enumerations and record of its type
// library, and the dual interfaces of the device manager, log, helper, device information, cluster,
// changer range, reader and writer classes, as clients call them.
#pragma once

#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/com/DispatchCall.h"
#include "recording/GuidText.h"

#include <cstdint>

// Class and interface ids: CLSID_<class> and IID_<interface> of every class of the table.
#define CDX_CLASS(name, clsid, interface, iid, members, script)                                              \
    inline constexpr com::GUID CLSID_##name = recording::ParseGuid(clsid);                                   \
    inline constexpr com::GUID IID_##interface = recording::ParseGuid(iid);
// Rows of this kind carry four columns, so the two missing ones are filled with 0; CDX_CLASS as
// defined here ignores members and script, and both kinds of row end up as the same pair of ids.
// An interface may stand in one row only, since a second row would define its IID constant twice.
#define CDX_DECLARED_CLASS(name, clsid, interface, iid) CDX_CLASS(name, clsid, interface, iid, 0, 0)
#include "recording/Classes.def"
#undef CDX_CLASS
#undef CDX_DECLARED_CLASS

// The double underscore is the DIID_ prefix followed by the name _ICdxLogEvents. This id and the
// next are written out by hand and differ, so a sink that answers to one of them in QueryInterface
// has not answered to the other.
inline constexpr com::GUID DIID__ICdxLogEvents =
    recording::ParseGuid("{16812F25-E3E9-4CA2-B4FB-CE92AD5FDCFD}");
// Names the virtual-table form of the events, declared below as ICdxLogEvents.
inline constexpr com::GUID IID_ICdxLogEvents = recording::ParseGuid("{C42ADAB7-C61A-4B05-98CA-EF3C110303B6}");

// ---- Enumerations of the type library (32-bit values).

enum ECdxSignal : int32_t {
    // The enumerators are unscoped: they convert without a cast to the int32_t parameters of the
    // interfaces, and they share the global namespace with those of the other enumerations here. A
    // new name must therefore be unique in the whole header; the prefix Type alone is used by
    // three enumerations.
    SignalProcess = 0,
    SignalScan = 1,
    SignalCache = 2,
    SignalStart = 3,
    SignalStop = 4,
    SignalAbort = 5,
    SignalRestart = 6,
    SignalEjectStart = 7,
    SignalEjectStop = 8,
};
// Zero is a real kind of event here, so a zeroed variable reads as TypeInfo and not as unset.
enum ECdxEventType : int32_t {
    TypeInfo = 0,
    TypeWarning = 1,
    TypeApplicationError = 2,
    TypeSystemError = 3,
    TypeStatus = 4
};
// The values rise with the level from 0 to 6, so two levels can be compared as numbers.
// SetFilterLev takes a plain int32_t, which lets a value outside this range through the compiler.
enum ECdxFilterLev : int32_t {
    LevHide = 0,
    LevLowest = 1,
    LevLow = 2,
    LevMedium = 3,
    LevHigh = 4,
    LevHighest = 5,
    LevUnmaskable = 6
};
// Zero means IOSCSI, so a cleared field cannot be told from a SCSI device by this value.
enum ECdxDeviceIO : int32_t { IOSCSI = 0, IOATAPI = 1, IOFileSystem = 2, IORS232 = 3 };
// Mode1 and ModeDVD are both 1: the value alone does not tell CD from DVD, and a switch that lists
// both as cases does not compile. Unknown is -1 because 0 is already taken by ModeAudio.
enum ECdxCDMode : int32_t { ModeAudio = 0, Mode1 = 1, ModeDVD = 1, Mode2 = 2, ModeUnknown = -1 };
enum ECdxCDBlock : int32_t {
    // These are codes and not byte counts: 2048-byte blocks have code 0. The order does not follow
    // the size either, as 2340 has code 5 and 2448 has code 4, so comparing two codes says nothing
    // about which block is larger.
    Size2048 = 0,
    Size2336 = 1,
    Size2352 = 2,
    Size2368 = 3,
    Size2448 = 4,
    Size2340 = 5,
    // The codes jump from 5 to 32 here, so a table indexed directly by the code would need 35
    // places or a range check. Code 32 names the same block size as code 3, and 33 and 34 the same
    // as code 4.
    Size2368FakePQ = 32,
    Size2448FakeRW = 33,
    Size2448FakePW = 34,
};
// TypeCDROM and TypeDVD share the value 1, in the same way as Mode1 and ModeDVD, so telling them
// apart needs something else, such as the medium type.
enum ECdxSessionType : int32_t {
    TypeCDDA = 0,
    TypeCDROM = 1,
    TypeDVD = 1,
    TypeCDXA = 2,
    TypeCDI = 3,
    TypeOpen = 4
};
// Zero means completed, so a track status that was never filled in looks like a finished track.
enum ECdxTrackStatus : int32_t {
    TrackCompleted = 0,
    TrackReserved = 1,
    TrackIncomplete = 2,
    TrackDamaged = 3
};
// WriteMedium receives its format as int32_t, so the compiler does not hold a caller to the values
// of this list.
enum ECdxWriteFormat : int32_t {
    FormatTAO = 0,
    FormatFPAO = 1,
    FormatVPAO = 2,
    FormatSAO = 3,
    FormatReserved = 4,
    FormatDummy = 5,
    FormatVerify = 6,
};
// TypeRAW is negative and lies outside the run from 0 to 6; code that uses the value as an index
// must treat it first.
enum ECdxFileType : int32_t {
    TypeISO = 0,
    TypeWAV = 1,
    TypeWMA = 2,
    TypeMP3 = 3,
    TypeMPEG = 4,
    TypeVCD = 5,
    TypeSVCD = 6,
    TypeRAW = -1,
};
// Unlike in most lists above, zero means invalid here, so a zeroed value is not mistaken for a
// real norm.
enum ECdxMpegNorm : int32_t {
    MpegNormInvalid = 0,
    MpegNormOther = 1,
    MpegNormPAL = 2,
    MpegNormNTSC = 3,
    MpegNormFilm = 4,
    MpegNormPALS = 5,
    MpegNormNTSCS = 6,
};
// Zero is again the invalid value, and the other two equal the MPEG version number.
enum ECdxMpegVers : int32_t { MpegVersInvalid = 0, MpegVersMPEG1 = 1, MpegVersMPEG2 = 2 };
// The values are built from bits. 0x800000, 0x400000 and 0x200000 give the family (CD, DDCD, DVD),
// 0x100000 is set in the recordable types and 0x080000 is added in the rewritable ones.
// MediumCD_RW is thus 0x800000 + 0x100000 + 0x080000 = 0x980000. Test a family by its bit, since
// equality with the ROM value matches the ROM type alone.
enum ECdxMediumType : int32_t {
    MediumNA = 0,
    MediumCD_ROM = 0x800000,
    MediumCD_R = 0x900000,
    MediumCD_RW = 0x980000,
    // The HI types add 0x040000 to the rewritable value of their family: 0x980000 becomes 0x9C0000
    // here, and 0x580000 becomes 0x5C0000 for DDCD.
    MediumCD_RW_HI = 0x9C0000,
    MediumDDCD_ROM = 0x400000,
    MediumDDCD_R = 0x500000,
    MediumDDCD_RW = 0x580000,
    MediumDDCD_RW_HI = 0x5C0000,
    MediumDVD_ROM = 0x200000,
    // This is MediumDVD_MINUS_RW with 0x020000 added, so a mask test for the bits of
    // MediumDVD_MINUS_RW matches it too.
    MediumDVD_MINUS_RW_RND = 0x3A0000,
    MediumDVD_MINUS_R = 0x300000,
    MediumDVD_MINUS_RW = 0x380000,
    MediumDVD_PLUS_R = 0x300010,
    // The low bits separate types that share their upper bits: 0x10 marks the plus types and 0x20
    // marks RAM. The bits of MediumDVD_MINUS_RW (0x380000) are all contained in this value and in
    // MediumDVD_RAM, so the exact type has to be found by comparing the whole value.
    MediumDVD_PLUS_RW = 0x380010,
    MediumDVD_RAM = 0x380020,
};
enum ECdxLogType : int32_t { LogTypeATL = 0, LogTypeNOATL = 1 };
// The numbers have gaps, for example from 10 to 16 and from 34 to 40, so they cannot serve as
// dense table indexes. get_enClass hands out an int32_t, and a switch over it needs a default.
enum EnCdxDeviceClass : int32_t {
    ClassNA = 0,
    ClassCDImage = 1,
    ClassSCSI2 = 2,
    ClassSCSI3 = 3,
    ClassToshiba = 4,
    ClassNEC = 5,
    ClassYamaha = 6,
    ClassPhilips = 7,
    ClassTEAC = 8,
    ClassMKE = 9,
    ClassSony = 10,
    ClassPioneerDRM = 16,
    ClassStellar = 24,
    ClassAmerica = 25,
    ClassTransCorder501 = 32,
    ClassTransCorder104 = 33,
    ClassTransCorder100d = 34,
    ClassRoboCat = 40,
    ClassKodakCDL = 48,
    ClassMediatechnics = 55,
    ClassPrimera = 60,
    ClassLSK = 70,
    ClassMicrob = 80,
    ClassNETImage = 90,
    ClassAmtren = 96,
};
using ECdxDeviceClass = EnCdxDeviceClass;

// Decodes the read-capability word of a device record: one flag per readable block size.
struct SCdxDeviceReadCapa {
    // Nine int32_t fields, 36 bytes without padding. The record crosses the interface by pointer
    // in ReadCapabilities, so the order and width of the fields are part of the binary contract.
    // The order of the A and D suffixes changes from size to size, so fields are better set by
    // name than by position.
    int32_t lReserved = 0;
    int32_t f2448D = 0;
    int32_t f2368D = 0;
    int32_t f2448A = 0;
    int32_t f2368A = 0;
    int32_t f2352A = 0;
    int32_t f2352D = 0;
    int32_t f2336D = 0;
    int32_t f2048D = 0;
};
// Marks the record for the dispatch call code. A specialization must be declared before anything
// makes the compiler instantiate kIsRecord for this type, so it stands right behind the definition
// and ahead of the interfaces that use the record.
template <> inline constexpr bool com::dispatch_detail::kIsRecord<SCdxDeviceReadCapa> = true;

// Interfaces of the classes of the other recording Parts, passed here by pointer only.
struct ICdxCDDBInfo;
// A forward declaration is enough to pass a pointer along; calling a method through it, AddRef and
// Release included, needs the full definition.
struct ICdxCDDBEntry;
struct ICdxMedium;
struct ICdxMediumLabel;
struct ICdxTOC;
struct ICdxTrack;
// This interface and the three after it are defined further down in this same header.
struct ICdxCDReader;
struct ICdxCDWriter;
struct ICdxActiveCluster;
struct ICdxCDChangerRange;

using com::BSTR;
using com::HRESULT;
using com::SAFEARRAY;
using com::VARIANT;
using com::VARIANT_BOOL;

// The log: messages and progress signals of the recording library, delivered to connected sinks.
struct ICdxLog : com::IDispatch {
    // The order of the methods is the order of their virtual-table slots, after those of
    // IDispatch. Compiled clients call by slot, so inserting, removing or reordering a method, or
    // changing a parameter, breaks them without any compile error on their side. The same holds
    // for every interface below.
    virtual HRESULT Event(int32_t enType, int32_t enLev, BSTR bsDescription, BSTR bsSource) = 0;
    virtual HRESULT Signal(int32_t enType, int32_t lParam) = 0;
    virtual HRESULT SetFilterLev(int32_t enLev) = 0;
    // A property is a get_ and put_ pair. The value travels through the pointer, while the HRESULT
    // reports only whether the call worked.
    virtual HRESULT get_enTypeLog(int32_t* value) = 0;
    virtual HRESULT put_enTypeLog(int32_t value) = 0;
    virtual HRESULT Progress(int32_t lProgress) = 0;
    virtual HRESULT Cache(int32_t lCache) = 0;
    virtual HRESULT Stop() = 0;

protected:
    // Not virtual, because a virtual destructor would add entries to the virtual table and shift
    // the slots that follow. Protected, so that nobody deletes through an interface pointer:
    // lifetime goes through AddRef and Release.
    ~ICdxLog() = default;
};

// The log's events as virtual-table calls (the dispatch sinks get the same DISPIDs through Invoke).
struct ICdxLogEvents : com::IDispatch {
    // A sink of this form must implement all ten events as well as the IDispatch methods, even
    // when it cares for one only.
    virtual HRESULT OnEventDispatch(int32_t enType, int32_t enLev, BSTR bsDescription, BSTR bsSource) = 0;
    // From here the events stand in the order of ECdxSignal, from SignalProcess (0) to
    // SignalEjectStop (8). The first three carry a number, the other six carry nothing.
    virtual HRESULT OnProgress(int32_t lProgress) = 0;
    virtual HRESULT OnScan(int32_t lScan) = 0;
    virtual HRESULT OnCache(int32_t lCache) = 0;
    virtual HRESULT OnStart() = 0;
    virtual HRESULT OnStop() = 0;
    virtual HRESULT OnAbort() = 0;
    virtual HRESULT OnRestart() = 0;
    virtual HRESULT OnEjectStart() = 0;
    virtual HRESULT OnEjectStop() = 0;

protected:
    ~ICdxLogEvents() = default;
};

// Unit conversions of CD and DVD addressing.
struct ICdxHelper : com::IDispatch {
    // In BCD each half byte is one decimal digit: the byte 0x45, which is 69 as a binary number,
    // stands for 45. One byte therefore reaches 99 at most.
    virtual HRESULT CdxBCDToBin(uint8_t bBCD, uint8_t* result) = 0;
    virtual HRESULT CdxBinToBCD(uint8_t bBin, uint8_t* result) = 0;
    // CD addresses count 75 frames to the second and 60 seconds to the minute, so 1:02:03 spans 62
    // * 75 + 3 = 4653 frames. The result is unsigned while the reverse conversions take a signed
    // count.
    virtual HRESULT CdxMSFToBlocks(VARIANT vBuf, VARIANT_BOOL fWrap, uint32_t* result) = 0;
    virtual HRESULT CdxHexMSFToBlocks(VARIANT vBuf, VARIANT_BOOL fWrap, uint32_t* result) = 0;
    virtual HRESULT CdxBlocksToMSF(int32_t lBlocks, uint8_t* minute, uint8_t* second, uint8_t* frame) = 0;
    virtual HRESULT CdxBlocksToHexMSF(int32_t lBlocks, VARIANT* pvBuf) = 0;
    // The hour is needed for DVD sizes. A 4.7 GB disc has about 2.29 million blocks of 2048 bytes,
    // some 510 minutes at 75 blocks a second, which does not fit the single byte of minutes in
    // CdxBlocksToMSF; split up, it is 8 hours and about 30 minutes.
    virtual HRESULT CdxBlocksToHMSF(int32_t lBlocks, uint8_t* hour, uint8_t* minute, uint8_t* second,
                                    uint8_t* frame) = 0;
    // The flag matters because single speed is a different rate on the two media: about 150 KB/s
    // for CD data and roughly nine times that for DVD. The same flag has to go into
    // CdxKBSecToSpeed to get back to the same speed.
    virtual HRESULT CdxSpeedToKBSec(int32_t lSpeed, VARIANT_BOOL fDVD, uint32_t* result) = 0;
    virtual HRESULT CdxKBSecToSpeed(int32_t lKBSec, VARIANT_BOOL fDVD, uint32_t* result) = 0;
    // The three rounding calls take signed values and return an unsigned one, so a negative result
    // could only appear wrapped: -4 would read as 4294967292.
    virtual HRESULT CdxRoundToNearMultiple(int32_t lVal, int32_t lMultiple, uint32_t* result) = 0;
    virtual HRESULT CdxRoundToPrevMultiple(int32_t lVal, int32_t lMultiple, uint32_t* result) = 0;
    virtual HRESULT CdxRoundToNextMultiple(int32_t lVal, int32_t lMultiple, uint32_t* result) = 0;
    // Takes a code of ECdxCDBlock and not a size, so 0 is a valid argument.
    virtual HRESULT CdxBlockSizeFromType(int32_t enBlock, uint32_t* result) = 0;

protected:
    ~ICdxHelper() = default;
};

// One device: identity, class, connection, abilities, speeds, changer geometry.
struct ICdxDeviceInfo : com::IDispatch {
    virtual HRESULT Clear() = 0;
    // There are two levels of answer: the HRESULT tells whether the call worked, and *result holds
    // the yes or no. A true VARIANT_BOOL is -1, so test it against zero and never against 1.
    virtual HRESULT Read(BSTR* pbsInf, VARIANT_BOOL* result) = 0;
    // An interface handed out through a double pointer carries a reference that the caller must
    // release, by the COM rule for out parameters.
    virtual HRESULT Minimum(ICdxDeviceInfo** result) = 0;
    virtual HRESULT Name(BSTR* pbsName, VARIANT_BOOL fAlias, VARIANT_BOOL fSuffix) = 0;
    virtual HRESULT GetVersion(BSTR* pbsVersion, VARIANT_BOOL fV, VARIANT_BOOL fNewest) = 0;
    virtual HRESULT Registry(VARIANT_BOOL fSet, BSTR* pbsAlias, BSTR* pbsLocation) = 0;
    virtual HRESULT AffinityReader(ICdxDeviceInfo** info) = 0;
    virtual HRESULT AffinityWriter(ICdxDeviceInfo** info) = 0;
    virtual HRESULT AffinityRobotics(ICdxDeviceInfo** info) = 0;
    virtual HRESULT Virtual(VARIANT_BOOL* result) = 0;
    virtual HRESULT Network(VARIANT_BOOL* result) = 0;
    virtual HRESULT Reader(int32_t lExclude, VARIANT_BOOL* result) = 0;
    virtual HRESULT Writer(int32_t lExclude, VARIANT_BOOL* result) = 0;
    virtual HRESULT Rewritable(int32_t lExclude, VARIANT_BOOL* result) = 0;
    virtual HRESULT ReaderCD(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriterCD(VARIANT_BOOL* result) = 0;
    virtual HRESULT RewritableCD(VARIANT_BOOL* result) = 0;
    virtual HRESULT ReaderDDCD(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriterDDCD(VARIANT_BOOL* result) = 0;
    virtual HRESULT RewritableDDCD(VARIANT_BOOL* result) = 0;
    virtual HRESULT ReaderDVD(VARIANT_BOOL* result) = 0;
    // There is no WriterDVD beside WriterCD: the DVD write abilities are asked one by one, minus
    // and plus, write-once and rewritable, and RAM apart.
    virtual HRESULT WriterDVDMinusR(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriterDVDPlusR(VARIANT_BOOL* result) = 0;
    virtual HRESULT RewritableDVDMinusRW(VARIANT_BOOL* result) = 0;
    virtual HRESULT RewritableDVDPlusRW(VARIANT_BOOL* result) = 0;
    virtual HRESULT RewritableDVDRAM(VARIANT_BOOL* result) = 0;
    // These four have no result pointer, unlike the queries around them, so the HRESULT is all a
    // caller gets back.
    virtual HRESULT RemoveCDRead() = 0;
    virtual HRESULT RemoveDVDRead() = 0;
    virtual HRESULT RemoveCDWrite() = 0;
    virtual HRESULT RemoveDVDWrite() = 0;
    virtual HRESULT HasChanger(VARIANT_BOOL* result) = 0;
    virtual HRESULT HasPrinter(VARIANT_BOOL* result) = 0;
    virtual HRESULT HasMailSlot(VARIANT_BOOL* result) = 0;
    virtual HRESULT HasBarcodeReader(VARIANT_BOOL* result) = 0;
    virtual HRESULT HasAlarm(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsPrintBeforeOnly(VARIANT_BOOL* result) = 0;
    virtual HRESULT RandomChanger(VARIANT_BOOL* result) = 0;
    virtual HRESULT Changer(int32_t* result) = 0;
    virtual HRESULT Cluster(int32_t* result) = 0;
    virtual HRESULT CapaExact(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteISRCUPC(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteIndex(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteCDTEXT(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteRW(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteTAO(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteDAO(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteSAO(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteRAWSDAO(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteRAWMMC(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteRAWMMC1(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteRAWMMC2(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteRAWMMC3(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteTest(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteVerify(VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteBurnProof(VARIANT_BOOL* result) = 0;
    // The caller provides the record, and its address must stay valid for the length of the call.
    virtual HRESULT ReadCapabilities(SCdxDeviceReadCapa* capabilities) = 0;
    virtual HRESULT WriteSpeedFlag(int32_t lSpeed, VARIANT_BOOL fRewrite, VARIANT_BOOL fDVD,
                                   int32_t* result) = 0;
    virtual HRESULT IsWriteSpeedValid(int32_t lSpeed, VARIANT_BOOL fRewrite, VARIANT_BOOL fDVD,
                                      VARIANT_BOOL* result) = 0;
    virtual HRESULT ReadSpeedMax(VARIANT_BOOL fAudio, VARIANT_BOOL fDVD, int32_t* result) = 0;
    // One call returns one number, with fMin choosing the end of the range, so the whole range
    // takes two calls. The three flags have the same type and the compiler does not notice when
    // they are swapped; ReadSpeedMax has fAudio in front instead.
    virtual HRESULT WriteSpeedRange(VARIANT_BOOL fMin, VARIANT_BOOL fRewrite, VARIANT_BOOL fDVD,
                                    int32_t* result) = 0;
    // From here on there are getters only. The interface has no put_ method, so a client can read
    // these values but not assign them.
    virtual HRESULT get_lParam1(int32_t* value) = 0;
    virtual HRESULT get_lParam2(int32_t* value) = 0;
    virtual HRESULT get_lParam3(int32_t* value) = 0;
    // By the COM rule for out parameters, a string received from a getter belongs to the caller,
    // who frees it with SysFreeString.
    virtual HRESULT get_bsIdVendor(BSTR* value) = 0;
    virtual HRESULT get_bsIdProduct(BSTR* value) = 0;
    virtual HRESULT get_bsIdRom(BSTR* value) = 0;
    virtual HRESULT get_lIdx(int32_t* value) = 0;
    virtual HRESULT get_lCluster(int32_t* value) = 0;
    virtual HRESULT get_lChanger(int32_t* value) = 0;
    virtual HRESULT get_enIO(int32_t* value) = 0;
    virtual HRESULT get_bsVersion(BSTR* value) = 0;
    virtual HRESULT get_bsAlias(BSTR* value) = 0;
    virtual HRESULT get_bsLocation(BSTR* value) = 0;
    virtual HRESULT get_enClass(int32_t* value) = 0;
    virtual HRESULT get_lAffinity(int32_t* value) = 0;
    virtual HRESULT get_bsDescription(BSTR* value) = 0;
    virtual HRESULT get_bsLastVersion(BSTR* value) = 0;
    virtual HRESULT get_lDriveLetter(int32_t* value) = 0;
    virtual HRESULT get_lFlags(int32_t* value) = 0;
    virtual HRESULT get_lFlagsRead(int32_t* value) = 0;
    virtual HRESULT get_lFlagsWrite(int32_t* value) = 0;
    virtual HRESULT get_lSpeedRead(int32_t* value) = 0;
    virtual HRESULT get_lSpeedWrite(int32_t* value) = 0;
    virtual HRESULT get_lSpeedRewrite(int32_t* value) = 0;
    virtual HRESULT get_lSeekTime(int32_t* value) = 0;
    virtual HRESULT get_lChacheSize(int32_t* value) = 0;
    virtual HRESULT get_lBlocksMax(int32_t* value) = 0;
    virtual HRESULT get_lMediumMax(int32_t* value) = 0;
    virtual HRESULT get_lDriveMax(int32_t* value) = 0;
    virtual HRESULT get_lMagazineSize(int32_t* value) = 0;
    virtual HRESULT get_lRejectMax(int32_t* value) = 0;

protected:
    ~ICdxDeviceInfo() = default;
};

// The units of a writer that take part in an operation.
struct ICdxActiveCluster : com::IDispatch {
    // ICdxCDWriter takes this object in two roles: as the mask of units in UnitActiveMask and
    // MediumUnmount, and as pIGood in MediumErase and WriteMedium. Using one object for both roles
    // mixes the two sets.
    virtual HRESULT IsUnitActive(int32_t lActive, VARIANT_BOOL* result) = 0;
    virtual HRESULT IsAnyUnitActive(VARIANT_BOOL* result) = 0;
    virtual HRESULT ActivateUnit(int32_t lIdx) = 0;
    virtual HRESULT DeactivateUnit(int32_t lIdx) = 0;
    virtual HRESULT ReverseSatus(int32_t lToc) = 0;
    virtual HRESULT SetTotActiveUnit(int32_t lTot) = 0;
    virtual HRESULT GetTotActiveUnit(int32_t* result) = 0;

protected:
    ~ICdxActiveCluster() = default;
};

// The main and reject disc ranges of a changer.
struct ICdxCDChangerRange : com::IDispatch {
    // The maximum comes before the start, here and in the three methods that follow. Both are
    // int32_t, so a swapped pair compiles.
    virtual HRESULT MainSet(int32_t lMax, int32_t lFrom, VARIANT_BOOL* result) = 0;
    virtual HRESULT RejectSet(int32_t lMax, int32_t lFrom, VARIANT_BOOL* result) = 0;
    virtual HRESULT MainGet(int32_t* plMax, int32_t* plFrom, VARIANT_BOOL* result) = 0;
    virtual HRESULT RejectGet(int32_t* plMax, int32_t* plFrom, VARIANT_BOOL* result) = 0;
    // Only the reject range has a validity query; there is no counterpart for the main range.
    virtual HRESULT RejectIsValid(VARIANT_BOOL* result) = 0;

protected:
    ~ICdxCDChangerRange() = default;
};

// One reader opened by the device manager.
struct ICdxCDReader : com::IDispatch {
    // Takes an existing device information object from the caller, whereas DeviceGet of the device
    // manager hands one out.
    virtual HRESULT UnitInfo(ICdxDeviceInfo* pIInfo, VARIANT_BOOL fRescan) = 0;
    // *pfMounted and *result are separate answers, and neither can stand in for the other.
    virtual HRESULT Ready(int32_t lTimeout, ICdxMedium* pIMedium, VARIANT_BOOL fLogError,
                          VARIANT_BOOL* pfMounted, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumMount(ICdxMedium* pIMedium, int32_t lAction, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumUnmount(int32_t lUnload, VARIANT_BOOL* result) = 0;
    // Has no result pointer, while Control of ICdxCDWriter ends with one, so the two calls are not
    // interchangeable.
    virtual HRESULT Control(int32_t lCmd, int32_t lParam, int32_t lParam2, int32_t lParam3) = 0;
    virtual HRESULT MediumLoad(VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumUnload(VARIANT_BOOL* result) = 0;
    virtual HRESULT Initialize(VARIANT_BOOL fQuick, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumGet(ICdxMedium** medium) = 0;
    virtual HRESULT TOC(int32_t lFlags, ICdxTOC** toc) = 0;
    // enBlock is a code of ECdxCDBlock, while lBlocks is a count of blocks.
    virtual HRESULT ReadTrack(VARIANT_BOOL fStart, ICdxTrack* pITrack, int32_t enBlock, int32_t lBlocks,
                              VARIANT_BOOL* result) = 0;
    // The count is in blocks, so the byte size depends on the block type of the track: 10 blocks
    // of 2352 bytes are 23520 bytes.
    virtual HRESULT BufferGet(int32_t* plBlocks, VARIANT* buffer) = 0;
    // Takes no argument, so it cannot name a buffer and can refer only to what the reader itself
    // keeps track of.
    virtual HRESULT BufferRelease(VARIANT_BOOL* result) = 0;
    // The VARIANT is passed by value here and by pointer in BufferReadRandom. The block count is a
    // pointer, so the call can change it, and the caller should read it again afterwards.
    virtual HRESULT BufferRead(VARIANT pvBuffer, int32_t* plBlocks, VARIANT_BOOL* result) = 0;
    virtual HRESULT BufferReadRandom(VARIANT* pvBuffer, int32_t lAddress, int32_t lBlocks) = 0;
    // The eight JukeBox methods have the same signatures in ICdxCDWriter but sit in other slots
    // there. The two interfaces are not related by inheritance, so a pointer to one must not be
    // cast to the other.
    virtual HRESULT JukeBoxGetMagazineStatus(int32_t lElement, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxGetDiscStatus(int32_t lElement, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxSetDiscStatus(int32_t lElement, VARIANT_BOOL fDisc, VARIANT_BOOL* result) = 0;
    // The element comes first and the drive second, and this order stays the same in the unload
    // calls.
    virtual HRESULT JukeBoxLoadDrive(int32_t lElement, int32_t lDrive, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxFlipLoadDrive(int32_t lElement, int32_t lDrive, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxUnloadDrive(int32_t lElement, int32_t lDrive, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxFlipUnloadDrive(int32_t lElement, int32_t lDrive, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxMoveDisc(int32_t lElementSrc, int32_t lElementDst, VARIANT_BOOL* result) = 0;

protected:
    ~ICdxCDReader() = default;
};

// One or more recorders opened together by the device manager.
struct ICdxCDWriter : com::IDispatch {
    virtual HRESULT UnitTot(int32_t* result) = 0;
    virtual HRESULT UnitInfo(int32_t lDeviceNum, ICdxDeviceInfo* pIInfo, VARIANT_BOOL fRescan) = 0;
    virtual HRESULT ClusterInfo(ICdxDeviceInfo* pIInfo, VARIANT_BOOL fRescan) = 0;
    virtual HRESULT UnitActiveMask(VARIANT_BOOL fSet, ICdxActiveCluster* pIMask, VARIANT_BOOL* result) = 0;
    virtual HRESULT Ready(int32_t lTimeout, ICdxMedium* pIMedium, VARIANT_BOOL fLogError,
                          VARIANT_BOOL* pfMounted, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumMount(ICdxMedium* pIMedium, int32_t lAction, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumMountAny(ICdxMedium* pIMedium, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumMountBlank(ICdxMedium* pIMedium, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumMountNonBlank(ICdxMedium* pIMedium, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumUnmount(ICdxActiveCluster* pIMask, VARIANT_BOOL* result) = 0;
    virtual HRESULT Control(int32_t lCmd, int32_t lParam, int32_t lParam2, int32_t lParam3,
                            VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumLoad(VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumUnload(VARIANT_BOOL* result) = 0;
    virtual HRESULT Reset(VARIANT_BOOL* result) = 0;
    virtual HRESULT TOCClear(VARIANT_BOOL* result) = 0;
    virtual HRESULT BufferRelease(VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumUpdateLabel(ICdxMediumLabel* pILabel, VARIANT_BOOL* result) = 0;
    // The array comes back through a double pointer; by the COM rule the caller then owns it and
    // frees it with SafeArrayDestroy.
    virtual HRESULT MediumUpdateBarcode(SAFEARRAY** barcodes) = 0;
    virtual HRESULT Initialize(VARIANT_BOOL fQuick, VARIANT_BOOL* result) = 0;
    virtual HRESULT MediumGet(ICdxMedium** medium) = 0;
    virtual HRESULT MediumErase(int32_t lAction, ICdxActiveCluster* pIGood, VARIANT_BOOL* result) = 0;
    virtual HRESULT TOC(int32_t lFlags, ICdxTOC** toc) = 0;
    // The table of contents, the format and the queue are passed only here. WriteSession and
    // WriteTrack name their part by an index alone, so they depend on what the writer holds from
    // this call.
    virtual HRESULT WriteMedium(VARIANT_BOOL fStart, ICdxTOC* pITOC, int32_t enFormat, VARIANT vQueue,
                                int32_t lFlags, ICdxActiveCluster* pIGood, VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteSession(VARIANT_BOOL fStart, int32_t lIdx, VARIANT_BOOL* result) = 0;
    // penBlock is a pointer, so the block type can come back from the call, where ReadTrack of the
    // reader takes it as an input. It holds a code of ECdxCDBlock and not a byte count.
    virtual HRESULT WriteTrack(VARIANT_BOOL fStart, int32_t lIdx, int32_t* penBlock,
                               VARIANT_BOOL* result) = 0;
    virtual HRESULT BufferGet(int32_t* plBlocks, VARIANT* buffer) = 0;
    // The count is passed by value, unlike in BufferRead, so the call has no way to report a
    // partial write: *result covers the whole buffer.
    virtual HRESULT BufferWrite(VARIANT pvBuffer, int32_t lBlocks, VARIANT_BOOL* result) = 0;
    virtual HRESULT CacheStatus(int32_t* plPercent, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxGetMagazineStatus(int32_t lElement, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxGetDiscStatus(int32_t lElement, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxSetDiscStatus(int32_t lElement, VARIANT_BOOL fDisc, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxLoadDrive(int32_t lElement, int32_t lDrive, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxFlipLoadDrive(int32_t lElement, int32_t lDrive, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxUnloadDrive(int32_t lElement, int32_t lDrive, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxFlipUnloadDrive(int32_t lElement, int32_t lDrive, VARIANT_BOOL* result) = 0;
    virtual HRESULT JukeBoxMoveDisc(int32_t lElementSrc, int32_t lElementDst, VARIANT_BOOL* result) = 0;
    virtual HRESULT UnitCallback(VARIANT vCallback) = 0;
    virtual HRESULT RandomInit() = 0;
    virtual HRESULT RandomDeinit() = 0;
    virtual HRESULT RandomWrite() = 0;

protected:
    ~ICdxCDWriter() = default;
};

// The entry to the machine's recorders and readers. DISPIDs 3 and 4 are not assigned.
struct ICdxDeviceMgr : com::IDispatch {
    // The unassigned DISPIDs leave no hole in the virtual table, whose slots simply follow this
    // order. A DISPID can therefore not be found by counting methods.
    virtual HRESULT IsDriveFilteringAvailable(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsASPIUsed(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsBroadcastUsed(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsNetworkScan(VARIANT_BOOL* result) = 0;
    virtual HRESULT IsNetworkDevice(VARIANT_BOOL* result) = 0;
    virtual HRESULT NetService(VARIANT_BOOL fStart, VARIANT_BOOL fBackground, VARIANT_BOOL* result) = 0;
    virtual HRESULT CDDBInit(ICdxLog* pILog, ICdxCDDBInfo** info) = 0;
    virtual HRESULT CDDBDeinit() = 0;
    // Hands out an entry for a table of contents; CDDBDecode then takes such a table and an entry
    // together.
    virtual HRESULT CDDBQuery(ICdxTOC* pITOC, VARIANT_BOOL fFly, ICdxCDDBEntry** entry) = 0;
    virtual HRESULT CDDBDecode(ICdxTOC* pITOC, ICdxCDDBEntry* pIEntry, VARIANT_BOOL fFly) = 0;
    virtual HRESULT IsWMAAvailable(VARIANT_BOOL fWrite, VARIANT_BOOL fMemory, VARIANT_BOOL* result) = 0;
    virtual HRESULT IsMP3Available(VARIANT_BOOL fWrite, VARIANT_BOOL fMemory, VARIANT_BOOL* result) = 0;
    virtual HRESULT FilterDrive(int32_t lIdx, VARIANT_BOOL fStart, ICdxLog* pILog, VARIANT_BOOL* result) = 0;
    // DeviceGet takes the same fChanger flag beside its index, so a loop over the devices passes
    // one value to both calls.
    virtual HRESULT DeviceTot(VARIANT_BOOL fChanger, ICdxLog* pILog, int32_t* result) = 0;
    virtual HRESULT DeviceGet(int32_t lIdx, VARIANT_BOOL fChanger, ICdxLog* pILog, ICdxDeviceInfo** info) = 0;
    virtual HRESULT DeviceIsLocked(int32_t lIdx, ICdxLog* pILog, VARIANT_BOOL* result) = 0;
    virtual HRESULT ChangerDescription(ICdxDeviceInfo* pIInfo, ICdxLog* pILog, BSTR* text) = 0;
    virtual HRESULT CDReaderOpen(int32_t lIdx, int32_t lMaxTransfer, ICdxCDChangerRange* pIRange,
                                 ICdxLog* pILog, VARIANT vAbort, ICdxCDReader** reader) = 0;
    // Closing is a call of its own and takes the reader as an argument; releasing the interface
    // pointer is a separate matter of reference counting.
    virtual HRESULT CDReaderClose(ICdxCDReader* pIReader, ICdxLog* pILog, VARIANT_BOOL* result) = 0;
    // The device indexes come as an array, so one writer object can stand for several recorders.
    // lMin, lMax and lMaxTransfer are three int32_t in a row, and a swap among them compiles.
    virtual HRESULT CDWriterOpen(SAFEARRAY* paIdx, int32_t lMin, int32_t lMax, int32_t lMaxTransfer,
                                 ICdxCDChangerRange* pIRange, ICdxLog* pILog, VARIANT vAbort,
                                 ICdxCDWriter** writer) = 0;
    virtual HRESULT CDWriterClose(ICdxCDWriter* pIWriter, ICdxLog* pILog, VARIANT_BOOL* result) = 0;
    // The queue is handed out as a VARIANT and not as an interface, so it has no Release of its
    // own and is given back through QueueFree.
    virtual HRESULT QueueAllocate(int32_t lChunkTot, int32_t lChunkSize, ICdxLog* pILog,
                                  VARIANT_BOOL fBurnProof, VARIANT* queue) = 0;
    virtual HRESULT QueueFree(VARIANT vQueue, ICdxLog* pILog, VARIANT_BOOL* result) = 0;
    // The place in the list is a slot and not a hint about call order. A successful HRESULT is not
    // enough here either: *result has to be checked too.
    virtual HRESULT Initialize(ICdxLog* pILog, VARIANT_BOOL fNetworkDevices, VARIANT_BOOL* result) = 0;
    virtual HRESULT Close() = 0;
    // The result is a 32-bit number and not a VARIANT_BOOL, so the test for true used elsewhere
    // does not apply.
    virtual HRESULT DevicePassThrough(VARIANT vCmd, uint32_t* result) = 0;

protected:
    ~ICdxDeviceMgr() = default;
};
