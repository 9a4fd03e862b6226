// The waveform monitor's trace: every sampled source pixel deposits brightness at the height of its
// level, then the chroma envelope, the colour-difference traces, the extremes bars and the probe.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "video/scopes/Waveform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pruvel {
namespace {

constexpr int32_t kNoMinimum = 32768;

// One channel deposit: amount, the channel (0 red, 1 green, 2 blue) and its cap.
struct Deposit {
    int32_t channel = 0;
    int32_t amount = 0;
    int32_t cap = 255;
};

// The deposits of one trace colour and the limits of the channels it does not deposit in.
struct TraceColour {
    Deposit deposits[3];
    int32_t count = 0;
    int32_t limit[3] = {255, 255, 255};
};

constexpr TraceColour kLumaColour{{{0, 5, 109}, {1, 50, 255}, {2, 25, 185}}, 3, {255, 255, 255}};
constexpr TraceColour kRedPanel{{{0, 43, 216}}, 1, {255, 100, 50}};
constexpr TraceColour kGreenPanel{{{1, 43, 216}}, 1, {50, 255, 50}};
constexpr TraceColour kBluePanel{{{2, 51, 255}, {1, 23, 117}}, 2, {205, 255, 255}};

// The colours whose deposits are counted add at most 127 per deposit.
constexpr bool SmallAmounts(const TraceColour& colour) {
    for (int32_t d = 0; d < colour.count; ++d)
        if (colour.deposits[d].amount > 127) return false;
    return true;
}
static_assert(SmallAmounts(kLumaColour) && SmallAmounts(kRedPanel) && SmallAmounts(kGreenPanel) &&
              SmallAmounts(kBluePanel));

struct Extremes {
    int32_t max = 0;
    int32_t min = kNoMinimum;
    void Take(int32_t level) {
        max = std::max(max, level);
        min = std::min(min, level);
    }
};

// A histogram grows past this many bytes only for scope areas far wider than any screen; such areas
// are drawn sample by sample.
constexpr size_t kMostCountBytes = size_t(32) << 20;
// The code of a sample that is not counted.
constexpr uint16_t kSkipped = 0xFFFF;

#if defined(__SSE2__)
// The deposits of one trace colour with fixed amounts on runs of blue, green, red, alpha words, eight at a
// time, each some times over (as Trace::Deposited): per channel, the limit, then the amount times-fold
// up to the cap, in signed 16-bit lanes (a channel, plus at most 255 times an amount of at most 127).
class RowDeposit {
public:
    RowDeposit(const TraceColour& colour, const int32_t added[3]) {
        int16_t amount[3] = {0, 0, 0}, limit[3], cap[3];
        for (int k = 0; k < 3; ++k) limit[k] = cap[k] = int16_t(colour.limit[k]);
        for (int32_t d = 0; d < colour.count; ++d) {
            const Deposit& deposit = colour.deposits[d];
            amount[deposit.channel] = int16_t(added[d]);
            cap[deposit.channel] = int16_t(deposit.cap);
        }
        // Lanes in memory order: blue, green, red, alpha (left as it is, then set to 255).
        amount_ = _mm_setr_epi16(amount[2], amount[1], amount[0], 0, amount[2], amount[1], amount[0], 0);
        limit_ = _mm_setr_epi16(limit[2], limit[1], limit[0], 255, limit[2], limit[1], limit[0], 255);
        cap_ = _mm_setr_epi16(cap[2], cap[1], cap[0], 255, cap[2], cap[1], cap[0], 255);
    }

