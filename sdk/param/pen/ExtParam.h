#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

class SeriObject;

// The polymorphic base of the extensions a pen or a marking run may carry. Its typeinfo is
// exported: other libraries downcast a held extension to its kind.
class PARAM_API ExtParam
{
public:
    ExtParam();
    ExtParam(const ExtParam &other);
    ExtParam &operator=(const ExtParam &other);
    virtual ~ExtParam();

    // A new heap copy of the most-derived record, owned by the caller.
    virtual ExtParam *clone() const = 0;
    // The base reads and writes nothing.
    virtual SdkError load(const SeriObject &obj);
    virtual SdkError save(SeriObject &obj) const;
};
