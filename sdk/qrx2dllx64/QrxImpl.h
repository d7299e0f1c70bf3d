#pragma once

// The bodies of the exports, one per table row, after the library-started check: a twin's body
// takes the card number first (the current card for the plain form).
#include "Qrx2dllx64.h"

namespace qrx {
namespace impl {

#define QRX_TWIN(name, notStarted, params, args) int name QRX_WITH_CARD params;
#define QRX_TWIN0(name, notStarted) int name(int cardNo);
#define QRX_SOLO(name, notStarted, params, args) int name params;
#include "QrxExportTable.h"
#undef QRX_TWIN
#undef QRX_TWIN0
#undef QRX_SOLO

} // namespace impl
} // namespace qrx
