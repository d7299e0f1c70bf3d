/*
 * Takes the 2-byte characters as one block from SriFile and widens them where wchar_t is larger.
 */
#include "sri/SriWchar.h"

#include "sri/SriFile.h"

#include <cstring>
#include <limits>

SriWchar::SriWchar(wchar_t *target, std::size_t count) : m_target(target), m_count(count)
{
}

SriWchar::SriWchar(const SriWchar &other) = default;
SriWchar::~SriWchar() = default;

void SriWchar::Read(SriFile *file)
{
    if (!file || !file->IsOk())
        return;
    // Keeps both byte counts below from wrapping around.
    if (m_count > std::numeric_limits<std::size_t>::max() / sizeof(wchar_t)) {
        file->fail(SriFile::State_FormatError);
        return;
    }
    // Consumed even for a null target, so the stream stays in step.
    const char *chars = file->take(m_count * 2);
    if (!chars || !m_target)
        return;
    if constexpr (sizeof(wchar_t) == 2)
        std::memcpy(m_target, chars, m_count * 2);
    else
        m_adapter.Win2Linux(chars, m_count, m_target, m_count * sizeof(wchar_t));
}
