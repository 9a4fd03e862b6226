// Services over pixmaps: OpenGL set-up, raw pixel streams, stored packed DIBs, colour lists,
// palettes and depth conversion.
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"

#include "dvd/files/FrameCache.h"

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/opengl/Wgl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t kColourError = -40000;
// Largest row or column a pixmap's accessors can reach.
constexpr int64_t kMaxPixmapSide = 65535;

// A 32-bit value little-endian through the stream's Write; a short write is a failure.
int32_t WriteValue(rt_stream* stream, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    uint32_t written = 0;
    const int32_t result = stream->Write(bytes, 4, &written);
    return result != kStreamOK ? result : (written == 4 ? kStreamOK : kStreamFailed);
}

// Reads n bytes; a short read is a failure.
int32_t ReadBytes(rt_stream* stream, uint8_t* bytes, uint32_t n) {
    uint32_t got = 0;
    const int32_t result = stream->Read(bytes, n, &got);
    return result != kStreamOK ? result : (got == n ? kStreamOK : kStreamFailed);
}

int32_t ReadValue(rt_stream* stream, int32_t* value) {
    uint8_t bytes[4] = {};
    const int32_t result = ReadBytes(stream, bytes, 4);
    if (result == kStreamOK) {
        *value = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                      uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    }
    return result;
}

uint32_t Distance(const PixmapColour& entry, const PixmapRGBA& colour) {
    auto delta = [](uint8_t a, uint8_t b) { return uint32_t(a > b ? a - b : b - a); };
    return delta(entry.red, colour.red) + delta(entry.green, colour.green) + delta(entry.blue, colour.blue);
}

// The colour of a pixel in memory at 16, 24 or 32 bits (other depths: black). Alpha is byte 3 of
// 32-bit pixels and 255 otherwise.
PixmapRGBA DecodePixel(const uint8_t* pixel, int32_t depth) {
    PixmapRGBA colour;
    colour.alpha = 255;
    if (depth == 16) {
        const uint32_t value = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8;
        colour.red = uint8_t((value >> 7) & 0xF8);
        colour.green = uint8_t((value >> 2) & 0xF8);
        colour.blue = uint8_t((value << 3) & 0xF8);
    } else if (depth == 24 || depth == 32) {
        colour.red = pixel[2];
        colour.green = pixel[1];
        colour.blue = pixel[0];
        if (depth == 32) colour.alpha = pixel[3];
    }
    return colour;
}

uint32_t ColourKey(const PixmapRGBA& colour) {
    return uint32_t(colour.red) << 16 | uint32_t(colour.green) << 8 | colour.blue;
}

// Rows a 16-bit row index can reach; taller pictures are walked that far.
int32_t ReachableRows(PIPixmap* pixmap) {
    return static_cast<int32_t>(std::min<int64_t>(pixmap->GetHeight(), kMaxPixmapSide + 1));
}

// Calls fn(pixel, depth) for every pixel of a pixmap deeper than 8 bits (the caller holds its lock).
// Each row is walked from its own address: rows of a GDI+ pixmap may run upward in memory, so
// stepping from row 0 by the row bytes would leave the picture.
template <typename Fn> void ForEachDeepPixel(PIPixmap* pixmap, Fn fn) {
    const int32_t width = pixmap->GetWidth();
    const int32_t height = ReachableRows(pixmap);
    const int32_t depth = pixmap->GetDepth();
    const size_t bytesPerPixel = static_cast<size_t>(depth / 8);
    if (width <= 0) return;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* pixel = pixmap->GetRowAddress(static_cast<uint16_t>(row));
        if (!pixel) return;
        for (int32_t column = 0; column < width; ++column, pixel += bytesPerPixel) fn(pixel, depth);
    }
}

// Copies each row's first `rowBytes` bytes, row 0 first, into `out` (the caller holds the lock);
// false when a row cannot be reached.
bool CopyRows(PIPixmap* pixmap, uint8_t* out, size_t rowBytes) {
    const int32_t height = pixmap->GetHeight();
    if (height > ReachableRows(pixmap)) return false;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* address = pixmap->GetRowAddress(static_cast<uint16_t>(row));
        if (!address) return false;
        std::memcpy(out + rowBytes * static_cast<size_t>(row), address, rowBytes);
    }
    return true;
}

