// The settings store: values in the program's ini file and in the per-user key store (the
// stand-in for the registry, <XDG config home>/Harvok/registry.ini). Every call opens, acts and
// closes; nothing is cached. No routine shows a message.
#pragma once

#include <QString>
#include <QVariant>

// Hives of the key store. Only the current user's hive is backed by a file; every other hive
// reads as the default and refuses writes.
enum class TRegRoot { CurrentUser, LocalMachine, ClassesRoot, Users };

extern const QString regBase; // "\Software\Harvok\"

// The value of key in section of an ini file. Empty section: the program name; empty fileName:
// ".ini" (the program name with extension .ini), resolved by getFileName against folder; empty
// folder: appDataDir. A missing file or key gives def.
QVariant iniRead(const QString& section, const QString& key, const QString& def = QString(),
                 const QString& fileName = QString(), const QString& folder = QString());

// Stores value (as text, varStr; null gives "") with the same defaults. A value equal to the
// stored text does not touch the file. Otherwise the folder is created when missing and the file
// is rewritten atomically. Returns true when stored or already equal; throws ECommonError
// (common/error.h) when the file cannot be read or written (for example a read-only folder) or the
// section, key or value would break the file's line structure.
bool iniWrite(const QString& section, const QString& key, const QVariant& value,
              const QString& fileName = QString(), const QString& folder = QString());

// Replaces "#t" (application title), "#v" (title + "\Var") and "#n" (program name) in a key path.
QString regKeyPath(const QString& keyPath);

// A string value of the key store. With portableMode exactly 1 and the current user's hive, the
// value is read from the program's ini file, section = key path after placeholder replacement.
// A key path that is empty or does not start with "\" is put under regBase. A missing key or
// value, or an empty one, gives def.
QString regRead(const QString& keyPath, const QString& name, const QString& def = QString(),
                TRegRoot root = TRegRoot::CurrentUser);

// Stores a string value (redirected like regRead); an equal stored value is not written again.
// False when the value cannot be stored; errors are swallowed.
bool regWrite(const QString& keyPath, const QString& name, const QString& value,
              TRegRoot root = TRegRoot::CurrentUser);

// The file of the current user's key store. Tests may point it elsewhere; empty restores
// <XDG config home>/Harvok/registry.ini.
QString regStoreFile();
void setRegStoreFile(const QString& fileName);
