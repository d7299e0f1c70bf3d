// SQLite connections, result tables and prepared statements on real database files.
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "filesystem/SQLCommand.h"
#include "filesystem/SQLTable.h"
#include "filesystem/SQLite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace utils;

// Runs the SQLite, SQLTable and SQLCommand wrappers against real databases and compares return
// codes, message text and cell values with fixed expectations. Tests on the SqliteFile fixture
// start with an open connection and an empty table t; the others build their own objects, so they
// can begin closed or unprepared. A command reports its failures through the message of the
// connection it was prepared on. The order of errorMessage() calls matters throughout, because
// reading a stored text hands it out once and leaves "OK" for the next read.
static_assert(!std::is_copy_constructible<SQLCommand>::value && !std::is_copy_assignable<SQLCommand>::value,
              "a copied command would finalize its statement twice");
// Ownership of a connection can be handed over by a move but not shared by a copy; breaking that
// stops the build here instead of failing at run time.
static_assert(!std::is_copy_constructible<SQLite>::value && std::is_move_constructible<SQLite>::value, "");
static_assert(!std::is_copy_assignable<SQLTable>::value && std::is_move_assignable<SQLTable>::value, "");

namespace {

class SqliteFile : public testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running on a half-made database. Inserts that
    // omit id get rising numbers from INTEGER PRIMARY KEY, which the ORDER BY id queries rely on,
    // and the UNIQUE on name is what the duplicate test trips over.
    void SetUp() override
    {
        ASSERT_EQ(db.open(scratch.file("test.db").c_str()), SdkError_Ok);
        ASSERT_EQ(db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, value REAL, data BLOB);",
                             nullptr),
                  SdkError_Ok);
    }

    // The one text of a single-value query.
    std::string queryText(const char *sql)
    {
        SQLTable table;
        // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns a string.
        EXPECT_EQ(db.execute(sql, &table), SdkError_Ok) << db.errorMessage();
        // A result without rows and an SQL NULL both give a null pointer here, so both come back
        // as "<null>". The text is copied into the returned string before the table is destroyed.
        const char *text = table.at(1, 1);
        return text ? text : "<null>";
    }

    // The executeIgnoreResult that takes the SQL text as it is (a call with one argument
    // would be ambiguous with the formatted form).
    SdkError runPlain(const char *sql)
    {
        // The type of the member pointer picks the overload, because its signature has no variadic
        // part.
        SdkError (SQLite::*plain)(const char *) = &SQLite::executeIgnoreResult;
        return (db.*plain)(sql);
    }

    // Members are destroyed in reverse order, so the connection goes before the folder object that
    // its file belongs to.
    ScratchFolder scratch;
    SQLite db;
};

using SqliteFormat = CapturedLogTest;

} // namespace

TEST(Sqlite, MessageStartsAsOkOrEmpty)
{
    SQLite closed;
    EXPECT_EQ(closed.errorMessage(), "OK");
    ScratchFolder scratch;
    SQLite opened(scratch.file("fresh.db").c_str());
    EXPECT_TRUE(opened.isOpen());
    // The first read takes the empty text left by opening and the second finds "OK", so these two
    // lines can't be swapped.
    EXPECT_EQ(opened.errorMessage(), "");
    EXPECT_EQ(opened.errorMessage(), "OK");
}

TEST(Sqlite, ClosedConnectionAnswersNotOpenAndKeepsItsMessage)
{
    SQLite db;
    SQLTable table;
    auto ignore = [](void *, int, char **, char **) { return 0; };
    // Each call is wrapped in a lambda so that one loop can run them all, with the label naming
    // the entry point that failed.
    const std::vector<std::pair<const char *, std::function<SdkError()>>> cases = {
        {"execute", [&] { return db.execute("SELECT 1;", &table); }},
        {"execute formatted", [&] { return db.execute(&table, "SELECT %d;", 1); }},
        {"executeIgnoreResult formatted", [&] { return db.executeIgnoreResult("SELECT %d;", 1); }},
        {"executeAsync", [&] { return db.executeAsync("SELECT 1;", ignore, nullptr); }},
        {"executeAsync formatted", [&] { return db.executeAsync(ignore, nullptr, "SELECT %d;", 1); }},
        {"enableWriteSync", [&] { return db.enableWriteSync(true); }},
        {"startTransaction", [&] { return db.startTransaction(); }},
        {"finishTransaction", [&] { return db.finishTransaction(); }},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.second(), SdkError_NotOpen) << c.first;
    // Eight refused calls leave the message alone, so the return code is the only sign a caller
    // gets.
    EXPECT_EQ(db.errorMessage(), "OK");
}

