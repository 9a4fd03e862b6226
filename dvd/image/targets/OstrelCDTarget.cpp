// The (S)VCD targets over the disc-recording module: the folder build, the burn through the (S)VCD
// burner with its progress and lead-out phases, the module's node tree and image data.
#include "dvd/image/targets/OstrelCDTarget.h"

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/targets/ModuleObject.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/image/targets/VcdBurner.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Events.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/DeviceStream.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "outside/com/Automation.h"
#include "outside/win32/SystemTime.h"
#include "outside/win32/files/Files.h"
#include "recording/CdxInterfaces.h"
#include "recording/DiscInterfaces.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kCdBurningDisc = -1060;
constexpr int32_t kCdWritingLeadout = -1024;
constexpr int32_t kCdInternalError = -19024;
constexpr int32_t kCdBurnError = 6;
constexpr int32_t kCdFileNotFound = -16019;
constexpr int32_t kCdPrepareTimeoutMs = 30000;
constexpr int32_t kCdMediumBlocks = 333000;
constexpr int32_t kCdImageFlags = 529;
constexpr uint32_t kCdPollMs = 1000;
constexpr uint32_t kCdFirstPauseMs = 2000;
constexpr uint32_t kCdLeadOutWaitMs = 2000;
constexpr uint32_t kCdLeadOutSlowMs = 5000;
constexpr uint32_t kCdStepMs = 50;
// Scale of the status object while the disc is written. FollowBurn later replaces it with
// kCdLeadOutTotal, so progress values set before and after that switch cannot be compared.
constexpr int64_t kCdWriteTotal = 99;
constexpr int64_t kCdLeadOutTotal = 120;
constexpr int32_t kCdFolderAttribute = 0x10;
constexpr int32_t kCdUnimplemented = -19010;
constexpr int32_t kCdIndexOutOfRange = -27807;
constexpr int32_t kCdEjecting = -1025;
// UpdateTargetInfo stores this before it asks the drive anything, and replaces it only when a
// blank medium gives its table of contents.
constexpr int32_t kCdCapacityWithoutDisc = 359999;
constexpr int32_t kCdReadyTimeoutMs = 30000;
// Device and media states of the device information.
constexpr uint32_t kCdDeviceProbe = 0;
constexpr uint32_t kCdDeviceNoDisc = 2;
constexpr uint32_t kCdDeviceIdentify = 3;
constexpr uint32_t kCdDeviceIdentified = 5;
constexpr uint32_t kCdMediaUnknown = 0;
constexpr uint32_t kCdMediaCannotRecord = 7;
constexpr uint32_t kCdMediaCleaning = 10;
constexpr uint32_t kCdMediaIncompatible = 11;
constexpr uint32_t kCdMediaUsable = 12;
// The same number as kCdMediaIncompatible but from another enumeration: this one goes to SetMedia
// as a targetMedia, the other to SetMediaState as a media_state.
constexpr uint32_t kCdMediaCdRom = 11;

[[noreturn]] void ThrowUnimplemented() {
    ThrowTesmarMessage(targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kCdUnimplemented));
}

// The status object is optional: with none the scale is dropped, while the callers go on reporting
// progress through the target.
void SetTotal(TesmarStatus* status, int64_t total) {
    if (status != nullptr) status->SetTotal(total);
}

void CdCheck(com::HRESULT result, com::IUnknown* object, const com::GUID& iid) {
    com::CheckResult(result, object, iid);
}

// A narrow text as a BSTR set through `put` on the object.
template <class Put> void PutText(const std::string& text, Put put) {
    com::BSTR value = ModuleText(text);
    const com::HRESULT result = put(value);
    // The string is freed before the result is looked at, so a failed put that raises an error
    // does not leak it.
    com::SysFreeString(value);
    if (com::Failed(result)) com::CheckResult(result, nullptr, com::kIidNull);
}

