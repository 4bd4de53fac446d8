/*
 * Keeps an ini file as a list of text lines in memory, so reads scan those lines and writes edit
 * them in place, leaving comments, blank lines and stored key spelling as they were. The
 * constructor loads and splits the file; isHeader and splitEntry classify single lines,
 * findSection gives a section's header index and exclusive end, and findKey searches inside that
 * range. Section and key names match case-insensitively after trimming, and the first match wins.
 * Nothing reaches disk until save, which refuses to write while loading has marked the file
 * unreadable.
 */
#include "common/inifile.h"

#include "common/strutil.h"
#include "common/textfile.h"

#include <QFile>
#include <QFileInfo>

TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName) {
    QFileInfo info(fileName);
    // A missing file is no error: the line list stays empty and the state is not set to
    // Unreadable, so a later save still writes.
    if (!info.exists())
        return;
    QFile f(fileName);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        m_state = State::Unreadable;
        m_error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(fileName);
        return;
    }
    const QByteArray bytes = f.readAll();
    // A NUL byte outside a UTF-16 file means this is no ini text; rewriting it would destroy it.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (f.error() != QFileDevice::NoError || (!utf16 && bytes.contains('\0'))) {
        m_state = State::Unreadable;
        m_error = QStringLiteral("Die Datei %1 ist beschädigt oder keine Ini-Datei.").arg(fileName);
        return;
    }
    QString text = decodeText(bytes);
    // CRLF is replaced before a lone CR so that "a\r\nb" gives one line break, not two; after both
    // steps every line ending is "\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines = text.split(QLatin1Char('\n'));
    // A final newline would otherwise leave an empty last line; since text() adds "\n" after each
    // line, "a\nb\n" is written back unchanged.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    m_state = State::Loaded;
}

bool TIniFile::isHeader(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    // The name is the trimmed text between "[" and the first "]", so "[ Main ] ; x" gives "Main".
    // A line with "[" but no "]" is no header and counts as a line of the section above it.
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool TIniFile::splitEntry(const QString& line, QString* key, QString* value) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString k = line.left(eq).trimmed();
    // A line starting with ";" is a comment even if it holds "=", as "; a=b"; a line "=x" has no
    // key and is skipped as well.
    if (k.isEmpty() || k.startsWith(QLatin1Char(';')))
        return false;
    if (key)
        *key = k;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool TIniFile::findSection(const QString& section, Range& r) const {
    const QString wanted = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (!isHeader(m_lines[i], &name) || name.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        r.header = i;
        r.end = i + 1;
        while (r.end < m_lines.size() && !isHeader(m_lines[r.end], nullptr))
            ++r.end;
        return true;
    }
    return false;
}

int TIniFile::findKey(const Range& r, const QString& key) const {
    const QString wanted = key.trimmed();
    for (int i = r.header + 1; i < r.end; ++i) {
        QString k;
        if (splitEntry(m_lines[i], &k, nullptr) && k.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TIniFile::hasSection(const QString& section) const {
    Range r;
    return findSection(section, r);
}

bool TIniFile::hasKey(const QString& section, const QString& key) const {
    Range r;
    return findSection(section, r) && findKey(r, key) >= 0;
}

QString TIniFile::readString(const QString& section, const QString& key, const QString& def) const {
    Range r;
    if (!findSection(section, r))
        return def;
    const int i = findKey(r, key);
    if (i < 0)
        return def;
    QString value;
    splitEntry(m_lines[i], nullptr, &value);
    return value;
}

QStringList TIniFile::sections() const {
    QStringList out;
    for (const QString& line : m_lines) {
        QString name;
        if (isHeader(line, &name))
            out.append(name);
    }
    return out;
}

QStringList TIniFile::keys(const QString& section) const {
    QStringList out;
    Range r;
    if (!findSection(section, r))
        return out;
    for (int i = r.header + 1; i < r.end; ++i) {
        QString k;
        if (splitEntry(m_lines[i], &k, nullptr))
            out.append(k);
    }
    return out;
}

bool TIniFile::writeString(const QString& section, const QString& key, const QString& value) {
    auto breaksLines = [](const QString& s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    // Names that would not read back as written are refused: a key starting with ";" or "[" reads
    // as a comment or header, "=" in a key splits it elsewhere, "]" in a section ends the header
    // early, and line breaks add lines.
    if (k.isEmpty() || k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('[')) ||
        k.contains(QLatin1Char('=')) || sec.contains(QLatin1Char(']')) || breaksLines(sec) ||
        breaksLines(k) || breaksLines(value))
        return false;
    const QString entry = k + QLatin1Char('=') + value.trimmed();
    Range r;
    if (!findSection(sec, r)) {
        // A new section goes at the end, after one blank line unless the text is empty or already
        // ends with a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + sec + QLatin1Char(']'));
        m_lines.append(entry);
        return true;
    }
    const int i = findKey(r, k);
    if (i >= 0) {
        // Keep the spelling of the stored key; only the value changes.
        QString stored;
        splitEntry(m_lines[i], &stored, nullptr);
        m_lines[i] = stored + QLatin1Char('=') + value.trimmed();
        return true;
    }
    // The entry goes after the section's last non-blank line, so blank lines before the next
    // header stay below it.
    int at = r.end;
    while (at > r.header + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, entry);
    return true;
}

bool TIniFile::deleteKey(const QString& section, const QString& key) {
    Range r;
    if (!findSection(section, r))
        return false;
    const int i = findKey(r, key);
    if (i < 0)
        return false;
    m_lines.removeAt(i);
    return true;
}

bool TIniFile::eraseSection(const QString& section) {
    Range r;
    if (!findSection(section, r))
        return false;
    // Removing from the end backwards keeps the lower indices valid; the header and every line up
    // to the next header go, comments included.
    for (int i = r.end - 1; i >= r.header; --i)
        m_lines.removeAt(i);
    return true;
}

QString TIniFile::text() const {
    QString out;
    for (const QString& line : m_lines) {
        out += line;
        out += QLatin1Char('\n');
    }
    return out;
}

bool TIniFile::save() {
    if (m_state == State::Unreadable) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(m_fileName);
        return false;
    }
    QString error;
    if (!writeTextFile(m_fileName, text(), true, &error)) {
        m_error = error;
        return false;
    }
    // A successful write clears any earlier write error and marks the file loaded, also when it
    // did not exist before.
    m_state = State::Loaded;
    m_error.clear();
    return true;
}
