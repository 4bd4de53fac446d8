// The data-aware grid: a table view over a dataset's table model with a column layout of its own
// and striped odd records.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>

class TDataSet;
class TDataSetModel;
class TDataSource;
class TField;

// The background of the plain cells of odd records (1, 3, 5, ...) in every grid frame, in the
// platform colour encoding (TColor of ui/formutil.h); 0 = no striping.
extern qint32 AltRowColor;

// AltRowColor as Qt paints it.
QColor altRowQColor();

// Paints the plain cells of odd records in AltRowColor and keeps the grid's open editor at hand,
// so typed characters reach it.
class TDBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    QWidget* editor() const { return m_editor.data(); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    mutable QPointer<QWidget> m_editor;
};

// The grid of the frame: a table view over a TDataSetModel whose current row is tied to the
// dataset's current record (TDataSetModel::setSelectionModel), so the current cell, the selection,
// the scroll position and an open editor survive a post. The current cell (the current row in
// row-select mode) is always the selection.
//
// Columns are a list of field names in display order with pixel widths, independent of the
// dataset's field order, or the default columns (the dataset's visible fields in field order).
// The layout survives every reset of the model (filter, index, Close/Open): columns are matched by
// field name and keep their place and width.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    // One column: the field name and the width in pixels; 0 = the default width.
    struct Column {
        QString fieldName;
        int width = 0;
    };
    // A column without a width of its own is never wider than this.
    static constexpr int maxDefaultWidth = 160;

    explicit TDBGrid(QWidget* parent = nullptr);

    TDataSetModel* dataModel() const { return m_model; }
    void setDataSource(TDataSource* source);
    TDataSource* dataSource() const;
    TDataSet* dataSet() const; // null without a source or dataset

    // The columns in display order (a user's drag counts) with their present widths.
    QList<Column> columns() const;
    // Replaces the columns; an empty list returns to the default columns. Widths of 0 become the
    // default width.
    void setColumns(const QList<Column>& columns);
    bool defaultColumns() const;
    // The width the column of that display position gets without one of its own: the field's
    // display width in digits of the grid font, at least its title, at most maxDefaultWidth; a
    // column without a field 64.
    int defaultWidth(int visualColumn) const;
    void setColumnWidthAt(int visualColumn, int width);

    // The editor of the cell being edited; null when no cell is.
    QWidget* cellEditor() const;

    // The field of the current column; null when there is none.
    TField* selectedField() const;

    // Editing (cells editable, one cell selected) or row select (browsing, whole row selected).
    bool rowSelect() const { return m_rowSelect; }
    void setRowSelect(bool on);

    // 1 after a column moved to another place; the frame's next title click sets it back to 0 and
    // is ignored. A mouse drag sends no title click: releasing the mouse sets it back to 0.
    int Tag = 0;

Q_SIGNALS:
    // A click on the title of the column showing that field.
    void titleClicked(const QString& fieldName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Ctrl+Del in editing mode deletes the current record after asking. A key sent to the grid by
    // the program while a cell is edited goes to the cell's editor.
    void keyPressEvent(QKeyEvent* event) override;
    // In editing mode, losing the focus to another control cancels an insert that holds no typed
    // value.
    void focusOutEvent(QFocusEvent* event) override;
    // Rows are one line of the grid's font high.
    void changeEvent(QEvent* event) override;

private:
    void captureLayout();
    void applyLayout();
    void sizeNewColumns(const QModelIndex& parent, int first, int last);
    void sectionClicked(int logical);
    void sectionMoved();
    int defaultWidthOf(int logical) const;
    void fitRowHeight();
    void showCurrentRow(); // scrolls the current cell into view

    TDataSetModel* m_model;
    TDBGridDelegate* m_delegate;
    QList<Column> m_layout; // display order; width 0 = default
    bool m_layoutGiven = false;
    bool m_applying = false;
    bool m_rowSelect = false;
    bool m_forwarding = false; // a key is on its way to the cell's editor
};
