/*
 * Implements a path value that owns one UTF-8 text, together with the queries and changes that act
 * on the file system through it. Text from callers passes a conversion check once on entry;
 * afterwards the member functions hand the stored text to the small helpers below, which mix
 * direct system calls with Boost.Filesystem calls that report through error codes. Wide results
 * are converted from the narrow ones on demand, so only one form is stored. Static and member
 * variants share the same helpers and differ only in where the text comes from.
 */
#include "filesystem/Path.h"

#include "filesystem/FilterPattern.h"
#include "log/LogSource.h"
#include "string/CodecInternal.h"
#include "string/StringUtils.h"

#include <boost/filesystem.hpp>
#include <boost/locale/encoding_utf.hpp>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace utils {

// Sits in the named namespace because the header forward-declares it; the header sees only a
// pointer, so fields can change here without altering the layout of the exported class.
class pathImpl
{
public:
    explicit pathImpl(std::string text) : m_text(std::move(text)) {}
    std::string m_text;
};

namespace {

// The program's folder, read once while the library loads.
std::string readProgramFolder()
{
    // /proc/self/exe links to the running binary. If it cannot be read the folder is empty text,
    // and default-constructed paths are then empty too.
    boost::system::error_code ec;
    const boost::filesystem::path exe = boost::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::string();
    return exe.parent_path().string();
}

const std::string &programFolder()
{
    static const std::string folder = readProgramFolder();
    return folder;
}

// Makes sure the folder is read at load, not on the first call from some thread.
const std::string &pathProgramFolderAtLoad = programFolder();

// Narrow text must be whole UTF-8; anything else is the empty path.
std::string pathFromUtf8(const std::string &text)
{
    // The converted text is thrown away: the conversion runs only because the stop mode throws on
    // a malformed sequence. The caller's own bytes are returned, so nothing is rewritten on the
    // way.
    try {
        (void)boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::stop);
        return text;
    } catch (...) {
        return std::string();
    }
}

std::string pathFromWide(const std::wstring &text)
{
    try {
        return boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::stop);
    } catch (...) {
        return std::string();
    }
}

std::wstring pathToWide(const std::string &text)
{
    return codec::utf8ToWideString(text.data(), text.size());
}

// Joins by text alone and never doubles or drops content: "a" + "b" and "a/" + "b" both give
// "a/b", and "" + "b" gives "b". An element with a leading '/' stays below the base, so "a" + "/b"
// is "a/b", whereas Boost's own '/' operator would let the absolute part replace the base.
std::string pathAppend(const std::string &base, const std::string &element)
{
    if (element.empty())
        return base;
    std::string out = base;
    const bool addSeparator = !out.empty() && out.back() != '/';
    if (addSeparator && element.front() != '/')
        out += '/';
    out += element;
    return out;
}

// Takes the error as a number because errno can be overwritten by any later call. Boost's error
// values for these operations are errno values as well, so one system category words both sources.
void pathLogFailure(const char *operation, int error)
{
    UTILS_LOG(LogLevel_Error, "Utils", "%s failed: %s", operation,
              std::system_category().message(error).c_str());
}

// The status query behind isFile, isFolder and isLink: a missing entry is an error too.
bool pathStat(const std::string &text, bool followLinks, const char *operation, struct stat &st)
{
    const int rc = followLinks ? ::stat(text.c_str(), &st) : ::lstat(text.c_str(), &st);
    if (rc == 0)
        return true;
    pathLogFailure(operation, text.empty() ? ENOENT : errno);
    return false;
}

bool pathIsFile(const std::string &text)
{
    struct stat st;
    return pathStat(text, true, "utils::path::isFile", st) && S_ISREG(st.st_mode);
}

// Follows links, as the file test does: a link to a folder counts as a folder.
bool pathIsFolder(const std::string &text)
{
    struct stat st;
    return pathStat(text, true, "utils::path::isFolder", st) && S_ISDIR(st.st_mode);
}

