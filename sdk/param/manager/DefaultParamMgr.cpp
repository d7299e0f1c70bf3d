#include "manager/DefaultParamMgr.h"

#include "filesystem/Path.h"
#include "log/Logger.h"
#include "manager/InitParam.h"

#include <new>

namespace {

struct DefaultParamSlot
{
    std::shared_ptr<DefaultParamMgr> instance;
    // The path the first successful creation was given; later writes of defaults go there.
    utils::path path;
};

// Process-wide and never destroyed, so no order of static destruction can reach it.
DefaultParamSlot &defaultParamSlot()
{
    static auto *slot = new DefaultParamSlot;
    return *slot;
}

} // namespace

DefaultParamMgr::DefaultParamMgr() : SeriDocument(utils::JsonSave::instance, std::string())
{
}

DefaultParamMgr::~DefaultParamMgr() = default;

SdkError DefaultParamMgr::load(param::InitParam param)
{
    DefaultParamSlot &slot = defaultParamSlot();
    if (!slot.instance) {
        std::shared_ptr<DefaultParamMgr> mgr;
        try {
            mgr = std::make_shared<DefaultParamMgr>();
        } catch (const std::bad_alloc &) {
            Logger(LogLevel_Error, "Param").write("not enough memory to initialize defaultParamMgr");
            return SdkError_NoMemory;
        }
        const SdkError read = mgr->load(param.defaultParamPath);
        if (read != SdkError_Ok) {
            Logger(LogLevel_Error, "Param")
                .write("load default param from ")
                .write(param.defaultParamPath)
                .write(" failed, ")
                .write(read);
        }
        slot.instance = std::move(mgr);
        slot.path = param.defaultParamPath;
    }
    Logger(LogLevel_Debug, "Param").write("defaultParamMgr loaded.");
    return SdkError_Ok;
}

void DefaultParamMgr::unload()
{
    defaultParamSlot().instance.reset();
    Logger(LogLevel_Debug, "Param").write("defaultParamMgr unloaded.");
}

std::shared_ptr<DefaultParamMgr> DefaultParamMgr::instance()
{
    const std::shared_ptr<DefaultParamMgr> &slot = defaultParamSlot().instance;
    if (!slot)
        Logger(LogLevel_Error, "Param").write("please call DefaultParamMgr::load() first");
    return slot;
}

SdkError DefaultParamMgr::load(const utils::path &path)
{
    return readFromFile(path);
}

SdkError DefaultParamMgr::save(const utils::path &path) const
{
    return writeToFile(path, SeriOption());
}

SdkError DefaultParamMgr::getDefaultValue(const char *key, SeriObject &out)
{
    return getSeriObject(key, out);
}

SdkError DefaultParamMgr::setDefaultValue(const char *key, SeriObject &&value)
{
    const SdkError stored = setSeriObject(key, std::move(value));
    // A manager made outside param::load has no defaults file to write.
    const utils::path &path = defaultParamSlot().path;
    if (!path.getPathA().empty())
        (void)save(path);
    return stored;
}
