// The VIDEO_TS folder's information files (IFO and BUP) written to disk, and the 6-byte sector headers that
// every sector of an encrypted volume's files carries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDomainNode;
class CVolumeNode;
class PackSourceOpener;
class Tickler;

// Bytes of the sector header in front of each 2048-byte sector of an encrypted volume.
inline constexpr uint32_t kVideoTSSectorHeaderBytes = 6;
// The domain-node kind whose writer streams mark the packs their sources ask for (mark mode 2) and set
// bit 0 of the header's byte 0.
inline constexpr int32_t kVideoTSMarkMode2Kind = 3;

// Sector header of the files of one domain; empty (inactive) on a volume that is not encrypted.
// Byte 0: bit 7 Copyrighted, bit 6 the sector's scramble mark, bits 5-4 the low two CGMS bits, bit 3 the
// domain's CSS flag in its VOBs; byte 1 the title-set number in the VOBs of a CSS domain. A domain that
// is not Copyrighted has six zero bytes but for the mark.
class VideoTSSectorHeader {
public:
    // encrypted: the volume's encryption status is 1 (else the header stays inactive). titleSet: 0 for
    // the manager.
    void Prepare(bool encrypted, const CDomainNode& domain, uint32_t titleSet, bool forVOBs);
    // The header of a domain's writer stream: as Prepare for VOBs, but byte 0 takes the low three CGMS
    // bits in bits 6-4 (the sector mark then decides bit 6) and bit 0 for a node of kind 3.
    void PrepareForStream(bool encrypted, const CDomainNode& domain, uint32_t titleSet);
    // When active: the 6 bytes, bit 6 of byte 0 set to marked, into destination; else nothing.
    void Stamp(uint8_t* destination, bool marked) const;
    bool Active() const noexcept { return active_; }
    const std::array<uint8_t, kVideoTSSectorHeaderBytes>& Bytes() const noexcept { return bytes_; }
    uint8_t APS() const noexcept { return aps_; }

private:
    // The information files' rule, or with `stream` the writer stream's (three CGMS bits, kind-3 bit).
    void Fill(bool encrypted, const CDomainNode& domain, uint32_t titleSet, bool forVOBs, bool stream);

    bool active_ = false;
    uint8_t aps_ = 0;
    std::array<uint8_t, kVideoTSSectorHeaderBytes> bytes_{};
};

// Rewrites the finished file at path (a Windows path) with the header, mark clear, in front of every
// whole 2048-byte sector, through path + ".tmp1"; a short last piece is dropped. FileError with the path
// of the file that cannot be opened, read, written or renamed; the original stays until the copy is
// complete.
void AddSectorHeaders(const std::string& path, const VideoTSSectorHeader& header);

// Writes name's information record ("VIDEO_TS.IFO"/".BUP" or "VTS_nn_0.IFO"/".BUP") of the volume into
// its VIDEO_TS folder, adds the sector headers of an encrypted volume and tags the file with its type
// ('dVIF' for IFO, 'dVBU' for BUP) and creator 'ZmTq'. The manager's ADP_ID flag follows the volume's
// ADP flag. FileError with the path when the file cannot be made or written; files written before stay.
void WriteInformationFile(CVolumeNode& volume, const std::string& name, const VideoTSSectorHeader& header);

// Writes the whole VIDEO_TS folder of a planned, laid-out volume: the manager's information files (when
// the volume has a title set or manager menus) and menu VOB, then per title set its information files,
// menu VOB and title VOBs (split into files of 524,272 packs), each VOB built pack by pack from the plan.
// An encrypted volume (status 1) gets the 6-byte header in front of every sector. Errors of the files,
// the packers and the readers stop the build as KV_X; files written before stay.
class VideoTSWriter {
public:
    // Readers of the stream payloads come from the volume's registered tracks unless a test sets another
    // source of openers.
    explicit VideoTSWriter(CVolumeNode& volume);

    // Steps progress once per pack written, reporting every 32 packs, up to the total of all domains'
    // sectors (1 when there are none).
    void Write(const Tickler& progress);

    void SetSourceOpeners(std::function<std::unique_ptr<PackSourceOpener>()> make) {
        makeOpener_ = std::move(make);
    }

private:
    CVolumeNode& volume_;
    std::function<std::unique_ptr<PackSourceOpener>()> makeOpener_;
};