TEST(Sqlite, OpenFailureLeavesTheConnectionClosed)
{
    ScratchFolder scratch;
    SQLite db;
    // SQLite creates a missing database file but not the folders above it, which makes this path
    // fail to open.
    EXPECT_EQ(db.open(scratch.file("no/such/folder/x.db").c_str()), SdkError_NotOpen);
    EXPECT_FALSE(db.isOpen());
    // The object stays usable after the failed open and can be opened again, here on an in-memory
    // database.
    EXPECT_EQ(db.openInMemory("scratch"), SdkError_Ok);
    EXPECT_EQ(db.execute("CREATE TABLE m (x);", nullptr), SdkError_Ok);
}

TEST_F(SqliteFile, CreatingATableTwiceKeepsSqlitesText)
{
    EXPECT_EQ(db.execute("CREATE TABLE t (x);", nullptr), SdkError_Failed);
    EXPECT_EQ(db.errorMessage(), "table t already exists");
    EXPECT_EQ(db.errorMessage(), "OK");
}

TEST_F(SqliteFile, ResultTableCountsFromOneWithNamesInRowZero)
{
    SQLTable table;
    EXPECT_EQ(db.execute("SELECT * FROM t;", &table), SdkError_Ok);
    // The row of column names isn't counted, so a query that matches nothing has 0 rows.
    EXPECT_EQ(table.rows(), 0);

    ASSERT_EQ(db.execute("INSERT INTO t (name, value) VALUES ('a', 1.5), ('b', NULL);", nullptr), SdkError_Ok);
    ASSERT_EQ(db.execute("SELECT name, value FROM t ORDER BY id;", &table), SdkError_Ok);
    EXPECT_EQ(table.rows(), 2);
    EXPECT_EQ(table.cols(), 2);
    EXPECT_STREQ(table.at(1, 1), "a");
    // Cells are handed out as text whatever the column type, so the REAL 1.5 reads as "1.5".
    EXPECT_STREQ(table.at(1, 2), "1.5");
    EXPECT_STREQ(table.at(0, 1), "name");
    EXPECT_STREQ(table.columnName(2), "value");
    EXPECT_EQ(table.at(2, 2), nullptr) << "NULL";
    // With two rows and two columns, these cells lie at column 0, past row 2, before row 0 and
    // past column 2. They give the same null pointer as an SQL NULL, so a caller can't tell the
    // two apart from at() alone.
    const std::vector<std::pair<int, int>> outside = {{1, 0}, {0, 0}, {3, 1}, {-1, 1}, {1, 3}};
    for (const auto &cell : outside)
        EXPECT_EQ(table.at(cell.first, cell.second), nullptr) << cell.first << "," << cell.second;
    EXPECT_EQ(table.columnName(0), nullptr);
    EXPECT_EQ(table.columnName(3), nullptr);

    SQLTable taken(std::move(table));
    // The moved-from table must behave as an empty one, because it is still queried here.
    EXPECT_EQ(table.rows(), 0);
    EXPECT_EQ(table.at(1, 1), nullptr);
    EXPECT_STREQ(taken.at(2, 1), "b");
    SQLTable other;
    other.swap(taken);
    EXPECT_STREQ(other.at(1, 1), "a");
    // The table named other was empty before the swap, so that emptiness is now in taken.
    EXPECT_EQ(taken.columnName(1), nullptr);
    // A run without a result table releases its result itself (the leak checker sees it).
    EXPECT_EQ(db.execute("SELECT * FROM t;", nullptr), SdkError_Ok);
}

