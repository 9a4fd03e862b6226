// Menu compilation: the still, subpicture and highlight streams of one menu, the automatic button
// routing and the copy of button commands into a menu's highlight segment.
#include "dvd/operations/engine/MenuCompiler.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "dvd/files/FileSpec.h"
#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/session/engine/ChapterThumbs.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/MPEGStillEncoder.h"
#include "dvd/transcode/SubpictureFromImage.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/MenuCompilerMessages.h"

namespace {

using MenuCompilerMessages::kMenuCompilerMessages;
const TesmarMessage& kInvalidNumbering = kMenuCompilerMessages[1]; // -46001
const TesmarMessage& kNotInitialized = kMenuCompilerMessages[6];   // -19001

constexpr int32_t kVideoTrack = 1;
constexpr int32_t kSubpictureTrack = 3;
constexpr int32_t kHiliteTrack = 4;
constexpr uint32_t kCompilerVCD = 2;
constexpr uint32_t kCompilerSVCD = 1;
constexpr uint32_t kStillClass = 0x20009;
constexpr int32_t kFrameWidth = 720;
// Columns 8 to 711 of the render: the 704-wide (S)VCD picture.
constexpr int32_t kCDLeft = 8;
constexpr int32_t kCDWidth = 704;
constexpr int8_t kWorstQuality = 31;
constexpr uint8_t kOpaqueEnough = 128;
const char kNoNeighbour[] = "auto";

int32_t FrameHeight(bool ntsc) {
    return ntsc ? 480 : 576;
}

// A scratch list for the menu's button items, owning its node.
struct ButtonList {
    NodePtr node{new AVTreeArray(InternName("scratch"))};
    MenuCore::MenuItemArray items{EditorLocator{node->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr}};
    uint32_t first = 0;
    uint32_t last = 0;
};

// The menu's button items in number order; invalid numbering raises -46001.
void GetButtonList(MenuCore::MenuEditor& menu, ButtonList& list) {
    bool valid = false;
    menu.GetButtonNumberRange(list.items, valid, list.first, list.last);
    if (!valid) ThrowTesmarMessage(kInvalidNumbering);
}

uint32_t ButtonOffset(uint32_t first) {
    return first >= 1 ? first - 1 : 0;
}

// The menu's item of that node name at any depth of groups; unbound when none.
MenuCore::MenuItemEditor FindItemNamed(MenuCore::MenuEditor& menu, const std::string& name) {
    MenuCore::MenuItemEditor found;
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    if (!items.IsValid()) return found;
    MenuCore::WalkMenuItemNodes(*items.GetNode(), false, [&](AVTree& item) {
        if (item.GetNameText() != name) return false;
        found = MenuCore::MenuItemEditor(EditorLocator{&item, menu.GetRoot(), menu.GetAccessor(), nullptr});
        return true;
    });
    return found;
}

// The render's 32-bit pixels copied into `target` (made anew at the canvas's size and row order
// `topDown`), rows taken in picture order on both sides. A GDI+ surface (the compositor's canvas)
// hands its rows out top line first whatever its row-order flag says (the flag only records a
// negative stride); a device-independent bitmap stores them as its header says.
void CopyCanvas(WinPIPixmap& canvas, WinPIPixmap& target, int32_t bits, bool topDown) {
    const int32_t width = canvas.GetWidth();
    const int32_t height = canvas.GetHeight();
    target.Allocate(width, topDown ? -height : height, bits, nullptr, false, false);
    WinPIPixmap& source = canvas;
    const bool sourceTopDown = dynamic_cast<WinGDIPIPixmap*>(&source) != nullptr || source.IsTopDown();
    source.Lock();
    target.Lock();
    for (int32_t y = 0; y < height; ++y) {
        const int32_t from = sourceTopDown ? y : height - 1 - y;
        const int32_t to = target.IsTopDown() ? y : height - 1 - y;
        const uint8_t* in = source.GetRowPointer(uint16_t(from));
        uint8_t* out = target.GetRowPointer(uint16_t(to));
        if (bits == 32) {
            std::memcpy(out, in, size_t(width) * 4);
        } else {
            for (int32_t x = 0; x < width; ++x)
                target.SetPixelRGB(uint16_t(to), uint16_t(x), in[4 * x + 2], in[4 * x + 1], in[4 * x]);
        }
    }
    target.Unlock();
    source.Unlock();
}

// Columns [left, left + width) of the 32-bit picture, top-down, scaled to `outWidth` x `outHeight`
// when those differ from the cut.
std::unique_ptr<WinPIPixmap> CutColumns(WinPIPixmap& picture, int32_t left, int32_t width, int32_t outWidth,
                                        int32_t outHeight) {
    const int32_t height = picture.GetHeight();
    auto cut = std::make_unique<WinPIPixmap>(width, -height, 32);
    picture.Lock();
    cut->Lock();
    for (int32_t y = 0; y < height; ++y) {
        const int32_t from = picture.IsTopDown() ? y : height - 1 - y;
        std::memcpy(cut->GetRowPointer(uint16_t(y)), picture.GetRowPointer(uint16_t(from)) + size_t(left) * 4,
                    size_t(width) * 4);
    }
    cut->Unlock();
    picture.Unlock();
    if (outWidth == width && outHeight == height) return cut;
    auto scaled = std::make_unique<WinPIPixmap>(cut.get(), outWidth, outHeight);
    return scaled;
}

// ---- Routing over the buttons of the highlight's first group.

struct RouteButton {
    uint32_t top = 0, left = 0, bottom = 0, right = 0;
    // Upper, lower, left, right neighbour numbers; 0 for none.
    uint32_t up = 0, down = 0, toLeft = 0, toRight = 0;
};

using Range = std::vector<uint32_t>; // button numbers, from 1

class Router {
public:
    explicit Router(Stream::HLIEditor& hli) : hli_(hli) {
        Stream::HLIButtonArray group = hli.GetButtons(1);
        const uint32_t count = group.GetCount();
        buttons_.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            Stream::HLIButtonEditor b = group.GetAt(i);
            RouteButton& r = buttons_[i];
            r.top = b.GetTop();
            r.left = b.GetLeft();
            r.bottom = b.GetBottom();
            r.right = b.GetRight();
            r.up = b.GetUpperButton();
            r.down = b.GetLowerButton();
            r.toLeft = b.GetLeftButton();
            r.toRight = b.GetRightButton();
        }
        before_ = buttons_;
    }
    uint32_t Count() const { return uint32_t(buttons_.size()); }
    RouteButton& At(uint32_t number) { return buttons_[number - 1]; }
    static void Set(uint32_t& field, uint32_t value) {
        if (field == 0) field = value;
    }
    // Writes the neighbours that changed, through the highlight editor (every group).
    void Store() {
        for (uint32_t i = 0; i < Count(); ++i) {
            const int32_t number = int32_t(i + 1);
            const RouteButton& now = buttons_[i];
            const RouteButton& was = before_[i];
            if (now.up != was.up) hli_.SetUpperNeighbour(number, now.up);
            if (now.down != was.down) hli_.SetLowerNeighbour(number, now.down);
            if (now.toLeft != was.toLeft) hli_.SetLeftNeighbour(number, now.toLeft);
            if (now.toRight != was.toRight) hli_.SetRightNeighbour(number, now.toRight);
        }
    }

