// The volume tree of one DVD build: construction of the domain nodes, title-set file names and lookups.
#include "dvd/build/VolumeTree.h"

#include <ostream>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/TitlePlan.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeFolders.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VideoTSFileNames.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

namespace {

constexpr int kAppendNodeChannel = 60;
constexpr int kCopyNodeChannel = 61;

[[noreturn]] void ThrowTitleSetNotFound() {
    ThrowDVDErrMsg(-1, "VIDEOTSLayout::VTS not found.");
}

} // namespace

DomainContent::DomainContent() {
    Repoint();
}

DomainContent::DomainContent(const DomainContent& other)
    : owner(other.owner), nav(other.nav), vobs(other.vobs), video(other.video), audio(other.audio) {
    Repoint();
}

DomainContent& DomainContent::operator=(const DomainContent& other) {
    owner = other.owner;
    nav = other.nav;
    vobs = other.vobs;
    video = other.video;
    audio = other.audio;
    Repoint();
    return *this;
}

void DomainContent::Repoint() {
    nav.SetOwner(this);
    vobs.SetOwner(this);
}

int64_t FieldPeriod(int32_t videoFormat) {
    if (videoFormat == 1) return 540000;
    if (videoFormat == 2) return 450450;
    ThrowDVDErrMsg(-1, "Video format not supported on DVD.");
}

uint32_t LastSectorIndex(uint64_t bytes) {
    uint64_t index = bytes / 2048;
    if (index > 0 && bytes % 2048 == 0) --index;
    return static_cast<uint32_t>(index);
}

CVMGNode::CVMGNode() : CDomainNode(kManager) {
    vmgi_.Bind(nullptr, nullptr);
    vmgi_.Clear();
    menu_.owner = this;
}

CVMGNode::CVMGNode(const CVMGNode& other) : CDomainNode(other), vmgi_(other.vmgi_), menu_(other.menu_) {
    menu_.owner = this;
}

CVMGNode& CVMGNode::operator=(const CVMGNode& other) {
    CDomainNode::operator=(other);
    vmgi_ = other.vmgi_;
    menu_ = other.menu_;
    menu_.owner = this;
    return *this;
}

std::string CVMGNode::IFOFileName() const {
    return MakeVIDEOTSFileName(0, 0, "IFO");
}

std::string CVMGNode::BUPFileName() const {
    return MakeVIDEOTSFileName(0, 0, "BUP");
}

std::string CVMGNode::VOBFileName(int32_t) const {
    return MakeVIDEOTSFileName(0, 0, "VOB");
}

CVTSNode::CVTSNode() : CDomainNode(kTitleSet) {
    vtsi_.Bind(nullptr, nullptr);
    vtsi_.Clear();
    menu_.owner = this;
    title_.owner = this;
}

CVTSNode::CVTSNode(const CVTSNode& other)
    : CDomainNode(other), vtsi_(other.vtsi_), name_(other.name_), menu_(other.menu_), title_(other.title_) {
    menu_.owner = this;
    title_.owner = this;
    LogChannelScope log(kCopyNodeChannel);
    if (log.IsEnabled())
        log.Stream() << "  "
                     << " Copied a VTS Node." << std::endl;
}

CVTSNode& CVTSNode::operator=(const CVTSNode& other) {
    CDomainNode::operator=(other);
    vtsi_ = other.vtsi_;
    name_ = other.name_;
    menu_ = other.menu_;
    title_ = other.title_;
    menu_.owner = this;
    title_.owner = this;
    return *this;
}

int32_t CVTSNode::TitleSetNumber() const {
    CVolumeNode* volume = Volume();
    if (!volume) ThrowTitleSetNotFound();
    return volume->Layout().Get(name_).GetNumber();
}

std::string CVTSNode::IFOFileName() const {
    return MakeVIDEOTSFileName(TitleSetNumber(), 0, "IFO");
}

std::string CVTSNode::BUPFileName() const {
    return MakeVIDEOTSFileName(TitleSetNumber(), 0, "BUP");
}

