// The volume tree of one DVD build: construction of the domain nodes, title-set file names and lookups.
#include "dvd/build/VolumeTree.h"

#include <cstdio>
#include <ostream>

#include "dvd/build/BuildLogs.h"
#include "dvd/planning/VolumeFolders.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

namespace {

constexpr int kAppendNodeChannel = 60;
constexpr int kCopyNodeChannel = 61;

[[noreturn]] void ThrowTitleSetNotFound() {
    ThrowDVDErrMsg(-1, "VIDEOTSLayout::VTS not found.");
}

// "VTS_nn_" + tail, nn the title-set number in two decimal digits.
std::string TitleSetFileName(int32_t number, const std::string& tail) {
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "VTS_%02d_", static_cast<int>(number));
    return prefix + tail;
}

} // namespace

CVMGNode::CVMGNode() : CDomainNode(kManager) {
    vmgi_.Bind(nullptr, nullptr);
    vmgi_.Clear();
}

std::string CVMGNode::IFOFileName() const {
    return "VIDEO_TS.IFO";
}

std::string CVMGNode::BUPFileName() const {
    return "VIDEO_TS.BUP";
}

std::string CVMGNode::VOBFileName(int32_t) const {
    return "VIDEO_TS.VOB";
}

CVTSNode::CVTSNode() : CDomainNode(kTitleSet) {
    vtsi_.Bind(nullptr, nullptr);
    vtsi_.Clear();
}

CVTSNode::CVTSNode(const CVTSNode& other) : CDomainNode(other), vtsi_(other.vtsi_), name_(other.name_) {
    LogChannelScope log(kCopyNodeChannel);
    if (log.IsEnabled())
        log.Stream() << "  "
                     << " Copied a VTS Node." << std::endl;
}

CVTSNode& CVTSNode::operator=(const CVTSNode& other) {
    CDomainNode::operator=(other);
    vtsi_ = other.vtsi_;
    name_ = other.name_;
    return *this;
}

int32_t CVTSNode::TitleSetNumber() const {
    const CVolumeNode* volume = Volume();
    if (volume) {
        const std::vector<CVTSNode>& sets = volume->TitleSets();
        for (std::size_t i = 0; i < sets.size(); ++i)
            if (&sets[i] == this) return static_cast<int32_t>(i + 1);
    }
    ThrowTitleSetNotFound();
}

std::string CVTSNode::IFOFileName() const {
    return TitleSetFileName(TitleSetNumber(), "0.IFO");
}

std::string CVTSNode::BUPFileName() const {
    return TitleSetFileName(TitleSetNumber(), "0.BUP");
}

std::string CVTSNode::VOBFileName(int32_t part) const {
    return TitleSetFileName(TitleSetNumber(), std::to_string(part) + ".VOB");
}

CVolumeNode::CVolumeNode() {
    manager_.SetVolume(this);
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
    const bool moves = titleSets_.size() == titleSets_.capacity();
    titleSets_.push_back(CVTSNode());
    if (moves)
        for (CVTSNode& node : titleSets_) node.SetVolume(this);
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
    if (n < 1 || static_cast<std::size_t>(n) > titleSets_.size()) ThrowTitleSetNotFound();
    return titleSets_[static_cast<std::size_t>(n) - 1];
}

const CVTSNode& CVolumeNode::FindTitleSetByNumber(int32_t n) const {
    return const_cast<CVolumeNode*>(this)->FindTitleSetByNumber(n);
}
