// The undo log: accessors on undo roots and logs, change and action records, undoing and the guard.
#include "dvd/tree/undo/UndoLog.h"

#include <iostream>
#include <string>

#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/tree/undo/UndoInternal.h"
#include "dvd/vocabulary/UndoLogKeys.h"

namespace RootKeys = UndoLog::UndoRootKeys;
namespace StackKeys = UndoLog::UndoStackKeys;
namespace ActionKeys = UndoLog::ActionKeys;
namespace ChangeKeys = UndoLog::ChangeKeys;

namespace {

// Keeps the undo log in ordinary trees. An undo root holds one log for undo and one for redo; a
// log holds an array of change records, an array of action records and the counters that number
// both. A change record describes the reverse of an edit, and an action brackets a run of change
// numbers from Start to End. Undoing goes from the newest change back: it runs the reverse through
// the logged edits, which record into the target log, and then erases the record. Accessors,
// cursors and record views point into these trees, so they see each other's changes at once.
uint32_t SlotOf(const AVTreeKey& key) {
    return static_cast<uint32_t>(key.GetSlotIndex());
}

// Binds the node to the key table unless it is bound to it already.
AVTreeMultiNode* BindTo(AVTreeBase* node, const KeyGroup& group) {
    if (node == nullptr) return nullptr;
    AVTreeMultiNode* multi = node->AsMultiNode();
    if (multi == nullptr) throw TreeBadCast("node is not array or tree");
    // The group is recognised by the addresses of its key table. A bound node must skip SetStatic,
    // because GetLog comes through here again and again on logs that already hold records.
    if (multi->StaticKeysBegin() != group.begin() || multi->StaticKeysEnd() != group.end()) {
        multi->SetStatic(group.begin(), group.end(), 0);
    }
    return multi;
}

bool IsBoundTo(const AVTreeMultiNode* node, const KeyGroup& group) noexcept {
    return node != nullptr && node->StaticKeysBegin() == group.begin() &&
           node->StaticKeysEnd() == group.end();
}

// Reads a key of a record: a static slot, else the named child, else the key's default.
template <class T> T Read(const AVTreeKey& key, const AVTreeMultiNode& record) {
    return FieldKey::Get<T>(key, record);
}

// Writes a key of a record without logging: a static slot is written in place; otherwise a value
// equal to the key's default removes the named child and any other value replaces it by a leaf.
template <class T> void Write(const AVTreeKey& key, AVTreeMultiNode& record, const T& value) {
    // Slots exist in records bound with SetStatic; change records are plain trees and take the
    // route by name below.
    if (record.HasStaticContainer() && key.GetSlotIndex() >= 0) {
        record.SetAt<T>(SlotOf(key), value);
        return;
    }
    // The old child goes first in either case, so a key has at most one child. With "type", whose
    // default is 0, writing 2 and then 0 leaves no child and reads as 0 again.
    AVTreeBase::ChildIterator it = record.Find(key.GetName());
    if (it.IsValid()) {
        record.Erase(it);
        record.MarkChanged();
    }
    if (value == key.GetDefault<T>()) return;
    record.AddChild(new AVTreeLeaf(key.GetName(), value));
}

// The subtree of a tree or array key of a record, created empty (unlogged) when missing.
AVTreeMultiNode* Subtree(const AVTreeKey& key, AVTreeMultiNode& record) {
    if (record.HasStaticContainer() && key.GetSlotIndex() >= 0) return record.At(SlotOf(key)).AsMultiNode();
    AVTreeBase::ChildIterator it = record.Find(key.GetName());
    if (AVTreeMultiNode* found = it.AsMultiNode()) return found;
    if (it.IsValid()) {
        record.Erase(it);
        record.MarkChanged();
    }
    AVTreeBase* made = key.GetStorageClass() == StorageClass::Array
                           ? static_cast<AVTreeBase*>(new AVTreeArray(key.GetName()))
                           : new AVTree(key.GetName());
    return record.AddChild(made).AsMultiNode();
}

[[noreturn]] void ThrowUnbound(const char* kind) {
    throw BadAccessorExcept(kind);
}

} // namespace

