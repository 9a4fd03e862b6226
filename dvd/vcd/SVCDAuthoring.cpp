// The least (S)VCD authoring pieces: track generator, navigation model and records, formatter.
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/SVCDNavigationModel.h"
#include "dvd/vcd/SVCDTrackGenerator.h"

#include <cstring>
#include <ostream>

SVCDTrackGenerator::SVCDTrackGenerator(uint32_t sectorCount, uint32_t bufferBytes, bool wideSectors) noexcept
    : bufferSize_(bufferBytes), wideSectors_(wideSectors), sectorCount_(sectorCount) {}

SVCDTrackGenerator::~SVCDTrackGenerator() = default;

int64_t SVCDTrackGenerator::GetPosition() const {
    return kSVCDSectorBytes;
}

void SVCDTrackGenerator::NextChunk(void* buf, int32_t size, uint32_t* got) {
    *got = 0;
    if (buf == nullptr || size <= 0) return;
    const uint32_t sectorBytes = GetSectorBytes();
    auto* out = static_cast<unsigned char*>(buf);
    uint32_t room = static_cast<uint32_t>(size);
    while (room >= sectorBytes && nextSector_ < sectorCount_) {
        std::memset(out + *got, static_cast<int>(nextSector_ & 0xFFu), sectorBytes);
        *got += sectorBytes;
        room -= sectorBytes;
        ++nextSector_;
    }
}

SVCDNavigationRecord::~SVCDNavigationRecord() = default;

void SVCDNavigationRecord::WriteTo(std::ostream&) const {}

SVCDNavigationModel::~SVCDNavigationModel() = default;

SVCDNavigationRecord* SVCDNavigationModel::GetInfoRecord() {
    return &info_;
}
SVCDNavigationRecord* SVCDNavigationModel::GetEntriesRecord() {
    return &entries_;
}
SVCDNavigationRecord* SVCDNavigationModel::GetLotRecord() {
    return &lot_;
}
SVCDNavigationRecord* SVCDNavigationModel::GetPsdRecord() {
    return &psd_;
}
SVCDNavigationRecord* SVCDNavigationModel::GetLotXRecord() {
    return &lotX_;
}
SVCDNavigationRecord* SVCDNavigationModel::GetPsdXRecord() {
    return &psdX_;
}
SVCDNavigationRecord* SVCDNavigationModel::GetSearchRecord() {
    return &search_;
}
SVCDNavigationRecord* SVCDNavigationModel::GetTracksRecord() {
    return &tracks_;
}

CSVCDFormatter::~CSVCDFormatter() = default;

void CSVCDFormatter::MakeTrackGenerator(CountedPtr<SVCDTrackGenerator>* out, const std::string&) {
    out->Release();
}
