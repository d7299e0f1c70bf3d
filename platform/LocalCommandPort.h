#pragma once

#include <QtGlobal>

// The UDP port on 127.0.0.1 where a running instance takes local commands ("LOADFILE:" and
// others): 19840. ZT_COMMAND_PORT may move it, so that tests can run beside a real instance.
quint16 LocalCommandPort();

// The longest datagram the port reads; a longer one is not a command of it.
constexpr int LocalCommandMaxBytes = 4096;