BadAccessorExcept::BadAccessorExcept(const std::string& kind)
    : std::runtime_error("Use of invalid accessor : " + kind) {}

// ---- AVUndoAccessor ------------------------------------------------------------------------------

AVUndoAccessor::AVUndoAccessor(AVTreeBase* undoRoot) : node_(BindTo(undoRoot, RootKeys::kGroup)) {}

AVUndoAccessor AVUndoAccessor::ForLog(AVTreeBase* logNode) {
    return AVUndoAccessor(BindTo(logNode, StackKeys::kGroup), LogTag{});
}

bool AVUndoAccessor::IsUndoRoot() const noexcept {
    return IsBoundTo(node_, RootKeys::kGroup);
}

// Lets the other methods accept a root or a log: unbound stays unbound, a log gives itself, and a
// root gives the log in its UndoStack slot.
AVUndoAccessor AVUndoAccessor::GetLog() const {
    if (node_ == nullptr) return AVUndoAccessor();
    if (!IsUndoRoot()) return *this;
    return ForLog(node_->At(SlotOf(RootKeys::UndoStack)).AsTree());
}

// A log has no redo side. It gets an unbound accessor, on which ClearChanges, BeginAction and End
// do nothing.
AVUndoAccessor AVUndoAccessor::GetRedoLog() const {
    if (!IsUndoRoot()) return AVUndoAccessor();
    return ForLog(node_->At(SlotOf(RootKeys::RedoStack)).AsTree());
}

uint32_t AVUndoAccessor::BeginAction(uint32_t type) const {
    if (node_ == nullptr) return 0;
    // Redo records hold paths and indexes that fit the document as the undo left it. A new action
    // edits that document, so they are dropped before it begins.
    GetRedoLog().ClearChanges();
    return GetLog().BeginAction(type, false);
}

void AVUndoAccessor::EndAction(uint32_t actionId) const {
    AVUndo::End(*this, actionId);
}

// Closes a repeated action that is still collecting changes. Until that happens, BeginAction with
// `repeated` and the same type keeps handing out the same id.
void AVUndoAccessor::EndOpenRepeatedAction() const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return;
    const ArrayAccessor<AVUndo::ActionAccessor> actions = log.Actions();
    if (actions.Count() == 0) return;
    const AVUndo::ActionAccessor last = actions.Last();
    if (last.GetRepeated() && last.IsOpen()) AVUndo::End(log, last.GetID());
}

void AVUndoAccessor::Undo(AVTreeBase* rollbackRoot, bool recordRedo) const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound() || log.Actions().Count() == 0) return;
    // An unbound target is what turns redo recording off.
    log.UndoLastAction(rollbackRoot, recordRedo ? GetRedoLog() : AVUndoAccessor());
    // Taken from the newest change that remains, not from the counter: when an action of changes 5
    // to 7 is undone, change 4 is the last and 5 is stored. An emptied log gives 0 + 1 = 1.
    if (IsUndoRoot()) Write<uint32_t>(RootKeys::lastUndoSN, *node_, log.LastChangeNumber() + 1);
}

uint32_t AVUndoAccessor::GetLastUndoSN() const {
    if (!IsUndoRoot()) return 0;
    return Read<uint32_t>(RootKeys::lastUndoSN, *node_);
}

AVUndo::Change AVUndoAccessor::NewChange(const std::string& path, uint32_t type) const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) ThrowUnbound("AVUndoAccessor");
    ArrayAccessor<AVUndo::Change> changes = log.Changes();
    // Append makes the new record current, so Current is that record. Its number comes from the
    // rising counter, and UndoChangesFrom relies on the array being in that order.
    changes.Append();
    const AVUndo::Change change = changes.Current();
    change.SetChangeNumber(log.NextChangeNumber());
    change.SetPath(path);
    change.SetType(type);
    return change;
}

// Steps the log's own counter, which undoing does not wind back. The first number is 1, which
// leaves 0 to mean "no change" in LastChangeNumber.
uint32_t AVUndoAccessor::NextChangeNumber() const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return 0;
    const uint32_t number = Read<uint32_t>(StackKeys::cn, *log.node_) + 1;
    Write<uint32_t>(StackKeys::cn, *log.node_, number);
    return number;
}

