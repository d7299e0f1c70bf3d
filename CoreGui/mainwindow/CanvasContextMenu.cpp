#include "CanvasContextMenu.h"

#include "Shape.h"
#include "ShapeList.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

CanvasContextMenu::SelectionFacts CanvasContextMenu::readSelection(const ShapeList &selection,
                                                                   BackupPathTest hasBackupPath)
{
    SelectionFacts f;
    f.count = selection.count();
    int texts = 0;
    bool allHaveOutline = true;
    for (Shape *s : selection.shapes) {
        if (s->testUser(Shape::locked))
            f.anyLocked = true;
        else
            f.anyUnlocked = true;
        const int kind = s->type();
        if (kind == Shape::Kind_Bitmap)
            f.anyBitmap = true;
        if (kind == Shape::Kind_Text) {
            ++texts;
            if (hasBackupPath && hasBackupPath(s))
                f.anyTextWithBackupPath = true;
        }
        if (!s->toPath())
            allHaveOutline = false;
    }
    f.textCount = texts;
    if (f.count == 1) {
        Shape *only = selection.shapes.first();
        f.singleBarCode = only->type() == Shape::Kind_BarCode;
        f.singleText = only->type() == Shape::Kind_Text;
        f.singleTextHasBackupPath = f.singleText && f.anyTextWithBackupPath;
    }
    f.textAndPath = f.count == 2 && texts == 1 && allHaveOutline;
    f.canApplyCrop = selection.canApplyCropPath();
    f.canRemoveCrop = selection.canRemoveCrop();
    bool foundArray = false, mixed = false, onlyMembers = false;
    Shape *array = nullptr;
    const QVector<Shape *> split = selection.splitForArray(&foundArray, &mixed, &onlyMembers, &array);
    f.oneArray = foundArray && array;
    f.canAddToArray = f.oneArray && mixed && !split.isEmpty();
    f.canRemoveFromArray = f.oneArray && onlyMembers && !split.isEmpty();
    return f;
}

QStringList CanvasContextMenu::windowToggleNames()
{
    return {QStringLiteral("dwArtBrowser"), QStringLiteral("tbArrangement"), QStringLiteral("tbArrangeLong"),
            QStringLiteral("tbBoolTools"),  QStringLiteral("dwCamera"),      QStringLiteral("dwConsole"),
            QStringLiteral("dwCuts"),       QStringLiteral("tbCutPalette"),  QStringLiteral("tbDocking"),
            QStringLiteral("dwLaser"),      QStringLiteral("dwLaserFiles"),  QStringLiteral("dwCutLibrary"),
            QStringLiteral("tbMain"),       QStringLiteral("tbModes"),       QStringLiteral("tbNumericEdits"),
            QStringLiteral("dwMove"),       QStringLiteral("dwShapeProperties"), QStringLiteral("tbText"),
            QStringLiteral("tbTools"),      QStringLiteral("dwVariableText")};
}

namespace {

QAction *toggleOf(QWidget *window, const QString &name)
{
    if (auto *dock = window->findChild<QDockWidget *>(name))
        return dock->toggleViewAction();
    if (auto *bar = window->findChild<QToolBar *>(name))
        return bar->toggleViewAction();
    return nullptr;
}

class MenuFiller
{
public:
    MenuFiller(QWidget *window, QMenu *menu) : m_window(window), m_menu(menu) {}
    QAction *add(const char *name)
    {
        QAction *a = m_window->findChild<QAction *>(QLatin1String(name));
        if (a)
            m_menu->addAction(a);
        return a;
    }
    void addEnabled(const char *name, bool enabled)
    {
        if (QAction *a = add(name))
            a->setEnabled(enabled);
    }
    void separator() { m_menu->addSeparator(); }

private:
    QWidget *m_window;
    QMenu *m_menu;
};

} // namespace

QMenu *CanvasContextMenu::build(QWidget *window, const SelectionFacts &f)
{
    auto *menu = new QMenu(window);
    QMenu *windows = menu->addMenu(QStringLiteral("Windows"));
    for (const QString &name : windowToggleNames())
        if (QAction *toggle = toggleOf(window, name))
            windows->addAction(toggle);

    MenuFiller m(window, menu);
    m.add("actionCut");
    m.add("actionCopy");
    m.add("actionPaste");
    m.add("actionDuplicate");
    m.separator();
    m.add("actionDelete");
    m.separator();
    m.add("actionSelect_All");
    m.add("actionGroup");
    m.add("actionUngroup");
    if (f.anyUnlocked)
        m.add("actionLock_Selected_Shapes");
    if (f.anyLocked)
        m.add("actionUnlock_Selected_Shapes");
    m.separator();
    m.add("actionConvert_to_Path");
    m.add("actionConvert_to_Bitmap");
    if (f.textAndPath)
        m.addEnabled("actionApply_Path_to_Text", !f.anyTextWithBackupPath);
    if (f.singleBarCode)
        m.add("actionEdit_BarCode");
    if (f.singleText)
        m.addEnabled("actionEdit_Text", !f.singleTextHasBackupPath);
    if (f.anyTextWithBackupPath)
        m.addEnabled("actionRemove_Backup_Path", true);
    if (f.canApplyCrop) {
        m.addEnabled("actionApply_Crop_Path_to_Image", true);
        m.addEnabled("actionCrop_Image", true);
    }
    if (f.canRemoveCrop) {
        m.addEnabled("actionRemove_Crop_from_Image", true);
        m.addEnabled("actionFlatten_Image_Crop", true);
    }
    if (f.oneArray) {
        m.addEnabled("actionEdit_Array", true);
        m.addEnabled("actionDuplicate_Array", true);
        m.addEnabled("actionFlatten_Array", true);
    }
    if (f.canAddToArray)
        m.addEnabled("actionAdd_To_Array", true);
    if (f.canRemoveFromArray)
        m.addEnabled("actionRemove_From_Array", true);
    if (f.oneArray)
        m.addEnabled("actionExit_Array", true);
    m.separator();
    m.add("actionPreview");
    if (f.anyBitmap && f.count == 1) {
        m.add("actionTrace_Image");
        m.add("actionAdjust_Image");
        m.add("actionSave_Processed_Bitmap");
    }
    m.separator();
    m.add("actionShow_Properties");
    return menu;
}
