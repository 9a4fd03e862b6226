// The titles of a volume: title PGCs grouped by (title set, title), numbered on the disc by their
// ordering numbers and within their title sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/tree/diagnostics/KV_X.h"

class PGCEditor;

// One title: its key (title-set name, title name), its entry PGC, its other PGCs, its ordering number
// and the numbers the plan gives it. Shared by the plan's vectors.
class TitlePlanTitle {
public:
    TitlePlanTitle(std::string vtsName, std::string titleName)
        : key_(std::move(vtsName), std::move(titleName)) {}

    const std::pair<std::string, std::string>& GetKey() const noexcept { return key_; }
    const std::string& GetVTSName() const noexcept { return key_.first; }
    const std::string& GetTitleName() const noexcept { return key_.second; }

    // The entry PGC's node name; empty while the title has none (HasEntryPGC false).
    bool HasEntryPGC() const noexcept { return hasEntry_; }
    const std::string& GetEntryPGCName() const noexcept { return entryPGC_; }
    void SetEntryPGCName(const std::string& name) {
        entryPGC_ = name;
        hasEntry_ = true;
    }
    // The title's other PGCs, in the order they were added.
    const std::vector<std::string>& GetOtherPGCNames() const noexcept { return otherPGCs_; }
    void AddOtherPGCName(const std::string& name) { otherPGCs_.push_back(name); }

    uint32_t GetOrderingNumber() const noexcept { return orderingNumber_; }
    void SetOrderingNumber(uint32_t number) noexcept { orderingNumber_ = number; }
    // The title's number on the disc (1 up); TitlePlan::errTitleNumberNotAssigned while it has none.
    int32_t GetTitleNumber() const;
    void SetTitleNumber(int32_t number) noexcept { titleNumber_ = number; }
    // The title's number within its title set (1 up; 0 before numbering).
    int32_t GetNumberInVTS() const noexcept { return numberInVTS_; }
    void SetNumberInVTS(int32_t number) noexcept { numberInVTS_ = number; }

private:
    std::pair<std::string, std::string> key_;
    std::string entryPGC_;
    bool hasEntry_ = false;
    std::vector<std::string> otherPGCs_;
    uint32_t orderingNumber_ = 0;
    int32_t titleNumber_ = 0;
    int32_t numberInVTS_ = 0;
};

// The title plan of one build, owned by the volume through its holder. Titles keep their addresses
// while the plan lives.
class TitlePlan {
public:
    using Title = std::shared_ptr<TitlePlanTitle>;

    // KV_X 'DVer' -31230 "TitlePlan -- title not found." with (title-set name, index as decimal text).
    class errTitleNotFound : public KV_X {
    public:
        errTitleNotFound(const std::string& vtsName, const std::string& index);
        errTitleNotFound(const errTitleNotFound&) = default;
        ~errTitleNotFound() override;
        const std::pair<std::string, std::string>& Context() const noexcept { return context_; }

    private:
        std::pair<std::string, std::string> context_;
    };
    // KV_X 'DVer' -31232 "TitlePlan -- title number not assigned." with the title's key.
    class errTitleNumberNotAssigned : public KV_X {
    public:
        explicit errTitleNumberNotAssigned(const std::pair<std::string, std::string>& key);
        errTitleNumberNotAssigned(const errTitleNumberNotAssigned&) = default;
        ~errTitleNumberNotAssigned() override;
        const std::pair<std::string, std::string>& Context() const noexcept { return context_; }

    private:
        std::pair<std::string, std::string> context_;
    };

    // The plan in the holder, made when the holder is empty.
    static TitlePlan& Get(std::unique_ptr<TitlePlan>& holder);

    // Enters a PGC of the title domain (4) under (its title-set reference, its "ttIDReference"); PGCs of
    // other domains are ignored. An entry PGC ("entryType") becomes its title's entry PGC with its
    // "TitleOrderingNumber"; others join the title's other PGCs.
    void AddPGC(const PGCEditor& pgc);
    // The same from the PGC's fields (domain as PGCEditor::GetDomainAndVTS answers it).
    void AddPGC(int32_t domain, const std::string& vtsName, const std::string& titleName,
                const std::string& pgcName, bool entry, uint32_t orderingNumber);
    // Numbers the titles with an entry PGC added since the last call, after those numbered before, in
    // ordering-number order; then renumbers every title within its title set.
    void AssignTitleNumbers();

    // Titles of that title set.
    int CountTitles(const std::string& vtsName) const;
    // Title n (1 up) of that title set in order of first appearance; errTitleNotFound when it has fewer.
    TitlePlanTitle& GetTitle(const std::string& vtsName, int n) const;
    // The title of a PGC name; null when the name was never added.
    TitlePlanTitle* FindTitleOfPGC(const std::string& pgcName) const;

private:
    std::vector<Title> byKey_;                         // sorted by key, each key once
    std::vector<Title> ordered_;                       // titles with an entry PGC, by ordering number
    std::vector<Title> byVTS_;                         // by title-set name, stable within one
    std::vector<std::pair<std::string, Title>> byPGC_; // sorted by PGC name, each name once
    std::size_t numbered_ = 0;                         // titles of ordered_ numbered so far
};
