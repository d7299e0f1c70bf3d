#pragma once

#include "Point2.h"
#include "Translator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CutSetting;
class Prefs;
class ProjectDocument;
class QImage;
class QWidget;
class Shape;

// The front end of the translators: Import, the import road of Open, drops and the command
// port, Export, and saving bitmaps. A translator that fails or throws leaves the project as it was.
// It answers a reader's questions (the page of a PDF) with its dialogs, unless the import is
// quiet (the command port), which asks nothing.
class ImportCommands : public ImportQuestions
{
public:
    struct Context
    {
        QWidget *parent = nullptr;
        Prefs *prefs = nullptr;
        std::function<ProjectDocument *()> document;
        // The world point at the centre of the canvas view.
        std::function<Point2()> viewCentre;
        // Opens a project file as the project (added to the recent list, notes shown).
        std::function<void(const QString &)> openProject;
        // The shapes to export when nothing is selected counts as none.
        std::function<QVector<Shape *>()> selectedShapes;
        // A console line (kind 0).
        std::function<void(const QString &, int)> postMessage;
        // The translator of an extension (direction 1 import, 0 export); the registry's unless set.
        std::function<Translator *(const QString &, int)> createTranslator;
        // Moves the keyboard focus to the canvas.
        std::function<void()> focusCanvas;
    };

    // The widest and tallest design the Width and Height fields show, in millimetres; a larger
    // import is said, for the fields cannot show it.
    static constexpr float MaxShownSizeMm = 20000.0f;

    explicit ImportCommands(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    // File > Import: every chosen file, centred on the view.
    void importCommand();
    // True when something was imported, or the user chose Open or Cancel for a project file.
    bool openOrImportProject(const QString &path, Point2 point, bool asUndoStep, bool unattended);
    // The file's shapes as one new top-level shape, owned by the caller; null when nothing came.
    Shape *importFile(const QString &path, Point2 point, bool centreOnPoint, bool quiet = false);
    // File > Export: the selection, or the whole project.
    void exportCommand();
    // Saves an image; an empty path asks for one first. False when nothing was saved.
    bool saveBitmap(const QImage &image, QString path);

    // "Illustrator Files (*.ai)" and the others that can export; the bitmap formats follow
    // for a single bitmap.
    static QStringList exportFileFilters(bool singleBitmap);
    // The whole file in memory; false with the reason when it could not be read.
    static bool readWholeFile(const QString &path, QByteArray *bytes, QString *error);
    // "There was an error opening <path>", and the reason on the next line when there is one.
    static QString openFailedText(const QString &path, const QString &reason);
    // Moves the shape's bounding box centre onto the point.
    static void centreOn(Shape *shape, Point2 point);

    bool controlHeld() override;
    // The page number dialog, 1 to count; 0 when cancelled.
    int askPageNumber(int count) override;

private:
    void message(const QString &text, int kind);
    bool exportBitmap(Shape *shape, const QString &path);

    Context m_ctx;
};
