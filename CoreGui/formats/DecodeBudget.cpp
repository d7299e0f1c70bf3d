/*
 * Keeps a running count of the bytes left to decode: a request is granted whole or refused whole,
 * and a refusal stays on record.
 */
#include "DecodeBudget.h"

#include "PdfFilters.h"

DecodeBudget::DecodeBudget() : DecodeBudget(pdfLimits().maxDecodedBytes) {}

DecodeBudget::DecodeBudget(qint64 bytes) : m_remaining(bytes > 0 ? bytes : 0) {}

qint64 DecodeBudget::streamLimit() const
{
    return qMin(m_remaining, pdfLimits().maxInflatedBytes);
}

bool DecodeBudget::take(qint64 n)
{
    if (n < 0 || n > m_remaining) {
        m_refused = true;
        return false;
    }
    m_remaining -= n;
    return true;
}
