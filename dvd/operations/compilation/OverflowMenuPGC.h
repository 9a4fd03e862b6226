// The extra menu program chains a generated command block overflows into.
#pragma once

#include <string>

class DREditor;
class PGCEditor;

// A new program chain (DREditor::AddPGC), bound to `pgc` and placed as an ordinary (not entry) root menu
// chain (menu 3) of the named title set in the language unit "en" (0x656E).
void AddOverflowTitleSetMenuPGC(DREditor& root, const std::string& titleSetName, PGCEditor& pgc);
// The same as an ordinary title-menu chain (menu 2) of the video manager, language "en".
void AddOverflowManagerMenuPGC(DREditor& root, PGCEditor& pgc);
