/*
 * Keeps the registry of device types and defines the types of this library. Constructing a
 * descriptor links it into one shared list, sorted by typeOrder, and its derived constructor then
 * fills in the defaults. Lookups go by exact name: Find() walks the list, while CreateProtocol()
 * and IconPathFor() build on it to make a protocol object or give an icon path. Since the
 * descriptors are static objects, the list is filled during static initialisation, and the code
 * has to work in whatever order that happens.
 */
#include "ProtocolDescriptor.h"

#include "DeviceProfile.h"
#include "Protocol_CanCam.h"
#include "Protocol_Cubiio.h"
#include "Protocol_Dummy.h"
#include "Protocol_FabKit.h"
#include "Protocol_GCode_Generic.h"
#include "Protocol_GRBL.h"
#include "Protocol_GRBL_LPC.h"
#include "Protocol_GRBL_M3.h"
#include "Protocol_GRBL_Tivane.h"
#include "Protocol_Gerbil_STM.h"
#include "Protocol_JCZFiber.h"
#include "Protocol_Kivlaser1A3.h"
#include "Protocol_Kivlaser1A4.h"
#include "Protocol_Kivlaser2.h"
#include "Protocol_Kivlaser3.h"
#include "Protocol_LinuxCNC.h"
#include "Protocol_Marlin.h"
#include "Protocol_MvkFiber.h"
#include "Protocol_Smoothie.h"
#include "Protocol_SnapMaker.h"
#include "Protocol_XTool.h"

#include <QCoreApplication>
#include <QDebug>

#include <climits>

namespace {

// The order in which the device types are listed, whichever library registers them and in
// whatever order their static entries are initialised.
const char *const typeOrder[] = {
    "CanCam",
    "No Machine",
    "Custom GCode",
    "Gerbil-STM",
    "GRBL",
    "GRBL-LPC",
    "GRBL-M3 (1.1e or earlier)",
    "LinuxCNC",
    "Marlin",
    "Smoothieware",
    "SnapMaker",
    "MvkFiber",
    "Cubiio 2",
    "Kivlaser 1 A3",
    "Kivlaser 1 A4",
    "Kivlaser 2 / Core",
    "Kivlaser Pro",
    "FabKit",
    "JCZFiber",
    "Ruida",
    "TopWisdom",
    "Trocen-AWC",
    "xTool",
    "Tivane",
};

// The rank is the index in typeOrder, so "CanCam" gives 0 and "GRBL" gives 4. The match is exact
// and case-sensitive. The table holds only pointers to literals and is therefore ready before any
// descriptor constructor runs, even one in another source file.
int rankOf(const QString &name)
{
    int rank = 0;
    for (const char *known : typeOrder) {
        if (name == QLatin1String(known))
            return rank;
        ++rank;
    }
    return INT_MAX; // unknown types follow the known ones in registration order
}

QString iconOfType(const QString &typeName)
{
    return ProtocolDescriptor::IconPathFor(typeName);
}

} // namespace

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath, int kind,
                                       Factory factory)
    : name(name), iconPath(iconPath), connectionKinds { kind }, factory(factory)
{
    // Runs before the body of the derived constructor, so the entry is in the list while its flags
    // and sizes still have their base values. Register() may rely only on what the initialiser
    // list has set, above all the name.
    Register();
}

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath, int firstKind,
                                       int secondKind, Factory factory)
    : name(name), iconPath(iconPath), connectionKinds { firstKind, secondKind }, factory(factory)
{
    Register();
}

ProtocolDescriptor::~ProtocolDescriptor()
{
    // A rejected duplicate was never linked, and removing it would disturb a list it does not
    // belong to.
    if (registered)
        List()->remove(this);
}

