#pragma once

#include <QDialog>
#include <QMap>
#include <QVariantMap>
#include <QVector>

#include <memory>

class FlowLayout;
class QAction;
class QListWidgetItem;
class QToolButton;
namespace Ui {
class ProfileManager;
}

// Shows the profiles as large buttons to launch; in manager mode also adds, edits, duplicates
// and deletes them. Every change goes to the profile list file at once.
class ProfileManager : public QDialog
{
    Q_OBJECT
public:
    ProfileManager(QWidget *parent, bool startupMode);
    ~ProfileManager() override;

    bool launched() const { return m_launched; }
    bool listUsable() const { return m_listUsable; }
    QVariantMap profileList() const { return m_list; }
    QString editKey() const { return m_editKey; }
    QVector<QToolButton *> profileButtons() const { return m_buttons; }
    QToolButton *addButton() const { return m_addButton; }

public slots:
    void btnProfileTriggered(QAction *action);
    void btnAddTriggered(QAction *action);
    void SaveCurrent();
    void on_pbSaveProfile_clicked();
    void on_pbCancelProfile_clicked();
    void on_txtProfileName_textChanged(const QString &arg1);
    void ProfileDelete(bool checked = false);
    void ProfileDuplicate(bool checked = false);
    void ProfileEdit(bool checked = false);
    void on_buttonBox_accepted();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void LoadProfileButtons();
    void LoadIcons();
    void ShowEditFrame(bool show, const QString &name, const QString &icon);
    QString senderKey() const;

    bool m_launched = false;
    bool m_startupMode;
    std::unique_ptr<Ui::ProfileManager> ui;
    FlowLayout *m_profileLayout = nullptr;
    QVector<QToolButton *> m_buttons;
    QToolButton *m_addButton = nullptr;
    QMap<QAction *, QString> m_actionKeys;
    QMap<QString, QListWidgetItem *> m_iconItems;
    QListWidgetItem *m_defaultIconItem = nullptr;
    QVariantMap m_list;
    QString m_editKey;
    // False while the list file could not be read: closing then leaves the file as it is.
    bool m_listUsable = true;
};

// Runs the dialog modally; true when it started another instance.
bool RunProfileManager(bool startupMode);