    // Deposits on the eight words at pixels, each times[i]-fold (at most 255); words whose lane of none
    // is set are left as they are.
    void Eight(uint32_t* pixels, __m128i times, __m128i none) const {
        Four(pixels, _mm_unpacklo_epi16(times, times), _mm_unpacklo_epi16(none, none));
        Four(pixels + 4, _mm_unpackhi_epi16(times, times), _mm_unpackhi_epi16(none, none));
    }

private:
    // times2: each word's count twice over; none2: all ones for a word left as it is.
    void Four(uint32_t* pixels, __m128i times2, __m128i none2) const {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        const __m128i zero = _mm_setzero_si128();
        const __m128i first = Channels(_mm_unpacklo_epi8(words, zero), _mm_unpacklo_epi32(times2, times2));
        const __m128i second = Channels(_mm_unpackhi_epi8(words, zero), _mm_unpackhi_epi32(times2, times2));
        const __m128i made =
            _mm_or_si128(_mm_packus_epi16(first, second), _mm_set1_epi32(int32_t(0xFF000000u)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
                         _mm_or_si128(_mm_and_si128(none2, words), _mm_andnot_si128(none2, made)));
    }
    __m128i Channels(__m128i channels, __m128i times) const {
        return _mm_min_epi16(_mm_add_epi16(_mm_min_epi16(channels, limit_), _mm_mullo_epi16(times, amount_)),
                             cap_);
    }

    __m128i amount_, limit_, cap_;
};
#endif

class Trace {
public:
    Trace(WFMonitorParams& params, const ScopeRect& area, const WaveformGeometry& g,
          const ScopeSurface& surface, const ScopeRect& clip)
        : params_(params), area_(area), g_(g), surface_(surface), clip_(clip),
          argb_((params.flags & kWfmArgbBytes) != 0), ayuv_((params.flags & kWfmAyuv) != 0) {}

    void Run(bool bySample) {
        // Modes other than 1 to 3 have no trace: background and graticule only.
        if (params_.mode < 1 || params_.mode > 3) return;
        const bool sourced = params_.source != nullptr && params_.sourceHeight > 0;
        if (sourced) {
            // The plain form also where the counted form finds no memory for its counts.
            if (bySample || !Countable() || !Count()) Sample();
        }
        if ((params_.flags & kWfmExtremes) != 0) Bars();
        if ((params_.flags & kWfmProbe) != 0 && sourced) Probe();
    }

private:
    uint32_t Pixel(int32_t row, int32_t column) const {
        const auto* line =
            reinterpret_cast<const uint8_t*>(params_.source) + int64_t(row) * params_.sourceRowBytes;
        return reinterpret_cast<const uint32_t*>(line)[column];
    }

    static int32_t Byte(uint32_t s, int n) { return int32_t((s >> (8 * n)) & 0xFF); }

    void Rgb(uint32_t s, int32_t& red, int32_t& green, int32_t& blue) const {
        if (argb_) {
            red = Byte(s, 1), green = Byte(s, 2), blue = Byte(s, 3);
        } else {
            red = Byte(s, 2), green = Byte(s, 1), blue = Byte(s, 0);
        }
    }

    int32_t LumaCode(uint32_t s) const {
        if (ayuv_) return Byte(s, 2);
        int32_t red, green, blue;
        Rgb(s, red, green, blue);
        const uint8_t* luma = LumaTable();
        return luma[red] + luma[256 + green] + luma[512 + blue];
    }

    void Differences(uint32_t s, int32_t& cb, int32_t& cr) const {
        if (ayuv_) {
            cb = Byte(s, 1) - 128;
            cr = Byte(s, 0) - 128;
            return;
        }
        int32_t red, green, blue;
        Rgb(s, red, green, blue);
        ColourDifferences(red, green, blue, params_.blackLevel == 16, cb, cr);
    }

    // The sub-panel column of trace column X (relative to m) in panel P.
    int32_t Column(int32_t panel, int32_t k, int32_t x) const {
        return area_.left + panel + k * (g_.subWidth + g_.gap) + x;
    }

    // The amount each deposit of the colour adds with the weight (16.16).
    static void Amounts(const TraceColour& colour, int64_t weight, int32_t added[3]) {
        for (int32_t d = 0; d < colour.count; ++d)
            added[d] = int32_t((colour.deposits[d].amount * weight + 32768) >> 16);
    }

