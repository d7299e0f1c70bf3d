#pragma once

#include "Connection.h"

// The transport of device types that need no link: never open, accepts nothing.
class Connection_None : public Connection
{
    Q_OBJECT

public:
    using Connection::Connection;
    using Connection::Write;

    int Kind() const override { return 10; }
    bool IsOpen() override { return false; }
    bool Open(int) override { return false; }
    void OpenPort() override {}
    void Close() override {}
    int Write(const char *, int) override { return 0; }
    bool Read(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }
};
