// The elementary-stream plan of a VOB: per track the pieces of session-file streams that feed it, with
// comparison, track access and the "ESPLAN" text dump.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <string>
#include <vector>

class ESPlan;
struct DomainContent;

// One piece of a session-file stream feeding a track. Times in 27 MHz ticks.
struct ESSegment {
    std::string SFRef;
    uint32_t StreamID = 0;
    int64_t startTime = 0;
    int64_t duration = 0;
    int64_t VOBOffset = 0;
    uint64_t totalBytes = 0;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    double value1 = 0;
    double value2 = 0;
    std::string texts[5];
    int32_t counter = 0;
    int32_t Split = 0;

    bool operator==(const ESSegment& other) const;
    bool operator!=(const ESSegment& other) const { return !(*this == other); }
};

// One track of a plan; equality ignores the plan link.
struct ESTrack {
    uint16_t trackNumber = 0;
    uint16_t decodeNumber = 0;
    int32_t decodeType = 3;
    uint32_t format = 0;
    ESPlan* plan = nullptr;
    std::list<ESSegment> segments;

    bool operator==(const ESTrack& other) const;
    bool operator!=(const ESTrack& other) const { return !(*this == other); }
};

// The track table of a plan.
class TrackTable {
public:
    // KV_X 'DVer' -1 "Invalid Track Index" for an index not below Count().
    ESTrack& At(std::size_t index);
    const ESTrack& At(std::size_t index) const;
    uint32_t FormatAt(std::size_t index) const { return At(index).format; }
    std::size_t Count() const noexcept { return tracks_.size(); }

protected:
    std::vector<ESTrack> tracks_;
};

// Owner of whatever source the plan was made from; deleted with the plan.
class ESPlanSource {
public:
    virtual ~ESPlanSource() = default;
};

class ESPlan : public TrackTable {
public:
    ESPlan(uint8_t modeA, uint8_t modeB) : modeA_(modeA), modeB_(modeB) {}
    ESPlan(const ESPlan&) = delete;
    ESPlan& operator=(const ESPlan&) = delete;

    // Appends a default track whose plan is this one. Earlier tracks may move.
    ESTrack& AppendTrack();
    void SetSource(std::unique_ptr<ESPlanSource> source) { source_ = std::move(source); }
    uint8_t ModeA() const noexcept { return modeA_; }
    uint8_t ModeB() const noexcept { return modeB_; }
    // The domain whose VOB the plan feeds; null until the VOB planner sets it. Not compared.
    DomainContent* Domain() const noexcept { return domain_; }
    void SetDomain(DomainContent* domain) noexcept { domain_ = domain; }

    // Equal track tables and both mode bytes.
    bool operator==(const ESPlan& other) const;
    bool operator!=(const ESPlan& other) const { return !(*this == other); }

private:
    std::unique_ptr<ESPlanSource> source_;
    uint8_t modeA_;
    uint8_t modeB_;
    DomainContent* domain_ = nullptr;
};

// "    esSEGMENT:" and the segment's lines of the "ESPLAN" dump.
std::ostream& operator<<(std::ostream& out, const ESSegment& segment);
// An empty line, "ESPLAN", then every track with its segments; the format is written in decimal.
std::ostream& operator<<(std::ostream& out, const ESPlan& plan);