void ProtocolDescriptor::Register()
{
    // The name is the key of every lookup, so a second entry with the same name could never be
    // found. It stays out of the list and registered is not set.
    if (Find(name) != nullptr) {
        qWarning().noquote() << "Device type registered twice, keeping the first:" << name;
        return;
    }
    MinList *list = List();
    const int rank = rankOf(name);
    MinNode *after = nullptr;
    // Finds the last entry whose rank is not higher. With CanCam (0) and Marlin (8) in the list,
    // GRBL (4) passes CanCam, stops at Marlin and goes between them. Equal ranks are passed too,
    // which keeps unknown types, all INT_MAX, in registration order. If the new entry belongs in
    // front of the whole list, after stays null.
    for (MinNode *node = list->head; node != nullptr; node = node->next) {
        if (rankOf(static_cast<ProtocolDescriptor *>(node)->name) > rank)
            break;
        after = node;
    }
    list->insertAfter(after, this);
    registered = true;
}

QString ProtocolDescriptor::Category() const
{
    // The DSP flag wins if both are set. MvkFiber and JCZFiber below set isGalvo.
    if (isDSP)
        return QStringLiteral("DSP");
    if (isGalvo)
        return QStringLiteral("Galvo");
    return QStringLiteral("GCode");
}

// Null at the end of the list. The cast relies on the list holding nothing but descriptors.
ProtocolDescriptor *ProtocolDescriptor::Next() const
{
    return static_cast<ProtocolDescriptor *>(next);
}

MinList *ProtocolDescriptor::List()
{
    // Being local to the function, the list is built on first use, so descriptors from any source
    // file can register whatever the initialisation order. It is complete before the first
    // descriptor's constructor ends and is therefore destroyed after the descriptors, whose
    // destructors still need it.
    static MinList list(false); // the entries are static objects: never deleted by the list
    return &list;
}

ProtocolDescriptor *ProtocolDescriptor::First()
{
    return static_cast<ProtocolDescriptor *>(List()->head);
}

ProtocolDescriptor *ProtocolDescriptor::Find(const QString &name)
{
    for (ProtocolDescriptor *d = First(); d != nullptr; d = d->Next()) {
        if (d->name == name)
            return d;
    }
    return nullptr;
}

// Each call makes a new object that the registry does not keep, so the caller has to take charge
// of it. An unknown name or an entry without a factory gives null.
Protocol *ProtocolDescriptor::CreateProtocol(const QString &name)
{
    ProtocolDescriptor *d = Find(name);
    if (d == nullptr || d->factory == nullptr)
        return nullptr;
    return d->factory();
}

QString ProtocolDescriptor::IconPathFor(const QString &name)
{
    // An unknown type yields an empty string, so a caller can ask for any name without checking it
    // first.
    const ProtocolDescriptor *d = Find(name);
    return d != nullptr ? d->iconPath : QString();
}

