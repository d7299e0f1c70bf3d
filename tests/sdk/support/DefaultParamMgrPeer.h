#pragma once

// Reaches the defaults manager's protected entry access, as the records that take defaults do.
#include "manager/DefaultParamMgr.h"

class DefaultParamMgrPeer : public DefaultParamMgr
{
public:
    static SdkError getEntry(DefaultParamMgr &mgr, const char *key, SeriObject &out)
    {
        return (mgr.*&DefaultParamMgrPeer::getDefaultValue)(key, out);
    }
    static SdkError setEntry(DefaultParamMgr &mgr, const char *key, SeriObject &&value)
    {
        return (mgr.*&DefaultParamMgrPeer::setDefaultValue)(key, std::move(value));
    }
};
