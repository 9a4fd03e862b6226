// libFuzzer target of the UDF descriptor readers: any block is read as every descriptor kind and as an
// extended attribute header; a read must end with a status and never touch bytes beyond the block, and a
// descriptor read with status 0 must write itself again into a block of the same size (plus the padding
// of a file identifier that ends the block) without complaint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "dvd/image/udf/UdfDescriptors.h"
#include "dvd/image/udf/UdfFileStructures.h"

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
    kinds.push_back(std::make_unique<FileSetDesc>());
    kinds.push_back(std::make_unique<FileEntry>(1, kShortAds));
    kinds.push_back(std::make_unique<IndirectEntry>());
    kinds.push_back(std::make_unique<FileIdentifierDesc>());
    kinds.push_back(std::make_unique<ExtendedAttrHeaderDesc>());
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
        // The descriptor fitted in the block, so it fits again (a file identifier pads to 4 bytes).
        std::vector<uint8_t> again(size + 3, 0);
        descriptor->Write(again, descriptor->Tag().location);
        if (descriptor->GetStatus() != kUdfGood) std::abort();
    }
    // The same bytes as an extended attribute area: each header read and checked.
    EAHeaderReader reader;
    if (reader.Parse(std::span<const uint8_t>(block.data(), block.size())) == 0) (void)reader.Validate();
    return 0;
}
