// The MMC recorder target: identification of the loaded medium and the recording sequence.
#include "dvd/image/targets/MtFujiTarget.h"

#include "dvd/files/SupportFiles.h"
#include "dvd/image/ImageCapacity.h"
#include "dvd/image/ImageServices.h"
#include "dvd/image/targets/OstrelTarget.h"
#include "dvd/image/targets/Retry.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/platform/base/streams/SectorStreams.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/FeatureSet.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFujiTransferBytes = 0x10000;
constexpr int32_t kFujiUserCancel = -19012;
constexpr int32_t kFujiIncompleteDisc = -9983;
constexpr int32_t kFujiNotIntegral = -27207;
constexpr int32_t kFujiMediaError = -27206;
constexpr int32_t kFujiHeadersPrompt = -27209;
constexpr int kFujiAttempts = 5;
constexpr int kFujiSpinUpPolls = 20;

// MMC profiles.
constexpr uint16_t kProfileCdRom = 0x08, kProfileCdR = 0x09, kProfileCdRw = 0x0A, kProfileDvdRom = 0x10,
                   kProfileDvdR = 0x11, kProfileDvdRam = 0x12, kProfileDvdRwRo = 0x13,
                   kProfileDvdRwSeq = 0x14, kProfileDvdPlusRw = 0x1A, kProfileDvdPlusR = 0x1B;

// device_state and media_state values.
enum : int32_t {
    kStateProbe = 0,
    kStateError = 1,
    kStateNoDisc = 2,
    kStateReady = 3,
    kStateUnusable = 4,
    kStateIdentified = 5,
    kStateBecomingReady = 6,
    kStateBusy = 7,
    kStateSpinningUp = 8
};
enum : int32_t {
    kMediaStateUnknown = 0,
    kMediaProtectedOther = 1,
    kMediaProtectedTab = 2,
    kMediaProtectedPersistent = 3,
    kMediaProtectedDrive = 4,
    kMediaUpsideDown = 5,
    kMediaNotErasable = 6,
    kMediaCannotRecord = 7,
    kMediaIncompatibleFormat = 9,
    kMediaCleaning = 10,
    kMediaIncompatibleOther = 11,
    kMediaUsable = 12,
    kMediaTimedOut = 13
};

bool IsRecordable(uint16_t p) {
    return p == kProfileCdR || p == kProfileCdRw || p == kProfileDvdR || p == kProfileDvdRam ||
           p == kProfileDvdRwRo || p == kProfileDvdRwSeq || p == kProfileDvdPlusRw || p == kProfileDvdPlusR;
}
bool IsSequentialClass(uint16_t p) {
    return p == kProfileCdR || p == kProfileCdRw || p == kProfileDvdR || p == kProfileDvdRwRo ||
           p == kProfileDvdRwSeq;
}
bool IsCdClass(uint16_t p) {
    return p == kProfileCdR || p == kProfileCdRw;
}
bool IsAdpIdProfile(uint16_t p) {
    return p == kProfileDvdR || p == kProfileDvdRwSeq;
}
int32_t MediaOfProfile(uint16_t p) {
    switch (p) {
    case kProfileCdRom:
        return 11;
    case kProfileCdR:
        return 8;
    case kProfileCdRw:
        return 9;
    case kProfileDvdRom:
        return 7;
    case kProfileDvdR:
        return 1;
    case kProfileDvdRam:
        return 6;
    case kProfileDvdRwRo:
    case kProfileDvdRwSeq:
        return 3;
    case kProfileDvdPlusRw:
        return 5;
    case kProfileDvdPlusR:
        return 4;
    default:
        return 0;
    }
}

uint8_t SenseKey(int32_t code) {
    return SplitSense(code).key;
}
bool SenseIs(int32_t code, uint8_t key, uint8_t asc) {
    const SenseValues v = SplitSense(code);
    return code > 0 && v.key == key && v.asc == asc;
}
bool NoMedium(int32_t code) {
    return SenseIs(code, 0x02, 0x3A);
}
bool NotReady(int32_t code) {
    return SenseIs(code, 0x02, 0x04);
}
bool BecomingReady(int32_t code) {
    const uint8_t q = SplitSense(code).ascq;
    return NotReady(code) && (q == 0x01 || (q >= 0x04 && q <= 0x08));
}
bool UpsideDown(int32_t code) {
    return SenseIs(code, 0x02, 0x06);
}
bool Incompatible(int32_t code) {
    return SenseIs(code, 0x02, 0x30);
}
bool MediumChanged(int32_t code) {
    return SenseIs(code, 0x06, 0x28);
}
bool DriveReset(int32_t code) {
    return SenseIs(code, 0x06, 0x29);
}
bool TocLost(int32_t code) {
    return SenseIs(code, 0x06, 0x57);
}

uint32_t Be32At(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

const TesmarMessage& RecorderMessage(int32_t offset) {
    return targetmessages::Find(ImageBuilderMessages::kRecorderMessages,
                                ImageBuilderMessages::kRecorderBaseCode - offset);
}
const TesmarMessage& PromptMessage(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kMediaPrompts, code);
}
[[noreturn]] void ThrowUserCancel() {
    ThrowTesmarMessage(targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kFujiUserCancel));
}

// A failed check of BeginImage: the record to show (may be null) and an error code (0 none).
[[noreturn]] void Retry(const TesmarMessage* message, int32_t code = 0) {
    throw retry(message, code);
}

// The byte 4 of feature `code` in the set; 0 when absent or shorter.
uint8_t FeatureByte4(block_device::feature_set& features, uint16_t code, bool* present) {
    const auto found = features.find(code);
    *present = found != features.end();
    if (!*present) return 0;
    const uint8_t* data = found->second.GetData();
    return data != nullptr && data[3] >= 1 ? data[4] : 0;
}

