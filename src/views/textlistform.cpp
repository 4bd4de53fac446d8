/*
 * Wraps one text list frame and a status bar in a dialog and edits a list modally through it. Each
 * exec overload first fills the frame (with St, nothing, or a file's lines), then runs the form
 * modally through showForm, and reads the frame's lines back once that returns; the file overloads
 * then write them with saveList. The constructor publishes the instance as TextList, and the
 * destructor withdraws it. Each time the form is shown, both entry fields are emptied, and the
 * buttons' status tips go to the form's own status bar.
 */
#include "views/textlistform.h"

#include "common/dialogs.h"
#include "common/folders.h"
#include "common/messages.h"
#include "views/textlist.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

// Reset only by the destructor of the instance it still points at, so an older instance dying
// cannot clear a newer one.
TTextList* TextList = nullptr;

namespace {

// fileName drops the folders: "lists/a.txt" gives "a.txt", while "" or "lists/" gives an empty
// name and so the caption "Text".
QString captionFor(const QString& Datei) {
    const QString name = QFileInfo(Datei).fileName();
    return name.isEmpty() ? QStringLiteral("Text") : name;
}

} // namespace

TTextList::TTextList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TextList"));
    setWindowTitle(QStringLiteral("Text"));

    fTL = new TfTextList(this);
    fTL->setObjectName(QStringLiteral("fTL"));
    fTL->btClose->setVisible(true);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fTL, 1);
    layout->addWidget(StatusBar1);
    resize(340, 420);

    // accept ends the modal run started in showForm, which lets the waiting exec go on.
    connect(fTL->btClose, &QAction::triggered, this, [this] { btCloseClick(); });
    TextList = this;
}

TTextList::~TTextList() {
    if (TextList == this)
        TextList = nullptr;
}

QString TTextList::text() const {
    return fTL->text();
}

void TTextList::setText(const QString& text) {
    fTL->setText(text);
}

bool TTextList::exec(QStringList& St) {
    setWindowTitle(QStringLiteral("Text"));
    fTL->setLines(St);
    showForm();
    // Read only after showForm returns, so the result holds what the user left in the frame.
    const QStringList edited = fTL->lines();
    if (TfTextList::linesText(edited) == TfTextList::linesText(St))
        return false;
    St = edited;
    return true;
}

QStringList TTextList::exec(const QString& Datei) {
    setWindowTitle(captionFor(Datei));
    // Emptied first, so a missing file starts with no lines instead of the previous call's lines.
    fTL->setLines(QStringList());
    // An empty name would resolve to the program file itself, which is no list.
    const QString path = Datei.isEmpty() ? QString() : getFileName(Datei);
    // Stays true unless an existing file fails to load.
    bool write = !path.isEmpty();
    if (write && QFileInfo::exists(path)) {
        QString error;
        if (!fTL->loadFromFile(path, &error)) {
            // Writing the list back would replace the file's content with what was typed here.
            write = false;
            errMsg(error + QLatin1Char('\n') +
                   textOf(QStringLiteral("TTextList.e_not_saved"),
                          QStringLiteral("Die Liste wird nicht in die Datei geschrieben.")));
        }
    }
    showForm();
    // Written whether or not anything changed.
    if (write)
        saveList(path);
    return fTL->lines();
}

QStringList TTextList::exec(const QStringList& St, const QString& Datei) {
    setWindowTitle(captionFor(Datei));
    fTL->setLines(St);
    showForm();
    // Nothing is loaded here: St's edited lines replace whatever the file held.
    if (!Datei.isEmpty())
        saveList(getFileName(Datei));
    return fTL->lines();
}

void TTextList::btCloseClick() {
    accept();
}

void TTextList::showForm() {
    // Done before every modal run, so all three exec forms share it.
    fTL->setShowDialog(false);
    dialogs()->showModal(this);
}

void TTextList::saveList(const QString& path) {
    QString error;
    // A failed write is only reported, so exec still returns the edited lines.
    if (!fTL->saveToFile(path, &error))
        errMsg(textOf(QStringLiteral("e_save_file"), QStringLiteral("Datei kann nicht gesichert werden!")) +
               QLatin1Char('\n') + error);
}

void TTextList::showEvent(QShowEvent* event) {
    // The base handler runs first, then the entry fields are emptied on every showing, not only
    // the first.
    QDialog::showEvent(event);
    fTL->eText->clear();
    fTL->eValue->clear();
}

bool TTextList::event(QEvent* event) {
    // A dialog has no status bar of its own to show the hints of the buttons under the mouse.
    if (event->type() == QEvent::StatusTip) {
        // Leaving a button sends an empty tip, which clears the message. Returning true keeps the
        // dialog from passing the tip on.
        StatusBar1->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}
