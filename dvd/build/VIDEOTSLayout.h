// Where every file of the VIDEO_TS folder lies on the disc: the entries of the video manager and of
// every title set, their sizes and cells, and the fresh, edit-on-disc and dual-layer placements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CVolumeNode;

// How much room an entry leaves before its IFO (leading) and after its title VOBs (trailing), in
// sectors, from its IFO, menu VOB and title VOB sizes and whether it is kept in place from an existing
// disc. Stateless.
class TitleSetPadding {
public:
    virtual ~TitleSetPadding() = default;
    virtual std::unique_ptr<TitleSetPadding> Clone() const = 0;
    virtual uint32_t LeadingPad(uint32_t ifo, uint32_t menu, uint32_t title, bool kept) const = 0;
    virtual uint32_t TrailingPad(uint32_t ifo, uint32_t menu, uint32_t title, bool kept) const = 0;
};

// A fresh disc: nothing before, 16 sectors after.
class ClassicTitleSetPadding final : public TitleSetPadding {
public:
    std::unique_ptr<TitleSetPadding> Clone() const override;
    uint32_t LeadingPad(uint32_t ifo, uint32_t menu, uint32_t title, bool kept) const override;
    uint32_t TrailingPad(uint32_t ifo, uint32_t menu, uint32_t title, bool kept) const override;
};

// A disc edited later: growth room of the IFO (steps 16, 32, 64) and of the menu VOB (steps 16, 8192,
// 16384, 32767, 65536) before; after, the larger of min(menu + title, 16) and the IFO's growth room.
// Growth room of x is the smallest step strictly above x, less x; 0 when no step is above x.
class EditDiscTitleSetPadding final : public TitleSetPadding {
public:
    std::unique_ptr<TitleSetPadding> Clone() const override;
    uint32_t LeadingPad(uint32_t ifo, uint32_t menu, uint32_t title, bool kept) const override;
    uint32_t TrailingPad(uint32_t ifo, uint32_t menu, uint32_t title, bool kept) const override;
};

// Maps a title-set name (the key the volume uses for the title set) to its entry. The manager's entry
// (number 0) belongs to the layout itself. Entries keep their address while the layout lives (map
// nodes), so a caller may hold a reference to one. All sizes and positions count 2048-byte sectors.
// Until Compute has chosen a padding policy, entries have no padding.
class VIDEOTSLayout {
public:
    // VOB pieces looked at (piece 0 the menu VOB, 1 to 9 the title VOBs) and the most sectors of one.
    static constexpr int kPieces = 10;
    static constexpr uint32_t kPieceSectors = 524272; // 0x7FFF0

    // One title set of the layout (or the video manager, number 0).
    class VTS {
    public:
        VTS(VIDEOTSLayout* layout, std::string name, int32_t number = kUnassigned)
            : layout_(layout), name_(std::move(name)), number_(number) {}

        const std::string& GetName() const noexcept { return name_; }
        // The title-set number on the new disc; KV_X 'DVer' -1 "VIDEOTSLayout not ready." while it is
        // unassigned.
        int32_t GetNumber() const;
        bool HasNumber() const noexcept { return number_ != kUnassigned; }
        void SetNumber(int32_t number) noexcept { number_ = number; }
        // The number on the existing disc; -1 when the title set is not there.
        int32_t GetDiscNumber() const noexcept { return discNumber_; }
        void SetDiscNumber(int32_t number) noexcept { discNumber_ = number; }
        // Sets the disc number from a VIDEO_TS file name; other names leave it as it is.
        void SetDiscNumberFromFileName(const std::string& fileName);
        // Set when the title set changed and cannot stay where it is on the existing disc.
        bool GetRewrite() const noexcept { return rewrite_ != 0; }
        void SetRewrite(bool rewrite) noexcept { rewrite_ = rewrite ? 1 : 0; }
        // On the existing disc and not to be rewritten.
        bool IsKept() const noexcept { return discNumber_ != kUnassigned && rewrite_ == 0; }

        // Sizes: the IFO (the BUP has the same), the menu VOB, the title VOBs.
        uint32_t GetIFOSize() const noexcept { return ifoSize_; }
        void SetIFOSize(uint32_t sectors) noexcept { Change(ifoSize_, sectors); }
        uint32_t GetMenuVOBSize() const noexcept { return menuVOBSize_; }
        void SetMenuVOBSize(uint32_t sectors) noexcept { Change(menuVOBSize_, sectors); }
        uint32_t GetTitleVOBSize() const noexcept { return titleVOBSize_; }
        void SetTitleVOBSize(uint32_t sectors) noexcept { Change(titleVOBSize_, sectors); }
        // First sector of the title VOB content (S); 0 = not placed.
        uint32_t GetStart() const noexcept { return start_; }
        void SetStart(uint32_t sector) noexcept { Change(start_, sector); }
        // Cell start offsets within the menu VOB and within the title VOB content (kept sorted, once).
        void AddMenuCellOffset(uint32_t offset);
        void AddTitleCellOffset(uint32_t offset);
        // Offset of the layer break from the outer start; 0 = none.
        uint32_t GetLayerBreakOffset() const noexcept { return layerBreak_; }

