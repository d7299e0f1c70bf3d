/*
 * Checks the linked list of device types behind ProtocolDescriptor, from registration and lookup
 * by name to the protocols and default profiles built from its entries. The tests walk the list
 * with First and Next or search it with Find, and compare the result with one expected table of
 * names. The list is shared by the whole process, so the test that adds entries does so in an
 * inner scope and checks the size again once they are gone. The last two tests carry on from an
 * entry to a DeviceProfile and to the JSON file of default configurations.
 */
#include "ConnectionKind.h"
#include "DeviceDefaults.h"
#include "DeviceProfile.h"
#include "Prefs.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "ProtocolPrompter.h"
#include "Protocol_Dummy.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The device types this library registers, in list order.
const char *const localTypes[] = {
    "CanCam", "No Machine", "Custom GCode", "Gerbil-STM", "GRBL", "GRBL-LPC",
    "GRBL-M3 (1.1e or earlier)", "LinuxCNC", "Marlin", "Smoothieware", "SnapMaker", "MvkFiber",
    "Cubiio 2", "Kivlaser 1 A3", "Kivlaser 1 A4", "Kivlaser 2 / Core", "Kivlaser Pro", "FabKit",
    "JCZFiber", "xTool", "Tivane",
};

// Walks the live list, so the result holds whatever is registered at the moment of the call,
// entries added by a running test included.
QStringList registeredNames()
{
    QStringList names;
    for (ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next())
        names << d->name;
    return names;
}

// Factory for the duplicate "GRBL" entry below. It makes a different class from the real one, so
// the class name tells which of the two registrations answered.
Protocol *makeDummy()
{
    return new Protocol_Dummy();
}

} // namespace

// A new device type has to be added to localTypes at its place in the list, since the comparison
// covers order as well as content.
TEST(ProtocolRegistry, ListsTypesInTableOrder)
{
    QStringList expected;
    for (const char *name : localTypes)
        expected << QLatin1String(name);
    EXPECT_EQ(registeredNames(), expected);
    // The stored count is compared with the table too, as it could drift from the number of linked
    // entries.
    EXPECT_EQ(ProtocolDescriptor::List()->count, expected.size());
    // The list does not delete its entries. A later test registers descriptors that live on the
    // stack, which a deleting list would destroy a second time.
    EXPECT_FALSE(ProtocolDescriptor::List()->owning);
}

// Takes each registered type through creation, capability questions, a profile and failed
// transfers, all without a connection. The profile is declared outside the loop because each
// protocol keeps a plain pointer to it and must not outlive it.
TEST(ProtocolRegistry, EveryTypeCreatesItsOwnProtocol)
{
    DeviceProfile profile;
    for (ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next()) {
        SCOPED_TRACE(d->name.toStdString());
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d->name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->DeviceTypeName(), d->name);
        // A new protocol starts with neither profile nor connection, so the capability calls that
        // follow run against null pointers for both.
        EXPECT_EQ(p->profile, nullptr);
        EXPECT_EQ(p->connection, nullptr);
        EXPECT_FALSE(d->connectionKinds.isEmpty());
        // Capability questions answer without a profile, then with one, and never fail.
        p->IsGalvo();
        p->ConsoleAvailable();
        p->CanJogContinuous();
        p->SupportsZ();
        p->AxisMap({});
        p->SetDeviceProfile(&profile);
        p->LoadDeviceSettings();
        EXPECT_EQ(p->profile, &profile);
        EXPECT_FALSE(p->IsBusy());
        // With no connection set, sending and uploading have to report failure through the return
        // code.
        EXPECT_EQ(p->SendJob("G0\n", 0, false), int(Protocol::TransferFailed));
        EXPECT_EQ(p->UploadFile("x", false, false), int(Protocol::TransferFailed));
        // GetTCPPort returns false for a type that has no port; the number is compared only after
        // it returns true.
        quint16 tcp = 0;
        if (p->GetTCPPort(tcp))
            EXPECT_EQ(tcp, d->name == QLatin1String("Cubiio 2") ? 80 : 23);
        // The protocol and its descriptor answer the galvo question separately, so a new type has
        // to set both alike.
        EXPECT_EQ(p->IsGalvo(), d->Category() == QLatin1String("Galvo"));
        // Without a transport a protocol never claims to have started streaming.
        if (d->name != QLatin1String("No Machine"))
            EXPECT_FALSE(p->Start());
    }
}

