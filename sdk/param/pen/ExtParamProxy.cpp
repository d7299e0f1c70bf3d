/*
 * Gives an ExtParam pointer value semantics: a proxy owns its own clone or holds null, and with
 * null, load and save report success without touching the object.
 */
#include "pen/ExtParamProxy.h"

#include "pen/ExtParam.h"

#include <utility>

ExtParamProxy::ExtParamProxy() = default;

ExtParamProxy::ExtParamProxy(const ExtParam &ext) : ext(ext.clone()) {}

ExtParamProxy::ExtParamProxy(const ExtParamProxy &other) : ext(other.ext ? other.ext->clone() : nullptr) {}

ExtParamProxy::ExtParamProxy(ExtParamProxy &&other) noexcept : ext(std::exchange(other.ext, nullptr)) {}

ExtParamProxy &ExtParamProxy::operator=(const ExtParamProxy &other)
{
    if (this != &other) {
        // Cloning before the delete keeps the old record in place if clone throws.
        ExtParam *copy = other.ext ? other.ext->clone() : nullptr;
        delete ext;
        ext = copy;
    }
    return *this;
}

ExtParamProxy::~ExtParamProxy() { delete ext; }

void ExtParamProxy::setExtParam(const ExtParam &record)
{
    // The argument may be the very record held here, so it is copied before the old one is
    // deleted.
    ExtParam *copy = record.clone();
    delete ext;
    ext = copy;
}

void ExtParamProxy::clear()
{
    delete ext;
    // Null stops the destructor from deleting the record a second time.
    ext = nullptr;
}

SdkError ExtParamProxy::load(const SeriObject &obj) { return ext ? ext->load(obj) : SdkError_Ok; }

SdkError ExtParamProxy::save(SeriObject &obj) const { return ext ? ext->save(obj) : SdkError_Ok; }
