#pragma once

#include <QByteArray>
#include <QDockWidget>

#include <functional>
#include <memory>

namespace Ui { class LaserFilesWidget; }

// The Laser Files dock: the job files stored in the active controller, listed, uploaded, run,
// timed and deleted through the active Protocol. Each row keeps its name's bytes as the
// controller sent them, so a name that is not plain ASCII goes back unchanged.
class LaserFilesWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit LaserFilesWidget(QWidget *parent);
    ~LaserFilesWidget() override;

    void setControlsEnabled(bool enabled);
    void setRunButtonTexts();
    void retranslate();
    // The list belonged to the previous controller: rows and selection go.
    void deviceChanged();
    void refreshList();

    int selectedIndex() const;
    QByteArray selectedName() const;

    // Uploads a saved machine file to the controller; the window's machine-file road.
    std::function<void()> uploadMachineFile;
    // The window's status line.
    std::function<void(const QString &)> showStatus;
    // Pause between deletes; tests keep the real one.
    int deletePauseMs = 100;
    int calcTimeRefreshMs = 200;

public slots:
    void on_pbRefresh_clicked();
    void on_pbUpload_clicked();
    void on_twFiles_itemSelectionChanged();
    void on_pbDelete_clicked();
    void on_pbRun_clicked();
    void on_pbDeleteAll_clicked();
    void on_pbCalcTime_clicked();

private:
    void status(const QString &text);

    std::unique_ptr<Ui::LaserFilesWidget> ui;
};
