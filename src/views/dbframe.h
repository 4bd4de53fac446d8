// The grid frame: a data-aware grid with the navigator bar above it, four side panels for the host's
// controls, a context menu for work on one cell, a column layout kept per frame in the key store and
// striped odd records.
#pragma once

#include "views/dbgrid.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QPlainTextEdit;
class TDataSet;
class TDataSource;
class TDBNavi;
class TField;

// The field at which the last context menu or double click of any grid frame aimed; null after
// every TDBFrame::exec. A frame uses it only after finding it among the fields of its own dataset,
// so a field whose dataset is gone is never touched.
extern TField* CurField;

// A plain rectangle that holds controls (a margin-less box layout) and may show a caption centred on
// it. A click on it sends clicked().
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // Makes the control a child that fills the panel.
    void addControl(QWidget* control);
Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_caption;
};

// A bar beside a panel: dragging it makes the panel wider or narrower (a vertical bar, the panel
// on the side `panelSide` names) or higher or lower (a horizontal bar).
class TSplitter : public QWidget {
    Q_OBJECT
public:
    TSplitter(QWidget* panel, Qt::Edge panelSide, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_panel;
    Qt::Edge m_side;
    int m_startPos = 0;
    int m_startSize = 0;
};

// The frame. All its controls are public members carrying their names as object names. Its one
// data source is the navigator's `dbx`; grid and memo show that source's dataset.
class TDBFrame : public QWidget {
    Q_OBJECT
public:
    // The pages of the tool dialog that entries of the frame open.
    enum class ToolPage { Search, SearchFilter, FieldFilter, Memo, Image, Blob };
    Q_ENUM(ToolPage)

    // The object name is "DBFrame1" until the host names the frame; it is the key of the layout.
    explicit TDBFrame(QWidget* parent = nullptr);

    TPanel* PanelTop;
    TDBNavi* DBNavi;
    QWidget* pDetail;
    TPanel* PanelLeft;
    TSplitter* SplitterLeft;
    TDBGrid* DBGrid;
    TSplitter* SplitterRight;
    TPanel* PanelRight;
    TSplitter* Splitter1;
    TPanel* MemoPanel;
    TPanel* MemoPanelEnd;
    TPanel* MemoPanelc;
    QPlainTextEdit* DBMemo;
    TPanel* PanelBottom;
    QPlainTextEdit* mFeld; // scratch list of the field names exec resolved

    // The grid's context menu. "Kopieren" puts CurField's value (its AsString, not the display
    // text) on the clipboard; "Einfügen" types the clipboard text into the grid; "nach Wert" and
    // "ohne Wert" filter the dataset on CurField's value with "=" and "<>" and put the navigator's
    // Filter in front; the bookmark entries and "aufheben" run the navigator's "setbook", "gobook"
    // and "filterdel". "setzen...", "Memo...", "Bild..." and "Blob..." open tool dialog pages and
    // stay hidden while the program has no tool dialog.
    QMenu* mPop;
    QAction* mnSetBook;
    QAction* mnGoBook;
    QAction* mCopy;
    QAction* mInsert;
    QAction* mFilter; // the submenu's entry
    QAction* mnFilter;
    QAction* mnFilVal;
    QAction* mnFilNoVal;
    QAction* mnFilterDel;
    QAction* mMemo;
    QAction* mImage;
    QAction* mBlob;

    // Binds grid and memo to the navigator's data source, clears CurField and builds the columns
    // from a field selection: "#" keeps the columns; "" or "*" the default columns; otherwise one
    // column per entry of the selection, resolved with fieldSel while the dataset is active and
    // taken literally (split at ",") while it is not. Then every column is capped at 160 pixels.
    // The context menu opens on its own from now until the next exec exactly when the grid is
    // not in row-select mode. Closes the memo area first.
    void exec(const QString& Felder);
    // The navigator's source takes the dataset of db (or ds), then exec(Felder). Failing to set it
    // (no db) is ignored.
    void exec(TDataSource* db, const QString& Felder);
    void exec(TDataSet* ds, const QString& Felder);

    // Side panels. com holds letters: "l" left, "r" right, "t" top, "b" bottom; "ls" and "rs" also
    // show the splitter of that side. size < 0 hides, otherwise shows; size >= 2 is the width (l,
    // r) or height (t, b); size 1 takes wc's width or height. The splitter of a side goes hidden
    // with its panel and is shown only with "ls"/"rs". wc, when given, is moved into each panel
    // named, in the order l, r, t, b (so it ends in the last); with size 1 it fills the panel.
    void ShowPanel(const QString& com, int size, QWidget* wc = nullptr);
    // The title strip shows s, is 22 high and is visible exactly when s is not empty.
    void setTitle(const QString& s);
    // No column is wider than w afterwards.
    void setMaxWidth(int w);
    // Rebuilds the columns from a layout text "name:width,name,..." (widths read leniently, a
    // missing or unreadable one is the default width, at most 160). An empty text changes nothing.
    void setFields(const QString& Felder);
    // Stores the columns as a layout text in display order under section "#t\Grid", key = object
    // name + "_" + v (just the object name when v is empty). Only with an active dataset.
    void SavePos(const QString& v = QString());
    // Restores the stored layout. Without grid columns it is applied as stored; otherwise items of
    // fields that are no column are dropped and columns missing in it are appended with their
    // default width. Nothing stored: the columns stay.
    void LoadPos(const QString& v = QString());
    // The navigator's ReadOnly, the memo read-only as r, GridMut(!r).
    void ReadOnly(bool r);
    // true: editing mode; false: row-select (browse) mode.
    void GridMut(bool mut);
    // Hides the memo area and unbinds the memo from its field.
    void CloseMemo();

    // The context menu's preparation: in row-select mode the cell entries are hidden; otherwise
    // CurField becomes the grid's selected field and the entries show what fits that field.
    void mPopPopup();
    bool autoPopup() const { return m_autoPopup; }
    // The memo's binding: the data source and field whose text it shows; empty when unbound.
    QString memoField() const { return m_memoField; }
    TDataSource* memoSource() const;

Q_SIGNALS:
    // A tool dialog page the frame wants for the field (title click, double click, menu entries).
    void toolPageRequested(TDBFrame::ToolPage page, const QString& fieldName);

private:
    QString layoutKey(const QString& v) const;
    TDataSet* dataSet() const;
    TField* curField() const; // CurField when it belongs to this frame's dataset
    bool naviShows(const QAction* button) const;
    void buildMenu();
    void openToolPage(ToolPage page, const QString& fieldName);
    void titleClick(const QString& fieldName);
    void cellDoubleClick();
    void copyValue();
    void insertClipboard();
    void filterByValue(const QString& op);

    bool m_autoPopup = true;
    QPointer<TDataSource> m_memoSource;
    QString m_memoField;
};
