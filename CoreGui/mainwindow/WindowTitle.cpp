/*
 * Joins the title's parts in a fixed order and remembers the modified mark last shown, so that
 * update() can skip needless rebuilding.
 */
#include "WindowTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

QString WindowTitle::build(const Inputs &in)
{
    QString title;
    if (in.hasDocument) {
        // Only the last suffix is dropped: "box.v2.abc" gives "box.v2". An empty path gives the
        // untitled text.
        title = QFileInfo(in.filePath).completeBaseName();
        if (title.isEmpty())
            title = QCoreApplication::translate("MainWindow", "<untitled>");
        if (in.modified)
            title += QStringLiteral(" *");
    }
    if (!in.deviceName.isEmpty())
        title += QStringLiteral(" - ") + in.deviceName;
    if (!in.profileName.isEmpty())
        title += QStringLiteral(" - ") + in.profileName;
    if (in.beginnerMode)
        title += QStringLiteral(" (%1)").arg(QCoreApplication::translate("MainWindow", "Beginner Mode"));
    return title;
}

bool WindowTitle::update(bool force, const Inputs &in, QString &title)
{
    // Without a document build() draws no mark either.
    const bool modified = in.hasDocument && in.modified;
    if (!force && modified == m_showsModified)
        return false;
    m_showsModified = modified;
    title = build(in);
    return true;
}
