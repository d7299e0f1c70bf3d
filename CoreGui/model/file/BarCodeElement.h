#pragma once

class BarCodeShape;
class QXmlStreamAttributes;
class QXmlStreamWriter;
class ShapeElementWriter;

// The BarCode shape element of project and shapes files (also read under its older name
// QrCode): symbology, content and options, and the logo as a LogoPath child.
class BarCodeElement
{
public:
    static void write(const BarCodeShape *barCode, QXmlStreamWriter &w);
    static void writeLogo(BarCodeShape *barCode, QXmlStreamWriter &w, ShapeElementWriter &writer);
    static void read(const QXmlStreamAttributes &a, BarCodeShape *barCode);
};
