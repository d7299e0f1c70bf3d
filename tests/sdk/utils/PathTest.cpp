/*
 * Checks utils::path through its public calls, from pure text work such as splitting, joining and
 * comparing to queries, changes and listings on real entries. The tests share the CapturedLogTest
 * fixture, so they can also check which calls write a log line and which stay silent. Captured
 * lines pile up during a test, so a step that is counted later on clears the record first. Tests
 * that need entries on disk build them in a ScratchFolder, which takes them away when the test
 * ends.
 */
#include "filesystem/Path.h"

#include "LogCapture.h"
#include "log/Logger.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using PathTest = CapturedLogTest;

// A multiset ignores the order in which the folder was read but keeps repeats, so an entry listed
// twice makes a comparison fail.
std::multiset<std::string> names(const std::vector<utils::path> &paths)
{
    std::multiset<std::string> out;
    for (const utils::path &p : paths)
        out.insert(p.getFileNameA());
    return out;
}

// Finds the program's folder without using utils::path, to have an independent value to compare
// with. For a program at /opt/t/run the last slash is at index 6, which gives /opt/t. If the link
// cannot be read the result is empty.
std::string programFolderByHand()
{
    char buffer[4096];
    // readlink writes no terminating zero and returns -1 on failure, so the string below is built
    // from the count and not from the buffer alone.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    std::string exe(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

} // namespace

