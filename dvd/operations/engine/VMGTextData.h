// The video manager's text data: the texts the project keeps beside its volume, titles, chapters,
// entry points, tracks and audio channels, gathered into the manager's language units before a build.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class TextDataEditor;

// Item codes that open the texts of one object; the items after one carry that object's texts.
inline constexpr uint32_t kTextDataVolume = 1;
inline constexpr uint32_t kTextDataTitle = 2;
inline constexpr uint32_t kTextDataChapter = 4;
inline constexpr uint32_t kTextDataEntryPoint = 5;
inline constexpr uint32_t kTextDataAudio = 16;
inline constexpr uint32_t kTextDataSubpicture = 17;
inline constexpr uint32_t kTextDataAudioChannel = 32;

// For every language unit of the manager, in order: the matching units (same "TXTDT_LCD" as the
// unit's low 16 bits, same "CHRS" as its low 8 bits) of the volume, then of each title chain in
// array order: its title, and per chapter entry point its chapter text, its own and (when the next
// entry point is no chapter) the next one's entry-point texts, and after the first entry point the
// texts of its subpicture tracks, audio tracks and their audio channels. Items are appended; editor
// errors pass on.
void BuildVMGTextData(DREditor& project);
// Appends to `destination` one structural item {code, ""} when the source holds an item of that code
// (the first counts), then every source item of another code, with its text, in source order.
void CopyTextItems(TextDataEditor& destination, TextDataEditor& source, uint32_t code);
void AppendTextItem(TextDataEditor& unit, const std::string& text, uint32_t code);
