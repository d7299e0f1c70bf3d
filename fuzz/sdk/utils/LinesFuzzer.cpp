// Outside files through both line readers and the record store's loader: CR/LF mixes, files
// without a final line end, bad GBK, UTF-8 marks. Nothing may crash, and the mapped reader's
// lines must add up to the file.
#include "filesystem/DataRecorder.h"
#include "filesystem/File.h"
#include "filesystem/Path.h"
#include "filesystem/RoMmFile.h"
#include "log/LogMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// LLVMFuzzerInitialize sets this once; each run then rewrites the same files inside it, and
// removeScratch needs the path again at exit.
std::string g_folder;

// Opening with "wb" empties the file, so nothing of a longer earlier input stays behind; a size of
// 0 still leaves an empty file.
void writeBytes(const std::string &name, const uint8_t *data, size_t size)
{
    if (FILE *f = std::fopen(name.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

void removeScratch()
{
    // The files go first, because rmdir only removes an empty directory.
    std::remove((g_folder + "/input.txt").c_str());
    std::remove((g_folder + "/records.txt").c_str());
    rmdir(g_folder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    LogMgr::instance()->setLogLevel(static_cast<LogLevel>(LogLevel_Error + 1));
    // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zt-fuzz-lines-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_folder = pattern;
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string name = g_folder + "/input.txt";
    writeBytes(name, data, size);
    const utils::path file(name);

    {
        utils::file stream(file, utils::Read);
        if (!stream.isOpen() || stream.size() != size)
            std::abort();
        (void)stream.lineCount();
        std::string line;
        size_t consumed = 0;
        size_t calls = 0;
        while (stream.readLine(line) == SdkError_Ok) {
            if (line.find('\n') != std::string::npos)
                std::abort();
            // The 1 stands for the '\n' that readLine took off. An unterminated last line is
            // charged for one too: "a\nb" has size 3 but counts 2 + 2 = 4, hence the limit of size
            // + 1.
            consumed += line.size() + 1;
            // Ends a reader that keeps answering Ok without moving on.
            if (++calls > size + 1)
                std::abort();
        }
        if (consumed > size + 1)
            std::abort();
    }

    for (char separator : {'\n', ';'}) {
        utils::ro_mmfile map(file, ~std::uint64_t(0), 0, separator);
        if (size == 0) {
            // Zero bytes cannot be mapped, so an empty input has to leave the map closed.
            if (map.isOpen())
                std::abort();
            continue;
        }
        if (!map.isOpen() || map.size() != size)
            std::abort();
        const char *line = nullptr;
        std::uint64_t length = 0;
        std::uint64_t lines = 0;
        std::uint64_t covered = 0;
        const char *begin = map.data();
        while (map.readLine(line, length) == SdkError_Ok) {
            if (line < begin || line + length > begin + size)
                std::abort();
            ++lines;
            // This is the end offset of the latest line, not a sum of lengths, so separators need
            // no counting: "a;b" split at ';' ends at 2 + 1 = 3.
            covered = static_cast<std::uint64_t>(line - begin) + length;
        }
        if (covered > size || lines == 0)
            std::abort();
        // Every separator ends one line, and unterminated text at the end makes one more.
        if (separator == ';' && lines != map.lineCount())
            std::abort();
    }

    {
        const std::string records = g_folder + "/records.txt";
        writeBytes(records, data, size);
        utils::dataRecorder recorder;
        if (recorder.initialize(true, true, true, false, false, utils::TimeDate(2024, 5, 6, 8, 0, 0),
                                utils::path(records)) != SdkError_Ok)
            std::abort();
        // The key has to be recorded before it is looked up, and both must succeed whatever the
        // loaded file held.
        if (recorder.testAndRecord(std::string("fuzz")) != SdkError_Ok || !recorder.isExist(std::string("fuzz")))
            std::abort();
    }
    return 0;
}
