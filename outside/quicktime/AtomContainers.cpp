// QuickTime stand-in: atom containers kept beside their handles, and the media layer's hooks.
#include "outside/quicktime/AtomContainers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qt {

namespace {

// Keeps trees of typed, numbered atoms in a process-wide table, with the container handle serving
// as the key while the contents stay outside it. A container has to be created before atoms can be
// inserted, counted, found or read, and disposing of it ends both the table entry and the handle.
// Lookups give an atom number, which is then used to fetch data or as the parent of further atoms.
// A second table maps windows to their procedures, and one mutex guards both. The effect calls
// offer an empty list and refuse the dialog functions.
struct ContainerAtom {
    QTAtom parent = kParentAtomIsContainer;
    QTAtomType type = 0;
    QTAtomID id = 0;
    std::vector<char> data;
};

// A container's atoms by number (atom n at n - 1), each parent's children in order.
struct Container {
    // Atoms are only appended, so a number stays valid as long as the container does. Growth moves
    // the atoms but not the heap buffers of their data, so pointers handed out earlier survive
    // later insertions.
    std::vector<ContainerAtom> atoms;
    // Top-level atoms are listed under kParentAtomIsContainer. The order here is the order that
    // indexes refer to, and it can differ from the numbering.
    std::map<QTAtom, std::vector<QTAtom>> children;
    // Number of locks not yet undone; insertion is refused while it is above 0.
    int32_t locks = 0;
};

std::mutex gContainersLock;
std::map<QTAtomContainer, std::unique_ptr<Container>> gContainers;
std::map<win32::Hwnd, QTMLWndProc> gWndProcs;

// The caller must hold gContainersLock and keep it while using the pointer, since disposal deletes
// the container.
Container* FindContainer(QTAtomContainer container) {
    const auto found = gContainers.find(container);
    return found != gContainers.end() ? found->second.get() : nullptr;
}

// The test for at least 1 comes before the cast, which would turn a negative number into a huge
// one.
bool IsParent(const Container& c, QTAtom parent) {
    return parent == kParentAtomIsContainer || (parent >= 1 && size_t(parent) <= c.atoms.size());
}

} // namespace

OSErr QTNewAtomContainer(QTAtomContainer* container) {
    if (container == nullptr) return paramErr;
    *container = NewHandle(0);
    if (*container == nullptr) return memFullErr;
    const std::lock_guard<std::mutex> hold(gContainersLock);
    gContainers[*container] = std::make_unique<Container>();
    return noErr;
}

// Null counts as success. A handle not in the table gives paramErr and is not touched, so one
// already disposed of is not passed to DisposeHandle again.
OSErr QTDisposeAtomContainer(QTAtomContainer container) {
    if (container == nullptr) return noErr;
    {
        const std::lock_guard<std::mutex> hold(gContainersLock);
        if (gContainers.erase(container) == 0) return paramErr;
    }
    DisposeHandle(container);
    return noErr;
}

OSErr QTInsertChild(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, int16_t index,
                    int32_t dataSize, const void* data, QTAtom* newAtom) {
    if (dataSize < 0 || (data == nullptr && dataSize > 0)) return paramErr;
    const std::lock_guard<std::mutex> hold(gContainersLock);
    Container* c = FindContainer(container);
    if (c == nullptr || !IsParent(*c, parent)) return paramErr;
    if (c->locks > 0) return lockedErr;
    std::vector<QTAtom>& siblings = c->children[parent];
    // An id of 0 asks for the lowest free one among siblings of the same type: with 1, 2 and 4 in
    // use the new atom gets 3. Other types do not count. A nonzero id is stored as given.
    if (id == 0) {
        const auto used = [&](QTAtomID candidate) {
            return std::any_of(siblings.begin(), siblings.end(), [&](QTAtom a) {
                return c->atoms[size_t(a) - 1].type == type && c->atoms[size_t(a) - 1].id == candidate;
            });
        };
        id = 1;
        while (used(id)) ++id;
    }
    ContainerAtom atom;
    atom.parent = parent;
    atom.type = type;
    atom.id = id;
    const char* bytes = static_cast<const char*>(data);
    atom.data.assign(bytes, bytes + dataSize);
    c->atoms.push_back(std::move(atom));
    // Taken after the append, so the first atom is 1 and 0 stays free to mean no atom.
    const QTAtom number = QTAtom(c->atoms.size());
    // The index is 1-based and counts siblings of every type. With three siblings, index 2 inserts
    // before the second; 0, a negative index or 7 appends.
    const size_t at = index >= 1 && size_t(index) <= siblings.size() ? size_t(index) - 1 : siblings.size();
    siblings.insert(siblings.begin() + std::ptrdiff_t(at), number);
    if (newAtom != nullptr) *newAtom = number;
    return noErr;
}