TEST_F(PathTest, TextQueriesSplitTheTextAsGiven)
{
    struct Case
    {
        const char *text, *fileName, *extension, *dirName, *parent;
    };
    const Case cases[] = {
        {"/A/File.TXT", "File.TXT", ".txt", "A", "/A"},
        {"/A/noext", "noext", "", "A", "/A"},
        {"rel/dir/a.tar.GZ", "a.tar.GZ", ".gz", "dir", "rel/dir"},
        // A backslash is a plain character in a name here.
        {"/d/a\\b.txt", "a\\b.txt", ".txt", "d", "/d"},
        {"file.txt", "file.txt", ".txt", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const utils::path p(c.text);
        EXPECT_EQ(p.getPathA(), c.text);
        EXPECT_EQ(p.getFileNameA(), c.fileName);
        EXPECT_EQ(p.getExtensionA(), c.extension);
        EXPECT_EQ(p.getDirNameA(), c.dirName);
        EXPECT_EQ(p.parentPathA(), c.parent);
        // For file.txt this must be the path with empty text, not the default path, which stands
        // for the program's folder.
        EXPECT_EQ(p.parent().getPathA(), c.parent);
    }
    EXPECT_EQ(utils::path("/A/File.TXT").getFileNameW(), L"File.TXT");
    EXPECT_EQ(utils::path("/A/File.TXT").getExtension(), L".txt");
    // Nothing is normalised.
    EXPECT_EQ(utils::path("/a//b/./c/").getPathA(), "/a//b/./c/");
}

// The letter U+00E9 takes the two bytes C3 A9 in UTF-8, so each conversion can be checked byte by
// byte. The bytes FF and FE occur nowhere in UTF-8, which makes them a sure failure.
TEST_F(PathTest, NarrowAndWideTextMeetThroughUtf8)
{
    const utils::path wide(L"/d/\u00e9t\u00e9.txt");
    EXPECT_EQ(wide.getPathA(), "/d/\xC3\xA9t\xC3\xA9.txt");
    EXPECT_EQ(utils::path("/d/\xC3\xA9").getPathW(), L"/d/\u00e9");
    // Bytes that are no UTF-8 make the empty path, in every way in.
    const std::string bad = "/d/\xFF\xFE.txt";
    EXPECT_TRUE(utils::path(bad).empty());
    EXPECT_TRUE(utils::path(bad.c_str()).empty());
    EXPECT_TRUE(utils::path::fromPath(bad).empty());
    // Starts with a text, so that the failed setPath has something to clear: the old text must not
    // survive.
    utils::path p("/x");
    p.setPath(bad);
    EXPECT_TRUE(p.empty());
    // A failed conversion is told by the empty path alone; it writes no log line.
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(PathTest, DefaultIsTheProgramFolderAndEmptyIsNothing)
{
    // No argument and an empty argument mean different things: this one names the program's
    // folder, while the path built from "" below names nothing.
    const utils::path defaulted;
    EXPECT_EQ(defaulted.getPathA(), programFolderByHand());
    EXPECT_EQ(utils::path::currentFolder().getPathA(), programFolderByHand());
    EXPECT_FALSE(defaulted.empty());
    EXPECT_TRUE(defaulted.isFolder());

    const utils::path none("");
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.isExist());
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(PathTest, CopyMoveAndAssignKeepOwnTexts)
{
    utils::path a("/one");
    utils::path b(a);
    b.setPath(std::string("/two"));
    EXPECT_EQ(a.getPathA(), "/one");
    utils::path moved(std::move(b));
    EXPECT_EQ(moved.getPathA(), "/two");
    // The moves hand over the implementation object and leave a null pointer behind. The source is
    // used again on purpose in the next line.
    EXPECT_EQ(b.getImpl(), nullptr);
    b = a;  // a moved-from path takes a new value
    EXPECT_EQ(b.getPathA(), "/one");
    // Assigning through a second name for the same object must keep the text; an assignment that
    // dropped its own text before copying would lose it.
    utils::path &same = a;
    a = same;
    EXPECT_EQ(a.getPathA(), "/one");
    // Despite its name this path first holds the program's folder. It loses its implementation in
    // the move below, which is a different state from a path built from "".
    utils::path empty;
    utils::path source(std::move(empty));
    utils::path target("/kept");
    target = empty;  // a source without text changes nothing
    EXPECT_EQ(target.getPathA(), "/kept");
    target = std::move(moved);
    EXPECT_EQ(target.getPathA(), "/two");
}

// A slash goes in just where one is missing: /a with b, /a/ with b and /a with /b all give /a/b.
// An empty side adds no slash at all. A backslash at the end of the base does not count as a
// separator, and .. is kept as text.
TEST_F(PathTest, JoinAddsOneSlash)
{
    struct Case
    {
        const char *base, *element, *joined;
    };
    const Case cases[] = {
        {"/a", "b", "/a/b"},     {"/a/", "b", "/a/b"},   {"/a", "/b", "/a/b"},
        {"/a", "", "/a"},        {"", "b", "b"},         {"/a", "b\\c", "/a/b\\c"},
        {"/a\\", "b", "/a\\/b"}, {"C:", "x", "C:/x"},    {"/a", "../b", "/a/../b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.element);
        EXPECT_EQ(utils::path(c.base).join(c.element).getPathA(), c.joined);
    }
    EXPECT_EQ(utils::path("/a").join(std::wstring(L"\u00e9")).getPathA(), "/a/\xC3\xA9");
    // The source is unchanged by join.
    const utils::path base("/a");
    (void)base.join("b");
    EXPECT_EQ(base.getPathA(), "/a");
}

// Paths compare as text: case and a closing slash make a difference, and a prefix sorts before the
// longer text. The last check needs code points, since z is 7A and the other letter is E9; as
// signed bytes its first byte C3 would be -61 and sort before z.
TEST_F(PathTest, ComparisonsAreExact)
{
    EXPECT_FALSE(utils::path("/d/A") == utils::path("/d/a"));
    EXPECT_TRUE(utils::path("/d/A") != utils::path("/d/a"));
    EXPECT_TRUE(utils::path("/d/a") == utils::path(L"/d/a"));
    EXPECT_FALSE(utils::path("/d/x/") == utils::path("/d/x"));
    EXPECT_TRUE(utils::path("A") < utils::path("a"));
    EXPECT_TRUE(utils::path("a") < utils::path("ab"));
    EXPECT_TRUE(utils::path("ab") > utils::path("a"));
    EXPECT_TRUE(utils::path("a") <= utils::path("a"));
    EXPECT_TRUE(utils::path("a") >= utils::path("a"));
    // Code-point order, not signed bytes.
    EXPECT_TRUE(utils::path("z") < utils::path("\xC3\xA9"));
}

TEST_F(PathTest, QueriesOfEntriesByKind)
{
    ScratchFolder dir;
    const std::string file = dir.write("f.txt", "12345");
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    // The target is an absolute path, so the link resolves from wherever it is read.
    ASSERT_EQ(::symlink(file.c_str(), dir.file("link").c_str()), 0);

    const utils::path f(file), sub(dir.file("sub")), link(dir.file("link"));
    EXPECT_TRUE(f.isExist());
    EXPECT_TRUE(f.isFile());
    EXPECT_FALSE(f.isFolder());
    EXPECT_FALSE(f.isLink());
    EXPECT_EQ(f.type(), utils::FilePathType::File);
    EXPECT_EQ(f.fileSize(), 5u);
    EXPECT_TRUE(sub.isFolder());
    EXPECT_EQ(sub.type(), utils::FilePathType::Folder);
    // A link to a file counts as a file, and is a link itself.
    EXPECT_TRUE(link.isLink());
    EXPECT_EQ(link.type(), utils::FilePathType::File);
    // The static forms take the text as an argument and come in narrow and wide versions; they
    // must agree with the member calls above.
    EXPECT_TRUE(utils::path::isFile(file));
    EXPECT_TRUE(utils::path::isFolder(std::wstring(sub.getPathW())));
    EXPECT_TRUE(utils::path::isExist(file));
    EXPECT_TRUE(f.isReadable());
    EXPECT_TRUE(utils::path::isWritable(file));
    // The member overloads with text measure the given path, not this one, and never log.
    EXPECT_EQ(sub.fileSize(file), 5u);
    // A missing entry gives 0 without a log line here, unlike fileSize() without an argument,
    // which logs its failure.
    EXPECT_EQ(f.fileSize(dir.file("missing")), 0u);
    // Covers the queries above too: a plain no, such as isFolder() on a file, is an answer and not
    // a failure.
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(PathTest, FailedQueriesLogOneLineEach)
{
    ScratchFolder dir;
    const utils::path missing(dir.file("missing"));
    // For isExist a missing entry is a normal answer, so nothing is logged. The kind queries below
    // treat the same entry as a failure.
    EXPECT_FALSE(missing.isExist());
    EXPECT_TRUE(capturedTexts().empty());

    EXPECT_FALSE(missing.isFile());
    EXPECT_EQ(countMatching(R"(\(Path\.cpp:\d+\) utils::path::isFile failed: .+)"), 1);
    EXPECT_EQ(capturedTexts().size(), 1u);

    // Without this the isFile line from above would be counted again below.
    captureRecord().clear();
    // The kind is found by asking isFile, isFolder and isLink. Each of them fails on a missing
    // entry and logs its own line, and what is left is Other.
    EXPECT_EQ(missing.type(), utils::FilePathType::Other);
    EXPECT_EQ(countMatching(R"(.*utils::path::isFile failed: .+)"), 1);
    EXPECT_EQ(countMatching(R"(.*utils::path::isFolder failed: .+)"), 1);
    EXPECT_EQ(countMatching(R"(.*utils::path::isLink failed: .+)"), 1);

    captureRecord().clear();
    EXPECT_EQ(missing.fileSize(), 0u);
    EXPECT_EQ(countMatching(R"(.*utils::path::fileSize failed: .+)"), 1);
    EXPECT_FALSE(missing.isReadable());
    EXPECT_FALSE(missing.isWritable());

    captureRecord().clear();
    utils::path empty("");
    // An empty path gives mkdir nothing to create, which counts as a failure and is logged.
    EXPECT_FALSE(empty.mkdir());
    EXPECT_EQ(countMatching(R"(.*utils::path::mkdir failed: .+)"), 1);
}

TEST_F(PathTest, PermissionsFollowAccess)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root passes every access check";
    ScratchFolder dir;
    const std::string file = dir.write("ro.txt", "x");
    // Mode 0400 lets the owner read and nobody write, so the two answers below must differ.
    ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
    EXPECT_TRUE(utils::path(file).isReadable());
    EXPECT_FALSE(utils::path(file).isWritable());
}

TEST_F(PathTest, MkdirTouchAndRm)
{
    ScratchFolder dir;
    // Neither a nor a/b exists yet, so mkdir has to create the missing parents as well.
    utils::path deep(dir.file("a/b/c"));
    EXPECT_TRUE(deep.mkdir());
    EXPECT_TRUE(deep.isFolder());
    // The result tells whether a folder was created, not whether one is there, so a second call
    // gives false.
    EXPECT_FALSE(deep.mkdir());

    utils::path file(dir.file("a/t.txt"));
    EXPECT_TRUE(file.touch());
    EXPECT_EQ(ScratchFolder::read(file.getPathA()), "");
    dir.write("a/t.txt", "kept");
    // Touching an existing file must not cut it to zero length; the text written just before has
    // to be there afterwards.
    EXPECT_TRUE(file.touch());
    EXPECT_EQ(ScratchFolder::read(file.getPathA()), "kept");
    // Unlike mkdir, touch creates no parent folders.
    EXPECT_FALSE(utils::path(dir.file("none/t.txt")).touch());

    EXPECT_TRUE(file.rm());
    EXPECT_FALSE(file.rm());
    EXPECT_FALSE(file.isExist());
    // This folder still holds c, and rm takes no folder that has entries.
    utils::path notEmpty(dir.file("a/b"));
    // Drops whatever the earlier steps logged, so that the count below belongs to this rm alone.
    captureRecord().clear();
    EXPECT_FALSE(notEmpty.rm());
    EXPECT_EQ(countMatching(R"(.*utils::path::rm failed: .+)"), 1);
    EXPECT_TRUE(notEmpty.isFolder());

    // Only the failures above logged: the existing folder and the missing file did not.
    captureRecord().clear();
    EXPECT_FALSE(deep.mkdir());
    EXPECT_FALSE(utils::path(dir.file("gone")).rm());
    EXPECT_TRUE(capturedTexts().empty());
}

// The argument is a bare name in the same folder. An existing target is replaced, and the path
// object keeps its old text, so after the call it names an entry that is gone.
TEST_F(PathTest, RenameReplacesWithinTheFolderAndKeepsTheText)
{
    ScratchFolder dir;
    const std::string a = dir.write("a.txt", "A");
    dir.write("b.txt", "B");
    utils::path p(a);
    EXPECT_TRUE(p.rename("b.txt"));
    EXPECT_EQ(p.getPathA(), a);
    EXPECT_FALSE(p.isExist());
    EXPECT_EQ(ScratchFolder::read(dir.file("b.txt")), "A");
    // The source was moved away by the first rename, so this one has nothing to work on.
    EXPECT_FALSE(p.rename("c.txt"));
    // The name is no UTF-8 and is refused before b.txt is touched; the next line can still rename
    // it.
    EXPECT_FALSE(utils::path(dir.file("b.txt")).rename("\xFF"));
    EXPECT_TRUE(utils::path(dir.file("b.txt")).rename(std::wstring(L"\u00e9.txt")));
    EXPECT_EQ(ScratchFolder::read(dir.file("\xC3\xA9.txt")), "A");
    EXPECT_TRUE(capturedTexts().empty());
}

// A plain rename cannot cross file systems, so this move has to copy and then remove the source.
// That path is taken just when the two folders lie on different devices, hence the comparison of
// st_dev and the skip.
TEST_F(PathTest, MoveCrossesFileSystemsByCopying)
{
    ScratchFolder disk("/tmp");
    ScratchFolder memory("/dev/shm");
    struct stat a, b;
    ASSERT_EQ(::stat(disk.path().c_str(), &a), 0);
    ASSERT_EQ(::stat(memory.path().c_str(), &b), 0);
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << "/tmp and /dev/shm are one file system here";

    // The length 3 is given because the text holds a zero byte, where a plain literal would end.
    // The copy must carry that byte too.
    const std::string from = disk.write("doc.bin", std::string("x\0y", 3));
    // An older file stands at the target, and the move must replace it.
    memory.write("doc.bin", "old");
    EXPECT_TRUE(utils::path::move(utils::path(from), utils::path(memory.file("doc.bin"))));
    EXPECT_FALSE(utils::path(from).isExist());
    EXPECT_EQ(ScratchFolder::read(memory.file("doc.bin")), std::string("x\0y", 3));

    utils::path folder(disk.file("tree/inner"));
    ASSERT_TRUE(folder.mkdir());
    disk.write("tree/inner/f", "F");
    EXPECT_TRUE(utils::path::move(utils::path(disk.file("tree")), utils::path(memory.file("tree"))));
    EXPECT_EQ(ScratchFolder::read(memory.file("tree/inner/f")), "F");
    EXPECT_FALSE(utils::path(disk.file("tree")).isExist());

    EXPECT_FALSE(utils::path::move(utils::path(disk.file("missing")), utils::path(memory.file("m"))));
}

// The call changes the object and gives it back, so the steps build on each other: a.txt becomes
// b.json, and b.json becomes c. Without a folder part the new name is the whole text.
TEST_F(PathTest, ReplaceFilenameChangesTheText)
{
    utils::path p("/d/a.txt");
    EXPECT_EQ(p.replaceFilename("b.json").getPathA(), "/d/b.json");
    EXPECT_EQ(p.replaceFilename(std::wstring(L"c")).getPathA(), "/d/c");
    // A name that does not convert leaves the text as it was.
    EXPECT_EQ(p.replaceFilename("\xFF").getPathA(), "/d/c");
    EXPECT_EQ(utils::path("a.txt").replaceFilename("b.txt").getPathA(), "b.txt");
}

TEST_F(PathTest, ListingByKind)
{
    ScratchFolder dir;
    dir.write("f1", "");
    dir.write("f2", "");
    ASSERT_EQ(::mkdir(dir.file("d").c_str(), 0700), 0);
    // A folder inside d, which must not show up below: listings do not go down into subfolders.
    ASSERT_EQ(::mkdir(dir.file("d/nested").c_str(), 0700), 0);
    const utils::path root(dir.path());
    using K = utils::FilePathType;
    EXPECT_EQ(names(root.getChildrenPaths(K::File)), (std::multiset<std::string>{"f1", "f2"}));
    EXPECT_EQ(names(root.getChildrenPaths(K::Folder)), (std::multiset<std::string>{"d"}));
    EXPECT_EQ(names(root.getChildrenPaths(K::File | K::Folder)), (std::multiset<std::string>{"d", "f1", "f2"}));
    EXPECT_TRUE(root.getChildrenPaths(K::Link).empty());
    // Each entry's path is the folder's text joined with its name.
    for (const utils::path &child : root.getChildrenPaths(K::Folder))
        EXPECT_EQ(child.getPathA(), dir.file("d"));
    // A path that is a file has no children, so the list is empty.
    EXPECT_TRUE(utils::path(dir.file("f1")).getChildrenPaths(K::File).empty());
}

// The parts of a filter are divided by semicolons, and case does not matter. Both parts of
// txt;.txt fit a.txt, yet it is listed once.
TEST_F(PathTest, ListingByPatternGivesEachEntryOnce)
{
    ScratchFolder dir;
    for (const char *name : {"a.txt", "B.TXT", "c.csv", "dx", "e.bin"})
        dir.write(name, "");
    const utils::path root(dir.path());
    using Names = std::multiset<std::string>;
    struct Case
    {
        const char *filter;
        Names expected;
    };
    // In ;x and a;;b the empty part in front of another part lets everything in: c.csv has no x,
    // and dx has neither a nor b, yet both are listed. An empty part at the end adds nothing, so
    // *.bin; gives e.bin alone.
    const Case cases[] = {
        {"*.txt;*.csv", {"a.txt", "B.TXT", "c.csv"}},
        {"*", {"a.txt", "B.TXT", "c.csv", "dx", "e.bin"}},
        {"txt;.txt", {"a.txt", "B.TXT"}},
        {";", {}},
        {"", {}},
        {";x", {"a.txt", "B.TXT", "c.csv", "dx", "e.bin"}},
        {"*.bin;", {"e.bin"}},
        {"a;;b", {"a.txt", "B.TXT", "c.csv", "dx", "e.bin"}},
        {"**.CSV", {"c.csv"}},
        {"*.png", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(names(root.getChildrenPaths(std::string(c.filter))), c.expected);
    }
}

// The two writes end up as one captured text. The path goes in as UTF-8, and neither the level nor
// the name given to the logger is part of that text.
TEST_F(PathTest, LogLinesCarryThePathText)
{
    Logger(LogLevel_Info, "Param").write("file ").write(utils::path(L"/d/\u00e9.json"));
    EXPECT_EQ(capturedTexts(), std::vector<std::string>{"file /d/\xC3\xA9.json"});
}