// Whether the operating system finds the file; written to the debug log after its path.
void LogFileFound(const std::string& path) {
    win32::FindDataA data;
    const win32::Handle found = win32::FindFirstFileA(path.c_str(), &data);
    const bool ok = found != win32::kInvalidHandleValue;
    if (ok) win32::FindClose(found);
    // Only the log depends on the search result. A missing file does not stop the caller here, and
    // without a debug log the result is dropped.
    if (std::FILE* log = GetDebugLogFile()) {
        std::fprintf(log, "%s %s\n", path.c_str(),
                     ok ? "TestCCdpFileSysNode find OK" : "TestCCdpFileSysNode FindFirstFile failed");
        LogMarkEnd();
    }
}

std::string EntryName(const Image::DirEntry& entry) {
    std::string name;
    entry.GetName(&name);
    return name;
}

// The watch over the real burner; keeps whether the worker failed once it has ended.
class BurnerWatch final : public BurnWatch {
public:
    explicit BurnerWatch(CVcdBurner& burner) : burner_(burner) {}
    bool Done(uint32_t milliseconds) override {
        bool failed = false;
        const bool done = burner_.WaitDone(&failed, milliseconds);
        // Failed() therefore stays false while the worker runs. Its answer counts only after a
        // call of Done has returned true.
        if (done) failed_ = failed;
        return done;
    }
    int32_t Percent() override { return burner_.GetPercent(); }
    bool Failed() const { return failed_; }

private:
    CVcdBurner& burner_;
    bool failed_ = false;
};

} // namespace

// Blocks the calling thread until the worker has ended and the closing count has run out. It
// neither returns nor raises the worker's failure, so a failed burn also counts up to 120 and the
// caller must ask the watch afterwards.
void FollowBurn(ImageTarget& target, TesmarStatus* status, BurnWatch& watch) {
    // Writing: the worker's percentage until it reaches 99 (or reads below 1, or the worker ends).
    SleepMs(kCdFirstPauseMs);
    int32_t p = 0;
    // Done(0) asks without waiting, so the pace comes from the sleep at the end of the round. A
    // first reading of 0 leaves the loop at once, and the phase is then shown as complete.
    while (!watch.Done(0) && p < 99) {
        p = watch.Percent();
        if (p < 1) break;
        target.SetProgress(p);
        SleepMs(kCdPollMs);
    }
    target.SetProgress(100);
    SetTotal(status, kCdWriteTotal);

    // Lead-out: a percentage that stays at 98 or more for two polls means the drive writes the
    // lead-out; the scale then changes to 120 and the progress counts on from the worker's.
    if (watch.Done(kCdLeadOutWaitMs)) {
        // The worker ended within the wait, so the closing count below runs over the whole scale:
        // 1 to 120 at 50 ms a step, about 6 seconds.
        p = 0;
    } else {
        // No reading that gets as far as the comparison can equal -1, so at least two readings are
        // needed before the lead-out is recognised.
        int32_t previous = -1;
        bool leadOut = false;
        uint32_t delay = kCdPollMs;
        do {
            SleepMs(delay);
            p = watch.Percent();
            if (leadOut) {
                // p is read anew in each round, so this shows the worker's value plus one and does
                // not add up: a worker standing at 98 shows 99 of 120 every time. The continue
                // still goes through the Done test at the loop's end.
                p = p + 1;
                target.SetProgress(p);
                continue;
            }
            target.SetProgress(p);
            // Lower readings never reach previous, so a worker that stands still at 50 is not
            // taken for a lead-out. With readings 97, 98, 99, 99 the switch comes at the fourth:
            // 98 and 99 are each stored first, then 99 matches.
            if (p <= 97) continue;
            // The next reading is taken after a longer pause, so that two equal values mean a real
            // standstill and not two polls close together. Once the lead-out is recognised the
            // short pause returns.
            delay = kCdLeadOutSlowMs;
            if (p == previous) {
                target.SetMessage(targetmessages::ImagerProgress(kCdWritingLeadout));
                SetTotal(status, kCdLeadOutTotal);
                target.SetProgress(0);
                delay = kCdPollMs;
                leadOut = true;
            }
            previous = p;
        } while (!watch.Done(kCdLeadOutWaitMs));
    }
    // Set again because the worker may have ended before the loop saw a standstill, or before the
    // loop was entered at all. In those cases the message and the scale are still those of the
    // writing phase.
    target.SetMessage(targetmessages::ImagerProgress(kCdWritingLeadout));
    SetTotal(status, kCdLeadOutTotal);
    // Goes on from the last value shown: after 99 it runs from 100 to 120, 21 steps or about one
    // second.
    for (int32_t step = p + 1; step <= kCdLeadOutTotal; ++step) {
        target.SetProgress(step);
        SleepMs(kCdStepMs);
    }
}

