/*
 * Builds a row of profile buttons from the profile list file and turns clicks on them into
 * launches, edits, copies and deletions. LoadProfileButtons rereads the file into m_list and
 * rebuilds the buttons together with m_actionKeys, the map from a button's action to its profile
 * key that btnProfileTriggered and senderKey consult. Edits pass through one frame: m_editKey
 * holds the key being edited, empty for a new profile, until SaveCurrent writes the entry. After a
 * save, a cancel or a successful deletion the list is loaded again, so the buttons follow the
 * file.
 */
#include "ProfileManager.h"

#include "DebugLog.h"
#include "FlowLayout.h"
#include "GlobalTables.h"
#include "MessageBoxes.h"
#include "ProgramPointers.h"
#include "Profiles.h"
#include "ui_ProfileManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QToolButton>

namespace {

const QString GreetingTemplate =
    QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt;\">%1</span></p></body></html>");

// Takes a resource name without its suffix, the form LoadIcons keeps in the icon list and
// SaveCurrent stores in an entry.
QIcon profileIcon(const QString &name)
{
    return QIcon(QStringLiteral(":/res/icons/%1.svg").arg(name));
}

} // namespace

ProfileManager::ProfileManager(QWidget *parent, bool startupMode)
    : QDialog(parent), m_startupMode(startupMode), ui(new Ui::ProfileManager)
{
    // setupUi also connects the on_widget_signal slots by name, so they have no connect calls
    // here; renaming a widget or its slot alone breaks the link silently.
    ui->setupUi(this);
    m_profileLayout = new FlowLayout;
    // Inserting at the index of the edit frame puts the buttons directly before it, with a stretch
    // of 2.
    ui->verticalLayout->insertLayout(ui->verticalLayout->indexOf(ui->frameEdit), m_profileLayout, 2);
    LoadProfileButtons();
    LoadIcons();
    // Has to follow LoadIcons, because it selects from m_iconItems and m_defaultIconItem.
    ShowEditFrame(false, QString(), QString());
}

ProfileManager::~ProfileManager() = default;

void ProfileManager::LoadProfileButtons()
{
    // Later, not now: the refresh may run inside a signal of one of these buttons' actions.
    for (QToolButton *b : m_buttons) {
        m_profileLayout->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    m_buttons.clear();
    // Each action is a child of its button and dies with it, so a key left here would belong to a
    // dangling pointer.
    m_actionKeys.clear();
    // The add button survives a reload; taking it out here and adding it again below keeps it
    // behind the last profile.
    if (m_addButton)
        m_profileLayout->removeWidget(m_addButton);

    m_list.clear();
    QString error;
    // A missing file counts as usable and leaves the list empty, without even the default entry;
    // the isEmpty greeting below is for that case.
    m_listUsable = ReadProfiles(m_list, error);
    if (!m_listUsable)
        if (DebugLogging())
            qDebug() << "Error loading profiles:" << error;

    QString greeting;
    if (m_startupMode)
        greeting = tr("Please choose the profile to launch.");
    else if (m_list.isEmpty())
        greeting = tr("You can separate similar device types using profiles.<br/>Click the button below to add "
                      "your first profile.");
    else
        greeting = tr("You can separate similar device types using profiles.<br/>Choose from one of the existing "
                      "profiles below or add a new profile.");
    ui->lblGreeting->setText(GreetingTemplate.arg(greeting));

    // A QVariantMap iterates in key order, so the buttons are sorted by key and not by the name
    // shown.
    for (auto it = m_list.constBegin(); it != m_list.constEnd(); ++it) {
        const QString &key = it.key();
        if (key == ProfileShowAtStartKey)
            continue;
        const bool isDefault = key == ProfileDefaultKey;
        const QVariantMap entry = it.value().toMap();
        const QString text = isDefault ? QStringLiteral("Default") : entry.value(QStringLiteral("name")).toString();
        const QString icon = isDefault ? ProfileDefaultIcon : entry.value(QStringLiteral("icon")).toString();

        auto *button = new QToolButton(this);
        auto *action = new QAction(profileIcon(icon), text, button);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(128, 128));
        // The default profile gets no menu, so it cannot be deleted, duplicated or edited from
        // here. The menu must be a child of the button, since senderKey climbs from the menu
        // action to the button.
        if (!m_startupMode && !isDefault) {
            auto *menu = new QMenu(button);
            connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &ProfileManager::ProfileDelete);
            connect(menu->addAction(tr("Duplicate")), &QAction::triggered, this, &ProfileManager::ProfileDuplicate);
            connect(menu->addAction(tr("Edit")), &QAction::triggered, this, &ProfileManager::ProfileEdit);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        m_actionKeys.insert(action, key);
        connect(button, &QToolButton::triggered, this, &ProfileManager::btnProfileTriggered);
        m_buttons.append(button);
        m_profileLayout->addWidget(button);
    }

    if (!m_addButton) {
        m_addButton = new QToolButton(this);
        auto *action = new QAction(QIcon(QStringLiteral(":/res/icons/plus-5-128.png")), tr("Add"), m_addButton);
        m_addButton->setDefaultAction(action);
        m_addButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_addButton->setIconSize(QSize(128, 128));
        connect(m_addButton, &QToolButton::triggered, this, &ProfileManager::btnAddTriggered);
    }
    if (!m_startupMode)
        m_profileLayout->addWidget(m_addButton);
    // The button is a child of the dialog even when it is in no layout, so startup mode has to
    // hide it explicitly.
    m_addButton->setVisible(!m_startupMode);

    // With no stored value the lookup gives an invalid QVariant, which reads as false.
    ui->chkShowAtStart->setChecked(m_list.value(ProfileShowAtStartKey).toBool());
}

