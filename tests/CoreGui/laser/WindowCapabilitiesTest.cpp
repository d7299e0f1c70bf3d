// The questions the window once answered from a device type's name or a cast to its protocol
// class, asked of Protocol: every registered type answers yes exactly where the name matched,
// and the Ruida's and the Tivane's answers follow what the controller reported.
#include "DspDescriptors.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GRBL_Tivane.h"
#include "Protocol_Ruida.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <memory>

namespace {

struct CapabilityRow
{
    const char *name;
    std::function<bool(Protocol &)> ask;
    QSet<QString> yes; // the device types the window tested for by name
};

const CapabilityRow capabilityRows[] = {
    {"HasHighPowerMode", [](Protocol &p) { return p.HasHighPowerMode(); }, {"Kivlaser Pro"}},
    {"QueuesJobFiles", [](Protocol &p) { return p.QueuesJobFiles(); }, {"Kivlaser Pro"}},
    {"StoresFocusOffset", [](Protocol &p) { return p.StoresFocusOffset(); }, {"Kivlaser 2 / Core", "Kivlaser Pro"}},
    {"NegatesQueriedZ", [](Protocol &p) { return p.NegatesQueriedZ(); },
     {"Kivlaser 1 A3", "Kivlaser 1 A4", "Kivlaser 2 / Core", "Kivlaser Pro"}},
    {"SupportHeightIsFocusHeight", [](Protocol &p) { return p.SupportHeightIsFocusHeight(); }, {"SnapMaker"}},
    {"SupportsYstromVorta", [](Protocol &p) { return p.SupportsYstromVorta(); }, {"Ruida"}},
    {"HasDeviceInformation", [](Protocol &p) { return p.HasDeviceInformation(); }, {"Tivane"}},
    {"HasGenericGCodeConfig", [](Protocol &p) { return p.HasGenericGCodeConfig(); }, {"Custom GCode"}},
    {"OffersFocusButton", [](Protocol &p) { return p.OffersFocusButton(); }, {"Tivane"}},
    {"MakerHeadCommands", [](Protocol &p) { return p.MakerHeadCommands() != Protocol::MakerHead::None; },
     {"Kivlaser 2 / Core", "Kivlaser Pro"}},
    {"MakerHeadCommands is Kivlaser 2",
     [](Protocol &p) { return p.MakerHeadCommands() == Protocol::MakerHead::Kivlaser2; }, {"Kivlaser 2 / Core"}},
    {"OffersMakerHelpLinks", [](Protocol &p) { return p.OffersMakerHelpLinks(); },
     {"Kivlaser 1 A3", "Kivlaser 1 A4", "Kivlaser 2 / Core", "Kivlaser Pro"}},
    {"HidesOriginWhenSimple", [](Protocol &p) { return p.HidesOriginWhenSimple(); },
     {"Kivlaser 1 A3", "Kivlaser 1 A4", "Kivlaser 2 / Core", "Kivlaser Pro"}},
    {"FocusesBelowBedZero", [](Protocol &p) { return p.FocusesBelowBedZero(); }, {"Kivlaser 2 / Core", "Kivlaser Pro"}},
    // A new Ruida reports controller model 5 and board 5 until it is started.
    {"HasHighLowAir", [](Protocol &p) { return p.HasHighLowAir(); }, {}},
    {"WarnsOfThinMaterial", [](Protocol &p) { return p.WarnsOfThinMaterial(); }, {}},
    {"ReadBedSize",
     [](Protocol &p) {
         float w = -1, h = -1;
         return p.ReadBedSize(w, h);
     },
     {"Ruida", "TopWisdom", "Trocen-AWC"}},
    // The DSP controllers keep step lengths, which a calibration divides.
    {"CalibrationDivides", [](Protocol &p) { return p.CalibrationDivides(); }, {"Ruida", "TopWisdom", "Trocen-AWC"}},
};

// A Tivane that counts its device-data requests instead of sending them.
class CountingTivane : public Protocol_GRBL_Tivane
{
public:
    bool ReadDeviceData() override
    {
        ++requests;
        return false;
    }
    int requests = 0;
};

} // namespace

TEST(WindowCapabilities, EachTypeAnswersWhereItsNameWasTested)
{
    ASSERT_EQ(dspDeviceTypeCount(), 3);
    int types = 0;
    for (const ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next()) {
        SCOPED_TRACE(d->name.toStdString());
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d->name));
        ASSERT_NE(p, nullptr);
        for (const CapabilityRow &row : capabilityRows)
            EXPECT_EQ(row.ask(*p), row.yes.contains(d->name)) << row.name;
        ++types;
    }
    EXPECT_EQ(types, 24);
}

