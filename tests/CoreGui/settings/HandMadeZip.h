#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

// A zip written straight through libzip (level -1 stores the member unpacked), for members the
// program's writer would never make.
inline QString handMadeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &members, int level = 1)
{
    int code = 0;
    zip_t *za = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return QString();
    for (const auto &m : members) {
        zip_source_t *s = zip_source_buffer(za, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        const zip_int64_t i = zip_file_add(za, m.first.constData(), s, ZIP_FL_ENC_UTF_8);
        if (level < 0)
            zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, zip_uint32_t(level));
    }
    return zip_close(za) == 0 ? path : QString();
}
