// The availability tests that the selection, navigation and edit actions share, each over the current
// layer or the selection of a state, and the control point step both kinds of action take.
#pragma once

#include "title/editing/LayoutStateSelection.h"

namespace Lumaret::Implementation {

// The current layer holds an object / a text object / a graphic object.
bool ObjectsExist(LayoutStateSelection* state);
bool TextExist(LayoutStateSelection* state);
bool GraphicsExist(LayoutStateSelection* state);
// GetKind is not 0.
bool AnythingSelected(LayoutStateSelection* state);
// The selected text objects / graphic objects are not empty.
bool TextSelected(LayoutStateSelection* state);
bool GraphicsSelected(LayoutStateSelection* state);
// A caret or a text range.
bool TextEditing(LayoutStateSelection* state);
bool HasCaret(LayoutStateSelection* state);
// No caret and no range, a caret mode, and one selected object that is text.
bool LoneTextObject(LayoutStateSelection* state);
bool RangeWithTwoEnds(LayoutStateSelection* state);
bool OneChain(LayoutStateSelection* state);
bool HasControlPoint(LayoutStateSelection* state);
// Selects the control point before the selected one (the last before point 0, 0 without points).
void SelectPreviousControlPoint(LayoutStateSelection* state);

} // namespace Lumaret::Implementation
