#pragma once

#include "Protocol.h"
#include "ProtocolDescriptor.h"

#include <gtest/gtest.h>

#include <QLatin1String>

#include <memory>

// A protocol made by its registered type name, as the kind of protocol the test expects; a
// missing type or another kind fails the test by name.
template <class P>
std::unique_ptr<P> createAs(const char *type)
{
    Protocol *p = ProtocolDescriptor::CreateProtocol(QLatin1String(type));
    auto *g = qobject_cast<P *>(p);
    EXPECT_NE(g, nullptr) << type;
    if (g == nullptr)
        delete p;
    return std::unique_ptr<P>(g);
}