    // For each p of A the q of B nearest by the key becomes p's `forward` neighbour; for each q of
    // B the nearest p of A its `backward` one. Ties: the first in range order.
    template <class Key, class Forward, class Backward>
    void Link(const Range& a, const Range& b, Key key, Forward forward, Backward backward) {
        if (a.empty() || b.empty()) return;
        const auto nearest = [&](uint32_t from, const Range& among) {
            uint32_t best = among.front();
            int64_t bestDistance = -1;
            for (uint32_t candidate : among) {
                const int64_t distance = std::llabs(key(At(from)) - key(At(candidate)));
                if (bestDistance < 0 || distance < bestDistance) {
                    best = candidate;
                    bestDistance = distance;
                }
            }
            return best;
        };
        for (uint32_t p : a) Set(forward(At(p)), nearest(p, b));
        for (uint32_t q : b) Set(backward(At(q)), nearest(q, a));
    }
    void LinkGroupsHorizontally(const Range& a, const Range& b) {
        Link(
            a, b, [](const RouteButton& r) { return int64_t(r.top) + int64_t(r.bottom); },
            [](RouteButton& r) -> uint32_t& { return r.toRight; },
            [](RouteButton& r) -> uint32_t& { return r.toLeft; });
    }
    void LinkRowsVertically(const Range& a, const Range& b) {
        Link(
            a, b, [](const RouteButton& r) { return int64_t(r.left) + int64_t(r.right); },
            [](RouteButton& r) -> uint32_t& { return r.down; },
            [](RouteButton& r) -> uint32_t& { return r.up; });
    }

