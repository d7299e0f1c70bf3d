#pragma once

// The board API as its callers see it: the C functions of libqrx2dllx64.so and one
// function-pointer type per export, QrxFn_<name>, made from the same table as the exports, so
// a pointer looked up by name always has the export's signature. Every export answers an int.
// The second form of a card operation, n_<name>, takes the card number first.

#define QRX2DLL_API __attribute__((visibility("default")))

#define QRX_WITH_CARD(...) (int cardNo, __VA_ARGS__)

#ifdef __cplusplus
extern "C" {
#endif

#define QRX_TWIN(name, notStarted, params, args)                                                                  \
    QRX2DLL_API int name params;                                                                                  \
    QRX2DLL_API int n_##name QRX_WITH_CARD params;                                                                \
    typedef int(*QrxFn_##name) params;                                                                            \
    typedef int(*QrxFn_n_##name) QRX_WITH_CARD params;
#define QRX_TWIN0(name, notStarted)                                                                               \
    QRX2DLL_API int name(void);                                                                                   \
    QRX2DLL_API int n_##name(int cardNo);                                                                         \
    typedef int (*QrxFn_##name)(void);                                                                            \
    typedef int (*QrxFn_n_##name)(int cardNo);
#define QRX_SOLO(name, notStarted, params, args)                                                                  \
    QRX2DLL_API int name params;                                                                                  \
    typedef int(*QrxFn_##name) params;
#include "QrxExportTable.h"
#undef QRX_TWIN
#undef QRX_TWIN0
#undef QRX_SOLO

#ifdef __cplusplus
}
#endif