// ---------------------------------------------------------------------------------------------
// OstrelCDTarget

OstrelCDTarget::OstrelCDTarget(const Image::ImageSink& sink, const FileSpec& folder,
                               const Image::DirEntry& root, block_device::device& device,
                               TesmarStatus* status, int32_t ringBytes)
    : OstrelTarget(sink, device, status) {
    // Without a folder both members stay null. GetStream then has no stream to give, and SourceOf
    // takes each file from the entry's own path. SourceOf relies on the two being set together.
    if (folder.IsSet()) {
        folderTarget_ = std::make_unique<FolderTarget>(sink, folder, root, status, ringBytes);
        folder_ = std::make_unique<FileSpec>(folder);
    }
    tree_ = std::make_unique<Image::DirEntryInfo>();
    if (!root.IsValid()) ThrowKVErr(kErrOutOfMemory);
    // The cast picks the assignment of the DirEntry base, so that a plain entry can be put into
    // the DirEntryInfo that GetVolumeParams is later given.
    static_cast<Image::DirEntry&>(*tree_) = root;
}

OstrelCDTarget::~OstrelCDTarget() = default;

std::string OstrelCDTarget::GetSegmentFolderName() const {
    return "SEGMENT";
}

// BuildNodeTree compares with this name to decide which of the special folders may be absent from
// the tree.
std::string OstrelCDTarget::GetExtFolderName() const {
    return "EXT";
}

void OstrelCDTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    if (folderTarget_) folderTarget_->BeginImage(transferBytes, firstLayerBytes, sectorSize);
    OstrelTarget::BeginImage(transferBytes, firstLayerBytes, sectorSize);
}

// Both values are kept until Burn hands them to StartBurn. Nothing is sent to the recorder here.
void OstrelCDTarget::Preroll(int32_t testMode, uint32_t speed) {
    testMode_ = testMode;
    speed_ = int32_t(speed);
    if (folderTarget_) folderTarget_->Preroll(testMode, speed);
}

rt_stream* OstrelCDTarget::GetStream() {
    return folderTarget_ ? folderTarget_->GetStream() : nullptr;
}

// The folder target must finish first, because the nodes built in Burn name its files as their
// sources. If Burn or Finalize throws, the folder stays on disk until Abort removes it.
void OstrelCDTarget::EndImage() {
    if (folderTarget_) folderTarget_->EndImage();
    Burn();
    Finalize();
    // The temporary folder goes once the disc is burned.
    if (folderTarget_) folderTarget_->RemoveVolumeFolder();
}

void OstrelCDTarget::Abort() {
    // The burner exists from early in Burn until its regular end. It also remains after an
    // exception, for example one thrown while progress was reported, and then a worker may still
    // be running.
    if (burner_) {
        // The module resets the event once it has stopped; a worker that has already ended
        // leaves it set, so the wait also ends when the worker is seen to have ended.
        WinEvent& cancel = burner_->GetCancelEvent();
        cancel.Set();
        bool failed = false;
        // Each round waits up to a second for the worker and then looks at the event: still set
        // means the request is pending, reset means the module has stopped. Only after that is the
        // folder removed, so the source files are not taken away from a running worker.
        while (!burner_->WaitDone(&failed, kCdPollMs))
            if (!cancel.Wait(0)) break;
    }
    if (folderTarget_) {
        folderTarget_->Abort();
        folderTarget_->RemoveVolumeFolder();
    }
}

