#pragma once

#include <QString>

class ProjectDocument;
class QXmlStreamAttributes;
class QXmlStreamWriter;
class ShapeElementWriter;
class TextShape;

// The Text shape element of project and shapes files: font, string and layout options, the
// path the text follows, and the text's outline as a BackupPath child, by which a text whose
// font is not installed keeps its exact shape.
class TextElement
{
public:
    static void write(TextShape *text, QXmlStreamWriter &w, ProjectDocument &doc);
    // The BackupPath child: the current outline, placed by the text's own transform.
    static void writeBackupPath(TextShape *text, QXmlStreamWriter &w, ShapeElementWriter &writer);

    static void read(const QXmlStreamAttributes &a, TextShape *text, ProjectDocument &doc);
    // After the children: adapts texts saved for other axis directions and by older versions;
    // childrenRead tells whether the file's form let the children (the transform) be read.
    static void finish(TextShape *text, ProjectDocument &doc, bool childrenRead);

    // Logical DPI of the screen that older files assumed 72 of; 96 without a screen. A value
    // set stands for the screen's (0 asks the screen again).
    static double logicalDpi();
    static void setLogicalDpi(double dpi);
};
