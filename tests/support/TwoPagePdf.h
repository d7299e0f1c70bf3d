#pragma once

#include <QByteArray>

// A PDF of two pages: a horizontal line on the first, a vertical one on the second.
inline QByteArray twoPagePdf()
{
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Page /Contents 5 0 R >>",
        "<< /Type /Page /Contents 6 0 R >>",
        "<< /Length 14 >>\nstream\n0 0 m 72 0 l S\nendstream",
        "<< /Length 14 >>\nstream\n0 0 m 0 72 l S\nendstream",
    };
    QByteArray out = "%PDF-1.4\n";
    int n = 0;
    for (const QByteArray &o : objects)
        out += QByteArray::number(++n) + " 0 obj\n" + o + "\nendobj\n";
    return out + "%%EOF\n";
}