// Opens the unit, prepares and mounts the medium, describes the disc to the module, starts the
// worker and follows it to its end. The steps build on each other: the table-of-contents size, for
// example, is read from the burner after mounting.
void OstrelCDTarget::Burn() {
    SetMessage(targetmessages::ImagerProgress(kCdBurningDisc));
    SetTotal(GetStatusObject(), kCdWriteTotal);
    block_device::OstrelDeviceManager module;
    burner_.reset();
    burner_ = std::make_unique<CVcdBurner>(module.GetDeviceManager());

    const std::vector<int32_t>& writers = burner_->GetWriters();
    const int32_t unit = GetDeviceIndex();
    // OpenUnit takes a position in the writer list, not the device index. With writers {0, 2, 3}
    // and device index 2 the position is 1. A device that is not in the list leaves -1 and ends in
    // the burn error.
    int32_t position = -1;
    for (size_t i = 0; i < writers.size(); ++i)
        if (writers[i] == unit) position = int32_t(i);
    if (position < 0 || !burner_->OpenUnit(position)) ThrowDVDErr(kCdBurnError);
    // The medium is mounted only if preparing it succeeded. Either failure closes the opened unit
    // before the error is raised.
    if (!burner_->PrepareMedium(kCdPrepareTimeoutMs, "", kCdMediumBlocks) || !burner_->MountMedium()) {
        burner_->Close();
        ThrowDVDErr(kCdBurnError);
    }

    ICdpImageData* imageData = BuildImageData(burner_->TocSize());
    ICdpFileSysNode* root = nullptr;
    // The image data is a bare reference with no owner object, so it has to be released by hand
    // when building the tree throws.
    try {
        root = BuildNodeTree();
    } catch (...) {
        imageData->Release();
        throw;
    }
    const bool started = burner_->StartBurn(root, imageData, speed_, testMode_, false, true);
    // This method's two references are given up whether or not the burn started, which is why the
    // check of started comes after both releases.
    root->Release();
    imageData->Release();
    if (!started) ThrowDVDErr(kCdBurnError);

    BurnerWatch watch(*burner_);
    FollowBurn(*this, GetStatusObject(), watch);

    // Closing comes before the check of the result, so a failed burn also gives up the unit and
    // the medium. Resetting burner_ tells a later Abort that there is no worker left to cancel.
    burner_->Close();
    burner_.reset();
    CloseRecording(false);
    // The worker's own result: a failed burn must not pass for a burned disc.
    if (watch.Failed()) ThrowDVDErr(kCdBurnError);
}

// relative is the path below the disc's root and is used only with a folder target. Without one
// the entry's own path is returned, and its existence is not checked here.
std::string OstrelCDTarget::SourceOf(const Image::DirEntry& entry, const std::string& relative) const {
    if (!folderTarget_) return entry.GetPathname();
    std::string top = folderTarget_->GetVolumeFolder();
    // With no volume folder reported, the path is put together from the target folder and the
    // root's name. Folder D:\out, root DISC and relative EXT\A.DAT give D:\out\DISC\EXT\A.DAT; an
    // unnamed root adds no level.
    if (top.empty()) {
        const std::string rootName = EntryName(*tree_);
        top = rootName.empty() ? folder_->GetPath() : JoinPath(folder_->GetPath(), rootName);
    }
    const std::string path = top + "\\" + relative;
    if (!FileSpec(path).Exists()) throw FileError(kCdFileNotFound, path);
    return path;
}

