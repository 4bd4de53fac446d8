/*
 * Maps each supported control type to a string for the ini file and back, and ctrlIni joins both
 * directions to iniRead and iniWrite under a key made from the object name. controlValue and
 * applyValue test the control against every supported class in turn. Radio groups go through the
 * group box's direct-child buttons, and memos through a ';'-joined form. For edits, memos and spin
 * boxes the modified state is reset after each load or save, which lets mode 2 skip an unchanged
 * control; spin boxes keep their last stored value in a dynamic property for this.
 */
#include "ui/ctrlini.h"

#include "common/convert.h"
#include "common/formatting.h"
#include "common/settings.h"
#include "common/strutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// A spin box's value as of its last load or save; absent until clearModified first runs on it.
const char* const savedValueProperty = "ctrlIniValue";

QList<QRadioButton*> radioButtons(QGroupBox* group) {
    return group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

int radioIndex(QGroupBox* group) {
    const QList<QRadioButton*> buttons = radioButtons(group);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

void setRadioIndex(QGroupBox* group, int index) {
    const QList<QRadioButton*> buttons = radioButtons(group);
    for (int i = 0; i < buttons.size(); ++i) {
        // Auto-exclusive buttons cannot be unchecked one by one; an index out of range clears all.
        const bool exclusive = buttons[i]->autoExclusive();
        buttons[i]->setAutoExclusive(false);
        // Only the button at index ends checked: index 1 of three buttons gives unchecked,
        // checked, unchecked.
        buttons[i]->setChecked(i == index);
        buttons[i]->setAutoExclusive(exclusive);
    }
}

bool isEditType(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QSpinBox*>(w);
}

bool isModified(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isModified();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->document()->isModified();
    if (auto* m = qobject_cast<QTextEdit*>(w))
        return m->document()->isModified();
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        // A spin box has no modified flag: compare with the value of the last load or save.
        const QVariant saved = s->property(savedValueProperty);
        // A spin box never loaded or saved has no stored value and so counts as modified.
        return !saved.isValid() || saved.toInt() != s->value();
    }
    return true;
}

void clearModified(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setModified(false);
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->document()->setModified(false);
    if (auto* m = qobject_cast<QTextEdit*>(w))
        m->document()->setModified(false);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setProperty(savedValueProperty, s->value());
}

QString memoValue(const QString& plain) {
    QString v = plain;
    // CR LF is replaced first so that it becomes one ';': "a\r\nb" gives "a;b", where replacing
    // the single characters first would give "a;;b".
    v.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    v.replace(QLatin1Char('\n'), QLatin1Char(';'));
    v.replace(QLatin1Char('\r'), QLatin1Char(';'));
    return v;
}

QString memoText(const QString& value) {
    QString v = value;
    // Every occurrence of the separator that sepOf picks for the value becomes a line break, the
    // reverse of memoValue.
    v.replace(sepOf(v), QStringLiteral("\n"));
    return v;
}

// Each matching class is applied in turn, so a control derived from several gets each treatment.
QString controlValue(QWidget* w) {
    QString value;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        value = e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        value = l->text();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        value = boolStr(c->isChecked());
    if (auto* s = qobject_cast<QSpinBox*>(w))
        value = QString::number(s->value());
    if (auto* c = qobject_cast<QComboBox*>(w))
        value = c->currentText();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        value = QString::number(radioIndex(g));
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        value = memoValue(m->toPlainText());
    if (auto* m = qobject_cast<QTextEdit*>(w))
        value = memoValue(m->toPlainText());
    return value;
}

void applyValue(QWidget* w, const QString& value) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(value);
    if (auto* c = qobject_cast<QCheckBox*>(w))
        c->setChecked(strBool(value));
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(strInt(value));
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // findText gives -1 for a text not among the items, which leaves no item selected; an
        // editable combo box still shows the text through setEditText.
        c->setCurrentIndex(c->findText(value, Qt::MatchExactly));
        if (c->isEditable())
            c->setEditText(value);
    }
    if (auto* g = qobject_cast<QGroupBox*>(w))
        setRadioIndex(g, strInt(value));
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(memoText(value));
    if (auto* m = qobject_cast<QTextEdit*>(w))
        m->setPlainText(memoText(value));
}

} // namespace

QString ctrlIniKey(const QString& objectName) {
    // "ed" is tested before the single letters, so "edName" gives "Name" and not "dName"; the test
    // is case-sensitive.
    if (objectName.startsWith(QLatin1String("ed")))
        return objectName.mid(2);
    if (objectName.startsWith(QLatin1Char('e')) || objectName.startsWith(QLatin1Char('l')))
        return objectName.mid(1);
    return objectName;
}

void ctrlIni(QWidget* control, int mode, const QString& def, const QString& fileName,
             const QString& section) {
    if (!control)
        return;
    try {
        const QString key = ctrlIniKey(control->objectName());
        // An unchanged edit type in mode 2 returns here, so its stored value and modified state
        // stay as they are.
        if (mode == 2 && isEditType(control) && !isModified(control))
            return;
        if (mode == 0) {
            applyValue(control, iniRead(section, key, def, fileName).toString());
        } else {
            QString value = controlValue(control);
            // An empty control value stores the default instead, including controls of no
            // supported class.
            if (value.isEmpty())
                value = def;
            iniWrite(section, key, value, fileName);
        }
        // Resetting after a load as well as a save makes the next mode 2 call save only changes
        // made afterwards.
        if (isEditType(control))
            clearModified(control);
    } catch (...) {
        // Persisting a control is a convenience; a failing store must not disturb the window.
    }
}
