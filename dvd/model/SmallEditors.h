// Small editors other kinds point to: the audio channels of a track and their list.
#pragma once

#include "dvd/model/TextDataEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// An "AudioChannel" element of a track's AudioChannels list.
class AudioChannelEditor : public DravelCore::AudioChannelEditorBase {
public:
    AudioChannelEditor() noexcept = default;
    explicit AudioChannelEditor(const EditorLocator& locator) : AudioChannelEditorBase(locator) {}
    AudioChannelEditor(const AudioChannelEditor& other) = default;
    AudioChannelEditor& operator=(const AudioChannelEditor& other) = default;
    ~AudioChannelEditor() override;
    EditorBase* Clone() const override { return new AudioChannelEditor(*this); }

    // In order: the channel's text-data list prototype ("td"), the text-data registration, the
    // AudioChannel class prototype.
    static void RegisterPrototypes();

    // The channel's text-data units (created when absent).
    TextDataArray GetTXTDT_LUArray() { return TextDataArray(GetTXTDT_LUNode()); }
};

// A track's audio channels. Its Clone is the template's: same binding and element kind.
class AudioChannelArray : public EditorArray<AudioChannelEditor> {
public:
    AudioChannelArray() noexcept = default;
    explicit AudioChannelArray(const EditorLocator& locator) : EditorArray<AudioChannelEditor>(locator) {}
};
