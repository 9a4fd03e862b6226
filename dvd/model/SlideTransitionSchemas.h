// Generated schema classes: slides, transitions, slideshows and timelines, and the member names of their
// sets.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"

namespace DravelCore {

// "Slide" nodes (keys: DravelCore::SlideKeys).
class SlideEditorBase : public SchemaEditor {
public:
    // One descriptor serves all editors of the class; both constructors hand it to SchemaEditor,
    // and the prototype is installed on it.
    static const SchemaClass kSchema;
    // Gives the editor its schema but no locator, so it has key and child descriptions before it
    // is bound to a node.
    SlideEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SlideEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The field editor's type argument has to agree with the type used wherever else this key is
    // read or written, here double.
    void SetEsRelativeStart(double v) { SetField<StdFieldEditor<double>>(SlideKeys::esRelativeStart, v); }
    // The child getters are not const, unlike the field getters, because locating an absent child
    // creates it.
    EditorLocator GetOriginalStreamNode() { return GetChildTree(SlideKeys::OriginalStream); }
    // SlideSet goes through GetChildContainer because its row in the child table is of kind Set;
    // the two streams are Tree rows and go through GetChildTree.
    EditorLocator GetSlideSetNode() { return GetChildContainer(SlideKeys::SlideSet); }
    EditorLocator GetTranscodedStreamNode() { return GetChildTree(SlideKeys::TranscodedStream); }
};

// "sl" nodes (keys: DravelCore::slKeys).
class slEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    slEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit slEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The stored value is returned as it is, so the -1.0 of a duration never set reaches the
    // caller. Adding it up unchecked shortens a total: 5.0 and -1.0 give 4.0.
    double GetDuration() const { return GetField<StdFieldEditor<double>>(slKeys::duration); }
    // No other setter of this class writes the stamp, so code that changes the rotation has to set
    // it as a separate step.
    void SetMod_date(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(slKeys::mod_date, v); }
    uint32_t GetRotation() const { return GetField<StdFieldEditor<uint32_t>>(slKeys::rotation); }
    // The number is passed on without a range check or wrap-around in this method.
    void SetRotation(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(slKeys::rotation, v); }
};

// "Transition" nodes (keys: DravelCore::TransitionKeys).
class TransitionEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TransitionEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TransitionEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Reads the transition's own key, which is distinct from the slide's key of the same name;
    // setting one leaves the other alone.
    double GetEsRelativeStart() const {
        return GetField<StdFieldEditor<double>>(TransitionKeys::esRelativeStart);
    }
    void SetEsRelativeStart(double v) {
        SetField<StdFieldEditor<double>>(TransitionKeys::esRelativeStart, v);
    }
    EditorLocator GetTransitionSetNode() { return GetChildContainer(TransitionKeys::TransitionSet); }
    EditorLocator GetTransitionStreamNode() { return GetChildTree(TransitionKeys::TransitionStream); }
};

// "ts" nodes (keys: DravelCore::tsKeys).
class tsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    tsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit tsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Returns the name by value, so the caller's string stays as it is when the field is edited
    // later.
    std::string GetFadeReference() const {
        return GetField<StdFieldEditor<std::string>>(tsKeys::fadeReference);
    }
    void SetFadeReference(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(tsKeys::fadeReference, v);
    }
};

// "Slideshow" nodes (keys: DravelCore::SlideshowKeys).
class SlideshowEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SlideshowEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SlideshowEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetArchiveSlides() const { return GetField<StdFieldEditor<bool>>(SlideshowKeys::archiveSlides); }
    // Writes canArchiveSlides, a different key from the archiveSlides that GetArchiveSlides reads,
    // so this call does not change that getter's answer.
    void SetCanArchiveSlides(bool v) { SetField<StdFieldEditor<bool>>(SlideshowKeys::canArchiveSlides, v); }
    bool GetIsSlideshow() const { return GetField<StdFieldEditor<bool>>(SlideshowKeys::isSlideshow); }
    // Locates a single "ts" node, where GetTransitionSetNode of a transition locates a container
    // of them.
    EditorLocator GetTransitionNode() { return GetChildTree(SlideshowKeys::transition); }
};

// "Timeline" nodes (keys: DravelCore::TimelineKeys).
class TimelineEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TimelineEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TimelineEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetIsTimelinePGC() const { return GetField<StdFieldEditor<bool>>(TimelineKeys::isTimelinePGC); }
};

} // namespace DravelCore
