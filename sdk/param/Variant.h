#pragma once

#include "ParamExport.h"
#include "SeriObject.h"
#include "debug/SdkError.h"

// A record that holds an arbitrary JSON object under the key "variant". Copies are deep.
class PARAM_API Variant : public SeriObject
{
public:
    Variant();
    Variant(const Variant &other);
    Variant &operator=(const Variant &other);
    Variant(Variant &&other) noexcept;
    Variant &operator=(Variant &&other) noexcept;
    ~Variant() override;

    // A failure asks the error handler; unless it answers stop the variant stays as it was.
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;
};
