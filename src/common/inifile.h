// A small ini store with the semantics of Windows profile files: "[section]" headers and
// "key=value" lines; sections and keys are compared without regard to case and may hold any
// character but line breaks ("]" not in a section name, "=" not in a key), so a section can be
// named "Kalvex\Grid". Names and values are trimmed of surrounding blanks; values are otherwise
// raw (no escaping, quotes kept). The first of duplicate sections or keys wins. Lines that are no
// entry (comments, blank lines) are kept as they stand when the file is written back.
#pragma once

#include <QString>
#include <QStringList>

class TIniFile {
public:
    // Loads fileName when it exists (see state()). Nothing is written until save().
    explicit TIniFile(const QString& fileName);

    enum class State {
        Missing,    // no file yet: reads give defaults, save() creates it
        Loaded,     // read and decoded (byte-order mark, else UTF-8, else Windows-1252)
        Unreadable, // exists but cannot be read, or holds NUL bytes (not text): save() refuses
    };
    State state() const { return m_state; }
    const QString& fileName() const { return m_fileName; }
    // The reason of an Unreadable state or of a failed save, in German.
    const QString& errorText() const { return m_error; }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Sets a value in memory; false (nothing changed) when section, key or value would break the
    // file's line structure (line breaks; "]" in the section; "=" in the key; an empty key).
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Removes a key, or a whole section with its entries; false when absent.
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    // Writes the file atomically as UTF-8, creating missing folders. False (errorText set, file
    // untouched) on failure or when the file was Unreadable.
    bool save();

    // The file text as save() would write it.
    QString text() const;

private:
    struct Range {
        int header = -1; // line of "[section]"
        int end = 0;     // one past the last line belonging to the section
    };
    bool findSection(const QString& section, Range& r) const;
    int findKey(const Range& r, const QString& key) const;
    static bool isHeader(const QString& line, QString* name);
    static bool splitEntry(const QString& line, QString* key, QString* value);

    QString m_fileName;
    QStringList m_lines;
    State m_state = State::Missing;
    QString m_error;
};
