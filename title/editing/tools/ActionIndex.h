// The index from action identifiers to the trigger keys that run the layout's named actions: built
// once from the "actions" structure of an editing state's property tree, each trigger under the
// "resource guid" that its category's descriptor gives it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "title/framework/Structures.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

class ActionIndex {
public:
    using KeyPath = std::vector<std::string>;

    // Indexes the triggers below the source's "actions" key (nothing without one). The source is
    // not referenced: its holder keeps it alive while the index lives.
    explicit ActionIndex(Lumaret::Structure* source);
    ActionIndex(const ActionIndex&) = delete;
    ActionIndex& operator=(const ActionIndex&) = delete;

    // Fires the trigger of the identifier when it is known and may fire (it reads true): true then;
    // false for an unknown identifier, an empty or unresolvable path, or a trigger that may not fire.
    bool RunActionByGuid(const Lumaret::Guid& guid);

    // The path stored under the identifier ("actions" first); null when none is.
    const KeyPath* PathOf(const Lumaret::Guid& guid) const;
    size_t Size() const { return paths_.size(); }

private:
    // The byte order of the outside utility library; any total order on the 16 bytes serves.
    struct GuidOrder {
        bool operator()(const Lumaret::Guid& a, const Lumaret::Guid& b) const;
    };

    void IndexLevel(Lumaret::ReadOnlyStructure* level, KeyPath* path, int depth);
    void RecordActionTrigger(const KeyPath& path);
    // The structure that holds the path's last key, with a reference for the caller; null when a
    // key on the way is no structure.
    Lumaret::Structure* ResolveKeyPath(const KeyPath& path) const;

    Lumaret::Structure* source_;
    std::map<Lumaret::Guid, KeyPath, GuidOrder> paths_;
};

} // namespace Lumaret::Implementation
