#pragma once

#include "ProtocolMsgCallback.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QStringList>

// Messages a protocol posts from its threads, kept with their kinds for the test to look at.
class RecordedMessages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int kind) override
    {
        QMutexLocker locker(&mutex);
        lines.append({kind, text});
    }
    bool has(int kind, const QString &text)
    {
        QMutexLocker locker(&mutex);
        return lines.contains({kind, text});
    }
    bool hasPrefix(int kind, const QString &prefix)
    {
        QMutexLocker locker(&mutex);
        for (const auto &l : lines) {
            if (l.first == kind && l.second.startsWith(prefix))
                return true;
        }
        return false;
    }
    int count(int kind, const QString &text)
    {
        QMutexLocker locker(&mutex);
        return int(lines.count({kind, text}));
    }
    int count(const QString &prefix)
    {
        QMutexLocker locker(&mutex);
        int n = 0;
        for (const auto &l : lines)
            n += l.second.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // The texts so far, in order.
    QStringList all()
    {
        QMutexLocker locker(&mutex);
        QStringList texts;
        for (const auto &l : lines)
            texts.append(l.second);
        return texts;
    }
    // The texts of one kind so far, emptying the record of every kind.
    QStringList take(int kind)
    {
        QStringList texts;
        for (const auto &l : take()) {
            if (l.first == kind)
                texts.append(l.second);
        }
        return texts;
    }
    // Everything so far, emptying the record.
    QList<QPair<int, QString>> take()
    {
        QMutexLocker locker(&mutex);
        QList<QPair<int, QString>> out;
        out.swap(lines);
        return out;
    }

private:
    QMutex mutex;
    QList<QPair<int, QString>> lines;
};