// The one query that uses lstat; with stat the link would be resolved first and S_ISLNK could
// never hold.
bool pathIsLink(const std::string &text)
{
    struct stat st;
    return pathStat(text, false, "utils::path::isLink", st) && S_ISLNK(st.st_mode);
}

// Follows links, so a link whose target is gone counts as absent, although the link itself can
// still be listed or removed.
bool pathIsExist(const std::string &text)
{
    struct stat st;
    if (text.empty())
        return false;
    // EACCES and the like still mean something is there; only a missing entry is absent.
    if (::stat(text.c_str(), &st) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG && errno != ELOOP;
}

// access() judges by the real user id, not the effective one, and follows links. An empty path is
// refused, and no failure is logged.
bool pathAccess(const std::string &text, int mode)
{
    return !text.empty() && ::access(text.c_str(), mode) == 0;
}

// The silent counterpart of the member fileSize(): every failure becomes 0, so 0 may mean an empty
// file or one that could not be measured.
std::uint64_t pathQuietSize(const std::string &text)
{
    boost::system::error_code ec;
    const boost::uintmax_t size = boost::filesystem::file_size(text, ec);
    if (ec || size == static_cast<boost::uintmax_t>(-1))
        return 0;
    return size;
}

// The order decides the answer. The first two tests follow links, so a link to a file is File and
// a link to a folder is Folder; Link is left for links that lead to neither, such as dangling
// ones. Each failing status query logs, so a dangling link writes two error lines before it is
// recognised.
FilePathType pathType(const std::string &text)
{
    if (pathIsFile(text))
        return FilePathType::File;
    if (pathIsFolder(text))
        return FilePathType::Folder;
    if (pathIsLink(text))
        return FilePathType::Link;
    return FilePathType::Other;
}

// Copy-then-delete replacement for a rename that the kernel refuses between file systems. The
// source is removed only after the copy succeeded, so a failure before that leaves it whole.
bool pathMoveAcross(const boost::filesystem::path &from, const boost::filesystem::path &to)
{
    boost::system::error_code ec;
    // Looks at the entry itself, so a link to a folder takes the link branch below and is not
    // copied as a tree.
    const boost::filesystem::file_status st = boost::filesystem::symlink_status(from, ec);
    if (ec)
        return false;
    if (boost::filesystem::is_directory(st)) {
        // Links inside the tree are recreated as links; following them would copy their targets
        // instead.
        boost::filesystem::copy(from, to, boost::filesystem::copy_options::recursive |
                                              boost::filesystem::copy_options::copy_symlinks, ec);
        if (ec) {
            boost::system::error_code ignored;
            boost::filesystem::remove_all(to, ignored);
            return false;
        }
        // The copy is complete by now, so an error here means that part of the source may still
        // exist beside it, and the move is reported as failed.
        boost::filesystem::remove_all(from, ec);
        return !ec;
    }
    if (boost::filesystem::is_symlink(st)) {
        boost::filesystem::copy_symlink(from, to, ec);
    } else {
        // Copy beside the target first so a failed copy never leaves a half file in its place.
        const boost::filesystem::path part = to.string() + ".part";
        boost::filesystem::copy_file(from, part, boost::filesystem::copy_options::overwrite_existing, ec);
        if (!ec)
            boost::filesystem::rename(part, to, ec);
        if (ec) {
            boost::system::error_code ignored;
            boost::filesystem::remove(part, ignored);
            return false;
        }
    }
    if (ec)
        return false;
    // Both copies exist if this fails; nothing is lost, but the move did not complete.
    return boost::filesystem::remove(from, ec) && !ec;
}

bool pathMove(const std::string &from, const std::string &to)
{
    if (from.empty() || to.empty())
        return false;
    // A plain rename is tried first since it replaces an existing file in one step. Only EXDEV,
    // meaning two different file systems, leads to the copy; any other error is final.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // Building Boost paths and strings can throw even where error codes are used, and callers
    // expect a plain false.
    try {
        return pathMoveAcross(from, to);
    } catch (...) {
        return false;
    }
}

// Lists one level of a folder, without descending, and keeps the children that the predicate
// accepts. The order is whatever the directory iteration yields, so callers that need a fixed
// order must sort. A text that is no folder gives an empty list after the status check.
template <typename Accept>
std::vector<path> pathListChildren(const std::string &folder, Accept accept)
{
    std::vector<path> out;
    if (!pathIsFolder(folder))
        return out;
    boost::system::error_code ec;
    boost::filesystem::directory_iterator it(folder, ec), end;
    // increment(ec) reports errors instead of throwing. An error ends the loop, and the entries
    // gathered so far are still returned.
    for (; !ec && it != end; it.increment(ec)) {
        // Built on the folder's text as given, so a relative folder yields relative children. The
        // predicate needs this full text to query the entry.
        const std::string child = pathAppend(folder, it->path().filename().string());
        if (accept(child))
            out.emplace_back(new pathImpl(child));
    }
    return out;
}

} // namespace

