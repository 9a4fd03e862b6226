// Field editors: the range error and the standard instances.
#include "dvd/tree/editors/FieldEditor.h"

#include <stdexcept>

void ThrowFieldOutOfRange(const AVTreeKey& key) {
    throw std::range_error("FieldEditor<>::Set() : field " + key.GetNameText() + " out of range");
}

template class BaseFieldEditor<bool>;
template class BaseFieldEditor<int32_t>;
template class BaseFieldEditor<uint32_t>;
template class BaseFieldEditor<uint64_t>;
template class BaseFieldEditor<double>;
template class BaseFieldEditor<std::string>;
template class BaseFieldEditor<std::u16string>;
template class StdFieldEditor<bool>;
template class StdFieldEditor<int32_t>;
template class StdFieldEditor<uint32_t>;
template class StdFieldEditor<uint64_t>;
template class StdFieldEditor<double>;
template class StdFieldEditor<std::string>;
template class StdFieldEditor<std::u16string>;
template class LimitsFieldEditor<uint32_t, 0, 2>;
template class DoubleLimitsFieldEditor<0, 1>;
template class DoubleLimitsFieldEditor<1, 2147483647>;
template class RuleFieldEditor<uint32_t>;
template class RuleFieldEditor<double>;
