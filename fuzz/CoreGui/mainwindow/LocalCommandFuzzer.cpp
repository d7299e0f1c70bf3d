// Parses arbitrary bytes as a datagram of the local command port and checks what a command
// carries: a path only after its keyword, exactly the bytes that followed it, never a NUL.
#include "LocalCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), int(size));
    const LocalCommand c = LocalCommand::parse(datagram);
    if (datagram.isEmpty() != (c.kind == LocalCommand::Empty))
        abort();
    const bool withPath =
        c.kind == LocalCommand::LoadFile || c.kind == LocalCommand::ForceLoad || c.kind == LocalCommand::Import;
    if (!withPath && !c.path.isEmpty())
        abort();
    if (withPath) {
        if (datagram.size() > LocalCommand::MaxDatagramBytes || c.path.contains(QChar(0))
            || !datagram.endsWith(c.path.toUtf8()))
            abort();
    }
    return 0;
}