// The error code of a recorder failure (KV_X, a plain sense thrown by WaitWhileBusy, else -1).
int32_t CodeOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const KV_X& e) {
        return e.GetError();
    } catch (int32_t code) {
        return code;
    } catch (...) {
        return -1;
    }
}

void LogText(const std::string& text) {
    (void)LogLine(text.c_str());
}

} // namespace

void ConfirmOrCancel(const TesmarMessage& message) {
    TesmarSimpleAlert alert;
    if (!alert.ConfirmTextOrRaise(alert.FormatMessage(message, 0, 0), kAlertKindAlert, message))
        ThrowUserCancel();
}

void ConfirmErrorOrCancel(int32_t code, const TesmarMessage& message) {
    TesmarSimpleAlert alert;
    if (!alert.ConfirmTextOrRaise(alert.FormatMessage(message, code, kDomainDVD), kAlertKindError, message))
        ThrowUserCancel();
}

MtFujiTarget::MtFujiTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status,
                           int32_t ringBytes)
    : RealTimeTarget(sink, status, ringBytes, kFujiTransferBytes), DeviceTarget(device) {
    block_device::device* own = GetDevice();
    recorder_ = std::make_unique<mt_fuji_recorder>(*own->GetAddress(), own->GetInquiry());
    features_ = std::make_unique<block_device::feature_set>(recorder_.get());
    recorderStream_ = std::make_unique<dvdr_filter_rt_stream>(recorder_.get());
    if (const int32_t error = recorderStream_->GetError()) ThrowOSErr(error);
    discStream_ = std::make_unique<offset_rt_stream>(recorderStream_.get(), 0);
    breakStream_ = std::make_unique<dvd_break_rt_stream>(this, discStream_.get());
    output_ = RealTimeTarget::GetStream();
    CreateDataMover(breakStream_.get());
    if (SupportFileExists("test_big_writes")) {
        TesmarSimpleAlert alert;
        alert.Show("Testing large writes of 0x0100000 bytes. To discontinue this test delete the file "
                   "\"test_big_writes\"",
                   kAlertKindAlert, kAlertButtonsOk, 0, 0);
        SetChunkSize(0x100000);
    }
    if (block_device::IsListedDrive(*recorder_, 1)) usesAdpId_ = false;
    block_device::BuildSpeedLists(*recorder_);
    Image::DeviceInfo info;
    GetSink().GetDevice(info);
    EditorArray<Image::SupportedSpeedsEditor> speeds(info.GetSupportedSpeedsNode());
    while (speeds.GetCount() != 0) speeds.Erase(speeds.GetCount() - 1);
    FillSpeeds();
}

MtFujiTarget::~MtFujiTarget() {
    if (trayLocked_) {
        LockTray(false);
        finalized_ = true;
        EjectIgnoringErrors();
    }
    // The mover writes into the break stream: it ends before the streams go.
    DeleteDataMover();
}

void MtFujiTarget::FillSpeeds() {
    Image::DeviceInfo info;
    GetSink().GetDevice(info);
    EditorArray<Image::SupportedSpeedsEditor> speeds(info.GetSupportedSpeedsNode());
    for (const int32_t speed : recorder_->SpeedListA()) {
        speeds.Append().SetSpeed(uint32_t(speed));
        info.SetSpeed(uint32_t(speed));
    }
}

uint16_t MtFujiTarget::ReadCurrentFeatures() {
    features_->Read(1, 0);
    features_->ResolveCurrentProfile();
    return features_->GetCurrentProfile();
}

bool MtFujiTarget::HasFeature(uint16_t code) {
    return features_->find(code) != features_->end();
}

bool MtFujiTarget::ProfileListHolds(std::initializer_list<uint16_t> profiles) {
    return block_device::ProfileListHolds(recorder_.get(), profiles);
}

bool MtFujiTarget::SupportsTestWrite(block_device::feature_set& features) {
    for (const uint16_t code : {uint16_t(0x2D), uint16_t(0x2E), uint16_t(0x2F)}) {
        bool present = false;
        const uint8_t byte4 = FeatureByte4(features, code, &present);
        if (present) return (byte4 & 0x04) != 0;
    }
    return false;
}

bool MtFujiTarget::UnderrunProtection(block_device::feature_set& features) {
    for (const uint16_t code : {uint16_t(0x2F), uint16_t(0x2D)}) {
        bool present = false;
        const uint8_t byte4 = FeatureByte4(features, code, &present);
        if (present) return (byte4 & 0x40) != 0;
    }
    return false;
}

bool MtFujiTarget::CanTestWrite() {
    block_device::feature_set fresh(recorder_.get());
    fresh.Read(1, 0);
    return SupportsTestWrite(fresh);
}

bool MtFujiTarget::IsFormattable(block_device::feature_set& features) {
    return features.find(0x23) != features.end();
}

bool MtFujiTarget::CanFormat() {
    block_device::feature_set fresh(recorder_.get());
    fresh.Read(1, 0);
    return IsFormattable(fresh);
}

void MtFujiTarget::MediaIdentified() {}
void MtFujiTarget::ReservedHook() {}
void MtFujiTarget::WriteMasterInfo() {}

void MtFujiTarget::SetADPIDStart(uint64_t sector) {
    adpIdStart_ = sector;
}
void MtFujiTarget::SetADPIDSectorCount(uint64_t sectors) {
    adpIdCount_ = sectors;
}
bool MtFujiTarget::UsesADPID() {
    return usesAdpId_;
}

void MtFujiTarget::SetExclusiveAccess(bool exclusive) {
    SetDCDFilter(exclusive);
}

