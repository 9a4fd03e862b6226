// Shared pieces of the tree tests: small key tables and schemas, an error describer, child-list texts,
// a text parser and the coded-file keystream.
#pragma once

#include <cstdint>
#include <exception>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"

namespace treetest {

// A preferences-like schema: every storage class, slots in case-insensitive name order.
inline const AVTreeKey kAlign = AVTreeKey::MakeBool("alignRelativeToPage", false, 0, 0);
inline const AVTreeKey kCount = AVTreeKey::MakeInt("Count", 7, 4, 1); // declared hex: stored as 0
inline const AVTreeKey kDeltaHSL = AVTreeKey::MakeDouble("DeltaHSL", 0u, 1072693248u, 0, 2); // 1.0
inline const AVTreeKey kFont = AVTreeKey::MakeString("Font", "Arial", 0, 3);
inline const AVTreeKey kItems = AVTreeKey::MakeArray("Items", 4);
inline const AVTreeKey kLanguage = AVTreeKey::MakeInt64("Language", 0u, 1u, 0, 5); // 4294967296
inline const AVTreeKey kShadow = AVTreeKey::MakeTree("Shadow", 6);
inline const AVTreeKey kTitle = AVTreeKey::MakeWideString("Title", u"DVDVolume", 0, 7);
inline const AVTreeKey* const kPrefsKeys[] = {&kAlign, &kCount,    &kDeltaHSL, &kFont,
                                              &kItems, &kLanguage, &kShadow,   &kTitle};
inline const AVTreeKey* const* const kPrefsBegin = std::begin(kPrefsKeys);
inline const AVTreeKey* const* const kPrefsEnd = std::end(kPrefsKeys);

// A key used only by name.
inline const AVTreeKey kExtra = AVTreeKey::MakeInt("Extra", 11, 0, -1);

// The schema of the "Shadow" subtree.
inline const AVTreeKey kBlur = AVTreeKey::MakeDouble("Blur", 2.5, 0, 0);
inline const AVTreeKey kColour = AVTreeKey::MakeInt("Colour", 0, 0, 1);
inline const AVTreeKey kEnabled = AVTreeKey::MakeBool("Enabled", true, 0, 2);
inline const AVTreeKey* const kShadowKeys[] = {&kBlur, &kColour, &kEnabled};

// "Kind: text" of the exception a call raises, or "no error".
template <class F> std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const TreeBadCast& e) {
        return std::string("bad cast: ") + e.what();
    } catch (const std::out_of_range& e) {
        return std::string("out of range: ") + e.what();
    } catch (const std::length_error& e) {
        return std::string("length error: ") + e.what();
    } catch (const std::logic_error& e) {
        return std::string("logic error: ") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime error: ") + e.what();
    } catch (const KV_X& e) {
        return "KV_X " + std::to_string(e.GetDomain()) + " " + std::to_string(e.GetError());
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no error";
}

// Child names in container order, joined by commas; unnamed children as "-".
inline std::string Names(const AVTreeMultiNode& node) {
    std::string text;
    for (auto it = node.ChildBegin(); it != node.ChildEnd(); ++it) {
        if (!text.empty()) text += ',';
        const std::string& name = it->GetName().Text();
        text += name.empty() ? "-" : name;
    }
    return text;
}

inline NameAtom N(const char* text) {
    return InternName(text);
}

// The tree parsed from its text form, held by the caller.
inline NodePtr Parse(const std::string& text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// A schema of two fields: Count (int, default 7) and Inner (tree).
struct TwoFieldSchema {
    const AVTreeKey count = AVTreeKey::MakeInt("Count", 7, 0, 0);
    const AVTreeKey inner = AVTreeKey::MakeTree("Inner", 1);
    const AVTreeKey* const keys[2] = {&count, &inner};

    static const TwoFieldSchema& Get() {
        static const TwoFieldSchema schema;
        return schema;
    }
};

// The keystream of coded tree files as the format defines it, written out here on its own so that a
// change of the coder's constants shows up as a test failure: the first key, and the key after k.
inline constexpr uint32_t kKeystreamSeed = 0x2F6B9C31u;
inline uint32_t NextKey(uint32_t k) {
    const uint32_t feedback = (k ^ (k >> 10) ^ (k >> 30) ^ (k >> 31)) & 1u;
    return (k >> 1) | (feedback << 31);
}

} // namespace treetest
