// The tool table of the layout editor: tool ids, which ids create objects, the rows of the tools
// enumeration behind the "current tool" preference, the cursor codes the tools answer, the keyboard
// shortcut rows, and the angle and drag-rectangle arithmetic the tools share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// A tool number of the tool manager's map.
using ToolId = int32_t;

inline constexpr ToolId kSelectTool = 0;
inline constexpr ToolId kSelectRangeTool = 1;
inline constexpr ToolId kSelectBoxTool = 2;
inline constexpr ToolId kSelectToggleTool = 3;
inline constexpr ToolId kSelectExtendRangeTool = 4;
inline constexpr ToolId kSelectExtendBoxTool = 5;
inline constexpr ToolId kNewTextObjectTool = 100;
inline constexpr ToolId kNewTextBoxTool = 101;
inline constexpr ToolId kNewBezierTextTool = 102;
inline constexpr ToolId kNewTextBlockTool = 103;
inline constexpr ToolId kNewVerticalTextObjectTool = 104;
inline constexpr ToolId kNewVerticalTextBoxTool = 105;
inline constexpr ToolId kNewVerticalTextBlockTool = 106;
inline constexpr ToolId kNewVerticalBezierTextTool = 107;
inline constexpr ToolId kNewRectangleTool = 110;
inline constexpr ToolId kNewCCRectangleTool = 111;
inline constexpr ToolId kNewRCRectangleTool = 112;
inline constexpr ToolId kNewRoundRectangleTool = 113;
inline constexpr ToolId kNewEllipseTool = 114;
inline constexpr ToolId kNewArcTool = 115;
inline constexpr ToolId kNewWedgeTool = 116;
inline constexpr ToolId kNewLogoTool = 130;
inline constexpr ToolId kMoveTool = 200;
inline constexpr ToolId kRotateTool = 204;
inline constexpr ToolId kChangeZOrderTool = 205;
inline constexpr ToolId kDuplicateMoveTool = 206;
inline constexpr ToolId kMoveControlPointTool = 310;
inline constexpr ToolId kRotateObjectTool = 311;
inline constexpr ToolId kEditBezierTool = 400;
inline constexpr ToolId kMoveSplinePointTool = 401;
inline constexpr ToolId kDeleteControlPointTool = 402;
inline constexpr ToolId kInsertControlPointTool = 403;
inline constexpr ToolId kCloseSplineTool = 405;
inline constexpr ToolId kOpenSplineTool = 406;
inline constexpr ToolId kRestartSplineExtensionTool = 408;
inline constexpr ToolId kStartSplineExtensionTool = 407;
inline constexpr ToolId kAppendBezierTool = 409;
inline constexpr ToolId kPrependBezierTool = 410;
inline constexpr ToolId kNewBezierTool = 120;
inline constexpr ToolId kNewBezierLineTool = 121;
inline constexpr ToolId kNewLineTool = 123;
inline constexpr ToolId kSelectMoveTool = 500;

// Parts of a path that a control point hit test answers: the point, its forward handle (towards the
// next point), its backward handle, a point of the curve after it, and a further code the tools treat
// as nothing.
inline constexpr int32_t kPartNone = 0;
inline constexpr int32_t kPartPoint = 1;
inline constexpr int32_t kPartForward = 2;
inline constexpr int32_t kPartBackward = 3;
inline constexpr int32_t kPartCurve = 4;
inline constexpr int32_t kPartInside = 5;

// The ids of tools that create or reshape objects: 1, 4, 100-130 and 400-410.
bool IsCreationToolId(ToolId id);

// The row of the tools enumeration (0x14E34) whose Value is the id; row 0 ("Select-Move") for an id
// without a row.
int32_t ToolTableRowOf(ToolId id);
// The id of a row; -1 outside the 30 rows.
ToolId ToolIdOfRow(int32_t row);
inline constexpr int32_t kToolTableRows = 30;

// Cursor codes: a base shape with flag bits.
inline constexpr uint32_t kCursorDefault = 10;
inline constexpr uint32_t kCursorFlagOutside = 0x80000;
inline constexpr uint32_t kCursorFlagExtend = 0x100000;
inline constexpr uint32_t kCursorFlagVertical = 0x1000000;

// The idle cursor of a creation tool: its base code with 0x10000, 0x40000 for Shift and 0x20000 for Alt.
inline uint32_t CreationToolCursor(uint32_t base, bool shift, bool alt) {
    return (base + 0x10000) | (shift ? 0x40000u : 0u) | (alt ? 0x20000u : 0u);
}

// The cursor of a grab handle from the selection's handle cursor code (10-17 resize, 20-27 rotation,
// already turned by the selection's rotation); 10 for any other code.
uint32_t GrabHandleCursor(int32_t handleCursor);

// Grab handle codes of the selection's bounding box.
inline bool IsResizeHandle(int32_t handle) {
    return handle >= 10 && handle <= 17;
}
inline bool IsRotationHandle(int32_t handle) {
    return handle >= 20 && handle <= 27;
}

// Degrees and radians as the tools convert them, with 3.14159 for pi.
inline constexpr double kPi = 3.14159;
inline constexpr double kDegreesPerRadian = 57.295827908797776;
inline constexpr double kRadiansPerDegree = 0.017453277777777776;

// The nearest multiple of 45 degrees; an exact 22.5 past a multiple rounds down.
double SnapToOctant(double degrees);

// A rectangle spanned by an anchor and a current point, with width and height never negative.
struct DragRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
DragRect NormalizeDragRect(double anchorX, double anchorY, double currentX, double currentY);

// Modifier flags of a keyboard shortcut.
inline constexpr uint32_t kShortcutCtrl = 4;
inline constexpr uint32_t kShortcutShift = 2;
inline constexpr uint32_t kShortcutAlt = 1;

// One keyboard shortcut: a virtual key with exact modifier flags, and the action it runs.
struct ShortcutEntry {
    int32_t virtualKey;
    uint32_t flags;
    Lumaret::Guid action;
};
extern const ShortcutEntry kShortcutEntries[32];

} // namespace Lumaret::Implementation
