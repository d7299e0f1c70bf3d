/*
 * Passes Read on to the target, and consumes nothing from the stream when the target is null.
 */
#include "sri/SriProxy.h"

SriProxy::SriProxy(SriBase *target, bool owned) : m_target(target), m_owned(owned)
{
}

SriProxy::SriProxy(const SriProxy &other) : SriBase(other), m_target(other.m_target), m_owned(false)
{
}

SriProxy::~SriProxy()
{
    if (m_owned)
        delete m_target;
}

void SriProxy::Read(SriFile *file)
{
    if (m_target)
        m_target->Read(file);
}
