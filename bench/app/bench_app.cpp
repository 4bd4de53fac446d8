// Measures the program's windows against bare Qt on the same work in the same run:
//
//   bench_app [starts] [grid records]      (defaults 7 and 100000)
//
// Line 1: "start to first paint: ours <ms> ms, bare Qt <ms> ms, ratio <r>" — the median of several
// starts inside this process. Ours: the main window and the data module, which fills the default
// plan into an empty data folder; the window is shown and the time taken when its first paint is
// over. The colour dialog is built before the clock starts. Bare Qt: a QMainWindow with a QTableView over a
// QStandardItemModel of the same 32 lines, shown the same way.
// Line 2: "grid scroll: ours <ms> ms, QStandardItemModel <ms> ms, ratio <r>" — a QTableView over
// TDataSetModel with that many plan records scrolled from top to bottom a page at a time, each page
// rendered into an image, against the same view over a QStandardItemModel holding the same texts
// (filled before the clock starts).
//
// Meant to run with QT_QPA_PLATFORM=offscreen (set when the variable is unset).
#include "app/dbm.h"
#include "app/kalvexmain.h"
#include "app/skin.h"
#include "common/folders.h"
#include "common/settings.h"
#include "dataset/clientdataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/datasource.h"
#include "dataset/field.h"
#include "ui/application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Notes the first paint event of one widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget* m_widget;
    bool m_painted = false;
};

// Shows the window and returns once its first paint, and with it the paint of its children in the
// same pass, is over.
void showAndWaitForPaint(QWidget* w) {
    PaintWatch watch(w);
    w->show();
    while (!watch.painted())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Points the program's folders into a new empty folder, so the data module fills the default plan.
class Folders {
public:
    Folders() {
        const QString root = m_tmp.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("prog"));
        setProgramFile(root + QStringLiteral("prog/kalvex"));
        setSpecialDirs(root + QStringLiteral("docs"), root + QStringLiteral("config"));
        setRegStoreFile(root + QStringLiteral("config/Harvok/registry.ini"));
        portableMode = 0;
        envMode = 0;
        appTitle = QStringLiteral("Kalvex");
        productCode = QStringLiteral("KX");
        appInit(true);
    }
    ~Folders() { QDir::setCurrent(QDir::tempPath()); }

private:
    QTemporaryDir m_tmp;
};

// The program's windows as the entry creates them.
struct Program {
    std::unique_ptr<TKalvexMain> mainWindow;
    std::unique_ptr<Tdbm> module;
    std::unique_ptr<TSkin> skin;
};

// The measured part of a start of ours: main window and data module created, shown, first paint.
[[gnu::noinline]] void launchOurs(Program& p) {
    p.mainWindow = std::make_unique<TKalvexMain>();
    p.module.reset(createDbm());
    showAndWaitForPaint(p.mainWindow.get());
}

double startOurs() {
    Folders folders;
    Program program;
    // The colour dialog exists when the window is shown, as in the program, but its building is
    // not part of the measure.
    program.skin = std::make_unique<TSkin>();
    QElapsedTimer clock;
    clock.start();
    launchOurs(program);
    const double ms = clock.nsecsElapsed() / 1e6;
    program.mainWindow->close();
    program.module->close();
    program.module.reset();
    program.skin.reset();
    program.mainWindow.reset();
    return ms;
}

// The 32 lines of the default plan as the grid shows them.
std::vector<QStringList> planTexts() {
    Folders folders;
    Tdbm module;
    module.DataModuleCreate();
    std::vector<QStringList> rows;
    TClientDataSet* t = module.aKalvex;
    for (t->First(); !t->Eof(); t->Next()) {
        QStringList row;
        for (int i = 0; i < t->FieldCount(); ++i)
            row << t->Fields(i)->DisplayText();
        rows.push_back(row);
    }
    return rows;
}

// The measured part of a bare start: a main window with a table of the plan lines, shown, first
// paint.
[[gnu::noinline]] void launchBare(QMainWindow& w, const std::vector<QStringList>& lines) {
    w.setWindowTitle(QStringLiteral("Kalvex"));
    auto* model = new QStandardItemModel(int(lines.size()), 4, &w);
    model->setHorizontalHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Bezeichnung"),
                                      QStringLiteral("Anzahl"), QStringLiteral("Betrag")});
    for (int r = 0; r < int(lines.size()); ++r)
        for (int c = 0; c < 4; ++c)
            model->setItem(r, c, new QStandardItem(lines[size_t(r)].value(c)));
    auto* view = new QTableView(&w);
    view->setModel(model);
    w.setCentralWidget(view);
    w.resize(644, 404);
    showAndWaitForPaint(&w);
}

double startBare(const std::vector<QStringList>& lines) {
    auto w = std::make_unique<QMainWindow>();
    QElapsedTimer clock;
    clock.start();
    launchBare(*w, lines);
    const double ms = clock.nsecsElapsed() / 1e6;
    w.reset();
    return ms;
}