TEST_F(SqliteFile, AsyncRunCallsBackPerRowAndStopsOnRequest)
{
    ASSERT_EQ(runPlain("INSERT INTO t (name) VALUES ('a'), ('b'), ('c');"), SdkError_Ok);
    std::vector<std::string> names;
    // The context pointer carries the vector into a lambda that can't capture. Each value is
    // copied into a std::string, since SQLite's row pointers don't outlive the callback.
    auto collect = [](void *context, int count, char **values, char **) {
        static_cast<std::vector<std::string> *>(context)->push_back(count == 1 ? values[0] : "?");
        return 0;
    };
    EXPECT_EQ(db.executeAsync("SELECT name FROM t ORDER BY id;", collect, &names), SdkError_Ok);
    // The names are compared straight after the call, so despite its name executeAsync has to run
    // the callbacks before it returns.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

    int seen = 0;
    auto stopAtFirst = [](void *context, int, char **, char **) {
        ++*static_cast<int *>(context);
        // A non-zero return asks SQLite to stop. Three rows match, yet seen ends at 1 and the run
        // counts as failed.
        return 1;
    };
    EXPECT_EQ(db.executeAsync("SELECT name FROM t;", stopAtFirst, &seen), SdkError_Failed);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(db.errorMessage(), "query aborted");
}

TEST_F(SqliteFile, TransactionReachesTheFile)
{
    EXPECT_EQ(db.enableWriteSync(true), SdkError_Ok);
    EXPECT_EQ(db.startTransaction(), SdkError_Ok);
    EXPECT_EQ(runPlain("INSERT INTO t (name) VALUES ('kept');"), SdkError_Ok);
    EXPECT_EQ(db.finishTransaction(), SdkError_Ok);
    // Closing and reopening makes the row come from the file rather than from the state of the
    // connection that wrote it.
    db.close();
    EXPECT_FALSE(db.isOpen());
    ASSERT_EQ(db.open(scratch.file("test.db").c_str()), SdkError_Ok);
    EXPECT_EQ(queryText("SELECT name FROM t;"), "kept");
}

TEST_F(SqliteFile, MovedConnectionTakesTheHandleNotTheMessage)
{
    EXPECT_EQ(db.execute("garbage;", nullptr), SdkError_Failed);
    SQLite moved(std::move(db));
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(moved.isOpen());
    // The syntax error stays behind: a move-constructed connection starts with an empty message,
    // while the move-assigned target below keeps its own "OK".
    EXPECT_EQ(moved.errorMessage(), "");
    SQLite target;
    EXPECT_EQ(target.execute("x", nullptr), SdkError_NotOpen);
    target = std::move(moved);
    EXPECT_TRUE(target.isOpen());
    EXPECT_EQ(target.errorMessage(), "OK");
    EXPECT_EQ(target.execute("SELECT * FROM t;", nullptr), SdkError_Ok);
}

