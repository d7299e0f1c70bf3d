#include "GalvoConfigImport.h"

GalvoConfigImport::Factory &GalvoConfigImport::factory()
{
    static Factory f;
    return f;
}

std::unique_ptr<GalvoConfigImport> GalvoConfigImport::create(const QString &typeName)
{
    const Factory &f = factory();
    return f ? f(typeName) : nullptr;
}
