/*
 * A modal dialog that shows one text file in a fixed-width, unwrapped editor and writes it back on
 * request. edit runs it through the dialogs() seam and reports whether any save succeeded.
 */
#include "app/reporteditor.h"

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/textfile.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TReportEditor::TReportEditor(const QString& fileName, QWidget* parent)
    : QDialog(parent), m_fileName(fileName) {
    setObjectName(QStringLiteral("TReportEditor"));
    setWindowTitle(QStringLiteral("Edit Report: ") + fileName);
    resize(900, 650);

    mXml = new QPlainTextEdit(this);
    mXml->setObjectName(QStringLiteral("mXml"));
    mXml->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mXml->setLineWrapMode(QPlainTextEdit::NoWrap);
    btSave = new QPushButton(QStringLiteral("Speichern"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btClose = new QPushButton(QStringLiteral("Schliessen"), this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mXml);
    layout->addLayout(buttons);

    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });

    QString text;
    QString error;
    // When the file cannot be read, its error text fills a read-only editor and Save is disabled,
    // so that text can never be written over the file.
    if (readTextFile(fileName, text, &error)) {
        mXml->setPlainText(text);
    } else {
        btSave->setEnabled(false);
        mXml->setReadOnly(true);
        mXml->setPlainText(error);
    }
}

bool TReportEditor::edit(const QString& fileName, QWidget* parent) {
    TReportEditor editor(fileName, parent);
    // The modal result is ignored; saved() decides, so a save followed by closing the window frame
    // still counts.
    dialogs()->showModal(&editor);
    return editor.saved();
}

bool TReportEditor::btSaveClick() {
    // This check also covers direct calls made while the file could not be read.
    if (!btSave->isEnabled())
        return false;
    QString error;
    if (!writeTextFile(m_fileName, mXml->toPlainText(), false, &error)) {
        errMsg(error);
        return false;
    }
    m_saved = true;
    mXml->document()->setModified(false);
    return true;
}

void TReportEditor::btCloseClick() {
    // The result is Accepted once any save succeeded, even if later edits were not saved; those
    // later edits are discarded without a question.
    done(m_saved ? QDialog::Accepted : QDialog::Rejected);
}
