// Persisting the value of a control in the program's ini file (common/settings.h).
#pragma once

#include <QString>

class QWidget;

// Loads (mode 0) or saves (mode 1) the value of a control in the ini file under a key derived
// from its object name ("ed" prefix dropped, else a leading "e" or "l"). Mode 2 saves an edit,
// memo or spin box only when modified (other controls as mode 1). Supported: QLineEdit, QLabel,
// QCheckBox, QSpinBox, QComboBox, QGroupBox holding radio buttons (value: index of the checked
// radio button among the group box's direct-child QRadioButtons in creation order, -1 none),
// QPlainTextEdit and QTextEdit (lines joined with ";"). Errors are swallowed.
void ctrlIni(QWidget* control, int mode, const QString& def = QString(), const QString& fileName = QString(),
             const QString& section = QString());

// The key that ctrlIni uses for an object name.
QString ctrlIniKey(const QString& objectName);