void MtFujiTarget::SetDCDFilter(bool on) {
    OstrelTarget module(GetSink(), *GetDevice(), nullptr);
    if (on) {
        module.EnableDCDFilter();
    } else {
        module.DisableDCDFilter();
    }
}

int32_t MtFujiTarget::SendAdpId(bool on, const char* logLine) {
    LogText(logLine);
    // Copy-control structure: CPM 0, CGMS 0, the ADP_ID switch in the third field.
    return recorder_->SendDVDCopyrightStuff(false, 0, on ? 1 : 0);
}

uint32_t MtFujiTarget::GetMediaCapacity() {
    const uint16_t profile = features_->GetCurrentProfile();
    if (IsCdClass(profile)) {
        uint8_t info[32] = {};
        recorder_->ReadDiscInformation(info, sizeof info);
        if ((info[2] & 0x03) != 0) return 359999;
        return uint32_t(info[21]) * 4500 + uint32_t(info[22]) * 75 + info[23];
    }
    if (profile == kProfileDvdR || profile == kProfileDvdRwRo || profile == kProfileDvdRwSeq) {
        uint8_t track[36] = {};
        if (recorder_->TryReadTrackInformation(1, 1, track, sizeof track) != 0) return 0;
        const uint32_t free = Be32At(track + 16);
        if (free == 0) return 2350000;
        return free + Be32At(track + 28);
    }
    if (profile == kProfileDvdRam) {
        recorder_->ReadCapacity();
        const int32_t last = recorder_->GetCapacity(); // last logical block address
        return last == 0 ? 1218959 : uint32_t(last);
    }
    return 2298496;
}

void MtFujiTarget::EjectIgnoringErrors() {
    try {
        (void)recorder_->OpenTray(true);
    } catch (...) {
    }
}

void MtFujiTarget::LockTray(bool lock) {
    if (lock == trayLocked_) return;
    try {
        recorder_->PreventAllowMediumRemoval(lock, false);
        trayLocked_ = lock;
    } catch (...) {
    }
}

void MtFujiTarget::Identify(int32_t& state, int32_t& mediaState) {
    Image::DeviceInfo info;
    GetSink().GetDevice(info);
    state = kStateIdentified;
    mediaState = kMediaUsable;
    const uint16_t profile = ReadCurrentFeatures();
    const bool hasTestMode = SupportsTestWrite(*features_);
    info.SetHasTestMode(hasTestMode);
    if (!hasTestMode) info.SetIntest(static_cast<Image::testOptions>(0));
    if (!IsRecordable(profile)) mediaState = kMediaCannotRecord;
    if (IsAdpIdProfile(profile) && usesAdpId_) {
        const int32_t result = SendAdpId(false, "Clear ADP_ID in MtFujiTarget::update_target_info");
        adpIdOn_ = false;
        if (result == 0x052400) usesAdpId_ = false;
        if (result == 0x053005) mediaState = kMediaCannotRecord;
    }
    const bool formattable = IsFormattable(*features_);
    info.SetIsFormattable(formattable);
    if (!formattable) info.SetFormat(false);
    int32_t media = MediaOfProfile(profile);
    if (profile == kProfileDvdR && !usesAdpId_ && mediaState == kMediaUsable) media = 2;
    char line[64];
    std::snprintf(line, sizeof line, "%s: %ld\n", "Media identified as type", long(profile));
    LogText(line);
    if (uint32_t(info.GetMedia()) != uint32_t(media))
        info.SetMedia(static_cast<block_device::targetMedia>(media));
    MediaIdentified();
    info.SetSupportsEditOnDisk(media == 5 || SupportFileExists("test_edit_on_disk"));
    GetSink().SetCapacity(GetMediaCapacity());
    {
        EditorArray<Image::SupportedSpeedsEditor> speeds(info.GetSupportedSpeedsNode());
        if (speeds.GetCount() == 0) {
            FillSpeeds();
            if (speeds.GetCount() == 0) info.SetSpeed(4);
        }
    }
    if (HasFeature(0x1F) && HasFeature(0x04)) {
        uint8_t status[8] = {};
        recorder_->ReadWriteProtection(status, sizeof status);
        if ((status[4] & 0x04) != 0) {
            mediaState = kMediaProtectedTab;
        } else if ((status[4] & 0x02) != 0) {
            mediaState = kMediaProtectedPersistent;
        } else if ((status[4] & 0x01) != 0) {
            mediaState = kMediaProtectedDrive;
        } else if ((status[4] & 0x08) != 0) {
            mediaState = kMediaProtectedOther;
        }
        return;
    }
    uint8_t disc[32] = {};
    const bool read = recorder_->TryReadDiscInformation(disc, sizeof disc) == 0;
    const bool erasable = read && (disc[2] & 0x10) != 0;
    const int32_t status = disc[2] & 0x03;
    if (IsSequentialClass(profile)) {
        if (!read) {
            const bool assumed = media == 3;
            info.SetIsBlank(false);
            info.SetIsErasable(assumed);
            mediaState = assumed ? kMediaUsable : kMediaNotErasable;
            return;
        }
        if (info.GetIsErasable() != erasable) info.SetIsErasable(erasable);
        if (status == 0) {
            info.SetIsBlank(true);
        } else if (status == 3) {
            mediaState = kMediaCannotRecord;
        } else {
            info.SetIsBlank(false);
            mediaState = erasable ? kMediaUsable : kMediaNotErasable;
        }
        return;
    }
    if (read && status == 0) info.SetIsBlank(true);
    info.SetIsErasable(erasable);
}

