/*
 * Holds a wide text that can be a property of its own or be read by a proxy. Read fetches the text
 * through SriFile's counted read, and the ordering operators share compare.
 */
#include "sri/TolWString.h"

#include "sri/SriFile.h"

#include <algorithm>
#include <cstdint>

TolWString::TolWString() = default;

TolWString::TolWString(const wchar_t *text) : m_text(text ? text : L"")
{
}

TolWString::TolWString(wchar_t c) : m_text(1, c)
{
}

// The base copy starts without properties; only the text is taken over.
TolWString::TolWString(const TolWString &other) : SriBase(other), m_text(other.m_text)
{
}

TolWString::~TolWString() = default;

TolWString &TolWString::operator=(const TolWString &other)
{
    m_text = other.m_text;
    return *this;
}

TolWString &TolWString::operator+=(const TolWString &other)
{
    m_text += other.m_text;
    return *this;
}

int TolWString::compare(const TolWString &other) const
{
    // As unsigned code units: wchar_t is signed here.
    const std::size_t n = std::min(m_text.size(), other.m_text.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = static_cast<std::uint32_t>(m_text[i]);
        const auto b = static_cast<std::uint32_t>(other.m_text[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // The common part is equal here, so the length decides: "ab" against "abc" gives -1.
    if (m_text.size() == other.m_text.size())
        return 0;
    return m_text.size() < other.m_text.size() ? -1 : 1;
}

bool TolWString::operator==(const TolWString &other) const
{
    return m_text == other.m_text;
}

bool TolWString::operator!=(const TolWString &other) const
{
    return m_text != other.m_text;
}

bool TolWString::operator<(const TolWString &other) const
{
    return compare(other) < 0;
}

bool TolWString::operator>(const TolWString &other) const
{
    return compare(other) > 0;
}

const wchar_t *TolWString::c_str() const
{
    return m_text.c_str();
}

std::size_t TolWString::size() const
{
    return m_text.size();
}

void TolWString::clear()
{
    m_text.clear();
}

bool TolWString::empty() const
{
    return m_text.empty();
}

void TolWString::Read(SriFile *file)
{
    if (!file)
        return;
    // The result is tested through the file's state, since a failed read also returns a usable
    // pointer. The assignment copies up to the first zero character; after a failure the old text
    // is dropped and not kept.
    const wchar_t *text = file->ReadWString();
    if (file->IsOk())
        m_text = text;
    else
        m_text.clear();
}
