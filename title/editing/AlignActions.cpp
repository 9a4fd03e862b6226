// The "align" families, "distribute", "distribute space" and "nudge" actions: object lists handed to the
// alignment operations, and deltas added to the position the attribute editors show for the selection.
#include "title/editing/LayoutActions.h"
#include "title/editing/LayoutStateEdit.h"
#include "title/framework/ReferenceCount.h"

namespace Lumaret::Implementation {

double EdgeCoordinate(const Lumaret::Box& box, int32_t edge) {
    switch (edge) {
    case 0:
        return box.x;
    case 1:
        return box.x + box.width;
    case 2:
        return box.x + box.width * 0.5;
    case 3:
        return box.y;
    case 4:
        return box.y + box.height;
    case 5:
        return box.y + box.height * 0.5;
    default:
        return 0;
    }
}

Lumaret::Box SelectionBoundsReference(LayoutStateEdit* state, const std::vector<uint16_t>& ids) {
    Lumaret::Box box{};
    if (!state->GetSelectionBounds(ids, &box)) box = Lumaret::Box{};
    return box;
}
Lumaret::Box ContentBoxReference(LayoutStateEdit* state, const std::vector<uint16_t>&) {
    return state->GetContentBox();
}
Lumaret::Box SafeTitleReference(LayoutStateEdit* state, const std::vector<uint16_t>&) {
    return state->GetSafeTitleBoxAtOrigin();
}
Lumaret::Box SafeActionReference(LayoutStateEdit* state, const std::vector<uint16_t>&) {
    return state->GetSafeActionBoxAtOrigin();
}

namespace {

// Every listed object gets the box's coordinate of the edge.
template <int32_t Edge>
void AlignEach(LayoutStateEdit* state, const Lumaret::Box& box, const std::vector<uint16_t>& ids) {
    (void)state->AlignObjects(EdgeCoordinate(box, Edge), Edge, ids);
}

// The listed objects move together until the edge of their common box meets the box's.
template <int32_t Edge>
void MoveBlock(LayoutStateEdit* state, const Lumaret::Box& box, const std::vector<uint16_t>& ids) {
    Lumaret::Box current{};
    if (ids.empty() || !state->GetSelectionBounds(ids, &current)) return;
    const double delta = EdgeCoordinate(box, Edge) - EdgeCoordinate(current, Edge);
    std::vector<double> values;
    values.reserve(ids.size());
    for (const uint16_t id : ids) values.push_back(state->GetAlignmentCoordinate(Edge, id) + delta);
    (void)state->SetAlignmentCoordinates(Edge, ids, values);
}

} // namespace

extern const ApplyFunction kAlignEach[6];
const ApplyFunction kAlignEach[6] = {&AlignEach<0>, &AlignEach<1>, &AlignEach<2>,
                                     &AlignEach<3>, &AlignEach<4>, &AlignEach<5>};
extern const ApplyFunction kMoveBlock[6];
const ApplyFunction kMoveBlock[6] = {&MoveBlock<0>, &MoveBlock<1>, &MoveBlock<2>,
                                     &MoveBlock<3>, &MoveBlock<4>, &MoveBlock<5>};

void DistributeEdges(LayoutStateEdit* state, int32_t edge, std::vector<uint16_t>& ids) {
    if (ids.size() < 3 || !state->SortByAlignmentCoordinate(edge, &ids)) return;
    (void)state->DistributeObjects(ids.front(), ids.back(), edge, ids);
}

void DistributeGapsOf(LayoutStateEdit* state, int32_t edge, std::vector<uint16_t>& ids) {
    if (ids.size() < 3 || !state->SortByAlignmentCoordinate(edge, &ids)) return;
    (void)state->DistributeGaps(ids.front(), ids.back(), edge <= 2, ids);
}

void AlignAction::Set(LayoutStateEdit* state, ObjectSetFunction objects, ReferenceFunction reference,
                      ApplyFunction apply) {
    state_ = state;
    objects_ = objects;
    reference_ = reference;
    apply_ = apply;
}

void AlignAction::Perform() {
    if (state_ == nullptr || objects_ == nullptr || reference_ == nullptr || apply_ == nullptr) return;
    std::vector<uint16_t> ids;
    if (!objects_(state_, &ids)) return;
    apply_(state_, reference_(state_, ids), ids);
}

bool AlignAction::IsAvailable() {
    if (state_ == nullptr || objects_ == nullptr || reference_ == nullptr || apply_ == nullptr) return false;
    std::vector<uint16_t> ids;
    return objects_(state_, &ids) && ids.size() >= MinimumCount();
}

void DistributeAction::Set(LayoutStateEdit* state, ObjectSetFunction objects, DistributeFunction distribute,
                           int32_t edge) {
    state_ = state;
    objects_ = objects;
    distribute_ = distribute;
    edge_ = edge;
}

void DistributeAction::Perform() {
    if (state_ == nullptr || objects_ == nullptr || distribute_ == nullptr) return;
    std::vector<uint16_t> ids;
    if (objects_(state_, &ids)) distribute_(state_, edge_, ids);
}

bool DistributeAction::IsAvailable() {
    if (state_ == nullptr || objects_ == nullptr || distribute_ == nullptr) return false;
    std::vector<uint16_t> ids;
    return objects_(state_, &ids) && ids.size() >= 3;
}

Lumaret::Structure* LayoutStateGetStructure::GetStructure() {
    return state_ != nullptr ? state_->GetLayoutStructure() : nullptr;
}

template <class T>
void SetAction<T>::SetPath(const char* first, const char* second, const char* third, const char* name,
                           T value) {
    path_[0] = first;
    path_[1] = second;
    path_[2] = third;
    name_ = name;
    value_ = value;
}

template <class T> Lumaret::Structure* SetAction<T>::WalkPath() {
    Lumaret::Structure* held = GetStructure();
    if (held == nullptr) return nullptr;
    held->AddRef();
    for (const char* key : path_) {
        Lumaret::Structure* next = nullptr;
        const int32_t answer =
            static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(held)->GetStructure(key, &next);
        held->Release();
        if (answer != 0 || next == nullptr) return nullptr;
        held = next;
    }
    return held;
}

template <class T> void SetAction<T>::Perform() {
    Lumaret::Structure* const target = WalkPath();
    if (target == nullptr) return;
    (void)static_cast<Lumaret::KeyAccess::Write::BasicTypes*>(target)->SetReal(name_, value_);
    target->Release();
}

template <class T> bool SetAction<T>::IsAvailable() {
    Lumaret::Structure* const target = WalkPath();
    if (target == nullptr) return false;
    double value = 0;
    const int32_t answer = static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(target)->GetReal(name_, &value);
    target->Release();
    // 120: the selected objects hold different values, which a delta still moves.
    return answer == 0 || answer == 120;
}

template class SetAction<double>;

void RealDeltaAction::Perform() {
    Lumaret::Structure* const target = WalkPath();
    if (target == nullptr) return;
    (void)static_cast<Lumaret::KeyAccess::Write::Delta*>(target)->AddReal(name_, value_);
    target->Release();
}

} // namespace Lumaret::Implementation