// The device types of this library, in list order. Each is a static object that registers itself
// before main() runs.
namespace {

// The values are spelled out because descriptors keep them as plain ints in connectionKinds, where
// Http is seen as 7. Renumbering them changes what the readers of that list get.
enum Kind { Serial = 0, PacketUsb = 1, Udp = 2, Tcp = 3, Bridge = 4, Usb = 5, Http = 7, None = 10 };

// Turns a constructor, whose address cannot be taken, into a plain function that fits Factory. P
// needs a default constructor and must derive from Protocol.
template <class P> Protocol *make()
{
    return new P();
}

QString describe(const char *text)
{
    return QCoreApplication::translate("Protocol", text);
}

// The pattern for the types below: the base constructor gets the name, icon, one or two connection
// kinds and the factory, and the body sets only what differs from the base defaults.
class CanCamDescriptor : public ProtocolDescriptor {
public:
    CanCamDescriptor()
        : ProtocolDescriptor(QStringLiteral("CanCam"),
                             QStringLiteral(":/res/graphics/cancam_logo.png"), Serial,
                             &make<Protocol_CanCam>)
    {
        keepHomeDefault = true;
        defaultHomeOnStartup = false;
    }
};

class DesignDescriptor : public ProtocolDescriptor {
public:
    DesignDescriptor()
        : ProtocolDescriptor(QStringLiteral("No Machine"),
                             QStringLiteral(":/res/icons/ghostie.png"), None, &make<Protocol_Dummy>)
    {
        // The macro leaves the literal as it is and marks it for lupdate, which could not find the
        // text through the variable in describe(). Its context has to be the same "Protocol" that
        // describe() uses.
        description = describe(QT_TRANSLATE_NOOP(
            "Protocol", "This is a dummy device type that only lets you work on the design."));
        defaultWidth = 300.0f;
        defaultHeight = 200.0f;
        defaultHomeOnStartup = false;
    }
};

class GCodeGenericDescriptor : public ProtocolDescriptor {
public:
    GCodeGenericDescriptor()
        : ProtocolDescriptor(QStringLiteral("Custom GCode"),
                             QStringLiteral(":/res/icons/zentrel-square-256.png"), Serial, Tcp,
                             &make<Protocol_GCode_Generic>)
    {
        keepHomeDefault = true;
        defaultHomeOnStartup = false;
    }
};

class GerbilDescriptor : public ProtocolDescriptor {
public:
    GerbilDescriptor()
        : ProtocolDescriptor(QStringLiteral("Gerbil-STM"),
                             QStringLiteral(":/res/icons/gerbil_logo.png"), Serial,
                             &make<Protocol_Gerbil_STM>)
    {
        keepHomeDefault = true;
    }
};

class GrblDescriptor : public ProtocolDescriptor {
public:
    // With two kinds, connectionKinds holds them in the order given, here Serial and then Tcp.
    GrblDescriptor()
        : ProtocolDescriptor(QStringLiteral("GRBL"), QStringLiteral(":/res/icons/grbl_logo.png"),
                             Serial, Tcp, &make<Protocol_GRBL>)
    {
        description = describe(QT_TRANSLATE_NOOP(
            "Protocol", "Use this for GRBL 1.1f or higher, using variable power mode (M4)"));
        keepHomeDefault = true;
    }
};

class GrblLPCDescriptor : public ProtocolDescriptor {
public:
    GrblLPCDescriptor()
        : ProtocolDescriptor(QStringLiteral("GRBL-LPC"),
                             QStringLiteral(":/res/icons/grbl_logo.png"), Serial, Tcp,
                             &make<Protocol_GRBL_LPC>)
    {
        defaultWidth = 300.0f;
        defaultHeight = 200.0f;
        keepHomeDefault = true;
    }
};

class GrblM3Descriptor : public ProtocolDescriptor {
public:
    // The full text with the bracketed part is the key. If it is changed here but not in
    // typeOrder, the type ranks as unknown and moves behind the known ones, and lookups by the old
    // name find nothing.
    GrblM3Descriptor()
        : ProtocolDescriptor(QStringLiteral("GRBL-M3 (1.1e or earlier)"),
                             QStringLiteral(":/res/icons/grbl_logo.png"), Serial,
                             &make<Protocol_GRBL_M3>)
    {
        description = describe(
            QT_TRANSLATE_NOOP("Protocol",
                              "Use this for GRBL 1.1e or earlier, using constant power mode (M3) - "
                              "EleksMaker, X-Carve, Shapeoko, etc"));
        keepHomeDefault = true;
    }
};

class LinuxCNCDescriptor : public ProtocolDescriptor {
public:
    // Registered with None as its kind, like "No Machine" and MvkFiber, although it has a protocol
    // class of its own.
    LinuxCNCDescriptor()
        : ProtocolDescriptor(QStringLiteral("LinuxCNC"),
                             QStringLiteral(":/res/icons/linuxcnc_logo.png"), None,
                             &make<Protocol_LinuxCNC>)
    {
        defaultHomeOnStartup = false;
    }
};

class MarlinDescriptor : public ProtocolDescriptor {
public:
    MarlinDescriptor()
        : ProtocolDescriptor(QStringLiteral("Marlin"),
                             QStringLiteral(":/res/icons/marlin_logo.png"), Serial,
                             &make<Protocol_Marlin>)
    {
        defaultHomeOnStartup = false;
    }
};

class SmoothieDescriptor : public ProtocolDescriptor {
public:
    SmoothieDescriptor()
        : ProtocolDescriptor(QStringLiteral("Smoothieware"),
                             QStringLiteral(":/res/icons/smoothie-icon.png"), Serial,
                             &make<Protocol_Smoothie>)
    {
        defaultWidth = 300.0f;
        defaultHeight = 200.0f;
        keepHomeDefault = true;
    }
};

class SnapMakerDescriptor : public ProtocolDescriptor {
public:
    SnapMakerDescriptor()
        : ProtocolDescriptor(QStringLiteral("SnapMaker"),
                             QStringLiteral(":/res/icons/marlin_logo.png"), Serial,
                             &make<Protocol_SnapMaker>)
    {
        defaultHomeOnStartup = false;
    }
};

class MvkDescriptor : public ProtocolDescriptor {
public:
    MvkDescriptor()
        : ProtocolDescriptor(QStringLiteral("MvkFiber"), QStringLiteral(":/res/icons/MVK_logo.png"),
                             None, &make<Protocol_MvkFiber>)
    {
        originPreset = true;
        originChangeable = false;
        defaultHomeOnStartup = false;
        isGalvo = true;
    }
};

class CubiioDescriptor : public ProtocolDescriptor {
public:
    CubiioDescriptor()
        : ProtocolDescriptor(QStringLiteral("Cubiio 2"),
                             QStringLiteral(":/res/icons/Cubiio-Logo.png"), Http,
                             &make<Protocol_Cubiio>)
    {
        // One type covers two machines. The bed sizes stand in the model entries, 300 x 220 and
        // 420 x 300, and defaultWidth and defaultHeight are not set here.
        models = { { QStringLiteral("Cubiio 2"), 300.0f, 220.0f },
                   { QStringLiteral("Cubiio 2 Plus"), 420.0f, 300.0f } };
        originPreset = true;
        originChangeable = false;
        keepEnableZDefault = false;
        defaultEnableZ = true;
    }
};

// The fixed-bed Kivlaser machines share their flags.
void kivlaserFlags(ProtocolDescriptor &d, float width, float height, float finishX, float finishY)
{
    d.defaultWidth = width;
    d.defaultHeight = height;
    // The finish point is given apart from the bed size because it differs by machine: the 1 A3
    // passes 410, 285, the corner opposite 0, 0, while the Kivlaser 2 passes 0, 300 and so keeps X
    // at 0.
    d.finishX = finishX;
    d.finishY = finishY;
    d.originPreset = true;
    d.originChangeable = false;
    d.fixedBedSize = true;
    d.keepEnableZDefault = false;
}

class Kivlaser1A3Descriptor : public ProtocolDescriptor {
public:
    Kivlaser1A3Descriptor()
        : ProtocolDescriptor(QStringLiteral("Kivlaser 1 A3"),
                             QStringLiteral(":/res/icons/umbrix-logo-w.png"), Serial,
                             &make<Protocol_Kivlaser1A3>)
    {
        kivlaserFlags(*this, 410.0f, 285.0f, 410.0f, 285.0f);
    }
};

class Kivlaser1A4Descriptor : public ProtocolDescriptor {
public:
    Kivlaser1A4Descriptor()
        : ProtocolDescriptor(QStringLiteral("Kivlaser 1 A4"),
                             QStringLiteral(":/res/icons/umbrix-logo-w.png"), Serial,
                             &make<Protocol_Kivlaser1A4>)
    {
        kivlaserFlags(*this, 300.0f, 210.0f, 300.0f, 210.0f);
    }
};

class Kivlaser2Descriptor : public ProtocolDescriptor {
public:
    Kivlaser2Descriptor()
        : ProtocolDescriptor(QStringLiteral("Kivlaser 2 / Core"),
                             QStringLiteral(":/res/icons/umbrix-logo-w.png"), Serial, Tcp,
                             &make<Protocol_Kivlaser2>)
    {
        kivlaserFlags(*this, 500.0f, 300.0f, 0.0f, 300.0f);
        // Not part of kivlaserFlags(), because the two Kivlaser 1 types leave this flag and
        // defaultEnableZ at the base values.
        defaultHomeOnStartup = false;
        defaultEnableZ = true;
    }
};

// The registered name is "Kivlaser Pro", unlike the class names, so a lookup has to use that text.
class Kivlaser3Descriptor : public ProtocolDescriptor {
public:
    Kivlaser3Descriptor()
        : ProtocolDescriptor(QStringLiteral("Kivlaser Pro"),
                             QStringLiteral(":/res/icons/umbrix-logo-w.png"), Serial, Tcp,
                             &make<Protocol_Kivlaser3>)
    {
        kivlaserFlags(*this, 510.0f, 320.0f, 0.0f, 320.0f);
        defaultHomeOnStartup = false;
        defaultEnableZ = true;
    }
};

class FabKitDescriptor : public ProtocolDescriptor {
public:
    FabKitDescriptor()
        : ProtocolDescriptor(QStringLiteral("FabKit"),
                             QStringLiteral(":/res/icons/fabcreator_logo_2.png"), Serial,
                             &make<Protocol_FabKit>)
    {
        keepHomeDefault = true;
    }
};

class JCZFiberDescriptor : public ProtocolDescriptor {
public:
    JCZFiberDescriptor()
        : ProtocolDescriptor(QStringLiteral("JCZFiber"), QStringLiteral(":/res/icons/JCZ_logo.png"),
                             Usb, &make<Protocol_JCZFiber>)
    {
        originPreset = true;
        originChangeable = false;
        defaultHomeOnStartup = false;
        isGalvo = true;
    }
};

class XToolDescriptor : public ProtocolDescriptor {
public:
    XToolDescriptor()
        : ProtocolDescriptor(QStringLiteral("xTool"), QStringLiteral(":/res/icons/XTool_logo.png"),
                             Serial, Tcp, &make<Protocol_XTool>)
    {
        description = describe(QT_TRANSLATE_NOOP("Protocol", "Use this for xTool devices"));
        keepHomeDefault = true;
    }
};

// The factory makes a Protocol_GRBL_Tivane, but the type is listed and found as "Tivane".
class TivaneDescriptor : public ProtocolDescriptor {
public:
    TivaneDescriptor()
        : ProtocolDescriptor(QStringLiteral("Tivane"),
                             QStringLiteral(":/res/icons/tivane-icon.png"), Serial,
                             &make<Protocol_GRBL_Tivane>)
    {
        defaultWidth = 580.0f;
        defaultHeight = 380.0f;
        originPreset = true;
        originChangeable = false;
        defaultMirrorX = true;
        defaultMirrorY = true;
    }
};

// Nothing refers to these objects by name; constructing them is what registers the types, so
// deleting one removes its type. A new type needs a class, an object here and an entry in
// typeOrder. The order of these lines does not decide the listing of known types, as Register()
// sorts them.
const CanCamDescriptor canCamDescriptor;
const DesignDescriptor designDescriptor;
const GCodeGenericDescriptor gcodeGenericDescriptor;
const GerbilDescriptor gerbilDescriptor;
const GrblDescriptor grblDescriptor;
const GrblLPCDescriptor grblLPCDescriptor;
const GrblM3Descriptor grblM3Descriptor;
const LinuxCNCDescriptor linuxCNCDescriptor;
const MarlinDescriptor marlinDescriptor;
const SmoothieDescriptor smoothieDescriptor;
const SnapMakerDescriptor snapMakerDescriptor;
const MvkDescriptor mvkDescriptor;
const CubiioDescriptor cubiioDescriptor;
const Kivlaser1A3Descriptor kivlaser1A3Descriptor;
const Kivlaser1A4Descriptor kivlaser1A4Descriptor;
const Kivlaser2Descriptor kivlaser2Descriptor;
const Kivlaser3Descriptor kivlaser3Descriptor;
const FabKitDescriptor fabKitDescriptor;
const JCZFiberDescriptor jczFiberDescriptor;
const XToolDescriptor xToolDescriptor;
const TivaneDescriptor tivaneDescriptor;

// Device profiles find their type's icon through the registry.
const bool iconResolverInstalled = [] {
    // The variable exists to run this call during static initialisation. iconOfType() searches the
    // list each time it is called, so types registered after this point are found as well.
    DeviceProfile::setTypeIconResolver(&iconOfType);
    return true;
}();

} // namespace
