// Titles: playback-type flags, the title-type update, the title list, navigation-chain order and a title
// set's part-of-title arithmetic.
#include "dvd/model/TTEditor.h"

#include <stdexcept>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/vocabulary/TitleSetKeys.h"

namespace {

// Reads a title search pointer ("srp" of `VTS_PGCI_SRP`): only the program chain it names is used
// here.
class TitleSearchPointerView : public DravelCore::SRPEditorBase {
public:
    TitleSearchPointerView() noexcept = default;
    explicit TitleSearchPointerView(const EditorLocator& locator) : SRPEditorBase(locator) {}
    // Returns the full derived type, so a copy made through an EditorBase pointer stays a
    // TitleSearchPointerView. The object comes from new and belongs to the caller.
    EditorBase* Clone() const override { return new TitleSearchPointerView(*this); }
};
using TitleSearchPointers = EditorArray<TitleSearchPointerView>;

// The program chains the title search pointers name, in list order (unbound where a name finds
// none).
std::vector<PGCEditor> TitlePGCsOf(DravelCore::VTSEditorBase& vts, PGCArray& pgcs) {
    const TitleSearchPointers pointers(vts.GetVTS_PGCI_SRPNode());
    std::vector<PGCEditor> found;
    found.reserve(pointers.GetChildCount());
    // One result per pointer, even for a name that is not found or occurs twice, so an index in
    // the result is also the index of the pointer.
    for (const TitleSearchPointerView& pointer : pointers)
        found.push_back(pgcs.FindByName(pointer.GetBpIDReference()));
    return found;
}

// The index in `list` of the first entry program chain of the `title`-th entry (counted from 0)
// and the index after its last program chain (the next entry or the end); false when there are
// fewer entries.
bool FindTitleRun(std::vector<PGCEditor>& list, uint32_t title, std::size_t& first, std::size_t& last) {
    // Counts the entry program chains met so far. With the entry flags yes, no, yes and title 1,
    // the chain at 0 raises the count to 1, the one at 1 is skipped, and the one at 2 matches:
    // first is 2, last is 3.
    uint32_t entries = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].GetEntryType()) continue;
        if (entries++ != title) continue;
        first = i;
        last = i + 1;
        while (last < list.size() && !list[last].GetEntryType()) ++last;
        return true;
    }
    // `first` and `last` are left untouched here, so callers must test the result before using
    // them.
    return false;
}

} // namespace

// ---- Playback type and title --------------------------------------------------------------------------

void TT_PB_TYEditor::RegisterPrototypes() {
    kSchema.SetPrototype(TT_PB_TYEditor());
}

// Bits are numbered from 1 to 4; both 0 and 5 end in the std::range_error below.
uint32_t TTEditor::GetTT_PB_TYBit(uint32_t bit) {
    switch (bit) {
    case 1:
        return GetTT_PB_TY().GetTT_PB_TY1();
    case 2:
        return GetTT_PB_TY().GetTT_PB_TY2();
    case 3:
        return GetTT_PB_TY().GetTT_PB_TY3();
    case 4:
        return GetTT_PB_TY().GetTT_PB_TY4();
    default:
        throw std::range_error("GetTT_PB_TYBit: bit number out of range");
    }
}

// True when the title has no second program chain in the title domain, and the one found has no
// next, previous or go-up link and playback mode 0. A title with no matching chain also gives
// true, since nothing refutes it.
bool TTEditor::IsOneSequentialPGCTitle(PGCArray& pgcs) {
    constexpr int32_t kTitleDomain = 4;
    const std::string title = GetName();
    uint32_t counted = 0;
    for (PGCEditor pgc : pgcs) {
        if (pgc.GetDomainType() != kTitleDomain || pgc.GetTtIDReference() != title) continue;
        // The count goes up only for chains of this title, so the search can stop at the second
        // one without looking at its links.
        if (++counted == 2) return false;
        if (!pgc.GetNextPGCReference().empty() || !pgc.GetPreviousPGCReference().empty() ||
            !pgc.GetGoUpPGCReference().empty())
            return false;
        if (pgc.GetPGPlaybackMode() != 0) return false;
    }
    return true;
}