// Lookup is case-sensitive, and an unknown or null name gives a null pointer from both Find and
// CreateProtocol. Callers have to check for it.
TEST(ProtocolRegistry, NamesMatchExactly)
{
    std::unique_ptr<Protocol> grbl(ProtocolDescriptor::CreateProtocol(QStringLiteral("GRBL")));
    ASSERT_NE(grbl, nullptr);
    EXPECT_STREQ(grbl->metaObject()->className(), "Protocol_GRBL");
    EXPECT_EQ(ProtocolDescriptor::CreateProtocol(QStringLiteral("grbl")), nullptr);
    EXPECT_EQ(ProtocolDescriptor::Find(QStringLiteral("grbl")), nullptr);
    EXPECT_EQ(ProtocolDescriptor::CreateProtocol(QString()), nullptr);
    EXPECT_EQ(ProtocolDescriptor::Find(QStringLiteral("Laser 9000")), nullptr);
}

// Samples a few entries for values that differ between types, such as bed size, category and
// connection kinds.
TEST(ProtocolRegistry, DescriptorDefaults)
{
    EXPECT_EQ(ProtocolDescriptor::Find(QStringLiteral("JCZFiber"))->Category(), QStringLiteral("Galvo"));
    EXPECT_EQ(ProtocolDescriptor::Find(QStringLiteral("Marlin"))->Category(), QStringLiteral("GCode"));
    const ProtocolDescriptor *cubiio = ProtocolDescriptor::Find(QStringLiteral("Cubiio 2"));
    ASSERT_NE(cubiio, nullptr);
    ASSERT_EQ(cubiio->models.size(), 2);
    EXPECT_EQ(cubiio->models.at(1).name, QStringLiteral("Cubiio 2 Plus"));
    EXPECT_FLOAT_EQ(cubiio->models.at(1).width, 420.0f);
    EXPECT_EQ(cubiio->connectionKinds, QVector<int>{7});
    const ProtocolDescriptor *kiv = ProtocolDescriptor::Find(QStringLiteral("Kivlaser 2 / Core"));
    ASSERT_NE(kiv, nullptr);
    EXPECT_TRUE(kiv->fixedBedSize);
    EXPECT_FALSE(kiv->originChangeable);
    EXPECT_FLOAT_EQ(kiv->finishY, 300.0f);
    EXPECT_TRUE(kiv->defaultEnableZ);

    const ProtocolDescriptor *grbl = ProtocolDescriptor::Find(QStringLiteral("GRBL"));
    ASSERT_NE(grbl, nullptr);
    // The comparison covers order, so kind 0 has to stand before kind 3.
    EXPECT_EQ(grbl->connectionKinds, (QVector<int>{0, 3}));
    EXPECT_EQ(grbl->Category(), QStringLiteral("GCode"));
    EXPECT_TRUE(grbl->keepHomeDefault);
    EXPECT_TRUE(grbl->defaultHomeOnStartup);
    EXPECT_FALSE(grbl->description.isEmpty());

    const ProtocolDescriptor *dummy = ProtocolDescriptor::Find(QStringLiteral("No Machine"));
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->connectionKinds, QVector<int>{10});
    EXPECT_FLOAT_EQ(dummy->defaultWidth, 300.0f);
    EXPECT_FLOAT_EQ(dummy->defaultHeight, 200.0f);
    EXPECT_FALSE(dummy->defaultHomeOnStartup);
    EXPECT_EQ(dummy->iconPath, QStringLiteral(":/res/icons/ghostie.png"));
    EXPECT_EQ(ProtocolDescriptor::IconPathFor(QStringLiteral("Marlin")),
              QStringLiteral(":/res/icons/marlin_logo.png"));
}

