/*
 * Shows, prints or exports reports. A template is found by name, either as a file under ReportPath
 * or as an embedded resource, then prepared and handed to the ReportPreview, the printer or an
 * exporter picked by file extension. Toolbar buttons, keys and the wheel all route to the page,
 * zoom, find, edit, print and save handlers, which move the preview and refresh the page counter
 * through showPageNo. FR names the report in use and LastReport the template file already loaded
 * into Report1, so a repeated name skips the reload; TempTitle and Copies are one-shot settings
 * consumed by the next run.
 */
#include "app/fpr.h"

#include "app/reporteditor.h"
#include "common/datetime.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/settings.h"
#include "common/strutil.h"
#include "report/export.h"
#include "report/preview.h"
#include "report/previewprint.h"
#include "report/report.h"
#include "ui/printer.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <exception>

TFPr* FPr = nullptr;

// Description and pattern alternate, separated by '|'; exportTo takes the pattern of entry n at
// index 2n-1, so FilterIndex counts from 1.
const QString TFPr::saveFilter =
    QStringLiteral("PDF Dokument (*.pdf)|*.pdf|Word Dokument (*.rtf)|*.rtf|Excel (*.xls)|*.xls|HTML Dokument "
                   "(*.htm,*.html)|*.htm;*.html|JPEG-Grafikdatei (*.jpg,*.jpeg)|*.jpg;*.jpeg|Gif-Datei "
                   "(*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|Text (*.txt)|*.txt");

// Key given to scramble for resource templates that do not start as plain XML.
const QString TFPr::templateKey = QStringLiteral("Kx7#qLm2Rv9pZ");

namespace {

QString repNotFound() {
    return textOf(QStringLiteral("TFPr.e_repnotfound"), QStringLiteral("Report nicht gefunden!"));
}

// The extension with its dot, lower case; empty when the file part has no dot.
QString extensionOf(const QString& fileName) {
    const QString file = QFileInfo(fileName).fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot).toLower();
}

} // namespace

// Outside any namespace, as the resource initialiser must be.
static void initReportResources() {
    Q_INIT_RESOURCE(report);
}

