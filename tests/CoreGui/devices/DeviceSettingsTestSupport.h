/*
 * A test picks the controller it needs by listing method names; the capability overrides look up
 * their own name in that set, so no new class is needed for another kind of machine. Answers that
 * are not plain yes or no come from public fields: the laser count, the power scale, and two scan
 * offset tables, one served to reads and one filled by writes. openDeviceSettings joins profile,
 * protocol and dialog through plain pointers before it shows the window, and hands back ownership
 * of the dialog alone.
 */
#pragma once

// Fakes shared by the device settings dialog tests: a protocol whose capability answers come from
// a list, and a helper that shows the dialog on a profile; onNextModal acts on the next modal dialog.

#include "DeviceSettingsDialog.h"
#include "NextModal.h"
#include "Protocol_Dummy.h"

#include <QApplication>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

// Answers yes to the operations named in `yes`; every other capability query answers no.
class FakeProtocol : public Protocol_Dummy
{
public:
    // The list becomes a set, so repeated names do no harm. In lasers(lasers) the outer name is
    // the member and the inner one the parameter.
    FakeProtocol(const QString &type, const QStringList &yes, int lasers = 1)
        : typeName(type), answers(yes.begin(), yes.end()), lasers(lasers)
    {
    }
    // The match is exact and case-sensitive. A misspelt name in the list raises no error; the
    // capability just answers no.
    bool has(const char *op) const { return answers.contains(QLatin1String(op)); }

    QString DeviceTypeName() override { return typeName; }
    bool IsGCodeBased() override { return has("IsGCodeBased"); }
    bool StreamsGCode() override { return has("StreamsGCode"); }
    bool HasGenericGCodeConfig() override { return has("HasGenericGCodeConfig"); }
    bool IsGrbl() override { return has("IsGrbl"); }
    bool SupportsGrblJog() override { return has("SupportsGrblJog"); }
    int LaserCount() override { return lasers; }
    bool CanReadMachineDynamics() override { return has("CanReadMachineDynamics"); }
    bool UsesDTR() override { return has("UsesDTR"); }
    bool HasBaudRateChoice() override { return has("HasBaudRateChoice"); }
    int GetBaudRate() override
    {
        // 115200 is the answer while no profile is attached; with one, its BaudRate entry is asked
        // for.
        int baud = 115200;
        if (profile)
            profile->GetInt("BaudRate", baud);
        return baud;
    }
    bool SupportsClustering() override { return has("SupportsClustering"); }
    bool SupportsUserOrigin() override { return has("SupportsUserOrigin"); }
    bool SupportsFinishPosition() override { return has("SupportsFinishPosition"); }
    bool ChecksBoundsItself() override { return has("ChecksBoundsItself"); }
    bool SupportsFrameBoundsCheck() override { return has("SupportsFrameBoundsCheck"); }
    bool SupportsZ() override { return has("SupportsZ"); }
    bool SupportsNegativeZ() override { return has("SupportsNegativeZ"); }
    bool SupportsUAxis() override { return has("SupportsUAxis"); }
    bool SupportsSkipWhite() override { return has("SupportsSkipWhite"); }
    bool SupportsG0Overscan() override { return has("SupportsG0Overscan"); }
    bool PausesNatively() override { return has("PausesNatively"); }
    bool SupportsJobStartDelay() override { return has("SupportsJobStartDelay"); }
    bool SupportsJobEndDelay() override { return has("SupportsJobEndDelay"); }
    bool SupportsNetworkTimeout() override { return has("SupportsNetworkTimeout"); }
    bool UsesSValue() override { return has("UsesSValue"); }
    // The scale is kept whether or not UsesSValue is listed, and starts at 1000.
    float PowerScale() override { return sValue; }
    void SetPowerScale(float s) override { sValue = s; }
    bool SupportsMarlinToolIndex() override { return has("SupportsMarlinToolIndex"); }
    bool SupportsMarlinM3() override { return has("SupportsMarlinM3"); }
    bool SupportsMarlinInlinePower() override { return has("SupportsMarlinInlinePower"); }
    bool CanFire() override { return has("CanFire"); }
    bool SupportsAirAssist() override { return has("SupportsAirAssist"); }
    bool SupportsContinuousFrame() override { return has("SupportsContinuousFrame"); }
    bool HasScanOffsetTable() override { return has("HasScanOffsetTable"); }
    bool ReadScanOffsets(QVector<ScanOffsetEntry> &offsets) override
    {
        // Without the ReadScanOffsets answer the read fails and the caller's table is left
        // untouched.
        if (!has("ReadScanOffsets"))
            return false;
        offsets = controllerTable;
        return true;
    }
    bool WriteScanOffsets(const QVector<ScanOffsetEntry> &offsets) override
    {
        // Writes land in their own table, so a test can inspect what was sent while later reads
        // still return controllerTable unchanged.
        written = offsets;
        return true;
    }
    bool HasFileStorage() override { return has("HasFileStorage"); }
    bool HasZFocusOffset() override { return has("HasZFocusOffset"); }
    // The one kind with the Ystrom Vorta option answers so by its name, as the real one does.
    bool SupportsYstromVorta() override { return typeName == QLatin1String("Ruida"); }
    float DefaultZFocusOffset() override { return has("HasZFocusOffset") ? 6.0f : 0.0f; }

    QString typeName;
    QSet<QString> answers;
    int lasers = 1;
    float sValue = 1000.0f;
    QVector<ScanOffsetEntry> controllerTable;
    QVector<ScanOffsetEntry> written;
};

// A dialog shown on the profile, as the window opens it; the caller keeps both alive.
inline std::unique_ptr<DeviceSettingsDialog> openDeviceSettings(DeviceProfile &p, Protocol &protocol)
{
    // The protocol gets its profile first, and the dialog gets both pointers before show, so that
    // they are in place when the window appears.
    protocol.SetDeviceProfile(&p);
    auto d = std::make_unique<DeviceSettingsDialog>();
    d->profile = &p;
    d->protocol = &protocol;
    d->show();
    return d;
}

