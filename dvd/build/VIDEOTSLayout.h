// The build's title-set layout in its least form: the entries of the video manager and of every title
// set, by name, with their title-set numbers on the new disc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CVolumeNode;

// Maps a title-set name (the key the volume uses for the title set) to its entry. The manager's entry
// (number 0) belongs to the layout itself. Entries keep their address while the layout lives (map
// nodes), so a caller may hold a reference to one. Sizes and the start are set by the build; files are
// packed without padding between them.
class VIDEOTSLayout {
public:
    // One title set of the layout (or the video manager, number 0).
    class VTS {
    public:
        explicit VTS(std::string name, int32_t number = kUnassigned)
            : name_(std::move(name)), number_(number) {}

        const std::string& GetName() const noexcept { return name_; }
        // The title-set number on the new disc; KV_X 'DVer' -1 "VIDEOTSLayout not ready." while it is
        // unassigned.
        int32_t GetNumber() const;
        bool HasNumber() const noexcept { return number_ != kUnassigned; }
        void SetNumber(int32_t number) noexcept { number_ = number; }

        // Sizes in 2048-byte sectors: the IFO (the BUP has the same), the menu VOB, the title VOBs.
        uint32_t GetIFOSize() const noexcept { return ifoSize_; }
        void SetIFOSize(uint32_t sectors) noexcept { ifoSize_ = sectors; }
        uint32_t GetMenuVOBSize() const noexcept { return menuVOBSize_; }
        void SetMenuVOBSize(uint32_t sectors) noexcept { menuVOBSize_ = sectors; }
        uint32_t GetTitleVOBSize() const noexcept { return titleVOBSize_; }
        void SetTitleVOBSize(uint32_t sectors) noexcept { titleVOBSize_ = sectors; }
        // First sector of the title VOB content (S); 0 = not placed.
        uint32_t GetStart() const noexcept { return start_; }
        void SetStart(uint32_t sector) noexcept { start_ = sector; }
        // First sector of the IFO (S - M - I, the entry's first sector) and of the menu VOB (S - M).
        uint32_t GetIFOSector() const noexcept { return start_ - menuVOBSize_ - ifoSize_; }
        uint32_t GetMenuVOBSector() const noexcept { return start_ - menuVOBSize_; }
        // Sectors from the IFO's first to the BUP's last: 2 I + M + T.
        uint32_t GetExtent() const noexcept { return 2 * ifoSize_ + menuVOBSize_ + titleVOBSize_; }

    private:
        std::string name_;
        int32_t number_;
        uint32_t ifoSize_ = 0;
        uint32_t menuVOBSize_ = 0;
        uint32_t titleVOBSize_ = 0;
        uint32_t start_ = 0;
    };

    static constexpr int32_t kUnassigned = -1;

    // No title set; the manager's entry with number 0.
    VIDEOTSLayout();

    // The entry of that name, or a new one with its number unassigned.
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

private:
    VTS manager_;
    std::map<std::string, VTS> entries_;
};
