// Mavrel's contour tracer and the byte layout of its read-out.
#include "title/layers/mavrel/Contours.h"

#include "title/layers/mavrel/Channels.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <list>
#include <new>
#include <vector>

namespace mavrel {

namespace {

// Turns a grid of samples into closed outlines and serialises them. Tracer::Run visits the cells
// between neighbouring samples row by row, and Cell starts, extends or joins the open chains in
// chains_, with left_ naming the chain that crosses the current cell's left edge. Join copies each
// closed chain into the Contour, which holds its own points, so the window is not needed once
// TraceContour returns. GetContourData and DeleteContour act on a contour only while its magic
// equals the tag below.
constexpr uint32_t kContourTag = 0xF7B94DE2u;
constexpr uint32_t kHeaderTag = 0xFF91553Cu;
constexpr int32_t kHeaderBytes = 56;

struct ContourPoint {
    double x;
    double y;
    int32_t column; // the column of the cell edge the point lies on (tracing only)
};

using Chain = std::deque<ContourPoint>;

// Shifting out the lowest byte first makes the stored order little-endian on every host: 56
// becomes 38 00 00 00 in hex.
void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

void PutF64(uint8_t* at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(bits >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

struct Contour {
    uint32_t magic = kContourTag;
    int32_t width = 0;
    int32_t height = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<std::vector<ContourPoint>> polylines;
};

namespace {

// The walk's state: the open chains in creation order and the contour the closed ones go to.
class Tracer {
public:
    Tracer(const ChannelAccess& window, double threshold, Contour& contour)
        : window_(window), t_(threshold), contour_(contour) {}

    void Run() {
        const int32_t W = window_.width, H = window_.height;
        // Both loops start at -1 so that the cells take in a ring of outside samples; a region
        // touching the border therefore still closes, and no chain is left open after the last
        // row.
        for (int32_t j = -1; j < H; ++j) {
            // A row's first cell has two outside samples on its left edge, so no chain can enter
            // there.
            left_ = chains_.end();
            for (int32_t i = -1; i < W; ++i) Cell(i, j);
        }
    }

private:
    using ChainRef = std::list<Chain>::iterator;

    double V(int32_t i, int32_t j) const {
        if (i < 0 || j < 0 || i >= window_.width || j >= window_.height) return -1;
        return window_.first[ptrdiff_t(j) * window_.stride + i];
    }
    bool In(int32_t i, int32_t j) const {
        const double v = V(i, j);
        // The test against 0 keeps the ring's -1 outside even when the threshold is negative.
        return v >= 0 && v >= t_;
    }
    // Fraction of the way from a to c at which the threshold is met: a = 0.2, c = 0.6 and t_ = 0.5
    // give 0.75. Beside an outside sample the crossing sits on the centre of the inside one, hence
    // 1 or 0. Callers ask only when one sample is in and the other out, so a - c is not zero.
    double F(double a, double c) const {
        if (a >= 0 && c >= 0) return (a - t_) / (a - c);
        return a < 0 && c >= 0 ? 1 : 0;
    }
    ContourPoint Widen(ContourPoint p) {
        contour_.minX = std::min(contour_.minX, p.x);
        contour_.minY = std::min(contour_.minY, p.y);
        contour_.maxX = std::max(contour_.maxX, p.x);
        contour_.maxY = std::max(contour_.maxY, p.y);
        return p;
    }
    // Chains run with the inside on their right, seen with y pointing down. A chain therefore
    // meets a cell's top edge with its back when nw is in and with its front when ne is in, and
    // the flag picks that end.
    ChainRef Search(int32_t column, bool back) {
        for (ChainRef c = chains_.begin(); c != chains_.end(); ++c)
            if (!c->empty() && (back ? c->back() : c->front()).column == column) return c;
        return chains_.end();
    }
    // X appended after Y's back; the same chain closes instead.
    void Join(ChainRef x, ChainRef y) {
        // Left and top crossings on the same chain mean the loop is complete. Its first point is
        // not repeated at the end.
        if (x == y) {
            contour_.polylines.emplace_back(x->begin(), x->end());
        } else {
            y->insert(y->end(), x->begin(), x->end());
        }
        // Erasing a list node invalidates the iterators to that node alone, so left_ is reset only
        // when it names x.
        if (left_ == x) left_ = chains_.end();
        chains_.erase(x);
    }

    // The first group of branches uses up a crossing on the left edge, the later ones handle the
    // top, right and bottom; done ends the cell once its crossings are all linked. In a saddle the
    // inside diagonal stays connected: with nw and se in, left links to bottom and top to right.
    void Cell(int32_t i, int32_t j) {
        const bool nw = In(i, j), ne = In(i + 1, j), sw = In(i, j + 1), se = In(i + 1, j + 1);
        ContourPoint bp{};
        ContourPoint rp{};
        // Samples sit at half-integer centres, so i = 3 with a fraction of 0.75 gives x = 4.25.
        // Only bottom and right crossings are made here; the left and top ones were added by
        // earlier cells.
        if (sw != se) bp = Widen({i + 0.5 + F(V(i, j + 1), V(i + 1, j + 1)), j + 1.5, i});
        if (ne != se) rp = Widen({i + 1.5, j + 0.5 + F(V(i + 1, j), V(i + 1, j + 1)), i + 1});
        const ChainRef none = chains_.end();
        bool done = false;
        bool lastTwoOnly = false;
        if (nw && !sw && se && left_ != none) {
            left_->push_front(bp);
            left_ = none;
        } else if (nw && !sw && !se && !ne && left_ != none) {
            const ChainRef top = Search(i, true);
            if (top != none) Join(left_, top);
            left_ = none;
            lastTwoOnly = true;
        } else if (nw && !sw && !se && ne && left_ != none) {
            left_->push_front(rp);
            done = true;
        } else if (!nw && sw && ne && left_ != none) {
            const ChainRef top = Search(i, false);
            if (top != none) Join(top, left_);
            left_ = none;
        } else if (!nw && sw && !ne && !se && left_ != none) {
            left_->push_back(bp);
            left_ = none;
            done = true;
        } else if (!nw && sw && !ne && se && left_ != none) {
            left_->push_back(rp);
            done = true;
        }
        if (done) return;
        if (!lastTwoOnly) {
            if (ne && !se && sw) {
                left_ = chains_.insert(chains_.end(), Chain{rp, bp});
                return;
            }
            if (ne && !se && !sw && !nw) {
                left_ = Search(i, false);
                if (left_ != none) left_->push_front(rp);
                return;
            }
            if (!ne && se && nw) {
                left_ = Search(i, true);
                if (left_ != none) left_->push_back(rp);
                return;
            }
            if (!ne && se && !nw && !sw) {
                left_ = chains_.insert(chains_.end(), Chain{bp, rp});
                return;
            }
        }
        if (nw && !ne && sw && !se) {
            const ChainRef top = Search(i, true);
            if (top != none) top->push_back(bp);
        } else if (!nw && ne && !sw && se) {
            const ChainRef top = Search(i, false);
            if (top != none) top->push_front(bp);
        }
    }

    const ChannelAccess& window_;
    double t_;
    Contour& contour_;
    // Must stay declared before left_, whose initialiser calls chains_.end(). A list also keeps
    // left_ valid while other chains are added or erased.
    std::list<Chain> chains_;
    ChainRef left_ = chains_.end();
};

} // namespace

Contour* TraceContour(const ChannelAccess& window, double threshold) {
    Contour* contour = new (std::nothrow) Contour;
    if (contour == nullptr) return nullptr;
    try {
        // A null first or a negative size counts as an empty grid and yields a contour without
        // polylines, not a null result.
        const int32_t w = window.first == nullptr ? 0 : std::max(0, window.width);
        const int32_t h = window.first == nullptr ? 0 : std::max(0, window.height);
        contour->width = w;
        contour->height = h;
        contour->minX = w;
        contour->minY = h;
        ChannelAccess sized = window;
        sized.width = w;
        sized.height = h;
        Tracer(sized, threshold, *contour).Run();
    } catch (const std::bad_alloc&) {
        delete contour;
        return nullptr;
    }
    return contour;
}

Contour* TraceChannel(const void* channel, double threshold) {
    ChannelAccess access{};
    BeginChannelAccess(&access, channel, 0, 0, INT32_MAX, INT32_MAX);
    // The contour keeps no pointer into the channel, so access can end before it is returned.
    // TraceContour turns a failed allocation into null, so the end call is reached then too.
    Contour* contour = TraceContour(access, threshold);
    EndChannelAccess(&access);
    return contour;
}

int32_t GetContourData(const Contour* contour, uint8_t* header, uint8_t* buffer, int32_t bufferSize) {
    if (contour == nullptr || contour->magic != kContourTag) return 0;
    uint64_t points = 0;
    for (const auto& line : contour->polylines) points += line.size();
    // Eight bytes head each polyline and sixteen hold each point. A 1 × 1 channel at or above the
    // threshold gives one polyline of four points: 8 + 64 = 72.
    const uint64_t needed = 8 * uint64_t(contour->polylines.size()) + 16 * points;
    bool filled = true;
    // With a null buffer filled stays true, so a caller can first ask for the size, reported at
    // header + 16.
    if (buffer != nullptr) {
        filled = bufferSize >= 0 && uint64_t(bufferSize) >= needed;
        if (filled) {
            uint8_t* at = buffer;
            for (const auto& line : contour->polylines) {
                PutU32(at, 0);
                PutU32(at + 4, uint32_t(line.size()));
                at += 8;
                for (const ContourPoint& p : line) {
                    PutF64(at, p.x);
                    PutF64(at + 8, contour->height - p.y);
                    at += 16;
                }
            }
        }
    }
    // The first four header bytes are input and stay as the caller set them. This check follows
    // the buffer, so a refused header can return 0 with the buffer already written.
    if (header == nullptr || int32_t(GetU32(header)) < kHeaderBytes) return 0;
    PutU32(header + 4, kHeaderTag);
    PutU32(header + 8, uint32_t(contour->polylines.size()));
    PutU32(header + 12, uint32_t(points));
    PutU32(header + 16, uint32_t(needed));
    PutU32(header + 20, 0);
    PutF64(header + 24, contour->minX);
    // The flip swaps which y is larger: with height 10, a minY of 2 is stored as 8 and a maxY of 7
    // as 3.
    PutF64(header + 32, contour->height - contour->minY);
    PutF64(header + 40, contour->maxX);
    PutF64(header + 48, contour->height - contour->maxY);
    return filled ? 1 : 0;
}

void DeleteContour(Contour* contour) {
    if (contour != nullptr && contour->magic == kContourTag) {
        contour->magic = 0;
        delete contour;
    }
}

} // namespace mavrel