// Whether row 0 of the pixel accessors is the top row of the picture: always for a GDI+ pixmap
// (whose IsTopDown tells only which way its rows run in memory), and for a DIB pixmap when its
// rows are stored top-down.
bool FirstRowIsTop(PIPixmap* pixmap) {
    return dynamic_cast<WinGDIPIPixmap*>(pixmap) != nullptr || pixmap->IsTopDown();
}

// The longest list of a conversion without count or list: 1 << source depth, and 256 for sources
// of 32 bits and more, whose count would not fit 32 bits.
uint32_t SourceColourCount(int32_t depth) {
    if (depth <= 0) return 1;
    if (depth >= 32) return 256;
    return uint32_t{1} << depth;
}

wgl::PixelFormatDescriptor FormatRequest(uint32_t flags, int32_t colourBits) {
    wgl::PixelFormatDescriptor request;
    request.size = sizeof(request);
    request.version = 1;
    request.flags = flags;
    request.pixelType = wgl::kPfdTypeRgba;
    request.colorBits = static_cast<uint8_t>(colourBits);
    request.depthBits = 32;
    request.layerType = wgl::kPfdMainPlane;
    return request;
}

} // namespace

PixmapBlockStore::~PixmapBlockStore() = default;

int32_t PixmapBitsForColours(uint32_t colourCount) {
    int32_t bits = 1;
    for (uint32_t rest = colourCount > 0 ? colourCount - 1 : 0; rest > 1; rest >>= 1) ++bits;
    return bits;
}

int32_t PixmapConversionDepth(int32_t depth, uint32_t colourCount) {
    if (colourCount > 0) depth = std::max(depth, PixmapBitsForColours(colourCount));
    if (depth <= 1) return 1;
    if (depth <= 4) return 4;
    if (depth <= 8) return depth;
    if (depth <= 16) return 16;
    if (depth <= 24) return 24;
    return 32;
}

WinPIPixmapUtils::~WinPIPixmapUtils() = default;

int32_t WinPIPixmapUtils::WritePixmap(rt_stream* stream, PIPixmap* pixmap) {
    PixLock lock(pixmap);
    const int32_t width = pixmap->GetWidth();
    const int32_t height = pixmap->GetHeight();
    if (WriteValue(stream, static_cast<uint32_t>(width)) != kStreamOK) return 0;
    (void)WriteValue(stream, static_cast<uint32_t>(height));
    (void)WriteValue(stream, static_cast<uint32_t>(pixmap->GetDepth()));
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            uint8_t rgb[3];
            pixmap->GetPixelRGB(static_cast<uint16_t>(row), static_cast<uint16_t>(column), rgb[0], rgb[1],
                                rgb[2]);
            uint32_t written = 0;
            if (stream->Write(rgb, 3, &written) != kStreamOK || written != 3) return 0;
        }
    }
    return 0;
}

int32_t WinPIPixmapUtils::ReadPixmap(rt_stream* stream, PIPixmap* pixmap) {
    PixLock lock(pixmap);
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    const bool headerRead = ReadValue(stream, &width) == kStreamOK &&
                            ReadValue(stream, &height) == kStreamOK && ReadValue(stream, &depth) == kStreamOK;
    // Sizes the accessors cannot reach, or pixels the stream does not hold, are refused before
    // anything is allocated.
    bool usable = width >= 0 && height >= 0 && width <= kMaxPixmapSide && height <= kMaxPixmapSide &&
                  depth >= 0 && depth <= 32;
    if (usable && headerRead) {
        const int64_t needed = int64_t{width} * height * 3;
        usable = needed <= stream->GetReadRemaining();
    }
    if (!usable) {
        pixmap->Release();
        return kStreamFailed;
    }
    pixmap->Create(width, height, depth, 0);
    if (!headerRead) return 0;
    uint8_t rgb[3] = {};
    for (int32_t row = 0; row < height; ++row) {
        bool failed = false;
        for (int32_t column = 0; column < width; ++column) {
            if (!failed && ReadBytes(stream, rgb, 3) != kStreamOK) failed = true;
            pixmap->SetPixelRGB(static_cast<uint16_t>(row), static_cast<uint16_t>(column), rgb[0], rgb[1],
                                rgb[2]);
        }
        if (failed) break;
    }
    return 0;
}

