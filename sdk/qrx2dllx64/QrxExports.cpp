// The exports: each checks that the library is started, then runs its body; a plain form acts
// on the current card and its n_ twin on the card given first.
#include "QrxImpl.h"
#include "QrxMark.h"

#define QRX_UNPAREN(...) __VA_ARGS__

namespace {

constexpr int kRunsUnstarted = -1;

bool refused(int notStarted)
{
    return notStarted != kRunsUnstarted && !qrx::mark();
}

} // namespace

extern "C" {

#define QRX_TWIN(name, notStarted, params, args)                                                                  \
    int name params                                                                                               \
    {                                                                                                             \
        const qrx::HostCall call;                                                                                 \
        if (refused(notStarted))                                                                                  \
            return notStarted;                                                                                    \
        return qrx::impl::name(qrx::currentCard(), QRX_UNPAREN args);                                             \
    }                                                                                                             \
    int n_##name QRX_WITH_CARD params                                                                             \
    {                                                                                                             \
        const qrx::HostCall call;                                                                                 \
        if (refused(notStarted))                                                                                  \
            return notStarted;                                                                                    \
        return qrx::impl::name(cardNo, QRX_UNPAREN args);                                                         \
    }
#define QRX_TWIN0(name, notStarted)                                                                               \
    int name(void)                                                                                                \
    {                                                                                                             \
        const qrx::HostCall call;                                                                                 \
        if (refused(notStarted))                                                                                  \
            return notStarted;                                                                                    \
        return qrx::impl::name(qrx::currentCard());                                                               \
    }                                                                                                             \
    int n_##name(int cardNo)                                                                                      \
    {                                                                                                             \
        const qrx::HostCall call;                                                                                 \
        if (refused(notStarted))                                                                                  \
            return notStarted;                                                                                    \
        return qrx::impl::name(cardNo);                                                                           \
    }
#define QRX_SOLO(name, notStarted, params, args)                                                                  \
    int name params                                                                                               \
    {                                                                                                             \
        const qrx::HostCall call;                                                                                 \
        if (refused(notStarted))                                                                                  \
            return notStarted;                                                                                    \
        return qrx::impl::name args;                                                                              \
    }
#include "QrxExportTable.h"
#undef QRX_TWIN
#undef QRX_TWIN0
#undef QRX_SOLO

} // extern "C"