void ProfileManager::LoadIcons()
{
    const QStringList names = QDir(QStringLiteral(":/res/icons/"))
                                  .entryList({QStringLiteral("profile_*.svg")}, QDir::Files,
                                             QDir::Name | QDir::IgnoreCase);
    // The pointers are forgotten before lstIcons->clear() deletes the items they refer to.
    m_iconItems.clear();
    m_defaultIconItem = nullptr;
    ui->lstIcons->clear();
    for (const QString &file : names) {
        if (file.endsWith(QLatin1String("profile_logo.svg")))
            continue;
        auto *item = new QListWidgetItem(QIcon(QStringLiteral(":/res/icons/%1").arg(file)), QString());
        // Cuts the four characters of ".svg": "profile_a.svg" becomes "profile_a", which
        // profileIcon can turn back into a path.
        const QString name = file.left(file.size() - 4);
        item->setData(Qt::UserRole, name);
        m_iconItems.insert(name, item);
        ui->lstIcons->addItem(item);
        // The first icon in name order becomes the fallback for new profiles and for entries whose
        // icon is unknown.
        if (!m_defaultIconItem)
            m_defaultIconItem = item;
    }
}

// Fills the edit frame and shows or hides it. Hiding also ends the edit by clearing m_editKey;
// when showing, the caller sets m_editKey itself, and a reload must come before that call, not
// replace it.
void ProfileManager::ShowEditFrame(bool show, const QString &name, const QString &icon)
{
    ui->frameEdit->setVisible(show);
    ui->txtProfileName->setText(name);
    // Set directly as well, because the text box sends no textChanged when the new text equals the
    // old one.
    ui->pbSaveProfile->setEnabled(!name.isEmpty());
    ui->lstIcons->setCurrentItem(m_iconItems.value(icon, m_defaultIconItem));
    if (!show)
        m_editKey.clear();
}

// Launches the chosen profile and closes the dialog. An action without an entry in m_actionKeys,
// such as one from a button's menu, is ignored.
void ProfileManager::btnProfileTriggered(QAction *action)
{
    const auto it = m_actionKeys.constFind(action);
    if (it == m_actionKeys.constEnd())
        return;
    QString key = it.value();
    // LaunchProfile expects an empty key for the default profile, not the key used in the list.
    if (key == ProfileDefaultKey)
        key.clear();
    // Choosing the default profile at startup starts no new process: m_launched stays false, and
    // the caller of RunProfileManager learns from that that no other instance took over.
    if (!(m_startupMode && key.isEmpty())) {
        m_launched = true;
        LaunchProfile(key, m_startupMode);
    }
    accept();
}

void ProfileManager::btnAddTriggered(QAction *)
{
    m_editKey.clear();
    ShowEditFrame(true, QString(), QString());
}

// Finds the profile whose menu entry was triggered. It works only inside a slot invoked by such an
// action; called directly, sender() is null and the result is an empty key, which the callers
// treat as nothing to do.
QString ProfileManager::senderKey() const
{
    auto *menuAction = qobject_cast<QAction *>(sender());
    if (!menuAction)
        return QString();
    // The menu action belongs to the button's menu, whose parent is the button.
    QObject *menu = menuAction->parent();
    auto *button = qobject_cast<QToolButton *>(menu ? menu->parent() : nullptr);
    if (!button)
        return QString();
    return m_actionKeys.value(button->defaultAction());
}

void ProfileManager::ProfileEdit(bool)
{
    const QString key = senderKey();
    if (key.isEmpty() || !m_list.contains(key))
        return;
    // Remembering the key makes SaveCurrent replace this entry instead of adding a new one.
    m_editKey = key;
    const QVariantMap entry = m_list.value(key).toMap();
    ShowEditFrame(true, entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("icon")).toString());
}

