#pragma once

#include "ParamExport.h"

#include <cstddef>
#include <string>
#include <unordered_map>

class SriFile;

// An object that reads itself from a property stream: its fields are registered by name, each
// with a handler that reads that field's value, and Read walks the stream's properties.
// Registering a name twice throws std::logic_error("name already exists").
class PARAM_API SriBase
{
public:
    SriBase();
    // Copies start with no properties; they are registered again on the first Read.
    SriBase(const SriBase &other);
    // Leaves this object's properties as they are.
    SriBase &operator=(const SriBase &other);
    virtual ~SriBase();

    virtual void Read(SriFile *file);
    // Registers the object's properties; called by Read while none is registered.
    virtual void AddProps();

    void AddProp(const char *name, char *field);
    void AddProp(const char *name, unsigned char *field);
    void AddProp(const char *name, bool *field);
    void AddProp(const char *name, short *field);
    void AddProp(const char *name, unsigned short *field);
    void AddProp(const char *name, int *field);
    void AddProp(const char *name, unsigned int *field);
    void AddProp(const char *name, float *field);
    void AddProp(const char *name, double *field);
    void AddProp(const char *name, long long *field);
    void AddProp(const char *name, unsigned long long *field);
    void AddProp(const char *name, void *data, std::size_t size);
    // count 2-byte characters in the stream, widened into count wchar_t.
    void AddWchar(const char *name, wchar_t *buffer, std::size_t count);
    // The object stays the caller's.
    void AddProp(const char *name, SriBase *object);
    // The table owns the handler from the call on, and deletes it also when the name is taken.
    void AddPropEx(const char *name, SriBase *handler);

    bool IsPropMapEmpty();
    void SetEmpty();

private:
    void checkNewName(const char *name) const;
    void addHandler(const char *name, SriBase *handler);

    std::unordered_map<std::string, SriBase *> m_props;
};
