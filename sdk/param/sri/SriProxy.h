#pragma once

#include "sri/SriBase.h"

// Hands the read to another object; deletes it when it owns it. Copies never own.
class PARAM_API SriProxy : public SriBase
{
public:
    SriProxy(SriBase *target, bool owned);
    SriProxy(const SriProxy &other);
    SriProxy &operator=(const SriProxy &other) = delete;
    ~SriProxy() override;

    void Read(SriFile *file) override;

private:
    SriBase *m_target;
    bool m_owned;
};