void TTEditor::UpdateTitleType(PGCArray& pgcs) {
    // The type is recomputed from the chains and not kept current by itself, so this has to run
    // again after links, playback modes or title references change.
    SetTT_TY(IsOneSequentialPGCTitle(pgcs) ? 0 : 1);
}

void TTEditor::RegisterPrototypes() {
    TT_PB_TYEditor::RegisterPrototypes();
    kSchema.SetPrototype(TTEditor());
    SetElementPrototype(DravelCore::TTKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
}

void TTArray::UpdateTitleTypes(PGCArray& pgcs) {
    for (TTEditor title : *this) title.UpdateTitleType(pgcs);
}

// ---- Navigation-chain order ---------------------------------------------------------------------------

void SortPGCsByNavigationChain(std::vector<PGCEditor>& pgcs) {
    // The first chain keeps its place as the start of the order. This exit also guards the begin()
    // + 1 below, which needs at least one element.
    if (pgcs.size() < 2) return;
    std::vector<PGCEditor> remaining(pgcs.begin() + 1, pgcs.end());
    std::vector<PGCEditor> ordered;
    ordered.reserve(pgcs.size());
    ordered.push_back(pgcs.front());
    while (!remaining.empty()) {
        const std::string next = ordered.back().GetNextPGCReference();
        // Index 0 is the fallback when there is no next link, or when it names a chain already
        // placed or not in the list. With A linking to C, and B and C remaining, C is picked; C
        // has no link, so B follows: A, C, B. Each pass removes one chain, so circular links end
        // too.
        std::size_t pick = 0;
        if (!next.empty()) {
            for (std::size_t i = 0; i < remaining.size(); ++i) {
                if (remaining[i].GetName() == next) {
                    pick = i;
                    break;
                }
            }
        }
        ordered.push_back(remaining[pick]);
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    // The caller's vector is replaced only once the new order is complete.
    pgcs.swap(ordered);
}

// ---- A title set's titles -----------------------------------------------------------------------------

namespace TitleSetTitles {

std::string FindEntryPGCNameOfTitle(DravelCore::VTSEditorBase& vts, const std::string& title,
                                    PGCArray& pgcs) {
    const TitleSearchPointers pointers(vts.GetVTS_PGCI_SRPNode());
    for (const TitleSearchPointerView& pointer : pointers) {
        const std::string name = pointer.GetBpIDReference();
        const PGCEditor pgc = pgcs.FindByName(name);
        // Both conditions are needed: a later chain of the same title matches the name but is no
        // entry. The first match in pointer order wins; without one the result is an empty string.
        if (pgc.GetEntryType() && pgc.GetTtIDReference() == title) return name;
    }
    return std::string();
}

void RemoveUnreferencedTitles(DravelCore::VTSEditorBase& vts, PGCArray& pgcs) {
    TTArray titles(vts.GetVTSTTNode());
    // Resolved once before the loop, since erasing titles does not alter the pointers or the
    // chains they name.
    const std::vector<PGCEditor> titlePGCs = TitlePGCsOf(vts, pgcs);
    uint32_t index = 0;
    while (index < titles.GetChildCount()) {
        const std::string name = titles.GetAt(index).GetName();
        bool referenced = false;
        for (const PGCEditor& pgc : titlePGCs) {
            if (pgc.GetTtIDReference() == name) {
                referenced = true;
                break;
            }
        }
        if (referenced) {
            ++index;
        } else {
            // The index stays put because the next title moves into the freed position; advancing
            // here would skip it.
            titles.Erase(index);
        }
    }
}

int32_t GetPTTCountOfTitleIndex(DravelCore::VTSEditorBase& vts, uint32_t index, PGCArray& pgcs) {
    std::vector<PGCEditor> list = TitlePGCsOf(vts, pgcs);
    std::size_t first = 0;
    std::size_t last = 0;
    // A title index beyond the last entry counts as having no chapters.
    if (!FindTitleRun(list, index, first, last)) return 0;
    uint32_t count = 0;
    for (std::size_t i = first; i < last; ++i) count += list[i].GetPTTCount();
    return static_cast<int32_t>(count);
}

int32_t GetPTTCountOfTitle(DravelCore::VTSEditorBase& vts, const std::string& title, PGCArray& pgcs) {
    const TTArray titles(vts.GetVTSTTNode());
    uint32_t index = 0;
    for (uint32_t i = 0; i < titles.GetChildCount(); ++i) {
        if (titles.GetAt(i).GetName() == title) {
            index = i;
            break;
        }
    }
    return GetPTTCountOfTitleIndex(vts, index, pgcs);
}

int32_t GetPTTNumber(DravelCore::VTSEditorBase& vts, const std::string& pgc, const std::string& entryPoint,
                     PGCArray& pgcs) {
    const std::string title = pgcs.FindByName(pgc).GetTtIDReference();
    std::vector<PGCEditor> chain;
    // Collects only the first unbroken run of chains of this title; a later run after another
    // title's chain is left out.
    for (PGCEditor& candidate : TitlePGCsOf(vts, pgcs)) {
        if (candidate.GetTtIDReference() == title) {
            chain.push_back(candidate);
        } else if (!chain.empty()) {
            break;
        }
    }
    SortPGCsByNavigationChain(chain);
    uint32_t sum = 0;
    for (PGCEditor& member : chain) {
        // Chapters of the earlier chains come first: after a chain with 3 chapters, number 2
        // within this one becomes 3 + 2 = 5.
        if (member.GetName() == pgc) return static_cast<int32_t>(sum + member.GetPTTNumber(entryPoint));
        sum += member.GetPTTCount();
    }
    return 0;
}

std::string FindPTTEntryPoint(DravelCore::VTSEditorBase& vts, uint32_t title, uint32_t ptt,
                              std::string& pgcName, PGCArray& pgcs) {
    // Cleared first, so each failing return leaves an empty name along with the empty result.
    pgcName.clear();
    std::vector<PGCEditor> list = TitlePGCsOf(vts, pgcs);
    std::size_t first = 0;
    std::size_t last = 0;
    // Titles count from 1 here but from 0 in FindTitleRun. The test for 0 has to come first, or
    // title - 1 would wrap to 4,294,967,295.
    if (title == 0 || !FindTitleRun(list, title - 1, first, last)) return std::string();
    std::vector<PGCEditor> chain(list.begin() + static_cast<std::ptrdiff_t>(first),
                                 list.begin() + static_cast<std::ptrdiff_t>(last));
    SortPGCsByNavigationChain(chain);
    uint32_t sum = 0;
    for (PGCEditor& member : chain) {
        const uint32_t count = member.GetPTTCount();
        // Added in 64 bits so that the sum cannot wrap. With chains of 3 and 2 chapters and ptt 4,
        // the first fails (3 < 4), the second holds (5 >= 4), and the index asked for is 4 - 3 - 1
        // = 0.
        if (static_cast<uint64_t>(sum) + count >= ptt) {
            // Chapter ptt of the title is this program chain's chapter ptt - sum, counted from 1.
            if (ptt <= sum) return std::string(); // ptt 0 names no chapter
            const EntryPointEditor chapter = member.GetPTTEntryPoint(ptt - sum - 1);
            if (!chapter.IsValid()) return std::string();
            // Set only after the chapter proved valid, so the name and the returned entry point
            // are always handed out together.
            pgcName = member.GetName();
            return chapter.GetName();
        }
        sum += count;
    }
    return std::string();
}

void UpdateTitleTypes(DravelCore::VTSEditorBase& vts, PGCArray& pgcs) {
    TTArray(vts.GetVTSTTNode()).UpdateTitleTypes(pgcs);
}

} // namespace TitleSetTitles