    // The pixel p after the colour's deposits of the amounts, each times-fold, every channel limited;
    // argb: the pixel's channels are read from bytes 1, 2, 3.
    static uint32_t Deposited(uint32_t p, const TraceColour& colour, const int32_t added[3], int32_t times,
                              bool argb) {
        int32_t channel[3];
        if (argb) {
            channel[0] = Byte(p, 1), channel[1] = Byte(p, 2), channel[2] = Byte(p, 3);
        } else {
            channel[0] = Byte(p, 2), channel[1] = Byte(p, 1), channel[2] = Byte(p, 0);
        }
        for (int k = 0; k < 3; ++k) channel[k] = std::min(channel[k], colour.limit[k]);
        for (int32_t d = 0; d < colour.count; ++d) {
            const Deposit& deposit = colour.deposits[d];
            channel[deposit.channel] = std::min(channel[deposit.channel] + times * added[d], deposit.cap);
        }
        return 0xFF000000u | (uint32_t(channel[0]) << 16) | (uint32_t(channel[1]) << 8) |
               uint32_t(channel[2]);
    }

    // Adds weighted deposits to the pixel at (x, y), limiting every channel.
    void DepositAt(int32_t x, int32_t y, const TraceColour& colour, int64_t weight) const {
        if (!Contains(clip_, x, y)) return;
        int32_t added[3];
        Amounts(colour, weight, added);
        uint32_t* pixel = surface_.At(x, y);
        *pixel = Deposited(*pixel, colour, added, 1, argb_);
    }

    // A level on its truncated row, the lower pixel with the lower weight, the one above with the upper.
    void DepositLevel(int32_t x, int64_t level, const TraceColour& colour) const {
        const int64_t scaled = level * g_.gain;
        const int64_t fraction = scaled & 0xFFFF;
        const int32_t row = TraceRow(g_, area_.top, level);
        DepositAt(x, row, colour, 65536 - fraction);
        DepositAt(x, row - 1, colour, fraction);
    }

    void Fill(int32_t x, int32_t fromRow, int32_t toRow, uint32_t value, bool onlyDark) const {
        for (int32_t y = fromRow; y > toRow; --y) {
            if (!Contains(clip_, x, y)) continue;
            uint32_t* pixel = surface_.At(x, y);
            if (onlyDark && Byte(*pixel, 1) >= 0x60) continue;
            *pixel = value;
        }
    }

    void Sample() {
        const LineWalk walk = WalkLines(params_.lineCount, params_.singleLine, params_.sourceHeight);
        const bool split = (params_.flags & kWfmFieldSplit) != 0;
        const int32_t rightParity = (params_.flags & kWfmOddRight) != 0 ? 1 : 0;
        const bool skipClear = (params_.flags & kWfmSkipTransparent) != 0;
        // The pointer starts at the source whatever the first index; both stay inside the source.
        for (int64_t n = walk.first, row = 0; n < params_.sourceHeight && row < params_.sourceHeight;
             n += walk.step, row += walk.step) {
            const int32_t panel = split && (n & 1) == rightParity ? g_.rightPanel : g_.m;
            for (int32_t x = 0; x <= g_.xEnd - g_.m; ++x) {
                const uint32_t s = Pixel(int32_t(row), int32_t((int64_t(x) * g_.step) >> 16));
                if (skipClear && (s >> 24) == 0) continue;
                if (params_.mode == 3)
                    Parade(s, panel, x);
                else if (params_.mode == 1 || params_.mode == 2)
                    Luma(s, panel, x);
            }
        }
    }

    // The counted form. Every deposit of one trace colour on a pixel takes each channel it adds to up to
    // the same cap and only lowers the others to their limits, so the deposits on a pixel give the same
    // pixel in any order, n deposits of one amount as one of n times it, and any amount past 255 as 255.
    // So each trace column keeps a count per code (the byte value its level comes from; a line adds
    // at most one to it, so 16 bits hold the count of any source of at most 65535 lines visited), and
    // the deposits are made once per code met. The plain form (Sample) is taken where that does
    // not hold: destination channels read in the other byte order (they turn with each write), the
    // chroma envelope (it reads pixels between deposits), the colour trace (amounts per sample), and
    // parade panels whose columns meet (two colours on one pixel).
    bool Countable() const {
        const uint32_t flags = params_.flags;
        if (argb_ || (flags & (kWfmComposite | kWfmColourTrace)) != 0) return false;
        const int64_t columns = int64_t(g_.xEnd) - g_.m + 1;
        const int64_t panels = (flags & kWfmFieldSplit) != 0 ? 2 : 1, subs = params_.mode == 1 ? 1 : 3;
        if (columns <= 0 || size_t(columns * panels * subs) > kMostCountBytes / 512) return false;
        const LineWalk walk = WalkLines(params_.lineCount, params_.singleLine, params_.sourceHeight);
        if (walk.first < params_.sourceHeight && (int64_t(params_.sourceHeight) - 1) / walk.step + 1 > 65535)
            return false;
        if (params_.mode != 3) return true;
        // Parade: the column spans of different panels must not meet.
        std::pair<int64_t, int64_t> spans[6]; // start, sub-panel
        int32_t made = 0;
        for (int64_t p = 0; p < panels; ++p)
            for (int32_t k = 0; k < 3; ++k) spans[made++] = {Column(p == 0 ? g_.m : g_.rightPanel, k, 0), k};
        for (int32_t i = 0; i < made; ++i)
            for (int32_t j = 0; j < made; ++j) {
                const auto &a = spans[i], &b = spans[j];
                if (a.second != b.second && a.first <= b.first && b.first < a.first + columns) return false;
            }
        return true;
    }

