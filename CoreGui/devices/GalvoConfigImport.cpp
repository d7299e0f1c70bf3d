#include "GalvoConfigImport.h"

#include "EzCadConfigImport.h"
#include "TolvexConfigImport.h"

namespace {

std::unique_ptr<GalvoConfigImport> builtInImporter(const QString &typeName)
{
    if (typeName == QLatin1String("JCZFiber"))
        return std::make_unique<EzCadConfigImport>();
    if (typeName == QLatin1String("MvkFiber"))
        return std::make_unique<TolvexConfigImport>();
    return nullptr;
}

} // namespace

GalvoConfigImport::Factory &GalvoConfigImport::factory()
{
    static Factory f = builtInImporter;
    return f;
}

std::unique_ptr<GalvoConfigImport> GalvoConfigImport::create(const QString &typeName)
{
    const Factory &f = factory();
    return f ? f(typeName) : nullptr;
}
