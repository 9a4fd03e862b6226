// The copy-protection attributes of the navigation domain a program chain is placed in (the defaults
// of a new program chain are DREditor::AddPGC).
#pragma once

#include <cstdint>

class PGCEditor;
class StreamAttributesEditor;

// The attributes live in the "Video" block of the domain's stream attributes: the video manager's
// menu attributes for a video-manager menu, the title set's title attributes for its titles and its
// menus alike (DREditor::GetCopyrightAttributes). First play, unplaced chains, audio-manager menus and
// audio groups have none, nor has a chain whose title set does not exist.

// The attributes of the chain's domain; unbound where it has none.
StreamAttributesEditor GetDomainStreamAttributes(PGCEditor& pgc);

// Setters: one undoable action each (codes kUndoSetIsCopyrighted to kUndoSetAPSLevel) on the project's
// undo log, rolled back when the write throws. Values are stored as given. Where the domain has no
// attributes they raise KV_X ('KVer', 2, "<setter name> - Invalid domain") and change nothing.
inline constexpr uint32_t kUndoSetIsCopyrighted = 11;
inline constexpr uint32_t kUndoSetCopyrights = 12;
inline constexpr uint32_t kUndoSetIsCSSEnabled = 13;
inline constexpr uint32_t kUndoSetAPSLevel = 14;
void SetIsCopyrightedMaterial(PGCEditor& pgc, bool value);
void SetCopyrights(PGCEditor& pgc, uint32_t value);
void SetIsCSSEnabled(PGCEditor& pgc, bool value);
void SetAPSLevel(PGCEditor& pgc, uint32_t level);

// Getters: the stored value; 0 or false where the domain has no attributes (never an error).
uint32_t GetCopyrights(PGCEditor& pgc);
bool GetIsCSSEnabled(PGCEditor& pgc);
uint32_t GetAPSLevel(PGCEditor& pgc);
