// The volume tree of one DVD build: the volume, its video manager and title-set nodes, their records
// and protection settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/model/DREditor.h"

class CDomainNode;
class CVolumeNode;
struct ESTrack;
class StructureEstimator;
class TitlePlan;
class VIDEOTSLayout;
namespace Image {
class DirEntry;
class ImageAdditions;
} // namespace Image

// The "##INFO" video record of a domain, filled from its first video stream.
struct VideoInfo {
    uint8_t HasVideo = 1;    // 1 when the domain plays motion or still video
    int32_t VideoFormat = 2; // 1 PAL, 2 NTSC
    int32_t AspectRatio = 1;
    uint16_t DisplayMode = 0;
    int32_t Compression = 1;
    uint8_t Line21Switch1 = 0;
    uint8_t Line21Switch2 = 0;
    uint16_t HorizontalResolution = 720;
    uint16_t VerticalResolution = 480;
};

// One audio stream slot of a domain; coding 3 means unused.
struct AudioInfo {
    int32_t Coding = 3;
    uint16_t Quantization = 0; // bits
    int32_t SamplingRate = 2;  // 2 = 48 kHz, 3 = 96 kHz, 1 other
    uint16_t Channels = 0;
};

// One domain of a domain node (manager menus, title-set menus or titles): its navigation, its blocks
// and its stream information. Copies point their navigation and VOB set at the copy; the owner is set
// by the domain node.
struct DomainContent {
    DomainContent();
    DomainContent(const DomainContent& other);
    DomainContent& operator=(const DomainContent& other);
    ~DomainContent() = default;

    CDomainNode* owner = nullptr;
    CNavNode nav;
    VOBSNode vobs;
    VideoInfo video;
    std::vector<AudioInfo> audio;

private:
    void Repoint();
};

// Ticks of one video field: 540,000 for format 1 (PAL), 450,450 for 2 (NTSC); any other format throws
// KV_X 'DVer' -1 "Video format not supported on DVD.".
int64_t FieldPeriod(int32_t videoFormat);
// Index of the last 2048-byte sector a byte count occupies (0 for 0 to 2048 bytes).
uint32_t LastSectorIndex(uint64_t bytes);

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
    // The node's VIDEO_TS files in the image script's root entry (in its "VIDEO_TS" folder entry, found
    // in any letter case or made), sized from `sizes` when given (null: from the node's blocks) and
    // placed as the volume's layout says; and the node's protection additions, one record per file
    // name. See CVolumeNode::AddToImageScript and AddImageAdditions.
    virtual void AddDirectoryEntries(Image::DirEntry& root, StructureEstimator* sizes) = 0;
    virtual void AddImageAdditions(Image::ImageAdditions& additions) = 0;

    bool Copyrighted = false;  // video "isCopyrighted"
    bool IsCSSEnabled = false; // video "css"
    uint8_t CGMS = 0;          // video "copyrights": the copy generation management value
    uint8_t APS = 0;           // video "apsLevel": the analogue protection level
    // Pictures between two DIVX units of the node's domains; 0: no DIVX list.
    uint32_t DIVXInterval = 0;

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
    CVMGNode(const CVMGNode& other);
    CVMGNode& operator=(const CVMGNode& other);
    ~CVMGNode() = default;

    int32_t TitleSetNumber() const override { return 0; }
    std::string IFOFileName() const override;             // "VIDEO_TS.IFO"
    std::string BUPFileName() const override;             // "VIDEO_TS.BUP"
    std::string VOBFileName(int32_t part) const override; // "VIDEO_TS.VOB"
    void AddDirectoryEntries(Image::DirEntry& root, StructureEstimator* sizes) override;
    void AddImageAdditions(Image::ImageAdditions& additions) override;

    VMGI& Info() noexcept { return vmgi_; }
    const VMGI& Info() const noexcept { return vmgi_; }
    // The manager's menus ("VMGM").
    DomainContent& Menu() noexcept { return menu_; }
    const DomainContent& Menu() const noexcept { return menu_; }

