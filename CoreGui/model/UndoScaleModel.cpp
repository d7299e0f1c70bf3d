#include "UndoScaleModel.h"

#include "LaserEvent.h"
#include "ModelShape.h"

#include <QCoreApplication>

UndoScaleModel::UndoScaleModel(ModelShape *m, const float v[3]) : model(m)
{
    for (int i = 0; i < 3; ++i)
        values[i] = v[i];
    redo();
}

QString UndoScaleModel::name() const
{
    return QCoreApplication::translate("UndoScaleModel", "Scale Model");
}

void UndoScaleModel::redo()
{
    // Saved again on every redo, so a redo after an undo starts from the restored transform.
    saved = model->transform3d();
    Transform3 t = saved;
    t.scale(Point3(values[0], values[1], values[2]));
    model->setTransform3d(t);
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoScaleModel::undo()
{
    model->setTransform3d(saved);
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}