void ProfileManager::ProfileDuplicate(bool)
{
    const QString key = senderKey();
    if (key.isEmpty())
        return;
    QString newKey, error;
    if (!DuplicateProfile(key, m_list, newKey, error)) {
        ShowCriticalMessage(tr("Duplicate Profile Failed"), tr("Unable to duplicate the selected profile: %1").arg(error),
                            false, true, this);
        return;
    }
    // DuplicateProfile adds the new entry to m_list only, and the reload below replaces m_list
    // with the file's content, so name and icon are read out first.
    const QVariantMap entry = m_list.value(newKey).toMap();
    //: adj: A is a *duplicate* of B
    const QString name = entry.value(QStringLiteral("name")).toString() + tr(" (Duplicate)");
    const QString icon = entry.value(QStringLiteral("icon")).toString();
    LoadProfileButtons();
    // Set after the reload so that saving stores the entry under the key whose folder already
    // holds the copied preferences.
    m_editKey = newKey;
    ShowEditFrame(true, name, icon);
}

void ProfileManager::ProfileDelete(bool)
{
    const QString key = senderKey();
    if (key.isEmpty() || !m_list.contains(key))
        return;
    const QString name = m_list.value(key).toMap().value(QStringLiteral("name")).toString();
    if (!ShowWarningMessage(tr("Delete Profile"), tr("Are you sure you want to delete profile \"%1\"?").arg(name),
                            true, true, this))
        return;
    QString error;
    // The list is written only if the folder could be removed; whichever step fails leaves its
    // reason in error for the message.
    if (DeleteProfile(key, m_list, error) && WriteProfiles(m_list, error))
        LoadProfileButtons();
    else
        ShowCriticalMessage(tr("Delete Profile Failed"), tr("Unable to delete the selected profile: %1").arg(error),
                            false, true, this);
}

// Writes the edit frame's content to the list file under m_editKey, or under a fresh key if that
// is empty. Only the list entry is made here, not a folder.
void ProfileManager::SaveCurrent()
{
    QString name = ui->txtProfileName->text();
    // The save button is disabled for an empty name, but this slot is public and can be called
    // without it.
    if (name.isEmpty())
        name = tr("Profile");
    QString key = m_editKey;
    if (key.isEmpty())
        key = NewProfileFolderName();
    QListWidgetItem *current = ui->lstIcons->currentItem();
    const QString icon = current ? current->data(Qt::UserRole).toString() : QString();
    QVariantMap entry;
    entry.insert(QStringLiteral("name"), name);
    entry.insert(QStringLiteral("icon"), icon);
    m_list.insert(key, entry);
    QString error;
    if (!WriteProfiles(m_list, error))
        if (DebugLogging())
            qDebug() << "Error saving profiles:" << error;
}

void ProfileManager::on_pbSaveProfile_clicked()
{
    // Saving comes first: hiding the frame clears both the text and m_editKey, which SaveCurrent
    // reads.
    SaveCurrent();
    ShowEditFrame(false, QString(), QString());
    LoadProfileButtons();
}

void ProfileManager::on_pbCancelProfile_clicked()
{
    // Stores the check box before the reload below sets it from the file again, which would drop a
    // change the user just made.
    on_buttonBox_accepted();
    ShowEditFrame(false, QString(), QString());
    LoadProfileButtons();
}

void ProfileManager::on_txtProfileName_textChanged(const QString &arg1)
{
    ui->pbSaveProfile->setEnabled(!arg1.isEmpty());
}

// Stores the show-at-start choice, and writes the file only if it differs from the stored value or
// none is stored. With no list file yet, m_list has no such entry, so even an unticked box is
// written once.
void ProfileManager::on_buttonBox_accepted()
{
    // A list that could not be read is left as it is rather than replaced by an empty one.
    if (!m_listUsable)
        return;
    const bool checked = ui->chkShowAtStart->isChecked();
    const QVariant stored = m_list.value(ProfileShowAtStartKey);
    if (stored.isValid() && stored.toBool() == checked)
        return;
    m_list.insert(ProfileShowAtStartKey, checked);
    QString error;
    if (!WriteProfiles(m_list, error))
        if (DebugLogging())
            qDebug() << "Error saving profiles:" << error;
}

void ProfileManager::closeEvent(QCloseEvent *event)
{
    // Closing the window by its frame keeps the check box too, just as the button box does.
    on_buttonBox_accepted();
    event->accept();
}

void ProfileManager::showEvent(QShowEvent *event)
{
    if (m_startupMode) {
        ui->chkShowAtStart->hide();
        ui->buttonBox->hide();
    }
    // The width follows the content up to 500 pixels: a hint of 420 stays 420, one of 900 becomes
    // 500.
    resize(std::min(sizeHint().width(), 500), 320);
    QDialog::showEvent(event);
}

bool RunProfileManager(bool startupMode)
{
    // The cast gives null if there is no main window, and the dialog then opens without a parent.
    ProfileManager dialog(qobject_cast<QWidget *>(CurrentMainWindow), startupMode);
    dialog.exec();
    return dialog.launched();
}
