/*
 * Gives fixed answers for a video source: nothing opens, and counts and sizes are 0.
 */
#include "Vedio.h"

namespace utils {

Vedio::Vedio() : m_impl(nullptr) {}

Vedio::Vedio(int) : m_impl(nullptr) {}

Vedio::Vedio(const path &) : m_impl(nullptr) {}

// The pointer is shared, not cloned; the empty destructor means no copy deletes it.
Vedio::Vedio(const Vedio &other) : m_impl(other.m_impl) {}

Vedio &Vedio::operator=(const Vedio &other)
{
    m_impl = other.m_impl;
    return *this;
}

Vedio::~Vedio() {}

SdkError Vedio::open(const path &)
{
    return SdkError_NotSupported;
}

SdkError Vedio::open(int)
{
    return SdkError_NotSupported;
}

bool Vedio::isOpen() const
{
    return false;
}

void Vedio::close() {}

SdkError Vedio::grab()
{
    return SdkError_NotSupported;
}

// The image argument is left unchanged, so callers must check the code before using it.
SdkError Vedio::capture(Image &)
{
    return SdkError_NotSupported;
}

SdkError Vedio::fetch(Image &)
{
    return SdkError_NotSupported;
}

// False tells the caller that no position was set.
bool Vedio::setFrame(int)
{
    return false;
}

int Vedio::getFrameWidth() const
{
    return 0;
}

int Vedio::getFrameHeight() const
{
    return 0;
}

int Vedio::totalFrames() const
{
    return 0;
}

double Vedio::getFrameRate() const
{
    return 0.0;
}

int Vedio::getCameraCount()
{
    return 0;
}

} // namespace utils
