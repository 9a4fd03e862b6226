// libFuzzer target of the UDF descriptor readers: any block is read as every descriptor kind; a read
// must end with a status and never touch bytes beyond the block, and a descriptor read with status 0
// must write itself again into a block of the same size without complaint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "dvd/image/udf/UdfDescriptors.h"

namespace {

std::vector<std::unique_ptr<TaggedDescriptor>> EveryKind() {
    std::vector<std::unique_ptr<TaggedDescriptor>> kinds;
    kinds.push_back(std::make_unique<AnchorVolumeDesc>());
    kinds.push_back(std::make_unique<PrimaryVolumeDesc>());
    kinds.push_back(std::make_unique<ImplementUseVolumeDesc>());
    kinds.push_back(std::make_unique<OSTAVolumeDesc>());
    kinds.push_back(std::make_unique<PartitionDesc>());
    kinds.push_back(std::make_unique<LogicalVolumeDesc>(1));
    kinds.push_back(std::make_unique<UnallocatedSpaceDesc>());
    kinds.push_back(std::make_unique<TerminatingDesc>());
    kinds.push_back(std::make_unique<LogicalVolumeIntegrityDesc>(1, 0));
    return kinds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The block in a buffer of its own size, so that AddressSanitizer sees any read past it.
    std::vector<uint8_t> block(data, data + size);
    for (auto& descriptor : EveryKind()) {
        descriptor->Read(std::span<const uint8_t>(block.data(), block.size()));
        const int32_t status = descriptor->GetStatus();
        if (status != kUdfGood) continue;
        // The descriptor fitted in the block, so it fits again.
        std::vector<uint8_t> again(size, 0);
        descriptor->Write(again, descriptor->Tag().location);
        if (descriptor->GetStatus() != kUdfGood) std::abort();
    }
    return 0;
}