    // False, with nothing drawn, when memory for the counts is short.
    bool Count() {
        const int32_t columns = g_.xEnd - g_.m + 1;
        const bool split = (params_.flags & kWfmFieldSplit) != 0;
        const int32_t panels = split ? 2 : 1, subs = params_.mode == 1 ? 1 : 3;
        // The luma of a line of blue, green, red, alpha words is worked out for the whole line at once
        // when most of its pixels are sampled (the trace at least half as wide as the source).
        const bool wholeLines = !ayuv_ && params_.mode != 3 && int64_t(columns) * 2 >= params_.sourceWidth;
        // counts[((panel * subs + k) * 256 + code) * columns + x]: neighbouring samples of one level are
        // neighbours here. lineCodes has three rows whatever the mode.
        std::vector<uint16_t> counts, lineCodes;
        std::vector<int32_t> sourceColumn;
        std::vector<uint8_t> lineLuma;
        if (!TakeCountStorage(counts, size_t(panels) * subs * size_t(columns) * 256) ||
            !TakeCountStorage(sourceColumn, size_t(columns)) ||
            !TakeCountStorage(lineCodes, 3 * size_t(columns)) ||
            !TakeCountStorage(lineLuma, wholeLines ? size_t(params_.sourceWidth) : 0))
            return false;
        for (int32_t x = 0; x < columns; ++x) sourceColumn[size_t(x)] = int32_t((int64_t(x) * g_.step) >> 16);
        const LineWalk walk = WalkLines(params_.lineCount, params_.singleLine, params_.sourceHeight);
        const int32_t rightParity = (params_.flags & kWfmOddRight) != 0 ? 1 : 0;
        const bool skipClear = (params_.flags & kWfmSkipTransparent) != 0;
        const bool studio = params_.blackLevel == 16;
        for (int64_t n = walk.first, row = 0; n < params_.sourceHeight && row < params_.sourceHeight;
             n += walk.step, row += walk.step) {
            const int32_t panel = split && (n & 1) == rightParity ? 1 : 0;
            const auto* line = reinterpret_cast<const uint32_t*>(
                reinterpret_cast<const uint8_t*>(params_.source) + row * params_.sourceRowBytes);
            uint16_t* const base = counts.data() + size_t(panel) * subs * size_t(columns) * 256;
            const int32_t* const from = sourceColumn.data();
            const size_t stride = size_t(columns);
            if (wholeLines) LumaCodes(line, params_.sourceWidth, lineLuma.data());
            const uint8_t* const luma = lineLuma.data();
            if (wholeLines && params_.mode == 1 && !skipClear) {
                // The plain luma trace: each sample counted straight from its line's codes.
                CountLine(base, stride, luma, from, columns);
                continue;
            }
            // The codes of the line's samples per sub-panel first (kSkipped for a sample left out; rows
            // past the mode's sub-panels are not read), then the counts: two short loops run faster
            // than one.
            uint16_t* const codes = lineCodes.data();
            const size_t row2 = stride, row3 = 2 * stride;
            // One loop per kind of sample, so that no choice is made per sample.
            const auto codeLine = [=](auto code) {
                for (int32_t x = 0; x < columns; ++x) {
                    const uint32_t s = line[from[x]];
                    uint16_t* at = codes + x;
                    if (skipClear && (s >> 24) == 0)
                        at[0] = at[row2] = at[row3] = kSkipped;
                    else
                        code(s, x, at);
                }
            };
            if (params_.mode == 3) {
                codeLine([this, row2, row3](uint32_t s, int32_t, uint16_t* at) {
                    int32_t red, green, blue;
                    ParadeColours(s, red, green, blue);
                    at[0] = uint16_t(red), at[row2] = uint16_t(green), at[row3] = uint16_t(blue);
                });
            } else if (ayuv_) {
                codeLine([row2, row3](uint32_t s, int32_t, uint16_t* at) {
                    at[0] = uint16_t(Byte(s, 2)), at[row2] = uint16_t(Byte(s, 1)),
                    at[row3] = uint16_t(Byte(s, 0));
                });
            } else {
                const bool differences = params_.mode == 2;
                codeLine([=, this](uint32_t s, int32_t x, uint16_t* at) {
                    at[0] = uint16_t(wholeLines ? luma[from[x]] : LumaCode(s));
                    if (!differences) return;
                    int32_t cb, cr;
                    ColourDifferences(Byte(s, 2), Byte(s, 1), Byte(s, 0), studio, cb, cr);
                    at[row2] = uint16_t(cb + 128), at[row3] = uint16_t(cr + 128);
                });
            }
            for (int32_t k = 0; k < subs; ++k) {
                uint16_t* const kBase = base + size_t(k) * stride * 256;
                const uint16_t* const kCodes = codes + size_t(k) * stride;
                for (int32_t x = 0; x < columns; ++x)
                    if (kCodes[x] != kSkipped) ++kBase[size_t(x) + size_t(kCodes[x]) * stride];
            }
        }
        for (int32_t panel = 0; panel < panels; ++panel)
            for (int32_t k = 0; k < subs; ++k) {
                const uint16_t* at =
                    counts.data() + (size_t(panel) * subs + size_t(k)) * size_t(columns) * 256;
                const int32_t first = Column(panel == 0 ? g_.m : g_.rightPanel, k, 0);
                if (params_.mode != 3)
                    DepositCounts<kLumaColour>(at, columns, first, k, k == 0 ? &luma_ : nullptr);
                else if (k == 0)
                    DepositCounts<kRedPanel>(at, columns, first, k, &colourExtremes_[0]);
                else if (k == 1)
                    DepositCounts<kGreenPanel>(at, columns, first, k, &colourExtremes_[1]);
                else
                    DepositCounts<kBluePanel>(at, columns, first, k, &colourExtremes_[2]);
            }
        return true;
    }