uint32_t AVUndoAccessor::NextActionNumber() const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return 0;
    const uint32_t number = Read<uint32_t>(StackKeys::an, *log.node_) + 1;
    Write<uint32_t>(StackKeys::an, *log.node_, number);
    return number;
}

uint32_t AVUndoAccessor::BeginAction(uint32_t type, bool repeated) const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return 0;
    ArrayAccessor<AVUndo::ActionAccessor> actions = log.Actions();
    // Repeated actions of one type share a record while it is open: the id is returned and the log
    // stays untouched. Another type, a closed action or a non-repeated one leads to a new record.
    if (repeated && actions.Count() != 0) {
        const AVUndo::ActionAccessor last = actions.Last();
        if (last.GetRepeated() && last.GetType() == type && last.IsOpen()) return last.GetID();
    }
    // Start is the number the next change will get. It must come from the counter and not from the
    // last record: after changes 5 to 7 were undone the last record is 4, but the next change is
    // 8.
    const uint32_t start = Read<uint32_t>(StackKeys::cn, *log.node_) + 1;
    actions.Append();
    const AVUndo::ActionAccessor action = actions.Current();
    // BindElement left End at 0 and Start is at least 1 here, so the action counts as open until
    // AVUndo::End sets End.
    action.SetStart(start);
    action.SetType(type);
    const uint32_t id = log.NextActionNumber();
    action.SetID(id);
    action.SetRepeated(repeated);
    return id;
}

// Reads the last record in the array, not the counter, so the result falls when changes are
// undone.
uint32_t AVUndoAccessor::LastChangeNumber() const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return 0;
    const ArrayAccessor<AVUndo::Change> changes = log.Changes();
    return changes.Count() == 0 ? 0 : changes.Last().GetChangeNumber();
}

uint32_t AVUndoAccessor::LastActionID() const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return 0;
    const ArrayAccessor<AVUndo::ActionAccessor> actions = log.Actions();
    return actions.Count() == 0 ? 0 : actions.Last().GetID();
}

void AVUndoAccessor::UndoLastChange(AVTreeBase* rollbackRoot, const AVUndoAccessor& target) const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return;
    ArrayAccessor<AVUndo::Change> changes = log.Changes();
    if (changes.Count() == 0) return;
    // A log undone into itself would record each reverse as its newest change and never run
    // out: the reverse is then not recorded.
    const AVUndoAccessor recordInto = target.GetLog() == log ? AVUndoAccessor() : target.GetLog();
    // The reverse reads its path, indexes and data from this record, so the record is erased
    // afterwards. If UndoChange throws, it stays in the log.
    changes.SetIndex(changes.Count() - 1);
    changes.Current().UndoChange(rollbackRoot, recordInto);
    changes.EraseCurrent();
}

// Stops at the first record from the back whose number is below firstChange. Newest first is
// required: the indexes in a record fit the document as it was right after that edit.
void AVUndoAccessor::UndoChangesFrom(AVTreeBase* rollbackRoot, const AVUndoAccessor& target,
                                     uint32_t firstChange) const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return;
    const ArrayAccessor<AVUndo::Change> changes = log.Changes();
    while (changes.Count() != 0 && changes.Last().GetChangeNumber() >= firstChange) {
        log.UndoLastChange(rollbackRoot, target);
    }
}