void MtFujiTarget::UpdateTargetInfo() {
    Image::DeviceInfo info;
    GetSink().GetDevice(info);
    info.SetSupportsDVDR(ProfileListHolds(
        {kProfileDvdR, kProfileDvdRam, kProfileDvdRwSeq, kProfileDvdPlusRw, kProfileDvdPlusR}));
    info.SetSupportsCDR(ProfileListHolds({kProfileCdR, kProfileCdRw}));
    int32_t sense = int32_t(info.GetSenseCode());
    finalized_ = false;
    int32_t state = int32_t(info.GetDeviceState());
    int32_t mediaState = int32_t(info.GetMediaState());
    const bool ejectDuring = info.GetEjectDuringUpdate();
    switch (state) {
    case kStateProbe:
    case kStateError:
    case kStateNoDisc:
    case kStateBecomingReady:
        sense = recorder_->TestUnitReady();
        if (sense == 0 || MediumChanged(sense)) {
            pollCount_ = kFujiSpinUpPolls;
            state = kStateSpinningUp;
        } else if (NoMedium(sense)) {
            if (state != kStateNoDisc) {
                state = kStateNoDisc;
                if (ejectDuring) EjectIgnoringErrors();
            }
        } else if (NotReady(sense)) {
            state = BecomingReady(sense) ? kStateBecomingReady : kStateProbe;
        } else if (UpsideDown(sense) || Incompatible(sense)) {
            state = kStateUnusable;
        } else if (DriveReset(sense)) {
            state = kStateProbe;
        } else {
            state = kStateError;
        }
        break;
    case kStateSpinningUp:
        if (pollCount_ == kFujiSpinUpPolls) {
            sense = recorder_->StartUnit(true);
            if (sense != 0) {
                state = kStateError;
            } else {
                --pollCount_;
            }
        } else {
            sense = recorder_->TestUnitReady();
            if (sense == 0) {
                state = kStateReady;
                mediaState = kMediaUsable;
            } else if (pollCount_ <= 0) {
                state = kStateProbe;
                mediaState = kMediaTimedOut;
            } else {
                --pollCount_;
            }
        }
        break;
    case kStateReady:
        try {
            Identify(state, mediaState);
        } catch (...) {
            sense = CodeOf(std::current_exception());
            if (NoMedium(sense)) {
                state = kStateNoDisc;
            } else if (UpsideDown(sense) || Incompatible(sense)) {
                state = kStateUnusable;
            } else {
                state = kStateError;
            }
        }
        break;
    case kStateUnusable:
        if (ejectDuring) EjectIgnoringErrors();
        if (UpsideDown(sense)) {
            mediaState = kMediaUpsideDown;
        } else if (Incompatible(sense)) {
            const uint8_t ascq = SplitSense(sense).ascq;
            mediaState = ascq == 2   ? kMediaIncompatibleFormat
                         : ascq == 3 ? kMediaCleaning
                         : ascq > 3  ? kMediaIncompatibleOther
                                     : kMediaCannotRecord;
        }
        state = kStateProbe;
        break;
    case kStateIdentified:
        sense = recorder_->TestUnitReady();
        if (SenseKey(sense) != 0) {
            state = kStateProbe;
            mediaState = kMediaStateUnknown;
        }
        break;
    case kStateBusy:
        mediaState = kMediaStateUnknown;
        break;
    default:
        break;
    }
    if (state == kStateIdentified && mediaState != kMediaUsable && ejectDuring) {
        EjectIgnoringErrors();
        state = kStateProbe;
    }
    info.SetDriveName(GetOstrelDriveLetter(*GetDevice()));
    if (info.GetSenseCode() != uint32_t(sense)) info.SetSenseCode(uint32_t(sense));
    if (int32_t(info.GetDeviceState()) != state) info.SetDeviceState(static_cast<Image::device_state>(state));
    if (int32_t(info.GetMediaState()) != mediaState)
        info.SetMediaState(static_cast<Image::media_state>(mediaState));
}

// ---- Recording

rt_stream* MtFujiTarget::GetStream() {
    return output_;
}

void MtFujiTarget::SetWriteParameters(bool trackAtOnce, bool testWrite, bool underrunProtection) {
    uint8_t page[256] = {};
    recorder_->ModeSense(0x05, page, sizeof page);
    const uint16_t length = uint16_t(uint32_t(page[0]) << 8 | page[1]);
    page[0] = 0;
    page[1] = 0;
    uint8_t* p = page + 8;
    p[2] = uint8_t((underrunProtection ? 0x40 : 0) | (testWrite ? 0x10 : 0) | (trackAtOnce ? 1 : 2));
    p[3] &= 0x3F;
    if (trackAtOnce) {
        p[3] = uint8_t((p[3] & 0xF0) | 0x04);
        p[4] = 8;
        p[7] = 0;
        p[8] = 0;
    }
    const uint32_t selectLength = std::min<uint32_t>(uint32_t(length) + 2, sizeof page);
    recorder_->ModeSelect10(page, uint16_t(selectLength));
}

void MtFujiTarget::PauseBetweenPolls(uint32_t milliseconds) {
    if (!recorder_->AnswersAtOnce()) SleepMs(milliseconds);
}

void MtFujiTarget::WaitWhileBusy(int32_t pollMilliseconds, bool showProgress, int32_t expectedSeconds) {
    TesmarStatus* status = GetStatusObject();
    if (showProgress && status != nullptr) {
        status->SetExpectedDuration(0);
        status->SetTotal(65535);
    }
    bool timed = false;
    // A drive that never becomes ready is given up after the recorder layer's wait limit.
    uint64_t waited = 0;
    for (;;) {
        const int32_t answer = recorder_->TestUnitReady();
        if (answer == 0) return;
        if (!NotReady(answer) || waited >= mt_fuji_recorder::GetRetryWaitLimit()) throw int32_t(answer);
        if (showProgress && status != nullptr && !timed) {
            uint8_t sense[32] = {};
            try {
                recorder_->RequestSense(sense, sizeof sense);
            } catch (...) {
            }
            if ((sense[15] & 0x80) != 0) {
                status->SetProgress(int64_t(sense[16]) << 8 | sense[17]);
            } else {
                timed = true;
                status->SetExpectedDuration(int64_t(expectedSeconds) * 1000);
                status->SetStartTime(int64_t(GetMilliseconds()));
                status->SetProgress(0);
                status->SetTotal(0);
            }
        }
        CheckCancel();
        PauseBetweenPolls(uint32_t(pollMilliseconds));
        waited += uint64_t(std::max(pollMilliseconds, 1));
    }
}

