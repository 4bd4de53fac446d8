// The file form of a dataset's table: a checksummed binary form and a readable XML data packet.
// The layouts are described in docs/table-file-format.md.
#pragma once

#include "dataset/tabledata.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Writes the field definitions and the live rows of data (in slot order, or in the order of rows
// when given, each with its record id, plus the table's next free id) to fileName, atomically: on any failure
// the previous file stays whole and no temporary file is left. A name ending in ".xml" (any letter case) gets
// the XML data packet, any other name the binary form. Raises EDatabaseError with a German message naming the
// file and the cause, also for a table without fields (the file is then not touched) and for a file that is
// write-protected (see TAtomicFile).
void saveTableFile(const QString& fileName, const TTableData& data, const std::vector<int>* rows = nullptr);

// Reads a file written by saveTableFile into out. The form is decided by the content: the binary
// magic means binary; otherwise XML when the name ends in ".xml" or the content starts with "<"
// (after an optional byte-order mark and blanks). Raises EDatabaseError on a missing, unreadable,
// empty, damaged, truncated, foreign or too new file, and on a file without fields; out is then unchanged.
// Never writes the file; removes what crashed saves of it left behind (removeStaleTemporaries).
// Dead slots are not stored, so the loaded table has only live slots, in the file's order; ids and the next
// free id are kept, so bookmarks to surviving records stay valid and deleted ids are not handed out again.
void loadTableFile(const QString& fileName, TTableData& out);

// The same as the two above on bytes in memory; tableFileBytes raises on a table without fields.
// fileName only names the file in messages; xmlName says whether the name ends in ".xml" (used
// when the content is neither form's start).
QByteArray tableFileBytes(const TTableData& data, bool xml, const std::vector<int>* rows = nullptr);
void loadTableBytes(const QByteArray& bytes, TTableData& out, bool xmlName,
                    const QString& fileName = QString());
