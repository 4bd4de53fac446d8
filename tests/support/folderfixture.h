// A fixture that points the program's folders into a temporary folder: a fake program file
// <tmp>/prog/kalvex, documents <tmp>/docs, application data <tmp>/config, and the key store
// <tmp>/config/Harvok/registry.ini. Module state, environment and current folder are restored
// afterwards.
#pragma once

#include "common/folders.h"
#include "common/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        saved = {docDir, appDir, exeDir, dataDir, appDataDir, appTitle, appVersion, productCode};
        savedPortable = portableMode;
        savedEnvMode = envMode;
        savedCwd = QDir::currentPath();
        root = tmp.path() + QLatin1Char('/');
        for (const char* sub : {"prog", "docs", "config"})
            ASSERT_TRUE(QDir().mkpath(root + QLatin1String(sub)));
        setProgramFile(root + QStringLiteral("prog/kalvex"));
        setSpecialDirs(root + QStringLiteral("docs"), root + QStringLiteral("config"));
        setRegStoreFile(root + QStringLiteral("config/Harvok/registry.ini"));
        appTitle = QStringLiteral("Kalvex");
        portableMode = -1;
        envMode = 0;
        qunsetenv("Sotrava_Doc");
        qunsetenv("Sotrava_Dat");
    }

    void TearDown() override {
        qunsetenv("Sotrava_Doc");
        qunsetenv("Sotrava_Dat");
        QDir::setCurrent(savedCwd);
        setProgramFile(QString());
        setSpecialDirs(QString(), QString());
        setRegStoreFile(QString());
        docDir = saved[0];
        appDir = saved[1];
        exeDir = saved[2];
        dataDir = saved[3];
        appDataDir = saved[4];
        appTitle = saved[5];
        appVersion = saved[6];
        productCode = saved[7];
        portableMode = savedPortable;
        envMode = savedEnvMode;
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    QString root; // tmp path with trailing "/"

private:
    QStringList saved;
    int savedPortable = -1;
    int savedEnvMode = -1;
    QString savedCwd;
};

// The folders of an installed program below the temporary folder: program <tmp>/prog/, data
// <tmp>/docs/Kalvex/, application data <tmp>/config/Kalvex/ with the ini file kalvex.ini; not
// portable.
class SettingsFixture : public FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        exeDir = root + "prog/";
        dataDir = root + "docs/Kalvex/";
        appDataDir = root + "config/Kalvex/";
        portableMode = 0;
        iniFile = appDataDir + "kalvex.ini";
    }
    QString iniFile;
};