uint32_t WinPIPixmapUtils::StoreDIB(uint32_t key, PixmapBlockStore* store, PIPixmap* pixmap) {
    auto block = std::make_shared<PixmapBlock>();
    block->size = pixmap->ExportDIB(nullptr);
    block->buffer = std::make_unique<uint8_t[]>(block->size);
    pixmap->ExportDIB(block->buffer.get());
    store->Put(key, std::move(block));
    return key;
}

void WinPIPixmapUtils::LoadDIB(PixmapBlockStore* store, uint32_t key, PIPixmap* pixmap) {
    SharedPixmapBlock block = store->Get(key);
    if (!block || !block->buffer || !IsUsablePackedDIB(block->buffer.get(), block->size)) {
        ThrowKVErr(kErrOutOfMemory);
    }
    pixmap->ImportDIB(block->buffer.get(), static_cast<int32_t>(block->size));
}

void WinPIPixmapUtils::AddColour(const PixmapRGBA& colour, uint32_t count, bool alphaFlag,
                                 PixmapColourList* list) {
    auto found = std::find_if(list->begin(), list->end(), IsColorInUse(colour));
    if (found != list->end()) {
        ++found->count;
        return;
    }
    list->push_back(PixmapColour{colour.red, colour.green, colour.blue, colour.alpha, count,
                                 static_cast<uint8_t>(alphaFlag ? 1 : 0)});
}

PixmapColourList::iterator WinPIPixmapUtils::FindNearestColour(const PixmapRGBA& colour,
                                                               PixmapColourList* list, uint8_t* position) {
    auto best = list->end();
    uint32_t bestDistance = 1000000;
    uint8_t index = 0;
    for (auto entry = list->begin(); entry != list->end(); ++entry, ++index) {
        const uint32_t distance = Distance(*entry, colour);
        if (distance >= bestDistance) continue;
        best = entry;
        bestDistance = distance;
        if (position) *position = index;
        // Nothing can be strictly nearer than the colour itself.
        if (distance == 0) break;
    }
    return best;
}

namespace {

// Colours of a sorted colour list for ReduceColours: rgb and the entry's list position.
struct ReduceColourPoint {
    uint8_t rgb[3];
    uint32_t position;
};

// A static k-d tree over the entries of a sorted colour list that answers, for the entry at
// position p, which entry after p is nearest to its colour by |dred| + |dgreen| + |dblue|, the one
// first in list order among equally near ones. Every node keeps the box of its colours and the
// range of positions under it, so nodes whose entries are all at or before p, or that cannot hold
// anything as near as the best so far, are passed over.
class ReduceColourTree {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit ReduceColourTree(std::vector<ReduceColourPoint> points) : points_(std::move(points)) {
        colours_.resize(points_.size());
        for (const ReduceColourPoint& point : points_) {
            std::memcpy(colours_[point.position].data(), point.rgb, 3);
        }
        nodes_.reserve(2 * points_.size() / kLeafSize + 2);
        if (!points_.empty()) Build(0, static_cast<uint32_t>(points_.size()));
    }

    // The position of the entry after `position` nearest to the colour of entry `position`, or
    // kNone when no entry follows it.
    uint32_t Nearest(uint32_t position) {
        after_ = position;
        target_ = colours_[position];
        bestDistance_ = UINT32_MAX;
        bestPosition_ = kNone;
        if (!nodes_.empty()) Search(0);
        return bestPosition_;
    }

private:
    static constexpr uint32_t kLeafSize = 8;

    struct Node {
        uint8_t low[3], high[3];
        uint32_t begin, end;  // range of points_
        uint32_t first, last; // smallest and largest list position under the node
        uint32_t left, right; // children; kNone for a leaf
    };

