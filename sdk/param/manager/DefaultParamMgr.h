#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "SeriDocument.h"

#include <memory>

namespace utils {
class path;
}

namespace param {
struct InitParam;
SdkError load(InitParam param);
void unload();
} // namespace param

// The process-wide parameter defaults: a document kept in the defaults file, one entry per
// record type that takes defaults, keyed by the record's type name ("struct AnchorPoint").
class PARAM_API DefaultParamMgr : public SeriDocument
{
public:
    DefaultParamMgr();
    ~DefaultParamMgr() override;

    // Empty, with an error line, before param::load and after param::unload.
    static std::shared_ptr<DefaultParamMgr> instance();

    SdkError load(const utils::path &path);
    SdkError save(const utils::path &path) const;

    // Loads the record from the defaults under key when the manager is loaded and holds that
    // entry; otherwise the record keeps what it has. The load's result is not used.
    template <class Record>
    static void takeDefaults(const char *key, Record &record)
    {
        const std::shared_ptr<DefaultParamMgr> mgr = instance();
        if (!mgr)
            return;
        SeriObject entry(utils::JsonLoad::instance);
        if (mgr->getDefaultValue(key, entry) == SdkError_Ok)
            (void)record.load(entry);
    }

protected:
    SdkError getDefaultValue(const char *key, SeriObject &out);
    // Stores the value under key, then writes the whole document to the defaults file; the
    // write's outcome is not reported.
    SdkError setDefaultValue(const char *key, SeriObject &&value);

private:
    friend SdkError param::load(param::InitParam param);
    friend void param::unload();

    static SdkError load(param::InitParam param);
    static void unload();
};
