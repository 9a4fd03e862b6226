// The extra project preparation of the variant build, run before a volume is analysed for its size
// table only.
#pragma once

class DREditor;

// Least form: the variant build's track adjustments are defined by no part of this engine yet, so the
// project is left as it is. Callers rely only on the project being ready for analysis afterwards.
void PrepareVariantProject(DREditor& root);
