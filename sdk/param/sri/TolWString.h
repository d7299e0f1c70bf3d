#pragma once

#include "sri/SriBase.h"

#include <cstddef>
#include <string>

// A wide text that reads itself from a property stream as a counted text of 2-byte characters.
// Comparisons go character by character, a shorter prefix first.
class PARAM_API TolWString : public SriBase
{
public:
    TolWString();
    TolWString(const wchar_t *text);
    TolWString(wchar_t c);
    TolWString(const TolWString &other);
    ~TolWString() override;
    TolWString &operator=(const TolWString &other);

    TolWString &operator+=(const TolWString &other);
    bool operator==(const TolWString &other) const;
    bool operator!=(const TolWString &other) const;
    bool operator<(const TolWString &other) const;
    bool operator>(const TolWString &other) const;

    const wchar_t *c_str() const;
    std::size_t size() const;
    void clear();
    bool empty() const;

    void Read(SriFile *file) override;

private:
    int compare(const TolWString &other) const;

    std::wstring m_text;
};
