// QuickTime stand-in: atom containers (trees of typed, numbered atoms with data), the effects list, the
// standard parameter dialog of effects, and the window-procedure and modeless-dialog hooks of the media
// layer.
#pragma once

#include "outside/quicktime/Movies.h"
#include "outside/quicktime/WindowPorts.h"

#include <cstdint>

namespace qt {

// A container is a handle; its atoms are numbered from 1 within it, kParentAtomIsContainer (0)
// standing for the container itself as a parent.
using QTAtomContainer = Handle;
using QTAtom = int32_t;
using QTAtomType = OSType;
using QTAtomID = int32_t;
inline constexpr QTAtom kParentAtomIsContainer = 0;
// No atom of the container is the one asked for.
inline constexpr OSErr cannotFindAtomErr = -2101;
// The container is locked, so its atoms cannot change.
inline constexpr OSErr lockedErr = -2102;

OSErr QTNewAtomContainer(QTAtomContainer* container);
// null is allowed; paramErr for a handle that is no container.
OSErr QTDisposeAtomContainer(QTAtomContainer container);
// Inserts a child of the parent at the index (from 1; 0 or past the end: last among its siblings), a
// copy of the data; its id 0 takes the lowest unused positive id of its type among its siblings.
OSErr QTInsertChild(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, int16_t index,
                    int32_t dataSize, const void* data, QTAtom* newAtom);
int16_t QTCountChildrenOfType(QTAtomContainer container, QTAtom parent, QTAtomType type);
// The index-th (from 1) child of the type, with its id; 0 when there is none.
QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parent, QTAtomType type, int16_t index,
                          QTAtomID* id);
// The atom's data in place (valid until the atom or container changes); cannotFindAtomErr for no atom.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, int32_t* dataSize, Ptr* atomData);
// Locked containers refuse insertions (lockedErr) until unlocked as often.
OSErr QTLockContainer(QTAtomContainer container);
OSErr QTUnlockContainer(QTAtomContainer container);

// The installed effects: none here, so a new empty container.
OSErr QTGetEffectsList(QTAtomContainer* list, int32_t minSources, int32_t maxSources, int32_t getOptions);
// The standard parameter dialog of effects: with no effects to choose from none is made (unimpErr, the
// dialog 0); an event is never one of a dialog's (featureUnsupported), and actions on a dialog that
// does not exist answer paramErr.
using QTParameterDialog = int32_t;
inline constexpr OSErr featureUnsupported = -2099;
OSErr QTCreateStandardParameterDialog(QTAtomContainer effectList, QTAtomContainer parameters,
                                      int32_t dialogOptions, QTParameterDialog* dialog);
OSErr QTIsStandardParameterDialogEvent(EventRecord* event, QTParameterDialog dialog);
OSErr QTDismissStandardParameterDialog(QTParameterDialog dialog);
OSErr QTStandardParameterDialogDoAction(QTParameterDialog dialog, int32_t action, void* params);

// The window procedure the media layer hands a window's messages to after its own, kept per window.
using QTMLWndProc = void (*)(win32::Hwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void QTMLSetWindowWndProc(win32::Hwnd window, QTMLWndProc proc);
QTMLWndProc QTMLGetWindowWndProcForTesting(win32::Hwnd window);
// The callback of a modeless dialog's events: no modeless dialogs are shown here, so it is kept and
// never called.
using QTModelessCallbackProcPtr = void (*)(EventRecord* event, void* dialog, int16_t itemHit);
void SetModelessDialogCallbackProc(void* dialog, QTModelessCallbackProcPtr proc);

} // namespace qt