std::string CVTSNode::VOBFileName(int32_t part) const {
    return MakeVIDEOTSFileName(TitleSetNumber(), part, "VOB");
}

CVolumeNode::CVolumeNode() {
    manager_.SetVolume(this);
}

CVolumeNode::CVolumeNode(const DREditor& project) : project_(project) {
    manager_.SetVolume(this);
    if (project_.IsValid())
        encryptionStatus_ = static_cast<uint8_t>(project_.GetVolInfo().GetDiscEncryptionStatus());
}

CVolumeNode::~CVolumeNode() = default;

VIDEOTSLayout& CVolumeNode::Layout() {
    if (!layout_) {
        auto layout = std::make_unique<VIDEOTSLayout>();
        layout->NumberFromVolume(*this);
        layout_ = std::move(layout);
    }
    return *layout_;
}

void CVolumeNode::SetupFolders(const std::string& volumeName, bool create) {
    std::string base = project_.GetDirectoryReferencePath();
    if (base.empty()) base = project_.GetProjectFileFolder().GetPath();
    // One rule for every folder the name reaches: checked before the volume changes.
    const std::string videoPath = VolumeFolderPath(base, volumeName, VolumeLayoutNames::kVideoFolder);
    const std::string audioPath = VolumeFolderPath(base, volumeName, VolumeLayoutNames::kAudioFolder);
    baseFolder_ = base;
    volumeName_ = volumeName;
    if (!create) return;
    CreateFolderTree(videoPath);
    CreateFolderIfMissing(audioPath);
}

void CVolumeNode::SetBuildProjectFile() {
    project_.SetProjectFile(FileSpec(JoinPath(baseFolder_, "build.dr")));
}

std::string CVolumeNode::VideoTSPath() const {
    return VideoFolderPath(*this);
}

std::string CVolumeNode::AudioTSPath() const {
    return AudioFolderPath(*this);
}

CVTSNode& CVolumeNode::AppendTitleSet(const std::string& name) {
    {
        LogChannelScope log(kAppendNodeChannel);
        if (log.IsEnabled())
            log.Stream() << "  "
                         << "Appending New VTS:" << std::endl;
    }
    titleSets_.push_back(CVTSNode());
    CVTSNode& node = titleSets_.back();
    node.SetVolume(this);
    node.SetName(name);
    return node;
}

CVTSNode& CVolumeNode::FindTitleSetByName(const std::string& name) {
    for (CVTSNode& node : titleSets_)
        if (node.Name() == name) return node;
    ThrowDVDErrMsg(-1, ("VTS " + name + " not found.").c_str());
}

CVTSNode& CVolumeNode::FindTitleSetByNumber(int32_t n) {
    if (n < 1) ThrowTitleSetNotFound();
    return FindTitleSetByName(Layout().GetByNumber(n).GetName());
}

const CVTSNode& CVolumeNode::FindTitleSetByNumber(int32_t n) const {
    return const_cast<CVolumeNode*>(this)->FindTitleSetByNumber(n);
}

bool CVolumeNode::ManagerHasNoMenus() const {
    return manager_.Menu().vobs.SectorCount() == 0;
}

CPGCNode& CVolumeNode::FindPGCByReference(const std::string& reference) {
    if (CPGCNode* pgc = manager_.Menu().nav.FindPGC(reference, false)) return *pgc;
    for (CVTSNode& node : titleSets_) {
        if (CPGCNode* pgc = node.Menu().nav.FindPGC(reference, false)) return *pgc;
        if (CPGCNode* pgc = node.Title().nav.FindPGC(reference, false)) return *pgc;
    }
    ThrowDVDErrMsg(-1, ("ERROR: PGC Reference '" + reference + "' not found.\n").c_str());
}

std::size_t CVolumeNode::CountUsedAudioInfos(const DomainContent& content) {
    std::size_t used = 0;
    for (const AudioInfo& info : content.audio)
        if (info.Coding != 3) ++used;
    return used;
}