    // The deposits of one sub-panel's counts (256 rows of columns, one per code), and the extremes of
    // the levels met. The colour is a constant, so that its deposits unroll.
    template <const TraceColour& colour>
    void DepositCounts(const uint16_t* at, int32_t columns, int32_t first, int32_t k, Extremes* extremes) {
        // The columns inside the clip; the extremes take every column.
        const int32_t from = std::clamp(clip_.left - first, 0, columns);
        const int32_t to = std::clamp(clip_.right - first, from, columns);
        for (int32_t code = 0; code < 256; ++code, at += columns) {
            const bool met = AnyCounted(at, columns);
            if (extremes != nullptr && met) extremes->Take(CountedLevel(k, code));
            const uint16_t* const inside = at + from;
            const int32_t count = to - from;
            if (!met || (count < columns && !AnyCounted(inside, count))) continue;
            // The level's two rows and amounts, once for all its columns (as DepositLevel).
            const int32_t level = CountedLevel(k, code);
            const int64_t fraction = (int64_t(level) * g_.gain) & 0xFFFF;
            const int32_t row = TraceRow(g_, area_.top, level);
            int32_t lower[3], upper[3];
            Amounts(colour, 65536 - fraction, lower);
            Amounts(colour, fraction, upper);
            const auto rowAt = [this, first, from](int32_t y) {
                return y >= clip_.top && y < clip_.bottom ? surface_.At(first + from, y) : nullptr;
            };
            uint32_t* const lowerRow = rowAt(row);
            uint32_t* const upperRow = rowAt(row - 1);
            int32_t x = 0;
#if defined(__SSE2__)
            const RowDeposit lowerDeposit(colour, lower), upperDeposit(colour, upper);
            for (; x + 8 <= count; x += 8) {
                const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inside + x));
                const __m128i none = _mm_cmpeq_epi16(counts, _mm_setzero_si128());
                if (_mm_movemask_epi8(none) == 0xFFFF) continue;
                // min(count, 255) without a signed comparison.
                const __m128i times = _mm_subs_epu16(counts, _mm_subs_epu16(counts, _mm_set1_epi16(255)));
                if (lowerRow != nullptr) lowerDeposit.Eight(lowerRow + x, times, none);
                if (upperRow != nullptr) upperDeposit.Eight(upperRow + x, times, none);
            }
#endif
            for (; x < count; ++x) {
                if (inside[x] == 0) continue;
                const int32_t times = std::min<int32_t>(inside[x], 255);
                if (lowerRow != nullptr) lowerRow[x] = Deposited(lowerRow[x], colour, lower, times, false);
                if (upperRow != nullptr) upperRow[x] = Deposited(upperRow[x], colour, upper, times, false);
            }
        }
    }