    uint32_t Build(uint32_t begin, uint32_t end) {
        const auto index = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(Node{});
        Node node{{255, 255, 255}, {0, 0, 0}, begin, end, kNone, 0, kNone, kNone};
        for (uint32_t i = begin; i < end; ++i) {
            const ReduceColourPoint& point = points_[i];
            for (int axis = 0; axis < 3; ++axis) {
                node.low[axis] = std::min(node.low[axis], point.rgb[axis]);
                node.high[axis] = std::max(node.high[axis], point.rgb[axis]);
            }
            node.first = std::min(node.first, point.position);
            node.last = std::max(node.last, point.position);
        }
        if (end - begin > kLeafSize) {
            int axis = 0;
            for (int other = 1; other < 3; ++other) {
                if (node.high[other] - node.low[other] > node.high[axis] - node.low[axis]) axis = other;
            }
            const uint32_t middle = begin + (end - begin) / 2;
            std::nth_element(points_.begin() + begin, points_.begin() + middle, points_.begin() + end,
                             [axis](const ReduceColourPoint& a, const ReduceColourPoint& b) {
                                 return a.rgb[axis] < b.rgb[axis];
                             });
            node.left = Build(begin, middle);
            node.right = Build(middle, end);
        }
        nodes_[index] = node;
        return index;
    }

    // Least distance from the target to any colour in the node's box.
    uint32_t BoxDistance(const Node& node) const {
        uint32_t distance = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const uint8_t value = target_[axis];
            if (value < node.low[axis])
                distance += uint32_t(node.low[axis] - value);
            else if (value > node.high[axis])
                distance += uint32_t(value - node.high[axis]);
        }
        return distance;
    }

    // Whether a node at least `distance` away could still hold a better entry than the best so far.
    bool Worth(const Node& node, uint32_t distance) const {
        if (node.last <= after_) return false;
        return distance < bestDistance_ || (distance == bestDistance_ && node.first < bestPosition_);
    }

    void Search(uint32_t index) {
        const Node& node = nodes_[index];
        if (node.left == kNone) {
            for (uint32_t i = node.begin; i < node.end; ++i) {
                const ReduceColourPoint& point = points_[i];
                if (point.position <= after_) continue;
                uint32_t distance = 0;
                for (int axis = 0; axis < 3; ++axis) {
                    const uint8_t a = point.rgb[axis], b = target_[axis];
                    distance += uint32_t(a > b ? a - b : b - a);
                }
                if (distance < bestDistance_ ||
                    (distance == bestDistance_ && point.position < bestPosition_)) {
                    bestDistance_ = distance;
                    bestPosition_ = point.position;
                }
            }
            return;
        }
        uint32_t near = node.left, far = node.right;
        uint32_t nearDistance = BoxDistance(nodes_[near]), farDistance = BoxDistance(nodes_[far]);
        if (farDistance < nearDistance) {
            std::swap(near, far);
            std::swap(nearDistance, farDistance);
        }
        if (Worth(nodes_[near], nearDistance)) Search(near);
        if (Worth(nodes_[far], farDistance)) Search(far);
    }

    std::vector<ReduceColourPoint> points_;
    std::vector<std::array<uint8_t, 3>> colours_; // by list position
    std::vector<Node> nodes_;
    uint32_t after_ = 0;
    std::array<uint8_t, 3> target_{};
    uint32_t bestDistance_ = UINT32_MAX;
    uint32_t bestPosition_ = kNone;
};

} // namespace

