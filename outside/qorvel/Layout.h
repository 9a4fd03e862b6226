// The recording library's disc-layout records: the medium in a drive and its label settings, the
// network record, tracks, sessions, the table of contents, the CD-database records and the CD-Text
// album record. Plain values; copies are independent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qorvel {

class CCdpImageData;

// Label settings a medium carries (commands run for good and bad discs, rejection, printer wait).
struct CCdxMediumLabel {
    std::string cmdLineGood;
    std::string cmdLineBad;
    int32_t rejectBadDisc = 0;
    int32_t rejectOnPrinterError = 0;
    uint32_t waitPrinter = 0;
};

// A network destination of a medium: host name and number of copies asked of it.
struct CCdxNetInfo {
    std::string host;
    int32_t copies = 0;
};

// Medium types (the bits the library reports).
inline constexpr int32_t kMediumDvdRom = 0x200000;
inline constexpr int32_t kMediumDvdMinusR = 0x300000;

// State codes of a medium: 0 and above usable (0 blank), -1 and -2 mounted but unusable (-2 not
// compatible), -5 no medium.
inline constexpr int32_t kMediumBlank = 0;
inline constexpr int32_t kMediumNotExisting = -5;

// The disc in a drive, a disc image file, a network destination or an image database, as the library
// sees it. Fields the module reads directly are public; a new medium is "no medium" (state -5,
// index -1).
class CCdxMedium {
public:
    static constexpr int32_t kBarCodes = 4; // bar-code slots 0 .. 3

    int32_t index = -1;
    uint32_t size = 0;
    int32_t mediumType = 0;
    int32_t erasable = 0;
    int32_t id = kMediumNotExisting;
    // ATIP values of a recordable disc, filled by a reader; valid only with atipValid set.
    int32_t atipValid = 0;
    int32_t atipLeadInSize = 0;
    int32_t atipWritePower = 0;
    int32_t atipDiscAppCode = 0;
    int32_t atipWriteSpeed = 0;
    int32_t cddb = 0; // CD-database disc id of an audio disc, 0 unknown

    // 1 for the DVD medium types (DVD-ROM, DVD-R/RW, DVD+R/RW, DVD-RAM), else 0.
    int IsDVD() const;
    int32_t GetCDDB() const { return cddb; }
    // With set non-zero stores value, else writes the stored one into value; answers 1.
    int Drive(int set, int32_t& value);
    int Object(int set, int32_t& value);
    int Description(int set, std::string& text);
    // The medium's identity: a drive index, a file name, a network destination or an image
    // database. With clear non-zero the other identities are forgotten first.
    void SetIndex(int32_t idx, int clear);
    void SetName(const std::string& name, int clear);
    void SetNetwork(const CCdxNetInfo& net, int clear);
    void SetNetCopies(int32_t copies) { net_.copies = copies; }
    int32_t GetNetCopies() const { return net_.copies; }
    const std::string& GetName() const { return name_; }
    int IsFile() const { return name_.empty() ? 0 : 1; }
    int IsDataBase() const { return dataBase_ != nullptr ? 1 : 0; }
    int IsLabel() const { return labelSet_; }
    // With set non-zero takes the label's settings, else copies the medium's into label; answers 1.
    int Label(int set, CCdxMediumLabel& label);
    // Layout suggested for writing: session type, mode, block type, offset and size.
    void SetSuggested(int32_t toc, int32_t mode, int32_t block, int32_t offset, int32_t size);
    void GetSuggested(int32_t* toc, int32_t* mode, int32_t* block, int32_t* offset, int32_t* size) const;
    // Slots 0 .. kBarCodes - 1; 0 (and an empty text for a get) outside them.
    int SetBarCode(int32_t idx, const std::string& code);
    int GetBarCode(int32_t idx, std::string& code) const;
    void ATIPReset();
    int ATIPIsValid() const { return atipValid; }
    int32_t ATIPLeadInSize() const { return atipLeadInSize; }
    int32_t ATIPWritePower() const { return atipWritePower; }
    int32_t ATIPDiscAppCode() const { return atipDiscAppCode; }
    int32_t ATIPWriteSpeed() const { return atipWriteSpeed; }
    // Back to a new medium's state.
    void Clear();
    // The image database (volume record) written to this medium; not owned, may be null.
    void SetDataBase(const CCdpImageData* image, int clear);
    const CCdpImageData* DataBase() const { return dataBase_; }

private:
    void ClearIdentity();

    int32_t drive_ = -1;
    int32_t object_ = 0;
    std::string description_;
    std::string name_;
    CCdxNetInfo net_;
    int32_t networkSet_ = 0;
    CCdxMediumLabel label_;
    int32_t labelSet_ = 0;
    std::array<int32_t, 5> suggested_ = {1, 1, 0, 0, 0};
    std::array<std::string, kBarCodes> barCodes_;
    const CCdpImageData* dataBase_ = nullptr;
};

// One track of a disc layout. Fields in the order the module documents.
class CCdxTrack {
public:
    int32_t newMedium = 0;
    std::string userData;
    CCdxMedium medium;
    int32_t mode = 1;   // ECdxCDMode: 0 audio, 1 mode 1 / DVD, 2 mode 2
    int32_t status = 0; // ECdxTrackStatus
    int32_t session = 0;
    int32_t track = 0;
    int32_t address = 0; // first block
    int32_t size = 0;    // blocks
    int32_t link = 0;
    int32_t fake = 0;
    int32_t packetSize = 0;
    int32_t flags = 0;
    uint8_t ctrl = 0;
    int32_t offset = 0;
    int32_t region = 0;
    int32_t isrcValid = 0;
    int32_t dummy = 0;
    std::vector<int32_t> indexes; // index points, blocks from the track's start
    int32_t fileType = 0;         // ECdxFileType