TFPr::TFPr(QWidget* parent) : QMainWindow(parent) {
    // The templates are linked from a static library, where nothing else would pull them in.
    initReportResources();
    FPr = this;
    setObjectName(QStringLiteral("FPr"));
    Report1 = new Report(this);
    Report1->setObjectName(QStringLiteral("Report1"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QWidget(central);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(2);

    // SP_CustomBase stands for "no icon"; with an icon, an empty text makes the button icon-only,
    // otherwise the text sits beside the icon.
    auto button = [this, bar](const char* name, const QString& text, const QString& hint,
                              QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        if (icon != QStyle::SP_CustomBase) {
            b->setIcon(style()->standardIcon(icon));
            b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        }
        bar->addWidget(b);
        return b;
    };
    auto separator = [bar] { bar->addSpacing(10); };

    // The page counter shows "current / count" and, when clicked, also opens the go-to-page
    // question.
    lPage = button("lPage", QStringLiteral("0 / 0"), QStringLiteral("gehe zu Seite..."));
    lPage->setMinimumWidth(70);
    btThumbNail = button("btThumbNail", QStringLiteral("Miniaturen"), QStringLiteral("ThumbNail"));
    btThumbNail->setCheckable(true);
    separator();
    btPage100 = button("btPage100", QStringLiteral("100"), QStringLiteral("Zoom 100%"));
    btPageWidth = button("btPageWidth", QStringLiteral("Breite"), QStringLiteral("Seitenbreite"));
    btPageZoom = button("btPageZoom", QStringLiteral("Seite"), QStringLiteral("Ganze Seite"));
    eZoom = new QSpinBox(ToolBar1);
    eZoom->setObjectName(QStringLiteral("eZoom"));
    // Zoom in percent, 25 to 600 in steps of 5; the '+' and '-' keys move it one step.
    eZoom->setRange(25, 600);
    eZoom->setSingleStep(5);
    eZoom->setValue(100);
    eZoom->setSuffix(QStringLiteral(" %"));
    bar->addWidget(eZoom);
    separator();
    btFirst = button("btFirst", QString(), QStringLiteral("erste Seite"), QStyle::SP_MediaSkipBackward);
    btPrior = button("btPrior", QString(), QStringLiteral("vorherige Seite"), QStyle::SP_MediaSeekBackward);
    btNext = button("btNext", QString(), QStringLiteral("nächste Seite"), QStyle::SP_MediaSeekForward);
    btLast = button("btLast", QString(), QStringLiteral("letzte Seite"), QStyle::SP_MediaSkipForward);
    btGoTo = button("btGoTo", QStringLiteral("Gehe zu"), QStringLiteral("gehe zu Seite..."));
    separator();
    eFind = new QLineEdit(ToolBar1);
    eFind->setObjectName(QStringLiteral("eFind"));
    eFind->setPlaceholderText(QStringLiteral("Suchen (Strg+F)"));
    eFind->setToolTip(QStringLiteral("Suchen: Enter sucht weiter, F3 / Umschalt+F3"));
    eFind->setClearButtonEnabled(true);
    eFind->setMaximumWidth(200);
    bar->addWidget(eFind);
    bar->addStretch();
    btEdit = button("btEdit", QStringLiteral("Bearbeiten"), QStringLiteral("Edit Report"),
                    QStyle::SP_FileDialogDetailedView);
    btSave = button("btSave", QStringLiteral("Speichern"), QStringLiteral("Seite speichern"),
                    QStyle::SP_DialogSaveButton);
    btSetup = button("btSetup", QStringLiteral("Drucker"), QStringLiteral("Printer Setup"),
                     QStyle::SP_ComputerIcon);
    btPrint = button("btPrint", QStringLiteral("Drucken"), QStringLiteral("Drucken..."), QStyle::SP_FileIcon);
    btClose = button("btClose", QStringLiteral("Schliessen"), QStringLiteral("Schliessen"),
                     QStyle::SP_DialogCloseButton);

    Blatt = new ReportPreview(central);
    Blatt->setObjectName(QStringLiteral("Blatt"));
    layout->addWidget(ToolBar1);
    layout->addWidget(Blatt, 1);
    setCentralWidget(central);

    connect(lPage, &QToolButton::clicked, this, [this] { btGoToClick(); });
    connect(btThumbNail, &QToolButton::clicked, this, [this] { btThumbNailClick(); });
    connect(btPage100, &QToolButton::clicked, this, [this] { btPage100Click(); });
    connect(btPageWidth, &QToolButton::clicked, this, [this] { btPageWidthClick(); });
    connect(btPageZoom, &QToolButton::clicked, this, [this] { btPageZoomClick(); });
    // Every value change sets the preview zoom, which is why the page-width and whole-page
    // handlers block this signal.
    connect(eZoom, &QSpinBox::valueChanged, this, [this] { eZoomChange(); });
    connect(btFirst, &QToolButton::clicked, this, [this] { btFirstClick(); });
    connect(btPrior, &QToolButton::clicked, this, [this] { btPriorClick(); });
    connect(btNext, &QToolButton::clicked, this, [this] { btNextClick(); });
    connect(btLast, &QToolButton::clicked, this, [this] { btLastClick(); });
    connect(btGoTo, &QToolButton::clicked, this, [this] { btGoToClick(); });
    connect(btEdit, &QToolButton::clicked, this, [this] { btEditClick(); });
    connect(btSave, &QToolButton::clicked, this, [this] { btSaveClick(); });
    connect(btSetup, &QToolButton::clicked, this, [this] { btSetupClick(); });
    connect(btPrint, &QToolButton::clicked, this, [this] { btPrintClick(); });
    connect(btClose, &QToolButton::clicked, this, [this] { btCloseClick(); });
    connect(eFind, &QLineEdit::returnPressed, this, [this] { eFindChange(); });
    connect(Blatt, &ReportPreview::clicked, this, [this] { BlattClick(); });
    connect(Blatt, &ReportPreview::pageChanged, this, [this] { BlattPageChanged(); });
    // Runs after all widgets exist, since it names Report1 and resizes the finished window.
    FormCreate();
}

TFPr::~TFPr() {
    if (FPr == this)
        FPr = nullptr;
}

void TFPr::FormCreate() {
    setWindowTitle(QStringLiteral("Seitenansicht"));
    LastReport.clear();
    FR = Report1;
    Title = applicationTitle();
    TempTitle.clear();
    Copies = 0;
    PrintDisabled = false;
    Modal = false;
    EditReport = 0;
    // An empty ini entry falls back to the "report/" folder under dataDir.
    ReportPath = iniRead(QString(), QStringLiteral("ReportPath")).toString();
    if (ReportPath.isEmpty())
        ReportPath = dataDir + QStringLiteral("report/");
    SaveDialog.Filter = saveFilter;
    // Maps an extension such as ".pdf" to an exporter; exportTo reports an error when it returns
    // none.
    exportFactory = [](const QString& ext) { return exportForExtension(ext); };
    Report1->setName(applicationTitle());
    resize(800, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// "Liste" becomes "Liste.fr3" and is resolved in ReportPath. An existing file is loaded unless it
// is already LastReport; otherwise the resource "Liste_fr3" is tried. A negative EditReport skips
// the file and goes straight to the resources.
void TFPr::exec(const QString& name, const QString& cmd, const QString& option) {
    if (name.isEmpty())
        return;
    QString n = name;
    if (QFileInfo(n).suffix().isEmpty())
        n += QStringLiteral(".fr3");
    QString folder = ReportPath;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString f = getFileName(n, folder);

    if (EditReport >= 0 && QFileInfo(f).isFile()) {
        if (f != LastReport && !Report1->loadFromFile(f)) {
            // The report keeps its previous template, so LastReport still names it.
            errMsg(Report1->lastError());
            return;
        }
        LastReport = f;
        exec(Report1, cmd, option);
        return;
    }
    // A name equal to LastReport reuses whatever template Report1 already holds, whether it came
    // from a file or a resource.
    if (f == LastReport || LoadFromRes(n)) {
        LastReport = f;
        exec(Report1, cmd, option);
        return;
    }
    errMsg(repNotFound() + QLatin1Char('\n') + n);
}

// The command "p" prints and "e" exports; anything else, including an empty command, shows the
// preview. PrintDisabled greys out print and save and turns "p" into a preview.
void TFPr::exec(Report* report, const QString& cmd, const QString& option) {
    Q_UNUSED(option)
    if (!report)
        return;
    QString c = cmd;
    if (PrintDisabled) {
        btPrint->setEnabled(false);
        btSave->setEnabled(false);
        if (c == QLatin1String("p"))
            c.clear();
    }
    // FRDatum stamps this run; btSaveClick builds the default file name from it.
    FR = report;
    FRDatum = toTDateTime(QDateTime::currentDateTime());
    FRDatumE = FRDatum;
    // TempTitle names one run only and is cleared; otherwise Title is used, then the application
    // title.
    QString name = Title;
    if (!TempTitle.isEmpty()) {
        name = TempTitle;
        TempTitle.clear();
    }
    if (name.isEmpty())
        name = applicationTitle();
    report->setName(name);
    btEdit->setToolTip(QStringLiteral("Edit Report:\n") + report->fileName());
    setPrinter();

    if (c == QLatin1String("p") || c == QLatin1String("e")) {
        // Copies also applies to one run only: 0 or less prints one copy, and the field is reset
        // to 0 for the next call.
        const int copies = std::max(1, Copies);
        Copies = 0;
        if (!report->prepare()) {
            errMsg(report->lastError());
            return;
        }
        if (c == QLatin1String("p")) {
            QString error;
            // A range of 0 to 0 is what btPrintClick passes when all pages are chosen.
            if (!printReportPages(report->pages(), currentPrinter(), 0, 0, copies, &error))
                errMsg(error);
        } else {
            // Export goes through the save dialog; with the window hidden, exportTo takes the
            // pages just prepared in FR rather than the preview's pages.
            btSaveClick();
        }
        return;
    }
    if (isMinimized())
        showNormal();
    runPreview(report);
}

void TFPr::runPreview(Report* report) {
    if (!report->prepare()) {
        errMsg(report->lastError());
        return;
    }
    Blatt->setPages(report->pages());
    // Forgetting the last search text makes the next Enter start a new search on the new pages.
    m_lastFind.clear();
    if (isVisible())
        updateEditButton(); // FormShow does it when the window appears
    // Modal makes the window application-modal for this showing; FormClose sets it back to
    // non-modal.
    setWindowModality(Modal ? Qt::ApplicationModal : Qt::NonModal);
    show();
    raise();
    activateWindow();
    showPageNo();
}

void TFPr::exec(const QString& name, bool print) {
    exec(name, print ? QStringLiteral("p") : QStringLiteral("v"), QString());
}

void TFPr::exec(Report* report, bool print) {
    exec(report, print ? QStringLiteral("p") : QStringLiteral("v"), QString());
}

// "Liste.fr3" becomes "Liste_fr3" ('.' to '_', '*' to 'x') and is matched without regard to case
// in :/report, the last match winning. The file name is cleared first, so a resource template has
// no file for the edit button. The result is false when no entry matches, the data cannot be read,
// it is shorter than 5 bytes or loading throws. Data starting with "<?xml" is loaded as it is;
// anything else is run through scramble with templateKey between two ANSI conversions.
bool TFPr::LoadFromRes(const QString& name, Report* report) {
    Report* r = report ? report : Report1;
    r->setFileName(QString());
    QString resName = name;
    resName.replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char('*'), QLatin1Char('x'));
    // Resource names compare without regard to case.
    QString path;
    const QDir dir(QStringLiteral(":/report"));
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(resName, Qt::CaseInsensitive) == 0)
            path = dir.filePath(entry);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 5)
        return false;
    try {
        if (data.startsWith("<?xml"))
            return r->loadFromData(data);
        return r->loadFromData(toAnsi(scramble(fromAnsi(data), templateKey)));
    } catch (...) {
        return false;
    }
}

void TFPr::setPrinter() {
    // Passes the current printer's name to FR, or to Report1 when FR is null; an exception here
    // only leaves the old printer name in place.
    Report* r = FR ? FR : Report1;
    try {
        r->setPrinterName(currentPrinter().printerName());
    } catch (...) {
    }
}

void TFPr::showPageNo() {
    lPage->setText(QStringLiteral("%1 / %2").arg(Blatt->currentPage()).arg(Blatt->pageCount()));
}

// EditReport above 0 always shows the edit button, 0 shows it only when the template file exists,
// and below 0 hides it; it is enabled only when a file name exists, so a resource template leaves
// it disabled.
void TFPr::updateEditButton() {
    const QString file = FR ? FR->fileName() : QString();
    bool visible = EditReport > 0;
    if (EditReport == 0)
        visible = !file.isEmpty() && QFileInfo::exists(file);
    btEdit->setVisible(visible);
    btEdit->setEnabled(!file.isEmpty());
}

void TFPr::FormShow() {
    updateEditButton();
    Blatt->setThumbnailsVisible(btThumbNail->isChecked());
    Blatt->setFocus();
}

void TFPr::FormClose() {
    // Nothing runs in the background of the preview; the pages stay for the next showing.
    setWindowModality(Qt::NonModal);
}

// The Find shortcut focuses and selects the search field; other keys with Ctrl or Alt are left to
// the window. The result tells keyPressEvent whether the key was used.
bool TFPr::FormKeyDown(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        eFind->setFocus(Qt::ShortcutFocusReason);
        eFind->selectAll();
        return true;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        btCloseClick();
        return true;
    case Qt::Key_PageUp:
        btPriorClick();
        return true;
    case Qt::Key_PageDown:
        btNextClick();
        return true;
    case Qt::Key_End:
        btLastClick();
        return true;
    case Qt::Key_Home:
        btFirstClick();
        return true;
    case Qt::Key_F3:
        // Shift+F3 searches backward, F3 alone forward.
        if (event->modifiers() & Qt::ShiftModifier)
            Blatt->findPrevious();
        else
            Blatt->findNext();
        return true;
    default:
        return false;
    }
}

