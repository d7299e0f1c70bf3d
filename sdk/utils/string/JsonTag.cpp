/*
 * Defines the two shared tag objects that select a handle's constructor.
 */
#include "string/JsonTag.h"

namespace utils {

const JsonLoad JsonLoad::instance{};
const JsonSave JsonSave::instance{};

} // namespace utils
