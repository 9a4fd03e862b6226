// The hand-written editors of the remote-control menu-key commands and of a chapter's text data.
#include "dvd/model/RemoteCommandEditor.h"

#include <stdexcept>

#include "dvd/tree/AVTree.h"

CommandArray RemoteCommandEditor::GetTitleCommandArray() {
    return CommandArray(GetTitleCommandNode());
}

CommandArray RemoteCommandEditor::GetRootCommandArray() {
    return CommandArray(GetRootCommandNode());
}

CommandArray RemoteCommandEditor::GetAngleCommandArray() {
    return CommandArray(GetAngleCommandNode());
}

CommandArray RemoteCommandEditor::GetAudioCommandArray() {
    return CommandArray(GetAudioCommandNode());
}

CommandArray RemoteCommandEditor::GetSubtitleCommandArray() {
    return CommandArray(GetSubtitleCommandNode());
}

CommandArray RemoteCommandEditor::GetChapterCommandArray() {
    return CommandArray(GetChapterCommandNode());
}

CommandArray RemoteCommandEditor::GetCommandArrayForMenu(uint32_t menuType) {
    switch (menuType) {
    case 2:
        return GetTitleCommandArray();
    case 3:
        return GetRootCommandArray();
    case 4:
        return GetSubtitleCommandArray();
    case 5:
        return GetAudioCommandArray();
    case 6:
        return GetAngleCommandArray();
    case 7:
        return GetChapterCommandArray();
    default:
        return CommandArray();
    }
}

CommandArray RemoteCommandEditor::GetCommandArray(uint32_t index) {
    // Key index order: title, root, angle, audio, subtitle, chapter.
    static constexpr uint32_t kMenuTypeOfIndex[kRemoteCommandLists] = {2, 3, 6, 5, 4, 7};
    if (index >= kRemoteCommandLists)
        throw std::out_of_range("Remote-control command list index out of range");
    return GetCommandArrayForMenu(kMenuTypeOfIndex[index]);
}

bool RemoteCommandEditor::HasTitleCommands() {
    return GetTitleCommandArray().GetChildCount() != 0;
}

bool RemoteCommandEditor::HasRootCommands() {
    return GetRootCommandArray().GetChildCount() != 0;
}

bool RemoteCommandEditor::HasAngleCommands() {
    return GetAngleCommandArray().GetChildCount() != 0;
}

bool RemoteCommandEditor::HasAudioCommands() {
    return GetAudioCommandArray().GetChildCount() != 0;
}

bool RemoteCommandEditor::HasSubtitleCommands() {
    return GetSubtitleCommandArray().GetChildCount() != 0;
}

bool RemoteCommandEditor::HasChapterCommands() {
    return GetChapterCommandArray().GetChildCount() != 0;
}

bool RemoteCommandEditor::HasCommandsForMenu(uint32_t menuType) {
    if (menuType < 2 || menuType > 7) return false;
    return GetCommandArrayForMenu(menuType).GetChildCount() != 0;
}

TextDataArray TXTDT_PTTEditor::GetTXTDT_LUArray() {
    return TextDataArray(GetTXTDT_LUNode());
}
