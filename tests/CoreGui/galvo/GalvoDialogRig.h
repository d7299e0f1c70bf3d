#pragma once

#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "Protocol_Galvo.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <cstring>

// A galvo protocol in memory: its input word, what it was asked to do and its device type.
class FakeGalvoProtocol : public Protocol_Galvo
{
public:
    QString DeviceTypeName() override { return type; }
    bool GetPosition(float &, float &, float &, float &) override { return false; }
    bool MoveX(float, float, float, bool) override { return true; }
    bool MoveY(float, float, float, bool) override { return true; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool IsConnected() override { return connected; }
    quint16 ReadInputPort() override
    {
        ++inputReads;
        return inputWord;
    }
    bool SupportsSecondLaserOption() override { return secondLaser; }
    void LoadDeviceSettings() override { ++reloads; }
    int ResetGalvoCorrection() override
    {
        ++resets;
        return 0;
    }
    bool Stop() override
    {
        ++stops;
        return true;
    }

    QString type = QStringLiteral("JCZFiber");
    bool connected = false;
    quint16 inputWord = 0;
    bool secondLaser = false;
    int inputReads = 0;
    int reloads = 0;
    int resets = 0;
    int stops = 0;
};

template <typename T>
void putBytes(QByteArray &b, int offset, T value)
{
    std::memcpy(b.data() + offset, &value, sizeof(T));
}

// A correction file of the older layout without tables: the six factors in file order bulge 1,
// bulge 2, skew 1, skew 2, trapezoid 1, trapezoid 2, a 150 mm field.
inline QByteArray correctionFileWithoutTables(const double (&factors)[6])
{
    QByteArray b(528, '\0');
    QByteArray magic;
    for (char c : QByteArray("LMC1COR_1.0"))
        magic.append(c).append('\0');
    b.replace(0, magic.size(), magic);
    b.resize(528);
    for (int i = 0; i < 6; ++i)
        putBytes<double>(b, 40 + 8 * i, factors[i]);
    putBytes<double>(b, 368, 436.9);
    putBytes<double>(b, 376, 150.0);
    return b;
}

inline QString writeBytes(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// The correction file with tables that the galvo fixtures hold: a 175 mm field.
inline QString correctionFileWithTables()
{
    return QStringLiteral(ZT_GALVO_TEST_DATA "/lens/format2.cor");
}

template <typename T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}
