/*
 * Each public operation points DBx at the given dataset, fills its page's boxes through fillFields
 * and setList, and shows that page modally with showPages. The page's buttons then work on DBx's
 * dataset, set Resu and usually accept the dialog. Callers read Resu, SortStr or FilterStr once
 * the modal call returns. Most handlers run their work inside viewGuarded. The constructor
 * registers Sort as the sort order dialog through setSortAsk, and the destructor removes that
 * registration again.
 */
#include "views/dbtool.h"

#include "common/dialogs.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/strutil.h"
#include "data/dbcopy.h"
#include "data/dbfilter.h"
#include "data/fieldkinds.h"
#include "data/sorthook.h"
#include "dataset/dataset.h"
#include "dataset/datasource.h"
#include "dataset/dberror.h"
#include "ui/formutil.h"
#include "views/viewguard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <exception>

// Set to the most recently constructed instance; the destructor clears it only while it still
// names that instance.
TdbTool* dbTool = nullptr;

namespace {

// The box gets the items and the text; no change signal is sent.
void setList(QComboBox* box, const QStringList& items, const QString& text) {
    // The blocker stops currentTextChanged while the box is cleared and refilled; on the three-row
    // page each of those signals would otherwise run FilterChange with a half-filled row.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

// The current text when it names one of the box's items, else empty: a field chosen for another
// dataset does not carry over.
QString knownText(const QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    // The comparison ignores case, so "name" keeps the item "Name" chosen, but the typed spelling
    // is what is returned.
    return items.contains(text, Qt::CaseInsensitive) ? text : QString();
}

} // namespace

TdbTool::TdbTool(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dbTool"));
    // The stays-on-top flag keeps the dialog above the main form; the search page stays open
    // across several searches, so this matters there.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(applicationTitle());
    // DBx is a Qt child of the dialog and is destroyed with it.
    DBx = new TDataSource(this);
    DBx->setObjectName(QStringLiteral("DBx"));
    buildPages();

    dbTool = this;
    // The sort hook runs the sort page modally; only on acceptance does it copy SortStr into order
    // and return true, while a cancel or a null dataset returns false with order untouched.
    setSortAsk([this](TDataSet* dataSet, const QString& selection, int levels, QString& order) {
        if (!Sort(dataSet, selection, levels))
            return false;
        order = SortStr;
        return true;
    });
}

TdbTool::~TdbTool() {
    // Destroying an instance that is no longer dbTool leaves the current instance and its
    // registration alone.
    if (dbTool == this) {
        dbTool = nullptr;
        setSortAsk(TSortAsk());
    }
}

TDataSet* TdbTool::dataSet() const {
    return DBx->DataSet();
}

QSize TdbTool::pageSize(const QWidget* page) const {
    if (page) {
        // findChildren searches recursively, so the first QLabel anywhere on the page whose text
        // is "XX" counts as the anchor. The search page's anchor at 492,88 gives a 512 by 188
        // dialog.
        for (const QLabel* anchor : page->findChildren<QLabel*>()) {
            if (anchor->text() == QLatin1String("XX"))
                return {anchor->x() + 20, anchor->y() + 100};
        }
    }
    // With no page, or no anchor on it, the dialog keeps its current size.
    return size();
}

void TdbTool::fillFields(const QString& Felder, const QString& kinds) {
    lFelder.clear();
    const TDataSet* ds = dataSet();
    fieldSel(ds, lFelder, Felder);
    if (kinds == QLatin1String("*"))
        return;
    // The loop runs backwards so that removeAt never shifts an entry that has not been checked
    // yet.
    for (int i = lFelder.size() - 1; i >= 0; --i) {
        if (!inList(fieldKind(ds, lFelder.at(i), 0), kinds))
            lFelder.removeAt(i);
    }
}

int TdbTool::showPages(QWidget* page, const QList<QWidget*>& extra) {
    setWindowTitle(applicationTitle());
    // Every tab is hidden first, including tabVar, so only the requested pages are left as tabs.
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->setTabVisible(i, false);
    PageControl->setTabVisible(PageControl->indexOf(page), true);
    for (QWidget* other : extra)
        PageControl->setTabVisible(PageControl->indexOf(other), true);
    PageControl->setCurrentWidget(page);
    // The size is fixed from the main page alone, even when extra pages are shown beside it.
    setFixedSize(pageSize(page));
    return dialogs()->showModal(this);
}

void TdbTool::showEvent(QShowEvent* event) {
    Resu = false;
    // The dialog is centred only when a main form exists and is not this dialog itself.
    if (QWidget* main = mainForm(); main && main != this)
        move(main->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // The Tab is sent after the base showEvent, so the page is already visible when the focus
    // moves.
    sendTab(PageControl->currentWidget());
}

// ---- Search and field filter

void TdbTool::Search(TDataSet* db, const QString& Felder, const QString& Feld) {
    if (!db)
        return;
    DBx->SetDataSet(db);
    fillFields(Felder, QStringLiteral("s,n,b,d,m"));
    // The leading "*" item lets the search run over all fields. The search list also admits kind
    // "m", which the filter pages leave out.
    setList(eSuchFeld, QStringList{QStringLiteral("*")} + lFelder, Feld);
    showPages(tabSearch);
}

bool TdbTool::FieldFilter(TDataSet* db, const QString& Felder, const QString& Feld) {
    if (!db)
        return false;
    DBx->SetDataSet(db);
    Fields = Feld;
    fillFields(Felder, QStringLiteral("s,n,b,d"));
    setList(edFField, lFelder, Feld);
    Resu = false;
    showPages(tabFieldFilter);
    return Resu;
}

bool TdbTool::SearchFilter(TDataSet* db, const QString& Felder, const QString& Feld) {
    if (!db)
        return false;
    DBx->SetDataSet(db);
    Fields = Feld;
    fillFields(Felder, QStringLiteral("s,n,b,d,m"));
    setList(eSuchFeld, QStringList{QStringLiteral("*")} + lFelder, Feld);
    // The second fillFields call replaces lFelder, so after this operation it holds the narrower
    // filter list.
    fillFields(Felder, QStringLiteral("s,n,b,d"));
    setList(edFField, lFelder, Feld);
    Resu = false;
    // Resu is set only by the field filter page's handlers, so a plain search leaves it false.
    showPages(tabSearch, {tabFieldFilter});
    return Resu;
}

void TdbTool::search(int direction) {
    // An empty value returns without a message. The dialog also stays open after every search,
    // whether or not it succeeds.
    const QString value = eSuch->currentText();
    if (value.isEmpty())
        return;
    QString field = eSuchFeld->currentText().trimmed();
    if (field.isEmpty())
        field = QStringLiteral("*");
    // The condition is "field=value". For example, field "Ort" and value "Bern" give "Ort=Bern".
    // The direction is 0 from the first record, 1 forward and -1 backward.
    if (!dbSearch(dataSet(), field + QLatin1Char('=') + value, direction, eSuchGenau->isChecked()))
        errMsg(textOf(QStringLiteral("e_not_found"), QStringLiteral("Nicht gefunden")) +
               QStringLiteral(" \"") + value + QLatin1Char('"'));
    // The value enters the box's history whether or not it was found.
    comboAdd(eSuch);
}

void TdbTool::btSearchClick() {
    viewGuarded([this] { search(0); });
}

void TdbTool::btSearchNextClick() {
    viewGuarded([this] { search(1); });
}

void TdbTool::btSearchPriorClick() {
    viewGuarded([this] { search(-1); });
}

void TdbTool::fieldFilter(const QString& prefix) {
    // For example, the prefix "+", operator ">=" and value "10" give "+>=10". An empty prefix sets
    // a new filter.
    const QString condition = prefix + eVerg->currentText() + eFilter->currentText();
    comboAdd(eFilter);
    Resu = askFilter(dataSet(), edFField->currentText(), condition);
    // The dialog closes whatever askFilter answered; its answer becomes Resu.
    accept();
}

void TdbTool::btFFilterClick() {
    viewGuarded([this] { fieldFilter(QString()); });
}

void TdbTool::btFFilter2Click() {
    viewGuarded([this] { fieldFilter(QStringLiteral("+")); });
}

void TdbTool::btFNoFilterClick() {
    viewGuarded([this] {
        if (TDataSet* ds = dataSet()) {
            ds->SetFilter(QString());
            ds->SetFiltered(false);
        }
        // Removing the filter counts as a result, so the caller sees true.
        Resu = true;
        accept();
    });
}

// ---- Three-row filter

bool TdbTool::Filter(TDataSet* db, const QString& Felder, bool setFilter, const QString& dialect) {
    if (!db)
        return false;
    DBx->SetDataSet(db);
    SQLDialect = dialect;
    // FilterOld is empty when filtering is off, even if the dataset still holds a filter text.
    FilterOld = db->Filtered() ? db->Filter() : QString();
    fillFields(Felder, QStringLiteral("s,n,b,d"));
    for (QComboBox* box : {edFeld1, edFeld2, edFeld3})
        setList(box, lFelder, box->currentText());
    FilterChange();
    Resu = false;
    showPages(tabFilter);
    // The dataset is touched only when the page ended through "Filter setzen" or "Filter aufheben"
    // and the caller asked for the filter to be set.
    if (Resu && setFilter) {
        const QString text = FilterStr->toPlainText();
        try {
            db->SetFilter(text);
            db->SetFiltered(!text.isEmpty());
        } catch (const std::exception& e) {
            // The user learns why the filter did not take; the previous one is back in force.
            const auto* dbError = dynamic_cast<const EDatabaseError*>(&e);
            errMsg(dbError ? dbError->message() : QString::fromUtf8(e.what()));
            try {
                db->SetFilter(FilterOld);
                db->SetFiltered(true);
            } catch (const std::exception&) {
                // If even the old filter is rejected, filtering is switched off so that the
                // dataset stays usable.
                db->SetFiltered(false);
            }
        }
    }
    return Resu;
}

QString TdbTool::filterRow(const QComboBox* field, const QComboBox* op, const QComboBox* value) const {
    return mkFilter(dataSet(), field->currentText(), op->currentText(), SQLDialect, value->currentText());
}

void TdbTool::FilterChange() {
    // Rows are joined left to right without parentheses; the filter parser applies its own
    // precedence to a mix of "or" and "and".
    QString text = filterRow(edFeld1, edVer1, edWert1);
    const QString second = filterRow(edFeld2, edVer2, edWert2);
    // A row's connector is used only when both the text so far and that row are non-empty. For
    // example, rows "A=1", empty and "B=2" with the third connector "and" give "A=1 and \nB=2".
    if (!text.isEmpty() && !second.isEmpty())
        text += QLatin1Char(' ') + edAnd2->currentText() + QStringLiteral(" \n");
    text += second;
    const QString third = filterRow(edFeld3, edVer3, edWert3);
    if (!text.isEmpty() && !third.isEmpty())
        text += QLatin1Char(' ') + edAnd3->currentText() + QStringLiteral(" \n");
    text += third;
    // The text is set only when it changed, which keeps the edit from redrawing on every
    // keystroke.
    if (FilterStr->toPlainText() != text)
        FilterStr->setPlainText(text);
}

void TdbTool::btFilterClick() {
    viewGuarded([this] {
        FilterChange();
        QStringList recent;
        // The shared history starts from the first value box's items. Each row's current value is
        // then added, and all three boxes receive the same list while keeping their own text.
        for (int i = 0; i < edWert1->count(); ++i)
            recent << edWert1->itemText(i);
        for (const QComboBox* box : {edWert3, edWert2, edWert1})
            listAdd(box->currentText(), recent);
        for (QComboBox* box : {edWert1, edWert2, edWert3})
            setList(box, recent, box->currentText());
        Resu = true;
        accept();
    });
}

void TdbTool::btNoFilterClick() {
    // The empty text goes back to Filter, which then turns filtering off when the caller asked for
    // the filter to be set.
    FilterStr->clear();
    Resu = true;
    accept();
}

// ---- Sort

bool TdbTool::Sort(TDataSet* db, const QString& Felder, int ct) {
    if (!db)
        return false;
    DBx->SetDataSet(db);
    fillFields(Felder, QStringLiteral("s,n,b,d"));
    for (QComboBox* box : {eSort1, eSort2, eSort3})
        setList(box, lFelder, QString());
    eSort2->setVisible(ct > 1);
    eSort3->setVisible(ct > 2);
    Resu = showPages(tabSort) == QDialog::Accepted;
    return Resu;
}

void TdbTool::btSortClick() {
    // Empty boxes leave doubled or edge commas. For example, "Name", "" and "Ort" give
    // "Name,,Ort", which becomes "Name,Ort". With three empty boxes, ",," becomes "," and is then
    // stripped to "".
    QString order = eSort1->currentText() + QLatin1Char(',') + eSort2->currentText() + QLatin1Char(',') +
                    eSort3->currentText();
    order.replace(QStringLiteral(",,"), QStringLiteral(","));
    while (order.startsWith(QLatin1Char(',')))
        order.remove(0, 1);
    while (order.endsWith(QLatin1Char(',')))
        order.chop(1);
    // The index field list of the client dataset is ";"-separated.
    if (const TDataSet* ds = dataSet(); ds && ds->ClassName() == QLatin1String("TClientDataSet"))
        order.replace(QLatin1Char(','), QLatin1Char(';'));
    SortStr = order;
    accept();
}

// ---- Set and replace values

bool TdbTool::setValue(TDataSet* db, const QString& Felder) {
    if (!db)
        return false;
    DBx->SetDataSet(db);
    fillFields(Felder, QStringLiteral("s,n,b,d"));
    // The previous field choice survives only if the new field list still contains it.
    setList(eFieldSetV, lFelder, knownText(eFieldSetV, lFelder));
    eValueSetV->setEditText(QString());
    Resu = false;
    showPages(tabSetValue);
    return Resu;
}

void TdbTool::btSetValueClick() {
    viewGuarded([this] {
        const QString field = eFieldSetV->currentText();
        // An empty field returns with the dialog still open; a declined question does the same.
        if (field.isEmpty())
            return;
        if (!askYes(textOf(QStringLiteral("TdbTool.q_set_val_rec"),
                           QStringLiteral("Werte für alle gefilterte Datensätze setzen?"))))
            return;
        // The assignment is passed as "field=value". The empty new value is allowed and is passed
        // as "field=".
        dbSetValues(dataSet(), field + QLatin1Char('=') + eValueSetV->currentText(), 0, true);
        Resu = true;
        comboAdd(eValueSetV);
        accept();
    });
}

bool TdbTool::chgValue(TDataSet* db, const QString& Felder) {
    if (!db)
        return false;
    DBx->SetDataSet(db);
    fillFields(Felder, QStringLiteral("s,n,b,d"));
    setList(eFieldChgV, lFelder, knownText(eFieldChgV, lFelder));
    Resu = false;
    showPages(tabChgValue);
    return Resu;
}

void TdbTool::btChgOkClick() {
    viewGuarded([this] {
        const QString field = eFieldChgV->currentText();
        if (field.isEmpty())
            return;
        if (!askYes(textOf(QStringLiteral("TdbTool.q_set_val_rec"),
                           QStringLiteral("Werte für alle gefilterte Datensätze setzen?"))))
            return;
        // The last flag chooses between replacing part of the text and replacing the whole text,
        // following the radio buttons.
        dbReplace(dataSet(), field, eValueChgOld->currentText(), 0, eValueChgPart->isChecked(),
                  eValueChgNew->currentText());
        Resu = true;
        comboAdd(eValueChgOld);
        comboAdd(eValueChgNew);
        accept();
    });
}