// A plan table of that many lines: numbers, words, counts and amounts spread like a real plan.
void fillPlan(TClientDataSet& ds, int records) {
    ds.FieldDefs().Add(QStringLiteral("Nr"), ftString, 6);
    ds.FieldDefs().Add(QStringLiteral("Bezeichnung"), ftString, 255);
    ds.FieldDefs().Add(QStringLiteral("Anzahl"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("Betrag"), ftCurrency);
    ds.SetIndexFieldNames(QStringLiteral("Nr"));
    ds.CreateDataSet();
    ds.Fields(3)->DisplayFormat = QStringLiteral("#0.00");
    static const char* const words[] = {"Lohn",      "Miete",  "Energie", "Telefon", "Versicherung",
                                        "Steuern",   "Benzin", "Ferien",  "Sport",   "Kleider",
                                        "Zeitungen", "Sparen", "Auto",    "Haushalt"};
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < records; ++i) {
        ds.Append();
        ds.Fields(0)->SetAsString(QString::number(100000 + i));
        ds.Fields(1)->SetAsString(QString::fromLatin1(words[next() % 14]) + QLatin1Char(' ') +
                                  QString::fromLatin1(words[next() % 14]));
        ds.Fields(2)->SetAsInteger(int(next() % 53));
        ds.Fields(3)->SetAsCurrency(TCurrency::fromRaw((qint64(next() % 1000000) - 500000) * 100));
        ds.Post();
    }
    ds.First();
}

// Scrolls both views from top to bottom a page at a time, the two in step, and renders each page
// into an image; the time of each view is summed separately. Taking turns page by page, and going
// first by turns, lets both sides meet the same load of the machine and the same warm caches.
// maxPages limits the walk (0: no limit).
void scrollThrough(QTableView& ours, QTableView& peer, double& oursMs, double& peerMs, int maxPages = 0) {
    QImage image(ours.size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer clock;
    qint64 ourNs = 0, peerNs = 0;
    auto page = [&](QTableView& view, int value, qint64& ns) {
        clock.start();
        view.verticalScrollBar()->setValue(value);
        view.render(&image);
        ns += clock.nsecsElapsed();
    };
    QScrollBar* bar = ours.verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value += bar->pageStep()) {
        if (pages % 2 == 0) {
            page(ours, value, ourNs);
            page(peer, value, peerNs);
        } else {
            page(peer, value, peerNs);
            page(ours, value, ourNs);
        }
        ++pages;
        if (value >= bar->maximum() || pages == maxPages)
            break;
    }
    oursMs = ourNs / 1e6;
    peerMs = peerNs / 1e6;
}

void prepareView(QTableView& view) {
    view.resize(800, 600);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QCoreApplication::processEvents();
}

void gridScroll(int records, double& ours, double& peer) {
    TClientDataSet ds;
    fillPlan(ds, records);
    TDataSource source;
    source.SetDataSet(&ds);
    TDataSetModel model;
    model.setDataSource(&source);

    QStandardItemModel items(model.rowCount(), model.columnCount());
    for (int c = 0; c < model.columnCount(); ++c)
        items.setHorizontalHeaderItem(c, new QStandardItem(model.headerData(c, Qt::Horizontal).toString()));
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex at = model.index(r, c);
            auto* item = new QStandardItem(at.data().toString());
            item->setTextAlignment(Qt::Alignment(at.data(Qt::TextAlignmentRole).toInt()));
            items.setItem(r, c, item);
        }

    QTableView ourView;
    ourView.setModel(&model);
    prepareView(ourView);
    QTableView peerView;
    peerView.setModel(&items);
    prepareView(peerView);

    if (ourView.verticalScrollBar()->pageStep() != peerView.verticalScrollBar()->pageStep() ||
        ourView.verticalScrollBar()->maximum() != peerView.verticalScrollBar()->maximum())
        std::fprintf(stderr, "the two views page differently\n");
    // A short walk warms the glyph and style caches, then the measured walk.
    scrollThrough(ourView, peerView, ours, peer, 200);
    scrollThrough(ourView, peerView, ours, peer);
}

} // namespace

// The offscreen platform warns at every window it cannot size by hints; the figures are what counts.
QtMessageHandler previous = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (previous)
        previous(type, context, message);
}

int main(int argc, char* argv[]) {
    previous = qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Kalvex"));
    const int starts = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const int records = argc > 2 ? std::max(1000, QString::fromLocal8Bit(argv[2]).toInt()) : 100000;

    const std::vector<QStringList> lines = planTexts();
    // The first start of each side loads fonts and styles; it is left out.
    startOurs();
    startBare(lines);
    std::vector<double> ours, bare;
    for (int i = 0; i < starts; ++i) {
        ours.push_back(startOurs());
        bare.push_back(startBare(lines));
    }
    const double o = median(ours), b = median(bare);
    std::printf("start to first paint: ours %.1f ms, bare Qt %.1f ms, ratio %.2f\n", o, b, o / b);
    std::fflush(stdout);

    double gridOurs = 0, gridPeer = 0;
    gridScroll(records, gridOurs, gridPeer);
    std::printf("grid scroll: ours %.1f ms, QStandardItemModel %.1f ms, ratio %.2f\n", gridOurs, gridPeer,
                gridOurs / gridPeer);
    std::fflush(stdout);
    return 0;
}
