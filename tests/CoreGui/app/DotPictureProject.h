#pragma once

// A project of one picture in Dot Mode, for the galvo window tests of both board families.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A picture 3 mm wide and 1 mm high at (55, 55) of 30 x 10 pixels: ten columns black, ten of grey
// 127 (a shade of 127 / 254, one half) and ten white, on an image layer in Dot Mode from the given
// Min to the given Max Power, its dots lasting 0.1 ms at shade 0 and 0.5 ms at shade 1. The
// pixels are the 0.1 mm rows and dots of the layer, one dot a pixel.
inline QByteArray dotPictureProject(int minPower, int maxPower)
{
    QImage picture(30, 10, QImage::Format_ARGB32);
    for (int x = 0; x < 30; ++x) {
        const int grey = x < 10 ? 0 : x < 20 ? 127 : 255;
        for (int y = 0; y < 10; ++y)
            picture.setPixel(x, y, qRgba(grey, grey, grey, 255));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
           "<CutSetting_Img type=\"Image\"><index Value=\"0\"/><name Value=\"Photo\"/>"
           "<minPower Value=\"" + QByteArray::number(minPower) + "\"/><maxPower Value=\""
        + QByteArray::number(maxPower) + "\"/><speed Value=\"100\"/>"
           "<ditherMode Value=\"dotmode\"/><interval Value=\"0.1\"/><dpi Value=\"254\"/>"
           "<startDelay Value=\"0.1\"/><endDelay Value=\"0.5\"/></CutSetting_Img>"
           "<Shape Type=\"Bitmap\" CutIndex=\"0\" W=\"3\" H=\"1\" Data=\"" + png.toBase64()
        + "\"><XForm>1 0 0 1 55 55</XForm></Shape></ZentrelProject>\n";
}
