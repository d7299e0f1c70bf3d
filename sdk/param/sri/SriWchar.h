#pragma once

#include "sri/SriBase.h"
#include "string/WcharAdapter.h"

#include <cstddef>

// Reads a fixed number of 2-byte characters into a wchar_t buffer of that many characters.
class PARAM_API SriWchar : public SriBase
{
public:
    SriWchar(wchar_t *target, std::size_t count);
    SriWchar(const SriWchar &other);
    ~SriWchar() override;

    void Read(SriFile *file) override;

private:
    WcharAdapter m_adapter;
    wchar_t *m_target;
    std::size_t m_count;
};