    // In a range sorted by top, the end (one past the last index) of the row that starts at
    // `first`: a row goes on while the next button's top is above the greatest bottom of the row
    // so far.
    size_t NextButtonRow(const Range& range, size_t first) {
        return RunEnd(range, first, &RouteButton::top, &RouteButton::bottom);
    }
    // In a row sorted by left, the end of the column group that starts at `first`: a group goes on
    // while the next button's left is before the greatest right of the group so far.
    size_t NextButtonGroup(const Range& range, size_t first) {
        return RunEnd(range, first, &RouteButton::left, &RouteButton::right);
    }
    size_t RunEnd(const Range& range, size_t first, uint32_t RouteButton::*start,
                  uint32_t RouteButton::*end) {
        uint32_t reach = At(range[first]).*end;
        size_t next = first + 1;
        for (; next < range.size() && At(range[next]).*start < reach; ++next)
            reach = std::max(reach, At(range[next]).*end);
        return next;
    }
    // The range cut into its rows (NextButtonRow) or column groups (NextButtonGroup).
    std::vector<Range> Split(const Range& range, size_t (Router::*next)(const Range&, size_t)) {
        std::vector<Range> runs;
        for (size_t first = 0; first < range.size();) {
            const size_t end = (this->*next)(range, first);
            runs.emplace_back(range.begin() + std::ptrdiff_t(first), range.begin() + std::ptrdiff_t(end));
            first = end;
        }
        return runs;
    }
    void SortBy(Range& range, uint32_t RouteButton::*field) {
        std::stable_sort(range.begin(), range.end(),
                         [&](uint32_t a, uint32_t b) { return At(a).*field < At(b).*field; });
    }

    // One routing of a range: its rows, each row's column groups, routed left to right and top to
    // bottom. A group that is not the whole range is routed again on its own, without wrap; the
    // frames of those nested routings are kept on a heap stack, so nesting costs no call stack.
    void RouteGrid(const Range& whole, bool wrapWhole) {
        struct Frame {
            Range range;
            bool wrap = false;
            std::vector<std::vector<Range>> rows; // each row: its groups, left to right
            size_t row = 0, group = 0;
            bool groupRouted = false;
        };
        std::vector<Frame> stack;
        const auto push = [&](const Range& range, bool wrap) {
            Frame frame;
            frame.range = range;
            frame.wrap = wrap;
            SortBy(frame.range, &RouteButton::top);
            for (Range& row : Split(frame.range, &Router::NextButtonRow)) {
                SortBy(row, &RouteButton::left);
                std::vector<Range> groups = Split(row, &Router::NextButtonGroup);
                for (Range& group : groups) SortBy(group, &RouteButton::top);
                frame.rows.push_back(std::move(groups));
            }
            stack.push_back(std::move(frame));
        };
        const auto flatten = [](const std::vector<Range>& groups) {
            Range all;
            for (const Range& group : groups) all.insert(all.end(), group.begin(), group.end());
            return all;
        };
        push(whole, wrapWhole);
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.row == f.rows.size()) {
                if (f.wrap && !f.rows.empty())
                    LinkRowsVertically(flatten(f.rows.back()), flatten(f.rows.front()));
                stack.pop_back();
                continue;
            }
            std::vector<Range>& groups = f.rows[f.row];
            if (f.group < groups.size()) {
                const Range& group = groups[f.group];
                if (!f.groupRouted) {
                    f.groupRouted = true;
                    if (group.size() >= 2) {
                        if (group.size() < f.range.size()) {
                            const Range nested = group;
                            push(nested, false); // `f` is not used again before this frame ends
                            continue;
                        }
                        for (size_t i = 0; i + 1 < group.size(); ++i) {
                            Set(At(group[i]).down, group[i + 1]);
                            Set(At(group[i + 1]).up, group[i]);
                        }
                    }
                }
                if (f.group + 1 < groups.size()) LinkGroupsHorizontally(group, groups[f.group + 1]);
                ++f.group;
                f.groupRouted = false;
                continue;
            }
            const Range row = flatten(groups);
            if (f.wrap && row.size() > 1) LinkGroupsHorizontally(groups.back(), groups.front());
            if (f.row + 1 < f.rows.size()) {
                const Range next = flatten(f.rows[f.row + 1]);
                LinkRowsVertically(row, next);
                if (f.wrap) {
                    if (row.size() == 1) Set(At(row.front()).toRight, next.front());
                    if (next.size() == 1) Set(At(next.front()).toLeft, row.back());
                }
            }
            ++f.row;
            f.group = 0;
        }
    }