void AVUndoAccessor::UndoLastAction(AVTreeBase* rollbackRoot, const AVUndoAccessor& target) const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return;
    ArrayAccessor<AVUndo::ActionAccessor> actions = log.Actions();
    if (actions.Count() == 0) return;
    // Decided here as well, so that no reverse action is begun in the very log being undone.
    const AVUndoAccessor recordInto = target.GetLog() == log ? AVUndoAccessor() : target.GetLog();
    const AVUndo::ActionAccessor last = actions.Last();
    const uint32_t start = last.GetStart();
    const uint32_t end = last.GetEnd();
    // Changes above End were logged after the action was closed. They are undone first and stay
    // outside the reverse action: with Start 5, End 7 and changes up to 9, this takes back 9 and
    // 8. In an open action End is below Start, and whatever follows Start belongs to it.
    if (end >= start) log.UndoChangesFrom(rollbackRoot, recordInto, end + 1);
    // Groups the reverses under the same type, so the target log can take them back in one step.
    // With an unbound target this gives 0 and End below returns at once.
    const uint32_t reverseId = recordInto.BeginAction(last.GetType(), false);
    log.UndoChangesFrom(rollbackRoot, recordInto, start);
    AVUndo::End(recordInto, reverseId);
    // The record is found again by its node, in case the undone edits touched the array.
    for (uint32_t i = actions.Count(); i-- > 0;) {
        if (actions.At(i).GetNode() == last.GetNode()) {
            actions.EraseAt(i);
            break;
        }
    }
}

void AVUndoAccessor::ClearChanges() const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) return;
    ArrayAccessor<AVUndo::Change> changes = log.Changes();
    // From the back, so the indexes still to come stay valid. The counter is not reset, and later
    // changes go on from it.
    for (uint32_t i = changes.Count(); i-- > 0;) changes.EraseAt(i);
}

ArrayAccessor<AVUndo::ActionAccessor> AVUndoAccessor::Actions() const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) ThrowUnbound("AVUndoAccessor");
    return ArrayAccessor<AVUndo::ActionAccessor>(log.node_, Subtree(StackKeys::ActionArray, *log.node_));
}

ArrayAccessor<AVUndo::Change> AVUndoAccessor::Changes() const {
    const AVUndoAccessor log = GetLog();
    if (!log.IsBound()) ThrowUnbound("AVUndoAccessor");
    return ArrayAccessor<AVUndo::Change>(log.node_, Subtree(StackKeys::UndoArray, *log.node_));
}

// ---- Ending actions and the guard ------------------------------------------------------------------

void AVUndo::End(const AVUndoAccessor& log, uint32_t actionId) {
    const AVUndoAccessor stack = log.GetLog();
    if (!stack.IsBound()) return;
    ArrayAccessor<ActionAccessor> actions = stack.Actions();
    // Walks back from the newest action to actionId. If the id is not found, the loop has emptied
    // the array by the time KV_X is raised.
    while (actions.Count() != 0) {
        const uint32_t last = actions.Count() - 1;
        const ActionAccessor action = actions.At(last);
        if (action.GetID() != actionId) {
            actions.EraseAt(last); // begun inside this one and still open: merged into it
            continue;
        }
        // With Start 8 and a last remaining change of 4, the action has nothing to undo. Dropping
        // its record keeps a later Undo from spending a step on it.
        const uint32_t lastChange = stack.LastChangeNumber();
        if (lastChange < action.GetStart()) {
            actions.EraseAt(last); // recorded nothing
        } else {
            action.SetEnd(lastChange);
        }
        return;
    }
    throw KV_X("AVUndo::End of an unknown Action - probably out of order undo.");
}

AVUndo::Action::Action(const AVUndoAccessor& undoRoot, uint32_t type, AVTreeBase* rollbackRoot)
    : undoRoot_(undoRoot), actionId_(undoRoot.BeginAction(type)), rollbackRoot_(rollbackRoot) {}

// An exception that leaves a destructor ends the program, so both handlers write to the debug
// stream instead.
AVUndo::Action::~Action() {
    try {
        undoRoot_.EndAction(actionId_);
        // The id is compared because EndAction drops an action that logged nothing. LastActionID
        // then names an earlier action, which must not be rolled back in its place.
        if (rollbackRoot_ != nullptr && undoRoot_.IsBound() && undoRoot_.LastActionID() == actionId_) {
            undoRoot_.Undo(rollbackRoot_, false);
        }
    } catch (const std::exception& error) {
        DebugStream() << "Undo failed in ~Action: " << error.what() << std::endl;
    } catch (...) {
        DebugStream() << "Undo failed in ~Action" << std::endl;
    }
}