// Printable characters reach here only when FormKeyDown did not use the key; each letter works in
// upper and lower case.
bool TFPr::FormKeyPress(QChar key) {
    switch (key.unicode()) {
    case '+':
    case '>':
        eZoom->stepBy(1);
        return true;
    case '-':
    case '<':
        eZoom->stepBy(-1);
        return true;
    case 'D':
    case 'd':
    case 'P':
    case 'p':
        btPrintClick();
        return true;
    case 'E':
    case 'e':
    case 'S':
    case 's':
        btSaveClick();
        return true;
    case 'G':
    case 'g':
        btGoToClick();
        return true;
    default:
        return false;
    }
}

void TFPr::FormMouseWheel(int delta) {
    Blatt->scrollByWheel(delta);
}

void TFPr::BlattClick() {
    Blatt->setFocus();
}

void TFPr::BlattPageChanged() {
    showPageNo();
}

void TFPr::btFirstClick() {
    Blatt->first();
    showPageNo();
}

void TFPr::btPriorClick() {
    Blatt->prior();
    showPageNo();
}

void TFPr::btNextClick() {
    Blatt->next();
    showPageNo();
}

void TFPr::btLastClick() {
    Blatt->last();
    showPageNo();
}

// A cancelled dialog or text that is not a whole number changes nothing; otherwise the number goes
// to setPage as entered.
void TFPr::btGoToClick() {
    QString value;
    if (!dialogs()->inputBox(
            textOf(QStringLiteral("TFPr.q_page"), QStringLiteral("Zu welcher Seite?")),
            textOf(QStringLiteral("TFPr.q_page_no"), QStringLiteral("Bitte Seitenzahl eingeben")), value))
        return;
    bool ok = false;
    const int page = value.trimmed().toInt(&ok);
    if (!ok)
        return;
    Blatt->setPage(page);
    showPageNo();
}

