/*
 * Turns one datagram into a command kind and, for the three file commands, a decoded path.
 * Prefixed words are tried first, then whole words; what fits neither stays Unknown, so the caller
 * gets a usable value and no error to handle.
 */
#include "LocalCommand.h"

#include <QTextCodec>

namespace {

// A path that is not clean UTF-8, or that holds a NUL, would not name the file the sender meant.
bool decodePath(const QByteArray &bytes, QString &out)
{
    if (bytes.contains('\0'))
        return false;
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull | QTextCodec::IgnoreHeader);
    out = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a path cut off inside a multi-byte character, which is not counted as
    // invalid.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

LocalCommand LocalCommand::parse(const QByteArray &datagram)
{
    LocalCommand c;
    if (datagram.isEmpty())
        return c;
    c.kind = Unknown;
    if (datagram.size() > MaxDatagramBytes)
        return c;
    static const struct
    {
        const char *prefix;
        Kind kind;
    } withPath[] = {{"LOADFILE:", LoadFile}, {"FORCELOAD:", ForceLoad}, {"IMPORT:", Import}};
    static const struct
    {
        const char *word;
        Kind kind;
    } whole[] = {{"CLOSE", Close}, {"FORCECLOSE", ForceClose}, {"START", Start}, {"STATUS", Status}, {"PING", Ping}};
    for (const auto &p : withPath) {
        if (!datagram.startsWith(p.prefix))
            continue;
        // LOADFILE:C:/a.czt loses its 9 prefix bytes and leaves C:/a.czt. Bad bytes keep the kind
        // at Unknown, with an empty path.
        if (decodePath(datagram.mid(int(qstrlen(p.prefix))), c.path))
            c.kind = p.kind;
        else
            c.path.clear();
        return c;
    }
    for (const auto &w : whole)
        if (datagram == w.word) {
            c.kind = w.kind;
            return c;
        }
    return c;
}
