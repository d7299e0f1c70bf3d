#pragma once

class Connection;

// Scope guard around one machine operation: the first user opens the connection, the last one
// drains and closes it. Nested guards share one open period.
class ConnectionUse
{
public:
    ConnectionUse(Connection *connection, int openArgument, int openDelayMs);
    ~ConnectionUse();
    ConnectionUse(const ConnectionUse &) = delete;
    ConnectionUse &operator=(const ConnectionUse &) = delete;

private:
    Connection *connection;
};