TEST_F(SqliteFile, CommandBindsStepsAndReadsEveryType)
{
    SQLCommand insert;
    ASSERT_EQ(insert.prepare(&db, "INSERT INTO t (id, name, value, data) VALUES (?, ?, ?, ?);", -1), SdkError_Ok);
    EXPECT_TRUE(insert.is_prepared());
    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    // 7 shifted left by 33 is 60129542144, too large for 32 bits, so a narrowing on the way in or
    // out would show.
    EXPECT_EQ(insert.bind(1, 7LL << 33), SdkError_Ok);
    // The temporary is gone before the step: the bound text must be SQLite's own copy.
    EXPECT_EQ(insert.bind(2, std::string("temporary text")), SdkError_Ok);
    EXPECT_EQ(insert.bind(3, 2.25), SdkError_Ok);
    {
        // The vector dies at the closing brace, before the step, so the blob must be copied at
        // bind time as well. Its leading 0 byte shows that the length, not a terminator, sets the
        // end.
        std::vector<unsigned char> blob(bytes, bytes + sizeof bytes);
        EXPECT_EQ(insert.bind(4, blob.data(), blob.size()), SdkError_Ok);
    }
    EXPECT_EQ(insert.execute(), SdkError_Ok);
    EXPECT_EQ(insert.remain_data_count(), 0);

    SQLCommand query;
    ASSERT_EQ(query.prepare(&db, std::string("SELECT id, name, value, data, NULL FROM t;")), SdkError_Ok);
    EXPECT_EQ(query.column_count(), 5);
    ASSERT_EQ(query.execute(), SdkError_Ok);
    // This counts the columns of the current row, not the rows left: 5 on a row, 0 once there is
    // none. Parameters are numbered from 1, but the columns read by get() from 0.
    ASSERT_EQ(query.remain_data_count(), 5);
    long long id = 0;
    int small = 0;
    double value = 0;
    std::string name;
    const void *data = nullptr;
    int size = 0;
    EXPECT_TRUE(query.get(0, id));
    EXPECT_EQ(id, 7LL << 33);
    // Reading the REAL 2.25 as an int drops the fraction and gives 2.
    EXPECT_TRUE(query.get(2, small));
    EXPECT_EQ(small, 2);
    EXPECT_TRUE(query.get(2, value));
    EXPECT_EQ(value, 2.25);
    EXPECT_TRUE(query.get(1, name));
    EXPECT_EQ(name, "temporary text");
    ASSERT_TRUE(query.get(3, &data, size));
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);
    name = "untouched";
    // Text and blob reads refuse NULL and leave the output as it was, while the int read below
    // succeeds with 0. A caller that must tell NULL from 0 can't rely on the numeric form.
    EXPECT_FALSE(query.get(4, name)) << "NULL";
    EXPECT_EQ(name, "untouched");
    EXPECT_FALSE(query.get(4, &data, size));
    EXPECT_TRUE(query.get(4, small)) << "NULL reads as 0";
    EXPECT_EQ(small, 0);
    EXPECT_EQ(query.execute(), SdkError_Ok);
    EXPECT_EQ(query.remain_data_count(), 0) << "the end of the rows";

    query.reset();
    ASSERT_EQ(query.execute(), SdkError_Ok);
    EXPECT_EQ(query.remain_data_count(), 5) << "a reset runs again";
    query.finalize();
    EXPECT_FALSE(query.is_prepared());
}

TEST_F(SqliteFile, EmptyTextAndEmptyBlobReadAsNothing)
{
    ASSERT_EQ(runPlain("INSERT INTO t (name, data) VALUES ('', x'');"), SdkError_Ok);
    SQLCommand query;
    ASSERT_EQ(query.prepare(&db, "SELECT name, data FROM t;", -1), SdkError_Ok);
    ASSERT_EQ(query.execute(), SdkError_Ok);
    std::string text = "before";
    const void *data = &text;
    int size = 99;
    // An empty value is reported just like NULL: false, with the output untouched. Callers have to
    // preset a default they can live with.
    EXPECT_FALSE(query.get(0, text));
    EXPECT_EQ(text, "before");
    EXPECT_FALSE(query.get(1, &data, size));
    EXPECT_EQ(size, 99);
}

