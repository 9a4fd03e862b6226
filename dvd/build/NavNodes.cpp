// The navigation node tree: appends with their debug lines, copies that re-point their children,
// lookups by reference, play-time sums and the chain that plays a cell.
#include "dvd/build/NavNodes.h"

#include <ostream>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int kNavAppendChannel = 60;
// This channel also receives lines when a vector of programs, chains or units grows, because these
// node types have copy constructors and no move constructors.
constexpr int kNavCopyChannel = 61;
constexpr int kNavProgramChannel = 62;

void WriteNavLine(int channel, const char* indent, const char* text) {
    // The scope selects the channel for this one line, and nothing is written when the channel is
    // disabled.
    LogChannelScope log(channel);
    if (log.IsEnabled()) log.Stream() << indent << text << std::endl;
}

[[noreturn]] void ThrowPGCNotFound(const std::string& reference) {
    ThrowDVDErrMsg(-1, ("ERROR: PGC Reference '" + reference + "' not found.\n").c_str());
}

// Angle count of a cell as a step: an ordinary cell may carry 0.
std::size_t AngleStep(const CCellNode& cell) {
    return cell.AngleCount == 0 ? 1 : cell.AngleCount;
}

} // namespace

// --- CellRef -----------------------------------------------------------------------------------------

CCellNode& CellRef::Resolve() const {
    // Each link is tested before the next is followed, so a node that is not yet attached ends in
    // the exception below and not in a null access. The owners are plain pointers, so the result
    // is only right while every level has been re-pointed after a copy.
    const CPGCNode* pgc = owner_ ? owner_->Owner() : nullptr;
    const CLUNode* lu = pgc ? pgc->Owner() : nullptr;
    const CNavNode* nav = lu ? lu->Owner() : nullptr;
    const DomainContent* content = nav ? nav->Owner() : nullptr;
    if (!content) ThrowDVDErrMsg(-1, "CellRef::Resolve -- not in a domain.");
    return content->vobs.FindCell(VobID, CellID);
}

// --- CPGNode -----------------------------------------------------------------------------------------

CPGNode::CPGNode(const CPGNode& other)
    : PGRef(other.PGRef), IsPtt(other.IsPtt), owner_(other.owner_), cells_(other.cells_) {
    // The copied cells still name the source program as their owner, and Resolve would climb
    // through it, perhaps after its destruction. The program's own owner_ is taken over unchanged,
    // and the chain holding the copy corrects it in its own Repoint.
    Repoint();
    WriteNavLine(kNavCopyChannel, "    ", " Copied a PGNode:");
}

CPGNode& CPGNode::operator=(const CPGNode& other) {
    PGRef = other.PGRef;
    IsPtt = other.IsPtt;
    owner_ = other.owner_;
    cells_ = other.cells_;
    // Assignment needs the same correction as copying, but writes no log line.
    Repoint();
    return *this;
}

void CPGNode::Repoint() {
    for (CellRef& cell : cells_) cell.SetOwner(this);
}

CellRef& CPGNode::AppendCell() {
    // The returned reference lasts until the next append that makes the vector grow. The same
    // holds for programs, chains and units.
    cells_.emplace_back();
    cells_.back().SetOwner(this);
    return cells_.back();
}

int64_t CPGNode::PlayTime() const {
    int64_t sum = 0;
    std::size_t i = 0;
    while (i < cells_.size()) {
        const CCellNode& cell = cells_[i].Resolve();
        // The step is at least 1 even for an angle count of 0, so the loop always advances. Cells
        // with angle counts 3, 3, 3, 0 are visited at indexes 0 and 3, which adds the first angle
        // and the last cell.
        const std::size_t step = AngleStep(cell);
        // Written as a subtraction from the size, which cannot wrap because i is below it. With
        // two references left and a step of 3 the block is incomplete and the sum is abandoned.
        if (cells_.size() - i < step) ThrowDVDErrMsg(-1, "Error while processing navigation information.");
        sum += cell.PlayTime;
        i += step;
    }
    return sum;
}

