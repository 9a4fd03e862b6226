// The title plan: grouping of title PGCs into titles and the numbering of titles.
#include "dvd/build/TitlePlan.h"

#include <algorithm>

#include "dvd/model/PGCEditor.h"

namespace {

// Groups title PGCs into shared title objects, then numbers those titles across the disc and
// inside each title set. AddPGC finds or creates the title in byKey_ and hands the same shared
// pointer to byVTS_, byPGC_ and, for an entry PGC, ordered_, so a number set through one vector is
// seen through the others. Insertion keeps byKey_, byVTS_ and byPGC_ sorted, which their binary
// searches rely on. AssignTitleNumbers has to run before GetTitleNumber, which throws while the
// number is still 0; counting and finding titles work without it.
constexpr int32_t kTitleDomain = 4;

const std::string& TitleSetOf(const TitlePlan::Title& title) {
    return title->GetVTSName();
}

// Orders titles by their title-set name only.
struct VTSOrder {
    // Both argument orders are needed because std::equal_range compares title with name and name
    // with title.
    bool operator()(const TitlePlan::Title& t, const std::string& name) const { return TitleSetOf(t) < name; }
    bool operator()(const std::string& name, const TitlePlan::Title& t) const { return name < TitleSetOf(t); }
};

} // namespace

int32_t TitlePlanTitle::GetTitleNumber() const {
    if (titleNumber_ == 0) throw TitlePlan::errTitleNumberNotAssigned(key_);
    return titleNumber_;
}

TitlePlan::errTitleNotFound::errTitleNotFound(const std::string& vtsName, const std::string& index)
    : KV_X(kDomainDVD, -31230, "TitlePlan -- title not found."), context_(vtsName, index) {}
TitlePlan::errTitleNotFound::~errTitleNotFound() = default;

TitlePlan::errTitleNumberNotAssigned::errTitleNumberNotAssigned(
    const std::pair<std::string, std::string>& key)
    : KV_X(kDomainDVD, -31232, "TitlePlan -- title number not assigned."), context_(key) {}
TitlePlan::errTitleNumberNotAssigned::~errTitleNumberNotAssigned() = default;

TitlePlan& TitlePlan::Get(std::unique_ptr<TitlePlan>& holder) {
    if (!holder) holder = std::make_unique<TitlePlan>();
    return *holder;
}

void TitlePlan::AddPGC(const PGCEditor& pgc) {
    int32_t domain = 0;
    std::string vtsName;
    pgc.GetDomainAndVTS(domain, vtsName);
    if (domain != kTitleDomain) return;
    AddPGC(domain, vtsName, pgc.GetTtIDReference(), pgc.GetName(), pgc.GetEntryType(),
           pgc.GetTitleOrderingNumber());
}

void TitlePlan::AddPGC(int32_t domain, const std::string& vtsName, const std::string& titleName,
                       const std::string& pgcName, bool entry, uint32_t orderingNumber) {
    if (domain != kTitleDomain) return;
    const std::pair<std::string, std::string> key(vtsName, titleName);
    // When the key is absent, this is also the place where the new title goes without breaking the
    // sort order.
    auto at = std::lower_bound(
        byKey_.begin(), byKey_.end(), key,
        [](const Title& t, const std::pair<std::string, std::string>& k) { return t->GetKey() < k; });
    Title title;
    if (at != byKey_.end() && (*at)->GetKey() == key) {
        title = *at;
    } else {
        title = std::make_shared<TitlePlanTitle>(vtsName, titleName);
        byKey_.insert(at, title);
        // The upper bound puts a new title behind the others of its title set, so GetTitle and the
        // numbering within the set follow first appearance.
        const auto behind =
            std::upper_bound(byVTS_.begin(), byVTS_.end(), vtsName,
                             [](const std::string& name, const Title& t) { return name < TitleSetOf(t); });
        byVTS_.insert(behind, title);
    }

    const auto named = std::lower_bound(
        byPGC_.begin(), byPGC_.end(), pgcName,
        [](const std::pair<std::string, Title>& e, const std::string& name) { return e.first < name; });
    // The first title entered for a PGC name keeps it; the same name added later under another
    // title leaves this index as it is.
    if (named == byPGC_.end() || named->first != pgcName) byPGC_.insert(named, {pgcName, title});

    if (!entry) {
        title->AddOtherPGCName(pgcName);
        return;
    }
    title->SetEntryPGCName(pgcName);
    title->SetOrderingNumber(orderingNumber);
    // A title already waiting keeps one place: a second entry PGC moves it to its new number.
    const auto waiting =
        std::find(ordered_.begin() + static_cast<std::ptrdiff_t>(numbered_), ordered_.end(), title);
    if (waiting != ordered_.end()) ordered_.erase(waiting);
    // The search begins at numbered_, so places already numbered stay put. Among equal ordering
    // numbers the newcomer goes first: with 10, 20, 20 waiting, another 20 lands right after the
    // 10.
    const auto before = std::lower_bound(
        ordered_.begin() + static_cast<std::ptrdiff_t>(numbered_), ordered_.end(), orderingNumber,
        [](const Title& t, uint32_t number) { return t->GetOrderingNumber() < number; });
    ordered_.insert(before, title);
}

void TitlePlan::AssignTitleNumbers() {
    // numbered_ carries over between calls: after three titles are numbered, two more with an
    // entry PGC get 4 and 5.
    for (; numbered_ < ordered_.size(); ++numbered_)
        ordered_[numbered_]->SetTitleNumber(static_cast<int32_t>(numbered_ + 1));
    int32_t inVTS = 0;
    const std::string* previous = nullptr;
    for (const Title& title : byVTS_) {
        // The count restarts whenever the name changes, which works because byVTS_ holds each
        // title set as one run: sets A, A, B give 1, 2, 1.
        inVTS = (previous && *previous == TitleSetOf(title)) ? inVTS + 1 : 1;
        title->SetNumberInVTS(inVTS);
        previous = &TitleSetOf(title);
    }
}

int TitlePlan::CountTitles(const std::string& vtsName) const {
    const auto range = std::equal_range(byVTS_.begin(), byVTS_.end(), vtsName, VTSOrder());
    return static_cast<int>(range.second - range.first);
}

TitlePlanTitle& TitlePlan::GetTitle(const std::string& vtsName, int n) const {
    const auto range = std::equal_range(byVTS_.begin(), byVTS_.end(), vtsName, VTSOrder());
    // The test precedes the iterator arithmetic, so an n below 1 or beyond the range throws and
    // never indexes outside byVTS_.
    if (n < 1 || range.second - range.first < n) throw errTitleNotFound(vtsName, std::to_string(n));
    return **(range.first + (n - 1));
}

TitlePlanTitle* TitlePlan::FindTitleOfPGC(const std::string& pgcName) const {
    const auto named = std::lower_bound(
        byPGC_.begin(), byPGC_.end(), pgcName,
        [](const std::pair<std::string, Title>& e, const std::string& name) { return e.first < name; });
    if (named == byPGC_.end() || named->first != pgcName) return nullptr;
    return named->second.get();
}
