// Document files as they come back from disk, in every encoding. Nothing may crash or read past
// the file; a file that reads writes back, in the encoding its option word names, to a file
// that reads to the same text.
#include "SeriArray.h"
#include "SeriDocument.h"
#include "SeriObject.h"
#include "SeriOption.h"
#include "filesystem/Path.h"
#include "log/LogMgr.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string g_folder;

void writeBytes(const std::string &file, const uint8_t *data, size_t size)
{
    FILE *out = std::fopen(file.c_str(), "wb");
    if (!out)
        std::abort();
    if (size && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
}

// Every member as an object and as an array, as record loads fetch them.
void fetchAll(const SeriDocument &document)
{
    for (const std::string &key : document.keys()) {
        SeriObject object(utils::JsonLoad::instance);
        if (document.getSeriObject(key.c_str(), object) == SdkError_Ok)
            (void)object.keys();
        SeriArray array(utils::JsonLoad::instance);
        if (document.getSeriArray(key.c_str(), array) == SdkError_Ok) {
            for (std::size_t i = 0; i < array.size(); ++i) {
                double d = 0;
                (void)array.get(i, d);
                SeriObject element(utils::JsonLoad::instance);
                (void)array.getSeriObject(i, element);
            }
        }
    }
}

void removeFolder()
{
    std::remove((g_folder + "/in.doc").c_str());
    std::remove((g_folder + "/again.doc").c_str());
    rmdir(g_folder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    LogMgr::instance()->setLogLevel(static_cast<LogLevel>(4));
    char pattern[] = "/tmp/zt-fuzz-seri-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_folder = pattern;
    std::atexit(removeFolder);
    return 0;
}

// Past the option word and a payload that parsed, only the header's result is left.
static bool payloadParsed(SdkError read)
{
    return read == SdkError_Ok || read == SdkError_NotFound || read == SdkError_WrongType ||
           read == static_cast<SdkError>(0x210004);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string file = g_folder + "/in.doc";
    writeBytes(file, data, size);
    SeriDocument document(utils::JsonLoad::instance);
    const SdkError read = document.readFromFile(utils::path(file));
    if (!payloadParsed(read))
        return 0;
    if (size < 8)
        std::abort();
    fetchAll(document);

    SeriOption option;
    for (int i = 0; i < 8; ++i)
        option.value |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    const std::string again = g_folder + "/again.doc";
    if (document.writeToFile(utils::path(again), option) != SdkError_Ok)
        std::abort();
    SeriDocument reread(utils::JsonLoad::instance);
    // The header written is the one read, a version that is no version included.
    if (!payloadParsed(reread.readFromFile(utils::path(again))))
        std::abort();
    if (reread.stringfy() != document.stringfy())
        std::abort();
    return 0;
}