void TFPr::btThumbNailClick() {
    Blatt->setThumbnailsVisible(btThumbNail->isChecked());
}

void TFPr::btPage100Click() {
    eZoom->setValue(100);
}

void TFPr::btPageWidthClick() {
    // The spin box clamps to its range, so a page-width zoom of 1.234 shows 123 and one of 0.1
    // shows 25, while the preview keeps its exact value.
    const double zoom = Blatt->zoomPageWidth();
    // The field shows the mode's zoom without setting it again rounded.
    const QSignalBlocker block(eZoom);
    eZoom->setValue(int(std::lround(zoom * 100)));
}

void TFPr::btPageZoomClick() {
    const double zoom = Blatt->zoomWholePage();
    const QSignalBlocker block(eZoom);
    eZoom->setValue(int(std::lround(zoom * 100)));
}

void TFPr::eZoomChange() {
    Blatt->setZoom(eZoom->value() / 100.0);
}

// Opens the template in the report editor, then reloads and prepares it and puts the preview back
// on the page it showed before. It needs a template file, so a resource template gives "report not
// found".
void TFPr::btEditClick() {
    if (!FR || FR->fileName().isEmpty()) {
        errMsg(repNotFound());
        return;
    }
    const QString file = FR->fileName();
    TReportEditor::edit(file, this);
    // The template is read again whether or not it was saved: the file may have been changed
    // outside as well, and the preview then shows what the file says.
    if (!FR->loadFromFile(file)) {
        errMsg(FR->lastError());
        return;
    }
    // Only Report1 is tracked by LastReport; a report passed in from outside is not cached.
    if (FR == Report1)
        LastReport = file;
    if (!FR->prepare()) {
        errMsg(FR->lastError());
        return;
    }
    // The page number is taken before setPages so the preview can return to it.
    const int page = Blatt->currentPage();
    Blatt->setPages(FR->pages());
    Blatt->setPage(page);
    showPageNo();
}

