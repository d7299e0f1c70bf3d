#include "LogCapture.h"

#include "UtilsStartup.h"
#include "debug/ErrorHandle.h"
#include "log/LogMgr.h"
#include "log/Logger.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <poll.h>
#include <regex>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const SocketBegin = R"(\(UtilsStartup\.cpp:\d+\) begin initialize socket with WSAStartup\.)";
const char *const SocketHint =
    R"(\(UtilsStartup\.cpp:\d+\) you can disabled it by set socketMajorVersion and socketMinorVersion to 0\.)";
const char *const GdiBegin = R"(\(UtilsStartup\.cpp:\d+\) begin initialize GPIPlus with GdiplusStartup\.)";
const char *const GdiHint = R"(\(UtilsStartup\.cpp:\d+\) you can disabled it by set isGDIPlusGlobalInited to false\.)";
const char *const HandleLoaded = R"(\(ErrorHandle\.cpp:\d+\) ErrorHandle loaded\.)";
const char *const TimerLoaded = R"(\(Timer\.cpp:\d+\) timer loaded\.)";

utils::InitParam captureParam()
{
    utils::InitParam param;
    param.logType = CaptureLogType;
    return param;
}

bool matches(const std::string &text, const char *pattern)
{
    return std::regex_match(text, std::regex(pattern));
}

} // namespace

// The start-up runs with a scratch runtime folder, where the instance locks go.
class StartupTest : public CapturedLogTest
{
protected:
    void SetUp() override
    {
        const char *old = std::getenv("XDG_RUNTIME_DIR");
        m_oldRuntime = old ? old : "";
        m_hadRuntime = old != nullptr;
        char folder[] = "/tmp/zt-sdk-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_runtime = folder;
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        CapturedLogTest::SetUp();
        // Each case starts from an unloaded library, with the capture plug-in registered.
        utils::unload();
        captureRecord().clear();
    }

    void TearDown() override
    {
        CapturedLogTest::TearDown();
        if (m_hadRuntime)
            setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        removeFolder(m_runtime);
    }

    static void removeFolder(const std::string &folder)
    {
        if (DIR *dir = opendir(folder.c_str())) {
            while (dirent *entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    unlink((folder + "/" + name).c_str());
            }
            closedir(dir);
        }
        rmdir(folder.c_str());
    }

