// ODBC through the driver manager and the SQLite ODBC driver, with data sources in
// configuration files the test writes into its own folder.
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "filesystem/Odbc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

static_assert(!std::is_copy_constructible<Odbc>::value && !std::is_copy_assignable<Odbc>::value,
              "two connections would release one state");
static_assert(!std::is_copy_assignable<OdbcRecordSet>::value, "two record sets would release one result");

namespace {

const char *const kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
const char *const kSecret = "pw-never-logged";
const char *const kDriverName = "SQLite3 Pr\xc3\xbc" "fung \xe2\x82\xac";

// The driver manager reads ODBCSYSINI once per process: the folder with the driver's definition
// is made once and stays for the process; the data sources are in each suite's own ODBCINI.
// DontDLClose keeps the driver loaded, so its own leak stays attributed to it.
struct OdbcSystemFolder : ScratchFolder
{
    OdbcSystemFolder()
    {
        write("odbcinst.ini", std::string("[") + kDriverName + "]\nDescription=SQLite3\nDriver=" + kDriver + "\nDontDLClose=1\n");
        write("odbc.ini", "");
    }
};

const ScratchFolder &odbcSystemFolder()
{
    static const OdbcSystemFolder folder;
    return folder;
}

// The suite's data source lives in its own scratch folder.
class OdbcTest : public CapturedLogTest
{
protected:
    static void SetUpTestSuite()
    {
        s_scratch = new ScratchFolder;
        s_scratch->write("odbc.ini", std::string("[zt_test]\nDriver=") + kDriverName + "\nDatabase=" +
                                         s_scratch->file("odbc.db") + "\n");
    }

    static void TearDownTestSuite()
    {
        delete s_scratch;
    }

    void SetUp() override
    {
        CapturedLogTest::SetUp();
        configure(*s_scratch);
    }

