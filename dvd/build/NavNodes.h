// The navigation node tree of a domain: language units, program chains, programs and the cells they
// play, referred to by VOB ID and cell ID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCellNode;
class CLUNode;
class DREditor;
class CNavNode;
class CPGCNode;
class CPGNode;
struct DomainContent;

// One cell played by a program. Held by value in its program.
class CellRef {
public:
    CPGNode* Owner() const noexcept { return owner_; }
    void SetOwner(CPGNode* owner) noexcept { owner_ = owner; }

    // The cell this names, found in the domain's VOB set: climbs program, chain, unit, navigation node
    // and content. KV_X 'DVer' -1 from the VOB set's search when no such cell exists, and
    // "CellRef::Resolve -- not in a domain." when the chain of owners is not complete.
    CCellNode& Resolve() const;

    uint16_t VobID = 1;
    uint8_t CellID = 1;
    std::string Name;
    uint16_t CellCommandNumber = 0; // 1-based among the domain's cells with a command; 0 when none
    uint8_t Seamless = 0;
    uint8_t AccessRestriction = 0;
    uint8_t StillTime = 0;
    uint8_t VOBUStill = 0;

private:
    CPGNode* owner_ = nullptr;
};

// A program: the cells it plays in order.
class CPGNode {
public:
    CPGNode() = default;
    // Copies and re-points the cells; writes "     Copied a PGNode:" on channel 61.
    CPGNode(const CPGNode& other);
    CPGNode& operator=(const CPGNode& other);

    CPGCNode* Owner() const noexcept { return owner_; }
    void SetOwner(CPGCNode* owner) noexcept { owner_ = owner; }
    CellRef& AppendCell();
    std::vector<CellRef>& Cells() noexcept { return cells_; }
    const std::vector<CellRef>& Cells() const noexcept { return cells_; }

    // Sum of the play times of the program's cells, an angle block counted once by its first cell.
    // KV_X 'DVer' -1 "Error while processing navigation information." when an angle block runs past
    // the program's last cell reference.
    int64_t PlayTime() const;

    std::string PGRef;
    uint8_t IsPtt = 1;

private:
    void Repoint();

    CPGCNode* owner_ = nullptr;
    std::vector<CellRef> cells_;
};

// A program chain: its programs, the name of the project chain it was made from and its title number.
class CPGCNode {
public:
    CPGCNode() = default;
    // Copies and re-points the programs; writes "  " " Copied a PGCNode:" on channel 61.
    CPGCNode(const CPGCNode& other);
    CPGCNode& operator=(const CPGCNode& other);

    CLUNode* Owner() const noexcept { return owner_; }
    void SetOwner(CLUNode* owner) noexcept { owner_ = owner; }
    // Appends a program (IsPtt 1); writes "Appending new PGNode:" on channel 62.
    CPGNode& AppendPG();
    std::vector<CPGNode>& PGs() noexcept { return pgs_; }
    const std::vector<CPGNode>& PGs() const noexcept { return pgs_; }

    std::size_t PGCount() const noexcept { return pgs_.size(); }
    std::size_t CellCount() const;
    int64_t PlayTime() const;

    std::string Ref;
    uint16_t TitleNum = 0;

private:
    void Repoint();

    CLUNode* owner_ = nullptr;
    std::vector<CPGNode> pgs_;
};

// A language unit: its program chains and its language code.
class CLUNode {
public:
    CLUNode() = default;
    // Copies and re-points the chains; writes "  " " Copied an LUNode:" on channel 61.
    CLUNode(const CLUNode& other);
    CLUNode& operator=(const CLUNode& other);

    CNavNode* Owner() const noexcept { return owner_; }
    void SetOwner(CNavNode* owner) noexcept { owner_ = owner; }
    // Appends a chain (Ref empty, TitleNum 0); writes "Appending new PGCNode:" on channel 60.
    CPGCNode& AppendPGC();
    std::vector<CPGCNode>& PGCs() noexcept { return pgcs_; }
    const std::vector<CPGCNode>& PGCs() const noexcept { return pgcs_; }

    // The first chain whose Ref equals reference exactly, or null; with fail set, none throws KV_X
    // 'DVer' -1 "ERROR: PGC Reference '" + reference + "' not found." and a line end.
    CPGCNode* FindPGC(const std::string& reference, bool fail);

    uint32_t LangCode = 0;

private:
    void Repoint();

    CNavNode* owner_ = nullptr;
    std::vector<CPGCNode> pgcs_;
};

// The navigation of one domain content.
class CNavNode {
public:
    CNavNode() = default;
    // Copies and re-points the units; writes "  " " Copied a NavNode:" on channel 61.
    CNavNode(const CNavNode& other);
    CNavNode& operator=(const CNavNode& other);

    DomainContent* Owner() const noexcept { return owner_; }
    void SetOwner(DomainContent* owner) noexcept { owner_ = owner; }

    // Appends a unit (LangCode 0); writes "Appending new LUNode:" on channel 60.
    CLUNode& AppendLU();
    // Appends a chain to the first unit, appending that unit first when there is none.
    CPGCNode& AppendPGCToFirstLU();
    std::vector<CLUNode>& LUs() noexcept { return lus_; }
    const std::vector<CLUNode>& LUs() const noexcept { return lus_; }

    // The chains of the first unit; KV_X 'DVer' -1 "No LU's in nav, so no PGCNodes." without units.
    std::vector<CPGCNode>& FirstLUPGCs();
    const std::vector<CPGCNode>& FirstLUPGCs() const;
    // Their number; 0 without units.
    std::size_t FirstLUPGCCount() const;

    // Units in order, chains in order; as CLUNode::FindPGC.
    CPGCNode* FindPGC(const std::string& reference, bool fail);
    // The chain of the first unit that plays the cell, with the play time before the cell within that
    // chain in offset (27 MHz ticks); null (offset untouched) when none plays it.
    CPGCNode* FindPGCOfCell(const CCellNode& cell, int64_t& offset);

private:
    void Repoint();

    DomainContent* owner_ = nullptr;
    std::vector<CLUNode> lus_;
};

// The parental mask of a title (its node name) over the project's program chains of domain "VTS" whose
// `ttIDReference` names it: the `PTL_ID_FLD` of the first entry chain (0 when there is none); when that
// chain has a `parentalGroupIDReference`, OR-ed with the field of every non-entry chain of the title in
// the same group. Cut to 16 bits.
uint16_t ParentalMaskOfTitle(DREditor& project, const std::string& title);
