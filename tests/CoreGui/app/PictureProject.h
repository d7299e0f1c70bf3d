#pragma once

// Pictures of one grey in a project, for the GRBL window tests.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A picture as the PNG bytes a project stores, base64 encoded.
inline QByteArray pngBase64(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png.toBase64();
}

// A picture of 20 x 20 pixels of one grey, the given millimetres wide and high and centred at
// (centreX, 40), on a layer of the given image mode burnt at 20 % whatever the grey (Min Power
// equal to Max, as the editor shows 20 = 20), 100 mm/s, 0.1 mm rows and 2.5 % of the speed
// (2.5 mm) of overscan, each picture scanned by itself.
inline QByteArray pictureProject(const char *imageMode, int greyValue = 128, int sizeMm = 2, int centreX = 40)
{
    QImage grey(20, 20, QImage::Format_ARGB32);
    grey.fill(qRgba(greyValue, greyValue, greyValue, 255));
    return "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
           "<CutSetting_Img type=\"Image\"><index Value=\"0\"/><name Value=\"Photo\"/>"
           "<minPower Value=\"20\"/><maxPower Value=\"20\"/><speed Value=\"100\"/>"
           "<ditherMode Value=\"" + QByteArray(imageMode) + "\"/><interval Value=\"0.1\"/><dpi Value=\"254\"/>"
           "<overscan Value=\"1\"/><overscanPercent Value=\"2.5\"/><scanOpt Value=\"individual\"/>"
           "</CutSetting_Img>"
           "<Shape Type=\"Bitmap\" CutIndex=\"0\" W=\"" + QByteArray::number(sizeMm) + "\" H=\""
        + QByteArray::number(sizeMm) + "\" Data=\"" + pngBase64(grey) + "\"><XForm>1 0 0 1 "
        + QByteArray::number(centreX) + " 40</XForm></Shape></ZentrelProject>\n";
}
