// A line edit bound to one field of the current record.
#pragma once

#include "dataset/dataset.h"
#include "dataset/datasource.h"

#include <QLineEdit>
#include <QPointer>

class TField;

// TDBEdit shows the field DataField of the current record of its data source's dataset and
// follows the source: a scroll, a reset, a post or cancel, and an assignment to this field
// elsewhere show the new value. While the control has the focus it shows the field's Text,
// otherwise its DisplayText.
//
// Typing puts the dataset in edit state through dbFunc(ds, "edit"); when the dataset refuses,
// the control shows the field's value again. Leaving the control (focus out) and Enter assign the
// typed text through the field's text handlers (TField::SetText). Escape shows the field's value
// again and drops the typing. A text field limits the typing to its width.
//
// A refused assignment keeps the typed text in the control and is reported once, through
// errorOccurred and lastError(): the owning window connects errorOccurred to errMsg, as it does
// for a grid's model. The same text is not assigned again until the user types once more, so a
// message box that takes the focus cannot start a second report. No exception leaves the control.
//
// The control is read-only while it has no field, and while the field or the dataset is
// read-only or the dataset is not active.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    ~TDBEdit() override;

    TDataSource* dataSource() const { return m_source.data(); }
    void setDataSource(TDataSource* source);
    QString dataField() const { return m_fieldName; }
    void setDataField(const QString& name);

    // The bound field of the source's dataset; nullptr when there is none.
    TField* field() const;
    TDataSet* dataSet() const;

    // Assigns the typed text to the field when the user typed since the last assignment or
    // showing. True when assigned or nothing was to be assigned; false when refused (reported).
    bool updateRecord();
    // The user typed since the field's value was shown or the last assignment was tried.
    bool pendingText() const { return m_pending; }
    // The message of the latest refusal; kept until the next one.
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void errorOccurred(const QString& message);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectSource();
    void showField();     // shows the field's value, drops pending typing
    void sourceChanged(); // the record or its values may have changed
    void fieldAssigned(TField* field);
    void updateReadOnly();
    void typed();
    void report(const QString& message);
    bool editing() const;

    QPointer<TDataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QString m_fieldName;
    TBookmark m_record; // the record whose value the control shows
    bool m_pending = false;
    bool m_showing = false;  // the control itself sets its text
    bool m_starting = false; // the control itself puts the dataset into edit state
    bool m_refused = false;  // the text shown is one the field refused
    QString m_lastError;
};