private:
    VMGI vmgi_;
    DomainContent menu_;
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

    // The number of the volume's layout entry that carries the node's name (the place in the volume
    // until the layout is computed). KV_X 'DVer' -1 "VIDEOTSLayout::VTS not found." when the node is in
    // no volume or the layout has no such entry, "VIDEOTSLayout not ready." while its number is unassigned.
    int32_t TitleSetNumber() const override;
    std::string IFOFileName() const override;             // VTS_nn_0.IFO
    std::string BUPFileName() const override;             // VTS_nn_0.BUP
    std::string VOBFileName(int32_t part) const override; // VTS_nn_p.VOB
    void AddDirectoryEntries(Image::DirEntry& root, StructureEstimator* sizes) override;
    void AddImageAdditions(Image::ImageAdditions& additions) override;

    const std::string& Name() const noexcept { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    VTSI& Info() noexcept { return vtsi_; }
    const VTSI& Info() const noexcept { return vtsi_; }
    // The title set's menus ("VTSM") and titles ("VTS_TT").
    DomainContent& Menu() noexcept { return menu_; }
    const DomainContent& Menu() const noexcept { return menu_; }
    DomainContent& Title() noexcept { return title_; }
    const DomainContent& Title() const noexcept { return title_; }

private:
    VTSI vtsi_;
    std::string name_;
    DomainContent menu_;
    DomainContent title_;
};

// A VOB file of the volume as the writer takes it: the file it is copied from when it is kept from the
// disc being edited, and whether it is written anew from the plan.
struct VOBFileEntry {
    std::string SourcePath;
    bool Rebuild = true;
};

// The plan of one DVD-Video volume while it is built: folders, protection mode, the manager and the title
// sets. Owns every node; lives for one build. Not copyable (its nodes point back at it). Title-set nodes
// keep their addresses however many are appended (navigation and block nodes point at them).
class CVolumeNode {
public:
    // Title set i+1 at index i; appending never moves a node already held.
    using TitleSetList = std::deque<CVTSNode>;

    // Base folder empty, volume name "DVDVolume", no encryption, ADP flag off, no title sets, no
    // layout; the project editor unbound.
    CVolumeNode();
    // The same with the project editor over the project's tree (a view: the tree must outlive the
    // volume) and the encryption status read once from the project's VolInfo "discEncryptionStatus".
    explicit CVolumeNode(const DREditor& project);
    CVolumeNode(const CVolumeNode&) = delete;
    CVolumeNode& operator=(const CVolumeNode&) = delete;
    ~CVolumeNode();

    // The project editor of the build.
    DREditor& ProjectTree() noexcept { return project_; }
    // The build's VIDEO_TS layout, made on first call: the title sets the volume holds then are entered
    // with their numbers (VIDEOTSLayout::NumberFromVolume).
    VIDEOTSLayout& Layout();
    // The holder of the build's title plan (empty until TitlePlan::Get fills it); destroyed first with
    // the volume.
    std::unique_ptr<TitlePlan>& TitlePlanHolder() noexcept { return titlePlan_; }

    // Base folder := the project's directory-reference path resolved against the project file, or, when
    // that is empty, the project file's parent folder; volume name := `volumeName` (may be empty: then
    // VIDEO_TS lies directly under the base folder). With `create`, makes VIDEO_TS with any missing
    // parents and AUDIO_TS when missing. A volume name with a ".." step, a rooted name ("\x") or a
    // drive-qualified one ("C:x") raises KV_X 'DVer' -1 "Volume folder outside the output folder."
    // before anything changes. Folder creation errors pass through.
    void SetupFolders(const std::string& volumeName, bool create);
    // Stores base folder + "build.dr" as the project file of the volume's project.
    void SetBuildProjectFile();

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