TEST_F(SqliteFile, WideTextBindsAsUtf8UpToItsLength)
{
    SQLCommand insert;
    ASSERT_EQ(insert.prepare(&db, "INSERT INTO t (id, name) VALUES (?, ?);", -1), SdkError_Ok);
    const struct
    {
        int id;
        std::function<SdkError()> bind;
        const char *stored;
        const char *characters;
    } cases[] = {
        {1, [&] { return insert.bind(2, L"h\u00e9llo\u20ac", -1); }, "h\xc3\xa9llo\xe2\x82\xac", "6"},
        {2, [&] { return insert.bind(2, L"h\u00e9llo", 2); }, "h\xc3\xa9", "2"},
        {3, [&] { return insert.bind(2, std::wstring(L"\U0001F600!")); }, "\xf0\x9f\x98\x80!", "2"},
    };
    for (const auto &c : cases) {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // comes before the new values.
        insert.reset();
        ASSERT_EQ(insert.bind(1, c.id), SdkError_Ok);
        ASSERT_EQ(c.bind(), SdkError_Ok) << c.id;
        ASSERT_EQ(insert.execute(), SdkError_Ok) << db.errorMessage();
        const std::string where = " FROM t WHERE id = " + std::to_string(c.id) + ";";
        EXPECT_EQ(queryText(("SELECT name" + where).c_str()), c.stored) << c.id;
        // SQLite's length() counts characters, not bytes, which checks that the stored bytes are
        // decoded as UTF-8.
        EXPECT_EQ(queryText(("SELECT length(name)" + where).c_str()), c.characters) << c.id;
    }
}

TEST_F(SqliteFile, ConstraintAndLockAndBadIndexHaveTheirCodes)
{
    ASSERT_EQ(runPlain("INSERT INTO t (name) VALUES ('one');"), SdkError_Ok);
    SQLCommand insert;
    ASSERT_EQ(insert.prepare(&db, "INSERT INTO t (name) VALUES (?);", -1), SdkError_Ok);
    ASSERT_EQ(insert.bind(1, "one", -1), SdkError_Ok);
    EXPECT_EQ(insert.execute(), SdkError_Duplicate);
    EXPECT_EQ(db.errorMessage(), "UNIQUE constraint failed: t.name");

    insert.reset();
    EXPECT_EQ(insert.bind(5, 1), SdkError_Failed);
    EXPECT_EQ(db.errorMessage(), "column index out of range");
    // A reset alone keeps the bindings, so "one" would still be bound and fail as a duplicate
    // again.
    insert.reset_bind();
    EXPECT_EQ(insert.execute(), SdkError_Ok) << "a cleared binding is NULL, which UNIQUE allows";

    // A second connection to the same file takes the exclusive lock, so the insert through db
    // can't write until the COMMIT.
    SQLite holder(scratch.file("test.db").c_str());
    ASSERT_EQ(holder.execute("BEGIN EXCLUSIVE;", nullptr), SdkError_Ok);
    insert.reset();
    ASSERT_EQ(insert.bind(1, "two", -1), SdkError_Ok);
    EXPECT_EQ(insert.execute(), SdkError_Busy);
    EXPECT_EQ(db.errorMessage(), "OK") << "a busy step keeps the message";
    ASSERT_EQ(holder.execute("COMMIT;", nullptr), SdkError_Ok);
    // No new bind is needed: "two" survives the reset, and the count below shows that it was
    // stored exactly once.
    insert.reset();
    EXPECT_EQ(insert.execute(), SdkError_Ok) << "stepped again once the lock is gone";
    EXPECT_EQ(queryText("SELECT count(*) FROM t WHERE name = 'two';"), "1");

    SQLCommand bad;
    EXPECT_EQ(bad.prepare(&db, "SELEKT 1;", -1), SdkError_Failed);
    EXPECT_EQ(db.errorMessage(), "near \"SELEKT\": syntax error");
    EXPECT_FALSE(bad.is_prepared());
}

