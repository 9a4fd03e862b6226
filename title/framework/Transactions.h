// The transaction interfaces: change checks and commit observers, the hooks the locks call at the ends
// of a transaction, and the interface of an object whose writes are grouped into transactions.
#pragma once

#include <cstdint>

#include "title/framework/ThreadSafety.h"

namespace Lumaret {

// Answers true when it sees a change. Called with its argument on the unlocking thread, which holds
// the object's exclusive and data locks; it may lock the object again.
using ChangeCheck = bool (*)(void* argument);
// Told once per committed bracket in which a change was seen; on the unlocking thread, which holds
// the object's exclusive lock.
using CommitObserver = void (*)(void* argument);

class TransactionNotification {
public:
    // Each registration answers its identifier (1, 2, ... shared by checks and observers), or 0 when
    // the object refused its write lock and nothing was registered.
    virtual int32_t AddChangeCheck(ChangeCheck callback, void* argument) = 0;
    // Removes the first check of that identifier; an identifier no check has changes nothing.
    virtual void RemoveChangeCheck(int32_t identifier) = 0;
    virtual int32_t AddCommitObserver(CommitObserver callback, void* argument) = 0;
    virtual void RemoveCommitObserver(int32_t identifier) = 0;
    virtual ~TransactionNotification() = default;
};

// The hooks that the locks call.
class TransactionManager {
public:
    // Start of an outermost exclusive bracket.
    virtual void ResetChanges() = 0;
    // Start of an outermost write lock.
    virtual void BeginTransaction() = 0;
    // End of an outermost write lock: true when a change is recorded in the bracket.
    virtual bool EndTransaction() = 0;
    // End of an outermost exclusive bracket.
    virtual void NotifyCommit() = 0;
    virtual ~TransactionManager() = default;
};

// The exclusive lock (ThreadSafetyExclusive) is the transaction bracket: writers take it before the
// data lock, readers only the data lock.
class TransactionSafety : public virtual ThreadSafety,
                          public virtual ThreadSafetyExclusive,
                          public virtual TransactionNotification {};

namespace Implementation {

class InternalTransactionSafety : public virtual ThreadSafetyInternal,
                                  public virtual Lumaret::TransactionSafety {};

} // namespace Implementation

} // namespace Lumaret