    // Appends a fresh title set with the name, owned by this volume; channel 60 tells of it.
    CVTSNode& AppendTitleSet(const std::string& name);
    std::size_t TitleSetCount() const noexcept { return titleSets_.size(); }
    // The title sets in the order the volume analysis made them; the number their files carry is the
    // layout's (CVTSNode::TitleSetNumber, FindTitleSetByNumber), which a fresh layout gives in name order.
    TitleSetList& TitleSets() noexcept { return titleSets_; }
    const TitleSetList& TitleSets() const noexcept { return titleSets_; }

    // The first title set with exactly this name; KV_X 'DVer' -1 "VTS " + name + " not found." when none.
    CVTSNode& FindTitleSetByName(const std::string& name);
    // The title set named by layout entry n (1 up); KV_X 'DVer' -1 "VIDEOTSLayout::VTS not found." when
    // the layout has no entry n, "VTS " + name + " not found." when no title set has its name.
    CVTSNode& FindTitleSetByNumber(int32_t n);
    const CVTSNode& FindTitleSetByNumber(int32_t n) const;

    // True when the blocks of the manager's menus hold no sector.
    bool ManagerHasNoMenus() const;
    // The manager's menus, then per title set its menus and titles: the first chain with that Ref.
    // KV_X 'DVer' -1 "ERROR: PGC Reference '" + reference + "' not found." and a line end when none.
    CPGCNode& FindPGCByReference(const std::string& reference);
    // Audio slots of the content whose coding is not 3.
    static std::size_t CountUsedAudioInfos(const DomainContent& content);

    // Fills the image script's root entry: its name becomes the volume name, the "VIDEO_TS" folder entry
    // is found (in any letter case) or made, and when the volume has a title set or manager menu sectors
    // every domain node adds its files, with the sectors from `sizes` when given (null: the sums of the
    // blocks) and the positions of the layout ("Extent" 0 while the layout leaves placement to the image
    // builder). A layer break that falls in a VOB file is stored in the project's "layerBreak" as
    // "fileName" and "LBN". A kept title VOB of an edited disc that matches no file of the same size and
    // position raises EditDisc::errInconsistantDisc; the layout's and title-set lookups raise theirs. The
    // entries written before an error stay.
    void AddToImageScript(Image::DirEntry& root, StructureEstimator* sizes);
    // On a project whose "discEncryptionStatus" is 1 and a volume with a title set or manager menu
    // sectors: every domain node's additions (three for the manager, twelve per title set); then, when
    // any record has "has_sector_headers", every record gets it.
    void AddImageAdditions(Image::ImageAdditions& additions);

    // The volume's VOB files by file name; an entry is made on first use.
    std::map<std::string, VOBFileEntry>& VOBFiles() noexcept { return vobFiles_; }

    // The track that a planning-time reader with unique id `source` read (the id its access-unit list
    // records as its source), so that the writer can open a reader of the same track. The track must
    // outlive the volume's build; a second registration of an id replaces the first.
    void RegisterTrackSource(uint32_t source, const ESTrack& track) { trackSources_[source] = &track; }
    // Null for an id that was never registered.
    const ESTrack* TrackOfSource(uint32_t source) const {
        const auto found = trackSources_.find(source);
        return found == trackSources_.end() ? nullptr : found->second;
    }

private:
    std::string baseFolder_;
    std::string volumeName_ = "DVDVolume";
    DREditor project_;
    uint8_t encryptionStatus_ = 0;
    uint8_t adpFlag_ = 0;
    CVMGNode manager_;
    TitleSetList titleSets_;
    std::unique_ptr<VIDEOTSLayout> layout_;
    std::unique_ptr<TitlePlan> titlePlan_; // declared after the layout: destroyed before it
    std::map<std::string, VOBFileEntry> vobFiles_;
    std::map<uint32_t, const ESTrack*> trackSources_;
};
