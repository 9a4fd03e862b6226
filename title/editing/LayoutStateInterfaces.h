// The small interfaces that the parts of an editing state meet through: typing text at the caret, the
// property root, the observation master of the collected changes, the parties that listen to a state,
// and the catalogue of named actions that a state owns.
#pragma once

#include <cstdint>

#include "title/editing/ObservationMaster.h"
#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

class LayoutRecState;

// Types a run of UTF-16 code units at the caret; true when the text went in.
class LayoutStateTextInsert {
public:
    virtual bool InsertText(const char16_t* text, uint32_t length) = 0;
    virtual ~LayoutStateTextInsert() = default;
};

// The property root of an editing state, without a reference for the caller (null when none).
class GetLayoutStructureClass {
public:
    virtual Lumaret::Structure* GetLayoutStructure() = 0;
    virtual ~GetLayoutStructureClass() = default;
};

// The observation master that carries the property tree's changes to its observers.
class HasObservationMaster {
public:
    virtual ~HasObservationMaster() = default;
    virtual ObservationMaster* GetObservationMaster() = 0;
};

// A party that listens to an editing state (the display's adornments, for one). The state calls it
// under its lock and never owns it; a listener must not add or remove listeners from inside a call.
class LayoutStateChangeObserver {
public:
    // The objects whose ids lie in [first, end) changed.
    virtual void ObjectsChanged(const uint16_t* first, const uint16_t* end) = 0;
    // Tab settings changed, or the layout was replaced as a whole.
    virtual void ListsChanged() = 0;
    // A safe area changed, or the layout was replaced as a whole.
    virtual void SettingsChanged() = 0;
    virtual void SelectionChanged() = 0;
    // The object under the pointer changed.
    virtual void HighlightChanged() = 0;
    virtual ~LayoutStateChangeObserver() = default;
};

// The catalogue of named actions of one state: its root structure ("actions" of the property root).
class LayoutActions {
public:
    // Without a reference for the caller.
    virtual Lumaret::Structure* GetActions() = 0;
    virtual ~LayoutActions() = default;
};

// Makes the catalogue over a state while the state initialises; the state owns (deletes) it. The
// first value makes the catalogue of named actions; null makes none (no "actions" structure then).
using LayoutActionsMaker = LayoutActions* (*)(LayoutRecState* state);
// Process-wide; answers the maker it replaced.
LayoutActionsMaker SetLayoutActionsMaker(LayoutActionsMaker maker);
LayoutActionsMaker GetLayoutActionsMaker();

} // namespace Lumaret::Implementation