void MtFujiTarget::WaitForDisc() {
    enum class Step { Test, Ask, SpinUp, Change, Wait };
    Step step = Step::Test;
    int32_t sense = 0;
    uint64_t becomingWaited = 0;
    for (;;) {
        CheckCancel();
        (void)ProfileListHolds({});
        switch (step) {
        case Step::Test:
            sense = recorder_->TestUnitReady();
            if (sense == 0 || MediumChanged(sense) || TocLost(sense)) {
                step = Step::SpinUp;
            } else if (NoMedium(sense)) {
                SetMessageText("Waiting for the disc to be ready");
                TesmarStatus* status = GetStatusObject();
                if (status != nullptr) status->SetTotal(250);
                step = Step::Ask;
                for (int poll = 0; poll < 250; ++poll) {
                    if (status != nullptr) status->SetProgress(poll);
                    CheckCancel();
                    PauseBetweenPolls(100);
                    if (recorder_->TestUnitReady() != sense) {
                        step = Step::Test;
                        break;
                    }
                }
                if (status != nullptr) status->SetTotal(0);
            } else if (BecomingReady(sense)) {
                step = Step::Wait;
            } else if (NotReady(sense)) {
                Retry(nullptr, 0x020400 | SplitSense(sense).ascq);
            } else if (UpsideDown(sense) || Incompatible(sense)) {
                step = Step::Change;
            } else if (DriveReset(sense)) {
                step = Step::Test;
            } else {
                Retry(nullptr, sense);
            }
            break;
        case Step::Ask:
            SetMessageText("Waiting for a disc");
            if (NoMedium(sense) && SplitSense(sense).ascq != 1) EjectIgnoringErrors();
            ConfirmOrCancel(RecorderMessage(10));
            SetMessageText("Loading the disc");
            try {
                (void)recorder_->CloseTray(false);
            } catch (...) {
            }
            step = Step::Test;
            break;
        case Step::SpinUp: {
            SetMessageText("Loading the disc");
            sense = recorder_->StartUnit(true);
            if (sense != 0) {
                if (NoMedium(sense)) {
                    step = Step::Ask;
                    break;
                }
                if (UpsideDown(sense) || Incompatible(sense)) {
                    step = Step::Change;
                    break;
                }
                if (TocLost(sense)) return;
                Retry(nullptr, sense);
            }
            for (int poll = 0; poll < 200; ++poll) {
                sense = recorder_->TestUnitReady();
                if (sense == 0) return;
                PauseBetweenPolls(100);
            }
            Retry(nullptr, sense);
        }
        case Step::Change: {
            SetMessageText("Waiting for a disc change");
            EjectIgnoringErrors();
            if (UpsideDown(sense)) {
                ConfirmOrCancel(RecorderMessage(12));
            } else {
                const uint8_t ascq = SplitSense(sense).ascq;
                if (ascq > 3) Retry(nullptr, 0x023000 | ascq);
                ConfirmOrCancel(RecorderMessage(13 + ascq));
            }
            step = Step::Test;
            break;
        }
        case Step::Wait:
            SetMessageText("Waiting for the disc to be ready");
            // A disc that stays "becoming ready" is given up after the recorder layer's wait limit.
            if (becomingWaited >= mt_fuji_recorder::GetRetryWaitLimit()) Retry(nullptr, sense);
            PauseBetweenPolls(1000);
            becomingWaited += 1000;
            step = Step::Test;
            break;
        }
    }
}

void MtFujiTarget::EraseForRecording() {
    TesmarStatus* status = GetStatusObject();
    SetStatus(360000);
    const int64_t total = status != nullptr ? status->GetTotal() : 0;
    if (status != nullptr) {
        status->SetStartTime(int64_t(GetMilliseconds()));
        status->SetProgress(0);
        status->SetTotal(0);
    }
    SetMessageText("Erasing the disc");
    try {
        SetWriteParameters(IsCdClass(features_->GetCurrentProfile()), false, UnderrunProtection(*features_));
        recorder_->Blank(1, 0, true);
        WaitWhileBusy(1000, true, 120);
    } catch (const retry&) {
        throw;
    } catch (...) {
        SetMessageText("");
        SetStatus(0);
        Retry(&RecorderMessage(24));
    }
    if (status != nullptr) {
        status->CompleteTimedProgress(!recorder_->AnswersAtOnce());
    }
    SetStatus(0);
    if (status != nullptr) status->SetTotal(total);
}

