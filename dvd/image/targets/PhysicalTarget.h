// The wrapper target that turns a DVD image into the physical sector sequence of a read-only disc.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/image/targets/WrappingTarget.h"

class get_physical_rt_stream;
class offset_rt_stream;
class sector_scramble_stream;

// Owns the inner target (slots 4 and 13 to 16 are its own) and hands it 2064-byte scrambled data frames: from
// startPSN a lead-in (zeros, the reference code, the control data naming the data area, zeros) when startPSN
// lies before the data area, the image's 2048-byte sectors as the data area from physical sector 196,608 on,
// and a lead-out of 23,968 zero sectors. The chain is: GetStream (an offset view that puts image byte p at
// data-area byte p) -> frames -> scrambler -> the inner target's stream.
class PhysicalTarget : public WrappingTarget {
public:
    // Takes the inner target (must not be null: KV_X 'KVer' 1) and builds the chain over its
    // stream. startPSN is the physical sector number of the first frame the inner target receives
    // (the imager passes 0x22000). A startPSN from 192,513 to 196,607 would start inside the
    // reference code: KV_X 'DVer' -19024, and the inner target is deleted.
    PhysicalTarget(const Image::ImageSink& sink, std::unique_ptr<ImageTarget> inner, TesmarStatus* status,
                   int32_t startPSN);
    // Deletes the offset view, the frame stream, the scrambler and then the inner target.
    ~PhysicalTarget() override;

    // Slot 2: a sector size other than 2048 throws KV_X 'DVer' 8,938,000 "PhysicalTarget works only
    // with 2048-byte sectors" with nothing passed on. Otherwise opens the inner target for the whole
    // frame sequence, counted in 2048-byte units: transferBytes plus lead-in and lead-out, the first
    // layer shifted by the lead-in (0 stays 0), sector size 2064.
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Slot 3: the inner target's Preroll, then the Data ID fields and the lead-in. A write error
    // throws KV_X 'DVer' with the stream's code (-1 for a write that took less without one).
    void Preroll(int32_t testMode, uint32_t speed) override;
    // Slot 8: the offset view into the data area.
    rt_stream* GetStream() override;
    // Slot 9: the lead-out (write errors as in Preroll), then the inner target's EndImage.
    void EndImage() override;

    int32_t GetStartPSN() const noexcept { return startPSN_; }
    // 2048-byte sectors of the image, from BeginImage on.
    int32_t GetDataSectorCount() const noexcept { return dataSectors_; }
    // The scrambler, for its frame counts.
    const sector_scramble_stream* GetScrambler() const noexcept { return scrambler_.get(); }

private:
    // Writes n bytes (zeros when data is null) through the frame stream; failures throw.
    void WriteFrames(const uint8_t* data, uint32_t n);
    void WriteLeadIn();

    std::unique_ptr<sector_scramble_stream> scrambler_;
    std::unique_ptr<get_physical_rt_stream> physical_;
    std::unique_ptr<offset_rt_stream> dataView_;
    int32_t startPSN_;
    int32_t dataSectors_ = 0;
};
