/*
 * Tests the report preview window TFPr by running its exec with a report name and a mode: "v"
 * shows the preview, "e" exports to a file, and a bool selects direct print or preview. The
 * fixture gives each test a fresh window with its own report folder and two user data sources. All
 * message, input, file, print and editor dialogs go to a TScriptedDialogs. Each answer is queued
 * before the action that asks for it, and the recorded calls are checked afterwards. The tests
 * cover how a template file takes precedence over the built-in resource, reuse of a loaded
 * template, paging, zoom limits, searching, choosing an export filter, printing to PDF, and the
 * editor round trip.
 */
#include "app/fpr.h"
#include "app/reporteditor.h"
#include "report/export.h"
#include "report/preview.h"
#include "report/report.h"
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"
#include "ui/printer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A template of our own: `rows` rows of 250 mm, so every row fills a page of its own.
QByteArray probeTemplate(int rows) {
    // %1 becomes the row count, so probeTemplate(3) yields rowcount="3". With a 250 mm band, each
    // row takes its own page, which is why ShownProbe asserts 3 pages.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<report name=\"Probe\">\n"
               "  <page paper=\"9\">\n"
               "    <band type=\"MasterData\" name=\"MasterData1\" height=\"250\" rowcount=\"%1\">\n"
               "      <text name=\"Memo1\" left=\"0\" top=\"0\" width=\"100\" height=\"10\">Zeile</text>\n"
               "    </band>\n"
               "  </page>\n"
               "</report>\n")
        .arg(rows)
        .toUtf8();
}

// Records the extension it was made for and writes it into the file, so a test sees which filter
// wrote which file.
class RecordingExport : public ReportExport {
public:
    explicit RecordingExport(QString ext) : m_ext(std::move(ext)) {}
    // Writes "<extension> <page count> <inherited title>", for example ".pdf 3 Kalvex", and
    // ignores the error text parameter. Returns false only when the file cannot be opened for
    // writing.
    bool exportPages(const std::vector<ReportPage>& pages, const QString& fileName, QString*) override {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral("%1 %2 %3").arg(m_ext).arg(pages.size()).arg(title).toUtf8());
        return true;
    }

private:
    QString m_ext;
};

// Each test gets a reports folder under the fixture root and a window built by makeWindow.
// TearDown destroys the window before SettingsFixture::TearDown, so the window goes while the
// fixture's folders and settings still exist.
class PreviewWindow : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        reports = root + QStringLiteral("reports/");
        QDir().mkpath(reports);
        fpr = makeWindow();
    }
    void TearDown() override {
        fpr.reset();
        SettingsFixture::TearDown();
    }

    // Sets ReportPath so that any default from the ini file is overridden. Templates are then
    // looked up only in this test's reports folder.
    std::unique_ptr<TFPr> makeWindow() {
        auto w = std::make_unique<TFPr>();
        w->ReportPath = reports;
        // The sources of the built-in template: one heading line.
        w->Report1->addDataSource(&dbReport);
        w->Report1->addDataSource(&dbVar);
        return w;
    }

    // Keeps only Message calls, so the file, input and print dialogs a test drives do not count as
    // reported errors.
    QStringList messages() const {
        QStringList out;
        for (const auto& c : script.calls())
            if (c.kind == TScriptedDialogs::Kind::Message)
                out << c.text;
        return out;
    }

    // The callback sets only Nr and Bezeichnung. For Anzahl, Betrag, Mon and Jahr it leaves the
    // value it is given unchanged.
    ReportUserSource dbReport{QStringLiteral("frep.dbReport"),
                              QStringLiteral("dbReport"),
                              {QStringLiteral("Nr"), QStringLiteral("Bezeichnung"), QStringLiteral("Anzahl"),
                               QStringLiteral("Betrag"), QStringLiteral("Mon"), QStringLiteral("Jahr")},
                              [](const QString& name, QVariant& value) {
                                  if (name == QLatin1String("Nr"))
                                      value = QStringLiteral("1");
                                  else if (name == QLatin1String("Bezeichnung"))
                                      value = QStringLiteral("Einnahmen");
                              }};
    ReportUserSource dbVar{
        QStringLiteral("frep.dbVar"), QStringLiteral("dbVar"), {QStringLiteral("Titel")}, nullptr};
    // guard is declared after script, so it is constructed after it and destroyed before it. The
    // scripted dialogs therefore stay installed for exactly the lifetime of the fixture.
    TScriptedDialogs script;
    TDialogsGuard guard{&script};
    QString reports;
    std::unique_ptr<TFPr> fpr;
};

