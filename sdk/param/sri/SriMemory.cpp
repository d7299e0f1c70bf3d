/*
 * Read writes straight to the target's address, so the target must outlive the handler.
 */
#include "sri/SriMemory.h"

#include "sri/SriFile.h"

SriMemory::SriMemory(void *target, std::size_t size) : m_target(target), m_size(size)
{
}

SriMemory::~SriMemory() = default;

void SriMemory::Read(SriFile *file)
{
    if (file)
        file->ReadSize(m_target, m_size);
}