// A type whose calibration divides must also offer the calibration, or the button never shows.
TEST(WindowCapabilities, TheDspControllersCalibrateTheirAxes)
{
    for (const ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next()) {
        SCOPED_TRACE(d->name.toStdString());
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d->name));
        ASSERT_NE(p, nullptr);
        if (p->CalibrationDivides())
            EXPECT_TRUE(p->SupportsAxisCalibration());
    }
}

TEST(WindowCapabilities, RuidaAnswersFromWhatTheControllerReported)
{
    Protocol_Ruida ruida;
    // Controller models 6 and 7 switch the air between high and low.
    for (const auto &row : {std::make_pair(5, false), std::make_pair(6, true), std::make_pair(7, true),
                            std::make_pair(8, false)}) {
        ruida.controllerModel = row.first;
        EXPECT_EQ(ruida.HasHighLowAir(), row.second) << row.first;
    }
    // Board 14 is the RDC6640_Y-Cloud, which starts the head at the material height.
    for (const auto &row : {std::make_pair(13, false), std::make_pair(14, true), std::make_pair(15, false)}) {
        ruida.boardType = row.first;
        EXPECT_EQ(ruida.WarnsOfThinMaterial(), row.second) << row.first;
    }
    ruida.xRange = 900.0f;
    ruida.yRange = 600.0f;
    ruida.modelName = QStringLiteral("RDC6445G");
    float w = 0, h = 0;
    ASSERT_TRUE(ruida.ReadBedSize(w, h));
    EXPECT_EQ(w, 900.0f);
    EXPECT_EQ(h, 600.0f);
    EXPECT_EQ(ruida.ControllerModelName(), QStringLiteral("RDC6445G"));
}

TEST(WindowCapabilities, TivaneReportsItselfAndReadsItsDataBeforeTheFirstFocus)
{
    CountingTivane tivane;
    tivane.deviceInfo.name = "Tivane T1";
    tivane.deviceInfo.hardwareVersion = "2.0";
    tivane.deviceInfo.softwareVersion = "1.3";
    tivane.roomTemperature = 21.5f;
    tivane.outletTemperature = 22.0f;
    tivane.tankTemperature = 19.125f;
    Protocol &p = tivane;
    QByteArray name, hardware, software;
    p.DeviceIdentity(name, hardware, software);
    EXPECT_EQ(name, QByteArray("Tivane T1"));
    EXPECT_EQ(hardware, QByteArray("2.0"));
    EXPECT_EQ(software, QByteArray("1.3"));
    float room = 0, outlet = 0, tank = 0;
    p.CoolingTemperatures(room, outlet, tank);
    EXPECT_EQ(room, 21.5f);
    EXPECT_EQ(outlet, 22.0f);
    EXPECT_EQ(tank, 19.125f);

    // Not started: the focus is refused before anything is asked of the machine, whether its
    // hardware version is known or not (connected, an unknown version is asked for first; the
    // pseudo-terminal road of the vendor tests shows that).
    EXPECT_FALSE(p.FocusZ(10.0f));
    tivane.deviceInfo.hardwareVersion.clear();
    EXPECT_FALSE(p.FocusZ(10.0f));
    EXPECT_EQ(tivane.requests, 0);
}

// A device that reports nothing about itself leaves nothing behind in what it is asked for.
TEST(WindowCapabilities, DefaultsClearWhatTheyAreGiven)
{
    std::unique_ptr<Protocol> grbl(ProtocolDescriptor::CreateProtocol(QStringLiteral("GRBL")));
    ASSERT_NE(grbl, nullptr);
    QByteArray name = "stale", hardware = "stale", software = "stale";
    grbl->DeviceIdentity(name, hardware, software);
    EXPECT_TRUE(name.isEmpty() && hardware.isEmpty() && software.isEmpty());
    float room = 1, outlet = 1, tank = 1;
    grbl->CoolingTemperatures(room, outlet, tank);
    EXPECT_EQ(room + outlet + tank, 0.0f);
    EXPECT_FALSE(grbl->ReadDeviceData());
    EXPECT_FALSE(grbl->UpdateFirmware(QByteArray("image"), QByteArray(), QByteArray()));
    EXPECT_FALSE(grbl->UpdateFirmware(QByteArray("image"), QByteArray("/fw.bin")));
    EXPECT_EQ(grbl->BoardType(), 0);
    EXPECT_TRUE(grbl->ControllerModelName().isEmpty());
}
