// Key definitions of the undo log: the undo root, its two stacks, action records and change records.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// These groups have no node-name record and no prototype slot (both null in kGroup): the undo
// layer makes their nodes itself, named after the keys that hold them, and binds them to the key
// tables below. They are not in the list of all key groups.

// The undo root that an undo accessor is bound to.
namespace UndoLog::UndoRootKeys {
extern const AVTreeKey lastUndoSN; // int: change number after the last change left in the undo log
extern const AVTreeKey RedoStack;  // tree: the redo log
extern const AVTreeKey UndoStack;  // tree: the undo log
extern const KeyGroup kGroup;
} // namespace UndoLog::UndoRootKeys

// One log: the value of "UndoStack" and of "RedoStack".
namespace UndoLog::UndoStackKeys {
extern const AVTreeKey ActionArray; // array of action records, oldest first
extern const AVTreeKey an;          // int: last action number issued
extern const AVTreeKey cn;          // int: last change number issued
extern const AVTreeKey UndoArray;   // array of change records, oldest first
extern const KeyGroup kGroup;
} // namespace UndoLog::UndoStackKeys

// An element of "ActionArray".
namespace UndoLog::ActionKeys {
extern const AVTreeKey End;      // int: number of the action's last change; 0 while open
extern const AVTreeKey ID;       // int: action number
extern const AVTreeKey Repeated; // bool: a later begin of the same type may continue the action
extern const AVTreeKey Start;    // int: first change number of the action
extern const AVTreeKey Type;     // int: the caller's action type code
extern const KeyGroup kGroup;
} // namespace UndoLog::ActionKeys

// An element of "UndoArray".
namespace UndoLog::ChangeKeys {
extern const AVTreeKey cn;   // int: change number
extern const AVTreeKey data; // tree: the old child as its only child, empty when there was none
extern const AVTreeKey from; // int: source index of a move
extern const AVTreeKey name; // string: not written
extern const AVTreeKey path; // string: path of the changed child from the document root
extern const AVTreeKey to;   // int: index of an insert, erase or move
extern const AVTreeKey type; // int: 0 named child set, 1 inserted, 2 erased, 3 moved
extern const KeyGroup kGroup;
} // namespace UndoLog::ChangeKeys
