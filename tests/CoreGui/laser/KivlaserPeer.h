#pragma once

#include "GrblResponder.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <mutex>

// A Smoothieware-style Kivlaser firmware on top of the GRBL peer: files on its card, read with
// "cat", listed with "ls", written with "upbin" (hexadecimal text up to 0x1A) or "upload" (raw
// bytes up to 0x1A and a line feed), moved with "mv", removed with "rm"; "reset" and "mkdir" are
// answered "ok". Every file command line is also a recorded job line.
class KivlaserPeer : public GrblResponder
{
public:
    using GrblResponder::GrblResponder;
    ~KivlaserPeer() override { stop(); }

    void putFile(const QByteArray &path, const QByteArray &data)
    {
        std::lock_guard<std::mutex> lock(filesMutex);
        files.insert(path, data);
    }
    bool hasFile(const QByteArray &path)
    {
        std::lock_guard<std::mutex> lock(filesMutex);
        return files.contains(path);
    }
    QByteArray file(const QByteArray &path)
    {
        std::lock_guard<std::mutex> lock(filesMutex);
        return files.value(path);
    }
    QList<QByteArray> paths()
    {
        std::lock_guard<std::mutex> lock(filesMutex);
        return files.keys();
    }

    // The answer to an upload payload: "ok", or an error line.
    QByteArray payloadAnswer = "ok";
    // Commands the firmware does not answer at all (the "ok" never comes).
    QByteArray unansweredPrefix;
    // "mv" is taken but moves nothing, as when its source is missing.
    bool movesFail = false;
    std::atomic<int> resets{0};

protected:
    bool takeByte(unsigned char c) override
    {
        if (receiving == None) {
            // An "upload" line is followed at once by its bytes: they are taken from the line's
            // end on, not as lines.
            const bool realtime = c == '?' || c == '!' || c == '~' || c == 0x18 || c >= 0x80;
            if (realtime)
                return false;
            if (c != '\n') {
                if (c != '\r')
                    pendingLine.append(char(c));
                return false;
            }
            if (pendingLine.startsWith("upload ")) {
                target = pendingLine.mid(7);
                payload.clear();
                receiving = Raw;
            }
            pendingLine.clear();
            return false;
        }
        if (receiving == AfterUpload) {
            // The line feed after 0x1A closes an upload.
            receiving = None;
            if (c == '\n')
                return true;
            return false;
        }
        if (c != 0x1A) {
            payload.append(char(c));
            return true;
        }
        const bool hex = receiving == Hex;
        receiving = hex ? None : AfterUpload;
        {
            std::lock_guard<std::mutex> lock(filesMutex);
            files.insert(target, hex ? QByteArray::fromHex(payload) : payload);
        }
        payload.clear();
        reply(payloadAnswer + "\r\n");
        return true;
    }

    bool answerLine(const QByteArray &line) override
    {
        if (!unansweredPrefix.isEmpty() && line.startsWith(unansweredPrefix))
            return true;
        if (line.startsWith("upbin ")) {
            target = line.mid(6);
            payload.clear();
            receiving = Hex;
            reply("ok\r\n");
            return true;
        }
        if (line.startsWith("upload "))
            return true; // answered when its bytes have come
        if (line.startsWith("cat ")) {
            const QByteArray path = line.mid(4);
            QByteArray text;
            bool found = false;
            {
                std::lock_guard<std::mutex> lock(filesMutex);
                found = files.contains(path);
                text = files.value(path);
            }
            if (!found) {
                reply("File not found: " + path + "\r\nok\r\n");
                return true;
            }
            QByteArray out;
            for (const QByteArray &l : text.split('\n'))
                out += l + "\r\n";
            reply(out + "ok\r\n");
            return true;
        }
        if (line.startsWith("ls ")) {
            QByteArray folder = line.mid(3);
            if (!folder.endsWith('/'))
                folder += '/';
            QByteArray out;
            bool any = false;
            {
                std::lock_guard<std::mutex> lock(filesMutex);
                for (auto it = files.cbegin(); it != files.cend(); ++it) {
                    if (it.key().startsWith(folder)) {
                        any = true;
                        out += it.key().mid(folder.size()) + "\r\n";
                    }
                }
            }
            if (!any)
                out = "Could not open directory " + line.mid(3) + "\r\n";
            reply(out + "ok\r\n");
            return true;
        }
        if (line.startsWith("rm ")) {
            std::lock_guard<std::mutex> lock(filesMutex);
            files.remove(line.mid(3));
            return false;
        }
        if (line.startsWith("mv ")) {
            const QList<QByteArray> parts = line.mid(3).split(' ');
            if (parts.size() == 2 && !movesFail) {
                std::lock_guard<std::mutex> lock(filesMutex);
                if (files.contains(parts.at(0)))
                    files.insert(parts.at(1), files.take(parts.at(0)));
            }
            return false;
        }
        if (line == "reset")
            ++resets;
        return false;
    }

private:
    enum Receiving { None, Hex, Raw, AfterUpload };
    Receiving receiving = None;
    QByteArray target;
    QByteArray payload;
    QByteArray pendingLine;
    std::mutex filesMutex;
    QMap<QByteArray, QByteArray> files;
};
