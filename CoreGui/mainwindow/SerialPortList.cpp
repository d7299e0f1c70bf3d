#include "SerialPortList.h"

#include "Connection_Serial.h"

#include <QCoreApplication>

QString SerialPortList::firstEntry(bool autoSelects)
{
    return autoSelects ? QCoreApplication::translate("MainWindow", "(Auto)", "software can make an automatic selection")
                       : QCoreApplication::translate("MainWindow", "(Choose)", "user needs to choose an option");
}

SerialPortList::Result SerialPortList::build(const QVector<SerialPortInfo> &ports, const QVector<quint32> &usbIds,
                                             bool autoSelects, const QString &previous, const QStringList &excluded)
{
    Result r;
    r.entries.append({firstEntry(autoSelects),
                      autoSelects ? QStringLiteral("(Auto)") : QStringLiteral("(Choose)")});
    QVector<SerialPortInfo> ordered;
    for (const SerialPortInfo &p : ports)
        if (p.vendorId != 0 || p.productId != 0)
            ordered.append(p);
    for (const SerialPortInfo &p : ports)
        if (p.vendorId == 0 && p.productId == 0)
            ordered.append(p);
    for (const SerialPortInfo &p : qAsConst(ordered)) {
        bool valid = usbIds.isEmpty() && Connection_Serial::PortMatches(p, 0);
        for (quint32 id : usbIds)
            valid = valid || Connection_Serial::PortMatches(p, id);
        if (!valid)
            continue;
        r.entries.append({p.portName, p.portName});
        if (p.portName == previous)
            r.current = r.entries.size() - 1;
    }
    SerialPortInfo byPath;
    if (r.current == 0 && SerialPortInfo::isPortName(previous) && !excluded.contains(previous)
        && SerialPortInfo::fromPath(previous, byPath)) {
        r.entries.append({previous, previous});
        r.current = r.entries.size() - 1;
    }
    return r;
}