TEST(SqliteCommand, UnpreparedCommandAnswersNotPrepared)
{
    SQLCommand command;
    const unsigned char byte = 1;
    // Every bind overload listed has its own entry, since a missing check in one wouldn't show
    // through the others.
    const std::vector<std::pair<const char *, std::function<SdkError()>>> cases = {
        {"null", [&] { return command.bind(1, nullptr); }},
        {"int", [&] { return command.bind(1, 1); }},
        {"long long", [&] { return command.bind(1, 1LL); }},
        {"double", [&] { return command.bind(1, 1.0); }},
        {"text", [&] { return command.bind(1, "x", -1); }},
        {"string", [&] { return command.bind(1, std::string("x")); }},
        {"wide", [&] { return command.bind(1, L"x", -1); }},
        {"wstring", [&] { return command.bind(1, std::wstring(L"x")); }},
        {"blob", [&] { return command.bind(1, &byte, 1ULL); }},
        {"execute", [&] { return command.execute(); }},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.second(), SdkError_NotPrepared) << c.first;
    int i = 5;
    long long ll = 5;
    double d = 5;
    std::string s = "s";
    const void *data = nullptr;
    int size = 0;
    EXPECT_FALSE(command.get(0, i));
    EXPECT_FALSE(command.get(0, ll));
    EXPECT_FALSE(command.get(0, d));
    EXPECT_FALSE(command.get(0, s));
    EXPECT_FALSE(command.get(0, &data, size));
    EXPECT_EQ(i, 5);
    // -1 means there is no statement at all, as distinct from the 0 of a statement without a
    // current row.
    EXPECT_EQ(command.remain_data_count(), -1);
    EXPECT_EQ(command.column_count(), -1);
    // These calls have to tolerate a command that never held a statement.
    command.reset();
    command.reset_bind();
    command.finalize();
    EXPECT_FALSE(command.is_prepared());
}

TEST_F(SqliteFormat, TextConversionsThatPasteUnquotedAreRefused)
{
    ScratchFolder scratch;
    SQLite db(scratch.file("f.db").c_str());
    ASSERT_EQ(db.execute("CREATE TABLE t (name TEXT);", nullptr), SdkError_Ok);
    const char *attack = "x'); DROP TABLE t;--";
    SQLTable table;
    auto ignore = [](void *, int, char **, char **) { return 0; };
    // Flags, width and precision may stand between the percent sign and the letter, so looking for
    // a bare "%s" would miss the last two entries.
    const std::vector<std::pair<const char *, std::function<SdkError()>>> refused = {
        {"execute %s", [&] { return db.execute(&table, "INSERT INTO t VALUES ('%s');", attack); }},
        {"executeIgnoreResult %z", [&] { return db.executeIgnoreResult("INSERT INTO t VALUES ('%z');", attack); }},
        {"executeAsync %-10s", [&] { return db.executeAsync(ignore, nullptr, "SELECT '%-10s';", attack); }},
        {"execute %.*s", [&] { return db.execute(&table, "SELECT '%.*s';", 3, attack); }},
    };
    for (const auto &c : refused) {
        // Cleared for each case, so the count of 1 below means one log line per refused call.
        captureRecord().clear();
        EXPECT_EQ(c.second(), SdkError_InvalidArgument) << c.first;
        EXPECT_EQ(countMatching(R"(\(SQLite\.cpp:\d+\) SQLite::\w+ refused the format: %s and %z paste text unquoted, use %q, %Q or %w)"),
                  1)
            << c.first;
    }
    // formatSQL returns a string, not a code, so a refusal shows as empty text.
    EXPECT_EQ(SQLite::formatSQL("SELECT '%s';", attack), "");

    // "%%" is a literal percent, so the s after it is no conversion. %Q adds the outer quotes and
    // doubles inner ones, turning it's into 'it''s', and writes a null pointer as a bare NULL.
    EXPECT_EQ(SQLite::formatSQL("SELECT 100%%s, %d, %Q, %Q;", 5, "it's", static_cast<const char *>(nullptr)),
              "SELECT 100%s, 5, 'it''s', NULL;");
    EXPECT_EQ(SQLite::formatSQL("SELECT \"%w\";", "a\"b"), "SELECT \"a\"\"b\";");
    EXPECT_EQ(db.executeIgnoreResult("INSERT INTO t VALUES (%Q);", attack), SdkError_Ok);
    // Unlike %Q, %q only doubles the inner quotes, so the format has to supply the surrounding
    // ones itself.
    EXPECT_EQ(db.execute(&table, "SELECT name FROM t WHERE name = '%q';", attack), SdkError_Ok);
    ASSERT_EQ(table.rows(), 1);
    EXPECT_STREQ(table.at(1, 1), attack) << "the text stayed data and the table stayed";
}