// A descriptor registers itself in its constructor and leaves the list when destroyed. The inner
// scope ends all three before the final count, so the other tests find the list as it was.
TEST(ProtocolRegistry, LateEntriesKeepTableOrderAndDuplicatesAreRefused)
{
    {
        // A type of another library registering later still takes its place in the list.
        ProtocolDescriptor ruida(QStringLiteral("Ruida"), QString(), 2, 0, nullptr);
        // Set after registration, yet Category reports "DSP" below, so the category is worked out
        // when asked and not stored by the constructor.
        ruida.isDSP = true;
        ProtocolDescriptor custom(QStringLiteral("Laser 9000"), QString(), 10, nullptr);
        ProtocolDescriptor second(QStringLiteral("GRBL"), QString(), 0, &makeDummy);
        EXPECT_TRUE(ruida.IsRegistered());
        EXPECT_TRUE(custom.IsRegistered());
        // The refused entry is still destroyed at the end of the scope. That must not unlink the
        // first "GRBL", which the final count would show.
        EXPECT_FALSE(second.IsRegistered());

        const QStringList names = registeredNames();
        // Ruida registers last but lands between JCZFiber and xTool. Laser 9000 has no place in
        // the order and goes to the end, behind Tivane.
        EXPECT_EQ(names.indexOf("Ruida"), names.indexOf("JCZFiber") + 1);
        EXPECT_EQ(names.indexOf("xTool"), names.indexOf("Ruida") + 1);
        EXPECT_EQ(names.last(), QStringLiteral("Laser 9000"));
        EXPECT_EQ(ProtocolDescriptor::Find(QStringLiteral("Ruida"))->Category(), QStringLiteral("DSP"));
        // The first registration wins.
        std::unique_ptr<Protocol> grbl(ProtocolDescriptor::CreateProtocol(QStringLiteral("GRBL")));
        // Had the duplicate replaced the first entry, makeDummy would have run and the class would
        // be Protocol_Dummy.
        EXPECT_STREQ(grbl->metaObject()->className(), "Protocol_GRBL");
        // An entry without a factory creates nothing.
        EXPECT_EQ(ProtocolDescriptor::CreateProtocol(QStringLiteral("Ruida")), nullptr);
    }
    EXPECT_EQ(registeredNames().size(), int(std::size(localTypes)));
}


// Follows a type's defaults into a new profile: name, connection kind, bed size, homing and the Z
// switch.
TEST(DeviceDefaults, ATypesDefaultProfile)
{
    const ProtocolDescriptor *type = ProtocolDescriptor::Find(QStringLiteral("No Machine"));
    ASSERT_TRUE(type);
    const DeviceProfile p = DeviceProfile::FromDescriptor(*type);
    EXPECT_EQ(p.Name, QStringLiteral("No Machine"));
    EXPECT_EQ(p.DisplayName, QStringLiteral("No Machine"));
    EXPECT_EQ(p.connectionKind, 10);
    EXPECT_EQ(p.Width, 300.0f);
    EXPECT_EQ(p.Height, 200.0f);
    EXPECT_FALSE(p.HomeOnStartup);
    // Starts as true so that the false checked below can only have come from the profile. The true
    // result of GetBool shows that the key is present.
    bool z = true;
    EXPECT_TRUE(p.GetBool("EnableZ", z));
    EXPECT_FALSE(z);
}

TEST(DeviceDefaults, TheConfigurationsFileNamesEveryType)
{
    // Profiles are written only with their connection kind known.
    if (!connectionKindEntry(0))
        addConnectionKind({QStringLiteral("Serial"), QStringLiteral("Serial/USB"), QString(), 0, nullptr});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither sub nor folder exists yet in the new temporary directory, so writing has to create
    // the whole path first.
    const QString path = dir.filePath(QStringLiteral("sub/folder/devices.json"));
    ASSERT_TRUE(writeDefaultDeviceConfigs(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    // The root object holds one key per registered type.
    EXPECT_EQ(root.size(), registeredNames().size());
    // A missing key yields an empty object at each step, so a wrong layout fails the comparisons
    // below and does not crash.
    const QJsonObject grbl = root.value(QStringLiteral("GRBL")).toObject().value(QStringLiteral("config")).toObject();
    EXPECT_EQ(grbl.value(QStringLiteral("Name")).toString(), QStringLiteral("GRBL"));
    EXPECT_EQ(grbl.value(QStringLiteral("ProfilePath")).toString(), QStringLiteral("GRBL"));
    // A folder in place of the file: refused.
    EXPECT_FALSE(writeDefaultDeviceConfigs(dir.filePath(QStringLiteral("sub"))));
}
