// Test writer of layered Dapplor pictures: the header, the layer records with their names and
// additional blocks, and the channel data raw or PackBits-packed, all big-endian.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dapplortest {

struct ChannelSpec {
    int16_t id = 0;
    std::vector<uint8_t> data;    // width x height bytes, rows top first
    bool packed = false;          // PackBits rows (literal runs of up to 128 bytes)
    std::vector<uint8_t> encoded; // when not empty: the bytes after the compression code, as given
    uint16_t compression = 0;     // used with `encoded`
};

struct LayerSpec {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::string name;
    std::vector<uint16_t> unicodeName; // written as a 'luni' block when not empty
    uint32_t unicodeCount = 0;         // the block's unit count; 0 means the name's length
    bool otherBlock = false;           // an extra non-name block before the name block
    std::vector<ChannelSpec> channels;
    int32_t declaredChannels = -1; // the channel count written; -1 means channels.size()
};

struct DapplorSpec {
    uint32_t signature = 0x33515457; // '3QTW'
    uint16_t version = 1;
    uint16_t colourMode = 3;
    int32_t width = 0, height = 0;
    int16_t layerCount = 0x7FFF; // 0x7FFF: the number of layers
    bool noLayerSection = false; // layer and mask length 0
    std::vector<LayerSpec> layers;
    // The merged composite after the layer section: width x height bytes per plane (red, green, blue,
    // then transparency), raw; none when empty.
    std::vector<std::vector<uint8_t>> merged;
    uint16_t channelCount = 3;
};

inline void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

// Literal PackBits runs of up to 128 bytes per row.
inline std::vector<uint8_t> PackRow(const uint8_t* row, size_t width) {
    std::vector<uint8_t> out;
    for (size_t x = 0; x < width; x += 128) {
        const size_t n = std::min<size_t>(128, width - x);
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), row + x, row + x + n);
    }
    return out;
}

inline std::vector<uint8_t> ChannelBytes(const ChannelSpec& channel, int32_t width, int32_t height) {
    std::vector<uint8_t> out;
    if (!channel.encoded.empty()) {
        Put16(out, channel.compression);
        out.insert(out.end(), channel.encoded.begin(), channel.encoded.end());
        return out;
    }
    Put16(out, channel.packed ? 1 : 0);
    if (!channel.packed) {
        out.insert(out.end(), channel.data.begin(), channel.data.end());
        return out;
    }
    std::vector<std::vector<uint8_t>> rows;
    for (int32_t y = 0; y < height; ++y)
        rows.push_back(PackRow(channel.data.data() + size_t(y) * size_t(width), size_t(width)));
    for (const auto& row : rows) Put16(out, uint32_t(row.size()));
    for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
    return out;
}

inline std::vector<uint8_t> Write(const DapplorSpec& spec) {
    std::vector<uint8_t> out;
    Put32(out, spec.signature);
    Put16(out, spec.version);
    out.insert(out.end(), 6, 0);
    Put16(out, spec.channelCount);
    Put32(out, uint32_t(spec.height));
    Put32(out, uint32_t(spec.width));
    Put16(out, 8);
    Put16(out, spec.colourMode);
    Put32(out, 0); // colour mode data
    Put32(out, 4); // image resources, 4 bytes skipped
    Put32(out, 0xDEADBEEF);
    auto putMerged = [&] {
        if (spec.merged.empty()) return;
        Put16(out, 0);
        for (const auto& plane : spec.merged) out.insert(out.end(), plane.begin(), plane.end());
    };
    if (spec.noLayerSection) {
        Put32(out, 0);
        putMerged();
        return out;
    }
    std::vector<uint8_t> records, data;
    for (const LayerSpec& layer : spec.layers) {
        const int32_t w = layer.right - layer.left, h = layer.bottom - layer.top;
        Put32(records, uint32_t(layer.top));
        Put32(records, uint32_t(layer.left));
        Put32(records, uint32_t(layer.bottom));
        Put32(records, uint32_t(layer.right));
        Put16(records, uint32_t(layer.declaredChannels >= 0 ? layer.declaredChannels
                                                            : int32_t(layer.channels.size())));
        std::vector<std::vector<uint8_t>> encoded;
        for (const ChannelSpec& channel : layer.channels) encoded.push_back(ChannelBytes(channel, w, h));
        for (size_t c = 0; c < layer.channels.size(); ++c) {
            Put16(records, uint16_t(layer.channels[c].id));
            Put32(records, uint32_t(encoded[c].size()));
        }
        Put32(records, 0x3842494D); // blend signature
        Put32(records, 0x6E6F726D); // 'norm'
        records.insert(records.end(), {255, 0, 0, 0});
        Put32(records, 0);
        Put32(records, 2); // layer mask data, 2 bytes skipped
        records.insert(records.end(), {0xAA, 0xBB});
        Put32(records, 0); // blending ranges
        records.push_back(uint8_t(layer.name.size()));
        records.insert(records.end(), layer.name.begin(), layer.name.end());
        records.insert(records.end(), (4 - (1 + layer.name.size()) % 4) % 4, 0);
        if (layer.otherBlock) {
            Put32(records, 0x59345242);
            Put32(records, 0x6C736374); // 'lsct'
            Put32(records, 4);
            Put32(records, 0);
        }
        if (!layer.unicodeName.empty()) {
            Put32(records, 0x59345242);
            Put32(records, 0x6C756E69);
            Put32(records, uint32_t(4 + 2 * layer.unicodeName.size()));
            Put32(records, layer.unicodeCount ? layer.unicodeCount : uint32_t(layer.unicodeName.size()));
            for (uint16_t unit : layer.unicodeName) Put16(records, unit);
        }
        for (const auto& bytes : encoded) data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> info;
    Put16(info, uint16_t(spec.layerCount == 0x7FFF ? int16_t(spec.layers.size()) : spec.layerCount));
    info.insert(info.end(), records.begin(), records.end());
    // The layer information holds the records and then the channel data.
    Put32(out, uint32_t(info.size() + data.size() + 4)); // layer and mask information
    Put32(out, uint32_t(info.size() + data.size()));     // layer information
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), data.begin(), data.end());
    putMerged();
    return out;
}

// A layer of one colour at (left, top) of width x height with all four channels.
inline LayerSpec SolidLayer(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t r, uint8_t g,
                            uint8_t b, uint8_t a, bool packed) {
    LayerSpec layer;
    layer.left = left;
    layer.top = top;
    layer.right = left + width;
    layer.bottom = top + height;
    const size_t n = size_t(width) * size_t(height);
    layer.channels = {{-1, std::vector<uint8_t>(n, a), packed, {}, 0},
                      {0, std::vector<uint8_t>(n, r), packed, {}, 0},
                      {1, std::vector<uint8_t>(n, g), packed, {}, 0},
                      {2, std::vector<uint8_t>(n, b), packed, {}, 0}};
    return layer;
}

inline bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace dapplortest
