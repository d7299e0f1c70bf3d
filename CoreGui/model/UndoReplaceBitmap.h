#pragma once

#include "Point2.h"
#include "UndoNode.h"

#include <QImage>
#include <QString>

class BitmapShape;

// Puts another image into a bitmap: Replace Image (a new file) or Refresh Image (the same file
// read again). Undo brings back the old image with the old sizes, file name and scale.
class UndoReplaceBitmap : public UndoNode
{
public:
    UndoReplaceBitmap(BitmapShape *bitmap, const QImage &image, const QString &fileName,
                      const QString &suffix, bool replace, bool fitToOldSize);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    void perform();

    BitmapShape *m_bitmap;
    QImage m_newImage;
    QString m_newFileName;
    QImage m_oldImage;
    QString m_oldFileName;
    float m_oldWidth = 0.0f;
    float m_oldHeight = 0.0f;
    float m_oldHalfWidth = 0.0f;
    float m_oldHalfHeight = 0.0f;
    Point2 m_scale;
    bool m_replace;
    bool m_fitToOldSize;
    QString m_suffix;
};