// --- CPGCNode ----------------------------------------------------------------------------------------

CPGCNode::CPGCNode(const CPGCNode& other)
    : Ref(other.Ref), TitleNum(other.TitleNum), owner_(other.owner_), pgs_(other.pgs_) {
    // By now each program copy has already re-pointed its own cells, so one level is enough here.
    // For the same reason the programs' log lines come before this chain's line.
    Repoint();
    WriteNavLine(kNavCopyChannel, "  ", " Copied a PGCNode:");
}

CPGCNode& CPGCNode::operator=(const CPGCNode& other) {
    Ref = other.Ref;
    TitleNum = other.TitleNum;
    owner_ = other.owner_;
    pgs_ = other.pgs_;
    Repoint();
    return *this;
}

void CPGCNode::Repoint() {
    for (CPGNode& pg : pgs_) pg.SetOwner(this);
}

CPGNode& CPGCNode::AppendPG() {
    WriteNavLine(kNavProgramChannel, "  ", "Appending new PGNode:");
    pgs_.emplace_back();
    // Growth copies the existing programs to new addresses, and their copy constructor re-points
    // their cells; their owner_ is still this chain. Only the new program lacks an owner.
    pgs_.back().SetOwner(this);
    return pgs_.back();
}

std::size_t CPGCNode::CellCount() const {
    std::size_t sum = 0;
    // Counts cell references, so every angle of a block is included, unlike PlayTime, which counts
    // a block once.
    for (const CPGNode& pg : pgs_) sum += pg.Cells().size();
    return sum;
}

int64_t CPGCNode::PlayTime() const {
    int64_t sum = 0;
    // Each program is summed separately, so an angle block has to lie within one program; one that
    // crosses into the next makes the program's sum throw.
    for (const CPGNode& pg : pgs_) sum += pg.PlayTime();
    return sum;
}

// --- CLUNode -----------------------------------------------------------------------------------------

CLUNode::CLUNode(const CLUNode& other) : LangCode(other.LangCode), owner_(other.owner_), pgcs_(other.pgcs_) {
    // Chains are re-pointed to this unit, while the unit's own owner_ remains the source's until
    // the navigation node holding it corrects it.
    Repoint();
    WriteNavLine(kNavCopyChannel, "  ", " Copied an LUNode:");
}

CLUNode& CLUNode::operator=(const CLUNode& other) {
    LangCode = other.LangCode;
    owner_ = other.owner_;
    pgcs_ = other.pgcs_;
    Repoint();
    return *this;
}

void CLUNode::Repoint() {
    for (CPGCNode& pgc : pgcs_) pgc.SetOwner(this);
}

CPGCNode& CLUNode::AppendPGC() {
    WriteNavLine(kNavAppendChannel, "  ", "Appending new PGCNode:");
    pgcs_.emplace_back();
    pgcs_.back().SetOwner(this);
    return pgcs_.back();
}

CPGCNode* CLUNode::FindPGC(const std::string& reference, bool fail) {
    // Duplicate references are not rejected; the earliest chain wins.
    for (CPGCNode& pgc : pgcs_)
        if (pgc.Ref == reference) return &pgc;
    if (fail) ThrowPGCNotFound(reference);
    return nullptr;
}

// --- CNavNode ----------------------------------------------------------------------------------------

CNavNode::CNavNode(const CNavNode& other) : owner_(other.owner_), lus_(other.lus_) {
    // This is the top level that is re-pointed here. The domain content is an owner outside the
    // tree, so whoever places the copy in another content must call SetOwner, or Resolve will
    // search the source's VOB set.
    Repoint();
    WriteNavLine(kNavCopyChannel, "  ", " Copied a NavNode:");
}

CNavNode& CNavNode::operator=(const CNavNode& other) {
    owner_ = other.owner_;
    lus_ = other.lus_;
    Repoint();
    return *this;
}

