// The face's painter set and the fragment kinds' names.
#include "title/glyphs/render/Character.h"

namespace glyphs {

const char* FragmentKindName(int32_t kind) {
    static constexpr const char* kNames[] = {"Face",       "OutlineIn",       "OutlineOut",
                                             "FaceShadow", "OutlineInShadow", "OutlineOutShadow"};
    return kind >= 0 && kind < 6 ? kNames[kind] : "ERR*****";
}

CFace::CFace() : painters(new CPainter) {}

CFace::~CFace() {
    delete painters;
}

} // namespace glyphs
