/*
 * Shared fixture that gives a test its own configuration folder through XDG_CONFIG_HOME and the
 * application name, restores both afterwards, and offers helpers to write and read the profile
 * list there.
 */
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the per-user configuration location at a fresh folder for one test.
class ProfileFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_oldName = QCoreApplication::applicationName();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        // Must match the folder name in configDir, or the helpers and the tested code would look
        // in different places.
        QCoreApplication::setApplicationName(QStringLiteral("Zentrel"));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        QCoreApplication::setApplicationName(m_oldName);
    }
    QString configDir() const { return m_home.path() + QStringLiteral("/Zentrel"); }
    QString listFile() const { return configDir() + QStringLiteral("/profiles.json"); }
    void writeList(const QByteArray &text)
    {
        // The temporary folder starts without this subfolder, and QFile does not create folders.
        QDir().mkpath(configDir());
        QFile f(listFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readList() const
    {
        // A file that cannot be opened reads as empty.
        QFile f(listFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    QByteArray m_oldConfig;
    QString m_oldName;
};
