// The action index of the tool entry.
#include "title/editing/tools/ActionIndex.h"

#include <utility>

#include "outside/morlane/Morlane.h"
#include "title/framework/AccessInterfaces.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureManager.h"

namespace Lumaret::Implementation {

namespace {

// The action tree is built by code, a few levels deep; a deeper one is not walked further.
constexpr int kMaximumDepth = 16;

// Drops its reference when it goes.
template <class T> class Held {
public:
    Held() = default;
    explicit Held(T* object) : object_(object) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (object_ != nullptr) object_->Release();
    }
    // For calls that hand back a reference through a pointer. The holder must be empty then: the
    // write bypasses the destructor, so an object already there would not be released.
    T** out() { return &object_; }
    T* get() const { return object_; }
    T* take() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

} // namespace

bool ActionIndex::GuidOrder::operator()(const Lumaret::Guid& a, const Lumaret::Guid& b) const {
    return morlane::SysCompareGuid(&a, &b) < 0;
}

ActionIndex::ActionIndex(Lumaret::Structure* source) : source_(source) {
    if (source_ == nullptr) return;
    Held<Lumaret::ReadOnlyStructure> actions;
    if (static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes*>(source_)->GetStructure(
            "actions", actions.out()) != 0 ||
        actions.get() == nullptr)
        return;
    // Paths start with the source's own key, so that ResolveKeyPath can walk them from source_.
    KeyPath path{"actions"};
    IndexLevel(actions.get(), &path, 0);
}

void ActionIndex::IndexLevel(Lumaret::ReadOnlyStructure* level, KeyPath* path, int depth) {
    // The "actions" structure is depth 0, so structures at depths 0 to 15 are read.
    if (depth >= kMaximumDepth) return;
    Held<Lumaret::ReadOnlyKeyDataIterator> keys(level->CreateKeyIterator());
    if (keys.get() == nullptr) return;
    // The first key is read before any call to Next. A continue in a do loop still evaluates the
    // condition, so a null key is passed over and the walk goes on.
    do {
        const char* key = keys.get()->GetKey();
        if (key == nullptr) continue;
        const int32_t type = level->GetType(key);
        path->push_back(key);
        if (type == Lumaret::ValueType::kStructure || type == Lumaret::ValueType::kStructureReference) {
            Held<Lumaret::ReadOnlyStructure> below;
            if (level->GetStructure(key, below.out()) == 0 && below.get() != nullptr)
                IndexLevel(below.get(), path, depth + 1);
        } else if (type == Lumaret::ValueType::kTrigger) {
            RecordActionTrigger(*path);
        }
        // One path object serves the whole walk, so each push is undone before the next key;
        // otherwise a sibling would appear as a parent.
        path->pop_back();
    } while (keys.get()->Next());
}

void ActionIndex::RecordActionTrigger(const KeyPath& path) {
    if (path.empty()) return;
    Lumaret::Guid guid{};
    Held<Lumaret::Structure> parent(ResolveKeyPath(path));
    int32_t type = 0;
    Lumaret::StructureManager* const manager = FrameworkStructureManager();
    Held<Lumaret::StructureDescriptor> descriptor;
    Held<Lumaret::ReadOnlyStructure> attributes;
    // A step that fails leaves guid zeroed and the path is still recorded, so of several triggers
    // without an identifier only the first is kept.
    if (parent.get() != nullptr &&
        static_cast<Lumaret::StructureType*>(parent.get())->GetStructureType(&type) && manager != nullptr &&
        manager->Find(type, descriptor.out()) == 0 && descriptor.get() != nullptr &&
        descriptor.get()->GetKeyDescriptor(path.back().c_str(), attributes.out()) == 0 &&
        attributes.get() != nullptr) {
        Lumaret::Guid read{};
        if (attributes.get()->GetIdentifier("resource guid", &read) == 0) guid = read;
    }
    // Two actions may share an identifier: the first in the walk (catalogue order) keeps it.
    paths_.emplace(guid, path);
}

Lumaret::Structure* ActionIndex::ResolveKeyPath(const KeyPath& path) const {
    if (source_ == nullptr || path.empty()) return nullptr;
    // Balances the Release in Held, and gives the caller its own reference when the path has one
    // key and the source itself is the answer.
    source_->AddRef();
    Held<Lumaret::Structure> here(source_);
    // Stops before the last key, which names the trigger: for {"actions", "x", "y"} it opens
    // "actions", then "x", and returns "x".
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        Held<Lumaret::Structure> next;
        if (static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(here.get())
                    ->GetStructure(path[i].c_str(), next.out()) != 0 ||
            next.get() == nullptr)
            return nullptr;
        // After the swap next holds the previous structure and releases it at the end of the turn,
        // so only the current one stays referenced.
        std::swap(*here.out(), *next.out());
    }
    return here.take();
}

const ActionIndex::KeyPath* ActionIndex::PathOf(const Lumaret::Guid& guid) const {
    const auto it = paths_.find(guid);
    return it != paths_.end() ? &it->second : nullptr;
}

bool ActionIndex::RunActionByGuid(const Lumaret::Guid& guid) {
    const auto it = paths_.find(guid);
    if (it == paths_.end() || it->second.empty()) return false;
    // The path is walked afresh on each call, so the index keeps no references into the tree, and
    // a structure that can no longer be reached makes the call return false.
    Held<Lumaret::Structure> parent(ResolveKeyPath(it->second));
    if (parent.get() == nullptr) return false;
    const char* key = it->second.back().c_str();
    bool may = false;
    if (static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(parent.get())->GetBoolean(key, &may) != 0 || !may)
        return false;
    static_cast<Lumaret::Triggerable*>(parent.get())->Trigger(key);
    return true;
}

} // namespace Lumaret::Implementation
