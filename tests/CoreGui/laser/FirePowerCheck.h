#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include <cmath>

// Fails the test when a line fires the laser harder than powerPct allows: an S word above
// powerPct x sScale / 100, a "fire" above powerPct, any tool-on when powerPct is not above 0,
// and any S word in a jog line (a jog must never fire).
inline void expectFiresAtMost(const QList<QByteArray> &lines, float powerPct, float sScale,
                              const char *what)
{
    const float limit = qMax(0.0f, powerPct) * sScale / 100.0f + 1e-3f;
    const QRegularExpression sWord(QStringLiteral("S(-?[0-9.]+)"));
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromLatin1(raw).trimmed();
        const QString code = line.section(QLatin1Char(';'), 0, 0);
        if (code.startsWith(QLatin1String("$J="))) {
            EXPECT_FALSE(code.contains(QLatin1Char('S'))) << what << ": " << raw.constData();
            continue;
        }
        for (const QString &word : code.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto m = sWord.match(word);
            if (m.hasMatch() && m.capturedStart() == 0) {
                const float s = m.captured(1).toFloat();
                EXPECT_LE(s, limit) << what << " power " << powerPct << ": " << raw.constData();
                EXPECT_GE(s, 0.0f) << what << ": " << raw.constData();
                if (powerPct <= 0.0f && (code.startsWith(QLatin1String("M3"))
                                         || code.startsWith(QLatin1String("M4"))
                                         || code.startsWith(QLatin1String("M03"))
                                         || code.startsWith(QLatin1String("M106")))) {
                    EXPECT_EQ(s, 0.0f) << what << " fires at power " << powerPct;
                }
            }
        }
        if (code.startsWith(QLatin1String("fire "))) {
            const float f = code.mid(5).toFloat();
            EXPECT_LE(f, qMax(0.0f, powerPct) + 1e-3f) << what << ": " << raw.constData();
        }
        if (powerPct <= 0.0f) {
            EXPECT_NE(code, QLatin1String("M3")) << what << " tool on at power " << powerPct;
            EXPECT_NE(code, QLatin1String("M4")) << what << " tool on at power " << powerPct;
        }
    }
}

// The same for the descrambled payloads a Ruida controller received: every frame or move power
// (C6 01, C6 02, C6 21, C6 22, 14 bits, 16383 = 100 %) at most round(powerPct x 163.83), and
// none at all when powerPct is not above 0.
inline void expectRuidaFiresAtMost(const QVector<QByteArray> &payloads, float powerPct,
                                   const char *what)
{
    const int limit = int(std::lround(double(qBound(0.0f, powerPct, 100.0f)) * 163.83));
    for (const QByteArray &p : payloads) {
        if (p.size() != 4 || uint8_t(p.at(0)) != 0xC6)
            continue;
        const int kind = uint8_t(p.at(1));
        if (kind != 0x01 && kind != 0x02 && kind != 0x21 && kind != 0x22)
            continue;
        const int value = (uint8_t(p.at(2)) << 7) | uint8_t(p.at(3));
        EXPECT_LE(value, limit) << what << " power " << powerPct << ": C6 " << kind;
    }
}
