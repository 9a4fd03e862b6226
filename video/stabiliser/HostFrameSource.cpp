// The host frame source: one checked-out frame at a time, and the state behind the sequence block's
// marker word.
#include "video/stabiliser/HostFrameSource.h"

#include "outside/vxl/vul/vul_timer.h"
#include "video/stabiliser/StabiliserEntry.h"

#include <cstring>

namespace stabiliser {
namespace {

constexpr size_t kMarkerBytes = 4;

} // namespace

zkl_image_handle HostFrameSource::ImageOf(const jostrum::World& world) {
    zkl_image_handle image;
    image.width = world.width;
    image.height = world.height;
    image.stride = world.rowBytes;
    image.bpp = 32;
    image.packing = zkl_packing_argb;
    image.origin = zkl_origin_top_left;
    image.data = world.data;
    return image;
}

HostFrameSource::HostFrameSource(const jostrum::InputRecord& in, const jostrum::OutputRecord& out,
                                 const jostrum::ParamDef& input)
    : in_(in), out_(out), input_(input) {}

HostFrameSource::~HostFrameSource() {
    CheckIn();
}

StabiliserFrameRange HostFrameSource::FrameRange() {
    StabiliserFrameRange range;
    if (!TimingUsable(in_)) return range; // the render never asks with such a record
    range.first = 0;
    range.last = in_.totalTime / in_.timeStep - 1;
    range.current = int32_t(double(in_.currentTime) / double(in_.timeStep));
    range.fieldSelection = 2;
    return range;
}

StabiliserVideoDescription HostFrameSource::VideoDescription() {
    StabiliserVideoDescription video;
    video.width = input_.layer.width;
    video.height = input_.layer.height;
    video.interlaced = false;
    video.field_order = 0;
    video.field_selection = 2;
    video.pixel_aspect =
        in_.pixelAspectDen != 0 ? float(in_.pixelAspectNum) / float(in_.pixelAspectDen) : 1.0f;
    return video;
}

zkl_image_handle HostFrameSource::CurrentFrame() {
    return HoldsPixels(input_.layer) ? ImageOf(input_.layer) : zkl_image_handle{};
}

zkl_image_handle HostFrameSource::GetFrame(int32_t frame, int32_t) {
    CheckIn();
    const vul_timer timer;
    checkout_ = jostrum::ParamDef{};
    result_ = in_.callbacks->checkoutParam(in_.effectRef, 0, int32_t(int64_t(frame) * in_.timeStep),
                                           in_.timeStep, in_.timeScale, &checkout_);
    checkoutMs_ += timer.real();
    // A refused checkout, or a layer without pixels or with rows shorter than its width, is a missing
    // frame: an image without pixels (and nothing to give back).
    if (result_ != jostrum::kErrNone || !HoldsPixels(checkout_.layer)) return zkl_image_handle{};
    held_ = true;
    return ImageOf(checkout_.layer);
}

StabiliserTimeBase HostFrameSource::TimeBase() {
    return {in_.timeStep, in_.timeScale};
}

bool HostFrameSource::Progress(int32_t done, int32_t total) {
    result_ = in_.callbacks->progress(in_.effectRef, done, total);
    return result_ != 0;
}

uint8_t* HostFrameSource::Block() const {
    const jostrum::Handle block = out_.sequenceData;
    if (block == nullptr || *block == nullptr || in_.callbacks->handleSize(block) < kMarkerBytes)
        return nullptr;
    return static_cast<uint8_t*>(*block);
}

size_t HostFrameSource::StateCapacity() {
    return Block() != nullptr ? size_t(in_.callbacks->handleSize(out_.sequenceData) - kMarkerBytes) : 0;
}

uint8_t* HostFrameSource::BeginState(size_t size) {
    uint8_t* block = Block();
    // The block was sized from the total time when the sequence was set up: a clip that grew since
    // needs more than it holds, and then no state is written.
    if (block == nullptr || size > StateCapacity()) return nullptr;
    const uint32_t marker = kStateMarker;
    for (size_t i = 0; i < kMarkerBytes; ++i) block[i] = uint8_t(marker >> (8 * i));
    return block + kMarkerBytes;
}

const uint8_t* HostFrameSource::StoredState() {
    const uint8_t* block = Block();
    if (block == nullptr) return nullptr;
    const uint32_t word =
        uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
    return word == kStateMarker ? block + kMarkerBytes : nullptr;
}

void HostFrameSource::CheckIn() {
    if (!held_) return;
    result_ = in_.callbacks->checkinParam(in_.effectRef, &checkout_);
    held_ = false;
}

} // namespace stabiliser
