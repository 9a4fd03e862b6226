// Feature reader, vendor speed lists, write-speed list fill and the drive-table query.
#include "dvd/platform/devices/FeatureSet.h"

#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/DeviceBytes.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/schemas/InquiryText.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/LaterUnitObjects.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace block_device {

namespace {

constexpr int32_t kNoDescriptors = -9979;
constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kDescriptorHeaderBytes = 4;
// The allocation length of GET CONFIGURATION is 16 bits.
constexpr uint32_t kLargestAnswer = 0xFFFF;
// Counted from the first byte of the whole answer, so it takes in the 8-byte answer header and the
// 4-byte descriptor header.
constexpr uint32_t kWrenmoorList1 = 20;
constexpr uint32_t kEntryBytes = 4;
constexpr int32_t kSingleSpeedKBps = 176;

} // namespace

feature::~feature() = default;

uint16_t feature::GetCode() const {
    return GetBE16(data_);
}

int32_t feature::GetVersion() const {
    return (data_[2] >> 2) & 7;
}

bool feature::IsPersistent() const {
    return (data_[2] & 0x02) != 0;
}

bool feature::IsCurrent() const {
    return (data_[2] & 0x01) != 0;
}

const uint8_t* feature::GetData() const {
    return data_;
}

profile_list_feature::~profile_list_feature() = default;

int32_t profile_list_feature::GetProfileCount() const {
    // Byte 3 counts bytes, not profiles: 20 means five profiles, and a remainder of less than 4
    // bytes is ignored.
    return data_[3] / 4;
}

// Nothing checks i here, so callers loop up to GetProfileCount(). Profile 2 is read from byte 4 +
// 4 * 2 = 12.
uint16_t profile_list_feature::GetProfile(int32_t i) const {
    return GetBE16(data_ + kDescriptorHeaderBytes + 4 * i);
}

bool profile_list_feature::IsProfileCurrent(int32_t i) const {
    return (data_[kDescriptorHeaderBytes + 4 * i + 2] & 0x01) != 0;
}

cd_track_at_once_feature::~cd_track_at_once_feature() = default;
dvd_r_rw_write_feature::~dvd_r_rw_write_feature() = default;

feature_set::feature_set(device* dev) : device_(dev) {}

feature_set::~feature_set() = default;

// Asks twice: first for the header alone, to learn the length, then for the whole answer in a
// buffer of that size.
int32_t feature_set::Read(uint8_t rt, uint16_t firstFeature) {
    // A temporary recorder on the same address carries the requests, which gives them the retry
    // policy of mt_fuji_recorder::ExecuteCommand.
    mt_fuji_recorder recorder(*device_->GetAddress(), device_->GetInquiry());
    std::memset(header_, 0, sizeof header_);
    recorder.GetConfiguration(rt, firstFeature, header_, kHeaderBytes);
    // The length field does not count its own four bytes: a declared 60 makes 64 bytes in all. The
    // sum is 64 bits wide because a field near 0xFFFFFFFF would wrap to a tiny number.
    const uint64_t declared = uint64_t{GetBE32(header_)} + 4;
    // A failure up to this point leaves the map and its old answer in place, although header_ has
    // already been overwritten.
    if (declared <= kHeaderBytes) throw io_exception(kDomainDVD, kNoDescriptors);
    const auto total = static_cast<uint32_t>(std::min<uint64_t>(declared, kLargestAnswer));

    // The features point into the answer they came from: forget them before it goes.
    clear();
    buffer_.reset();
    length_ = 0;
    uint8_t* answer = new (std::nothrow) uint8_t[total];
    if (answer == nullptr) throw KV_X(kDomainKV, kErrOutOfMemory, "new char[] failed, feature_set.cpp");
    std::memset(answer, 0, total);
    buffer_.reset(answer);
    length_ = total;

    // If this request raises, the map stays empty; the old features are already gone.
    recorder.GetConfiguration(rt, firstFeature, answer, static_cast<uint16_t>(total));

    uint32_t offset = kHeaderBytes;
    // A descriptor at 8 whose byte 3 is 8 ends at 8 + 4 + 8 = 20, where the next one starts. Each
    // step moves on by at least 4 bytes, so the walk ends even when lengths are zero.
    while (offset + kDescriptorHeaderBytes <= total) {
        const uint32_t end = offset + kDescriptorHeaderBytes + answer[offset + 3];
        if (end > total) break;
        feature descriptor(answer + offset);
        insert_or_assign(descriptor.GetCode(), descriptor);
        offset = end;
    }
    // Needs the filled map, and the current profile that the first request left in header_.
    ResolveCurrentProfile();
    return 0;
}

void feature_set::ResolveCurrentProfile() {
    if (GetCurrentProfile() != 0) return;
    const auto found = find(0x0000);
    if (found == end()) return;
    // The map stores plain feature objects, so the profile view is built anew over the same bytes.
    const profile_list_feature profiles(found->second.GetData());
    for (int32_t i = 0; i < profiles.GetProfileCount(); ++i) {
        if (profiles.IsProfileCurrent(i)) SetCurrentProfile(profiles.GetProfile(i));
    }
}

void feature_set::SetCurrentProfile(uint16_t profile) {
    // Changes only the copy in header_, which GetCurrentProfile reads; the answer in buffer_ keeps
    // its own bytes.
    PutBE16(header_ + 6, profile);
}

