#pragma once

#include "CutSetting.h"

#include <QDockWidget>
#include <QIcon>

#include <functional>
#include <memory>

class CutLibrary;
class CutLibraryEntry;
class CutLibraryMergeWidget;
class CutSettingEditBase;
class Prefs;
class QTreeWidgetItem;
namespace Ui { class CutLibraryWidget; }

// The material library dock: the loaded library as a tree of materials, thicknesses and
// entries, the library files remembered in the preferences, and every operation on entries
// and library files. Works on LoadedCutLibrary(), the current device and document.
class CutLibraryWidget : public QDockWidget
{
    Q_OBJECT
public:
    CutLibraryWidget(Prefs *prefs, QWidget *parent);
    ~CutLibraryWidget() override;

    bool event(QEvent *ev) override;

    CutLibraryEntry *selectedEntry() const;
    void populateTree(bool expand);
    void addEntryItem(CutLibraryEntry *entry, bool select, bool expand);
    QTreeWidgetItem *findOrInsertItem(QTreeWidgetItem *parent, const CutLibraryEntry &entry, int level, bool create,
                                      bool expand);
    QTreeWidgetItem *findEntryItem(const CutLibraryEntry &entry) const;
    void updateEntryIcon(const CutLibraryEntry &entry, QTreeWidgetItem *item);
    void removeEmptyBranches();
    void updateUnits();
    void refreshThicknessLabels();
    void retranslate();
    bool commitNewEntry();
    void assignToLayer(bool link);

    void openLibrary(const QString &path);
    bool saveLibrary(bool saveAs);
    // The restore copy of unsaved edits becomes the loaded library again: named after its own
    // file (empty for an untitled one) and modified, so that the close asks to save it.
    bool restoreLibrary(const QString &copy, const QString &libraryPath);
    // False when the user kept the library (the unload did not happen).
    bool unloadLibrary(bool offerForget);
    QString libraryFolder() const;
    void setDeviceLibrary(const QString &path);
    void offerToForgetLibrary(const QString &path);
    void syncLibraryChoice();
    void setRenameMode(bool on);
    // A modified library is saved, dropped or kept as the user says ("Save Library?"); true
    // when it may be replaced or closed.
    bool settleChanges();
    // The device just became current: its library opens, or the library is unloaded.
    void openDeviceLibrary();
    // The main window's device list selection changed; while the switch lasts, one failed
    // library load is reported at most.
    void noteDeviceSwitched();
    // The switch is over: the next failed load is reported again.
    void noteDeviceSwitchEnded();

    // The thickness label of a tree level: the title or "(no thickness)" below 0, else the
    // thickness in the display units.
    static QString thicknessLabel(const CutLibraryEntry &entry);
    static bool formatInchFraction(float inches, QString &out);

    int editMode = 0;
    bool deviceSwitched = false;
    bool loadFailureReported = false;
    bool refreshingChoice = false;
    bool renaming = false;

    // The cut setting of the first selected row of the cut-layer list; null when none.
    std::function<CutSetting *()> selectedLayer;
    // The main window's highlighted status message.
    std::function<void(const QString &)> showStatus;
    // Runs the cut settings editor modally; tests answer it in place of a user.
    std::function<int(CutSettingEditBase &)> runEditor;
    // Runs the merge dialog modally; tests answer it in place of a user.
    std::function<int(CutLibraryMergeWidget &)> runMerge;

public slots:
    void on_pbCreate_clicked();
    void on_pbAssign_clicked();
    void on_pbLink_clicked();
    void on_pbEditMat_clicked();
    void on_pbEditDesc_clicked();
    void on_pbDelete_clicked();
    void on_pbOK_clicked();
    void on_pbCancel_clicked();
    void on_twCuts_itemSelectionChanged();
    void on_pbDuplicate_clicked();
    void on_pbLoad_clicked();
    void on_pbSaveAs_clicked();
    void on_pbSave_clicked();
    void on_leDescription_returnPressed();
    void on_cbNoThickness_clicked(bool checked);
    void on_pbNew_clicked();
    void on_pbMerge_clicked();
    void on_twCuts_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_cmbLibraryChoice_currentIndexChanged(int index);
    void on_pbUnload_clicked();
    void on_pbRename_clicked();
    void on_txtLibName_returnPressed();
    void on_cmbLibraryChoice_customContextMenuRequested(const QPoint &pos);

private:
    void commit();
    void namedSave();
    // The loaded library takes lib; the tree and the choice follow.
    void takeLibrary(const CutLibrary &lib, const QString &path);
    // Empties the loaded library without saving it.
    void dropLibrary(bool offerForget);

    std::unique_ptr<Ui::CutLibraryWidget> ui;
    Prefs *m_prefs;
    QIcon imageIcon;
    QIcon fillIcon;
    QIcon lineIcon;
    CutSetting workingSetting;
};