    static void configure(const ScratchFolder &folder)
    {
        setenv("ODBCSYSINI", odbcSystemFolder().path().c_str(), 1);
        setenv("ODBCINI", folder.file("odbc.ini").c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        CapturedLogTest::TearDown();
    }

    bool noLineHoldsTheSecret()
    {
        for (const std::string &line : capturedTexts()) {
            if (line.find(kSecret) != std::string::npos)
                return false;
        }
        return true;
    }

    static ScratchFolder *s_scratch;
};

ScratchFolder *OdbcTest::s_scratch = nullptr;

} // namespace

class OdbcNoSources : public CapturedLogTest
{
protected:
    void SetUp() override
    {
        CapturedLogTest::SetUp();
        empty.write("odbc.ini", "");
        setenv("ODBCSYSINI", odbcSystemFolder().path().c_str(), 1);
        setenv("ODBCINI", empty.file("odbc.ini").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        CapturedLogTest::TearDown();
    }
    ScratchFolder empty;
};

TEST_F(OdbcNoSources, EmptyListWithoutALine)
{
    EXPECT_TRUE(Odbc::getAllDataSources().empty());
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(OdbcTest, DataSourcesComeBackInUtf8)
{
    const std::vector<OdbcDataSource> sources = Odbc::getAllDataSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].name, "zt_test");
    EXPECT_EQ(sources[0].description, kDriverName);
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(OdbcTest, FailedConnectSaysWhyButNotThePassword)
{
    Odbc odbc;
    EXPECT_FALSE(odbc.connect("no_such_source", "user", kSecret, 5));
    EXPECT_EQ(countMatching(R"(\(Odbc\.cpp:\d+\) Odbc::connect failed: .+)"), 1) << testing::PrintToString(capturedTexts());
    EXPECT_TRUE(odbc.connect("zt_test", "user", kSecret, 5));
    EXPECT_TRUE(noLineHoldsTheSecret());
}

TEST_F(OdbcTest, NeverConnectedAnswersNotConnected)
{
    Odbc odbc;
    OdbcRecordSet result;
    EXPECT_FALSE(odbc.executeQuery("SELECT 1;", result));
    EXPECT_FALSE(odbc.executeQuery(L"SELECT 1;", result));
    EXPECT_FALSE(result.hasQueryResult());
    EXPECT_EQ(countMatching(R"(.*Odbc::executeQuery_local failed: not connected)"), 2);
    OdbcCommand command = odbc.prepareCommand("SELECT 1;");
    EXPECT_EQ(countMatching(R"(.*OdbcCommand::prepare failed: not connected)"), 1);

    captureRecord().clear();
    const OdbcRecordSet *rows = nullptr;
    EXPECT_EQ(command.bind(1, 5), SdkError_NotPrepared);
    EXPECT_EQ(command.executeQuery(&rows), SdkError_NotPrepared);
    EXPECT_EQ(command.executeUpdate(nullptr), SdkError_NotPrepared);
    EXPECT_EQ(rows, nullptr);
    command.reset_bind();
    command.reset();
    command.finalize();
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(OdbcTest, CommandsWriteAndReadEveryType)
{
    Odbc odbc;
    ASSERT_TRUE(odbc.connect("zt_test", "", "", 5));
    OdbcCommand create = odbc.prepareCommand("CREATE TABLE t (i INTEGER, big INTEGER, r REAL, s TEXT, w TEXT, b BLOB);");
    ASSERT_EQ(create.executeUpdate(nullptr), SdkError_Ok);

    OdbcCommand insert = odbc.prepareCommand("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?);");
    const unsigned char blob[] = {0, 1, 0xFE, 0xFF};
    {
        std::string text = "caf\xc3\xa9";
        EXPECT_EQ(insert.bind(1, 7), SdkError_Ok);
        EXPECT_EQ(insert.bind(2, 1LL << 40), SdkError_Ok);
        EXPECT_EQ(insert.bind(3, 0.25), SdkError_Ok);
        EXPECT_EQ(insert.bind(4, text), SdkError_Ok);
        text.assign("changed after the bind");
        EXPECT_EQ(insert.bind(5, std::wstring(L"\u00fcber")), SdkError_Ok);
        EXPECT_EQ(insert.bind(6, static_cast<const void *>(blob), sizeof blob), SdkError_Ok);
    }
    unsigned long long rows = 0;
    EXPECT_EQ(insert.executeUpdate(&rows), SdkError_Ok);
    EXPECT_EQ(rows, 1u);
    // A second row of NULLs.
    insert.reset_bind();
    for (int i = 1; i <= 6; ++i)
        ASSERT_EQ(insert.bind(i, static_cast<const char *>(nullptr), 0), SdkError_Ok) << i;
    EXPECT_EQ(insert.executeUpdate(nullptr), SdkError_Ok);

    OdbcCommand query = odbc.prepareCommand("SELECT i, big, r, s, w, b FROM t ORDER BY rowid;");
    const OdbcRecordSet *result = nullptr;
    ASSERT_EQ(query.executeQuery(&result), SdkError_Ok);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->hasQueryResult());
    ASSERT_TRUE(result->nextRow());
    int i = 0;
    long long big = 0;
    double r = 0;
    std::string s, w;
    unsigned char buffer[16] = {};
    void *data = buffer;
    int size = sizeof buffer;
    EXPECT_TRUE(result->get(1, i));
    EXPECT_TRUE(result->get(2, big));
    EXPECT_TRUE(result->get(3, r));
    EXPECT_TRUE(result->get(4, s));
    EXPECT_TRUE(result->get(5, w));
    EXPECT_TRUE(result->get(6, &data, size));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(big, 1LL << 40);
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(s, "caf\xc3\xa9") << "the bound copy, not the changed string";
    EXPECT_EQ(w, "\xc3\xbc" "ber");
    ASSERT_EQ(size, 4) << "the bytes read, not the capacity";
    EXPECT_EQ(std::memcmp(buffer, blob, 4), 0);

    ASSERT_TRUE(result->nextRow());
    i = 99;
    s = "x";
    size = sizeof buffer;
    EXPECT_TRUE(result->get(1, i));
    EXPECT_EQ(i, 0) << "NULL reads as 0";
    EXPECT_TRUE(result->get(4, s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(result->get(6, &data, size));
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(result->nextRow());

    query.reset();
    EXPECT_FALSE(result->hasQueryResult());
    EXPECT_FALSE(result->nextRow());
    EXPECT_FALSE(result->get(1, i));
    EXPECT_TRUE(capturedTexts().empty());

    OdbcRecordSet direct;
    ASSERT_TRUE(odbc.executeQuery(L"SELECT count(*) FROM t WHERE w = '\u00fcber';", direct));
    ASSERT_TRUE(direct.nextRow());
    EXPECT_TRUE(direct.get(1, i));
    EXPECT_EQ(i, 1);
}

TEST_F(OdbcTest, FailuresAreLines)
{
    Odbc odbc;
    ASSERT_TRUE(odbc.connect("zt_test", "", "", 5));
    // The driver compiles the text only when it runs.
    OdbcCommand broken = odbc.prepareCommand("SELEKT nothing;");
    EXPECT_EQ(broken.executeQuery(nullptr), SdkError_Failed);
    EXPECT_EQ(countMatching(R"(\(OdbcCommand\.cpp:\d+\) OdbcCommand::executeQuery failed: .+)"), 1);
    EXPECT_EQ(broken.executeUpdate(nullptr), SdkError_Failed);
    EXPECT_EQ(countMatching(R"(\(OdbcCommand\.cpp:\d+\) OdbcCommand::executeUpdate failed: .+)"), 1);

    OdbcCommand select = odbc.prepareCommand("SELECT ?;");
    EXPECT_EQ(select.bind(0, 1), SdkError_Failed);
    EXPECT_EQ(countMatching(R"(\(OdbcCommand\.cpp:\d+\) OdbcCommand::bind failed: .+)"), 1);

    OdbcRecordSet result;
    EXPECT_FALSE(odbc.executeQuery("SELECT * FROM missing_table;", result));
    EXPECT_EQ(countMatching(R"(\(Odbc\.cpp:\d+\) Odbc::executeQuery_local failed: .+)"), 1);
    EXPECT_FALSE(result.hasQueryResult());
}

TEST_F(OdbcTest, CopiesShareTheStatementMovesTakeIt)
{
    Odbc odbc;
    ASSERT_TRUE(odbc.connect("zt_test", "", "", 5));
    ASSERT_EQ(odbc.prepareCommand("CREATE TABLE c (v INTEGER);").executeUpdate(nullptr), SdkError_Ok);
    OdbcCommand insert = odbc.prepareCommand("INSERT INTO c VALUES (?);");
    OdbcCommand copy(insert);
    ASSERT_EQ(copy.bind(1, 3), SdkError_Ok);
    EXPECT_EQ(insert.executeUpdate(nullptr), SdkError_Ok) << "the copy's binding is the statement's";

    OdbcCommand moved(std::move(insert));
    EXPECT_EQ(insert.bind(1, 4), SdkError_NotPrepared);
    EXPECT_EQ(moved.executeUpdate(nullptr), SdkError_Ok);

    OdbcRecordSet result;
    ASSERT_TRUE(odbc.executeQuery("SELECT sum(v) FROM c;", result));
    ASSERT_TRUE(result.nextRow());
    int sum = 0;
    EXPECT_TRUE(result.get(1, sum));
    EXPECT_EQ(sum, 6);
}
