#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "system/RegitryItem.h"
#include "system/RegitryValue.h"

#include <functional>
#include <string>
#include <vector>

// One open registry key and the walk over its subkeys and values. Linux has no registry: every
// key fails to open, so the walks answer that no key is open.
class UTILS_API RegitryHelper
{
public:
    RegitryHelper();
    ~RegitryHelper();
    // An open key has one owner.
    RegitryHelper(const RegitryHelper &) = delete;
    RegitryHelper &operator=(const RegitryHelper &) = delete;

    // 0x270000 after an error line; a key open before stays open.
    SdkError open(RegitryRoot root, const std::wstring &subKey, RegitryAccessType access);
    SdkError open(RegitryRoot root, const std::string &subKey, RegitryAccessType access);
    void close();
    bool isOpen() const;
    // Has no effect.
    SdkError create();
    // 0x230004 without an open key; 0x200002 when the visitor stops the walk.
    SdkError enumItem(std::function<bool(const RegitryItem &)> &&visit);
    SdkError enumValue(std::function<bool(const RegitryValue &)> &&visit);
    // Appends to out.
    SdkError listValue(std::vector<RegitryValue> &out);
    // Exact, case-sensitive name.
    bool findValue(const wchar_t *name, RegitryValue &out);

private:
    void *m_key;
};