// The caller receives one reference to the root and must release it. The special folders are added
// first, in the order of the array below, then the rest of the root level by level.
ICdpFileSysNode* OstrelCDTarget::BuildNodeTree() {
    std::vector<ICdpFileSysNode*> made; // every node made here, released at the end (the tree keeps them)
    const auto release = [&made] {
        for (ICdpFileSysNode* node : made) node->Release();
        made.clear();
    };
    const auto newNode = [&made](const std::string& name, const std::string& source, bool folder,
                                 ICdpFileSysNode* parent) {
        ICdpFileSysNode* node =
            CreateModuleObject<ICdpFileSysNode>(CLSID_CdpFileSysNode, IID_ICdpFileSysNode);
        if (node == nullptr) ThrowKVErr(kErrOutOfMemory);
        // Recorded before the first call that can throw, so a node whose name or source is refused
        // is still released.
        made.push_back(node);
        PutText(name, [node](com::BSTR text) { return node->put_bsName(text); });
        PutText(name, [node](com::BSTR text) { return node->put_bsShortName(text); });
        if (folder) {
            CdCheck(node->put_lAttributes(kCdFolderAttribute), node, IID_ICdpFileSysNode);
        } else {
            PutText(source, [node](com::BSTR text) { return node->put_bsSource(text); });
            LogFileFound(source);
        }
        // The new node is attached to its parent by a call on the child. The root is the one node
        // made without a parent.
        if (parent != nullptr) {
            com::VARIANT_BOOL added = com::kVariantFalse;
            CdCheck(node->Add(parent, com::kVariantFalse, &added), node, IID_ICdpFileSysNode);
        }
        return node;
    };

    try {
        ICdpFileSysNode* root = newNode("\\", "", true, nullptr);
        made.erase(made.begin()); // its reference goes to the caller
        // The root is no longer in made, so this inner block has to release it on failure. The
        // outer block releases the other nodes, and also the root if its creation failed before
        // the erase.
        try {
            Image::DirEntryArray entries = tree_->GetEntries();
            const std::string special[] = {GetControlFolderName(), GetExtFolderName(), GetSegmentFolderName(),
                                           GetMpegFolderName()};
            for (const std::string& name : special) {
                Image::DirEntry folder;
                if (!entries.Lookup(name, folder, true)) {
                    // A missing extension folder is simply left out. Each of the other three is
                    // required, and its absence ends the build with the internal error.
                    if (name == GetExtFolderName()) continue;
                    ThrowTesmarMessage(
                        targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kCdInternalError));
                }
                ICdpFileSysNode* folderNode = newNode(name, "", true, root);
                Image::DirEntryArray files = folder.GetEntries();
                // Special folders are taken one level deep, with each entry added as a file.
                // Folders elsewhere in the root are followed to any depth by the work list below.
                for (uint32_t i = 0; i < files.GetCount(); ++i) {
                    const Image::DirEntry file = files.GetAt(i);
                    const std::string fileName = EntryName(file);
                    newNode(fileName, SourceOf(file, name + "\\" + fileName), false, folderNode);
                }
            }
            // Every other entry of the root, folders with everything below them (without recursion).
            std::vector<std::pair<Image::DirEntry, std::pair<ICdpFileSysNode*, std::string>>> pending;
            for (uint32_t i = 0; i < entries.GetCount(); ++i) {
                const Image::DirEntry entry = entries.GetAt(i);
                const std::string name = EntryName(entry);
                bool isSpecial = false;
                for (const std::string& s : special) isSpecial = isSpecial || s == name;
                // Only directories are skipped. A plain file in the root that has the name of a
                // special folder is still added.
                if (entry.GetIsDirectory() && isSpecial) continue;
                pending.push_back({entry, {root, name}});
            }
            // The list grows while it is walked, so the loop uses an index and copies the item's
            // parts out first: push_back may move the storage and would leave references and
            // iterators dangling. A folder's node is made before its children are queued, so their
            // parent exists when their turn comes.
            for (size_t next = 0; next < pending.size(); ++next) {
                const Image::DirEntry entry = pending[next].first;
                ICdpFileSysNode* parent = pending[next].second.first;
                const std::string relative = pending[next].second.second;
                const std::string name = EntryName(entry);
                if (!entry.GetIsDirectory()) {
                    newNode(name, SourceOf(entry, relative), false, parent);
                    continue;
                }
                ICdpFileSysNode* folderNode = newNode(name, "", true, parent);
                Image::DirEntry folder = entry;
                Image::DirEntryArray children = folder.GetEntries();
                for (uint32_t i = 0; i < children.GetCount(); ++i) {
                    const Image::DirEntry child = children.GetAt(i);
                    // A child A.TXT of the folder DATA\SUB is queued as DATA\SUB\A.TXT under the
                    // node just made for SUB.
                    pending.push_back({child, {folderNode, relative + "\\" + EntryName(child)}});
                }
            }
        } catch (...) {
            root->Release();
            throw;
        }
        release();
        return root;
    } catch (...) {
        release();
        throw;
    }
}