// The fixture window is dropped first, so the windows built here are the ones FPr can point at.
// With no ini entry, the folder is dataDir plus "report/". After iniWrite, a newly built window
// takes the ini value exactly as written, with no slash appended.
TEST_F(PreviewWindow, ReportFolderFromTheIniElseTheDataFolder) {
    fpr.reset();
    EXPECT_EQ(TFPr().ReportPath, dataDir + QStringLiteral("report/"));
    ASSERT_TRUE(iniWrite(QString(), QStringLiteral("ReportPath"), reports + QStringLiteral("eigene")));
    TFPr w;
    EXPECT_EQ(w.ReportPath, reports + QStringLiteral("eigene"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Seitenansicht"));
    EXPECT_EQ(w.SaveDialog.Filter, TFPr::saveFilter);
    EXPECT_EQ(FPr, &w);
}

// EditReport 0 shows the edit button only when a file was found. 1 shows the button but keeps it
// disabled when the built-in template is used. -1 ignores an existing file, so that case gets 1
// page and no button even though Journal.fr3 is present.
TEST_F(PreviewWindow, TemplateFileComesBeforeTheResource) {
    struct Case {
        const char* what;
        int editReport;
        bool file;
        int pages;       // 3 from the file, 1 from the built-in template
        bool editButton; // visible
        bool editEnabled;
    };
    const Case cases[] = {
        {"file present", 0, true, 3, true, true},
        {"no file: built-in template", 0, false, 1, false, false},
        {"edit button forced on", 1, false, 1, true, false},
        {"files switched off", -1, true, 1, false, false},
    };
    const QString file = reports + QStringLiteral("Journal.fr3");
    for (const Case& c : cases) {
        // The file is removed before every case so that a file written for an earlier case cannot
        // affect a case that expects the built-in template.
        QFile::remove(file);
        if (c.file)
            writeFile(file, probeTemplate(3));
        script.clear();
        auto w = makeWindow();
        w->EditReport = c.editReport;
        w->exec(QStringLiteral("Journal"), QStringLiteral("v"), QString());
        EXPECT_TRUE(messages().isEmpty()) << c.what << ": " << messages().join('|').toStdString();
        EXPECT_TRUE(w->isVisible()) << c.what;
        EXPECT_EQ(w->Blatt->pageCount(), c.pages) << c.what;
        EXPECT_EQ(w->LastReport, file) << c.what; // the same name whichever source was used
        EXPECT_EQ(w->FR->fileName(), c.pages == 3 ? file : QString()) << c.what;
        EXPECT_EQ(!w->btEdit->isHidden(), c.editButton) << c.what;
        EXPECT_EQ(w->btEdit->isEnabled(), c.editEnabled) << c.what;
        EXPECT_EQ(w->lPage->text(), QStringLiteral("1 / %1").arg(c.pages)) << c.what;
        EXPECT_EQ(w->FR->name(), QStringLiteral("Kalvex")) << c.what;
    }
}

// The error text adds ".fr3" to the bare name. The window is not shown and LastReport stays empty.
// The later exec with an empty name and print true asks nothing at all.
TEST_F(PreviewWindow, MissingTemplateIsReportedAndNothingShown) {
    fpr->exec(QStringLiteral("Fehlt"), QStringLiteral("v"), QString());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().type, TMsgType::Error);
    EXPECT_EQ(script.last().text, QStringLiteral("Report nicht gefunden!\nFehlt.fr3"));
    EXPECT_FALSE(fpr->isVisible());
    EXPECT_TRUE(fpr->LastReport.isEmpty());

    script.clear();
    fpr->exec(QString(), true);
    EXPECT_TRUE(script.calls().isEmpty());
}

// The name is matched with or without ".fr3". While the same template stays loaded, a rewritten
// file (3 pages to 2) and even a removed file still give 3 pages. Only loading another template in
// between makes the next Probe run read the file again.
TEST_F(PreviewWindow, SecondRunReusesTheLoadedTemplate) {
    const QString file = reports + QStringLiteral("Probe.fr3");
    writeFile(file, probeTemplate(3));
    fpr->exec(QStringLiteral("Probe"), false);
    ASSERT_EQ(fpr->Blatt->pageCount(), 3);

    writeFile(file, probeTemplate(2));
    fpr->exec(QStringLiteral("Probe.fr3"), QStringLiteral("v"), QString());
    EXPECT_EQ(fpr->Blatt->pageCount(), 3) << "the changed file was read again";
    QFile::remove(file);
    fpr->exec(QStringLiteral("Probe"), QStringLiteral("v"), QString());
    EXPECT_EQ(fpr->Blatt->pageCount(), 3) << "a removed file ends the loaded template";
    EXPECT_TRUE(messages().isEmpty());

    // Another template in between: the next run reads the file again.
    writeFile(file, probeTemplate(2));
    writeFile(reports + QStringLiteral("Anders.fr3"), probeTemplate(1));
    fpr->exec(QStringLiteral("Anders"), QStringLiteral("v"), QString());
    EXPECT_EQ(fpr->Blatt->pageCount(), 1);
    fpr->exec(QStringLiteral("Probe"), QStringLiteral("v"), QString());
    EXPECT_EQ(fpr->Blatt->pageCount(), 2);
}

// Starts every derived test with Probe shown as a 3-page preview on page 1.
class ShownProbe : public PreviewWindow {
protected:
    void SetUp() override {
        PreviewWindow::SetUp();
        writeFile(reports + QStringLiteral("Probe.fr3"), probeTemplate(3));
        fpr->exec(QStringLiteral("Probe"), QStringLiteral("v"), QString());
        ASSERT_EQ(fpr->Blatt->pageCount(), 3);
    }
};

// The cases run in order, and each starts on the page the previous one left. Entering 0 clamps to
// page 1 and 999 clamps to page 3. Non-numeric text and a cancelled dialog leave page 3 unchanged.
// The G key and a click on the page label open the same question as btGoToClick.
TEST_F(ShownProbe, GoToPageAndPagingKeys) {
    struct Case {
        const char* what;
        std::function<void()> act;
        int page;
    };
    // The answer must be queued before the click, because btGoToClick asks for it synchronously.
    auto input = [this](bool ok, const QString& text) {
        script.answerInput(ok, text);
        fpr->btGoToClick();
    };
    const Case cases[] = {
        {"page 2", [&] { input(true, "2"); }, 2},
        {"page 0 shows page 1", [&] { input(true, "0"); }, 1},
        {"page 999 shows the last page", [&] { input(true, "999"); }, 3},
        {"text does nothing", [&] { input(true, "abc"); }, 3},
        {"cancel does nothing", [&] { input(false, "1"); }, 3},
        {"key G",
         [&] {
             script.answerInput(true, "2");
             QTest::keyClick(fpr.get(), Qt::Key_G, {});
         },
         2},
        {"page label",
         [&] {
             script.answerInput(true, "1");
             fpr->lPage->click();
         },
         1},
        {"End", [&] { QTest::keyClick(fpr.get(), Qt::Key_End); }, 3},
        {"Page Up", [&] { QTest::keyClick(fpr.get(), Qt::Key_PageUp); }, 2},
        {"Home", [&] { QTest::keyClick(fpr.get(), Qt::Key_Home); }, 1},
        {"Page Down", [&] { QTest::keyClick(fpr.get(), Qt::Key_PageDown); }, 2},
        {"next button", [&] { fpr->btNext->click(); }, 3},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(fpr->Blatt->currentPage(), c.page) << c.what;
        EXPECT_EQ(fpr->lPage->text(), QStringLiteral("%1 / 3").arg(c.page)) << c.what;
    }
    // Zero pending answers shows that every one of the four inputs queued above was consumed by an
    // actual question.
    EXPECT_EQ(script.pendingAnswers(), 0);
    const auto& asked = script.calls().first();
    EXPECT_EQ(asked.caption, QStringLiteral("Zu welcher Seite?"));
    EXPECT_EQ(asked.text, QStringLiteral("Bitte Seitenzahl eingeben"));
    EXPECT_TRUE(asked.value.isEmpty());

    // Escape hides the preview window.
    QTest::keyClick(fpr.get(), Qt::Key_Escape);
    EXPECT_FALSE(fpr->isVisible());
}

// 150 presses are enough to reach either limit. '+' and '>' stop at 600 % (zoom 6.0), and '-' and
// '<' stop at 25 % (zoom 0.25). btPage100 returns to 1.0 before each run. Page width gives a zoom
// other than 1.0, and the spin box shows it rounded to whole percent.
TEST_F(ShownProbe, ZoomStaysWithinItsBounds) {
    for (const char key : {'+', '>'}) {
        for (int i = 0; i < 150; ++i)
            QTest::keyClick(fpr.get(), key);
        EXPECT_EQ(fpr->eZoom->value(), 600) << key;
        EXPECT_EQ(fpr->Blatt->zoom(), 6.0) << key;
        fpr->btPage100->click();
        EXPECT_EQ(fpr->Blatt->zoom(), 1.0);
    }
    for (const char key : {'-', '<'}) {
        for (int i = 0; i < 150; ++i)
            QTest::keyClick(fpr.get(), key);
        EXPECT_EQ(fpr->eZoom->value(), 25) << key;
        EXPECT_EQ(fpr->Blatt->zoom(), 0.25) << key;
        fpr->btPage100->click();
    }
    fpr->btPageWidth->click();
    EXPECT_EQ(fpr->eZoom->value(), qRound(fpr->Blatt->zoom() * 100));
    EXPECT_NE(fpr->Blatt->zoom(), 1.0);
}

// Ctrl+F focuses the find box. Each Return moves to the next page containing "zeile" (the match
// ignores case), wrapping from page 3 back to page 1. Shift+F3 then searches backward from page 1
// and wraps to page 3.
TEST_F(ShownProbe, FindBoxGoesThroughThePages) {
    QTest::keyClick(fpr.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(fpr->focusWidget(), fpr->eFind);
    QTest::keyClicks(fpr->eFind, "zeile");
    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(fpr->eFind, Qt::Key_Return);
        pages.push_back(fpr->Blatt->currentPage());
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 1}));
    QTest::keyClick(fpr.get(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(fpr->Blatt->currentPage(), 3);
    EXPECT_EQ(fpr->lPage->text(), QStringLiteral("3 / 3"));
}

TEST_F(PreviewWindow, ExportChoosesTheFilterByExtension) {
    QStringList made;
    // The factory records each extension it is asked for and returns nullptr for one
    // exportForExtension does not know. The window turns that into the "Format nicht definiert"
    // message.
    fpr->exportFactory = [&made](const QString& ext) -> std::unique_ptr<ReportExport> {
        made << ext;
        if (!exportForExtension(ext))
            return nullptr;
        return std::make_unique<RecordingExport>(ext);
    };
    writeFile(reports + QStringLiteral("Probe.fr3"), probeTemplate(3));
    const QString out = root + QStringLiteral("out/");
    QDir().mkpath(out);

    struct Case {
        const char* chosen;
        int filterIndex;
        const char* ext;     // asked of the factory
        const char* written; // file name, empty: nothing
        const char* message;
    };
    // A name without an extension takes it from the filter index: 1 gives .pdf and 4 gives .htm. A
    // typed extension wins over the filter, as with plan.txt under index 1. "Plan.PDF" asks for a
    // lowercase ".pdf" but keeps the file name as typed.
    const Case cases[] = {
        {"plan", 1, ".pdf", "plan.pdf", ""},
        {"plan", 4, ".htm", "plan.htm", ""},
        {"plan.txt", 1, ".txt", "plan.txt", ""},
        {"Plan.PDF", 8, ".pdf", "Plan.PDF", ""},
        {"plan.xyz", 1, ".xyz", "", "Format nicht definiert (.xyz)!"},
    };
    for (const Case& c : cases) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        script.clear();
        made.clear();
        script.answerFile(out + QLatin1String(c.chosen));
        fpr->SaveDialog.FilterIndex = c.filterIndex;
        // Copies is set before each run; the check below shows that an export run resets it to 0.
        fpr->Copies = 3;
        fpr->exec(QStringLiteral("Probe"), QStringLiteral("e"), QString());
        EXPECT_EQ(made, QStringList{QLatin1String(c.ext)}) << c.chosen;
        const QStringList files = QDir(out).entryList(QDir::Files);
        EXPECT_EQ(files, *c.written ? QStringList{QLatin1String(c.written)} : QStringList()) << c.chosen;
        if (*c.written)
            EXPECT_EQ(readFile(out + QLatin1String(c.written)), QByteArray(c.ext) + " 3 Kalvex") << c.chosen;
        EXPECT_EQ(messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
            << c.chosen;
        EXPECT_EQ(fpr->Copies, 0);
        EXPECT_FALSE(fpr->isVisible());
    }

    // The proposed name: report name and the run's start time.
    const auto& dialog = script.calls().first();
    EXPECT_EQ(dialog.kind, TScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(dialog.filter, TFPr::saveFilter);
    // The pattern checks only the shape: 8 digits, an underscore and 6 digits after "Kalvex_".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Kalvex_\\d{8}_\\d{6}$")).match(dialog.value).hasMatch())
        << dialog.value.toStdString();

    // A name without extension that exists is overwritten only on Yes.
    writeFile(out + QStringLiteral("plan.pdf"), "alt");
    // plan.pdf already exists, so a name without an extension asks before writing. mrNo keeps
    // "alt", and mrYes writes the export. TempTitle replaces Kalvex in both the proposed name and
    // the written title, and it is cleared after the run.
    for (const TModalResult answer : {mrNo, mrYes}) {
        script.clear();
        script.answerFile(out + QStringLiteral("plan"));
        script.answerMessage(answer);
        fpr->SaveDialog.FilterIndex = 1;
        fpr->TempTitle = QStringLiteral("Sonder");
        fpr->exec(QStringLiteral("Probe"), QStringLiteral("e"), QString());
        EXPECT_EQ(script.calls().last().text, QStringLiteral("Datei überschreiben?"));
        EXPECT_EQ(readFile(out + QStringLiteral("plan.pdf")),
                  answer == mrYes ? QByteArray(".pdf 3 Sonder") : "alt");
        EXPECT_TRUE(script.calls().first().value.startsWith(QStringLiteral("Sonder_")));
        EXPECT_TRUE(fpr->TempTitle.isEmpty());
    }
}

// Uses the real filter instead of the factory. With filter index 8 and no extension, the file is
// written as plan.txt. E starts the export from the shown preview, and each of the 3 pages
// contributes one "Zeile".
TEST_F(PreviewWindow, ExportWritesThroughTheRealFilter) {
    writeFile(reports + QStringLiteral("Probe.fr3"), probeTemplate(3));
    fpr->exec(QStringLiteral("Probe"), QStringLiteral("v"), QString());
    const QString target = root + QStringLiteral("plan");
    script.answerFile(target);
    fpr->SaveDialog.FilterIndex = 8;
    QTest::keyClick(fpr.get(), Qt::Key_E);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(QString::fromUtf8(readFile(target + QStringLiteral(".txt"))).count(QStringLiteral("Zeile")), 3);
}

// Sends the shared printer to a PDF file. TearDown clears the output file name so that later tests
// do not print into this file.
class PrintingWindow : public ShownProbe {
protected:
    void SetUp() override {
        ShownProbe::SetUp();
        pdf = root + QStringLiteral("druck.pdf");
        currentPrinter().setOutputFormat(QPrinter::PdfFormat);
        currentPrinter().setOutputFileName(pdf);
    }
    void TearDown() override {
        currentPrinter().setOutputFileName(QString());
        ShownProbe::TearDown();
    }
    int printedPages() const {
        const QByteArray bytes = readFile(pdf);
        // Counts page objects by "/Type /Page" followed by a newline, a space or a slash. "/Type
        // /Pages" does not match, because the next character is 's'.
        return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/"));
    }
    QString pdf;
};

// A direct print shows no window. In preview mode, a cancelled print dialog writes nothing, and an
// accepted one (via the D key) prints all 3 pages.
TEST_F(PrintingWindow, PrintsAtOnceOrThroughThePrintDialog) {
    fpr->hide();
    fpr->exec(QStringLiteral("Probe"), true);
    EXPECT_FALSE(fpr->isVisible()) << "a direct print shows no window";
    EXPECT_TRUE(readFile(pdf).startsWith("%PDF"));
    EXPECT_EQ(printedPages(), 3);

    QFile::remove(pdf);
    fpr->exec(QStringLiteral("Probe"), false);
    script.answerPrint(false);
    fpr->btPrintClick();
    EXPECT_FALSE(QFile::exists(pdf));
    script.answerPrint(true);
    QTest::keyClick(fpr.get(), Qt::Key_D);
    EXPECT_EQ(printedPages(), 3);
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join('|').toStdString();

    // Printing disabled: a print becomes a preview, and neither print nor save can run.
    QFile::remove(pdf);
    fpr->hide();
    // With PrintDisabled, a print request opens the preview instead. The P and S keys then open no
    // dialog at all.
    fpr->PrintDisabled = true;
    fpr->exec(QStringLiteral("Probe"), true);
    EXPECT_TRUE(fpr->isVisible());
    EXPECT_FALSE(fpr->btPrint->isEnabled());
    EXPECT_FALSE(fpr->btSave->isEnabled());
    script.clear();
    QTest::keyClick(fpr.get(), Qt::Key_P);
    QTest::keyClick(fpr.get(), Qt::Key_S);
    EXPECT_TRUE(script.calls().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ShownProbe, EditorSavesTheTemplateAndThePreviewFollows) {
    const QString file = reports + QStringLiteral("Probe.fr3");
    // The callback receives the editor as a plain QDialog. It replaces the 3-row XML with a 2-row
    // template, saves, and closes. The file and the preview must then both show 2 pages.
    script.answerForm([](QDialog* form) {
        auto* editor = static_cast<TReportEditor*>(form);
        EXPECT_TRUE(editor->mXml->toPlainText().contains(QStringLiteral("rowcount=\"3\"")));
        editor->mXml->setPlainText(QString::fromUtf8(probeTemplate(2)));
        editor->btSave->click();
        editor->btClose->click();
    });
    fpr->btEditClick();
    EXPECT_EQ(readFile(file), probeTemplate(2));
    EXPECT_EQ(fpr->Blatt->pageCount(), 2);
    EXPECT_EQ(fpr->lPage->text(), QStringLiteral("1 / 2"));
    EXPECT_TRUE(messages().isEmpty());

    // A report without a file has nothing to edit.
    QFile::remove(file);
    fpr->LastReport.clear();
    fpr->exec(QStringLiteral("Journal"), QStringLiteral("v"), QString());
    fpr->btEditClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Report nicht gefunden!")});
}

// The resource name is matched without regard to letter case, but it must include the extension,
// so "Journal" alone is not found.
TEST_F(PreviewWindow, ResourceLookupIgnoresLetterCase) {
    for (const QString& name : {QStringLiteral("Journal.fr3"), QStringLiteral("journal.FR3")})
        EXPECT_TRUE(fpr->LoadFromRes(name)) << name.toStdString();
    for (const QString& name : {QStringLiteral("Journal"), QStringLiteral("Fehlt.fr3")})
        EXPECT_FALSE(fpr->LoadFromRes(name)) << name.toStdString();
}

} // namespace