private:
    Stream::HLIEditor& hli_;
    std::vector<RouteButton> buttons_;
    std::vector<RouteButton> before_;
};

} // namespace

void EncodeStillBelowLimit(MPEGStillEncoder& encoder, const FileSpec& file, WinPIPixmap& picture,
                           uint64_t limit) {
    picture.Lock();
    try {
        for (int8_t quality = 1; quality <= kWorstQuality; ++quality) {
            encoder.quality = quality;
            encoder.EncodeFile(file, &picture, nullptr, nullptr);
            if (file.GetSize() < limit) break;
        }
    } catch (...) {
        picture.Unlock();
        throw;
    }
    picture.Unlock();
}

// ---- Routing ------------------------------------------------------------------------------------

void AutoRouteButtons(Stream::HLIEditor& hli, bool wrap) {
    Router router(hli);
    const uint32_t count = router.Count();
    if (count <= 1) return;
    if (count == 2) {
        for (uint32_t number : {1u, 2u}) {
            RouteButton& b = router.At(number);
            const uint32_t other = 3 - number;
            for (uint32_t* field : {&b.up, &b.down, &b.toLeft, &b.toRight}) Router::Set(*field, other);
        }
    } else {
        Range all(count);
        for (uint32_t i = 0; i < count; ++i) all[i] = i + 1;
        router.RouteGrid(all, wrap);
    }
    router.Store();
}

void RouteButtonGrid(Stream::HLIEditor& hli, const std::vector<uint32_t>& buttons, bool wrap) {
    Router router(hli);
    for (uint32_t number : buttons)
        if (number == 0 || number > router.Count()) ThrowKVErr(1);
    router.RouteGrid(buttons, wrap);
    router.Store();
}

std::string ItemNameForButton(MenuCore::MenuEditor& menu, uint32_t number) {
    if (number == 0) return kNoNeighbour;
    MenuCore::MenuItemEditor item = menu.FindButton(number);
    return item.IsValid() ? item.GetName() : std::string(kNoNeighbour);
}

uint32_t ButtonNumberForItemName(MenuCore::MenuEditor& menu, const std::string& name) {
    if (name.empty() || name == kNoNeighbour) return 0;
    MenuCore::MenuItemEditor item = FindItemNamed(menu, name);
    if (!item.IsValid()) return 0;
    const uint32_t number = item.GetButtonNumber();
    return number == MenuCore::kNoButtonNumber ? 0 : number;
}

// ---- The compiler -------------------------------------------------------------------------------

