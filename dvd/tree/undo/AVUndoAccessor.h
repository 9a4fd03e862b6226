// The undo accessor: a handle on an undo root or one of its logs, and the action guard.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class AVTreeBase;
class AVTreeMultiNode;
class EditorBase;

namespace AVUndo {
class Change;
class ActionAccessor;
} // namespace AVUndo
template <class Element> class ArrayAccessor;

// Raised when an unbound accessor or action view is used where a node is needed. The message is
// "Use of invalid accessor : " followed by the kind ("AVUndoAccessor" or "Action").
class BadAccessorExcept : public std::runtime_error {
public:
    explicit BadAccessorExcept(const std::string& kind);
};

// A handle on the node of an undo root (a tree bound to the undo-root key table, holding
// "lastUndoSN", "RedoStack" and "UndoStack") or of one log (a tree bound to the log key table,
// holding "ActionArray", "an", "cn" and "UndoArray"). The handle holds no count: the node must
// outlive every accessor on it. An unbound accessor (no node) is what every editor of this system
// carries: nothing is logged through it, actions are numbered 0, ending and undoing do nothing.
//
// Every operation below works on either kind. The undo-root operations act on the root's logs; the
// log operations act on the log this accessor records into (GetLog): the undo log of an
// undo root, or the log itself. The logged edits record into that same log. Change and action numbers are
// unsigned 32-bit counts from 1. The log is changed only by the thread that edits its document; no lock is
// taken.
class AVUndoAccessor {
public:
    AVUndoAccessor() noexcept = default;
    // Binds the node as an undo root: turns it static over the undo-root key table (a node already
    // bound stays as it is; children that are not keys of the table raise the tree's static-tree
    // errors). Null gives an unbound accessor; a leaf raises TreeBadCast.
    explicit AVUndoAccessor(AVTreeBase* undoRoot);
    // An accessor on a log node, bound to the log key table as above.
    static AVUndoAccessor ForLog(AVTreeBase* logNode);

    bool IsBound() const noexcept { return node_ != nullptr; }
    AVTreeMultiNode* GetNode() const noexcept { return node_; }
    // Bound to an undo root (not to a log).
    bool IsUndoRoot() const noexcept;
    bool operator==(const AVUndoAccessor& other) const noexcept { return node_ == other.node_; }

    // ---- Undo root

    // The undo log ("UndoStack", created when missing); a log accessor answers itself; unbound
    // when unbound.
    AVUndoAccessor GetLog() const;
    // The redo log ("RedoStack", created when missing); unbound for a log accessor or when unbound.
    AVUndoAccessor GetRedoLog() const;
    // Empties the redo log's changes, then begins a non-repeated action of the type in the undo
    // log; returns its number (0 when unbound).
    uint32_t BeginAction(uint32_t type) const;
    // AVUndo::End of the undo log; nothing when unbound.
    void EndAction(uint32_t actionId) const;
    // Ends the undo log's last action when it is open and repeated.
    void EndOpenRepeatedAction() const;
    // Undoes the undo log's last action against the document root `rollbackRoot` (change paths
    // are resolved from it): into the redo log when recordRedo is true, into no log otherwise.
    // Then "lastUndoSN" becomes the number of the last change left in the undo log (0 when none)
    // plus one. Nothing when there is no action. Errors of the undo (below) propagate.
    void Undo(AVTreeBase* rollbackRoot, bool recordRedo) const;
    // "lastUndoSN" of an undo root; 0 otherwise.
    uint32_t GetLastUndoSN() const;

    // ---- Log

    // Appends a change record with the next change number, "path" and "type"; raises
    // BadAccessorExcept "AVUndoAccessor" when unbound.
    AVUndo::Change NewChange(const std::string& path, uint32_t type) const;
    // "cn" + 1, stored and returned; 0 and nothing stored when unbound.
    uint32_t NextChangeNumber() const;
    // "an" + 1, stored and returned; 0 when unbound.
    uint32_t NextActionNumber() const;
    // With repeated true and an open, repeated last action of the same type: that action's number
    // (the begin continues it). Otherwise appends an action record (Start = "cn" + 1, the type, a
    // new number, the repeated flag) and returns its number. 0 when unbound.
    uint32_t BeginAction(uint32_t type, bool repeated) const;
    // "cn" of the last change record, 0 when there is none or when unbound.
    uint32_t LastChangeNumber() const;
    // "ID" of the last action record, 0 when there is none or when unbound.
    uint32_t LastActionID() const;
    // Undoes the last change record against the rollback root, recording the reverse into
    // `target` (an unbound target records nothing), then erases the record. When the change's
    // parent path does not reach a node of the right kind a std::runtime_error is raised ("Tree
    // undo on a non-tree: <parent path>" or "Array undo on a non-container: <parent path>") and the
    // record stays; errors of the tree edits propagate the same way.
    void UndoLastChange(AVTreeBase* rollbackRoot, const AVUndoAccessor& target) const;
    // UndoLastChange while the last change's number is at least `firstChange`.
    void UndoChangesFrom(AVTreeBase* rollbackRoot, const AVUndoAccessor& target, uint32_t firstChange) const;
    // Undoes the last action: first the changes made after it ended, then its own changes newest
    // first inside an action of the same type begun in the target log; erases the action record.
    // Nothing when unbound or without actions.
    void UndoLastAction(AVTreeBase* rollbackRoot, const AVUndoAccessor& target) const;
    // Erases every change record.
    void ClearChanges() const;

    // Cursors over the action and change records (BadAccessorExcept "AVUndoAccessor" when
    // unbound). Defined with the views in UndoLog.h.
    ArrayAccessor<AVUndo::ActionAccessor> Actions() const;
    ArrayAccessor<AVUndo::Change> Changes() const;

private:
    struct LogTag {};
    AVUndoAccessor(AVTreeMultiNode* node, LogTag) noexcept : node_(node) {}

    AVTreeMultiNode* node_ = nullptr; // not counted
};

namespace AVUndo {

// Ends the action `actionId` in the log `log` (an undo root ends it in its undo log). Walking the
// action records from the newest, every record of another number is erased: actions begun inside
// this one and not yet ended merge into it. The matching record is erased when no change was
// recorded since it began, else its "End" becomes the last change number. A number not found
// raises KV_X 'KVer' 2 "AVUndo::End of an unknown Action - probably out of order undo." after every
// action record has been erased. Nothing when unbound.
void End(const AVUndoAccessor& log, uint32_t actionId);

// The guard of one action: begins it on construction; on destruction ends it and, unless Commit
// was called, undoes it (its changes newest first, recording no redo) when it is still the undo
// log's last action. Errors while ending or undoing do not leave the destructor: they are written
// to standard output as "Undo failed in ~Action: <text>" (or "Undo failed in ~Action" for an
// exception that is not a standard one) with a line end.
class Action {
public:
    // The editor's accessor is the undo root and its document root is the rollback root.
    Action(const EditorBase& editor, uint32_t type);
    Action(const AVUndoAccessor& undoRoot, uint32_t type, AVTreeBase* rollbackRoot);
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    ~Action();

    // The work under the guard succeeded: the action is kept.
    void Commit() noexcept { rollbackRoot_ = nullptr; }
    uint32_t GetID() const noexcept { return actionId_; }

private:
    AVUndoAccessor undoRoot_;
    uint32_t actionId_ = 0;
    AVTreeBase* rollbackRoot_ = nullptr; // null once committed
};

} // namespace AVUndo