// ---- Change records ------------------------------------------------------------------------------

namespace AVUndo {

namespace {
// Turns the use of a default-constructed Change into BadAccessorExcept instead of a null
// dereference.
AVTreeMultiNode& Require(AVTreeMultiNode* element) {
    if (element == nullptr) ThrowUnbound("AVUndoAccessor");
    return *element;
}
} // namespace

uint32_t Change::GetChangeNumber() const {
    return Read<uint32_t>(ChangeKeys::cn, Require(element_));
}
void Change::SetChangeNumber(uint32_t number) const {
    Write<uint32_t>(ChangeKeys::cn, Require(element_), number);
}
uint32_t Change::GetType() const {
    return Read<uint32_t>(ChangeKeys::type, Require(element_));
}
void Change::SetType(uint32_t type) const {
    Write<uint32_t>(ChangeKeys::type, Require(element_), type);
}
std::string Change::GetPath() const {
    return Read<std::string>(ChangeKeys::path, Require(element_));
}
void Change::SetPath(const std::string& path) const {
    Write<std::string>(ChangeKeys::path, Require(element_), path);
}
uint32_t Change::GetTo() const {
    return Read<uint32_t>(ChangeKeys::to, Require(element_));
}
void Change::SetTo(uint32_t index) const {
    Write<uint32_t>(ChangeKeys::to, Require(element_), index);
}
uint32_t Change::GetFrom() const {
    return Read<uint32_t>(ChangeKeys::from, Require(element_));
}
void Change::SetFrom(uint32_t index) const {
    Write<uint32_t>(ChangeKeys::from, Require(element_), index);
}
std::string Change::GetName() const {
    return Read<std::string>(ChangeKeys::name, Require(element_));
}
void Change::SetName(const std::string& name) const {
    Write<std::string>(ChangeKeys::name, Require(element_), name);
}

// A missing container and an empty one both read as "no saved child". In a type 0 undo that means
// the child did not exist before the edit, and it is removed.
AVTreeRef Change::GetData() const {
    const AVTreeBase::ChildIterator it = Require(element_).Find(ChangeKeys::data.GetName());
    const AVTreeMultiNode* data = it.AsMultiNode();
    if (data == nullptr || data->ChildCount() == 0) return AVTreeRef();
    AVTreeRef first;
    data->GetChildRef(0, first);
    return first;
}

void Change::SetData(const AVTreeRef& child) const {
    // The copy is made first: the child may live inside the record's own "data".
    const NodePtr copy = child.IsEmpty() ? NodePtr() : NodePtr(AVUndo::CopyOfValue(child));
    AVTreeMultiNode* data = Subtree(ChangeKeys::data, Require(element_));
    for (uint32_t i = data->ChildCount(); i-- > 0;) data->Erase(AVTreeBase::ChildIterator(data, i));
    data->MarkChanged();
    if (copy) data->AddChild(copy.Get());
}

// The type is checked before the path and the parent's kind before the edit, so a throw from these
// checks leaves the document and the target as they were.
void Change::UndoChange(AVTreeBase* rollbackRoot, const AVUndoAccessor& target) const {
    const uint32_t type = GetType();
    if (type > 3) return;
    const std::string path = GetPath();
    const std::size_t first = path.find('/');
    std::string parentPath;
    std::string childName;
    AVTreeMultiNode* parent = nullptr;
    if (first == std::string::npos) {
        parentPath = path; // names no child: reaches nothing
    } else {
        // For "Doc/sub/k" first is 3 and last is 7, which gives parentPath "/sub" and childName
        // "k". For "Doc/k" both are 3, so parentPath is empty and the rollback root is the parent.
        const std::size_t last = path.rfind('/');
        parentPath = path.substr(first, last - first);
        childName = path.substr(last + 1);
        if (rollbackRoot != nullptr) {
            if (parentPath.empty()) {
                parent = rollbackRoot->AsMultiNode();
            } else {
                const AVTreeBase::ChildIterator found = rollbackRoot->FindPath(parentPath);
                if (found.IsValid()) parent = found.AsMultiNode();
            }
        }
    }
    // A parent that was not reached gets class None and fails the checks below; they are what
    // keeps *parent from being used when it is null.
    const int32_t parentClass = parent != nullptr ? parent->GetStorageClass() : StorageClass::None;
    const NameAtom name = InternName(childName);
    if (type == 0) {
        if (parentClass != StorageClass::Tree)
            throw std::runtime_error("Tree undo on a non-tree: " + parentPath);
        LogSetChild(*parent, name, GetData(), &target);
        return;
    }
    const bool container = parentClass == StorageClass::Tree || parentClass == StorageClass::Array;
    if (!container || (type == 3 && parentClass != StorageClass::Array)) {
        throw std::runtime_error("Array undo on a non-container: " + parentPath);
    }
    // Type 1 takes back an insert, 2 an erase and 3 a move. If p was erased from [p, q], the
    // record has type 2, "to" 0 and p in "data".
    switch (type) {
    case 1:
        EraseChildAt(*parent, GetTo(), &target);
        break;
    case 2:
        InsertChildAt(*parent, name, GetTo(), GetData(), &target);
        break;
    default:
        MoveChild(*parent, GetFrom(), GetTo(), &target);
        break;
    }
}

// ---- Action records ------------------------------------------------------------------------------

AVTreeMultiNode* ActionAccessor::GetNode() const {
    if (element_ == nullptr) ThrowUnbound("Action");
    return element_;
}

uint32_t ActionAccessor::GetEnd() const {
    return Read<uint32_t>(ActionKeys::End, *GetNode());
}
void ActionAccessor::SetEnd(uint32_t number) const {
    Write<uint32_t>(ActionKeys::End, *GetNode(), number);
}
uint32_t ActionAccessor::GetID() const {
    return Read<uint32_t>(ActionKeys::ID, *GetNode());
}
void ActionAccessor::SetID(uint32_t id) const {
    Write<uint32_t>(ActionKeys::ID, *GetNode(), id);
}
bool ActionAccessor::GetRepeated() const {
    return Read<bool>(ActionKeys::Repeated, *GetNode());
}
void ActionAccessor::SetRepeated(bool repeated) const {
    Write<bool>(ActionKeys::Repeated, *GetNode(), repeated);
}
uint32_t ActionAccessor::GetStart() const {
    return Read<uint32_t>(ActionKeys::Start, *GetNode());
}
void ActionAccessor::SetStart(uint32_t number) const {
    Write<uint32_t>(ActionKeys::Start, *GetNode(), number);
}
uint32_t ActionAccessor::GetType() const {
    return Read<uint32_t>(ActionKeys::Type, *GetNode());
}
void ActionAccessor::SetType(uint32_t type) const {
    Write<uint32_t>(ActionKeys::Type, *GetNode(), type);
}

} // namespace AVUndo