// Expands to the stored text as an lvalue, so it serves reading and assignment alike. The
// assertion catches use of an object whose text was moved away.
#define ZT_PATH_TEXT (assert(m_impl && "m_impl"), m_impl->m_text)

// The default is the program's folder, while a null pointer or unconvertible text in the
// constructors below gives the empty path; the two must not be confused.
path::path() : m_impl(new pathImpl(programFolder())) {}
path::path(const char *text) : m_impl(new pathImpl(text ? pathFromUtf8(text) : std::string())) {}
path::path(const std::string &text) : m_impl(new pathImpl(pathFromUtf8(text))) {}
path::path(const wchar_t *text) : m_impl(new pathImpl(text ? pathFromWide(text) : std::string())) {}
path::path(const std::wstring &text) : m_impl(new pathImpl(pathFromWide(text))) {}
path::path(const path &other) : m_impl(new pathImpl(other.getPathA())) {}
// Steals the text and leaves the source with a null pointer. Such an object may be destroyed or
// assigned to; the text accessors assert on it.
path::path(path &&other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }
path::path(pathImpl *impl) : m_impl(impl) {}
path::~path() { delete m_impl; }

// This is the folder of the executable, not the working directory of the process.
path path::currentFolder() { return path(); }
path path::fromPath(const std::string &text) { return path(text); }
path path::fromPath(const std::wstring &text) { return path(text); }

path &path::operator=(const path &other)
{
    if (this == &other || !other.m_impl)
        return *this;
    // A target that was moved from has no text object, so assignment makes a new one and the
    // object is usable again.
    if (!m_impl)
        m_impl = new pathImpl(other.m_impl->m_text);
    else
        m_impl->m_text = other.m_impl->m_text;
    return *this;
}