namespace DravelCore {

MenuCompiler::MenuCompiler(const PGCEditor& pgc, const MenuCore::MenuEditor& menu)
    : pgc_(pgc), menu_(menu), session_(dynamic_cast<const SFEditor&>(menu.GetParentEditor())) {}

MenuCompiler::~MenuCompiler() = default;

std::string MenuCompiler::SessionName() const {
    return dynamic_cast<const SFEditor&>(menu_.GetParentEditor()).GetName();
}

bool MenuCompiler::IsNTSC() const {
    return GetDREditor(pgc_).GetOverview().GetIsNTSC();
}

uint32_t MenuCompiler::ProjectType() const {
    return static_cast<uint32_t>(GetDREditor(pgc_).GetProjectType());
}

void MenuCompiler::Compile() {
    TrackEditor video, subpicture, hilite;
    if (!pgc_.FindTrackOfType(kVideoTrack, video) || !pgc_.FindTrackOfType(kSubpictureTrack, subpicture) ||
        !pgc_.FindTrackOfType(kHiliteTrack, hilite))
        ThrowTesmarMessage(kNotInitialized);
    CompileStill();
    CompileSubpicture();
    CompileHighlights();
    if (ProjectType() == kCompilerVCD) {
        if (menu_.IsMotionMenu() && menu_.GetCompiled()) {
            TrackArray tracks = pgc_.GetTrackArray();
            for (uint32_t i = tracks.GetCount(); i-- > 1 && pgc_.CountTracksOfType(kVideoTrack) > 1;)
                if (tracks.GetAt(i).GetTrackTypeCode() == kVideoTrack) tracks.Erase(i);
        } else {
            TrackEditor second;
            if (pgc_.CountTracksOfType(kVideoTrack) > 1)
                pgc_.FindLastTrackOfType(kVideoTrack, second);
            else
                second = pgc_.InsertTrackOfType(kVideoTrack, false);
            second.RemoveAllSegments();
            TrackEditor first = pgc_.GetVideoTrack();
            SegmentEditor firstSegment = first.GetFirstSegment();
            const double duration = firstSegment.IsValid() ? firstSegment.GetStreamDuration() : 0.0;
            second.AddSegment(SessionName(), int32_t(kMenuSecondVideoStreamID), "MenuStill2nd",
                              static_cast<Stream::eStreamClassType>(kStillClass), 0.0, duration);
            CompileSecondStill();
        }
    }
    session_.GetSession().Save();
}

void MenuCompiler::DrawMenu(WinPIPixmap& target, bool subpicture) {
    TesmarCompositor::CompositorMgr* manager = TesmarCompositor::CompositorMgr::Instance();
    if (manager == nullptr) ThrowTesmarMessage(kNotInitialized);
    TesmarCompositor::MenuCompositor* compositor = manager->GetBuildCompositor();
    compositor->SetMenu(menu_, pgc_, false, false);
    try {
        compositor->SetSize(kFrameWidth, FrameHeight(IsNTSC()));
        compositor->ClearCanvas();
        compositor->SetContentSwitch(!subpicture);
        compositor->SetSubpictureSwitch(subpicture);
        compositor->SetButtonNumberSwitch(false);
        compositor->SetFrameSwitch(false);
        compositor->SetOpaqueHighlightSwitch(subpicture);
        compositor->RedrawAll();
        WinPIPixmap* canvas = compositor->GetPixmap();
        if (canvas == nullptr) ThrowTesmarMessage(kNotInitialized);
        CopyCanvas(*canvas, target, 32, true);
    } catch (...) {
        compositor->ClearItems(true);
        throw;
    }
    // The compositor keeps its items by node name: left in place they would draw the next menu's
    // items of the same names (every page of a chain, every menu's background) through this
    // menu's editors.
    compositor->ClearItems(true);
}

void MenuCompiler::RenderMenu(WinPIPixmap& pixmap, bool flip, int32_t bits) {
    WinPIPixmap render;
    DrawMenu(render, false);
    CopyCanvas(render, pixmap, bits, !flip);
}

void MenuCompiler::CompileStill(DVDStream* out) {
    DVDStream stream;
    if (menu_.IsMotionMenu() && menu_.GetCompiled()) {
        if (!session_.GetSession().HasStream(kMenuVideoStreamID)) ThrowTesmarMessage(kNotInitialized);
        session_.OpenStream(kMenuVideoStreamID);
        if (out != nullptr) *out = session_.GetStream();
        return;
    }
    StreamFiles::WriteVideo(session_, pgc_, menu_, stream);
    const uint32_t type = ProjectType();
    WinPIPixmap render;
    RenderMenu(render, false, 32);
    std::unique_ptr<WinPIPixmap> cut;
    WinPIPixmap* picture = &render;
    if (type == kCompilerSVCD) {
        cut = CutColumns(render, kCDLeft, kCDWidth, kCDWidth, render.GetHeight());
        picture = cut.get();
    } else if (type == kCompilerVCD) {
        cut = CutColumns(render, kCDLeft, kCDWidth, kCDWidth / 2, render.GetHeight() / 2);
        picture = cut.get();
    }
    EncodeStill(stream, *picture, type == kCompilerVCD ? 0 : 1,
                type == kCompilerVCD ? kVCDMenuStillLimit : kMenuStillLimit);
    if (out != nullptr) *out = stream;
}

void MenuCompiler::EncodeStill(DVDStream& stream, WinPIPixmap& picture, int32_t format, uint64_t limit) {
    MPEGStillEncoder encoder;
    encoder.width = picture.GetWidth();
    encoder.SetVideoMode(IsNTSC() ? 2 : 1);
    encoder.height = picture.GetHeight();
    encoder.aspect = 1;
    encoder.format = format;
    const FileSpec file = ProjectFolders::Menus(GetDREditor(pgc_)).GetChild(stream.GetName());
    EncodeStillBelowLimit(encoder, file, picture, limit);
    stream.UpdateFromSource(file);
    stream.SaveSession();
}

void MenuCompiler::CompileSecondStill(DVDStream* out) {
    DVDStream stream;
    StreamFiles::WriteSecondVideo(session_, pgc_, menu_, stream);
    WinPIPixmap render;
    RenderMenu(render, false, 32);
    std::unique_ptr<WinPIPixmap> picture =
        CutColumns(render, kCDLeft, kCDWidth, kCDWidth, render.GetHeight());
    EncodeStill(stream, *picture, 0, kMenuStillLimit);
    if (out != nullptr) *out = stream;
}

void MenuCompiler::CompileSubpicture(DVDStream* out) {
    DVDStream stream;
    StreamFiles::WriteSPU(session_, pgc_, menu_, stream);
    MenuCore::ColorInfoEditor info;
    menu_.GetColorInfo(info);
    Stream::HLIColorEditor colours, contrasts;
    SubpictureInks inks;
    info.GetSPUColors(colours).GetValues(inks.colour[0], inks.colour[1], inks.colour[2], inks.colour[3]);
    info.GetSPUContrast(contrasts).GetValues(inks.contrast[0], inks.contrast[1], inks.contrast[2],
                                             inks.contrast[3]);

    WinPIPixmap overlay;
    DrawMenu(overlay, true);
    // The copy is top-down like the target below; its row-order flag is turned here and the target's
    // again before the subpicture writer reads it, so that the two conversions between them leave the
    // overlay the right way up over its buttons.
    overlay.ToggleRowOrder();
    overlay.Lock();
    // The size is read from the pixmap's header once, not per pixel.
    const int32_t overlayWidth = overlay.GetWidth(), overlayHeight = overlay.GetHeight();
    for (int32_t y = 0; y < overlayHeight; ++y) {
        uint8_t* row = overlay.GetRowPointer(uint16_t(y));
        for (int32_t x = 0; x < overlayWidth; ++x) {
            uint8_t* p = row + size_t(x) * 4;
            if (p[3] < kOpaqueEnough) {
                p[0] = p[1] = p[2] = 255;
                p[3] = 255;
            }
        }
    }
    overlay.Unlock();
    PixmapColourList palette;
    BuildHighlightColourList(pgc_, int32_t(inks.colour[0]), int32_t(inks.colour[1]), int32_t(inks.colour[2]),
                             int32_t(inks.colour[3]), palette);
    WinPIPixmap indexed(overlay.GetWidth(), -overlay.GetHeight(), 8);
    WinPIPixmapUtils().ConvertPixmapColorFormat(&overlay, &indexed, 8, 4, &palette);
    indexed.ToggleRowOrder();

    const FileSpec file = ProjectFolders::Menus(GetDREditor(pgc_)).GetChild(stream.GetName());
    EncodeSubpictureFromImage(stream, &indexed, file, IsNTSC(), true, inks, 0, 0, 0, 0, 0, 0);
    if (out != nullptr) *out = stream;
}

void MenuCompiler::CompileHighlights() {
    NodePtr tree(new AVTree(InternName("HLI")));
    Stream::HLIEditor hli(EditorLocator{tree->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    BuildHighlightInfo(hli);
    if (hli.GetButtonCount() == 0) return;
    DVDStream stream;
    StreamFiles::WriteHLI(session_, pgc_, menu_, stream);
    auto* params = dynamic_cast<Stream::HLIParamsEditor*>(&stream.GetEncoderParams());
    if (params == nullptr) ThrowKVErr(1);
    params->SetHLI(hli);
    stream.SaveSession();
}

void MenuCompiler::BuildHighlightInfo(Stream::HLIEditor& hli) {
    CopyButtonColors(hli);
    BuildButtons(hli, IsNTSC());
    if (hli.GetButtonCount() == 0) return;
    AutoRouteButtons(hli, menu_.GetWrapButtonsDuringAutoRoute());
    WriteRoutesToItems(hli);
    hli.SetForceSelect(menu_.GetForceSelect());
    SegmentEditor segment;
    FindMenuSegment(kHiliteTrack, segment);
    if (!segment.IsValid()) return;
    const double duration = GetHighlightDuration(segment);
    hli.SetDuration(duration);
    hli.SetSelectDuration(duration);
    ButtonActionArray actions = segment.GetButtonsArray();
    for (uint32_t count = actions.GetCount(); count > 0; --count) actions.Erase(count - 1);
    CompileButtonCommands(actions);
}

void MenuCompiler::CopyButtonColors(Stream::HLIEditor& hli) {
    MenuCore::ColorInfoEditor info;
    menu_.GetColorInfo(info);
    for (int32_t set = 1; set <= 3; ++set) {
        Stream::HLIButtonColorEditor colours;
        info.GetButtonColor(set, colours);
        hli.SetColorSet(set, colours);
    }
}

void MenuCompiler::BuildButtons(Stream::HLIEditor& hli, bool ntsc) {
    ButtonList list;
    GetButtonList(menu_, list);
    const uint32_t offset = ButtonOffset(list.first);
    hli.SetButtonOffset(offset);
    const PixelRect frame{0, 0, kFrameWidth, FrameHeight(ntsc)};
    const bool allAuto = menu_.GetAutoRouteAllButtons();
    const auto neighbour = [&](const std::string& name) -> uint32_t {
        if (allAuto) return 0;
        const uint32_t number = ButtonNumberForItemName(menu_, name);
        return number > offset ? number - offset : 0;
    };
    for (uint32_t i = 0, count = list.items.GetCount(); i < count; ++i) {
        MenuCore::MenuItemEditor item = list.items.GetAt(i);
        hli.AddButton(item.GetName());
        Stream::HLIButtonEditor button = hli.GetButton(int32_t(hli.GetButtonCount()), 1);
        const PixelRect rect = item.GetPixelBounds(frame, PixelSize{1, 1});
        button.SetTop(uint32_t(std::max(rect.top, 0)));
        button.SetLeft(uint32_t(std::max(rect.left, 0)));
        button.SetBottom(uint32_t(std::max(rect.top + rect.height, 0)));
        button.SetRight(uint32_t(std::max(rect.left + rect.width, 0)));
        MenuCore::HLILayerEditor layer;
        item.GetHLILayer(layer);
        button.SetSelectionAction(layer.GetAutoActivate());
        button.SetLeftButton(neighbour(layer.GetLeftItem()));
        button.SetRightButton(neighbour(layer.GetRightItem()));
        button.SetUpperButton(neighbour(layer.GetUpItem()));
        button.SetLowerButton(neighbour(layer.GetDownItem()));
    }
}

void MenuCompiler::WriteRoutesToItems(Stream::HLIEditor& hli) {
    ButtonList list;
    GetButtonList(menu_, list);
    const uint32_t count = list.items.GetCount();
    if (hli.GetButtonCount() != count) ThrowKVErr(2);
    const uint32_t offset = ButtonOffset(list.first);
    const auto name = [&](uint32_t neighbour) {
        return ItemNameForButton(menu_, neighbour == 0 ? 0 : neighbour + offset);
    };
    for (uint32_t b = 1; b <= count; ++b) {
        Stream::HLIButtonEditor button = hli.GetButton(int32_t(b), 1);
        MenuCore::MenuItemEditor item = FindItemNamed(menu_, button.GetName());
        if (!item.IsValid()) continue;
        MenuCore::HLILayerEditor layer;
        item.GetHLILayer(layer);
        const struct {
            uint32_t code;
            uint32_t neighbour;
            void (MenuCore::HLILayerEditorBase::*set)(const std::string&);
        } fields[] = {
            {kUndoLeftItem, button.GetLeftButton(), &MenuCore::HLILayerEditorBase::SetLeftItem},
            {kUndoRightItem, button.GetRightButton(), &MenuCore::HLILayerEditorBase::SetRightItem},
            {kUndoUpItem, button.GetUpperButton(), &MenuCore::HLILayerEditorBase::SetUpItem},
            {kUndoDownItem, button.GetLowerButton(), &MenuCore::HLILayerEditorBase::SetDownItem},
        };
        for (const auto& field : fields) {
            AVUndo::Action action(layer, field.code);
            (layer.*field.set)(name(field.neighbour));
            action.Commit();
        }
    }
}

double MenuCompiler::GetHighlightDuration(SegmentEditor& segment) {
    EntryPointEditor entryPoint;
    bool endsWithSegment = false;
    if (PGCStreamInfo::FindEntryPointOfSegment(pgc_, segment, entryPoint, &endsWithSegment) &&
        endsWithSegment && entryPoint.GetStillTime() != 0)
        return -1.0;
    return segment.GetPgcRelativePlayTime();
}

void MenuCompiler::FindMenuSegment(int32_t trackType, SegmentEditor& out) {
    out = SegmentEditor();
    TrackEditor track;
    if (!pgc_.FindTrackOfType(trackType, track)) ThrowTesmarMessage(kNotInitialized);
    const std::string name = SessionName();
    SegmentArray segments = track.GetStreamArray();
    for (uint32_t i = 0, count = segments.GetCount(); i < count; ++i) {
        SegmentEditor segment = segments.GetAt(i);
        if (segment.GetStreamRef().GetSFRef() == name) {
            out = segment;
            return;
        }
    }
}

void MenuCompiler::CompileButtonCommands(ButtonActionArray& actions) {
    ButtonList list;
    GetButtonList(menu_, list);
    for (uint32_t i = 0, count = list.items.GetCount(); i < count; ++i) {
        MenuCore::MenuItemEditor item = list.items.GetAt(i);
        ButtonActionEditor action = actions.InsertNamed(actions.GetCount(), item.GetName());
        CommandArray commands;
        action.GetCommandArray(commands);
        for (uint32_t n = commands.GetCount(); n > 0; --n) commands.Erase(n - 1);
        MenuCore::HLILayerEditor layer;
        CommandArray source = item.GetHLILayer(layer).GetCommands();
        for (uint32_t c = 0, total = source.GetCount(); c < total; ++c) commands.Append(source.GetAt(c));
    }
}

} // namespace DravelCore

void CompileMenuButtonCommands(PGCEditor& pgc, MenuCore::MenuEditor& menu, ButtonActionArray& actions) {
    DravelCore::MenuCompiler compiler(pgc, menu);
    compiler.CompileButtonCommands(actions);
}

void CompileAllButtonCommands(DREditor& project) {
    PGCArray pgcs = project.GetPGCArray();
    for (uint32_t p = 0, count = pgcs.GetCount(); p < count; ++p) {
        PGCEditor pgc = pgcs.GetAt(p);
        TrackEditor track;
        if (!pgc.FindTrackOfType(kHiliteTrack, track)) continue;
        SegmentArray segments = track.GetStreamArray();
        for (uint32_t s = 0, total = segments.GetCount(); s < total; ++s) {
            SegmentEditor segment = segments.GetAt(s);
            const std::string reference = segment.GetStreamRef().GetSFRef();
            if (reference.empty()) continue;
            SFEditor entry = project.GetSessionFileByName(reference);
            if (!entry.IsValid() || uint32_t(entry.GetSFType()) != 1) continue;
            MenuCore::MenuEditor menu;
            entry.GetMenu(menu);
            ButtonActionArray actions = segment.GetButtonsArray();
            for (uint32_t n = actions.GetCount(); n > 0; --n) actions.Erase(n - 1);
            CompileMenuButtonCommands(pgc, menu, actions);
        }
    }
}