void TFPr::btSetupClick() {
    if (dialogs()->printerSetupDialog(&currentPrinter()))
        setPrinter();
}

// Does nothing when printing is disabled or no pages exist. The dialog starts on all pages, 1 to
// the page count. A page range is passed as chosen, "current page" becomes that page for both
// ends, and all pages become 0 to 0; the copy count comes from the dialog.
void TFPr::btPrintClick() {
    if (!btPrint->isEnabled() || Blatt->pageCount() == 0)
        return;
    QPrinter& printer = currentPrinter();
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, Blatt->pageCount());
    if (!dialogs()->printDialog(&printer))
        return;
    int from = 0;
    int to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = Blatt->currentPage();
    }
    QString error;
    if (!printReportPages(Blatt->pages(), printer, from, to, printer.copyCount(), &error))
        errMsg(error);
    showPageNo();
}

void TFPr::btSaveClick() {
    if (!btSave->isEnabled() || !FR)
        return;
    // The suggested name is the report name, '_' and the run's time stamp in the given date-time
    // pattern.
    SaveDialog.FileName =
        FR->name() + QLatin1Char('_') + formatDateTime(QStringLiteral("yyyymmdd_hhmmss"), FRDatum);
    const QString chosen = dialogs()->saveFileName(QStringLiteral("Speichern unter"), QString(),
                                                   SaveDialog.Filter, SaveDialog.FileName, QString());
    if (chosen.isEmpty())
        return;
    SaveDialog.FileName = chosen;
    exportTo(chosen);
}