// One attempt of BeginImage's disc preparation; returns when the disc is ready to write.
void MtFujiTarget::PrepareDisc() {
    Image::DeviceInfo info;
    GetSink().GetDevice(info);
    WaitForDisc();
    LockTray(true);
    const uint16_t profile = ReadCurrentFeatures();
    if (!IsRecordable(profile)) Retry(&RecorderMessage(13));
    SetMessageText("Reading disc information");
    bool canErase = true;
    bool notBlank = false;
    if (HasFeature(0x1F) && HasFeature(0x04)) {
        uint8_t status[8] = {};
        recorder_->ReadWriteProtection(status, sizeof status);
        if ((status[4] & 0x04) != 0) Retry(&RecorderMessage(18));
        if ((status[4] & 0x02) != 0) Retry(&RecorderMessage(19));
        if ((status[4] & 0x01) != 0) Retry(&RecorderMessage(20));
        if ((status[4] & 0x08) != 0) Retry(&RecorderMessage(21));
    }
    uint8_t disc[32] = {};
    if (IsSequentialClass(profile)) {
        if (recorder_->TryReadDiscInformation(disc, sizeof disc) != 0) {
            notBlank = profile == kProfileCdRw || profile == kProfileDvdRwRo || profile == kProfileDvdRwSeq;
        } else {
            canErase = (disc[2] & 0x10) != 0;
            if ((disc[2] & 0x03) == 3) Retry(&RecorderMessage(13));
            notBlank = (disc[2] & 0x0F) != 0;
        }
    }
    bool formatNeeded = false;
    uint32_t restart = 0;
    uint32_t formatCapacity = 0;
    if (profile == kProfileDvdPlusRw) {
        canErase = true;
        recorder_->ReadDiscInformation(disc, sizeof disc);
        uint8_t capacities[512] = {};
        formatCapacity = recorder_->ReadFormatCapacities(capacities, sizeof capacities);
        switch (disc[7] & 0x03) {
        case 0:
            formatNeeded = true;
            break;
        case 1:
            formatNeeded = !SupportFileExists("unforce.format");
            restart = 1;
            break;
        case 2:
            break;
        default:
            formatNeeded = SupportFileExists("force.format");
            break;
        }
        if (SupportFileExists("format.from.start")) restart = 0;
        notBlank = (disc[2] & 0x03) != 0;
    }
    if (!notBlank) {
        SetMessageText("Checking disc capacity");
        uint32_t free = 0;
        if (IsSequentialClass(profile)) {
            uint8_t track[36] = {};
            uint8_t again[36] = {};
            if (recorder_->TryReadTrackInformation(1, 1, track, sizeof track) != 0) {
                notBlank = true;
            } else if ((track[6] & 0x40) == 0 ||
                       recorder_->TryReadTrackInformation(1, 1, again, sizeof again) != 0) {
                notBlank = true;
            } else {
                if ((track[6] & 0xC0) == 0xC0) reserveNeeded_ = false;
                free = Be32At(track + 16);
                if (free == 0 || (again[6] & 0x40) == 0) notBlank = true;
            }
        } else if (profile == kProfileDvdPlusRw) {
            recorder_->ReadCapacity();
            if (recorder_->GetCapacity() != 0) {
                notBlank = true;
            } else {
                free = formatCapacity;
            }
        } else if (profile == kProfileDvdPlusR) {
            uint8_t track[36] = {};
            free =
                recorder_->TryReadTrackInformation(1, 1, track, sizeof track) == 0 ? Be32At(track + 16) : 0;
        } else {
            recorder_->ReadCapacity();
            if (recorder_->GetCapacity() != 0) notBlank = true;
        }
        if (!notBlank) {
            if (free < imageBlocks_) {
                LogText("DiscCapacityTooSmall - block count " + std::to_string(free) + " image_block_count " +
                        std::to_string(imageBlocks_));
                // A disc cut short at its end is no disc (its file system ends past the last block):
                // refused before anything is written, never recorded in part.
                Image::RefuseImageTooLarge("the image takes " + Image::GroupedCount(imageBlocks_) +
                                           " sectors of 2048 bytes; " + Image::RecorderDiscName(GetSink()) +
                                           " holds " + Image::GroupedCount(free));
            }
            if (!formatNeeded) return;
        }
    }
    if (!canErase) Retry(&RecorderMessage(3));
    if (notBlank && !info.GetEraseDisk() && !info.GetFormat() && !AutomatedTestMode.load()) {
        TesmarSimpleAlert alert;
        const std::string text = alert.FormatMessage(RecorderMessage(22), 0, 0);
        if (alert.Show(text, kAlertKindAlert, kAlertButtonsYesNo, 0, 0) != kAlertAccepted)
            Retry(&RecorderMessage(11));
    }
    if (IsSequentialClass(profile)) {
        EraseForRecording();
        throw retry(nullptr, -1); // erased: check the disc again in the next attempt
    }
    if (profile == kProfileDvdPlusRw && formatNeeded) {
        SetMessageText("Formatting DVD+RW, This might take several minutes...");
        recorder_->FormatUnit(false, 0x82, 0x26, formatCapacity, restart);
        WaitWhileBusy(1000, true, 120);
    }
}

void MtFujiTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    if (sectorSize <= 0 || transferBytes < 0) ThrowTesmarMessage(PromptMessage(kFujiNotIntegral));
    sectorSize_ = uint32_t(sectorSize);
    totalBytes_ = uint64_t(transferBytes);
    if (transferBytes % sectorSize != 0) {
        DebugPrintf("ERROR: %lld is not an integral of %d\n", static_cast<long long>(transferBytes),
                    sectorSize);
        ThrowTesmarMessage(PromptMessage(kFujiNotIntegral));
    }
    if (sectorSize == 2054) {
        ConfirmOrCancel(PromptMessage(kFujiHeadersPrompt));
        headerStripper_ = std::make_unique<sector_strip_rt_stream>(RealTimeTarget::GetStream(), 6, 2048, 0);
        output_ = headerStripper_.get();
    }
    if (usesAdpId_) breakStream_->SetBreak(adpIdStart_ * 2048);
    // Each disc of a target that records more than one (a cutting master's second layer) is
    // written from its block 0, where the image stands now, and closed again by Finalize.
    finalized_ = false;
    const int64_t discStart = discStream_->GetWritePos();
    discStream_->SetOffset(-discStart);
    if (const int32_t error = discStream_->SetWritePos(discStart)) ThrowOSErr(error);
    imageBlocks_ = uint32_t(totalBytes_ / sectorSize_);
    RealTimeTarget::BeginImage(transferBytes, firstLayerBytes, sectorSize);
    const TesmarMessage* last = nullptr;
    for (int attempt = 0; attempt < kFujiAttempts; ++attempt) {
        try {
            PrepareDisc();
            return;
        } catch (const retry& again) {
            if (again.GetCode() == -1 && again.GetMessage() == nullptr) continue; // erased
            last = again.GetMessage() != nullptr ? again.GetMessage() : &PromptMessage(kFujiMediaError);
            LockTray(false);
            EjectIgnoringErrors();
            if (again.GetCode() != 0) {
                ConfirmErrorOrCancel(again.GetCode(), again.GetMessage() != nullptr
                                                          ? *again.GetMessage()
                                                          : PromptMessage(kFujiMediaError));
            } else {
                ConfirmOrCancel(*again.GetMessage());
            }
            (void)recorder_->CloseTray(false);
        }
    }
    // The attempts ran out with the disc still not writable: nothing was written, and the build must not
    // go on as if it could be.
    ThrowTesmarMessageAbout(RecorderMessage(1), Image::RecorderDiscName(GetSink()) +
                                                    (last != nullptr && last->GetDefaultText() != nullptr
                                                         ? std::string(": ") + last->GetDefaultText()
                                                         : std::string()));
}

void MtFujiTarget::Preroll(int32_t testMode, uint32_t speed) {
    RealTimeTarget::Preroll(testMode, speed);
    mt_fuji_recorder::BeginDVDCycle();
    RequireMover();
    testWrite_ = testMode == 1;
    const uint16_t profile = features_->GetCurrentProfile();
    if (IsSequentialClass(profile)) {
        SetMessageText("Setting write mode");
        if (testWrite_ && !SupportsTestWrite(*features_)) ThrowTesmarMessage(RecorderMessage(17));
        SetWriteParameters(IsCdClass(profile), testWrite_, UnderrunProtection(*features_));
    }
    if (HasFeature(0x2F)) {
        if (IsAdpIdProfile(profile) && usesAdpId_) {
            (void)SendAdpId(false, "Clear ADP_ID in MtFujiTarget::preroll");
            adpIdOn_ = false;
        }
        if (!SupportFileExists("skip_dvd_timestamp")) {
            SetMessageText("Sending time stamp");
            const std::time_t now = std::time(nullptr);
            std::tm utc{};
            gmtime_r(&now, &utc);
            char stamp[72]; // room for any int the fields may hold; a real date takes 14 digits
            std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                          utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
            recorder_->SendTimeStamp(reinterpret_cast<const uint8_t*>(stamp));
        }
    }
    if (IsCdClass(profile)) {
        reserveNeeded_ = false;
        if (speed > 0) {
            recorder_->SetWriteSpeed(int32_t(speed));
        } else {
            recorder_->SetMaximumSpeed();
        }
    }
    if (IsSequentialClass(profile) && reserveNeeded_) {
        SetMessageText("Reserving recording zone");
        recorder_->ReserveTrack(imageBlocks_);
        reserveNeeded_ = false;
    }
    if (HasFeature(0x2F)) WriteMasterInfo();
}

void MtFujiTarget::break_dance(dvd_break_rt_stream* stream) {
    const uint16_t profile = features_->GetCurrentProfile();
    if (!IsAdpIdProfile(profile) || !usesAdpId_) return;
    if (adpIdOn_) {
        (void)SendAdpId(false, "Clear ADP_ID in MtFujiTarget::break_dance");
        adpIdOn_ = false;
        return;
    }
    (void)SendAdpId(true, "Set ADP_ID in MtFujiTarget::break_dance");
    if (adpIdCount_ != 0) {
        stream->SetBreak(adpIdStart_ * 2048 + adpIdCount_ * sectorSize_);
        adpIdOn_ = true;
    }
}

std::string MtFujiTarget::DescribeDestination() const {
    return Image::RecorderDiscName(GetSink());
}

void MtFujiTarget::EndOfTransfer() {
    Finalize();
}

void MtFujiTarget::EndImage() {
    const int64_t position = output_->GetWritePos();
    const int64_t remainder = sectorSize_ != 0 ? position % sectorSize_ : 0;
    if (remainder != 0) {
        uint32_t written = 0;
        (void)output_->WriteZeros(uint32_t(sectorSize_ - remainder), &written);
    }
    RealTimeTarget::EndImage();
    Finalize();
    if (remainder != 0) {
        DebugPrintf("ERROR: %d byte gap at end of image\n", int(sectorSize_ - remainder));
        ThrowTesmarMessage(PromptMessage(kFujiNotIntegral));
    }
}

void MtFujiTarget::EjectAfterRecording() {
    Image::DeviceInfo info;
    GetSink().GetDevice(info);
    if (!IsWindowsNT()) {
        // Outside the NT family the disc always comes out, and goes back in when it should stay.
        EjectIgnoringErrors();
        if (info.GetDontEjectOnCompletion()) (void)recorder_->CloseTray(false);
        return;
    }
    if (info.GetDontEjectOnCompletion() || SupportFileExists("dont.eject.on.completion")) return;
    SetMessageText("Ejecting disk");
    EjectIgnoringErrors();
}

