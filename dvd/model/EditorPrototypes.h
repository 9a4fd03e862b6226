// Start-up registration of the project's prototype editors: the engine-wide entry and the project's 19 steps.
#pragma once

#include <cstddef>

// Registers every prototype a project needs, in order: the project's own steps
// (DREditor::RegisterPrototypes), then the menu, image and stream schemas, then the preference classes.
// Called once at engine start-up, before any project is used and before other threads use child factories; a
// second run replaces each prototype by a fresh one (the earlier ones are deleted).
void RegisterProjectEditorPrototypes();

// One step of the project's registration: what it registers, and the routine that does it. A step
// that names a group calls that node kind's own registration, which registers the prototypes of
// its children and then its class prototype. Kinds whose editors are still shells register the
// shells (and the children they have).
struct ProjectPrototypeStep {
    int number;            // 1 to 19, the order of the steps
    const char* registers; // what the step registers
    void (*run)();
};

// The 19 steps in order (DREditor::RegisterPrototypes runs them).
const ProjectPrototypeStep* ProjectPrototypeStepsBegin() noexcept;
const ProjectPrototypeStep* ProjectPrototypeStepsEnd() noexcept;
