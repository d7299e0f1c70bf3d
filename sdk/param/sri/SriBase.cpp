/*
 * Maps property names to handlers, so that an object can fill its fields from a property stream.
 * The AddProp overloads wrap a field's address in a handler and store it through addHandler; Read
 * takes a name from the stream, finds its handler and lets it consume the value. A handler may
 * pass the read on to another SriBase, so nested objects are parsed by recursion on one SriFile,
 * and a failure in an inner object ends the outer reads too.
 */
#include "sri/SriBase.h"

#include "sri/SriFile.h"
#include "sri/SriMemory.h"
#include "sri/SriProxy.h"
#include "sri/SriWchar.h"

#include <cstring>
#include <memory>
#include <stdexcept>

SriBase::SriBase() = default;

// The handlers hold the addresses of the source's fields and are deleted by the table that holds
// them, so a copied table would fill the wrong object and delete them twice.
SriBase::SriBase(const SriBase &)
{
}

SriBase &SriBase::operator=(const SriBase &)
{
    return *this;
}

SriBase::~SriBase()
{
    SetEmpty();
}

void SriBase::AddProps()
{
}

void SriBase::checkNewName(const char *name) const
{
    if (m_props.count(name ? name : "") != 0)
        throw std::logic_error("name already exists");
}

void SriBase::addHandler(const char *name, SriBase *handler)
{
    // Holds the handler while the name check or the insertion may throw; it is let go only once
    // the table has stored it.
    std::unique_ptr<SriBase> owned(handler);
    checkNewName(name);
    m_props.emplace(name ? name : "", owned.get());
    owned.release();
}

void SriBase::AddProp(const char *name, char *field)
{
    // As in the overloads below, the value is read as raw bytes, so the stream must hold it in the
    // field's own size and layout.
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, unsigned char *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, bool *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, short *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, unsigned short *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, int *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, unsigned int *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, float *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, double *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, long long *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, unsigned long long *field)
{
    AddProp(name, field, sizeof *field);
}

void SriBase::AddProp(const char *name, void *data, std::size_t size)
{
    addHandler(name, new SriMemory(data, size));
}

void SriBase::AddWchar(const char *name, wchar_t *buffer, std::size_t count)
{
    addHandler(name, new SriWchar(buffer, count));
}

void SriBase::AddProp(const char *name, SriBase *object)
{
    addHandler(name, new SriProxy(object, false));
}

void SriBase::AddPropEx(const char *name, SriBase *handler)
{
    addHandler(name, handler);
}

bool SriBase::IsPropMapEmpty()
{
    return m_props.empty();
}

void SriBase::SetEmpty()
{
    for (auto &entry : m_props)
        delete entry.second;
    m_props.clear();
}

void SriBase::Read(SriFile *file)
{
    if (!file)
        return;
    // A filled table is kept for later reads, since registering the same names again would throw.
    if (IsPropMapEmpty())
        AddProps();
    if (!file->IsOk()) {
        file->WriteErr("ReadStart err");
        return;
    }
    file->ReadStart();
    if (!file->IsOk()) {
        file->WriteErr("ReadStart err");
        return;
    }
    for (;;) {
        // Copied at once, because the handler may read a counted text into the same buffer.
        const std::string name = static_cast<const char *>(file->ReadSizeEx());
        if (!file->IsOk()) {
            file->WriteErr(("strIndex: " + name).c_str());
            return;
        }
        const auto found = m_props.find(name);
        if (found != m_props.end()) {
            found->second->Read(file);
            if (!file->IsOk()) {
                // Inner levels report first: a bad separator inside property a leaves "ReadSplit
                // error::Value: a::".
                file->WriteErr(("Value: " + name).c_str());
                return;
            }
        } else {
            // An unknown name is no error; its value is skipped up to the token that ReadSplit
            // expects.
            file->MoveToDataEnd();
            if (!file->IsOk()) {
                file->WriteErr(("MoveToDataEnd: " + name).c_str());
                return;
            }
        }
        const int separator = file->ReadSplit();
        if (separator == 0) {
            file->WriteErr("ReadSplit error");
            return;
        }
        if (separator == 2)
            return;
    }
}