void WinPIPixmapUtils::ReduceColours(PixmapColourList* list, uint32_t n) {
    // Stable: equal counts keep their order.
    list->sort([](const PixmapColour& a, const PixmapColour& b) { return a.count < b.count; });
    if (list->size() <= n) return;
    // The order is not changed by the removals, so entry i of the sorted list is the i-th removed
    // and, when it goes, the remaining entries are exactly those after it. Its nearest remaining
    // entry (first in list order among equally near ones, as FindNearestColour picks) comes from a
    // search tree over all entries that skips positions up to i; the counts grow afterwards.
    const size_t removals = list->size() - n;
    std::vector<ReduceColourPoint> points;
    points.reserve(list->size());
    for (const PixmapColour& entry : *list) {
        points.push_back(
            ReduceColourPoint{{entry.red, entry.green, entry.blue}, static_cast<uint32_t>(points.size())});
    }
    std::vector<uint32_t> gained(points.size(), 0);
    ReduceColourTree tree(std::move(points));
    for (size_t removed = 0; removed < removals; ++removed) {
        const uint32_t nearest = tree.Nearest(static_cast<uint32_t>(removed));
        if (nearest != ReduceColourTree::kNone) ++gained[nearest];
    }
    for (size_t removed = 0; removed < removals; ++removed) list->pop_front();
    size_t position = removals;
    // Counts wrap at 32 bits as single increments would.
    for (PixmapColour& entry : *list) entry.count += gained[position++];
}

void WinPIPixmapUtils::CollectColours(PIPixmap* pixmap, PixmapColourList* list, uint32_t n) {
    // Entries by colour, so that each pixel is counted without walking the list; the list's order
    // and counts come out as adding each pixel with AddColour would make them.
    std::unordered_map<uint32_t, PixmapColour*> entries;
    for (PixmapColour& entry : *list) {
        entries.emplace(ColourKey(PixmapRGBA{entry.red, entry.green, entry.blue, 0}), &entry);
    }
    auto add = [&](const PixmapRGBA& colour) {
        auto [slot, inserted] = entries.emplace(ColourKey(colour), nullptr);
        if (!inserted) {
            ++slot->second->count;
            return;
        }
        list->push_back(PixmapColour{colour.red, colour.green, colour.blue, 0, 1, 0});
        slot->second = &list->back();
    };

    PixLock lock(pixmap);
    const int32_t width = pixmap->GetWidth();
    const int32_t height = pixmap->GetHeight();
    if (pixmap->GetDepth() <= 8) {
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                PixmapRGBA colour;
                pixmap->GetPixelRGB(static_cast<uint16_t>(row), static_cast<uint16_t>(column), colour.red,
                                    colour.green, colour.blue);
                add(colour);
            }
        }
    } else {
        ForEachDeepPixel(pixmap, [&](const uint8_t* pixel, int32_t depth) {
            const PixmapRGBA colour = DecodePixel(pixel, depth);
            if (depth == 32 && colour.alpha == 0) return;
            add(PixmapRGBA{colour.red, colour.green, colour.blue, 0});
        });
    }
    ReduceColours(list, n);
}

void WinPIPixmapUtils::SetPalette(PIPixmap* pixmap, PixmapColourList* list) {
    PixLock lock(pixmap);
    const int32_t width = pixmap->GetWidth();
    const int32_t height = pixmap->GetHeight();
    auto nearest = [&](const PixmapRGBA& colour, uint8_t* position) {
        auto entry = FindNearestColour(colour, list, position);
        if (entry == list->end()) ThrowDVDErrMsg(kColourError, "SetPalette:  Failed to find matching color");
        return entry;
    };
    if (pixmap->GetDepth() <= 8) {
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                PixmapRGBA colour;
                const auto r = static_cast<uint16_t>(row);
                const auto c = static_cast<uint16_t>(column);
                pixmap->GetPixelRGB(r, c, colour.red, colour.green, colour.blue);
                uint8_t position = 0;
                nearest(colour, &position);
                pixmap->SetPixelIndex(r, c, position);
            }
        }
        uint32_t index = 0;
        for (const PixmapColour& entry : *list)
            pixmap->SetPaletteEntry(index++, entry.red, entry.green, entry.blue);
        return;
    }
    ForEachDeepPixel(pixmap, [&](uint8_t* pixel, int32_t depth) {
        const PixmapRGBA colour = DecodePixel(pixel, depth);
        if (depth == 16) {
            const PixmapColour& entry = *nearest(colour, nullptr);
            const uint32_t value =
                uint32_t(entry.red >> 3) << 10 | uint32_t(entry.green >> 3) << 5 | (entry.blue >> 3);
            pixel[0] = uint8_t(value);
            pixel[1] = uint8_t(value >> 8);
        } else if (depth == 24 || (depth == 32 && colour.alpha != 0)) {
            const PixmapColour& entry = *nearest(colour, nullptr);
            pixel[0] = entry.blue;
            pixel[1] = entry.green;
            pixel[2] = entry.red;
            if (depth == 32 && entry.alphaFlag) pixel[3] = entry.alpha;
        }
    });
}

