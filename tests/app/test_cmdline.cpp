// The program's command line, run as a process: the plan's report exported without a window, in a
// home of its own, beside a running copy of the program that holds the plan.
#include "dataset/clientdataset.h"
#include "support/planfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // A documents folder makes the data folder <home>/Documents/Kalvex/.
        for (const char* sub : {"Documents/Kalvex", ".config", ".local/share", ".cache", "runtime", "out"})
            ASSERT_TRUE(QDir().mkpath(home.filePath(QLatin1String(sub))));
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        planFile = home.filePath("Documents/Kalvex/kalvex.kx");
    }

    QString program() const {
        return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../src/kalvex");
    }

    struct Run {
        int exitCode = -1;
        QString err;
    };
    Run run(const QStringList& args) const {
        Run r;
        if (!QFileInfo(program()).isExecutable()) {
            ADD_FAILURE() << "the program is not built: " << program().toStdString();
            return r;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"Sotrava_Doc", "Sotrava_Dat", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
        env.insert("XDG_CACHE_HOME", home.filePath(".cache"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.filePath("out"));
        p.start(program(), args);
        // No window may wait for a user: the run ends on its own or the test fails.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // The report's text: the text export as it stands, a PDF through pdftotext; empty when the file
    // cannot be read as text here.
    static QString textOf(const QString& file) {
        if (file.endsWith(".pdf")) {
            const QString tool = QStandardPaths::findExecutable("pdftotext");
            if (tool.isEmpty())
                return QString();
            QProcess p;
            p.start(tool, {"-layout", file, "-"});
            p.waitForFinished(60000);
            return QString::fromUtf8(p.readAllStandardOutput());
        }
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The line of the report that starts with `label`, or empty.
    static QString lineOf(const QString& text, const QString& label) {
        for (const QString& line : text.split('\n'))
            if (line.trimmed().startsWith(label))
                return line.simplified();
        return QString();
    }

    QTemporaryDir home;
    QString planFile;
};

TEST_F(CommandLineTest, ExportWritesTheJournalOfTheDefaultPlanByExtension) {
    for (const char* name : {"plan.txt", "plan.pdf"}) {
        SCOPED_TRACE(name);
        const QString target = home.filePath(QStringLiteral("out/") + name);
        // A relative name is taken from the folder the program was started in.
        const Run r = run({"--export", QString::fromLatin1(name)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_TRUE(QFileInfo::exists(target));
        const QString text = textOf(target);
        if (text.isEmpty() && target.endsWith(".pdf")) {
            // Without pdftotext the file can only be recognised as a PDF.
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.read(5) == "%PDF-");
            continue;
        }
        const QString saldo = lineOf(text, "Saldo");
        EXPECT_TRUE(saldo.contains(QRegularExpression("368[.,]34 .*4[.,]?420[.,]00"))) << saldo.toStdString();
    }
    // Nothing of the program's own is written by an export: no plan, no settings.
    EXPECT_FALSE(QFileInfo::exists(planFile));
}

TEST_F(CommandLineTest, AnUnknownExtensionFailsWithItsMessageAndWritesNothing) {
    const Run r = run({"--export", home.filePath("out/plan.xyz")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("Format nicht definiert (.xyz)!")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.filePath("out/plan.xyz")));
}

TEST_F(CommandLineTest, PrintWithoutAPrinterFailsWithItsMessage) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed here; the test prints nothing on it";
    const Run r = run({"--print"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("Kein Drucker eingerichtet!")) << r.err.toStdString();
}

TEST_F(CommandLineTest, ExportReadsThePlanOfARunningCopyWithoutTouchingIt) {
    {
        TClientDataSet plan;
        definePlan(plan);
        addLine(plan, "5", "Sparen", std::nullopt);
        addLine(plan, "51", "Bausparvertrag", 12, -50.25);
        plan.SaveToFile(planFile);
    }
    // The running copy: it holds the plan's lock for as long as it runs.
    QLockFile lock(planFile + ".lock");
    ASSERT_TRUE(lock.tryLock(0));
    QFile f(planFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    const QDateTime written = QFileInfo(planFile).lastModified();

    const Run r = run({"--export", home.filePath("out/plan.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = textOf(home.filePath("out/plan.txt"));
    const QString line = lineOf(text, "51");
    EXPECT_TRUE(line.contains(QRegularExpression("Bausparvertrag .*-50[.,]25 .*-603[.,]00")))
        << line.toStdString();
    EXPECT_TRUE(lineOf(text, "Saldo").contains(QRegularExpression("-50[.,]25 .*-603[.,]00")));

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QFileInfo(planFile).lastModified(), written);
    EXPECT_TRUE(lock.isLocked());
    EXPECT_EQ(QDir(home.filePath("Documents/Kalvex")).entryList(QDir::Files).size(), 2) // plan and lock
        << QDir(home.filePath("Documents/Kalvex")).entryList(QDir::Files).join(' ').toStdString();
}

} // namespace