    // Adds one to counts[x + codes[from[x]] x stride] for each x below columns. Kept apart, so that its
    // few values stay in registers.
    [[gnu::noinline]] static void CountLine(uint16_t* counts, size_t stride, const uint8_t* codes,
                                            const int32_t* from, int32_t columns) {
        for (int32_t x = 0; x < columns; ++x) ++counts[size_t(x) + size_t(codes[from[x]]) * stride];
    }

    // Whether any of count counts is not zero.
    static bool AnyCounted(const uint16_t* at, int32_t count) {
        uint16_t any = 0;
        for (int32_t x = 0; x < count; ++x) any |= at[x];
        return any != 0;
    }

    // The level of a counted code of sub-panel k: code + offset, but for the colour differences of AYUV
    // pixels (mode 2) their scaled level.
    int32_t CountedLevel(int32_t k, int32_t code) const {
        if (params_.mode != 2 || k == 0 || !ayuv_) return code + g_.offset;
        return ((code - 128) + g_.offset) * 220 / 256 + 4 + 128;
    }

    // Red, green and blue of a parade sample (AYUV converted when its bytes are Cr, Cb, Y).
    void ParadeColours(uint32_t s, int32_t& red, int32_t& green, int32_t& blue) const {
        if (!argb_ && ayuv_) {
            const int64_t y16 = int64_t(Byte(s, 2) - 16) * 76293;
            const int64_t cr = Byte(s, 0) - 128, cb = Byte(s, 1) - 128;
            red = int32_t(std::clamp<int64_t>((y16 + cr * 104597) >> 16, 0, 255));
            green = int32_t(std::clamp<int64_t>((y16 - cb * 25674 - cr * 53279) >> 16, 0, 255));
            blue = int32_t(std::clamp<int64_t>((y16 + cb * 132201) >> 16, 0, 255));
        } else {
            Rgb(s, red, green, blue);
        }
    }

    void Parade(uint32_t s, int32_t panel, int32_t x) {
        int32_t red, green, blue;
        ParadeColours(s, red, green, blue);
        const int32_t levels[3] = {red + g_.offset, green + g_.offset, blue + g_.offset};
        static constexpr const TraceColour* kPanels[3] = {&kRedPanel, &kGreenPanel, &kBluePanel};
        for (int k = 0; k < 3; ++k) {
            colourExtremes_[k].Take(levels[k]);
            DepositLevel(Column(panel, k, x), levels[k], *kPanels[k]);
        }
    }

