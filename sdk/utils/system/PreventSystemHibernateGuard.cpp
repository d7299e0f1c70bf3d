#include "system/PreventSystemHibernateGuard.h"

namespace utils {

PreventSystemHibernateGuard::PreventSystemHibernateGuard() : m_previousState(0)
{
}

PreventSystemHibernateGuard::~PreventSystemHibernateGuard() = default;

PreventSystemHibernateGuard &PreventSystemHibernateGuard::operator=(const PreventSystemHibernateGuard &other)
{
    m_previousState = other.m_previousState;
    return *this;
}

} // namespace utils
