// Editor toolkit stand-in: the editor base an effect's editor derives from.
#pragma once

#include <cstdint>

#include "outside/vst2/AudioEffect.h"

namespace vstgui {

class CFrame;

// An effect's editor over the toolkit. Construction registers it as the effect's editor (the effect
// then owns it and announces an editor to the host).
class AEffGUIEditor : public vst2::AEffEditor {
public:
    explicit AEffGUIEditor(vst2::AudioEffect* effect);

    // A parameter changed (normalised value); the editor shows it. Nothing here.
    virtual void setParameter(int32_t index, float value);
    // The user starts and ends changing the parameter of that index with the mouse (the frame's
    // begin-edit and end-edit). Nothing here.
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);

    bool getRect(vst2::ERect** rect) override;
    void idle() override;
    // Asks the next idle pass to redraw.
    void postUpdate() { updateFlag_ = true; }
    bool updatePending() const { return updateFlag_; }
    // The editor's frame while its window is open; null otherwise.
    CFrame* getFrame() const { return frame; }

protected:
    vst2::ERect rect;
    CFrame* frame = nullptr;

private:
    bool updateFlag_ = false;
};

} // namespace vstgui