uint16_t feature_set::GetCurrentProfile() const {
    return GetBE16(header_ + 6);
}

// A null answer gets the end 0, so both lists read as empty and the pointer is never followed.
wrenmoor_recorder::wrenmoor_recorder(const uint8_t* answer, uint32_t length)
    : answer_(answer), list1_(kWrenmoorList1), list2_(0), end_(answer != nullptr ? length : 0) {
    // List 2 follows list 1 as list 1's count declares it; a count running past the answer puts
    // list 2 past the end too, where it reads as empty.
    uint64_t second = uint64_t{list1_} + 2;
    // A count of 3 puts list 2 at 20 + 2 + 3 * 4 = 34. When the count itself lies outside the
    // answer, list 2 stays at 22, which is then past the end as well.
    if (list1_ + 2 <= end_) second += uint64_t{GetBE16(answer_ + list1_)} * kEntryBytes;
    list2_ = static_cast<uint32_t>(std::min<uint64_t>(second, UINT32_MAX));
}

wrenmoor_recorder::~wrenmoor_recorder() = default;

uint32_t wrenmoor_recorder::EntriesAt(uint32_t position) const {
    // This test also keeps the subtraction below from wrapping under zero.
    if (uint64_t{position} + 2 > end_) return 0;
    const uint32_t declared = GetBE16(answer_ + position);
    // With 40 bytes, a list at 34 that declares 3 entries gives (40 - 34 - 2) / 4 = 1; an entry
    // cut off by the end is not counted.
    return std::min(declared, (end_ - position - 2) / kEntryBytes);
}

void wrenmoor_recorder::ParseList(uint32_t position, std::vector<int32_t>& out, bool raw,
                                  rotation_filter filter) const {
    out.clear();
    const uint32_t entries = EntriesAt(position);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = answer_ + position + 2 + kEntryBytes * i;
        const bool controlled = (entry[1] & 0x03) != 0;
        if (filter == rotation_filter::controlled && !controlled) continue;
        if (filter == rotation_filter::uncontrolled && controlled) continue;
        const int32_t speed = GetBE16(entry + 2);
        // 8467 kB/s becomes 48, and anything under 176 becomes 0. Entries with equal speeds are
        // all kept, in the answer's order.
        out.push_back(raw ? speed : speed / kSingleSpeedKBps);
    }
}

void wrenmoor_recorder::ParseList1(std::vector<int32_t>& out, bool raw, rotation_filter filter) const {
    ParseList(list1_, out, raw, filter);
}

void wrenmoor_recorder::ParseList2(std::vector<int32_t>& out, bool raw, rotation_filter filter) const {
    ParseList(list2_, out, raw, filter);
}

bool IsListedDrive(device& dev, int key) {
    const uint8_t* inquiry = dev.GetInquiry();
    const bool listed = LaterUnitObjects::IsRecorderInModelList(key, InquiryVendorField(inquiry),
                                                                InquiryProductField(inquiry));
    return key == 0 ? !listed : listed;
}

void BuildSpeedLists(mt_fuji_recorder& recorder) {
    std::vector<int32_t>& listA = recorder.SpeedListA();
    std::vector<int32_t>& listD = recorder.SpeedListD();
    try {
        if (recorder.HasWrenmoorFeature()) {
            const uint16_t length = recorder.WrenmoorFeatureLength();
            std::vector<uint8_t> answer(length, 0);
            recorder.ReadWrenmoorFeature(answer.data(), length);
            const wrenmoor_recorder parser(answer.data(), length);
            parser.ParseList1(listA, false);
            parser.ParseList2(listD, true);
            LogLine("Wrenmoor feature detected");
            return;
        }
    } catch (...) {
        // The probing below decides instead.
    }

    int32_t fastest = 0;
    try {
        recorder.SetMaximumSpeed();
        // The speed read back after asking for the maximum is the upper bound of the probing
        // below.
        fastest = recorder.GetCurrentWriteSpeed();
    } catch (...) {
        return;
    }
    // Drops whatever a failed vendor attempt may have left behind.
    listA.clear();
    for (int32_t x = 1; x <= static_cast<uint16_t>(fastest); ++x) {
        try {
            recorder.SetWriteSpeed(x);
            // A drive may settle on another speed than the one asked for, so only an exact match
            // counts. For 4x, 706 kB/s is sent, and 706 / 176 reads back as 4.
            if (recorder.GetCurrentWriteSpeed() == x) listA.push_back(x);
        } catch (...) {
            // This speed is skipped.
        }
    }
    listD.clear();
    try {
        int32_t performance = 0;
        recorder.GetWritePerformance(performance);
        // GetWritePerformance gives 0 when its command fails, so 0 is not a speed to list.
        if (performance != 0) listD.push_back(performance);
    } catch (...) {
        // List D stays empty.
    }
}

bool ProfileListHolds(device* dev, std::initializer_list<uint16_t> profiles) {
    try {
        feature_set list(dev);
        list.Read(2, 0);
        const auto found = list.find(0);
        if (found == list.end()) return false;
        const profile_list_feature profileList(found->second.GetData());
        for (int32_t i = 0; i < profileList.GetProfileCount(); ++i) {
            for (const uint16_t profile : profiles) {
                // A listed profile is enough; whether it is flagged current plays no part.
                if (profileList.GetProfile(i) == profile) return true;
            }
        }
    } catch (...) {
    }
    return false;
}

} // namespace block_device
