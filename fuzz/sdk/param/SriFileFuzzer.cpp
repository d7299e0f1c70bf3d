// Outside property streams through the reader: every kind of registered value, nested
// objects and skipped ones. Nothing may read past the stream or crash; a failed read leaves
// a state other than 0.
#include "sri/SriBase.h"
#include "sri/SriFile.h"
#include "sri/TolWString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct FuzzSriInner : SriBase
{
    int count = 0;
    double ratio = 0;
    TolWString label;
    void AddProps() override
    {
        AddProp("count", &count);
        AddProp("ratio", &ratio);
        AddProp("label", &label);
    }
};

struct FuzzSriRecord : SriBase
{
    int number = 0;
    bool flag = false;
    short small = 0;
    unsigned long long big = 0;
    char code[6] = {};
    wchar_t title[4] = {};
    FuzzSriInner inner;
    void AddProps() override
    {
        AddProp("number", &number);
        AddProp("flag", &flag);
        AddProp("small", &small);
        AddProp("big", &big);
        AddProp("code", code, sizeof code);
        AddWchar("title", title, 4);
        AddProp("inner", &inner);
        AddPropEx("note", new TolWString);
        AddPropEx("", new FuzzSriInner);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SriFile file;
    const bool attached = file.readFromStream(reinterpret_cast<const char *>(data), size);
    FuzzSriRecord record;
    record.Read(&file);
    if (!attached && file.IsOk())
        std::abort();
    if (file.IsOk() && file.GetPos() + 256 > size)
        std::abort();
    return 0;
}
