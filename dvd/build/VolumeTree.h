// The volume tree of one DVD build: the volume, its video manager and title-set nodes, their records
// and protection settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"

class CVolumeNode;

// One video manager or title set: its kind, its volume and the four protection settings that the volume
// analysis copies from the domain's video attributes. Held by value as its concrete type (no virtual
// destructor is needed: nodes are never deleted through this base).
class CDomainNode {
public:
    static constexpr int32_t kManager = 1;
    static constexpr int32_t kTitleSet = 2;

    int32_t Kind() const noexcept { return kind_; }
    // The owning volume, set when the node is placed in it; null before.
    CVolumeNode* Volume() const noexcept { return volume_; }
    void SetVolume(CVolumeNode* volume) noexcept { volume_ = volume; }

    // 0 for the manager; a title set's number (1 up).
    virtual int32_t TitleSetNumber() const = 0;
    virtual std::string IFOFileName() const = 0;
    virtual std::string BUPFileName() const = 0;
    // Part 0 is the menu VOB; parts 1 up are a title set's title VOB pieces.
    virtual std::string VOBFileName(int32_t part) const = 0;

    bool Copyrighted = false;  // video "isCopyrighted"
    bool IsCSSEnabled = false; // video "css"
    uint8_t CGMS = 0;          // video "copyrights": the copy generation management value
    uint8_t APS = 0;           // video "apsLevel": the analogue protection level

protected:
    explicit CDomainNode(int32_t kind) noexcept : kind_(kind) {}
    CDomainNode(const CDomainNode&) = default;
    CDomainNode& operator=(const CDomainNode&) = default;
    ~CDomainNode() = default;

private:
    int32_t kind_;
    CVolumeNode* volume_ = nullptr;
};

// The video manager: kind 1, owning its information record, bound to its own bytes and cleared.
class CVMGNode final : public CDomainNode {
public:
    CVMGNode();

    int32_t TitleSetNumber() const override { return 0; }
    std::string IFOFileName() const override;             // "VIDEO_TS.IFO"
    std::string BUPFileName() const override;             // "VIDEO_TS.BUP"
    std::string VOBFileName(int32_t part) const override; // "VIDEO_TS.VOB"

    VMGI& Info() noexcept { return vmgi_; }
    const VMGI& Info() const noexcept { return vmgi_; }

private:
    VMGI vmgi_;
};

// A title set: kind 2, owning its information record (bound to its own bytes and cleared) and named after
// the project's title set. Copies copy the record into a new one and write " Copied a VTS Node." on
// debug channel 61.
class CVTSNode final : public CDomainNode {
public:
    CVTSNode();
    CVTSNode(const CVTSNode& other);
    CVTSNode& operator=(const CVTSNode& other);
    ~CVTSNode() = default;

    // The node's place in its volume: title set i+1 at index i. KV_X 'DVer' -1 "VIDEOTSLayout::VTS not
    // found." when the node is in no volume.
    int32_t TitleSetNumber() const override;
    std::string IFOFileName() const override;             // VTS_nn_0.IFO
    std::string BUPFileName() const override;             // VTS_nn_0.BUP
    std::string VOBFileName(int32_t part) const override; // VTS_nn_p.VOB

    const std::string& Name() const noexcept { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    VTSI& Info() noexcept { return vtsi_; }
    const VTSI& Info() const noexcept { return vtsi_; }

private:
    VTSI vtsi_;
    std::string name_;
};

// The plan of one DVD-Video volume while it is built: folders, protection mode, the manager and the title
// sets. Owns every node; lives for one build. Not copyable (its nodes point back at it).
class CVolumeNode {
public:
    // Base folder empty, volume name "DVDVolume", no encryption, ADP flag off, no title sets.
    CVolumeNode();
    CVolumeNode(const CVolumeNode&) = delete;
    CVolumeNode& operator=(const CVolumeNode&) = delete;

    // The folder under which VIDEO_TS and AUDIO_TS are written (a Windows path).
    const std::string& BaseFolder() const noexcept { return baseFolder_; }
    void SetBaseFolder(const std::string& folder) { baseFolder_ = folder; }
    // The folder level between the base folder and VIDEO_TS (none when empty).
    const std::string& VolumeName() const noexcept { return volumeName_; }
    void SetVolumeName(const std::string& name) { volumeName_ = name; }
    // The project's "discEncryptionStatus": 1 means the disc is written with 2054-byte sectors.
    uint8_t EncryptionStatus() const noexcept { return encryptionStatus_; }
    void SetEncryptionStatus(uint8_t status) noexcept { encryptionStatus_ = status; }
    // The value the writer copies into the manager's ADP_ID field.
    uint8_t ADPFlag() const noexcept { return adpFlag_; }
    void SetADPFlag(uint8_t flag) noexcept { adpFlag_ = flag; }

    // Base folder, the volume name when not empty, then "VIDEO_TS" / "AUDIO_TS", joined with backslashes.
    std::string VideoTSPath() const;
    std::string AudioTSPath() const;

    CVMGNode& Manager() noexcept { return manager_; }
    const CVMGNode& Manager() const noexcept { return manager_; }

    // Room for n title sets, so that appending up to n moves no node.
    void ReserveTitleSets(std::size_t n) { titleSets_.reserve(n); }
    // Appends a fresh title set with the name, owned by this volume; channel 60 tells of it.
    CVTSNode& AppendTitleSet(const std::string& name);
    std::size_t TitleSetCount() const noexcept { return titleSets_.size(); }
    // The title sets in title-set order (title set i+1 at index i).
    std::vector<CVTSNode>& TitleSets() noexcept { return titleSets_; }
    const std::vector<CVTSNode>& TitleSets() const noexcept { return titleSets_; }

    // The first title set with exactly this name; KV_X 'DVer' -1 "VTS " + name + " not found." when none.
    CVTSNode& FindTitleSetByName(const std::string& name);
    // Title set n (1 up); KV_X 'DVer' -1 "VIDEOTSLayout::VTS not found." when the volume has none such.
    CVTSNode& FindTitleSetByNumber(int32_t n);
    const CVTSNode& FindTitleSetByNumber(int32_t n) const;

private:
    std::string baseFolder_;
    std::string volumeName_ = "DVDVolume";
    uint8_t encryptionStatus_ = 0;
    uint8_t adpFlag_ = 0;
    CVMGNode manager_;
    std::vector<CVTSNode> titleSets_;
};