    // The block address of index point idx; -1 for a position outside the list.
    int32_t IndexOffset(int32_t idx) const;
    // The track's size in kilobytes as written: raw blocks are 2352 bytes, 96 more with the sub-channel
    // of the track's kind (rwAudio for audio, rwData otherwise); cooked blocks are 2352 (audio), 2048
    // (mode 1) or 2336 (mode 2) bytes. Saturates at INT32_MAX.
    int32_t ImageSizeKB(int raw, int rwAudio, int rwData) const;
};

// Session types (ECdxSessionType) the library uses itself.
inline constexpr int32_t kSessionCdRom = 1;
inline constexpr int32_t kSessionOpen = 4;

// One session: its tracks by value.
class CCdxSession {
public:
    std::string userData;
    int32_t type = kSessionCdRom;
    std::vector<CCdxTrack> tracks;
    int32_t flags = 0;

    // Sum of the tracks' sizes in blocks (saturating).
    int32_t SessionSize() const;
    // Address of track trk of the session; -1 outside the list.
    int32_t TrackOffset(int32_t trk) const;
    int32_t TrackTot() const { return int32_t(tracks.size()); }
    int32_t ImageSizeKB(int raw, int rwAudio, int rwData) const;
    // 1 when a track carries the new-medium flag.
    int NeedProcessing() const;
};

// The table of contents of a disc: its medium and sessions by value, CD-Text bytes.
class CCdxTOC {
public:
    static constexpr uint32_t kMaxCdTextBytes = 0x10000;
    static constexpr int32_t kFlagCopyProtected = 0x1;

    CCdxMedium medium;
    int32_t outerLeadOut = 0;
    std::string volumeName;
    std::string userData;
    int32_t firstSessionNum = 1;
    int32_t firstTrackNum = 1;
    std::vector<CCdxSession> sessions;
    int32_t upcValid = 0;
    int32_t flags = 0;

    // Forgets sessions, texts and CD-Text; the medium stays.
    void Clear();
    // The address of the TOC's CD-Text bytes (null when there are none) and their count; 1 when
    // there are some. The bytes stay the TOC's until the next set or clear.
    int CDTextGet(uint8_t*& text, int32_t& size);
    // Copies size bytes; 0 (nothing kept) for a null address, a negative size or more than
    // kMaxCdTextBytes. A size of 0 forgets the CD-Text and answers 1.
    int CDTextSet(const uint8_t* text, int32_t size);
    // Packs the TOC's CD-Text for writing and unpacks what a reader found; the bytes are kept as
    // they are, so both answer 1 when there are bytes and 0 otherwise.
    int CDTextEncode();
    int CDTextDecode();
    int CDTextIsAvailable() const { return cdText_.empty() ? 0 : 1; }
    // Number of sessions without a trailing open session (type 4 and no track).
    int32_t SessionTot() const;
    // Tracks of every session.
    int32_t TrackTot() const;
    // Position of session sess's first track among all tracks; -1 outside the list.
    int32_t SessionFirstTrack(int32_t sess) const;
    int32_t SessionFirstTrackNum(int32_t sess) const;
    // First block of the session's first track; -1 for an empty or unknown session.
    int32_t SessionAddress(int32_t sess) const;
    int32_t TrackAddress(int32_t sess, int32_t trk) const;
    int32_t IndexAddress(int32_t sess, int32_t trk, int32_t idx) const;
    // Type of the first session; TypeOpen for an empty TOC.
    int32_t TOCType() const;
    // Blocks used by the sessions (answered) and free before the outer lead-out (in free).
    int32_t TOCSize(int32_t& free) const;
    int32_t ImageSizeKB(int raw, int rwAudio, int rwData) const;
    // How many pieces of at most maxBlocks the used blocks make; 0 for maxBlocks <= 0.
    int32_t ChopSize(int32_t maxBlocks) const;
    // The TOC's medium becomes a copy of medium.
    void UpdateMedium(const CCdxMedium& medium);
    int NeedProcessing() const;
    int IsCopyProtected() const { return (flags & kFlagCopyProtected) != 0 ? 1 : 0; }
    // A blank or appendable medium: state 0 or above and a last session that is open or missing.
    int IsWritable() const;
    // A DVD medium holding one session at most.
    int IsDVDCompatible() const;
    // Four texts describing the disc (-1 for session), a session (-1 for track), a track (-1 for
    // idx) or an index point: number, kind, start and size.
    void Description(std::string& num, std::string& desc, std::string& start, std::string& size,
                     int32_t session, int32_t track, int32_t idx, int extended) const;

private:
    const CCdxTrack* FindTrack(int32_t sess, int32_t trk) const;

    std::vector<uint8_t> cdText_;
};

// Settings of the CD-database look-up.
struct CCdxCDDBInfo {
    int32_t useUrl = 0;
    std::string url;
    int32_t useLocal = 0;
    std::string local;
    int32_t useUser = 0;
    std::string user;
    std::string proxyServer;
    std::string proxyUsername;
    std::string proxyPassword;
};

// One answer of the CD-database look-up.
class CCdxCDDBEntry {
public:
    std::string category;
    std::string idDisc;
    std::string titleDisc;
    std::string authorDisc;

    void Empty();
    int IsEmpty() const;
};

// CD-Text of an album: three codes, then fourteen texts in this order.
struct SCdxTextAlbum {
    static constexpr int kTexts = 14;
    uint32_t language = 0;
    uint32_t text = 0;
    uint32_t genre = 0;
    // title, artist, message, writer, composer, arranger, catalog, genre, closed, remarks,
    // copyright, rating, info 3, info 4
    std::array<std::string, kTexts> texts;
};

} // namespace qorvel
