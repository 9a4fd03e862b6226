// The summary store of the export settings pages and the shared parts of their operation table.
#include "encoder/korvel/PageBase.h"

#include "outside/win32-ui/Windows.h"
#include "outside/win32/CodePages.h"

namespace korvel {

void CSummary::AddCategory(const std::string& name) {
    names_.push_back(name);
    // SetItem drops writes to an index without a list, so the list is made here even when it stays
    // empty. try_emplace leaves a list that is already there untouched.
    items_.try_emplace(names_.size() - 1);
}

size_t CSummary::GetCategoryCount() const {
    return names_.size();
}

void CSummary::SetItem(size_t category, const std::string& label, const std::string& value) {
    const auto found = items_.find(category);
    if (found == items_.end()) return;
    for (Item& item : found->second)
        if (item.label == label) {
            item.value = value;
            return;
        }
    found->second.push_back(Item{label, value});
}

void CSummary::RemoveCategory(size_t index) {
    // Erasing past the end would be undefined behaviour, hence the range check; the clearing below
    // needs none, since it looks the index up.
    if (index < names_.size()) names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
    ClearCategory(index);
}

size_t CSummary::GetItemCount(size_t category) const {
    const auto found = items_.find(category);
    return found == items_.end() ? 0 : found->second.size();
}

const char* CSummary::GetCategoryName(size_t index) const {
    return index < names_.size() ? names_[index].c_str() : nullptr;
}

void CSummary::GetItem(size_t category, size_t item, const char** label, const char** value) const {
    if (label) *label = nullptr;
    if (value) *value = nullptr;
    const auto found = items_.find(category);
    if (found == items_.end() || item >= found->second.size()) return;
    // These point into the stored strings, so a later change of the value or of the category's
    // lines can leave them dangling.
    if (label) *label = found->second[item].label.c_str();
    if (value) *value = found->second[item].value.c_str();
}

void CSummary::ClearCategory(size_t index) {
    const auto found = items_.find(index);
    // The list is emptied but its map entry stays, so SetItem still accepts the index.
    if (found != items_.end()) found->second.clear();
}

void CSummary::ClearAll() {
    for (size_t i = 0; i < GetCategoryCount(); ++i) ClearCategory(i);
}

void CSummary::RemoveAll() {
    // Lines go first, while the count still covers the categories. The loop removes position 0
    // each time and so empties list 0 alone: with three categories, lists 1 and 2 would keep their
    // lines, and AddCategory would bring them back.
    ClearAll();
    while (GetCategoryCount() > 0) RemoveCategory(0);
}

int32_t CControls::OnDrawItem(int32_t, DrawItemStruct*) {
    return 1;
}

int32_t CControls::OnMeasureItem(int32_t, MeasureItemStruct*) {
    return 1;
}

void CControls::ShowControls(const int32_t* ids, size_t count, bool show) const {
    if (dialog_ == 0) return;
    for (size_t i = 0; i < count; ++i)
        win32::ShowWindow(win32::GetDlgItem(dialog_, ids[i]), show ? win32::kSwShow : win32::kSwHide);
}

void CControls::EnableControls(const int32_t* ids, size_t count, bool enable) const {
    if (dialog_ == 0) return;
    for (size_t i = 0; i < count; ++i) win32::EnableWindow(win32::GetDlgItem(dialog_, ids[i]), enable);
}

std::string CodePageText(const std::u16string& wide) {
    if (wide.empty()) return {};
    // This call only measures. The answer counts the terminator, so three single-byte characters
    // give 4, and the resize below brings the string back to 3.
    const int32_t bytes = win32::WideCharToMultiByte(0, wide.c_str(), -1, nullptr, 0, "x");
    if (bytes <= 0) return {};
    std::string narrow(size_t(bytes), '\0');
    (void)win32::WideCharToMultiByte(0, wide.c_str(), -1, narrow.data(), bytes, "x");
    narrow.resize(size_t(bytes) - 1);
    return narrow;
}

} // namespace korvel
