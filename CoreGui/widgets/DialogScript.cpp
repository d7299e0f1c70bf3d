/*
 * Answers modal questions from prepared queues and records each one in the order asked.
 * Constructing a script makes it the active one and destroying it brings back the one before, so
 * nested scripts must be destroyed in reverse order of creation. A question that needs an answer
 * is recorded first, then takes the oldest answer of its kind.
 */
#include "DialogScript.h"

namespace {
DialogScript *g_active = nullptr;
}

DialogScript::DialogScript() : m_previous(g_active)
{
    g_active = this;
}

DialogScript::~DialogScript()
{
    g_active = m_previous;
}

DialogScript *DialogScript::active()
{
    return g_active;
}

bool DialogScript::note(const QString &title, const QString &text, int picture)
{
    m_questions.append({QStringLiteral("notice"), title, text, picture});
    return true;
}

// Yes/no and button-index answers share one queue, so they must be queued in the order the boxes
// appear.
int DialogScript::takeMessageAnswer(const QString &kind, const QString &title, const QString &text, int cautious,
                                    int picture)
{
    const Question q{kind, title, text, picture};
    m_questions.append(q);
    if (m_messages.isEmpty()) {
        m_unexpected.append(q);
        if (onUnexpected)
            onUnexpected(q);
        return cautious;
    }
    return m_messages.takeFirst();
}

QStringList DialogScript::takeFileAnswer(const QString &caption, const QStringList &filters, const QString &folder)
{
    const Question q{QStringLiteral("file"), caption, filters.join(QLatin1String(";;"))};
    m_questions.append(q);
    lastFilters = filters;
    lastFolder = folder;
    if (m_files.isEmpty()) {
        m_unexpected.append(q);
        if (onUnexpected)
            onUnexpected(q);
        return {};
    }
    return m_files.takeFirst();
}

QString DialogScript::takeTextAnswer(const QString &title, const QString &label)
{
    const Question q{QStringLiteral("text"), title, label};
    m_questions.append(q);
    if (m_texts.isEmpty()) {
        m_unexpected.append(q);
        if (onUnexpected)
            onUnexpected(q);
        return QString();
    }
    return m_texts.takeFirst();
}