void WinPIPixmapUtils::ConvertPixmapColorFormat(PIPixmap* source, PIPixmap* destination, int32_t depth,
                                                uint32_t colourCount, PixmapColourList* list) {
    uint32_t n = colourCount;
    depth = PixmapConversionDepth(depth, n);

    PixmapColourList collected;
    PixmapColourList* colours = nullptr;
    if (list) {
        // A list without a count is used whole.
        if (n > 0 && list->size() > n)
            ReduceColours(list, n);
        else if (n == 0 || list->size() < n)
            n = static_cast<uint32_t>(list->size());
        colours = list;
    } else if (n > 0 || source->GetDepth() >= depth) {
        if (n == 0) n = SourceColourCount(source->GetDepth());
        CollectColours(source, &collected, n);
        if (collected.size() < n) n = static_cast<uint32_t>(collected.size());
        colours = &collected;
    }

    WinPIPixmap& target = dynamic_cast<WinPIPixmap&>(*destination);
    const int32_t width = source->GetWidth();
    const int32_t height = source->GetHeight();
    const bool targetTopDown = target.IsTopDown();
    target.Create(width, targetTopDown ? -height : height, depth, depth < 9 ? n : 0);
    if (depth < 9 && colours) {
        uint32_t index = 0;
        for (auto entry = colours->begin(); entry != colours->end() && index < n; ++entry) {
            target.SetPaletteEntry(index++, entry->red, entry->green, entry->blue);
        }
    }
    target.DrawWithQuality(source, PixelRect{0, 0, width, height}, PixelRect{0, 0, width, height}, 0, 8);
    if (!colours) return;
    if (depth >= 9) {
        SetPalette(&target, colours);
        return;
    }

    // Indexes the drawing left outside the palette take the entry nearest to the source pixel.
    PixLock targetLock(&target);
    PixLock sourceLock(source);
    // The source pixel of the same picture position: the same row when both count their rows from
    // the same edge of the picture, else the mirrored one.
    const bool flipped = FirstRowIsTop(&target) != FirstRowIsTop(source);
    // A plain DIB pixmap's indexes are read straight from each row (the header read once per row);
    // a derived flavour keeps its own accessor.
    const bool plainTarget = typeid(target) == typeid(WinPIPixmap);
    const bool eightBits = target.GetDepth() == 8;
    bool announced = false;
    for (int32_t row = 0; row < height; ++row) {
        const auto r = static_cast<uint16_t>(row);
        const auto sourceRow = static_cast<uint16_t>(flipped ? height - 1 - row : row);
        if (plainTarget && eightBits) {
            // A row whose indexes all lie inside the palette needs nothing: one look at its bytes.
            const uint8_t* bytes = target.GetRowAddress(r);
            if (bytes != nullptr &&
                std::all_of(bytes, bytes + width, [n](uint8_t index) { return index < n; }))
                continue;
        }
        std::optional<WinPIPixmap::IndexRow> indexes;
        if (plainTarget) indexes.emplace(target, r);
        for (int32_t column = 0; column < width; ++column) {
            const auto c = static_cast<uint16_t>(column);
            if ((indexes ? indexes->At(c) : target.GetPixelIndex(r, c)) < n) continue;
            if (!announced) {
                DebugStream()
                    << "WinPIPixmapUtils::ConvertPixmapColorFormat found illegal pixel, changing by hand!"
                    << std::endl;
                announced = true;
            }
            PixmapRGBA colour;
            source->GetPixelRGB(sourceRow, c, colour.red, colour.green, colour.blue);
            uint8_t position = 0;
            if (FindNearestColour(colour, colours, &position) == colours->end()) {
                ThrowDVDErrMsg(kColourError, "ConvertPixmapColorFormat:  Failed to find matching color");
            }
            target.SetPixelIndex(r, c, position);
        }
    }
}

