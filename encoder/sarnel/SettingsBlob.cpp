// Packing and reading the export settings blob.
#include "encoder/sarnel/SettingsBlob.h"

#include <algorithm>
#include <cstring>

#include "outside/host/Ivrane.h"

namespace sarnel {

namespace {

// Lays the settings out as one flat block: a zero-padded file record, little-endian 32-bit fields,
// and the preset bytes at the tail. MakeSettingsBlob accepts only a record of the size
// MakeFileRecord produces, and BlobI32 and BlobPath read the block back at the same offsets.
// Numbers are written and read byte by byte, so neither alignment nor the machine's byte order
// matters.
void PutI32(uint8_t* bytes, size_t offset, int32_t value) {
    const auto bits = uint32_t(value);
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(bits >> (8 * i));
}

} // namespace

std::vector<uint8_t> MakeFileRecord(const std::string& path) {
    std::vector<uint8_t> record(blob::kFileRecordBytes, 0);
    // At most 255 bytes go into the zeroed record, so a terminator remains: a 300-byte path keeps
    // its first 255.
    std::memcpy(record.data() + blob::kPath, path.data(), std::min(path.size(), blob::kPathBytes - 1));
    return record;
}

uint8_t* MakeSettingsBlob(const std::vector<uint8_t>& fileRecord, int32_t range, int32_t start, int32_t end,
                          const std::vector<uint8_t>& preset) {
    // The bound on the preset keeps 280 plus its size within the int32_t given to MqNewPtr.
    if (fileRecord.size() != blob::kFileRecordBytes || preset.size() > size_t(INT32_MAX - blob::kPreset))
        return nullptr;
    auto* bytes = static_cast<uint8_t*>(host::MqNewPtr(int32_t(blob::kPreset + preset.size())));
    if (bytes == nullptr) return nullptr;
    std::memcpy(bytes, fileRecord.data(), fileRecord.size());
    // The record ends at 262 and the range starts at 264, so no copy below reaches these two
    // bytes.
    bytes[262] = bytes[263] = 0;
    PutI32(bytes, blob::kRange, range);
    PutI32(bytes, blob::kStart, start);
    PutI32(bytes, blob::kEnd, end);
    PutI32(bytes, blob::kPresetSize, int32_t(preset.size()));
    if (!preset.empty()) std::memcpy(bytes + blob::kPreset, preset.data(), preset.size());
    return bytes;
}

int32_t BlobI32(const uint8_t* blob, size_t offset) {
    return int32_t(uint32_t(blob[offset]) | uint32_t(blob[offset + 1]) << 8 |
                   uint32_t(blob[offset + 2]) << 16 | uint32_t(blob[offset + 3]) << 24);
}

std::string BlobPath(const uint8_t* blob) {
    const auto* text = reinterpret_cast<const char*>(blob + blob::kPath);
    return std::string(text, strnlen(text, blob::kPathBytes));
}

} // namespace sarnel