path &path::operator=(path &&other) noexcept
{
    // Without the self check the text would be deleted and the dangling pointer then kept.
    if (this != &other) {
        delete m_impl;
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

void path::setPath(const std::string &text) { ZT_PATH_TEXT = pathFromUtf8(text); }
void path::setPath(const std::wstring &text) { ZT_PATH_TEXT = pathFromWide(text); }

std::string path::getPathA() const { return ZT_PATH_TEXT; }
std::wstring path::getPathW() const { return pathToWide(ZT_PATH_TEXT); }
std::wstring path::getPath() const { return getPathW(); }

std::string path::getFileNameA() const { return boost::filesystem::path(ZT_PATH_TEXT).filename().string(); }
std::wstring path::getFileNameW() const { return pathToWide(getFileNameA()); }
std::wstring path::getFileName() const { return getFileNameW(); }

// Only the last suffix counts: "Data.TAR.GZ" gives ".gz".
std::string path::getExtensionA() const
{
    return toLower(boost::filesystem::path(ZT_PATH_TEXT).extension().string());
}
std::wstring path::getExtensionW() const { return pathToWide(getExtensionA()); }
std::wstring path::getExtension() const { return getExtensionW(); }

// Takes the last element of the parent: "/a/b/c.txt" gives "b", while a bare "c.txt" has no parent
// and gives empty text.
std::string path::getDirNameA() const
{
    return boost::filesystem::path(ZT_PATH_TEXT).parent_path().filename().string();
}
std::wstring path::getDirNameW() const { return pathToWide(getDirNameA()); }
std::wstring path::getDirName() const { return getDirNameW(); }

std::string path::parentPathA() const { return boost::filesystem::path(ZT_PATH_TEXT).parent_path().string(); }
std::wstring path::parentPathW() const { return pathToWide(parentPathA()); }
std::wstring path::parentPath() const { return parentPathW(); }
// Wraps the text directly, without a second UTF-8 check. The parent of a bare name is the empty
// path, not the program's folder.
path path::parent() const { return path(new pathImpl(parentPathA())); }

path path::join(const std::string &text) const
{
    return path(new pathImpl(pathAppend(ZT_PATH_TEXT, pathFromUtf8(text))));
}
path path::join(const std::wstring &text) const
{
    return path(new pathImpl(pathAppend(ZT_PATH_TEXT, pathFromWide(text))));
}

bool path::empty() const { return ZT_PATH_TEXT.empty(); }
// Serves as a presence test: null means that the text was moved away. ro_mmfile::open asserts on
// it.
const void *path::getImpl() const { return m_impl; }

bool path::isExist() const { return pathIsExist(ZT_PATH_TEXT); }
bool path::isExist(const std::string &text) { return pathIsExist(pathFromUtf8(text)); }
bool path::isExist(const std::wstring &text) { return pathIsExist(pathFromWide(text)); }
bool path::isFile() const { return pathIsFile(ZT_PATH_TEXT); }
bool path::isFile(const std::string &text) { return pathIsFile(pathFromUtf8(text)); }
bool path::isFile(const std::wstring &text) { return pathIsFile(pathFromWide(text)); }
bool path::isFolder() const { return pathIsFolder(ZT_PATH_TEXT); }
bool path::isFolder(const std::string &text) { return pathIsFolder(pathFromUtf8(text)); }
bool path::isFolder(const std::wstring &text) { return pathIsFolder(pathFromWide(text)); }
bool path::isLink() const { return pathIsLink(ZT_PATH_TEXT); }
bool path::isLink(const std::string &text) { return pathIsLink(pathFromUtf8(text)); }
bool path::isLink(const std::wstring &text) { return pathIsLink(pathFromWide(text)); }
bool path::isReadable() const { return pathAccess(ZT_PATH_TEXT, R_OK); }
bool path::isReadable(const std::string &text) { return pathAccess(pathFromUtf8(text), R_OK); }
bool path::isReadable(const std::wstring &text) { return pathAccess(pathFromWide(text), R_OK); }
bool path::isWritable() const { return pathAccess(ZT_PATH_TEXT, W_OK); }
bool path::isWritable(const std::string &text) { return pathAccess(pathFromUtf8(text), W_OK); }
bool path::isWritable(const std::wstring &text) { return pathAccess(pathFromWide(text), W_OK); }

std::uint64_t path::fileSize() const
{
    boost::system::error_code ec;
    const boost::uintmax_t size = boost::filesystem::file_size(ZT_PATH_TEXT, ec);
    if (ec) {
        pathLogFailure("utils::path::fileSize", ec.value());
        return 0;
    }
    return size;
}
std::uint64_t path::fileSize(const std::string &text) const { return pathQuietSize(pathFromUtf8(text)); }
std::uint64_t path::fileSize(const std::wstring &text) const { return pathQuietSize(pathFromWide(text)); }

FilePathType path::type() const { return pathType(ZT_PATH_TEXT); }

// Creates missing parent folders as well. Callers that only need the folder to exist should not
// treat false as failure without also asking isFolder().
bool path::mkdir()
{
    const std::string &text = ZT_PATH_TEXT;
    if (text.empty()) {
        pathLogFailure("utils::path::mkdir", EINVAL);
        return false;
    }
    boost::system::error_code ec;
    const bool made = boost::filesystem::create_directories(text, ec);
    if (ec) {
        pathLogFailure("utils::path::mkdir", ec.value());
        return false;
    }
    return made;
}

bool path::touch()
{
    const std::string &text = ZT_PATH_TEXT;
    if (!text.empty()) {
        // Append, so that an existing file keeps what it holds.
        std::ofstream out(text, std::ios::out | std::ios::app | std::ios::binary);
    }
    // The answer is existence, not a successful open: a folder, or a file that may not be written,
    // still gives true.
    return pathIsExist(text);
}

// Removes a single entry. A folder with content is an error and gets logged, and a link is removed
// without touching its target.
bool path::rm()
{
    boost::system::error_code ec;
    const bool removed = boost::filesystem::remove(ZT_PATH_TEXT, ec);
    if (ec) {
        pathLogFailure("utils::path::rm", ec.value());
        return false;
    }
    return removed;
}

// The new name is appended to the parent text, so "/x/a.txt" renamed to "b.txt" becomes
// "/x/b.txt". Empty or malformed names are refused first, since they would make the parent folder
// itself the target.
bool path::rename(const std::string &name)
{
    const std::string checked = pathFromUtf8(name);
    if (checked.empty())
        return false;
    return pathMove(ZT_PATH_TEXT, pathAppend(parentPathA(), checked));
}

bool path::rename(const std::wstring &name)
{
    const std::string checked = pathFromWide(name);
    if (checked.empty())
        return false;
    return pathMove(ZT_PATH_TEXT, pathAppend(parentPathA(), checked));
}

bool path::move(const path &from, const path &to) { return pathMove(from.getPathA(), to.getPathA()); }

// Edits the text only; nothing on disk changes.
path &path::replaceFilename(const std::string &name)
{
    const std::string checked = pathFromUtf8(name);
    // An empty result from non-empty input means the conversion failed, and the path stays as it
    // was. A truly empty name is accepted and leaves just the parent: "/x/a.txt" becomes "/x".
    if (!checked.empty() || name.empty())
        ZT_PATH_TEXT = pathAppend(parentPathA(), checked);
    return *this;
}

path &path::replaceFilename(const std::wstring &name)
{
    const std::string checked = pathFromWide(name);
    if (!checked.empty() || name.empty())
        ZT_PATH_TEXT = pathAppend(parentPathA(), checked);
    return *this;
}

// Classifies each child with pathType(), so links are listed under the kind of their target and
// the log lines of those queries appear here as well.
std::vector<path> path::getChildrenPaths(EnumFlags<FilePathType> kinds) const
{
    const std::uint8_t wanted = kinds.value() & 0x0F;
    return pathListChildren(ZT_PATH_TEXT, [wanted](const std::string &child) {
        return (static_cast<std::uint8_t>(pathType(child)) & wanted) != 0;
    });
}

// Judges names only, so files, folders and links can all match.
std::vector<path> path::getChildrenPaths(const std::string &filter) const
{
    const std::vector<std::string> patterns = filterpattern::split(pathFromUtf8(filter));
    // Once per entry, however many patterns it matches.
    return pathListChildren(ZT_PATH_TEXT,
                            [&patterns](const std::string &child) { return filterpattern::matchesAny(child, patterns); });
}

// Compares the stored bytes, so "/a" and "/a/" differ although they name the same folder. The
// ordering operators use the same bytes, which keeps them consistent with equality.
bool path::operator==(const path &other) const { return ZT_PATH_TEXT == other.getPathA(); }
bool path::operator!=(const path &other) const { return !(*this == other); }
bool path::operator<(const path &other) const { return ZT_PATH_TEXT < other.getPathA(); }
bool path::operator<=(const path &other) const { return ZT_PATH_TEXT <= other.getPathA(); }
bool path::operator>(const path &other) const { return ZT_PATH_TEXT > other.getPathA(); }
bool path::operator>=(const path &other) const { return ZT_PATH_TEXT >= other.getPathA(); }

#undef ZT_PATH_TEXT

} // namespace utils
