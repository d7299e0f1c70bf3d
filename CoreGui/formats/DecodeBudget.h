#pragma once

#include <QtGlobal>

// The bytes one import may decode over all its streams, filters and images together. Each
// decoder asks how much it may produce before it grows its output, so a small hostile file
// (a few kilobytes of LZW or Flate data, or many such streams) cannot ask for gigabytes.
class DecodeBudget
{
public:
    // The whole budget of pdfLimits().maxDecodedBytes.
    DecodeBudget();
    explicit DecodeBudget(qint64 bytes);

    // The most one stream or image may still produce: the rest of the budget, and never more
    // than one stream's limit (pdfLimits().maxInflatedBytes).
    qint64 streamLimit() const;
    // Takes n bytes; false, taking nothing, when fewer remain (the budget then counts as spent).
    bool take(qint64 n);
    // Marks the budget spent: a decoder stopped at its limit.
    void refuse() { m_refused = true; }
    qint64 remaining() const { return m_remaining; }
    // True once a decode was refused for want of budget.
    bool refused() const { return m_refused; }

private:
    qint64 m_remaining = 0;
    bool m_refused = false;
};