// The caller owns the returned reference. Any failure after creation releases the object before
// the error goes on.
ICdpImageData* OstrelCDTarget::BuildImageData(int32_t maxBlocks) {
    ICdpImageData* image = CreateModuleObject<ICdpImageData>(CLSID_CdpImageData, IID_ICdpImageData);
    if (image == nullptr) ThrowDVDErr(kCdBurnError);
    try {
        CdCheck(image->put_lImageFlags(kCdImageFlags), image, IID_ICdpImageData);
        CdCheck(image->put_lMaxBlocks(maxBlocks), image, IID_ICdpImageData);
        Image::VolumeParams params;
        Image::GetVolumeParams(*tree_, params);
        using Put = com::HRESULT (ICdpImageData::*)(com::BSTR);
        // Pairs each text of the volume parameters with the setter that takes it, so a single loop
        // can convert and store them all.
        const std::pair<std::u16string, Put> texts[] = {
            {params.GetVolumeId(), &ICdpImageData::put_bsVolume},
            {params.GetPublisherId(), &ICdpImageData::put_bsPublisher},
            {params.GetDataPreparerId(), &ICdpImageData::put_bsPreparer},
            {params.GetApplicationId(), &ICdpImageData::put_bsApplication},
            {params.GetCopyrightFileId(), &ICdpImageData::put_bsCopyright},
            {params.GetAbstractFileId(), &ICdpImageData::put_bsAbstract},
            {params.GetBibliographicFileId(), &ICdpImageData::put_bsBibliography},
        };
        // The lambda copies put under its own name because a structured binding cannot portably be
        // captured directly before C++20.
        for (const auto& [text, put] : texts)
            PutText(WideToNarrow(text), [image, put = put](com::BSTR value) { return (image->*put)(value); });
        CdCheck(image->put_lVolumeSet(1), image, IID_ICdpImageData);
        CdCheck(image->put_lVolumeNumber(1), image, IID_ICdpImageData);
        win32::SystemTime now;
        win32::GetSystemTime(&now);
        // The initialiser goes by position, and the day of the week stands between month and day.
        // GetSystemTime gives UTC, so the volume time is not local time.
        const com::SYSTEMTIME time{now.year, now.month,  now.dayOfWeek, now.day,
                                   now.hour, now.minute, now.second,    now.milliseconds};
        // A DATE counts days from 30 December 1899 with the time as a fraction: noon on 1 January
        // 2000 is 36526.5.
        com::DATE date = 0;
        com::SystemTimeToVariantTime(&time, &date);
        CdCheck(image->put_stVolumeTime(date), image, IID_ICdpImageData);
    } catch (...) {
        image->Release();
        throw;
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// OstrelCDRomTarget

OstrelCDRomTarget::OstrelCDRomTarget(const Image::ImageSink& sink, block_device::device& device,
                                     TesmarStatus* status)
    : OstrelTarget(sink, device, status) {
    // The stream is given a pointer to this target's own copy of the device, so the copy has to
    // exist first and must not be replaced while the stream is in use.
    device_ = std::make_unique<block_device::device>(device);
    deviceStream_ = std::make_unique<device_rt_stream>(device_.get());
}

OstrelCDRomTarget::~OstrelCDRomTarget() {
    try {
        CloseReader();
    } catch (...) {
        // A module failure while closing cannot be reported from here.
    }
}

void OstrelCDRomTarget::BeginImage(int64_t, int64_t, int32_t) {
    ThrowUnimplemented();
}

void OstrelCDRomTarget::Preroll(int32_t, uint32_t) {
    ThrowUnimplemented();
}

void OstrelCDRomTarget::EndImage() {
    ThrowUnimplemented();
}

rt_stream* OstrelCDRomTarget::GetStream() {
    return deviceStream_.get();
}

// CloseRecording can unload the disc only through an open reader, so one is opened if needed. The
// answer is always true, since failures are thrown. Finalize and Abort both end here and can
// therefore throw.
bool OstrelCDRomTarget::ReleaseDevice() {
    OpenReader();
    CloseRecording(true);
    return true;
}

void OstrelCDRomTarget::Finalize() {
    ReleaseDevice();
}

void OstrelCDRomTarget::Abort() {
    ReleaseDevice();
}

// The reader is opened once and kept. The returned pointer still belongs to the target: callers
// must not release it, and it is invalid after CloseReader or CloseRecording.
ICdxCDReader* OstrelCDRomTarget::OpenReader() {
    if (reader_ == nullptr) {
        block_device::OstrelDeviceManager module;
        ICdxDeviceMgr* manager = module.GetDeviceManager();
        ICdxDeviceInfo* info = nullptr;
        CdCheck(manager->DeviceGet(GetDeviceIndex(), com::kVariantFalse, module.GetLog(), &info), manager,
                IID_ICdxDeviceMgr);
        int32_t blocksMax = 0;
        // Without device information the block count stays 0 and is passed on like that. The
        // information object is released before its result is checked, so an error does not leak
        // it.
        if (info != nullptr) {
            const com::HRESULT read = info->get_lBlocksMax(&blocksMax);
            info->Release();
            CdCheck(read, manager, IID_ICdxDeviceMgr);
        }
        ICdxCDChangerRange* range =
            CreateModuleObject<ICdxCDChangerRange>(CLSID_CdxCDChangerRange, IID_ICdxCDChangerRange);
        com::VARIANT abort;
        abort.vt = com::kVtI4;
        abort.lVal = 0;
        const com::HRESULT opened =
            manager->CDReaderOpen(GetDeviceIndex(), blocksMax, range, module.GetLog(), abort, &reader_);
        // The range is released before the check of the open call, for the same reason.
        if (range != nullptr) range->Release();
        CdCheck(opened, manager, IID_ICdxDeviceMgr);
    }
    // The open call can succeed and still deliver no reader. This turns that case into an error,
    // so callers need not test for null.
    if (reader_ == nullptr)
        ThrowTesmarMessage(
            targetmessages::Find(ImageBuilderMessages::kRecordingDeviceErrors, kCdIndexOutOfRange));
    return reader_;
}

void OstrelCDRomTarget::CloseReader() {
    if (reader_ == nullptr) return;
    ICdxCDReader* reader = reader_;
    // Cleared before any call that may fail, so an error below leaves no stale pointer and the
    // next OpenReader opens a new reader.
    reader_ = nullptr;
    com::VARIANT_BOOL answer = com::kVariantFalse;
    const com::HRESULT unmounted = reader->MediumUnmount(0, &answer);
    block_device::OstrelDeviceManager module;
    const com::HRESULT closed = module.GetDeviceManager()->CDReaderClose(reader, module.GetLog(), &answer);
    reader->Release();
    // Both results are checked only after the reader has been closed and released, so a failed
    // unmount does not keep it open. If both calls failed, the unmount error is the one reported.
    CdCheck(unmounted, nullptr, IID_ICdxCDReader);
    CdCheck(closed, nullptr, IID_ICdxDeviceMgr);
}

// keepLoaded decides only about the eject message. An open reader has its medium unmounted and
// unloaded with either value, which is how ReleaseDevice ejects without a message.
void OstrelCDRomTarget::CloseRecording(bool keepLoaded) {
    if (!keepLoaded) SetMessage(targetmessages::ImagerProgress(kCdEjecting));
    if (reader_ != nullptr) {
        ICdxCDReader* reader = reader_;
        reader_ = nullptr;
        com::VARIANT_BOOL answer = com::kVariantFalse;
        com::HRESULT result = reader->MediumUnmount(0, &answer);
        // Unloading is tried only after a successful unmount, while the close below happens in
        // either case. The first failure of the two is kept and reported ahead of a failed close.
        if (com::Succeeded(result)) result = reader->MediumUnload(&answer);
        block_device::OstrelDeviceManager module;
        const com::HRESULT closed =
            module.GetDeviceManager()->CDReaderClose(reader, module.GetLog(), &answer);
        reader->Release();
        CdCheck(result, nullptr, IID_ICdxCDReader);
        CdCheck(closed, nullptr, IID_ICdxDeviceMgr);
    }
    if (!keepLoaded) SetMessageText("");
}

void OstrelCDRomTarget::UpdateTargetInfo() {
    Image::ImageSink& sink = GetSink();
    Image::DeviceInfo info;
    sink.GetDevice(info);
    info.SetSupportsVCD(false);
    info.SetSupportsCDR(false);
    // Identification takes two calls: state 0 only moves on to 3, and the next call opens the
    // reader and examines the disc.
    if (uint32_t(info.GetDeviceState()) == kCdDeviceProbe) {
        // Nothing is asked of the device.
        info.SetDeviceState(Image::device_state(kCdDeviceIdentify));
    } else {
        ICdxCDReader* reader = OpenReader();
        ICdxActiveCluster* cluster =
            CreateModuleObject<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster);
        if (cluster != nullptr) cluster->Release();
        ICdxMedium* medium = CreateModuleObject<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
        if (medium == nullptr) ThrowKVErr(kErrOutOfMemory);
        uint32_t deviceState = kCdDeviceProbe;
        uint32_t mediaState = kCdMediaUnknown;
        try {
            sink.SetCapacity(kCdCapacityWithoutDisc);
            com::VARIANT_BOOL mounted = com::kVariantFalse, ready = com::kVariantFalse;
            CdCheck(reader->Ready(kCdReadyTimeoutMs, medium, com::kVariantFalse, &mounted, &ready), reader,
                    IID_ICdxCDReader);
            if (ready == com::kVariantTrue) {
                // Set as soon as the drive is ready, even if the mount below answers no. The disc
                // then counts as identified with an unknown media state.
                deviceState = kCdDeviceIdentified;
                com::VARIANT_BOOL answer = com::kVariantFalse;
                CdCheck(reader->MediumMount(medium, 0, &answer), reader, IID_ICdxCDReader);
                if (answer == com::kVariantTrue) {
                    mediaState = kCdMediaUsable;
                    com::VARIANT_BOOL blank = com::kVariantFalse, erasable = com::kVariantFalse;
                    CdCheck(medium->IsBlank(&blank), medium, IID_ICdxMedium);
                    CdCheck(medium->IsErasable(&erasable), medium, IID_ICdxMedium);
                    info.SetIsBlank(blank == com::kVariantTrue);
                    info.SetIsErasable(erasable == com::kVariantTrue);
                    ICdxTOC* toc = nullptr;
                    // The size is asked only of a blank disc. If no table of contents can be had,
                    // that is no error and the default capacity stays, but a failing TOCSize does
                    // raise one.
                    if (blank == com::kVariantTrue && com::Succeeded(reader->TOC(0, &toc)) &&
                        toc != nullptr) {
                        int32_t free = 0, used = 0;
                        const com::HRESULT sized = toc->TOCSize(&free, &used);
                        toc->Release();
                        CdCheck(sized, nullptr, IID_ICdxTOC);
                        // The first operand is widened before the addition, so the sum of the two
                        // 32-bit counts cannot overflow: 359000 free and 999 used give 359999.
                        sink.SetCapacity(uint64_t(int64_t(free) + used));
                    }
                }
                // The medium's error has the last word and overrides even a usable state. For -3
                // both states return to 0, so the next call goes to state 3 and the one after
                // examines the disc again. Other values than these four change nothing.
                int32_t error = 0;
                CdCheck(medium->GetError(&error), medium, IID_ICdxMedium);
                if (error == -5) mediaState = kCdMediaCleaning;
                if (error == -4) mediaState = kCdMediaIncompatible;
                if (error == -3) deviceState = kCdDeviceProbe, mediaState = kCdMediaUnknown;
                if (error == -2) mediaState = kCdMediaCannotRecord;
            } else {
                deviceState = kCdDeviceNoDisc;
                mediaState = kCdMediaUnknown;
            }
        } catch (...) {
            medium->Release();
            throw;
        }
        medium->Release();
        info.SetDeviceState(Image::device_state(deviceState));
        info.SetMediaState(Image::media_state(mediaState));
        // The reader is closed after each completed examination, so the drive is not held between
        // calls. If the examination threw, the reader stays in reader_ and the next OpenReader
        // reuses it.
        CloseReader();
    }
    // This also runs on the call that only moves from state 0 to 3, using the media state already
    // in the information. Unless that state is usable, the media type is left as it was.
    if (uint32_t(info.GetMediaState()) == kCdMediaUsable)
        info.SetMedia(block_device::targetMedia(kCdMediaCdRom));
    info.SetHasTestMode(false);
    info.SetDriveName(GetDriveLetter());
}

// ---------------------------------------------------------------------------------------------
// ImapiTarget

ImapiTarget::ImapiTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status)
    : FileSetTarget(sink, status, device) {}

// A fixed text for every device; the drive is not asked.
std::string ImapiTarget::GetDriveLetter() {
    return "UnknownDriveName";
}
