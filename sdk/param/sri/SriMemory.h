#pragma once

#include "sri/SriBase.h"

#include <cstddef>

// Reads a field's raw bytes; copies share the target.
class PARAM_API SriMemory : public SriBase
{
public:
    SriMemory(void *target, std::size_t size);
    ~SriMemory() override;

    void Read(SriFile *file) override;

private:
    void *m_target;
    std::size_t m_size;
};
