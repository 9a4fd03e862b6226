// The editor's preferences: one process-wide tree of structures with the current tool and the look of
// every adornment the editor draws (text cursor, selection boxes, safe areas, spline handles, ...).
// Five of its leaves are intersections of two or three styles, so that one edit changes them
// together. Every structure of the tree locks the preferences' one transaction context.
#pragma once

#include <cstdint>

#include "title/editing/ObservationMaster.h"
#include "title/framework/EnumerationValues.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceBalls.h"
#include "title/framework/StructureIntersections.h"
#include "title/framework/TransactionSafety.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kAdornmentPreferencesType = 0x1094C;
inline constexpr int32_t kSplineControlsStyleType = 0x10974;
inline constexpr int32_t kSplineHandleStyleType = 0x1097E;
inline constexpr int32_t kToolEnumeration = 0x14E34;

// A spline handle's look (structure type 0x1097E): "line" (a style), "extension" (an outlined style).
struct SplineHandleStyle {
    AdornmentStyle line;
    OutlinedAdornmentStyle extension;
    Lumaret::Structure* structure = nullptr;

    bool Initialise(SuperReferenceBall* ball);
};

// The spline controls' look (structure type 0x10974): four spline handle styles.
struct SplineControlsStyle {
    SplineHandleStyle currentForward;
    SplineHandleStyle currentBackward;
    SplineHandleStyle nextBackward;
    SplineHandleStyle previousForward;
    Lumaret::Structure* structure = nullptr;

    bool Initialise(SuperReferenceBall* ball);
};

// The adornment styles in the order they are built, each intersection after the styles it joins, and
// the adornment preferences structure over them (structure type 0x1094C).
struct AdornmentPreferences {
    AdornmentStyle textInsertCursor;
    AdornmentStyle baseline;
    AdornmentStyle textSelectionRange;
    AdornmentStyle verticalTabs;
    AdornmentStyle horizontalTabs;
    OutlinedAdornmentStyle safeTitleArea;
    OutlinedAdornmentStyle safeActionArea;
    OutlinedAdornmentStyle selectionRegion;
    OutlinedAdornmentStyle splineControlPoints;
    OutlinedAdornmentStyle selectedSplineControlPoint;
    OutlinedAdornmentStyle grabHandles;
    SplineControlsStyle splineControls;
    AdornmentStyle unselectedText;
    AdornmentStyle unselectedGraphic;
    StructureIntersectionHandle unselectedObject;
    AdornmentStyle textSpline;
    AdornmentStyle graphicSpline;
    StructureIntersectionHandle currentSpline;
    AdornmentStyle emptyTextObject;
    AdornmentStyle emptyGraphicObject;
    StructureIntersectionHandle emptyObject;
    AdornmentStyle selectedChain;
    AdornmentStyle selectedChainPreviousObject;
    AdornmentStyle selectedChainNextObject;
    AdornmentStyle textSelectionBox;
    AdornmentStyle graphicSelectionBox;
    AdornmentStyle editableTextSelectionBox;
    StructureIntersectionHandle selectionBox;
    AdornmentStyle highlightedText;
    AdornmentStyle highlightedGraphic;
    StructureIntersectionHandle highlightedObject;
    AdornmentStyle multiselectBox;
    AdornmentStyle textOverflowIndicator;
    Lumaret::Structure* structure = nullptr;

    // Every style with its defaults, the intersections, then the structure; false when a part cannot be
    // made (what was made stays with the ball).
    bool Initialise(SuperReferenceBall* ball);
};

// "current tool" (the tool enumeration) and "adornments". The ball holds every style; this record
// holds the ball's creator reference.
struct EditorPreferences {
    int32_t currentTool = 0;
    Lumaret::Enumeration* currentToolEnumeration = nullptr;
    Lumaret::Structure* structure = nullptr;
    Lumaret::Structure* adornmentsStructure = nullptr;
    AdornmentPreferences* adornments = nullptr; // freed by the ball's destroy callback
    SuperReferenceBall* ball = nullptr;

    bool Initialise(TransactionSafety_base<MutexThreadSafe>* context);
    // The enumeration, the structure, then the ball (which frees the styles and their record).
    void Release();
};

// The root: "CG Preferences" leading to the editor preferences, the observation master over the root
// structure, and the change check through which every write bracket of the context schedules the
// master's delivery.
struct PreferencesRoot {
    ObservationMaster* observationMaster = nullptr;
    int32_t changeCheck = 0;
    EditorPreferences editor;
    Lumaret::Structure* structure = nullptr;
    Lumaret::TransactionSafety* context = nullptr;

    bool Initialise(TransactionSafety_base<MutexThreadSafe>* transactionContext);
    // The root structure, the change check, the master, then the editor preferences.
    void Release();
};

// Builds the context and the root once per process (both end at process exit, the root first);
// null when the tree could not be built.
PreferencesRoot* GetPreferencesRoot();

} // namespace Lumaret::Implementation

// The preferences' root structure, built on the first call; every call answers the same pointer (no
// reference for the caller), or null when the tree could not be built.
Lumaret::Structure* GetPreferencesBall();
