// Typed field text through the unit rewriting and the expression evaluator.
#include "ExpressionEvaluator.h"

#include <QString>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    ExpressionEvaluator ev;
    ev.setVariable(QStringLiteral("m"), 1.0);
    ev.setVariable(QStringLiteral("c"), 10.0);
    ev.setVariable(QStringLiteral("i"), 25.4);
    ev.setVariable(QStringLiteral("f"), 304.8);
    const ExpressionEvaluator::Result r = ev.evaluate(text);
    if (r.ok() && !std::isfinite(r.value))
        std::abort(); // a refused value must never come back as accepted
    if (!r.ok() && (r.errorPos < 0 || r.errorPos > text.size()))
        std::abort();
    return 0;
}
