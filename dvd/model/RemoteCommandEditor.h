// The hand-written editors of the remote-control menu-key commands and of a chapter's text data.
#pragma once

#include <cstdint>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointSchemas.h"
#include "dvd/model/TextDataEditor.h"

// Edits a "RemoteCommand" node: one command list per menu key of a player's remote control. Menu
// type codes: 2 title, 3 root, 4 subpicture, 5 audio, 6 angle, 7 chapter (part of title). Every
// list getter creates its array empty when absent (a logged edit), so the Has... queries may
// change the tree too.
class RemoteCommandEditor : public DravelCore::RemoteCommandEditorBase {
public:
    RemoteCommandEditor() noexcept = default;
    explicit RemoteCommandEditor(const EditorLocator& locator) : RemoteCommandEditorBase(locator) {}
    EditorBase* Clone() const override { return new RemoteCommandEditor(*this); }

    CommandArray GetTitleCommandArray();
    CommandArray GetRootCommandArray();
    CommandArray GetAngleCommandArray();
    CommandArray GetAudioCommandArray();
    CommandArray GetSubtitleCommandArray();
    CommandArray GetChapterCommandArray();
    // The list of the menu type; an unbound list for a code outside 2 to 7 (nothing is created).
    CommandArray GetCommandArrayForMenu(uint32_t menuType);
    // The list of the key index: 0 "TitleCommand", 1 "RootCommand", 2 "AngleCommand", 3
    // "AudioCommand", 4 "SubtitleCommand", 5 "ChapterCommand" (created empty when absent). An index
    // of kRemoteCommandLists or more raises std::out_of_range before anything is created.
    static constexpr uint32_t kRemoteCommandLists = 6;
    CommandArray GetCommandArray(uint32_t index);

    // Whether the list holds a command.
    bool HasTitleCommands();
    bool HasRootCommands();
    bool HasAngleCommands();
    bool HasAudioCommands();
    bool HasSubtitleCommands();
    bool HasChapterCommands();
    // The same for the menu type; false for a code outside 2 to 7.
    bool HasCommandsForMenu(uint32_t menuType);
};

// Edits a "TXTDT_PTT" node: the text-data language units of one chapter.
class TXTDT_PTTEditor : public DravelCore::TXTDT_PTTEditorBase {
public:
    TXTDT_PTTEditor() noexcept = default;
    explicit TXTDT_PTTEditor(const EditorLocator& locator) : TXTDT_PTTEditorBase(locator) {}
    EditorBase* Clone() const override { return new TXTDT_PTTEditor(*this); }

    // The units `TXTDT_LU` (created empty when absent).
    TextDataArray GetTXTDT_LUArray();
};