// ---- Array cursors -------------------------------------------------------------------------------

void CAVTreeArrayAccessor::AppendNamed(const NameAtom& name) {
    InsertNamedAt(name, Count());
}

uint32_t CAVTreeArrayAccessor::Append() {
    return InsertNamedAt(NameAtom(), Count());
}

// Both appends end here. The element is bound before it becomes current, so Current hands out a
// prepared record, and a throw while binding leaves the cursor where it was.
uint32_t CAVTreeArrayAccessor::InsertNamedAt(const NameAtom& name, uint32_t index) {
    if (array_ == nullptr) ThrowUnbound("AVUndoAccessor");
    if (index > Count()) index = Count();
    const AVTreeBase::ChildIterator it = array_->InsertNewTreeAt(name, index);
    AVTreeMultiNode* element = it.AsMultiNode();
    BindElement(*element);
    current_ = element;
    index_ = index;
    return index;
}

void CAVTreeArrayAccessor::BindElement(AVTreeMultiNode&) const {}

uint32_t CAVTreeArrayAccessor::Count() const noexcept {
    return array_ != nullptr ? array_->ChildCount() : 0;
}

void CAVTreeArrayAccessor::SetIndex(uint32_t index) {
    if (index >= Count()) {
        current_ = nullptr;
        index_ = Count();
        return;
    }
    current_ = AVTreeBase::GetChildTreeAt(*array_, index);
    index_ = index;
}

