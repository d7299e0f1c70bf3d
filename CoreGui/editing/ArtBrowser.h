#pragma once

#include "ArtLibrary.h"

#include <QDockWidget>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QListWidgetItem;
class QMimeData;
class Shape;

namespace Ui {
class ArtBrowser;
}

// The "Art Library" dock: the loaded art libraries as a tree, the graphics of the selected one
// as icons. Every change made here is saved to the library file at once.
class ArtBrowser : public QDockWidget
{
    Q_OBJECT

public:
    // What the dock needs of the window; each may be unset.
    struct Context
    {
        // The canvas selection, in selection order.
        std::function<QVector<Shape *>()> selectedShapes;
        // The open project's file path; empty for one never saved.
        std::function<QString()> projectPath;
        // Pastes a shapes document centred on the canvas view as one paste step.
        std::function<void(const QByteArray &)> placeDesign;
        // The window's file import, which the libraries use while the dock is there.
        ArtLibrary::FileImporter importFile;
    };

    explicit ArtBrowser(QWidget *parent = nullptr);
    ~ArtBrowser() override;

    void setContext(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }

    void reloadLibraries();
    void refreshContent();
    void updateAddButton(bool canvasHasSelection);
    void retranslate();
    bool addLibraryItem(ArtLibrary *library, bool select);

    // The design of the first dragged row the current library can read.
    bool designFromMimeData(const QMimeData *mime, QByteArray &design) const;
    // The same over the bytes of list-item drag data, for any library.
    static bool designFromDragBytes(const ArtLibrary *library, const QByteArray &bytes, QByteArray &design);

    ArtLibrary *currentLibrary() const { return m_library; }

    void addContentItem(ArtLibrary *library, const ArtEntry *entry, bool scroll);
    bool askName(const QString &title, const QString &label, int maxLength, QString &name);
    void importFiles(const QStringList &files);
    void renameGraphic(QListWidgetItem *item);
    void addGraphicToProject();

private slots:
    void on_hsIconSize_valueChanged(int value);
    void on_twLibs_itemSelectionChanged();
    void on_pbNewLibrary_clicked();
    void on_pbLoadLibrary_clicked();
    void on_pbUnloadLibrary_clicked();
    void on_pbDeleteLibrary_clicked();
    void on_pbAddToProject_clicked();
    void on_pbImportFromProject_clicked();
    void on_pbImportFromFile_clicked();
    void on_pbDeleteGraphic_clicked();
    void on_lwContent_itemSelectionChanged();
    void on_lwContent_itemDoubleClicked(QListWidgetItem *item);
    void on_lwContent_customContextMenuRequested(const QPoint &pos);
    void on_leSearch_textChanged(const QString &arg1);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Saves the library and says why when it could not; beforeBox runs before saying so.
    bool saveLibrary(ArtLibrary *library, const std::function<void()> &beforeBox = {});
    bool matchesSearch(const QString &name) const;
    bool overWidget(const QWidget *widget, const QPoint &dockPos) const;
    bool fromOwnList(const QDropEvent *event) const;
    void applySearch();
    void setIconSizeLabel();

    std::unique_ptr<Ui::ArtBrowser> ui;
    Context m_context;
    ArtLibrary *m_library = nullptr;
    QString m_searchText;
};