        // Paddings from the layout's policy (0 before it has one).
        uint32_t GetLeadingPad() const;
        uint32_t GetTrailingPad() const;
        // Positions; EditDisc::errMustDefragmentThisDisc when one would fall below sector 0.
        uint32_t GetOuterStart() const;    // S - M - I - P1
        uint32_t GetIFOSector() const;     // S - M - I
        uint32_t GetMenuVOBSector() const; // S - M
        uint32_t GetBUPSector() const;     // S + T + P2
        // P1 + 2 I + M + T + P2; 0 when I + M + T is 0.
        uint32_t GetExtent() const;
        // Piece k: 0 the menu VOB, 1 up the title content cut into kPieceSectors pieces; 0 beyond.
        uint32_t GetPieceSize(int piece) const;
        // First sector of piece k; KV_X 'DVer' -1 "VIDEOTSLayout not ready." before the entry has a start.
        uint32_t GetPieceStart(int piece) const;
        // Candidate layer-break offsets from the outer start, sorted (computed when stale).
        const std::vector<uint32_t>& GetBoundaries();

        // Places the entry with its outer start at `outer`: start := outer + P1 + I + M.
        void PlaceAt(uint32_t outer);

        // Names under the new number ("not ready" while it has none); the existing-disc name of piece k
        // under the disc number ("" when it has none).
        std::string GetIFOName() const;
        std::string GetBUPName() const;
        std::string GetVOBName(int piece) const;
        std::string GetDiscVOBName(int piece) const;

    private:
        friend class VIDEOTSLayout;
        void Change(uint32_t& field, uint32_t value) noexcept {
            field = value;
            boundariesValid_ = false;
        }
        VIDEOTSLayout* layout_;
        std::string name_;
        int32_t number_;
        int32_t discNumber_ = kUnassigned;
        uint8_t rewrite_ = 0;
        uint32_t ifoSize_ = 0;
        uint32_t menuVOBSize_ = 0;
        uint32_t titleVOBSize_ = 0;
        uint32_t start_ = 0;
        uint32_t layerBreak_ = 0;
        std::set<uint32_t> menuCells_;
        std::set<uint32_t> titleCells_;
        std::vector<uint32_t> boundaries_;
        bool boundariesValid_ = false;
    };

    static constexpr int32_t kUnassigned = -1;

    // No title set; the manager's entry with number 0; no policy; free placement.
    VIDEOTSLayout();
    VIDEOTSLayout(const VIDEOTSLayout&) = delete;
    VIDEOTSLayout& operator=(const VIDEOTSLayout&) = delete;
    ~VIDEOTSLayout();

    // The entry of that name, or a new one with its numbers unassigned.
    VTS& GetOrCreate(const std::string& name);
    // The entry of that name; KV_X 'DVer' -1 "VIDEOTSLayout::VTS not found." when there is none.
    VTS& Get(const std::string& name);
    // The entry with that number (0: the manager); KV_X 'DVer' -1 "VIDEOTSLayout::VTS not found." when
    // none has it.
    VTS& GetByNumber(int32_t number);
    VTS& Manager() noexcept { return manager_; }
    // Title-set entries (the manager's not counted).
    std::size_t Count() const noexcept { return entries_.size(); }

    // Enters every title set of the volume under its name with its place as number (title set i + 1 at
    // index i); entries already there get that number too.
    void NumberFromVolume(const CVolumeNode& volume);

    // Sets the start of the entry whose disc number is that of a title VOB piece 1 ("VTS_nn_1.VOB");
    // every other name is ignored.
    void RecordExistingFile(const std::string& fileName, uint32_t firstSector);
    // Places everything from first sector F up to capacity end E. F < L < E: the dual-layer layout;
    // otherwise the edit-on-disc layout when some title set is kept, else the fresh one. Errors are the
    // EditDisc classes; a failed computation leaves the entries as far as they were placed.
    void Compute(uint32_t firstSector, uint32_t capacityEnd, bool editOnDisc, uint32_t layerBreak);
    // 1 while the image builder places the files itself (fresh or dual layer), 0 for edit on disc.
    uint8_t IsFreePlacement() const noexcept { return freePlacement_; }
    // The first entry (name order) whose layer break lies in one of its VOB pieces: that piece's file
    // name and the break's offset in it (sectors). Empty name (offset untouched) when none.
    void FindLayerBreak(std::string& fileName, uint32_t& offset);

private:
    void ComputeFresh(uint32_t first);
    void ComputeEditOnDisc(uint32_t first, uint32_t end);
    void ComputeDualLayer(uint32_t first, uint32_t end, uint32_t layerBreak);

    VTS manager_;
    std::map<std::string, VTS> entries_;
    std::unique_ptr<TitleSetPadding> policy_;
    uint8_t freePlacement_ = 1;
};
