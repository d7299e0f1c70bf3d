/*
 * Logs the calls a tool receives as strings and answers some of them from static fields, so a test
 * can script the replies before a tool exists. Log, counter and replies belong to the class, so
 * every instance shares them and they outlive each one. RecordingToolUnder resets them before it
 * registers the maker, so replies must be set after that object is built.
 */
#pragma once

#include "ToolFactory.h"
#include "UITool.h"

#include <QKeyEvent>
#include <QStringList>

// A tool that writes every call it gets, with world points, into one shared log.
class RecordingTool : public UITool
{
public:
    explicit RecordingTool(EditWindow *canvas) : UITool(canvas) { ++constructed; }
    // The log is static, so this last entry can still be read once the tool is gone.
    ~RecordingTool() override { log << QStringLiteral("destroyed"); }

    void mouseDown(Point2 p) override { log << point(QStringLiteral("down"), p); }
    void refresh() override { log << QStringLiteral("refresh"); }
    void mouseMove(Point2 p) override
    {
        log << point(QStringLiteral("move"), p);
        // Assigned, not or-ed: a move with requestRepaint false also takes back an earlier
        // request.
        repaintRequested = requestRepaint;
    }
    void mouseUp(Point2 p) override { log << point(QStringLiteral("up"), p); }
    // Answers without a log entry, as statusText and paint do.
    bool hasActiveEdit() override { return activeEdit; }
    bool finishEdit() override
    {
        log << QStringLiteral("finishEdit");
        return pendingEdit;
    }
    bool mouseDoubleClick(Point2 p) override
    {
        log << point(QStringLiteral("double"), p);
        return true;
    }
    void viewChanged() override { log << QStringLiteral("viewChanged"); }
    void selectionChanged() override { log << QStringLiteral("selectionChanged"); }
    void paint(QPainter *) override {}
    bool statusText(QString &text) override
    {
        text += status;
        return !status.isEmpty();
    }
    bool keyPress(QKeyEvent *e) override
    {
        // The key is written in lower-case hex: Qt::Key_A gives "key 41".
        log << QStringLiteral("key %1").arg(e->key(), 0, 16);
        return e->key() == consumedKey;
    }
    bool inputText(const QString &text) override
    {
        log << QStringLiteral("text ") + text;
        return true;
    }
    const char *name() const override { return "Recording"; }

    static QString point(const QString &what, Point2 p)
    {
        // Four fixed decimals keep entries comparable as text: "down" at (1.5, 2) becomes "down
        // 1.5000 2.0000".
        return QStringLiteral("%1 %2 %3").arg(what).arg(double(p.x), 0, 'f', 4).arg(double(p.y), 0, 'f', 4);
    }

    static UITool *make(EditWindow *canvas) { return new RecordingTool(canvas); }

    static inline QStringList log;
    static inline int constructed = 0;
    static inline bool activeEdit = false;
    static inline bool pendingEdit = false;
    static inline bool requestRepaint = false;
    static inline int consumedKey = 0;
    static inline QString status;

    static void resetAll()
    {
        log.clear();
        constructed = 0;
        activeEdit = pendingEdit = requestRepaint = false;
        consumedKey = 0;
        status.clear();
    }
};

// Puts the recording tool under an id for the life of the object.
class RecordingToolUnder
{
public:
    explicit RecordingToolUnder(int id) : m_id(id)
    {
        RecordingTool::resetAll();
        RegisterToolMaker(id, &RecordingTool::make);
    }
    ~RecordingToolUnder() { UnregisterToolMaker(m_id); }

private:
    int m_id;
};
