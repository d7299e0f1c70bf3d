#include "LanguageSwitcher.h"

#include "Prefs.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

bool LanguageSwitcher::switchLanguage(const QString &code, Prefs *prefs)
{
    if (code == m_current)
        return false;
    m_current = code;
    // Numbers keep the C locale's separators whatever the language.
    QLocale::setDefault(QLocale::c());
    const bool loaded = loadTranslator(m_program, QStringLiteral("%2/Zentrel_%1.qm").arg(code, m_folder));
    loadTranslator(m_qt, QStringLiteral("qt_%1.qm").arg(code));
    if (prefs && (loaded || code == QLatin1String("en")))
        prefs->language = code;
    return true;
}

bool LanguageSwitcher::loadTranslator(QTranslator *translator, const QString &file)
{
    QCoreApplication::removeTranslator(translator);
    if (!translator->load(file))
        return false;
    QCoreApplication::installTranslator(translator);
    return true;
}
