#include "views/dbedit.h"

#include "data/dbfunc.h"
#include "dataset/datasource.h"
#include "dataset/field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <exception>

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::typed);
    updateReadOnly();
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::setDataSource(TDataSource* source) {
    if (source == m_source)
        return;
    m_source = source;
    connectSource();
    showField();
}

void TDBEdit::setDataField(const QString& name) {
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    showField();
}

TDataSet* TDBEdit::dataSet() const {
    return m_source ? m_source->DataSet() : nullptr;
}

TField* TDBEdit::field() const {
    TDataSet* ds = dataSet();
    return ds && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

void TDBEdit::connectSource() {
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    TDataSource* s = m_source.data();
    if (!s)
        return;
    m_connections << connect(s, &TDataSource::dataSetReset, this, &TDBEdit::sourceChanged)
                  << connect(s, &TDataSource::dataSetScrolled, this, &TDBEdit::sourceChanged)
                  << connect(s, &TDataSource::rowInserted, this, &TDBEdit::sourceChanged)
                  << connect(s, &TDataSource::rowRemoved, this, &TDBEdit::sourceChanged)
                  << connect(s, &TDataSource::rowMoved, this, &TDBEdit::sourceChanged)
                  << connect(s, &TDataSource::rowChanged, this, &TDBEdit::sourceChanged)
                  << connect(s, &TDataSource::recordChanged, this, &TDBEdit::fieldAssigned)
                  << connect(s, &TDataSource::fieldChanged, this, &TDBEdit::updateReadOnly)
                  << connect(s, &TDataSource::stateChanged, this, &TDBEdit::updateReadOnly);
}

bool TDBEdit::editing() const {
    const TDataSet* ds = dataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

void TDBEdit::showField() {
    m_refused = false;
    QString shown;
    TField* f = field();
    TDataSet* ds = dataSet();
    try {
        if (f && ds->Active() && (ds->RecordCount() > 0 || ds->State() == dsInsert))
            shown = hasFocus() ? f->Text() : f->DisplayText();
        m_record = ds && ds->Active() ? ds->GetBookmark() : TBookmark();
    } catch (const std::exception& e) {
        // A text handler that raises shows nothing; the message goes the control's one way.
        shown.clear();
        report(QString::fromUtf8(e.what()));
    }
    setMaxLength(f && isTextType(f->DataType()) ? sizedTextWidth(f->Size()) : 32767);
    m_showing = true;
    setText(shown);
    m_showing = false;
    setModified(false);
    m_pending = false;
    updateReadOnly();
}

void TDBEdit::sourceChanged() {
    if (m_starting)
        return;
    // Typing not yet assigned stays while its record is still the one being edited, so a change
    // of another row does not wipe it.
    if (m_pending && editing()) {
        const TDataSet* ds = dataSet();
        if (ds->GetBookmark() == m_record && !(ds->State() == dsInsert && m_record.isEmpty()))
            return;
    }
    showField();
}

void TDBEdit::fieldAssigned(TField* assigned) {
    if (m_starting)
        return;
    if (!assigned || assigned == field())
        showField();
}

void TDBEdit::updateReadOnly() {
    const TField* f = field();
    const TDataSet* ds = dataSet();
    setReadOnly(!f || !ds->Active() || !ds->CanModify() || f->ReadOnly());
}

void TDBEdit::typed() {
    if (m_showing)
        return;
    m_pending = true;
    if (editing())
        return;
    TDataSet* ds = dataSet();
    if (!ds)
        return;
    const QString typedText = text();
    const int cursor = cursorPosition();
    m_starting = true;
    const bool started = dbFunc(ds, QStringLiteral("edit"), 0);
    m_starting = false;
    if (!started || !editing()) {
        const QString message = ::lastError;
        showField();
        if (!message.isEmpty())
            report(message);
        return;
    }
    // Entering edit state may have re-read the record; the typing stays what the user typed.
    m_record = ds->GetBookmark();
    if (text() != typedText) {
        m_showing = true;
        setText(typedText);
        m_showing = false;
        setCursorPosition(cursor);
    }
}

bool TDBEdit::updateRecord() {
    if (!m_pending)
        return true;
    TField* f = field();
    if (!f)
        return true;
    // The typing counts as handled either way: a refused text is reported once and kept until
    // the user changes it.
    m_pending = false;
    try {
        f->SetText(text());
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
        return false;
    }
    showField();
    return true;
}

void TDBEdit::report(const QString& message) {
    m_refused = true;
    m_lastError = message;
    Q_EMIT errorOccurred(message);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!m_pending && !m_refused) {
        showField(); // the editing text, which may differ from the display text
        // Reached by the keyboard, the control's whole text is selected, so typing replaces it,
        // as in every line edit; showing the editing text dropped the selection the edit made.
        const Qt::FocusReason why = event->reason();
        if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::ShortcutFocusReason)
            selectAll();
    }
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_pending)
        updateRecord();
    else if (!m_refused)
        showField();
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (updateRecord())
            selectAll();
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        if (m_pending || m_refused) {
            showField();
            selectAll();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}
