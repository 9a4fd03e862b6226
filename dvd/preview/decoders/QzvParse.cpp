// Reader of layered RGB pictures in the Dapplor format: listing and layer decoding.
#include "dvd/preview/decoders/QzvParse.h"

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/dshow/AVDecoderAPI.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/CRuntime.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr uint32_t kQzvSignature = 0x33515457;      // '3QTW'
constexpr uint32_t kQzvBlockSignature = 0x59345242; // 'Y4RB'
constexpr uint32_t kQzvUnicodeNameKey = 0x6C756E69; // 'luni'
constexpr uint32_t kQzvMaxNameUnits = 255;
constexpr uint32_t kQzvKeptNameUnits = 127;

// Fields already turned to host order by ReadFields.
uint16_t QzvHost16(const uint8_t* at) {
    uint16_t value = 0;
    std::memcpy(&value, at, 2);
    return value;
}
uint32_t QzvHost32(const uint8_t* at) {
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

void QzvMessage(const char* text) {
    DebugPrintf("%s\n", text);
}

bool QzvSkip(std::FILE* file, uint32_t count) {
    return std::fseek(file, long(count), SEEK_CUR) == 0;
}

// A 4-byte length, then that many bytes passed over.
bool QzvSkipSection(std::FILE* file) {
    uint8_t length[4];
    return CQzvParse::ReadFields(file, 4, "4", length) && QzvSkip(file, QzvHost32(length));
}

int32_t QzvToInt32(int64_t value) {
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Address of picture row y (0 the top) of a 32-bit pixmap, whatever its row order.
uint8_t* QzvPictureRow(WinPIPixmap* pixmap, int32_t y) {
    const int32_t height = pixmap->GetHeight();
    return pixmap->GetRowPointer(uint16_t(pixmap->IsTopDown() ? y : height - 1 - y));
}

// One pixel 0xAARRGGBB as the bytes blue, green, red, transparency.
void QzvPutPixel(uint8_t* at, uint32_t pixel) {
    at[0] = uint8_t(pixel);
    at[1] = uint8_t(pixel >> 8);
    at[2] = uint8_t(pixel >> 16);
    at[3] = uint8_t(pixel >> 24);
}

// Widens `bounds` (left, top, right, bottom, inclusive, top-down) by every pixel of the rectangle
// [x0, x1) x [y0, y1) whose transparency byte is not 0; `row(y)` gives picture row y (0 the top).
// Each row is searched from both ends, so an opaque row costs two pixels.
template <class RowOf>
void QzvWidenOpaque(RowOf row, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t (&bounds)[4]) {
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* pixels = row(y);
        int64_t first = x0;
        while (first < x1 && pixels[4 * size_t(first) + 3] == 0) ++first;
        if (first == x1) continue;
        int64_t last = x1 - 1;
        while (pixels[4 * size_t(last) + 3] == 0) --last;
        bounds[0] = std::min(bounds[0], first);
        bounds[1] = std::min(bounds[1], y);
        bounds[2] = std::max(bounds[2], last);
        bounds[3] = std::max(bounds[3], y);
    }
}

// The rectangle of inclusive `bounds`, or (0, 0, width, height) when nothing widened them (columns
// are never negative, so the right edge stays -1 then).
PixelRect QzvBoundsRect(const int64_t (&bounds)[4], int64_t width, int64_t height) {
    if (bounds[2] < 0)
        return PixelRect{0, 0, int32_t(std::max<int64_t>(width, 0)), int32_t(std::max<int64_t>(height, 0))};
    return PixelRect{int32_t(bounds[0]), int32_t(bounds[1]), int32_t(bounds[2] - bounds[0] + 1),
                     int32_t(bounds[3] - bounds[1] + 1)};
}

// Where a layer lies on a canvas of the given size (top-down, columns [x0, x1) and rows [y0, y1),
// clipped to the canvas; at the origin unless placed on the whole canvas), and whether it has a
// transparency channel.
struct QzvLayerArea {
    int64_t x0, x1, y0, y1;
    bool hasTransparency;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

QzvLayerArea QzvAreaOf(const LayerRecord& layer, bool wholeCanvas, int64_t canvasWidth,
                       int64_t canvasHeight) {
    const int64_t left = wholeCanvas ? layer.left : 0, top = wholeCanvas ? layer.top : 0;
    QzvLayerArea area{std::max<int64_t>(left, 0), std::min<int64_t>(left + layer.width, canvasWidth),
                      std::max<int64_t>(top, 0), std::min<int64_t>(top + layer.height, canvasHeight), false};
    for (int32_t c = 0; c < layer.channelCount; ++c)
        area.hasTransparency |= layer.channels[size_t(c)].id == -1;
    return area;
}

// Fewest file bytes a channel of width x height can take: the compression code and either raw rows
// or PackBits rows (a row count each and two bytes per 128 pixels at best).
int64_t QzvLeastChannelBytes(int64_t width, int64_t height) {
    const int64_t packed = 2 * height + 2 * height * ((width + 127) / 128);
    return 2 + std::min(width * height, packed);
}

} // namespace

CQzvParse::~CQzvParse() {
    Close();
}

bool CQzvParse::Open(const char* path) {
    Close();
    // The engine names files by drive path ("C:\pictures\a.qzv"), which the platform's C runtime
    // opens; any other path is taken as a host path.
    const bool drivePath = path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    std::FILE* file = !path ? nullptr : drivePath ? win32::OpenFileA(path, "rb") : std::fopen(path, "rb");
    if (!file) {
        QzvMessage("CQzvParse::Open: Could not open file");
        return false;
    }
    file_ = file;
    return true;
}

bool CQzvParse::Adopt(std::FILE* file) {
    Close();
    file_ = file;
    return file != nullptr;
}

void CQzvParse::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool CQzvParse::ReadFields(std::FILE* file, uint32_t count, const char* layout, uint8_t* out) {
    if (!file || !layout || !out) return false;
    // The layout first: its fields and their total must match the count before anything is read.
    struct Field {
        uint32_t size;
        uint32_t repeat;
    };
    std::vector<Field> fields;
    uint64_t total = 0;
    for (const char* p = layout; *p;) {
        if (*p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        if (*p != '1' && *p != '2' && *p != '4') return false;
        Field field{uint32_t(*p - '0'), 1};
        ++p;
        if (*p == '[') {
            ++p;
            uint64_t repeat = 0;
            if (*p == ']') return false;
            while (*p != ']') {
                if (*p < '0' || *p > '9') return false;
                repeat = repeat * 10 + uint64_t(*p - '0');
                if (repeat > count) return false;
                ++p;
            }
            ++p;
            field.repeat = uint32_t(repeat);
        }
        total += uint64_t(field.size) * field.repeat;
        if (total > count) return false;
        fields.push_back(field);
    }
    if (total != count) return false;
    if (count != 0 && std::fread(out, 1, count, file) != count) return false;
    uint8_t* at = out;
    for (const Field& field : fields) {
        for (uint32_t i = 0; i < field.repeat; ++i, at += field.size) {
            if (field.size == 2) {
                const uint16_t value = uint16_t(at[0] << 8 | at[1]);
                std::memcpy(at, &value, 2);
            } else if (field.size == 4) {
                const uint32_t value =
                    uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
                std::memcpy(at, &value, 4);
            }
        }
    }
    return true;
}

int64_t CQzvParse::Remaining() {
    const long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end > here ? int64_t(end - here) : 0;
}

bool CQzvParse::ReadLayer(int32_t number, MediaInfo* record) {
    uint8_t head[18];
    if (!ReadFields(file_, 18, "4,4,4,4,2", head)) {
        QzvMessage("GrabDapplor: Failed to read layer info header.");
        return false;
    }
    LayerRecord layer;
    layer.number = number;
    layer.top = int32_t(QzvHost32(head));
    layer.left = int32_t(QzvHost32(head + 4));
    const int32_t bottom = int32_t(QzvHost32(head + 8)), right = int32_t(QzvHost32(head + 12));
    layer.height = QzvToInt32(int64_t(bottom) - layer.top);
    layer.width = QzvToInt32(int64_t(right) - layer.left);
    const uint16_t channels = QzvHost16(head + 16);
    if (channels > layer.channels.size()) {
        QzvMessage("GrabDapplor: Too many Channels.");
        return false;
    }
    layer.channelCount = channels;
    for (uint16_t c = 0; c < channels; ++c) {
        uint8_t entry[6];
        if (!ReadFields(file_, 6, "2,4", entry)) {
            QzvMessage("GrabDapplor: Failed to read layer info header.");
            return false;
        }
        layer.channels[c].id = int16_t(QzvHost16(entry));
        layer.channels[c].length = QzvHost32(entry + 2);
    }
    // Blending, the layer mask data and the blending ranges.
    uint8_t blending[20];
    uint8_t nameLength = 0;
    char name[256] = {};
    if (!ReadFields(file_, 20, "4,4,1,1,1,1,4,4", blending) || !QzvSkip(file_, QzvHost32(blending + 16)) ||
        !QzvSkipSection(file_) || std::fread(&nameLength, 1, 1, file_) != 1 ||
        std::fread(name, 1, nameLength, file_) != nameLength ||
        !QzvSkip(file_, (4 - (1 + nameLength) % 4) % 4)) {
        QzvMessage("GrabDapplor: Failed to read layer info header.");
        return false;
    }
    // Additional blocks while they carry the block signature; the UTF-16 name among them.
    char16_t wideName[kQzvKeptNameUnits + 1] = {};
    for (;;) {
        uint8_t block[12];
        const long start = std::ftell(file_);
        if (!ReadFields(file_, 4, "4", block)) {
            std::fseek(file_, start, SEEK_SET);
            break;
        }
        if (QzvHost32(block) != kQzvBlockSignature) {
            std::fseek(file_, -4, SEEK_CUR);
            break;
        }
        if (!ReadFields(file_, 8, "4,4", block + 4)) break;
        const uint32_t key = QzvHost32(block + 4), length = QzvHost32(block + 8);
        const long end = std::ftell(file_) + long(length);
        if (key == kQzvUnicodeNameKey) {
            uint8_t unitCount[4];
            if (ReadFields(file_, 4, "4", unitCount) && QzvHost32(unitCount) <= kQzvMaxNameUnits) {
                const uint32_t units = QzvHost32(unitCount);
                uint8_t text[2 * kQzvMaxNameUnits];
                char layoutText[16];
                std::snprintf(layoutText, sizeof layoutText, "2[%u]", unsigned(units));
                if (units == 0 || ReadFields(file_, 2 * units, layoutText, text)) {
                    const uint32_t kept = std::min(units, kQzvKeptNameUnits);
                    for (uint32_t i = 0; i < kept; ++i) wideName[i] = char16_t(QzvHost16(text + 2 * i));
                    wideName[kept] = 0;
                }
            }
        }
        if (std::fseek(file_, end, SEEK_SET) != 0) break;
    }
    layers_.push_back(layer);
    StillStreamInfo still;
    still.id = number;
    std::memcpy(still.name, name, sizeof still.name);
    std::copy(std::begin(wideName), std::end(wideName), still.wideName);
    still.left = layer.left;
    still.top = layer.top;
    still.width = layer.width;
    still.height = layer.height;
    still.bitsPerPixel = 32;
    record->stills.push_back(still);
    record->frameCount += 1;
    return true;
}

bool CQzvParse::GrabDapplor(MediaInfo* record) {
    if (!file_ || !record) return false;
    record->frameCount = 0;
    layers_.clear();
    dataOffset_ = 0;
    std::rewind(file_);
    uint8_t header[26];
    if (!ReadFields(file_, 26, "4,2,1[6],2,4,4,2,2", header)) {
        QzvMessage("ReadFile Error");
        return false;
    }
    if (QzvHost32(header) != kQzvSignature) {
        QzvMessage("GrabDapplor: File is not a QZV file");
        return false;
    }
    if (QzvHost16(header + 4) != 1) {
        QzvMessage("GrabDapplor: File with a bad QZV version");
        return false;
    }
    if (QzvHost16(header + 24) != 3) {
        QzvMessage("GrabDapplor: File with a not supported color model");
        return false;
    }
    if (!QzvSkipSection(file_)) {
        QzvMessage("GrabDapplor: File failed to skip color model data");
        return false;
    }
    if (!QzvSkipSection(file_)) {
        QzvMessage("GrabDapplor: File failed to skip Image Resources Data");
        return false;
    }
    uint8_t length[4];
    if (!ReadFields(file_, 4, "4", length)) {
        QzvMessage("GrabDapplor: Failed to read length of layer and mask info.");
        return false;
    }
    const auto here = [this] { return uint32_t(std::max(0L, std::ftell(file_))); };
    if (QzvHost32(length) == 0) {
        dataOffset_ = here();
        return true;
    }
    if (!ReadFields(file_, 4, "4", length)) {
        QzvMessage("GrabDapplor: Failed to read length of layers info.");
        return false;
    }
    int32_t count = 0;
    if (QzvHost32(length) != 0) {
        uint8_t number[2];
        if (!ReadFields(file_, 2, "2", number)) {
            QzvMessage("GrabDapplor: Failed to read number of layers.");
            return false;
        }
        count = std::abs(int32_t(int16_t(QzvHost16(number))));
        if (count == 0) {
            QzvMessage("GrabDapplor: File has no Layers.");
            return false;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadLayer(i + 1, record)) {
            dataOffset_ = here();
            return false;
        }
    }
    dataOffset_ = here();
    return true;
}

bool CQzvParse::ReadChannel(std::FILE* file, int32_t rowLength, int32_t width, int32_t height, uint8_t* out) {
    if (!file || width < 0 || height < 0 || rowLength < width) return false;
    if (!out && width != 0 && height != 0) return false;
    uint8_t code[2];
    if (!ReadFields(file, 2, "2", code)) return false;
    const uint16_t compression = QzvHost16(code);
    const size_t w = size_t(width);
    if (compression == 0) {
        if (w * size_t(height) == 0) return QzvSkip(file, uint32_t(rowLength) * uint32_t(height));
        if (rowLength == width) return std::fread(out, 1, w * size_t(height), file) == w * size_t(height);
        for (int32_t y = 0; y < height; ++y)
            if (std::fread(out + w * size_t(y), 1, w, file) != w ||
                !QzvSkip(file, uint32_t(rowLength - width)))
                return false;
        return true;
    }
    if (compression != 1) return false;
    // The row byte counts grow as they are read, so a height the file cannot back (an empty layer
    // claims any height) ends at the file's end instead of reserving memory for it.
    std::vector<uint16_t> counts;
    for (int32_t y = 0; y < height; ++y) {
        if (!ReadFields(file, 2, "2", code)) return false;
        counts.push_back(QzvHost16(code));
    }
    std::vector<uint8_t> packed;
    for (int32_t y = 0; y < height; ++y) {
        packed.resize(counts[size_t(y)]);
        if (!packed.empty() && std::fread(packed.data(), 1, packed.size(), file) != packed.size())
            return false;
        if (w == 0) continue;
        uint8_t* row = out + w * size_t(y);
        std::fill(row, row + w, uint8_t(0));
        size_t x = 0;
        for (size_t i = 0; i < packed.size() && x < w;) {
            const int8_t control = int8_t(packed[i++]);
            if (control >= 0) {
                const size_t run = std::min<size_t>(size_t(control) + 1, packed.size() - i);
                const size_t kept = std::min(run, w - x);
                std::memcpy(row + x, packed.data() + i, kept);
                x += kept;
                i += run;
            } else if (control != -128) {
                if (i >= packed.size()) break;
                const size_t kept = std::min<size_t>(size_t(1 - control), w - x);
                std::fill(row + x, row + x + kept, packed[i++]);
                x += kept;
            }
        }
    }
    return true;
}

PixelRect CQzvParse::OpaqueBounds(const uint8_t* pixels, int32_t width, int32_t height) {
    int64_t bounds[4] = {width, height, -1, -1};
    if (width > 0 && height > 0)
        QzvWidenOpaque([&](int64_t y) { return pixels + 4 * size_t(width) * size_t(height - 1 - y); }, 0,
                       width, 0, height, bounds);
    return QzvBoundsRect(bounds, width, height);
}

bool CQzvParse::DecodeLayer(const LayerRecord& layer, int32_t canvasWidth, int32_t canvasHeight,
                            WinPIPixmap* target, bool wholeCanvas) {
    // The layer's place on the canvas, top-down, and the part of it inside the canvas.
    const int64_t left = wholeCanvas ? layer.left : 0, top = wholeCanvas ? layer.top : 0;
    const QzvLayerArea area = QzvAreaOf(layer, wholeCanvas, canvasWidth, canvasHeight);
    const int64_t x0 = area.x0, x1 = area.x1, y0 = area.y0, y1 = area.y1;
    const bool hasTransparency = area.hasTransparency;
    // Around the layer transparent white; the layer's own area starts opaque black so that a layer
    // without a transparency channel shows. A canvas the file does not back (an empty layer may claim
    // any size up to the limits) costs one copy of a made row per row, not a test per pixel.
    const size_t rowBytes = 4 * size_t(std::max(canvasWidth, 0));
    std::vector<uint8_t> outsideRow(rowBytes), crossingRow(rowBytes);
    for (int32_t x = 0; x < canvasWidth; ++x) {
        const bool inside = x >= x0 && x < x1;
        QzvPutPixel(outsideRow.data() + 4 * size_t(x), 0x00FFFFFFu);
        QzvPutPixel(crossingRow.data() + 4 * size_t(x),
                    inside ? (hasTransparency ? 0u : 0xFF000000u) : 0x00FFFFFFu);
    }
    for (int32_t y = 0; y < canvasHeight && rowBytes != 0; ++y)
        std::memcpy(QzvPictureRow(target, y), (y >= y0 && y < y1 ? crossingRow : outsideRow).data(),
                    rowBytes);
    const size_t w = size_t(layer.width), h = size_t(layer.height);
    std::vector<uint8_t> channel;
    for (int32_t c = 0; c < layer.channelCount; ++c) {
        const LayerRecord::Channel& entry = layer.channels[size_t(c)];
        if (entry.id < -1 || entry.id > 2) {
            if (!QzvSkip(file_, entry.length)) return false;
            continue;
        }
        // The file must hold at least the least encoding of the channel before its buffer is made.
        if (Remaining() < QzvLeastChannelBytes(layer.width, layer.height)) return false;
        channel.assign(w * h, 0);
        if (!ReadChannel(file_, layer.width, layer.width, layer.height, channel.data())) return false;
        // Blue, green, red, transparency in each pixel.
        const size_t byte = entry.id == -1 ? 3 : size_t(2 - entry.id);
        for (int64_t y = y0; y < y1; ++y) {
            uint8_t* row = QzvPictureRow(target, int32_t(y));
            const uint8_t* from = channel.data() + size_t(y - top) * w;
            for (int64_t x = x0; x < x1; ++x) row[4 * size_t(x) + byte] = from[size_t(x - left)];
        }
    }
    return true;
}

bool CQzvParse::RenderLayer(int32_t number, WinPIPixmap* target, bool wholeCanvas, PixelRect* crop) {
    if (!file_ || !target) return false;
    if (number < 1 || size_t(number) > layers_.size()) return false;
    if (std::fseek(file_, long(dataOffset_), SEEK_SET) != 0) return false;
    const LayerRecord& layer = layers_[size_t(number - 1)];
    if (layer.width < 0 || layer.height < 0) return false;
    int64_t canvasWidth = layer.width, canvasHeight = layer.height;
    if (wholeCanvas) {
        canvasWidth = canvasHeight = 0;
        for (const LayerRecord& each : layers_) {
            canvasWidth = std::max(canvasWidth, int64_t(each.left) + each.width);
            canvasHeight = std::max(canvasHeight, int64_t(each.top) + each.height);
        }
    }
    if (canvasWidth > kMaxSide || canvasHeight > kMaxSide || canvasWidth * canvasHeight > kMaxPixels ||
        int64_t(layer.width) * layer.height > kMaxPixels)
        return false;
    for (int32_t i = 0; i + 1 < number; ++i) {
        const LayerRecord& before = layers_[size_t(i)];
        for (int32_t c = 0; c < before.channelCount; ++c)
            if (!QzvSkip(file_, before.channels[size_t(c)].length)) return false;
    }
    target->Allocate(int32_t(canvasWidth), int32_t(canvasHeight), 32, nullptr, false, true);
    if (canvasWidth > 0 && canvasHeight > 0 &&
        (target->GetWidth() != canvasWidth || target->GetHeight() != canvasHeight || !target->GetBits()))
        return false;
    if (!DecodeLayer(layer, int32_t(canvasWidth), int32_t(canvasHeight), target, wholeCanvas)) return false;
    if (crop) {
        const PixelRect whole{0, 0, int32_t(canvasWidth), int32_t(canvasHeight)};
        // An empty canvas (a layer 0 pixels wide or high) has no rows to look at or cut.
        if (canvasWidth == 0 || canvasHeight == 0) {
            if (*crop == PixelRect{}) *crop = whole;
            return true;
        }
        if (*crop == PixelRect{}) {
            // Around the layer every pixel is transparent, so only the layer's part of the canvas is
            // searched; without a transparency channel that part is opaque throughout.
            const QzvLayerArea area = QzvAreaOf(layer, wholeCanvas, canvasWidth, canvasHeight);
            int64_t bounds[4] = {canvasWidth, canvasHeight, -1, -1};
            if (!area.Empty() && !area.hasTransparency) {
                bounds[0] = area.x0, bounds[1] = area.y0, bounds[2] = area.x1 - 1, bounds[3] = area.y1 - 1;
            } else if (!area.Empty()) {
                QzvWidenOpaque([&](int64_t y) { return QzvPictureRow(target, int32_t(y)); }, area.x0, area.x1,
                               area.y0, area.y1, bounds);
            }
            *crop = QzvBoundsRect(bounds, canvasWidth, canvasHeight);
        }
        if (*crop != whole) {
            // Crop counts rows in memory order.
            PixelRect inMemory = *crop;
            if (!target->IsTopDown()) inMemory.top = int32_t(canvasHeight) - crop->top - crop->height;
            target->Crop(inMemory);
        }
    }
    return true;
}
