#pragma once

#include "BarCodeSettings.h"
#include "Shape.h"

#include <QByteArray>
#include <QChar>
#include <QMap>
#include <QString>

#include <memory>

// A one- or two-dimensional bar code of fixed or variable content. Its geometry is generated:
// the encoder draws the symbol as an SVG document, which is read back into shapes, fitted into
// the box and kept as one cached outline.
class BarCodeShape : public Shape
{
public:
    // Reads a generated SVG document into a group of shapes (the caller's), or null. Set at
    // start-up, since the SVG reader lives above the model.
    using SvgReader = Shape *(*)(const QByteArray &svg);
    static void setSvgReader(SvgReader reader);
    static SvgReader svgReader();

    BarCodeShape();
    ~BarCodeShape() override;

    int type() const override { return Kind_BarCode; }
    PathShape *toPath() override;
    bool isClosed() override { return true; }
    Shape *clone() const override;
    void updateBounds() override;
    void unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                           bool includeNonOutput, bool includeNonFrame) override;
    void collectSnapPoints(Point2, float, QVector<SnapCandidate> *, int) override {}
    bool isVector() const override { return false; }
    bool isFillable() override { return true; }
    void notifyOwnerArray() override;

    // The text that is encoded: the content, or its variable value, with control-character
    // names replaced when asked.
    QByteArray evaluatedContent() const;
    // Replaces the names in angle brackets of controlNames by their characters.
    QString replaceControlNames(const QString &text) const;
    // The encoded symbol as an SVG document; empty, with lastError set, when encoding failed.
    QByteArray encodeSvg(const QByteArray &data);
    void buildPath();

    // Setters with the bar code's change notifications; the geometry is rebuilt lazily.
    void setContent(const QByteArray &text);
    void setContentMode(int mode);
    void setVariableOffset(int offset);
    BarCodeSettings settings() const;
    void setSettings(const BarCodeSettings &s);

    // The logo's cut setting is its own, so the bar code deletes it with the logo.
    void setLogo(Shape *shape);

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    QByteArray content;       // UTF-8
    qint32 contentMode = 0;   // 0 fixed, 1 date and time, 2 CSV fields, 3 serial number
    qint32 variableOffset = 0;
    qint32 symbology = 58;    // the encoder's number; 58 is QR Code
    qint32 option1 = -1;
    qint32 option2 = 0;
    qint32 option3 = 0;
    bool showText = true;
    bool processControlChars = false;
    QString lastError;
    std::unique_ptr<PathShape> outline;
    Shape *logo = nullptr;    // owned
    QMap<QString, QChar> controlNames;

private:
    void notifyContentChanged();
};
