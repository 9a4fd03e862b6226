// Checks of a schema's key table: name order and slot indexes.
#include "dvd/tree/KeyTableCheck.h"

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/AVTreeKey.h"

std::vector<std::string> CheckKeyTable(const AVTreeKey* const* first, const AVTreeKey* const* last) {
    std::vector<std::string> problems;
    const AVTreeKey* previous = nullptr;
    for (const AVTreeKey* const* entry = first; entry != last; ++entry) {
        const auto position = static_cast<int32_t>(entry - first);
        const AVTreeKey* key = *entry;
        if (key == nullptr) {
            problems.push_back("entry " + std::to_string(position) + " is not set");
            continue;
        }
        if (previous != nullptr) {
            const int order = CompareNoCase(previous->GetNameText(), key->GetNameText());
            if (order == 0) {
                problems.push_back("key \"" + key->GetNameText() + "\" at " + std::to_string(position) +
                                   " has the same name as \"" + previous->GetNameText() + "\" before it");
            } else if (order > 0) {
                problems.push_back("key \"" + key->GetNameText() + "\" at " + std::to_string(position) +
                                   " sorts before \"" + previous->GetNameText() + "\"");
            }
        }
        if (key->GetSlotIndex() != -1 && key->GetSlotIndex() != position) {
            problems.push_back("key \"" + key->GetNameText() + "\" at " + std::to_string(position) +
                               " has slot index " + std::to_string(key->GetSlotIndex()));
        }
        previous = key;
    }
    return problems;
}
