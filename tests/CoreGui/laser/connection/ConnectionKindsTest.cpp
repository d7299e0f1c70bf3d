/*
 * Checks the table of connection kinds: its order, the lookup by id, the factories behind it and
 * the language of its titles. The table outlives a single test, so tests that need a fresh one
 * clear it before registering, because registering over a filled table leaves its entries as they
 * are.
 */
#include "ConnectionKind.h"
#include "ConnectionKinds.h"
#include "Connection_Serial_Async.h"
#include "Connection_Serial_Sync.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace {
// Answers every text of the "Connection" context in a made-up language.
class ShoutingTranslator : public QTranslator
{
public:
    // A translator that has loaded no file counts as empty by default; this one answers from code.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // The null string tells Qt that there is no translation here, so other contexts keep their
        // usual text.
        return QLatin1String(context) == QLatin1String("Connection") ? QString::fromLatin1(source).toUpper()
                                                                      : QString();
    }
};
}

TEST(ConnectionKinds, TableOrderAndLookup)
{
    clearConnectionKinds();
    registerConnectionKinds();
    registerConnectionKinds();
    QVector<int> ids;
    for (const ConnectionKind &k : connectionKinds())
        ids.append(k.id);
    EXPECT_EQ(ids, (QVector<int>{1, 5, 3, 2, 0, 7, 4, 10}));
    EXPECT_EQ(connectionKindEntry(6), nullptr);
    ASSERT_NE(connectionKindEntry(10), nullptr);
    EXPECT_EQ(connectionKindEntry(10)->internalName, QStringLiteral("None"));
    EXPECT_EQ(connectionKindEntry(4)->title, QStringLiteral("Zentrel Bridge"));
    EXPECT_EQ(connectionForKind(6, true), nullptr);
}

TEST(ConnectionKinds, EveryFactoryMakesItsKind)
{
    registerConnectionKinds();
    for (const ConnectionKind &k : connectionKinds()) {
        // The caller owns the object that the factory returns.
        std::unique_ptr<Connection> c(connectionForKind(k.id, false));
        ASSERT_TRUE(c) << k.id;
        EXPECT_EQ(c->Kind(), k.id);
        EXPECT_FALSE(c->IsOpen());
    }
    // For kind 0 the flag selects the class: true gives the asynchronous one, false the
    // synchronous one.
    std::unique_ptr<Connection> async(connectionForKind(0, true));
    std::unique_ptr<Connection> sync(connectionForKind(0, false));
    EXPECT_NE(dynamic_cast<Connection_Serial_Async *>(async.get()), nullptr);
    EXPECT_NE(dynamic_cast<Connection_Serial_Sync *>(sync.get()), nullptr);
}

TEST(ConnectionKinds, TitlesTakeTheLanguageOfRegistration)
{
    clearConnectionKinds();
    ShoutingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    registerConnectionKinds();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(connectionKindEntry(4)->title, QStringLiteral("ZENTREL BRIDGE"));
    EXPECT_EQ(connectionKindEntry(4)->internalName, QStringLiteral("TCP_R"));
    // Titles are stored as text at registration, so neither removing the translator nor
    // registering again changes them; only clearing first does.
    registerConnectionKinds();
    EXPECT_EQ(connectionKindEntry(4)->title, QStringLiteral("ZENTREL BRIDGE"));
    clearConnectionKinds();
    registerConnectionKinds();
    EXPECT_EQ(connectionKindEntry(4)->title, QStringLiteral("Zentrel Bridge"));
}