    void Luma(uint32_t s, int32_t panel, int32_t x) {
        const int32_t level = LumaCode(s) + g_.offset;
        luma_.Take(level);
        const int32_t column = Column(panel, 0, x);
        if ((params_.flags & kWfmColourTrace) != 0) {
            const TraceColour own{
                {{0, Byte(s, 2) >> 1, 235}, {1, Byte(s, 1) >> 1, 235}, {2, Byte(s, 0) >> 1, 235}},
                3,
                {255, 255, 255}};
            DepositLevel(column, level, own);
        } else {
            DepositLevel(column, level, kLumaColour);
        }
        const bool envelope = (params_.flags & kWfmComposite) != 0;
        if (!envelope && params_.mode != 2) return;
        int32_t cb, cr;
        Differences(s, cb, cr);
        if (envelope) {
            int32_t c = ChromaMagnitudeTable()[std::abs(cr) + 160 * std::abs(cb)];
            if (ayuv_) c = c * 220 / 256;
            if (c > 0) {
                const int32_t hi = std::min(level + c, g_.topLevel);
                const int32_t lo = std::max(level - c, 0);
                Fill(column, RoundedRow(g_, area_.top, lo), RoundedRow(g_, area_.top, hi), 0xFF007F3Fu, true);
            }
        }
        if (params_.mode == 2) {
            int32_t cbLevel = cb + g_.offset, crLevel = cr + g_.offset;
            if (ayuv_) {
                cbLevel = cbLevel * 220 / 256 + 4;
                crLevel = crLevel * 220 / 256 + 4;
            }
            DepositLevel(Column(panel, 1, x), cbLevel + 128, kLumaColour);
            DepositLevel(Column(panel, 2, x), crLevel + 128, kLumaColour);
        }
    }

    void Bar(int32_t x, const Extremes& extremes) const {
        if (extremes.min == kNoMinimum) return;
        const int32_t from = RoundedRow(g_, area_.top, extremes.min);
        const int32_t to = RoundedRow(g_, area_.top, extremes.max);
        Fill(x, from, to, 0xFFA647FFu, false);
        Fill(x + 1, from, to, 0xFFA647FFu, false);
    }

    void Bars() const {
        if (params_.mode == 3) {
            for (int k = 0; k < 3; ++k)
                Bar(area_.left + k * (g_.subWidth + g_.gap) + g_.xEnd + 2, colourExtremes_[k]);
        } else if (params_.mode == 1 || params_.mode == 2) {
            Bar(area_.left + g_.xEnd + 4, luma_);
        }
    }

    void Run9(int32_t start, int32_t row) const {
        for (int32_t x = start; x < start + 9; ++x)
            if (Contains(clip_, x, row)) *surface_.At(x, row) = 0xFFFF00FFu;
    }

    void Probe() {
        params_.probeX = params_.sourceWidth / 2;
        params_.probeY = params_.sourceHeight / 4;
        const uint32_t s = Pixel(params_.probeY, params_.probeX);
        const int32_t level = LumaCode(s) + g_.offset;
        const int64_t factor = params_.mode == 2 || params_.mode == 3
                                   ? int64_t(g_.subWidth) * 65536 / params_.sourceWidth
                                   : int64_t(g_.xEnd - g_.m) * 65536 / params_.sourceWidth;
        const int32_t across = int32_t((params_.probeX * factor) >> 16);
        Run9(area_.left + g_.m + across - 4, RoundedRow(g_, area_.top, level));
        if (params_.mode != 2) return;
        const int64_t cbLevel = 127 + (((int64_t(Byte(s, 0)) - level) * 36828 + 32768) >> 16);
        const int64_t crLevel = 127 + (((int64_t(Byte(s, 2)) - level) * 46745 + 32768) >> 16);
        const int32_t stride = g_.subWidth + g_.gap;
        Run9(area_.left + stride + g_.m + across - 4, RoundedRow(g_, area_.top, cbLevel));
        Run9(area_.left + 2 * stride + g_.m + across - 4, RoundedRow(g_, area_.top, crLevel));
    }

    WFMonitorParams& params_;
    const ScopeRect area_;
    const WaveformGeometry& g_;
    const ScopeSurface& surface_;
    const ScopeRect clip_;
    const bool argb_;
    const bool ayuv_;
    Extremes luma_;
    Extremes colourExtremes_[3];
};

} // namespace

void DrawWaveformTrace(WFMonitorParams& params, const ScopeRect& area, const WaveformGeometry& g,
                       const ScopeSurface& surface, const ScopeRect& clip, bool bySample) {
    Trace(params, area, g, surface, clip).Run(bySample);
}

} // namespace pruvel
