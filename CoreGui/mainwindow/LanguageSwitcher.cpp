/*
 * Swaps the program's and Qt's translators for a language code and builds the menu of the
 * languages found as translation files. The codes come from the file names, and each menu entry
 * carries its code as action data. Filling the menu only checks an entry; the texts change when
 * switchLanguage is called with a code.
 */
#include "LanguageSwitcher.h"

#include "LocaleNumberSeparators.h"
#include "Prefs.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

bool LanguageSwitcher::switchLanguage(const QString &code, Prefs *prefs)
{
    if (code == m_current)
        return false;
    // The code is stored before anything is loaded, so a second request for the same code returns
    // false even when its translation was not found.
    m_current = code;
    // Numbers keep the C locale's separators whatever the language, also in the number entry
    // fields, which a change of the system locale may have given other separators.
    QLocale::setDefault(QLocale::c());
    LocaleNumberSeparators::current().decimalPoint = QLocale::c().decimalPoint();
    LocaleNumberSeparators::current().groupSeparator = QLocale::c().groupSeparator();
    // The two-argument arg fills both places in one pass, so a %1 inside the folder's name is left
    // alone. Code de and folder lang give lang/Zentrel_de.qm.
    const bool loaded = loadTranslator(m_program, QStringLiteral("%2/Zentrel_%1.qm").arg(code, m_folder));
    // This result is not used: a missing Qt translation does not keep the language from becoming
    // the preferred one.
    loadTranslator(m_qt, QStringLiteral("qt_%1.qm").arg(code));
    if (prefs && (loaded || code == QLatin1String("en")))
        prefs->language = code;
    return true;
}

bool LanguageSwitcher::loadTranslator(QTranslator *translator, const QString &file)
{
    // Removing first means that a failed load leaves no texts of the former language in use.
    QCoreApplication::removeTranslator(translator);
    if (!translator->load(file))
        return false;
    QCoreApplication::installTranslator(translator);
    return true;
}

// The comparison is exact, including case. Regional variants such as es-es and es-la need their
// own rows, because the fallback names the language alone.
QString LanguageSwitcher::displayName(const QString &code)
{
    static const char *const table[][2] = {
        {"en", "English"},
        {"ar", "العربية (Arabic)"},
        {"cs", "Čeština (Czech)"},
        {"da", "Dansk (Danish)"},
        {"de", "Deutsch (German)"},
        {"el", "Ελληνικά (Greek)"},
        {"es-es", "Español (Spanish)"},
        {"es-la", "Español (Latin American)"},
        {"fi", "Suomi (Finnish)"},
        {"fr", "Français (French)"},
        {"he", "עברית (Hebrew)"},
        {"hu", "Magyar (Hungarian)"},
        {"it", "Italiano (Italian)"},
        {"ja", "日本語 (Japanese)"},
        {"ko", "한국어 (Korean)"},
        {"nl", "Nederlands (Dutch)"},
        {"no", "Norsk (Norwegian)"},
        {"pl", "Język Polski (Polish)"},
        {"pt", "Português (Portuguese)"},
        {"pt-br", "Português Brasileiro (Brazilian Portuguese)"},
        {"ru", "Русский (Russian)"},
        {"sl", "Slovenski Jezik (Slovenian)"},
        {"sv", "Svenska (Swedish)"},
        {"tr", "Türkçe (Turkish)"},
        {"zh-cn", "汉语 (Simplified Chinese)"},
        {"zh-tw", "漢語 (Traditional Chinese)"},
    };
    for (const auto &row : table)
        if (code == QLatin1String(row[0]))
            return QString::fromUtf8(row[1]);
    return QLocale::languageToString(QLocale(code).language());
}

QStringList LanguageSwitcher::availableCodes(const QString &folder)
{
    QStringList codes;
    const QStringList files = QDir(folder).entryList({QStringLiteral("Zentrel_*.qm")}, QDir::Files, QDir::Unsorted);
    for (QString name : files) {
        // The name is cut at its last dot and then after its first underscore: Zentrel_pt-br.qm
        // gives pt-br, and a further underscore would stay part of the code.
        name.truncate(name.lastIndexOf(QLatin1Char('.')));
        codes << name.mid(name.indexOf(QLatin1Char('_')) + 1);
    }
    return codes;
}

QMap<QString, QAction *> LanguageSwitcher::fillMenu(QMenu *menu, QActionGroup *group, const QString &folder,
                                                    const QString &systemCode)
{
    QMap<QString, QAction *> actions;
    group->setExclusive(true);
    for (const QString &code : availableCodes(folder)) {
        // The menu is the parent and owns the action; the group and the returned map only refer to
        // it.
        auto *action = new QAction(displayName(code), menu);
        action->setCheckable(true);
        action->setData(code);
        menu->addAction(action);
        group->addAction(action);
        actions.insert(code, action);
    }
    checkAction(actions, systemCode);
    return actions;
}

void LanguageSwitcher::checkAction(const QMap<QString, QAction *> &actions, const QString &code)
{
    // An unknown code gives null and leaves the present check mark. setChecked emits toggled but
    // not triggered.
    if (QAction *action = actions.value(code))
        action->setChecked(true);
}
