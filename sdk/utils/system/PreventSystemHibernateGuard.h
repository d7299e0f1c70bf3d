#pragma once

#include "UtilsExport.h"

#include <cstdint>

namespace utils {

// Keeps the system awake while it lives. The library holds nothing on Linux: the program asks
// the session's power manager itself.
class UTILS_API PreventSystemHibernateGuard
{
public:
    PreventSystemHibernateGuard();
    ~PreventSystemHibernateGuard();
    PreventSystemHibernateGuard &operator=(const PreventSystemHibernateGuard &other);

private:
    std::uint32_t m_previousState;
};

} // namespace utils
