/*
 * Describes the three DSP controller families to the program: name, icon, link kinds and a
 * function that creates the protocol object. One static descriptor per family is built during
 * static initialisation, before any function here is called, and the shared DSP settings are
 * applied in each constructor. dspDeviceTypeCount then reports how many of them are registered.
 */
#include "DspDescriptors.h"

#include "DspLink.h"
#include "ProtocolDescriptor.h"
#include "Protocol_Ruida.h"
#include "Protocol_Topwisdom.h"
#include "Protocol_Trocen.h"

#include <QtCore/QCoreApplication>

namespace {

// The address of a constructor cannot be taken, so this wraps one in a plain function the
// descriptor can be given.
template <class P>
Protocol *make()
{
    return new P();
}

// Sets what every DSP type shares: its category and the four flags of a new profile of the type.
void markDsp(ProtocolDescriptor &d)
{
    d.isDSP = true;
    d.originPreset = true;
    d.originChangeable = true;
    d.defaultMirrorX = true;
    d.defaultMirrorY = true;
}

class RuidaDescriptor : public ProtocolDescriptor
{
public:
    RuidaDescriptor()
        : ProtocolDescriptor(QStringLiteral("Ruida"), QStringLiteral(":/res/icons/ruida_logo.png"),
                             DspLink_Udp, DspLink_Serial, &make<Protocol_Ruida>)
    {
        // Added to the UDP and serial kinds that went to the base constructor.
        connectionKinds << DspLink_PacketUsb << DspLink_Bridge;
        description = QCoreApplication::translate(
            "Protocol", QT_TRANSLATE_NOOP("Protocol",
                                          "Choose this for Ruida controllers, including Vantrel and "
                                          "Halvick machines, the LightObject R5, the Voccell DLS, "
                                          "Baisheng machines and similar."));
        markDsp(*this);
    }
};

class TrocenDescriptor : public ProtocolDescriptor
{
public:
    TrocenDescriptor()
        : ProtocolDescriptor(QStringLiteral("Trocen-AWC"),
                             QStringLiteral(":/res/icons/trocen_logo.png"), DspLink_Udp,
                             DspLink_Usb, &make<Protocol_Trocen>)
    {
        connectionKinds << DspLink_Serial;
        description = QCoreApplication::translate(
            "Protocol", QT_TRANSLATE_NOOP("Protocol",
                                          "Choose this for Trocen AWC608 and AWC708c controllers, "
                                          "the Vantrel machines built on them and the LightObject "
                                          "X7 DSP."));
        markDsp(*this);
    }
};

// Gives the base serial and USB and, unlike the other two, adds no further link kind and sets no
// description.
class TopWisdomDescriptor : public ProtocolDescriptor
{
public:
    TopWisdomDescriptor()
        : ProtocolDescriptor(QStringLiteral("TopWisdom"),
                             QStringLiteral(":/res/icons/topwisdom_logo.png"),
                             DspLink_Serial, DspLink_Usb, &make<Protocol_Topwisdom>)
    {
        markDsp(*this);
    }
};

// Within this file the objects are built in the order they are defined; their order against
// statics of other files is not fixed.
RuidaDescriptor ruidaDescriptor;
TrocenDescriptor trocenDescriptor;
TopWisdomDescriptor topWisdomDescriptor;

} // namespace

// A call from outside makes the linker pull this object file out of a static library; otherwise it
// could be left out together with the descriptors above.
int dspDeviceTypeCount()
{
    int n = 0;
    // The casts give the list one element type, which could not be deduced from three different
    // pointer types.
    for (const ProtocolDescriptor *d : {static_cast<const ProtocolDescriptor *>(&ruidaDescriptor),
                                        static_cast<const ProtocolDescriptor *>(&trocenDescriptor),
                                        static_cast<const ProtocolDescriptor *>(&topWisdomDescriptor)})
        n += d->IsRegistered() ? 1 : 0;
    return n;
}