// The extension comes from the file name; without one it comes from the selected filter and is
// appended. With FilterIndex 4, item 7 is "*.htm;*.html", its first pattern "*.htm" gives ".htm"
// and "Plan" becomes "Plan.htm".
void TFPr::exportTo(QString fileName) {
    QString ext = extensionOf(fileName);
    if (ext.isEmpty()) {
        // The pattern of the selected filter: "*.htm;*.html" gives ".htm".
        const QStringList items = SaveDialog.Filter.split(QLatin1Char('|'));
        const QString pattern = items.value(2 * SaveDialog.FilterIndex - 1).section(QLatin1Char(';'), 0, 0);
        const int dot = pattern.indexOf(QLatin1Char('.'));
        ext = QLatin1Char('.') + (dot < 0 ? QString() : pattern.mid(dot + 1).toLower());
        fileName += ext;
        // The name changed after the dialog returned, so the question about an existing file is
        // asked here.
        if (QFileInfo::exists(fileName) &&
            !askYes(textOf(QStringLiteral("q_overwrite_file"), QStringLiteral("Datei überschreiben?"))))
            return;
    }
    std::unique_ptr<ReportExport> filter = exportFactory ? exportFactory(ext) : nullptr;
    if (!filter) {
        errMsg(textOf(QStringLiteral("TFPr.e_not_format"), QStringLiteral("Format nicht definiert")) +
               QStringLiteral(" (") + ext + QStringLiteral(")!"));
        return;
    }
    filter->title = FR->name();
    QString error;
    // A visible window exports what the preview shows; a hidden one, as on the "e" command,
    // exports the pages prepared in FR.
    const std::vector<ReportPage>& pages = isVisible() ? Blatt->pages() : FR->pages();
    if (!filter->exportPages(pages, fileName, &error))
        errMsg(error);
}

void TFPr::btCloseClick() {
    close();
}

// Enter on the same text while hits exist moves to the next hit; any other text starts a new
// search. A failed search with non-empty text tints the field red.
void TFPr::eFindChange() {
    const QString text = eFind->text();
    bool found;
    if (text == m_lastFind && Blatt->hitCount() > 0)
        found = Blatt->findNext();
    else
        found = Blatt->find(text);
    m_lastFind = text;
    eFind->setStyleSheet(found || text.isEmpty() ? QString()
                                                 : QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    showPageNo();
}

// Shows that come from the window system, such as restoring a minimised window, skip FormShow.
void TFPr::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFPr::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

// FormKeyDown gets the key first; unused keys without Ctrl or Alt pass their first character to
// FormKeyPress. Any exception marks the key as handled, and unhandled keys go on to QMainWindow.
void TFPr::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    try {
        handled = FormKeyDown(event);
        if (!handled && !event->text().isEmpty() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            handled = FormKeyPress(event->text().at(0));
    } catch (...) {
        handled = true; // errors while handling a key are ignored
    }
    if (handled)
        event->accept();
    else
        QMainWindow::keyPressEvent(event);
}

// Only the vertical wheel delta is passed on, and the event is always accepted.
void TFPr::wheelEvent(QWheelEvent* event) {
    FormMouseWheel(event->angleDelta().y());
    event->accept();
}
