// The block of host memory that carries an export's settings from the export-settings selector to
// the export selector: the file record, the export range, the whole range and the preset bytes,
// little-endian at fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnel {

namespace blob {
inline constexpr size_t kFileRecordBytes = 262; // 16-bit 0, 32-bit 0, the path (256 bytes)
inline constexpr size_t kPath = 6;
inline constexpr size_t kPathBytes = 256;
inline constexpr size_t kRange = 264; // 0 the whole sequence or clip, 1 the work area or in to out
inline constexpr size_t kStart = 268;
inline constexpr size_t kEnd = 272;
inline constexpr size_t kPresetSize = 276;
inline constexpr size_t kPreset = 280;
} // namespace blob

// The file record: zeros and the path, cut to 255 characters and terminated.
std::vector<uint8_t> MakeFileRecord(const std::string& path);

// A new blob in host memory (MqNewPtr) of 280 + preset size bytes: the file record's 262 bytes,
// 0, the range, the whole range's start and end frames, the preset size and bytes. Null when host
// memory is short or the file record is not 262 bytes.
uint8_t* MakeSettingsBlob(const std::vector<uint8_t>& fileRecord, int32_t range, int32_t start, int32_t end,
                          const std::vector<uint8_t>& preset);

int32_t BlobI32(const uint8_t* blob, size_t offset);
// The path, up to its terminator or the end of its 256 bytes.
std::string BlobPath(const uint8_t* blob);

} // namespace sarnel
