// A desktop recent-files list, as other programs leave it, through the list update.
#include "Platform.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray old(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QByteArray out;
    if (Platform::updateRecentList(old, QStringLiteral("/tmp/a b.ztrl"), &out)) {
        // What we write must itself read back as a well-formed list.
        QXmlStreamReader r(out);
        while (!r.atEnd())
            r.readNext();
        if (r.hasError())
            std::abort();
    }
    return 0;
}
