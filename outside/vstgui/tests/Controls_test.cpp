// Editor toolkit stand-in: reference counts of bitmaps held by views, control values and dirty marks,
// and the editor base registering with its effect.
#include <gtest/gtest.h>

#include "outside/vstgui/Controls.h"
#include "outside/vstgui/GuiEditor.h"

namespace {

using namespace vstgui;

TEST(VstGuiControls, ViewsHoldTheirBackgroundBitmap) {
    auto* bitmap = new CBitmap(4, 3);
    EXPECT_EQ(bitmap->getWidth() * bitmap->getHeight(), 12);
    {
        CControl control({0, 0, 4, 3}, nullptr, 7, bitmap);
        EXPECT_EQ(bitmap->getNbReference(), 2);
        EXPECT_EQ(control.getTag(), 7);
        EXPECT_FALSE(control.isDirty());
        control.setValue(0.25f);
        EXPECT_TRUE(control.isDirty());
        control.setDirty(false);
        control.setValue(0.25f);
        EXPECT_FALSE(control.isDirty()) << "an unchanged value needs no redraw";
    }
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->forget();
}

struct Effect : vst2::AudioEffectX {
    Effect() : AudioEffectX(nullptr, 1, 1) {}
    void processReplacing(float**, float**, int32_t) override {}
};

TEST(VstGuiEditor, RegistersWithItsEffect) {
    Effect effect;
    auto* editor = new AEffGUIEditor(&effect);
    EXPECT_EQ(effect.getEditor(), editor);
    EXPECT_NE(effect.getAeffect()->flags & vst2::kFlagHasEditor, 0);
    vst2::ERect* rect = nullptr;
    EXPECT_EQ(effect.dispatcher(vst2::effEditGetRect, 0, 0, &rect, 0), 1);
    EXPECT_NE(rect, nullptr);
    editor->postUpdate();
    EXPECT_TRUE(editor->updatePending());
    effect.dispatcher(vst2::effEditIdle, 0, 0, nullptr, 0);
    EXPECT_FALSE(editor->updatePending());
}

} // namespace