void CNavNode::Repoint() {
    for (CLUNode& lu : lus_) lu.SetOwner(this);
}

CLUNode& CNavNode::AppendLU() {
    WriteNavLine(kNavAppendChannel, "  ", "Appending new LUNode:");
    lus_.emplace_back();
    lus_.back().SetOwner(this);
    return lus_.back();
}

CPGCNode& CNavNode::AppendPGCToFirstLU() {
    // A unit created here keeps its default language code of 0 until the caller sets it.
    if (lus_.empty()) AppendLU();
    return lus_.front().AppendPGC();
}

std::vector<CPGCNode>& CNavNode::FirstLUPGCs() {
    if (lus_.empty()) ThrowDVDErrMsg(-1, "No LU's in nav, so no PGCNodes.");
    return lus_.front().PGCs();
}

const std::vector<CPGCNode>& CNavNode::FirstLUPGCs() const {
    // The cast is only there to share the check and its exception; the non-const version changes
    // nothing.
    return const_cast<CNavNode*>(this)->FirstLUPGCs();
}

std::size_t CNavNode::FirstLUPGCCount() const {
    // Unlike FirstLUPGCs, a navigation node without units is an ordinary case here and gives 0.
    return lus_.empty() ? 0 : lus_.front().PGCs().size();
}

CPGCNode* CNavNode::FindPGC(const std::string& reference, bool fail) {
    for (CLUNode& lu : lus_)
        if (CPGCNode* pgc = lu.FindPGC(reference, false)) return pgc;
    if (fail) ThrowPGCNotFound(reference);
    return nullptr;
}

CPGCNode* CNavNode::FindPGCOfCell(const CCellNode& cell, int64_t& offset) {
    if (lus_.empty()) return nullptr;
    for (CPGCNode& pgc : lus_.front().PGCs()) {
        // The sum starts again for each chain but runs on across its programs, so the offset is
        // measured from the chain's start.
        int64_t before = 0;
        for (const CPGNode& pg : pgc.PGs()) {
            const std::vector<CellRef>& refs = pg.Cells();
            for (std::size_t i = 0; i < refs.size(); ++i) {
                const CCellNode& played = refs[i].Resolve();
                // Cells are compared by address, so the argument must be the cell object in this
                // domain's VOB set; a copy with the same IDs is not found. The first chain that
                // plays the cell wins.
                if (&played == &cell) {
                    offset = before;
                    return &pgc;
                }
                if (i % AngleStep(played) == 0) before += played.PlayTime;
            }
        }
    }
    return nullptr;
}

// --- Parental mask of a title ------------------------------------------------------------------------

uint16_t ParentalMaskOfTitle(DREditor& project, const std::string& title) {
    const PGCArray pgcs = project.GetPGCArray();
    const auto ofTitle = [&title](const PGCEditor& pgc) {
        // Title node names are matched only among chains of the VTS domain, so a chain of another
        // domain with the same reference is left out.
        return pgc.GetDomain() == "VTS" && pgc.GetTtIDReference() == title;
    };
    for (const PGCEditor& entry : pgcs) {
        if (!ofTitle(entry) || !entry.GetEntryType()) continue;
        uint32_t mask = entry.GetPTL_ID_FLD();
        const std::string group = entry.GetParentalGroupIDReference();
        // Without this test, an entry chain with no group would match every ungrouped chain of the
        // title and take in their masks. With a group, an entry field of 0x0F and a member field
        // of 0x30 give 0x3F.
        if (!group.empty())
            for (const PGCEditor& pgc : pgcs)
                if (ofTitle(pgc) && !pgc.GetEntryType() && pgc.GetParentalGroupIDReference() == group)
                    mask |= pgc.GetPTL_ID_FLD();
        // Returning inside the loop makes the first entry chain decide; later entry chains of the
        // title add nothing.
        return static_cast<uint16_t>(mask);
    }
    return 0;
}