// Another cursor on the same array may have inserted or erased since index_ was stored, so the
// node's identity decides and the index is just the first place to look. A node no longer in the
// array leaves the cursor without a current element.
uint32_t CAVTreeArrayAccessor::CurrentIndex() {
    if (current_ == nullptr) return Count();
    if (index_ < Count() && AVTreeBase::GetChildTreeAt(*array_, index_) == current_) return index_;
    for (uint32_t i = 0; i < Count(); ++i) {
        if (AVTreeBase::GetChildTreeAt(*array_, i) == current_) {
            index_ = i;
            return i;
        }
    }
    current_ = nullptr;
    index_ = Count();
    return index_;
}

void CAVTreeArrayAccessor::EraseAt(uint32_t index) {
    if (array_ == nullptr) ThrowUnbound("AVUndoAccessor");
    // An index past the end erases nothing, but the cursor still moves to the last element.
    if (index < Count()) {
        array_->Erase(AVTreeBase::ChildIterator(array_, index));
        array_->MarkChanged();
    }
    if (Count() == 0) {
        SetIndex(0);
    } else {
        // With 3 elements, erasing index 1 selects 1 again, now the element that moved up; erasing
        // 2 leaves a count of 2 and selects 1.
        SetIndex(index < Count() ? index : Count() - 1);
    }
}

// Asks CurrentIndex because the array may have shifted since SetIndex; in UndoLastChange a whole
// undo runs between the two.
void CAVTreeArrayAccessor::EraseCurrent() {
    if (current_ == nullptr) return;
    EraseAt(CurrentIndex());
}

// SetStatic must come first: without slots, Write would store these keys as named children. With
// End and Start both 0 the record does not count as open until BeginAction sets Start. Repeated is
// not set here; BeginAction does that.
template <> void ArrayAccessor<AVUndo::ActionAccessor>::BindElement(AVTreeMultiNode& element) const {
    element.SetStatic(ActionKeys::kGroup.begin(), ActionKeys::kGroup.end(), 0);
    const AVUndo::ActionAccessor view(&element, owner_);
    view.SetEnd(0);
    view.SetID(0);
    view.SetStart(0);
    view.SetType(0);
}

// Nothing to prepare: a change record without children already reads as the defaults of its keys.
template <> void ArrayAccessor<AVUndo::Change>::BindElement(AVTreeMultiNode&) const {}

namespace {
// The last parameter picks the overload: the templates below pass a null Element*, which is not
// dereferenced. They can't call one constructor for both, since Change takes no owner.
AVUndo::ActionAccessor ViewOf(AVTreeMultiNode* element, AVTreeMultiNode* owner, AVUndo::ActionAccessor*) {
    return AVUndo::ActionAccessor(element, owner);
}
AVUndo::Change ViewOf(AVTreeMultiNode* element, AVTreeMultiNode*, AVUndo::Change*) {
    return AVUndo::Change(element);
}
} // namespace

template <class Element> Element ArrayAccessor<Element>::Current() const {
    return ViewOf(current_, owner_, static_cast<Element*>(nullptr));
}

template <class Element> Element ArrayAccessor<Element>::At(uint32_t index) const {
    const uint32_t count = Count();
    // An empty array has no last element to clamp to, and count - 1 would wrap around.
    if (count == 0) return ViewOf(nullptr, owner_, static_cast<Element*>(nullptr));
    AVTreeMultiNode* element = AVTreeBase::GetChildTreeAt(*array_, index < count ? index : count - 1);
    return ViewOf(element, owner_, static_cast<Element*>(nullptr));
}

template <class Element> Element ArrayAccessor<Element>::Last() const {
    return At(Count() == 0 ? 0 : Count() - 1);
}

// The header declares these two as extern templates, so other sources link to the code generated
// here. Another element type needs its line in both places, plus a BindElement and a ViewOf.
template class ArrayAccessor<AVUndo::ActionAccessor>;
template class ArrayAccessor<AVUndo::Change>;
