// The MMC features and profiles a recorder reports, the vendor feature FFDE with its speed lists, the
// fill of a recorder's write-speed lists, and the table of drive models that need special treatment.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class mt_fuji_recorder;

namespace block_device {

class device;

// A view of one feature descriptor inside the answer buffer of a feature_set; owns nothing and is
// valid while that set keeps the answer (until its next Read or its destruction).
class feature {
public:
    explicit feature(const uint8_t* data = nullptr) : data_(data) {}
    feature(const feature&) = default;
    feature& operator=(const feature&) = default;
    virtual ~feature();
    // Bytes 0-1, big-endian.
    virtual uint16_t GetCode() const;
    // Bits 2-5 of byte 2, masked to three bits.
    virtual int32_t GetVersion() const;
    virtual bool IsPersistent() const;
    virtual bool IsCurrent() const;
    // The descriptor's first byte; byte 3 is the number of bytes that follow the 4-byte header.
    virtual const uint8_t* GetData() const;

protected:
    const uint8_t* data_;
};

// Feature 0000: 4-byte profile descriptors from byte 4, as many as byte 3 / 4.
class profile_list_feature : public feature {
public:
    using feature::feature;
    ~profile_list_feature() override;
    int32_t GetProfileCount() const;
    // Descriptor bytes 0-1 of profile i (0 <= i < GetProfileCount()).
    uint16_t GetProfile(int32_t i) const;
    // Descriptor byte 2 bit 0.
    bool IsProfileCurrent(int32_t i) const;
};

class cd_track_at_once_feature : public feature {
public:
    using feature::feature;
    ~cd_track_at_once_feature() override;
};

class dvd_r_rw_write_feature : public feature {
public:
    using feature::feature;
    ~dvd_r_rw_write_feature() override;
};

// The features a drive reports to GET CONFIGURATION, by feature code. The set owns the answer its
// features point into; not copyable. One thread at a time.
class feature_set : public std::map<int, feature> {
public:
    // Reads nothing yet: an empty map and no answer. The device is not owned and must outlive the set.
    explicit feature_set(device* dev);
    feature_set(const feature_set&) = delete;
    feature_set& operator=(const feature_set&) = delete;
    virtual ~feature_set();

    // Asks the drive for its features (rt & 3 says which, from firstFeature on) and fills the map:
    // a later descriptor of the same code replaces an earlier one; a descriptor that would run past
    // the answer ends the walk and is not stored. Answers 0. An answer holding no descriptor
    // raises block_device::io_exception 'DVer' -9979; command failures raise KV_X 'OSer'. An answer
    // is at most 65,535 bytes (the most one GET CONFIGURATION carries) whatever length it declares;
    // bytes the drive does not send read as zero.
    virtual int32_t Read(uint8_t rt, uint16_t firstFeature);
    // When the answer's current profile is 0: the last profile of feature 0000 flagged current.
    virtual void ResolveCurrentProfile();
    virtual void SetCurrentProfile(uint16_t profile);
    // Bytes 6-7 of the answer's header.
    virtual uint16_t GetCurrentProfile() const;

private:
    device* device_;
    uint8_t header_[8] = {}; // data length in bytes 0-3, current profile in bytes 6-7
    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t length_ = 0;
};

// Reads the answer to GET CONFIGURATION of the vendor feature FFDE (not owned): list 1 starts at
// byte 20, list 2 right after it. A list is a 16-bit big-endian count and that many 4-byte entries
// (byte 1 bits 0-1 rotation control, bytes 2-3 a write speed in kB/s). Entries are read only as far
// as the answer's length reaches, whatever the counts say.
class wrenmoor_recorder {
public:
    // Which entries a parse keeps, by their rotation control bits.
    enum class rotation_filter { all, controlled, uncontrolled };

    wrenmoor_recorder(const uint8_t* answer, uint32_t length);
    virtual ~wrenmoor_recorder();

    // Clears out, then appends each entry's speed: kB/s when raw, else divided by 176 (a multiple
    // of the single CD speed, rounded down).
    void ParseList1(std::vector<int32_t>& out, bool raw, rotation_filter filter = rotation_filter::all) const;
    void ParseList2(std::vector<int32_t>& out, bool raw, rotation_filter filter = rotation_filter::all) const;

private:
    void ParseList(uint32_t position, std::vector<int32_t>& out, bool raw, rotation_filter filter) const;
    // Entries of the list at position that lie inside the answer.
    uint32_t EntriesAt(uint32_t position) const;

    const uint8_t* answer_;
    uint32_t list1_; // offsets into the answer
    uint32_t list2_;
    uint32_t end_;
};

// Whether the profile list (feature 0000, read with its own GET CONFIGURATION of that one feature)
// names one of the profiles; false when the drive lists none of them or the request fails.
bool ProfileListHolds(device* dev, std::initializer_list<uint16_t> profiles);

// Whether the device is a drive model of the recorder model list numbered key
// (LaterUnitObjects::IsRecorderInModelList over the vendor and product fields of its inquiry data:
// the list's vendor contains the device's, the device's product contains the list's model; fields
// cut at a zero byte, trailing blanks removed, case-sensitive). For key 0 the answer is inverted.
// Keys 1 and 2 name drives the DVD recording target treats specially.
bool IsListedDrive(device& dev, int key);

// Fills list A (multiples of 176 kB/s) and list D (kB/s) of the recorder: from the vendor feature
// FFDE when the drive has it ("Wrenmoor feature detected" in the debug log), else by setting each
// speed from 1x to the maximum and keeping those the drive reads back, and the write performance.
// Never raises; a failure leaves the lists partly or not filled.
void BuildSpeedLists(mt_fuji_recorder& recorder);

} // namespace block_device
