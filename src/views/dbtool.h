// The database tool: one dialog with many pages, each a small tool for the dataset it is given
// (search, field filter, three-row filter, sort order, set values, replace values). Every
// operation shows one page (the search with filter shows two) modally through the dialog seam,
// sized from that page's anchor, and returns what the user chose. One instance, dbTool, serves the
// whole program.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataSet;
class TDataSource;

class TdbTool : public QDialog {
    Q_OBJECT
public:
    // Builds every page; the instance becomes dbTool and registers itself as the sort order
    // dialog of sortClient.
    explicit TdbTool(QWidget* parent = nullptr);
    ~TdbTool() override; // clears dbTool and the registration when they are this instance

    // --- state, read by callers after an operation
    bool Resu = false;          // result of the last operation; false at every showing
    bool Ok = false;            // set by the OK buttons of the editor pages
    QString SortStr;            // the order chosen on the sort page
    QString Fields;             // the field filter operations store their start field here
    QString Field;              // the field chosen on the single-field page
    QString FilterOld;          // the dataset's filter before the three-row page opened ("" when off)
    QString SQLDialect;         // dialect handed to mkFilter; empty = the dataset's filter syntax
    TDataSource* DBx = nullptr; // every operation points it at its dataset first
    QStringList lFelder;        // the field list of the current operation

    // --- operations. db is the dataset (nothing happens for a null one), Felder a field
    // selection (empty: all fields).
    // The search page; the dialog stays open until "Abbrechen". Feld preselects the field.
    void Search(TDataSet* db, const QString& Felder, const QString& Feld);
    // The three-row filter page. True when the user set or removed the filter. With setFilter the
    // dataset's filter becomes the built text (filtering on exactly when it is not empty); a text
    // the dataset rejects is reported and FilterOld is put back with filtering on. Without
    // setFilter the dataset stays as it is and the caller reads FilterStr.
    bool Filter(TDataSet* db, const QString& Felder, bool setFilter, const QString& dialect);
    // The field filter page for Feld; true when a filter was set or removed.
    bool FieldFilter(TDataSet* db, const QString& Felder, const QString& Feld);
    // The search page with the field filter page beside it; true only when the filter page set or
    // removed a filter.
    bool SearchFilter(TDataSet* db, const QString& Felder, const QString& Feld);
    // The sort page with ct field boxes (1 to 3); true when confirmed, the order then in SortStr.
    bool Sort(TDataSet* db, const QString& Felder, int ct);
    // Sets one field to one value in every record the filter lets through, after a question.
    bool setValue(TDataSet* db, const QString& Felder);
    // Replaces an old value by a new one (whole text or first part) in every record, after a question.
    bool chgValue(TDataSet* db, const QString& Felder);

    // --- common machinery
    // The dialog size a page asks for: its anchor's left + 20 by its anchor's top + 100.
    QSize pageSize(const QWidget* page) const;
    // The page's combo boxes take this list: fieldSel of DBx's dataset and Felder, less every
    // field whose kind (fieldKind mode 0) is not an item of kinds ("*": all kinds).
    void fillFields(const QString& Felder, const QString& kinds);

    // --- controls; each carries its member name as object name
    QTabWidget* PageControl = nullptr;
    QWidget* Panel17 = nullptr;
    QWidget* tabSearch = nullptr;
    QWidget* tabFieldFilter = nullptr;
    QWidget* tabFilter = nullptr;
    QWidget* tabSort = nullptr;
    QWidget* tabSetValue = nullptr;
    QWidget* tabChgValue = nullptr;
    QWidget* tabVar = nullptr; // hidden; holds nothing the user sees
    // Invisible page-size anchors "XX".
    QLabel* pSearch = nullptr;
    QLabel* pFFilter = nullptr;
    QLabel* pFilter = nullptr;
    QLabel* pSort = nullptr;
    QLabel* pSetV = nullptr;
    QLabel* pChgV = nullptr;

    QComboBox* eSuchFeld = nullptr;
    QComboBox* eSuch = nullptr;
    QCheckBox* eSuchGenau = nullptr;
    QPushButton* btSearch = nullptr;
    QPushButton* btSearchPrior = nullptr;
    QPushButton* btSearchNext = nullptr;
    QPushButton* btSearchCancel = nullptr;

    QComboBox* edFField = nullptr;
    QComboBox* eVerg = nullptr;
    QComboBox* eFilter = nullptr;
    QPushButton* btFFilter = nullptr;
    QPushButton* btFFilter2 = nullptr;
    QPushButton* btFNoFilter = nullptr;
    QPushButton* btFCancel = nullptr;

    QPlainTextEdit* FilterStr = nullptr;
    QComboBox* edFeld1 = nullptr;
    QComboBox* edFeld2 = nullptr;
    QComboBox* edFeld3 = nullptr;
    QComboBox* edVer1 = nullptr;
    QComboBox* edVer2 = nullptr;
    QComboBox* edVer3 = nullptr;
    QComboBox* edWert1 = nullptr;
    QComboBox* edWert2 = nullptr;
    QComboBox* edWert3 = nullptr;
    QComboBox* edAnd2 = nullptr;
    QComboBox* edAnd3 = nullptr;
    QPushButton* btFilter = nullptr;
    QPushButton* btNoFilter = nullptr;
    QPushButton* btCancel = nullptr;

    QComboBox* eSort1 = nullptr;
    QComboBox* eSort2 = nullptr;
    QComboBox* eSort3 = nullptr;
    QPushButton* btSort = nullptr;
    QPushButton* btSortCancel = nullptr;

    QComboBox* eFieldSetV = nullptr;
    QComboBox* eValueSetV = nullptr;
    QPushButton* btSetValue = nullptr;
    QPushButton* btSetValueCancel = nullptr;

    QComboBox* eFieldChgV = nullptr;
    QComboBox* eValueChgOld = nullptr;
    QComboBox* eValueChgNew = nullptr;
    QGroupBox* eValueChgOpt = nullptr; // "Change": whole text or a part
    QRadioButton* eValueChgFull = nullptr;
    QRadioButton* eValueChgPart = nullptr;
    QPushButton* btChgOk = nullptr;
    QPushButton* btChgCancel = nullptr;

    // --- handlers of the buttons and boxes
    void btSearchClick();      // from the first record
    void btSearchNextClick();  // from the record after the current one
    void btSearchPriorClick(); // backwards from the record before it
    void btFFilterClick();
    void btFFilter2Click();
    void btFNoFilterClick();
    void FilterChange(); // rebuilds FilterStr from the three rows
    void btFilterClick();
    void btNoFilterClick();
    void btSortClick();
    void btSetValueClick();
    void btChgOkClick();

protected:
    // Resets Resu, centres the dialog on the main form and posts a Tab to the active page so the
    // focus lands on its first control.
    void showEvent(QShowEvent* event) override;

private:
    void buildPages();
    void buildSearchPage();
    void buildFieldFilterPage();
    void buildFilterPage();
    void buildSortPage();
    void buildSetValuePage();
    void buildChgValuePage();
    // Shows page (and also, beside it, the pages in extra) alone, sized for page; returns the
    // modal result.
    int showPages(QWidget* page, const QList<QWidget*>& extra = {});
    TDataSet* dataSet() const;
    void search(int direction);
    void fieldFilter(const QString& prefix);
    QString filterRow(const QComboBox* field, const QComboBox* op, const QComboBox* value) const;
};

// The one instance, created at start-up; nullptr before and after.
extern TdbTool* dbTool;