void MtFujiTarget::Finalize() {
    if (finalized_) return;
    TesmarStatus* status = GetStatusObject();
    if (status != nullptr) {
        status->SetProgress(0);
        status->SetTotal(0);
        status->SetStartTime(int64_t(GetMilliseconds()));
    }
    SetStatus(780000);
    const uint16_t profile = features_->GetCurrentProfile();
    if (output_ != nullptr && output_->GetWritePos() > 0) {
        SetMessageText("Writing leadout.  This may take several minutes.");
        recorder_->SynchronizeCache(0, 0, false);
        if (IsAdpIdProfile(profile) && usesAdpId_ && adpIdOn_) {
            (void)SendAdpId(false, "Clear ADP_ID in MtFujiTarget::Finalize");
            adpIdOn_ = false;
        }
        if (IsCdClass(profile) && !testWrite_) recorder_->CloseTrackSession2(2, 1, true);
        const bool whole = status == nullptr || status->GetProgress() >= status->GetTotal();
        if (profile == kProfileDvdPlusRw) {
            Image::DeviceInfo info;
            GetSink().GetDevice(info);
            if (whole) {
                if (SupportFileExists("test_tiny_leadout")) info.SetTlo(true);
                recorder_->CloseTrackSession2(info.GetTlo() ? 3 : 2, 1, true);
            } else {
                recorder_->CloseTrackSession2(0, 0, true);
            }
            WaitWhileBusy(1000, true, 120);
        }
        if (profile == kProfileDvdPlusR) {
            if (whole) {
                recorder_->CloseTrackSession2(1, 1, true);
                WaitWhileBusy(1000, true, 120);
                recorder_->CloseTrackSession2(5, 1, true);
            } else {
                recorder_->CloseTrackSession2(0, 0, true);
            }
            WaitWhileBusy(1000, true, 120);
        }
        if (IsSequentialClass(profile)) {
            uint8_t disc[32] = {};
            recorder_->ReadDiscInformation(disc, sizeof disc);
            if (!testWrite_ && !IsCdClass(profile) && (disc[2] & 0x03) != 2)
                ThrowDVDErrMsg(kFujiIncompleteDisc, "Unexpected Incomplete Disc Creation");
        }
    }
    if (status != nullptr) status->CompleteTimedProgress(!recorder_->AnswersAtOnce());
    SetStatus(0);
    LockTray(false);
    SetDCDFilter(false);
    EjectAfterRecording();
    SetMessageText("");
    finalized_ = true;
    reserveNeeded_ = true;
    mt_fuji_recorder::EndDVDCycle();
}

void MtFujiTarget::Abort() {
    if (finalized_) return;
    TesmarStatus* status = GetStatusObject();
    try {
        if (status != nullptr) {
            status->SetProgress(0);
            status->SetTotal(0);
            status->SetStartTime(int64_t(GetMilliseconds()));
        }
        SetStatus(300000);
        SetMessageText("Cancelling");
    } catch (...) {
    }
    try {
        RealTimeTarget::Abort();
    } catch (...) {
    }
    try {
        recorder_->SynchronizeCache(0, 0, false);
    } catch (...) {
        DebugPrintf("MtFujiTarget::abort() - Flush failed\n");
    }
    try {
        if (features_->GetCurrentProfile() == kProfileDvdPlusRw) {
            recorder_->CloseTrackSession2(0, 0, true);
        } else {
            recorder_->CloseTrackSession2(2, 1, true);
        }
        WaitWhileBusy(1000, true, 120);
    } catch (...) {
        DebugPrintf("MtFujiTarget::abort() - Close failed\n");
    }
    LockTray(false);
    SetDCDFilter(false);
    try {
        EjectAfterRecording();
        SetStatus(0);
        StopStatusThread();
    } catch (...) {
    }
}

bool MtFujiTarget::EraseDisc() {
    if (!IsSequentialClass(features_->GetCurrentProfile())) return false;
    TesmarStatus* status = GetStatusObject();
    SetStatus(360000);
    const int64_t total = status != nullptr ? status->GetTotal() : 0;
    try {
        // Each erase reports its start (0 %), also when the phase text is the one an earlier
        // erase left, which would not be reported again.
        if (status != nullptr) {
            status->SetStartTime(0);
            status->SetProgress(0);
        }
        SetMessageText("Erasing the disc");
        SetWriteParameters(IsCdClass(features_->GetCurrentProfile()), false, false);
        recorder_->Blank(1, 0, true);
        WaitWhileBusy(1000, true, 120);
        if (status != nullptr) status->CompleteTimedProgress(!recorder_->AnswersAtOnce());
    } catch (...) {
        // A cancel from the caller's progress function or a recorder error: the status thread
        // stops here too, so that it does not go on reporting the abandoned erase.
        SetStatus(0);
        if (status != nullptr) status->SetTotal(total);
        throw;
    }
    SetStatus(0);
    if (status != nullptr) status->SetTotal(total);
    return true;
}

bool MtFujiTarget::FormatDisc() {
    if (features_->GetCurrentProfile() != kProfileDvdPlusRw) return false;
    TesmarStatus* status = GetStatusObject();
    SetStatus(3600000);
    const int64_t total = status != nullptr ? status->GetTotal() : 0;
    uint8_t capacities[512] = {};
    const uint32_t capacity = recorder_->ReadFormatCapacities(capacities, sizeof capacities);
    SetMessageText("Formatting DVD+RW, This might take several minutes...");
    recorder_->FormatUnit(false, 0x82, 0x26, capacity, 1);
    WaitWhileBusy(1000, true, 120);
    if (status != nullptr) status->CompleteTimedProgress(!recorder_->AnswersAtOnce());
    SetStatus(0);
    if (status != nullptr) status->SetTotal(total);
    return true;
}

bool MtFujiTarget::EjectDisc() {
    LockTray(false);
    finalized_ = true;
    EjectIgnoringErrors();
    return true;
}