bool WinPIPixmapUtils::GetPixels32(PIPixmap* pixmap, void* buffer, uint32_t* size) {
    const int32_t width = pixmap->GetWidth();
    const int32_t height = pixmap->GetHeight();
    const uint64_t needed = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * 4;
    if (needed == 0 || needed > UINT32_MAX) return false;
    if (!buffer) {
        *size = static_cast<uint32_t>(needed);
        return true;
    }
    if (*size < needed) {
        *size = static_cast<uint32_t>(needed);
        return false;
    }
    // Rows in row order, each from its own address (the rows of a GDI+ pixmap may run upward).
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (pixmap->GetDepth() == 32) {
        PixLock lock(pixmap);
        return CopyRows(pixmap, static_cast<uint8_t*>(buffer), rowBytes);
    }
    std::unique_ptr<PIPixmap> copy = pixmap->CreateScaledCopy(width, height, 32);
    if (!copy || copy->GetWidth() != width || copy->GetHeight() != height || copy->GetDepth() != 32)
        return false;
    PixLock lock(copy.get());
    return CopyRows(copy.get(), static_cast<uint8_t*>(buffer), rowBytes);
}

bool WinPIPixmapUtils::PreOpenGLDrawToPixmap(WinPIPixmap* pixmap, gdi::DcObject** dc,
                                             wgl::ContextObject** context) {
    gdi::HDC pixmapDc = pixmap->GetDC();
    const wgl::PixelFormatDescriptor request = FormatRequest(
        wgl::kPfdDrawToBitmap | wgl::kPfdSupportGdi | wgl::kPfdSupportOpenGL, pixmap->GetDepth());
    const int32_t format = wgl::ChoosePixelFormat(pixmapDc, &request);
    if (format == 0) {
        DebugPrintf("PreOpenGLDrawToPixmap::ChoosePixelFormat Failed.\n");
        return false;
    }
    if (!wgl::SetPixelFormat(pixmapDc, format, &request)) {
        DebugPrintf("PreOpenGLDrawToPixmap::SetPixelFormat Failed\n");
        return false;
    }
    wgl::HGLRC made = wgl::CreateContext(pixmapDc);
    // Making a null context current would only release and answer true.
    const bool current = made && wgl::MakeCurrent(pixmapDc, made);
    *dc = pixmapDc;
    *context = made;
    return current;
}

bool WinPIPixmapUtils::PostOpenGLDrawToPixmap(WinPIPixmap* pixmap, gdi::DcObject*,
                                              wgl::ContextObject* context) {
    wgl::MakeCurrent(nullptr, nullptr);
    if (!wgl::DeleteContext(context)) {
        DebugPrintf("PostOpenGLDrawToPixmap::wglDeleteContext Failed.\n");
        return false;
    }
    pixmap->ReleaseDC();
    return true;
}

bool WinPIPixmapUtils::PreOpenGLDrawToWindow(wgl::WindowObject* window, gdi::DcObject** dc,
                                             wgl::ContextObject** context) {
    gdi::HDC windowDc = wgl::GetDC(window);
    if (!windowDc) return false;
    const wgl::PixelFormatDescriptor request =
        FormatRequest(wgl::kPfdDrawToWindow | wgl::kPfdSupportOpenGL | wgl::kPfdDoubleBuffer, 24);
    const int32_t format = wgl::ChoosePixelFormat(windowDc, &request);
    if (format == 0) {
        DebugPrintf("PreOpenGLDrawToWindow::ChoosePixelFormat Failed.\n");
        return false;
    }
    if (!wgl::SetPixelFormat(windowDc, format, &request)) {
        DebugPrintf("PreOpenGLDrawToWindow::SetPixelFormat Failed\n");
        return false;
    }
    wgl::HGLRC made = wgl::CreateContext(windowDc);
    const bool current = made && wgl::MakeCurrent(windowDc, made);
    *dc = windowDc;
    *context = made;
    return current;
}

