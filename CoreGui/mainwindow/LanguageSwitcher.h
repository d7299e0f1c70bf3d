#pragma once

#include <QMap>
#include <QString>

class Prefs;
class QAction;
class QActionGroup;
class QMenu;
class QTranslator;

// The Language menu: the program's and Qt's translations for a language code.
class LanguageSwitcher
{
public:
    LanguageSwitcher(QTranslator *program, QTranslator *qt, QString folder)
        : m_program(program), m_qt(qt), m_folder(std::move(folder)) {}

    // False when the code was already current; a language without a translation file falls
    // back to the source texts and does not become the preferred one (except "en").
    bool switchLanguage(const QString &code, Prefs *prefs);
    const QString &currentLanguage() const { return m_current; }

    const QString &folder() const { return m_folder; }

    // The name a code is offered under: the program's own table, else Qt's English name of
    // the code's language.
    static QString displayName(const QString &code);
    // The codes of the folder's "Zentrel_*.qm" files, in the order the folder lists them.
    static QStringList availableCodes(const QString &folder);
    // One checkable entry per translation file in an exclusive group under the menu, the
    // system language's checked; a later file of a code replaces the earlier in the map.
    static QMap<QString, QAction *> fillMenu(QMenu *menu, QActionGroup *group, const QString &folder,
                                            const QString &systemCode);
    // Checks the entry of the code; nothing when the menu has none.
    static void checkAction(const QMap<QString, QAction *> &actions, const QString &code);

    // Removes the translator, loads the file and installs it again only when that worked.
    static bool loadTranslator(QTranslator *translator, const QString &file);

private:
    QTranslator *m_program;
    QTranslator *m_qt;
    QString m_folder;
    QString m_current;
};