int16_t QTCountChildrenOfType(QTAtomContainer container, QTAtom parent, QTAtomType type) {
    const std::lock_guard<std::mutex> hold(gContainersLock);
    Container* c = FindContainer(container);
    if (c == nullptr || !IsParent(*c, parent)) return 0;
    const std::vector<QTAtom>& siblings = c->children[parent];
    return int16_t(std::count_if(siblings.begin(), siblings.end(),
                                 [&](QTAtom a) { return c->atoms[size_t(a) - 1].type == type; }));
}

// Here the index counts only children of the given type, unlike in QTInsertChild: among types A,
// B, A, index 2 of A is the third child. Returns 0 when there is none, and then leaves id unset.
QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parent, QTAtomType type, int16_t index,
                          QTAtomID* id) {
    const std::lock_guard<std::mutex> hold(gContainersLock);
    Container* c = FindContainer(container);
    if (c == nullptr || !IsParent(*c, parent) || index < 1) return 0;
    int16_t seen = 0;
    for (const QTAtom a : c->children[parent]) {
        const ContainerAtom& atom = c->atoms[size_t(a) - 1];
        // The type is tested first so that seen advances only on a match.
        if (atom.type == type && ++seen == index) {
            if (id != nullptr) *id = atom.id;
            return a;
        }
    }
    return 0;
}

// Gives a pointer into the container's own storage, not a copy; it ends with the container and may
// be null for an atom without data.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, int32_t* dataSize, Ptr* atomData) {
    const std::lock_guard<std::mutex> hold(gContainersLock);
    Container* c = FindContainer(container);
    if (c == nullptr) return paramErr;
    if (atom < 1 || size_t(atom) > c->atoms.size()) return cannotFindAtomErr;
    std::vector<char>& data = c->atoms[size_t(atom) - 1].data;
    if (dataSize != nullptr) *dataSize = int32_t(data.size());
    if (atomData != nullptr) *atomData = data.data();
    return noErr;
}

// Locks nest: two locks need two unlocks before insertion works again. Reading is possible
// throughout.
OSErr QTLockContainer(QTAtomContainer container) {
    const std::lock_guard<std::mutex> hold(gContainersLock);
    Container* c = FindContainer(container);
    if (c == nullptr) return paramErr;
    ++c->locks;
    return noErr;
}

OSErr QTUnlockContainer(QTAtomContainer container) {
    const std::lock_guard<std::mutex> hold(gContainersLock);
    Container* c = FindContainer(container);
    if (c == nullptr) return paramErr;
    // An unlock without a lock still returns noErr, and the count never falls below 0.
    if (c->locks > 0) --c->locks;
    return noErr;
}

// The caller gets a real but empty container, which it has to dispose of itself.
OSErr QTGetEffectsList(QTAtomContainer* list, int32_t, int32_t, int32_t) {
    return QTNewAtomContainer(list);
}

OSErr QTCreateStandardParameterDialog(QTAtomContainer, QTAtomContainer, int32_t, QTParameterDialog* dialog) {
    // Cleared so that the caller is not left with an uninitialised dialog number after the error.
    if (dialog != nullptr) *dialog = 0;
    return -4; // unimpErr: there is no effect to choose
}

OSErr QTIsStandardParameterDialogEvent(EventRecord*, QTParameterDialog) {
    return featureUnsupported;
}

OSErr QTDismissStandardParameterDialog(QTParameterDialog) {
    return paramErr;
}

OSErr QTStandardParameterDialogDoAction(QTParameterDialog, int32_t, void*) {
    return paramErr;
}

// A window has at most one procedure: setting another replaces it, and null removes the entry.
void QTMLSetWindowWndProc(win32::Hwnd window, QTMLWndProc proc) {
    const std::lock_guard<std::mutex> hold(gContainersLock);
    if (proc != nullptr)
        gWndProcs[window] = proc;
    else
        gWndProcs.erase(window);
}

QTMLWndProc QTMLGetWindowWndProcForTesting(win32::Hwnd window) {
    const std::lock_guard<std::mutex> hold(gContainersLock);
    const auto found = gWndProcs.find(window);
    return found != gWndProcs.end() ? found->second : nullptr;
}

void SetModelessDialogCallbackProc(void*, QTModelessCallbackProcPtr) {}

} // namespace qt