bool WinPIPixmapUtils::PostOpenGLDrawToWindow(wgl::WindowObject* window, gdi::DcObject* dc,
                                              wgl::ContextObject* context) {
    wgl::MakeCurrent(nullptr, nullptr);
    if (!wgl::DeleteContext(context)) return false;
    wgl::ReleaseDC(window, dc);
    return true;
}

double PixmapGetColourDeviation(PIPixmap* pixmap) {
    const int32_t width = pixmap->GetWidth();
    const int32_t height = pixmap->GetHeight();
    const double count = double(width) * double(height);
    if (count <= 0) return 0.0;
    // Whole-number sums: every picture a pixmap can hold keeps them below 2^53, so they equal the
    // sums taken in floating point pixel by pixel.
    uint64_t sum[3] = {};
    uint64_t squares[3] = {};
    auto add = [&](uint8_t red, uint8_t green, uint8_t blue) {
        sum[0] += red;
        sum[1] += green;
        sum[2] += blue;
        squares[0] += uint32_t(red) * red;
        squares[1] += uint32_t(green) * green;
        squares[2] += uint32_t(blue) * blue;
    };
    PixLock lock(pixmap);
    // A plain DIB pixmap's indexed pixels are read straight from each row and its colour table
    // (the header read once per row); a derived flavour keeps its own accessor.
    auto* plain = typeid(*pixmap) == typeid(WinPIPixmap) ? static_cast<WinPIPixmap*>(pixmap) : nullptr;
    const int32_t depth = pixmap->GetDepth();
    if (plain && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) {
        for (int32_t row = 0; row < height; ++row) {
            const WinPIPixmap::IndexRow indexes(*plain, static_cast<uint16_t>(row));
            for (int32_t column = 0; column < width; ++column) {
                const uint8_t* entry = indexes.Entry(static_cast<uint16_t>(column));
                add(entry[2], entry[1], entry[0]);
            }
        }
    } else if (depth <= 8) {
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                uint8_t red = 0, green = 0, blue = 0;
                pixmap->GetPixelRGB(static_cast<uint16_t>(row), static_cast<uint16_t>(column), red, green,
                                    blue);
                add(red, green, blue);
            }
        }
    } else {
        ForEachDeepPixel(pixmap, [&](const uint8_t* pixel, int32_t depth) {
            const PixmapRGBA colour = DecodePixel(pixel, depth);
            add(colour.red, colour.green, colour.blue);
        });
    }
    double largest = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Rounding can leave a flat channel a hair below 0.
        const double total = double(sum[i]);
        largest = std::max(largest, (double(squares[i]) - total * total / count) / count);
    }
    return std::sqrt(largest);
}

void PixmapWhitenTransparent(PIPixmap* pixmap, uint8_t threshold) {
    if (pixmap->GetDepth() < 32) return;
    PixLock lock(pixmap);
    const int32_t width = pixmap->GetWidth();
    const int32_t height = ReachableRows(pixmap);
    // Each row from its own address: the rows of a GDI+ pixmap may run upward in memory.
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* pixel = pixmap->GetRowAddress(static_cast<uint16_t>(row));
        if (!pixel) return;
        for (int32_t column = 0; column < width; ++column, pixel += 4) {
            if (pixel[3] < threshold) pixel[0] = pixel[1] = pixel[2] = 255;
        }
    }
}

bool WinPIPixmapUtils::LoadFromCache(TesmarCacheEditor& cache, const std::string& id, WinPIPixmap& picture) {
    CacheData data;
    cache.Get(data, id);
    if (!data || !data->bytes || data->size < 40) return false;
    picture.SetFromPackedDIB(data->bytes.get());
    return true;
}

std::string WinPIPixmapUtils::StoreInCache(TesmarCacheEditor& cache, WinPIPixmap& picture) {
    auto* block = new CacheBlock();
    CacheData data(block);
    block->size = picture.GetPackedDIB(nullptr);
    block->bytes.reset(new uint8_t[block->size]);
    (void)picture.GetPackedDIB(block->bytes.get());
    std::string id;
    cache.Add(id, data);
    return id;
}