    std::vector<std::string> folderEntries(const std::string &folder) const
    {
        std::vector<std::string> names;
        if (DIR *dir = opendir(folder.c_str())) {
            while (dirent *entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }

    std::string m_runtime;
    std::string m_oldRuntime;
    bool m_hadRuntime = false;
};

// The child is this test program started afresh: a forked copy of the process would inherit
// locks that the parent's log and timer threads held at the fork, and could wait on them for ever.
const char *const ChildNameVariable = "ZT_TEST_LOAD_INSTANCE";
const char *const ChildFdVariable = "ZT_TEST_LOAD_FD";
const char *const ChildHoldVariable = "ZT_TEST_LOAD_HOLD";

// Runs before the tests' main: in a child started by loadInChild, loads the library under the
// given name, writes the result to the pipe and exits (or, asked to hold, keeps the lock).
[[maybe_unused]] const bool childLoadedAndLeft = [] {
    const char *name = std::getenv(ChildNameVariable);
    const char *fd = std::getenv(ChildFdVariable);
    if (!name || !fd)
        return false;
    utils::InitParam param;
    param.logType = LogType_Console;
    param.instanceName = name;
    const SdkError result = utils::load(param);
    const int out = std::atoi(fd);
    if (write(out, &result, sizeof result) != sizeof result)
        _exit(2);
    if (std::getenv(ChildHoldVariable) && result == SdkError_Ok)
        pause();
    _exit(0);
}();

// Runs utils::load in a child process and returns its result; given a holder, the child
// that started keeps its lock until it is killed, and its id is given back.
SdkError loadInChild(const utils::InitParam &param, pid_t *holder = nullptr)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return SdkError_Failed;
    // The child's environment is made before the fork: between fork and exec only
    // async-signal-safe calls are made.
    std::vector<std::string> variables;
    for (char **e = environ; *e; ++e)
        variables.emplace_back(*e);
    variables.push_back(std::string(ChildNameVariable) + "=" + param.instanceName);
    variables.push_back(std::string(ChildFdVariable) + "=" + std::to_string(pipeFds[1]));
    if (holder)
        variables.push_back(std::string(ChildHoldVariable) + "=1");
    std::vector<char *> envp;
    for (std::string &v : variables)
        envp.push_back(&v[0]);
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char *argv[] = {program, nullptr};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        execve(program, argv, envp.data());
        _exit(3);
    }
    close(pipeFds[1]);
    SdkError result = SdkError_Failed;
    // A child that never answers fails the case instead of holding the run.
    pollfd wait{pipeFds[0], POLLIN, 0};
    if (poll(&wait, 1, 60000) != 1 || read(pipeFds[0], &result, sizeof result) != sizeof result)
        result = SdkError_Failed;
    close(pipeFds[0]);
    if (holder && result == SdkError_Ok) {
        *holder = child;
    } else {
        // A child that holds nothing is not left behind.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }
    return result;
}

TEST_F(StartupTest, StepsRunInOrderAndOnlyOnce)
{
    utils::InitParam param = captureParam();
    param.socketMajorVersion = 2;
    param.socketMinorVersion = 2;
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    // Logging comes first, so the lines of every later step reach the new service.
    const std::vector<std::string> first = capturedTexts();
    ASSERT_EQ(first.size(), 6u);
    EXPECT_TRUE(matches(first[0], HandleLoaded)) << first[0];
    EXPECT_TRUE(matches(first[1], SocketBegin)) << first[1];
    EXPECT_TRUE(matches(first[2], SocketHint)) << first[2];
    EXPECT_TRUE(matches(first[3], GdiBegin)) << first[3];
    EXPECT_TRUE(matches(first[4], GdiHint)) << first[4];
    EXPECT_TRUE(matches(first[5], TimerLoaded)) << first[5];

    // A second load starts neither sockets nor GDI+ again.
    captureRecord().clear();
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(countMatching(HandleLoaded), 1);
    EXPECT_EQ(countMatching(SocketBegin), 0);
    EXPECT_EQ(countMatching(GdiBegin), 0);

    // After unload a new load starts them again.
    utils::unload();
    captureRecord().clear();
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(capturedTexts().size(), 6u);
}

TEST_F(StartupTest, SocketVersionsAsTheSystemGrantsThem)
{
    struct Case
    {
        std::uint8_t major;
        std::uint8_t minor;
        SdkError expected;
        const char *errorLine;
    };
    const Case cases[] = {
        {2, 2, SdkError_Ok, nullptr},
        {1, 1, SdkError_Ok, nullptr},
        {2, 0, SdkError_Ok, nullptr},
        {3, 0, SdkError_PlatformService, R"(\(UtilsStartup\.cpp:\d+\) socket api version\(3,0\) unavailable\.)"},
        {2, 3, SdkError_PlatformService, R"(\(UtilsStartup\.cpp:\d+\) socket api version\(2,3\) unavailable\.)"},
        {0, 1, SdkError_SocketStartup, R"(\(UtilsStartup\.cpp:\d+\) socket api version\(0,1\) WSAStartup failed\.)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.major) << "." << int(c.minor));
        utils::unload();
        captureRecord().clear();
        utils::InitParam param = captureParam();
        param.socketMajorVersion = c.major;
        param.socketMinorVersion = c.minor;
        EXPECT_EQ(utils::load(param), c.expected);
        const std::vector<std::string> lines = capturedTexts();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(matches(lines[1], SocketBegin));
        if (c.errorLine) {
            // The failed step ends the start-up: no GDI+ lines follow.
            ASSERT_EQ(lines.size(), 4u);
            EXPECT_TRUE(matches(lines[3], c.errorLine)) << lines[3];
            EXPECT_EQ(captureRecord().snapshot()[3].level, LogLevel_Error);
            // Nothing was left started: the next load tries the sockets again.
            captureRecord().clear();
            utils::InitParam good = captureParam();
            good.socketMajorVersion = 2;
            good.socketMinorVersion = 2;
            EXPECT_EQ(utils::load(good), SdkError_Ok);
            EXPECT_EQ(countMatching(SocketBegin), 1);
        } else {
            EXPECT_EQ(lines.size(), 6u);
        }
    }
}

TEST_F(StartupTest, NoSocketOrGdiStartWhenNotAsked)
{
    utils::InitParam param = captureParam();
    param.isGDIPlusGlobalInited = false;
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    const std::vector<std::string> lines = capturedTexts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(matches(lines[0], HandleLoaded));
    EXPECT_TRUE(matches(lines[1], TimerLoaded));
}

TEST_F(StartupTest, DefaultRecordStartsWithTheConsole)
{
    const utils::InitParam defaults;
    EXPECT_EQ(defaults.logType, LogType_TextFile);
    EXPECT_TRUE(defaults.logConfig.empty());
    EXPECT_TRUE(defaults.instanceName.empty());
    EXPECT_EQ(defaults.socketMajorVersion, 0);
    EXPECT_EQ(defaults.socketMinorVersion, 0);
    EXPECT_TRUE(defaults.isGDIPlusGlobalInited);
    EXPECT_EQ(utils::load(defaults), SdkError_Ok);
    EXPECT_NE(utils::ErrorHandle::instance(), nullptr);
}

TEST_F(StartupTest, FailingStepKeepsTheEarlierOnesUp)
{
    utils::InitParam param = captureParam();
    param.instanceName = "zentrel-held";
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    captureRecord().clear();
    param.socketMajorVersion = 2;
    param.socketMinorVersion = 2;
    EXPECT_EQ(utils::load(param), SdkError_AlreadyExists);
    // Logging and the error handler stay up; the sockets step was never reached.
    EXPECT_NE(utils::ErrorHandle::instance(), nullptr);
    EXPECT_EQ(countMatching(HandleLoaded), 1);
    EXPECT_EQ(countMatching(SocketBegin), 0);
}

TEST_F(StartupTest, InstanceNameIsHeldOncePerMachine)
{
    utils::InitParam param = captureParam();
    param.instanceName = "zentrel-one";
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    // The same name again, in this process and in another one.
    EXPECT_EQ(utils::load(param), SdkError_AlreadyExists);
    EXPECT_EQ(loadInChild(param), SdkError_AlreadyExists);
    // Another name replaces the held one, which is free again.
    utils::InitParam other = captureParam();
    other.instanceName = "zentrel-two";
    ASSERT_EQ(utils::load(other), SdkError_Ok);
    EXPECT_EQ(loadInChild(param), SdkError_Ok);
    EXPECT_EQ(loadInChild(other), SdkError_AlreadyExists);
    // Unload lets it go.
    utils::unload();
    EXPECT_EQ(loadInChild(other), SdkError_Ok);
}

TEST_F(StartupTest, KilledHolderLeavesTheNameFree)
{
    utils::InitParam param = captureParam();
    param.instanceName = "zentrel-crash";
    pid_t holder = -1;
    ASSERT_EQ(loadInChild(param, &holder), SdkError_Ok);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(utils::load(param), SdkError_AlreadyExists);
    kill(holder, SIGKILL);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(utils::load(param), SdkError_Ok);
}

TEST_F(StartupTest, InstanceNameNeverLeavesTheRuntimeFolder)
{
    const std::string inner = m_runtime + "/inner";
    ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", inner.c_str(), 1);
    utils::InitParam param = captureParam();
    param.instanceName = "../escape/x y";
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(folderEntries(inner), std::vector<std::string>{".._escape_x_y.lock"});
    EXPECT_EQ(folderEntries(m_runtime), std::vector<std::string>{"inner"});
    utils::unload();
    removeFolder(inner);
}
